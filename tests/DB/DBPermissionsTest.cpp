// A database user's rights: the checks with their 403 messages, union and
// intersection of groups, the stored text.

#include "DB/Auth/DBPermissions.h"

#include "DB/DBExceptions.h"
#include "DB/DatabaseEnumerationTables.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/StringsAdapter.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

class DBPermissionsTest : public ::testing::Test
{
protected:
    // Googletest runs this once before the first test of the suite, so the enumeration tables are
    // in place before any permissions object is made.
    static void SetUpTestSuite() { RegisterDatabaseEnumerationTables(); }

    // Both lists are empty unless given, which RequireUserLevel treats as no restriction. General
    // and library permissions are not touched here, so tests that depend on them set them
    // explicitly.
    static TRef<TDBPermissions> Make(TDBUserLevel iLevel, const QStringList& iStations = {},
                                     const QStringList& iSubPlaylists = {})
    {
        const TRef<TDBPermissions> permissions = MakeRef<TDBPermissions>();
        permissions->SetUserLevel(iLevel);
        permissions->SetStations(MakeRef<TStringsAdapter>(iStations).Get());
        permissions->SetSubPlaylists(MakeRef<TStringsAdapter>(iSubPlaylists).Get());
        return permissions;
    }

    // Union and Intersect return the general interface, which is converted here to the one that
    // has the getters for level, stations and permission sets.
    static TRef<IDBPermissions> AsDB(const TRef<ISimpleAuthPermissions>& iPermissions)
    {
        return QueryForced<IDBPermissions>(iPermissions);
    }
};

// The 403 a check raises, or nothing.
std::optional<QString> Refusal(const std::function<void()>& iCheck)
{
    // Only the backend exception is caught; any other type leaves the function and fails the test.
    // The code is tested with EXPECT because an ASSERT cannot be used in a function that returns a
    // value.
    try {
        iCheck();
    } catch (const EDBBackendException& e) {
        EXPECT_EQ(e.Code(), 403);
        return e.Message();
    }
    // Returning nothing keeps a passed check apart from a refusal whose message is empty.
    return std::nullopt;
}

TEST_F(DBPermissionsTest, RequireUserLevelChecksLevelThenStationThenSubPlaylist)
{
    const TRef<TDBPermissions> dj = Make(dbulDJ);
    const TRef<TDBPermissions> restricted = Make(dbulManager, {QStringLiteral("1"), QStringLiteral("2")},
                                                 {QStringLiteral("12")});
    // The user is a plain pointer borrowed from the two references above, which outlive the table.
    // An Expected without a value means that the check must pass.
    struct TCase
    {
        TDBPermissions* User;
        QString Station;
        TDBUserLevel Level;
        QString SubPlaylist;
        std::optional<QString> Expected;
    };
    const QString noStation = QStringLiteral("You have no write permission for this station.");
    const QString noSubPlaylist = QStringLiteral("You have no write permission for this sub-playlist.");
    // A requirement of dbulReadOnly passes even for station 3 and sub-playlist "5", which are not
    // in the lists. With dbulStudio the same station is refused, so the lists limit writing only,
    // as the two messages say.
    const TCase cases[] = {
        {dj.Get(), QString(), dbulManager, QString(), QStringLiteral("You must be Manager to perform this operation")},
        {dj.Get(), QString(), dbulAdmin, QString(), QStringLiteral("You must be Administrator to perform this operation")},
        {dj.Get(), QStringLiteral("7"), dbulDJ, QStringLiteral("3"), std::nullopt},
        {restricted.Get(), QStringLiteral("3"), dbulReadOnly, QStringLiteral("5"), std::nullopt},
        {restricted.Get(), QStringLiteral("3"), dbulStudio, QString(), noStation},
        {restricted.Get(), QStringLiteral("2"), dbulManager, QString(), std::nullopt},
        // An empty sub-playlist is not checked; "12" is one entry, not "1" and "2".
        {restricted.Get(), QStringLiteral("2"), dbulManager, QStringLiteral("12"), std::nullopt},
        {restricted.Get(), QStringLiteral("2"), dbulManager, QStringLiteral("1"), noSubPlaylist},
        {restricted.Get(), QStringLiteral("2"), dbulReadOnly, QStringLiteral("1"), std::nullopt},
        // The level comes first.
        {restricted.Get(), QStringLiteral("3"), dbulAdmin, QStringLiteral("1"),
         QStringLiteral("You must be Administrator to perform this operation")},
    };
    for (const TCase& c : cases) {
        // Adds the pair, such as "3/1", to a failure. "2/1" belongs to two rows, one refused and
        // one allowed, which the expected value tells apart.
        SCOPED_TRACE(c.Station.toStdString() + "/" + c.SubPlaylist.toStdString());
        EXPECT_EQ(Refusal([&] { c.User->RequireUserLevel(c.Station, c.Level, c.SubPlaylist); }), c.Expected);
    }
}

