/*
 * Checks how a line of text becomes a playlist command. The texts count playlists from 1, while
 * the parser is told the index of its own playlist from 0 and yields no command for a text meant
 * for another one. Accepted forms are compared field by field with a table, refused ones only need
 * an empty result. Options and commands for all players have tests of their own because they fill
 * other fields.
 */
#include "Playout/PlaylistTextCommand.h"

#include <gtest/gtest.h>

namespace {

using K = TPlaylistCommandKind;

// The defaults mean that a command has no argument and no numbers, so the rows state only what
// differs; -1 cannot be mistaken for the valid position 0.
struct TCase
{
    const char* Text;
    K Kind;
    const char* Argument = "";
    int First = -1;
    int Second = -1;
};

// Playlist index 1: the commands say 2.
const TCase cCases[] = {
    {"AUTOMATION 2 ON", K::AutomationOn},
    {"AUTOMATION 2 OFF", K::AutomationOff},
    {"AUTOMATION 2 ON/OFF", K::AutomationToggle},
    {"AUTOMATION 2 PLAY", K::AutomationPlay},
    {"AUTOMATION 2 NEXT", K::AutomationNext},
    {"AUTOMATION 2 FORCENEXT", K::AutomationForceNext},
    {"AUTOMATION 2 STOP", K::AutomationStop},
    {"AUTOMATION 2 BREAK", K::AutomationBreak},
    {"PLAYLIST 2 NEXT", K::AssistNext},
    {"PLAYLIST 2 AUTOMIX", K::AutoMix},
    {"PLAYLIST 2 SWAP 1 2", K::Swap, "", 0, 1},
    {"PLAYLIST 2 SWAP  3   1", K::Swap, "", 2, 0},
    {"PLAYLIST 2 CHECK", K::Check},
    {"PLAYLIST 2 CLEAR", K::Clear},
    {"PLAYLIST 2 LOAD /lists/a b.kvp", K::Load, "/lists/a b.kvp"},
    {"PLAYLIST 2 INSERT x.kvp", K::Insert, "x.kvp"},
    {"PLAYLIST 2 APPEND x.kvp", K::Append, "x.kvp"},
    {"PLAYLIST 2 ADDFILE song.mp3", K::AddFile, "song.mp3"},
    {"PLAYLIST 2 INSERTFILE song.mp3", K::InsertFile, "song.mp3"},
    {"PLAYLIST 2 ADDID 4711", K::AddID, "4711"},
    {"PLAYLIST 2 INSERTID 4711", K::InsertID, "4711"},
    {"PLAYLIST 2 INSERTIDAT 3 4711", K::InsertIDAt, "4711", 3},
    {"PLAYLIST 2 INSERTIDAT 0 4711", K::InsertIDAt, "4711", 0},
};

} // namespace

TEST(PlaylistTextCommandTest, EveryFormOfTheTableIsRead)
{
    for (const TCase& c : cCases) {
        SCOPED_TRACE(c.Text);
        // Index 1 matches the 2 in the texts. SWAP counts from 1 and is stored from 0, so "SWAP  3
        // 1" gives 2 and 0, and the extra spaces do not matter. INSERTIDAT is stored as written: 3
        // stays 3, and 0 is allowed. A filename keeps its inner space.
        const std::optional<TPlaylistTextCommand> command = ParsePlaylistTextCommand(QString::fromUtf8(c.Text), 1);
        // The optional has to hold a command before it is dereferenced below; a failure here ends
        // the test at that row.
        ASSERT_TRUE(command);
        EXPECT_EQ(command->Kind, c.Kind);
        EXPECT_EQ(command->Argument, QString::fromUtf8(c.Argument));
        EXPECT_EQ(command->First, c.First);
        EXPECT_EQ(command->Second, c.Second);
    }
}

