/*
 * Checks how player and playlist settings come out of an INI configuration: as defaults when
 * nothing is stored, within bounds when a count is out of range, and unchanged after being saved.
 * The fixture opens a configuration on the test instance's config folder before each test. A test
 * that wants to see the files and not that object's memory goes through Reread, which flushes and
 * opens a second reader. The item type texts are converted directly, without a configuration.
 */
#include "GUI/Config/ConfigProgram/PlaylistConfig.h"

#include "Classes/Config/IniFileConfiguration.h"
#include "GUI/GUITestSupport.h"

#include <gtest/gtest.h>

namespace {

class PlaylistConfigTest : public testing::Test
{
protected:
    void SetUp() override { fConfig = MakeRef<TIniFileConfiguration>(fTest.RootFolder() + QStringLiteral("config")); }
    // A fresh reader of the files, as the next program start sees them.
    TRef<TIniFileConfiguration> Reread()
    {
        // The new reader sees only what is in the files, so writes still held by fConfig have to
        // go out first.
        fConfig->Flush();
        return MakeRef<TIniFileConfiguration>(fTest.RootFolder() + QStringLiteral("config"));
    }

    // Declared before fConfig and so destroyed after it: the configuration reference is released
    // while the instance still exists.
    TGUITestInstance fTest;
    TRef<TIniFileConfiguration> fConfig;
};

TEST_F(PlaylistConfigTest, MissingSectionsGiveTheDefaults)
{
    // The four default colors repeat, so player 4 is Red again. The table needs an entry for each
    // index below cConfigMaxPlayers.
    const char* colors[] = {"Red", "Blue", "Yellow", "Green", "Red", "Blue", "Yellow", "Green"};
    for (int j = 0; j < cConfigMaxPlayers; ++j) {
        const TPlayerConfig player = ReadPlayerConfig(fConfig.Get(), 3, j);
        // The default name is a letter counted from the index: 0 gives A, 7 gives H.
        EXPECT_EQ(player.Name, QString(QChar(u'A' + j)));
        EXPECT_EQ(player.Color, QLatin1String(colors[j]));
        EXPECT_EQ(player.EOFWarning, 10);
        EXPECT_EQ(player.Buttons, TEnumSet<TPlayerButtons>::AllValues());
        EXPECT_EQ(player.DisplayMode, dmRemain);
        EXPECT_EQ(player.AutoLoadItemTypes, TEnumSet<TPlaylistItemTypes>::AllValues());
    }
    const TPlaylistConfig playlist = ReadPlaylistConfig(fConfig.Get(), 0);
    EXPECT_EQ(playlist.PlayerCount, 2);
    EXPECT_EQ(playlist.MaxHistoryCount, 3);
    EXPECT_EQ(playlist.PrebufferCount, 5);
    EXPECT_TRUE(playlist.ControlOptions.Contains(plcoAllowAutomation));
    EXPECT_FALSE(playlist.ControlOptions.Contains(plcoRepeatMode));
    EXPECT_EQ(playlist.TimeFormatRampOverlay, QStringLiteral("hh:nn:s!s"));
    // A missing count means one playlist, whereas a stored 0 stays 0, as the bounds test below
    // shows.
    EXPECT_EQ(ReadPlaylistCount(fConfig.Get()), 1);
}

TEST_F(PlaylistConfigTest, OverlayFormatsFollowTheirBaseFormatWhenAbsent)
{
    // Only the base formats are stored. The ramp overlay takes TimeFormatRamp and the EOF warning
    // overlay takes TimeFormatDuration, ahead of the built-in default.
    fConfig->WriteString(QStringLiteral("gui"), QStringLiteral("Playlist1"), QStringLiteral("TimeFormatRamp"),
                         QStringLiteral("ss"));
    fConfig->WriteString(QStringLiteral("gui"), QStringLiteral("Playlist1"), QStringLiteral("TimeFormatDuration"),
                         QStringLiteral("nn:ss"));
    const TPlaylistConfig playlist = ReadPlaylistConfig(fConfig.Get(), 1);
    EXPECT_EQ(playlist.TimeFormatRampOverlay, QStringLiteral("ss"));
    EXPECT_EQ(playlist.TimeFormatEOFWarningOverlay, QStringLiteral("nn:ss"));
}

TEST_F(PlaylistConfigTest, HandEditedCountsAreBoundedBeforeAnyArrayIsIndexed)
{
    struct TCase
    {
        int Stored;
        int Playlists;
        int Players;
    };
    // The same number is stored as both counts, but their ranges differ: playlists go from 0 to
    // 32, players from 1 to 8. So 40 becomes 32 and 8, and -3 becomes 0 and 1, because a playlist
    // keeps at least one player. 5 lies in both ranges and is left alone.
    for (const TCase& c : {TCase{40, 32, 8}, TCase{-3, 0, 1}, TCase{0, 0, 1}, TCase{5, 5, 5}}) {
        fConfig->WriteInteger(QStringLiteral("Kestrova"), QStringLiteral("General"), QStringLiteral("PlaylistCount"),
                              c.Stored);
        fConfig->WriteInteger(QStringLiteral("Kestrova"), QStringLiteral("Playlist0"), QStringLiteral("PlayerCount"),
                              c.Stored);
        EXPECT_EQ(ReadPlaylistCount(fConfig.Get()), c.Playlists) << c.Stored;
        EXPECT_EQ(ReadPlaylistConfig(fConfig.Get(), 0).PlayerCount, c.Players) << c.Stored;
    }
}

TEST_F(PlaylistConfigTest, SavedSettingsReadBackAndHiddenMembersKeepTheirHandSetKeys)
{
    const QString gui = QStringLiteral("gui");
    const QString section = QStringLiteral("Player0_1");
    // Keys of options that the check lists do not show, set as if by hand. Saving must not
    // overwrite them.
    for (const char* key : {"ProgressBarAutoHide", "Dragging", "WaveformCueDataTest", "WaveformTitles"})
        fConfig->WriteString(gui, section, QLatin1String(key), QStringLiteral("on"));

    TPlayerConfig player = ReadPlayerConfig(fConfig.Get(), 0, 1);
    player.Name = QStringLiteral("Studio");
    player.Color = QStringLiteral("#102030");
    player.FadeDuration = 1500;
    player.ClickCommand = pcStartStop;
    player.DisplayMode = dmBacktime;
    player.Buttons = {btnStart, btnStop};
    player.AutoLoadItemTypes = {pitMusic, pitNews};
    // What the check lists hand back: the hidden members cleared.
    player.GUIOptions = TPlayerOptions::FromMask(player.GUIOptions.Mask() & ShownPlayerOptions().Mask());
    player.WaveformOptions = TWaveformOptions::FromMask(player.WaveformOptions.Mask() & ShownWaveformOptions().Mask());
    // pboAutoHide is left out here as well, although its key is "on".
    player.ProgressBarOptions = {pboEnabled};
    WritePlayerConfig(fConfig.Get(), 0, 1, player);

    TPlaylistConfig playlist = ReadPlaylistConfig(fConfig.Get(), 0);
    playlist.PlayerCount = 4;
    // An INI value is a single line, so the line break has to be stored in escaped form.
    playlist.AutoCommentFormat = QStringLiteral("first\nsecond");
    playlist.ControlOptions = {plcoRepeatMode};
    WritePlaylistConfig(fConfig.Get(), 0, playlist);

    const TRef<TIniFileConfiguration> again = Reread();
    for (const char* key : {"ProgressBarAutoHide", "Dragging", "WaveformCueDataTest", "WaveformTitles"})
        EXPECT_EQ(again->ReadString(gui, section, QLatin1String(key), {}), QStringLiteral("on")) << key;
    // The raw value holds a backslash and an n. ReadPlaylistConfig turns them back into a line
    // break, which is checked further down.
    EXPECT_EQ(again->ReadString(gui, QStringLiteral("Playlist0"), QStringLiteral("AutoCommentFormat"), {}),
              QStringLiteral("first\\nsecond"));
    const TPlayerConfig read = ReadPlayerConfig(again.Get(), 0, 1);
    EXPECT_EQ(read.Name, QStringLiteral("Studio"));
    EXPECT_EQ(read.Color, QStringLiteral("#102030"));
    EXPECT_EQ(read.FadeDuration, 1500);
    EXPECT_EQ(read.ClickCommand, pcStartStop);
    EXPECT_EQ(read.DisplayMode, dmBacktime);
    EXPECT_EQ(read.Buttons, (TPlayerButtons{btnStart, btnStop}));
    EXPECT_EQ(read.AutoLoadItemTypes, (TPlaylistItemTypes{pitMusic, pitNews}));
    // This comes from the hand-set ProgressBarAutoHide key, not from the saved set. pboRamp, also
    // left out of that set, reads back as off.
    EXPECT_TRUE(read.ProgressBarOptions.Contains(pboAutoHide));
    EXPECT_TRUE(read.ProgressBarOptions.Contains(pboEnabled));
    EXPECT_FALSE(read.ProgressBarOptions.Contains(pboRamp));
    const TPlaylistConfig readPlaylist = ReadPlaylistConfig(again.Get(), 0);
    EXPECT_EQ(readPlaylist.PlayerCount, 4);
    EXPECT_EQ(readPlaylist.AutoCommentFormat, QStringLiteral("first\nsecond"));
    EXPECT_EQ(readPlaylist.ControlOptions, TPlaybackControlOptions{plcoRepeatMode});
}

TEST_F(PlaylistConfigTest, ItemTypeSetTexts)
{
    const TPlaylistItemTypes all = TEnumSet<TPlaylistItemTypes>::AllValues();
    struct TCase
    {
        const char* Text;
        TPlaylistItemTypes Expected;
    };
    // Empty text already means all types, so the empty set needs a text of its own, "-". Unknown
    // names are skipped without spoiling their neighbours: Music,Nonsense,News gives two types.
    for (const TCase& c : {TCase{"", all}, TCase{"All", all}, TCase{"-", {}}, TCase{"Music,Nonsense,News", {pitMusic, pitNews}}})
        EXPECT_EQ(PlaylistItemTypesFromText(QLatin1String(c.Text)), c.Expected) << c.Text;
    EXPECT_EQ(PlaylistItemTypesToText({}), QStringLiteral("-"));
    EXPECT_EQ(PlaylistItemTypesToText(all), QStringLiteral("All"));
    // Sets are compared, not texts, so the order in which the names are written does not matter.
    EXPECT_EQ(PlaylistItemTypesFromText(PlaylistItemTypesToText({pitVoice, pitMusic})),
              (TPlaylistItemTypes{pitMusic, pitVoice}));
}

} // namespace