TEST_F(DBPermissionsTest, PermissionChecksNameTheMissingPermission)
{
    // Even the administrator level does not stand in for a single permission: the refusals below
    // come although the level is the highest one asked for in these tests.
    const TRef<TDBPermissions> user = Make(dbulAdmin);
    user->SetGeneralPermissions({gpDownloadFiles});
    user->SetLibraryPermissions({lpAddItems, lpEditItems});
    EXPECT_EQ(Refusal([&] { user->RequireGeneralPermission(gpDownloadFiles); }), std::nullopt);
    EXPECT_EQ(Refusal([&] { user->RequireGeneralPermission(gpDeleteFiles); }),
              QStringLiteral("Permission denied for this operation (Delete audio files)"));
    EXPECT_EQ(Refusal([&] { user->RequireLibraryPermission(lpEditItems); }), std::nullopt);
    EXPECT_EQ(Refusal([&] { user->RequireLibraryPermission(lpMoveFolders); }),
              QStringLiteral("Permission denied for this operation (Move folders)"));
}

TEST_F(DBPermissionsTest, UnionAndIntersectionOfGroups)
{
    const TRef<TDBPermissions> station1 = Make(dbulDJ, {QStringLiteral("1")});
    const TRef<TDBPermissions> station2 = Make(dbulManager, {QStringLiteral("2")});
    const TRef<TDBPermissions> unrestricted = Make(dbulStudio);
    station1->SetLibraryPermissions({lpAddItems, lpEditItems});
    station2->SetLibraryPermissions({lpEditItems, lpDeleteItems});
    // Set to empty explicitly, so that the union's one general permission can only come from
    // station2 and the intersection has to be empty.
    station1->SetGeneralPermissions({});
    station2->SetGeneralPermissions({gpDeleteFiles});

    const TRef<IDBPermissions> both = AsDB(station1->Union(*station2));
    // The union takes the higher level, Manager over DJ, and the intersection further down takes
    // the lower one.
    EXPECT_EQ(both->GetUserLevel(), dbulManager);
    EXPECT_EQ(both->GetStations()->ToStringArray(), QStringList({QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(both->GetLibraryPermissions(), TDBLibraryPermissions({lpAddItems, lpEditItems, lpDeleteItems}));
    EXPECT_EQ(both->GetGeneralPermissions(), TDBGeneralPermissions({gpDeleteFiles}));
    // One side has no station restriction, so the union has none either: the list comes back empty
    // and not as "1".
    EXPECT_EQ(AsDB(station1->Union(*unrestricted))->GetStations()->GetCount(), 0);

    const TRef<IDBPermissions> common = AsDB(station1->Intersect(*station2));
    EXPECT_EQ(common->GetUserLevel(), dbulDJ);
    EXPECT_EQ(common->GetLibraryPermissions(), TDBLibraryPermissions({lpEditItems}));
    EXPECT_EQ(common->GetGeneralPermissions(), TDBGeneralPermissions());
    EXPECT_EQ(common->GetStations()->GetCount(), 0);
    // An unrestricted side takes the other's list.
    EXPECT_EQ(AsDB(unrestricted->Intersect(*station1))->GetStations()->ToStringArray(),
              QStringList({QStringLiteral("1")}));
    // dbulStudio ranks below dbulDJ, so here the lower level comes from the side without a station
    // list.
    EXPECT_EQ(AsDB(station1->Intersect(*unrestricted))->GetUserLevel(), dbulStudio);
    // Neither operand changed.
    EXPECT_EQ(station1->GetUserLevel(), dbulDJ);
    // The stations are compared as well, because a union that collected its result in station1
    // would have left "2" behind.
    EXPECT_EQ(station1->GetStations()->ToStringArray(), QStringList({QStringLiteral("1")}));
}

TEST_F(DBPermissionsTest, StoredTextReadsBackAndEmptyTextIsTheDefault)
{
    // "1" and "12" share a digit, so a list that lost its separators on the way through the text
    // would not read back the same.
    const TRef<TDBPermissions> user = Make(dbulVTDJ, {QStringLiteral("1"), QStringLiteral("12")}, {QStringLiteral("3")});
    user->SetLibraryPermissions({lpMoveItems});
    user->SetGeneralPermissions({});
    const TRef<TDBPermissions> copy = MakeRef<TDBPermissions>();
    copy->FromString(user->AsString());
    // Equal texts alone would not reveal a field that the text leaves out, so the values are
    // compared one by one afterwards.
    EXPECT_EQ(copy->AsString(), user->AsString());
    EXPECT_EQ(copy->GetUserLevel(), dbulVTDJ);
    EXPECT_EQ(copy->GetStations()->ToStringArray(), QStringList({QStringLiteral("1"), QStringLiteral("12")}));
    EXPECT_EQ(copy->GetSubPlaylists()->ToStringArray(), QStringList({QStringLiteral("3")}));
    EXPECT_EQ(copy->GetLibraryPermissions(), TDBLibraryPermissions({lpMoveItems}));
    // A set stored as empty must come back empty and not turn into the full default that an empty
    // text stands for.
    EXPECT_EQ(copy->GetGeneralPermissions(), TDBGeneralPermissions());
    EXPECT_EQ(copy->GetSummary(), QStringLiteral("VT DJ"));

    const TRef<ISimpleAuthPermissions> clone = user->Clone();
    EXPECT_EQ(clone->AsString(), user->AsString());

    // Loaded into the object that was just filled, so the empty text has to reset every part: the
    // level, both permission sets and the stations.
    copy->FromString(QString());
    EXPECT_EQ(copy->GetUserLevel(), dbulAdmin);
    EXPECT_EQ(copy->GetGeneralPermissions(), AllDBGeneralPermissions);
    EXPECT_EQ(copy->GetLibraryPermissions(), TEnumSet<TDBLibraryPermissions>::AllValues());
    EXPECT_EQ(copy->GetStations()->GetCount(), 0);
    EXPECT_EQ(copy->GetSummary(), QStringLiteral("Administrator"));
}

TEST_F(DBPermissionsTest, ListsSplitAtCommasOnly)
{
    EXPECT_EQ(TDBPermissions::SplitList(QStringLiteral("12")), QStringList({QStringLiteral("12")}));
    // Blanks around an entry are removed, so the three entries are "1", "2" and "3".
    EXPECT_EQ(TDBPermissions::SplitList(QStringLiteral(" 1 , 2,3 ")),
              QStringList({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    // The empty entry between the two commas is dropped; it does not become a station with an
    // empty name.
    EXPECT_EQ(TDBPermissions::SplitList(QStringLiteral("1,,2")), QStringList({QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_TRUE(TDBPermissions::SplitList(QString()).isEmpty());
}

} // namespace
