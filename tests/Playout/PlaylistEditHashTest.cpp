/*
 * Checks which changes to a playlist's JSON alter its edit hash. Each case is a variation of one
 * base list, and its hash is compared with that of the base: playing or skipping an entry must
 * leave it the same, while any other difference in the table must change it.
 */
#include "Playout/PlaylistEditHash.h"

#include "Foundation/JsonText.h"
#include "Foundation/PersistentStorage.h"

#include <gtest/gtest.h>

namespace {

// Hashes the parsed tree and not the text, so every string in the table has to be valid JSON.
QString Hash(const char* iJSON) { return PlaylistEditHash(*ParseJSONText(QString::fromUtf8(iJSON))); }

// A list of two entries, the second a container with a list of its own.
constexpr char cBase[] =
    R"({"Title":"Show","Items":[{"Title":"A","ID":"1","State":"Normal"},)"
    R"({"Title":"Box","ID":"2","State":"Normal","Playlist":{"Items":[{"Title":"In","ID":"3","State":"Normal"}]}}]})";

} // namespace

// Only the entries' play states are left out, at any depth; a member named
// so elsewhere, and everything else, counts.
TEST(PlaylistEditHashTest, LeavesOutTheEntriesPlayStatesAtAnyDepthAndNothingElse)
{
    struct TCase
    {
        const char* Name;
        const char* JSON;
        bool Same;
    };
    // Each changed text differs from the base in one respect, so a failure points at one rule. The
    // swapped entries show that order counts, and the State on the list itself shows that the name
    // alone does not exempt a member. In the last case "Title" with "Show" and "TitleS" with "how"
    // both run together as "TitleShow", so a hash that joined names and values without marking
    // where one ends would wrongly see no change.
    const TCase cases[] = {
        {"the same list", cBase, true},
        {"an entry played",
         R"({"Title":"Show","Items":[{"Title":"A","ID":"1","State":"Played"},)"
         R"({"Title":"Box","ID":"2","State":"Normal","Playlist":{"Items":[{"Title":"In","ID":"3","State":"Normal"}]}}]})",
         true},
        {"an entry inside the container skipped",
         R"({"Title":"Show","Items":[{"Title":"A","ID":"1","State":"Normal"},)"
         R"({"Title":"Box","ID":"2","State":"Playing","Playlist":{"Items":[{"Title":"In","ID":"3","State":"Skipped"}]}}]})",
         true},
        {"a title",
         R"({"Title":"Show","Items":[{"Title":"B","ID":"1","State":"Normal"},)"
         R"({"Title":"Box","ID":"2","State":"Normal","Playlist":{"Items":[{"Title":"In","ID":"3","State":"Normal"}]}}]})",
         false},
        {"a title inside the container",
         R"({"Title":"Show","Items":[{"Title":"A","ID":"1","State":"Normal"},)"
         R"({"Title":"Box","ID":"2","State":"Normal","Playlist":{"Items":[{"Title":"Out","ID":"3","State":"Normal"}]}}]})",
         false},
        {"the entries swapped",
         R"({"Title":"Show","Items":[)"
         R"({"Title":"Box","ID":"2","State":"Normal","Playlist":{"Items":[{"Title":"In","ID":"3","State":"Normal"}]}},)"
         R"({"Title":"A","ID":"1","State":"Normal"}]})",
         false},
        {"an entry gone",
         R"({"Title":"Show","Items":[{"Title":"A","ID":"1","State":"Normal"}]})", false},
        {"a State of the list itself",
         R"({"Title":"Show","State":"x","Items":[{"Title":"A","ID":"1","State":"Normal"},)"
         R"({"Title":"Box","ID":"2","State":"Normal","Playlist":{"Items":[{"Title":"In","ID":"3","State":"Normal"}]}}]})",
         false},
        {"a title moved into another member",
         R"({"TitleS":"how","Items":[{"Title":"A","ID":"1","State":"Normal"},)"
         R"({"Title":"Box","ID":"2","State":"Normal","Playlist":{"Items":[{"Title":"In","ID":"3","State":"Normal"}]}}]})",
         false},
    };
    // The first case hashes the same text a second time, which shows that the hash is repeatable
    // between two parses.
    const QString base = Hash(cBase);
    for (const TCase& c : cases)
        EXPECT_EQ(Hash(c.JSON) == base, c.Same) << c.Name;
}