TEST(PlaylistTextCommandTest, OtherPlaylistsUnknownTextsAndBadNumbersAreNoCommand)
{
    // Command words must match in case and in full, so a trailing space or extra words after STOP
    // refuse the text. "PLAYLIST 12" is not taken for playlist 2. SWAP refuses 0 because its
    // positions start at 1, and numbers beyond the int range are refused instead of being cut
    // down.
    for (const char* text :
         {"AUTOMATION 1 ON", "PLAYLIST 1 NEXT", "PLAYLIST 12 NEXT", "PLAYLIST 2 NEXT ", "playlist 2 next",
          "PLAYLIST 2 next", "AUTOMATION 2 PAUSE", "PLAYLIST 2 LOAD", "PLAYLIST 2 LOADfile", "PLAYLIST 2 SWAP 0 1",
          "PLAYLIST 2 SWAP 1 0", "PLAYLIST 2 SWAP 99999999999 1", "PLAYLIST 2 SWAP 1", "PLAYLIST 2 SWAP -1 2",
          "PLAYLIST 2 INSERTIDAT 99999999999 4711", "PLAYLIST 2 OPTION AllowAutomation OFF",
          "PLAYLIST 2 OPTION NoSuchOption ON", "PLAYLIST 2 OPTION CleanUpHistory", "ALL PLAYERS", "ALL PLAYERS (none)",
          "ALL PLAYERS start", "ALL PLAYERS STOP NOW", ""}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ParsePlaylistTextCommand(QString::fromUtf8(text), 1));
    }
}

TEST(PlaylistTextCommandTest, OptionsAreNamedByTheirKeyInAnyCase)
{
    std::optional<TPlaylistTextCommand> command =
        ParsePlaylistTextCommand(QStringLiteral("PLAYLIST 1 OPTION cleanuphistory OFF"), 0);
    ASSERT_TRUE(command);
    EXPECT_EQ(command->Kind, K::Option);
    EXPECT_EQ(command->Option, plcoCleanUpHistory);
    EXPECT_EQ(command->Switch, TOptionSwitch::Off);

    // The whole switch word counts: ON/OFF begins with ON but must come out as a toggle.
    command = ParsePlaylistTextCommand(QStringLiteral("PLAYLIST 1 OPTION RepeatMode ON/OFF"), 0);
    ASSERT_TRUE(command);
    EXPECT_EQ(command->Option, plcoRepeatMode);
    EXPECT_EQ(command->Switch, TOptionSwitch::Toggle);

    // The longest key that is a prefix of another is still told apart.
    command = ParsePlaylistTextCommand(QStringLiteral("PLAYLIST 1 OPTION CLEANUPHISTORYTOP ON"), 0);
    ASSERT_TRUE(command);
    EXPECT_EQ(command->Option, plcoCleanUpHistoryTop);
    EXPECT_EQ(command->Switch, TOptionSwitch::On);
    // The way back from option to key gives the key in its own spelling, whatever case a command
    // used.
    EXPECT_EQ(PlaybackControlOptionKey(plcoAutoUnpackEmbeddedPlaylists), QStringLiteral("AutoUnpackEmbeddedPlaylists"));
}

TEST(PlaylistTextCommandTest, AllPlayersTakesEveryPlayerCommandWordWithoutANumber)
{
    // Several words begin with another one, as START, START/PAUSE and START/PAUSE/STOP do, so each
    // has to be matched as a whole.
    const std::pair<const char*, TPlayerCommand> words[] = {
        {"START", pcStart},           {"PAUSE", pcPause},
        {"STOP", pcStop},             {"FADEOUT", pcFadeOut},
        {"START/PAUSE", pcStartPause}, {"PAUSE/STOP", pcPauseStop},
        {"PAUSE/PAUSE/STOP", pcPausePauseStop}, {"START/PAUSE/STOP", pcStartPauseStop},
        {"START/STOP", pcStartStop},  {"START/FADEOUT", pcStartFadeOut},
        {"PFL ON", pcPFLOn},          {"PFL OFF", pcPFLOff},
        {"PFL ON/OFF", pcPFLOnOff},   {"RESET", pcReset},
        {"CLOSE", pcClose},
    };
    for (const auto& [word, playerCommand] : words) {
        SCOPED_TRACE(word);
        // The text names no playlist, so it must be accepted under any index; 0 and 5 stand for
        // that.
        for (int playlist : {0, 5}) {
            const std::optional<TPlaylistTextCommand> command =
                ParsePlaylistTextCommand(QStringLiteral("ALL PLAYERS ") + QString::fromUtf8(word), playlist);
            ASSERT_TRUE(command);
            EXPECT_EQ(command->Kind, K::AllPlayers);
            EXPECT_EQ(command->PlayerCommand, playerCommand);
        }
    }
}
