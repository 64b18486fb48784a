/*
 * Checks the text of a cue sheet built from a file name and tracks, first line by line and then
 * through the cuetools programs, which must read the same times, titles and performers back.
 * Tracks go in through AddTrack in whatever order they come, and Lines() gives the finished sheet
 * as a list of strings. Times pass through FormatCueSheetTime, which is also checked by itself.
 */
#include "Playlist/Playlists/CueSheetWriter.h"

#include "Classes/Config/EnumerationTables.h"
#include "Playlist/CueTools.h"

#include <gtest/gtest.h>

namespace {

class CueSheetWriterTest : public testing::Test
{
protected:
    // The sheet writes item types by name, such as "Music" for pitMusic, so the tables are built
    // before a test runs.
    void SetUp() override { BuildEnumerationTables(); }
};

TEST_F(CueSheetWriterTest, WritesTracksInPositionOrderWithTheLaterOfTwoAtOnePosition)
{
    TCueSheetWriter writer(QStringLiteral("C:\\rec\\show.wav"));
    writer.AddTrack({65.5, QStringLiteral("Band"), QStringLiteral("Song"), pitMusic});
    writer.AddTrack({0.0, QStringLiteral("Host"), QStringLiteral("Intro"), pitUnknown});
    // Has the same position as the first track and replaces it, so the sheet has two tracks, not
    // three. Numbers follow position: the track at 0.0, added second, becomes TRACK 01. Its type
    // pitUnknown gives no REM line.
    writer.AddTrack({65.5, QStringLiteral("Band"), QStringLiteral("Other Song"), pitMusic});
    const QStringList expected{
        QStringLiteral("FILE \"show.wav\" WAVE"),
        QStringLiteral("  TRACK 01 AUDIO"),
        QStringLiteral("    TITLE \"Intro\""),
        QStringLiteral("    PERFORMER \"Host\""),
        QStringLiteral("    INDEX 01 00:00:00"),
        QStringLiteral("  TRACK 02 AUDIO"),
        QStringLiteral("    TITLE \"Other Song\""),
        QStringLiteral("    PERFORMER \"Band\""),
        QStringLiteral("    REM KESTROVA_ITEMTYPE \"Music\""),
        QStringLiteral("    INDEX 01 01:05:37"),
    };
    EXPECT_EQ(writer.Lines(), expected);
}

TEST_F(CueSheetWriterTest, FileTypeIsTheUpperCaseExtension)
{
    EXPECT_EQ(TCueSheetWriter(QStringLiteral("/rec/show.mp3")).Lines().first(), QStringLiteral("FILE \"show.mp3\" MP3"));
    EXPECT_EQ(TCueSheetWriter(QStringLiteral("/rec/show.Wav")).Lines().first(),
              QStringLiteral("FILE \"show.Wav\" WAVE"));
}

TEST_F(CueSheetWriterTest, TimesCountSeventyFiveFramesASecond)
{
    // Part frames are cut off, not rounded: 65.5 s leaves 0.5 * 75 = 37.5, written as 37. 0.04 and
    // 7385.2 fall on whole frames, 3 and 15, so a small floating-point error must not cost one.
    // Negative times become zero, and minutes run past 59 because the format has no hours.
    const struct
    {
        double Seconds;
        const char* Expected;
    } cases[] = {
        {0.0, "00:00:00"},    {65.5, "01:05:37"},  {59.999, "00:59:74"},
        {-3.0, "00:00:00"},   {0.04, "00:00:03"},  {7385.2, "123:05:15"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Seconds);
        EXPECT_EQ(FormatCueSheetTime(row.Seconds), QString::fromLatin1(row.Expected));
    }
}

TEST_F(CueSheetWriterTest, CuetoolsReadTheSheet)
{
    TCueSheetWriter writer(QStringLiteral("/rec/show.wav"));
    writer.AddTrack({0.0, QStringLiteral("Host"), QStringLiteral("Intro"), pitVoice});
    writer.AddTrack({65.5, QStringLiteral("Band"), QStringLiteral("Song"), pitMusic});
    writer.AddTrack({7385.2, QStringLiteral("Band"), QStringLiteral("Late"), pitUnknown});
    const TCueToolResult result = RunCueTool(QStringLiteral("cuebreakpoints"), {}, writer.Lines());
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Errors, QString());
    EXPECT_EQ(result.Output, QStringLiteral("1:05.37\n123:05.15\n"));
}

// A title or performer cannot end its value early nor start commands of its own.
TEST_F(CueSheetWriterTest, QuotesAndLineBreaksInValuesCannotBreakTheSheet)
{
    TCueSheetWriter writer(QStringLiteral("/rec/show.wav"));
    // A double quote turns into a single one and a line break character into a space, so "\n
    // TRACK" becomes three spaces and "TRACK", still inside the title.
    writer.AddTrack({0.0, QStringLiteral("The \"Band\""), QStringLiteral("12\" Mix\n  TRACK 09 AUDIO"), pitMusic});
    writer.AddTrack({30.0, QStringLiteral("B"), QStringLiteral("Next\r\nINDEX 01 09:00:00"), pitMusic});
    const QStringList lines = writer.Lines();
    EXPECT_TRUE(lines.contains(QStringLiteral("    TITLE \"12' Mix   TRACK 09 AUDIO\"")));
    EXPECT_TRUE(lines.contains(QStringLiteral("    PERFORMER \"The 'Band'\"")));

    const TCueToolResult parsed =
        RunCueTool(QStringLiteral("cueprint"), {QStringLiteral("-d"), QString(), QStringLiteral("-t"),
                                                QStringLiteral("%n|%t|%p\n")},
                   lines);
    EXPECT_EQ(parsed.ExitCode, 0);
    EXPECT_EQ(parsed.Errors, QString());
    EXPECT_EQ(parsed.Output, QStringLiteral("1|12' Mix   TRACK 09 AUDIO|The 'Band'\n2|Next  INDEX 01 09:00:00|B\n"));
    // The one break is the start of the second track; the INDEX text within its title has not
    // moved it to 9:00.
    EXPECT_EQ(RunCueTool(QStringLiteral("cuebreakpoints"), {}, lines).Output, QStringLiteral("0:30.00\n"));
}

} // namespace
