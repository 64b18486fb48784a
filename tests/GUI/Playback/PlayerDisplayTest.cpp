/*
 * Checks the functions that turn a snapshot of a player into what its panel shows: state, title
 * and time texts, the background colour, and the enabled and active buttons. Each takes an input
 * structure, some also settings or a colour table, and returns a value, so no window, player or
 * clock is needed. The tests start from one common playing snapshot and change single fields,
 * which shows which field wins when several apply.
 */
#include "GUI/Playback/PlayerDisplay.h"

#include "GUI/GUIEnumerationTables.h"

#include <gtest/gtest.h>

namespace {

// The base snapshot, playing unless a test sets another state. At the default position of 10 s,
// 180 s remain to the display end at 190 and 190 s to the source's end at 200; the two ends differ
// so that a text shows which one it was made from. Now is noon, the .5 of the day.
TPlayerDisplayInput Loaded(double iPosition = 10.0)
{
    TPlayerDisplayInput input;
    input.State = psPlaying;
    input.HasItem = true;
    input.Title = QStringLiteral("Song");
    input.ItemCueable = true;
    input.SourceCueable = true;
    input.DisplayEnd = 190.0;
    input.SourceDuration = 200.0;
    input.Position = iPosition;
    input.Now = TDateTime(45000.5);
    return input;
}

TEST(PlayerDisplayTest, StateTexts)
{
    struct TCase
    {
        TPlayerState State;
        bool Next;
        bool PFL;
        double CueIn;
        QString Text;
    };
    // NEXT and CUE apply to a loaded player only and can combine; a cue-in above zero brings CUE.
    // PFL goes in front of the state's text. The trailing spaces belong to the expected texts.
    const TCase cases[] = {
        {psEmpty, false, false, 0, QString()},
        {psLoading, false, false, 0, QStringLiteral("LOADING")},
        {psLoaded, false, false, 0, QString()},
        {psLoaded, true, false, 0, QStringLiteral("NEXT ")},
        {psLoaded, true, false, 2.5, QStringLiteral("NEXT CUE ")},
        {psLoaded, false, false, 2.5, QStringLiteral("CUE ")},
        {psPlaying, false, false, 0, QStringLiteral("ON AIR")},
        {psFading, false, false, 0, QStringLiteral("FADE")},
        {psEOF, false, false, 0, QStringLiteral("EOF")},
        {psError, false, false, 0, QStringLiteral("ERROR")},
        {psPaused, false, false, 0, QStringLiteral("PAUSE")},
        {psPaused, false, true, 0, QStringLiteral("PFL PAUSE")},
        {psLoaded, true, true, 0, QStringLiteral("PFL NEXT ")},
        {psStopped, false, false, 0, QString()},
    };
    for (const TCase& testCase : cases) {
        TPlayerDisplayInput input = Loaded();
        input.State = testCase.State;
        input.IsNext = testCase.Next;
        input.PFL = testCase.PFL;
        input.CueIn = testCase.CueIn;
        EXPECT_EQ(PlayerStateText(input), testCase.Text) << int(testCase.State);
    }
}

TEST(PlayerDisplayTest, TitleTexts)
{
    TPlayerDisplayInput input = Loaded();
    EXPECT_EQ(PlayerTitleText(input), QStringLiteral("Song"));
    // A dynamic title goes first, with the item's own title in brackets behind it.
    input.DynamicTitle = QStringLiteral("Live news");
    EXPECT_EQ(PlayerTitleText(input), QStringLiteral("Live news [Song]"));
    input.State = psError;
    input.ErrorMessage = QStringLiteral("File not found");
    EXPECT_EQ(PlayerTitleText(input), QStringLiteral("File not found"));
    // The state is still psError with its message set, but without an item the title is empty: the
    // missing item wins over the error.
    input.HasItem = false;
    EXPECT_EQ(PlayerTitleText(input), QString());
}

TEST(PlayerDisplayTest, TimeTexts)
{
    struct TCase
    {
        const char* Name;
        TPlayerDisplayMode Mode;
        TPlayerOptions Options;
        bool PFL;
        bool Growing;
        TPlayerState State;
        QString Text;
    };
    // Remaining time runs to the display end, 190 - 10 = 180 s or 03:00, but in PFL to the
    // source's end, 200 - 10 = 190 s or 03:10. The last row has no ramp option at all: PFL shows
    // the ramps by itself.
    const TCase cases[] = {
        {"remain", dmRemain, {}, false, false, psPlaying, QStringLiteral("-03:00")},
        {"elapsed", dmElapsed, {}, false, false, psPlaying, QStringLiteral("+00:10")},
        {"both", dmBoth, {}, false, false, psPlaying, QStringLiteral("00:10 / 03:00")},
        {"truncated", dmRemain, {poTruncateTime}, false, false, psPlaying, QStringLiteral("-3:00")},
        {"growing shows elapsed", dmRemain, {}, false, true, psPlaying, QStringLiteral("+00:10")},
        {"PFL turns back-time into remaining", dmBacktime, {}, true, false, psLoaded, QStringLiteral("-03:10")},
        {"ramp while playing", dmRemain, {poShowRamp}, false, false, psPlaying, QStringLiteral("R 05/20")},
        {"ramp idle needs the option", dmRemain, {poShowRamp}, false, false, psLoaded, QStringLiteral("-03:00")},
        {"ramp idle", dmRemain, {poShowRamp, poShowRampWhenIdle}, false, false, psLoaded, QStringLiteral("R 05/20")},
        {"nearest ramp", dmRemain, {poShowRamp, poNearestRamp}, false, false, psPlaying, QStringLiteral("R 05")},
        {"ramp in PFL", dmRemain, {}, true, false, psLoaded, QStringLiteral("R 05/20")},
    };
    for (const TCase& testCase : cases) {
        TPlayerDisplayInput input = Loaded();
        input.State = testCase.State;
        input.PFL = testCase.PFL;
        input.SourceGrowing = testCase.Growing;
        // The row's name decides whether it gets ramps, so a new row that needs them must have
        // "ramp" in its name, and other rows must not.
        const bool ramps = QString::fromLatin1(testCase.Name).contains(QStringLiteral("ramp"));
        if (ramps)
            input.Ramps = {5.0, 15.0, 30.0};
        TPlayerDisplaySettings settings;
        settings.DisplayMode = testCase.Mode;
        settings.Options = testCase.Options;
        EXPECT_EQ(PlayerTimeText(input, settings), testCase.Text) << testCase.Name;
    }

    TPlayerDisplayInput input = Loaded();
    TPlayerDisplaySettings settings;
    // Noon plus the 180 s that remain gives 12:03:00.
    settings.DisplayMode = dmBacktime;
    EXPECT_EQ(PlayerTimeText(input, settings), QStringLiteral("12:03:00")) << "now plus what remains";
    input.SourceCueable = false;
    EXPECT_EQ(PlayerTimeText(input, settings), QString()) << "a source that is not cueable shows no time";
}

TEST(PlayerDisplayTest, BackgroundColours)
{
    TPlayerStateColors colors{};
    // Gives each state a colour of its own, so an equal colour proves which entry of the table was
    // chosen.
    for (std::size_t i = 0; i < colors.size(); ++i)
        colors[i] = TColor(0x100 + int(i));
    TPlayerDisplaySettings settings;
    TPlayerDisplayInput input = Loaded();
    input.State = psLoaded;
    input.IsNext = true;
    EXPECT_EQ(PlayerBackgroundColor(input, settings, colors), colors[psNext]);
    input.ItemColor = 0x123456;
    EXPECT_EQ(PlayerBackgroundColor(input, settings, colors), colors[psNext]) << "without the option";
    settings.Options.Include(poItemColor);
    EXPECT_EQ(PlayerBackgroundColor(input, settings, colors), 0x123456) << "even when it is the next item";
    // The item colour and its option are still set, so this shows PFL above the item colour, which
    // in turn is above the next colour.
    input.PFL = true;
    EXPECT_EQ(PlayerBackgroundColor(input, settings, colors), colors[psPFL]);

    // The EOF flash follows the play position: every half second of play.
    settings.Options = {poFlashEOFWarning};
    // A fresh snapshot also clears the item colour and PFL set above. At 182.2 there are 7.8 s
    // left, inside the warning of 10 s; at 182.6 there are 7.4 s, also inside, but in the other
    // half of the second. At 170 there are 20 s left, too early for a flash.
    input = Loaded(182.2);
    input.EOFWarning = 10.0;
    EXPECT_EQ(PlayerBackgroundColor(input, settings, colors), colors[psFlashEOF]);
    input.Position = 182.6;
    EXPECT_EQ(PlayerBackgroundColor(input, settings, colors), colors[psPlaying]);
    input.Position = 170.0;
    EXPECT_EQ(PlayerBackgroundColor(input, settings, colors), colors[psPlaying]) << "before the warning";
    input.Position = 182.2;
    input.State = psPaused;
    EXPECT_EQ(PlayerBackgroundColor(input, settings, colors), colors[psPaused]) << "a paused player keeps one colour";
    input.State = psPlaying;
    // Same position and state as the flashing case, but a source that still grows gets no end
    // warning.
    input.SourceGrowing = true;
    EXPECT_EQ(PlayerBackgroundColor(input, settings, colors), colors[psPlaying]);
}

TEST(PlayerDisplayTest, ButtonsByState)
{
    TPlayerDisplayInput input = Loaded();
    input.State = psEmpty;
    EXPECT_TRUE(PlayerEnabledButtons(input).IsEmpty());
    input.State = psLoaded;
    EXPECT_EQ(PlayerEnabledButtons(input),
              (TPlayerButtons{btnStart, btnStop, btnFadeOut, btnPause, btnClose, btnPFL, btnLoop, btnReset}));
    EXPECT_EQ(PlayerActiveButtons(input), TPlayerButtons{btnStop});
    input.State = psPlaying;
    EXPECT_EQ(PlayerEnabledButtons(input), (TPlayerButtons{btnStart, btnStop, btnFadeOut, btnPause, btnLoop}));
    EXPECT_EQ(PlayerActiveButtons(input), TPlayerButtons{btnStart});
    input.State = psLoaded;
    // PFL on a loaded player takes away the transport buttons and Reset, and leaves Close, PFL and
    // Loop. PFL also replaces Stop as the active button.
    input.PFL = true;
    EXPECT_EQ(PlayerEnabledButtons(input), (TPlayerButtons{btnClose, btnPFL, btnLoop}));
    EXPECT_EQ(PlayerActiveButtons(input), TPlayerButtons{btnPFL});
    // With independent PFL the player's own state shows beside PFL, so Stop is active again; Loop
    // is active because of the loop option, not the state.
    input.PlayerOptions = {poIndependentPFL, poLoopAudio};
    EXPECT_EQ(PlayerActiveButtons(input), (TPlayerButtons{btnStop, btnPFL, btnLoop}));
    EXPECT_EQ(PlayerButtonCommand(btnStart), pcStart);
    EXPECT_EQ(PlayerButtonCommand(btnPFL), pcPFLOnOff);
    EXPECT_EQ(NextDisplayMode(dmRemain), dmElapsed);
    EXPECT_EQ(NextDisplayMode(dmElapsed), dmBoth);
    EXPECT_EQ(NextDisplayMode(dmBoth), dmRemain);
    // Back-time is not part of the cycle of remaining, elapsed and both: a step from it leads to
    // remaining, and no step leads back.
    EXPECT_EQ(NextDisplayMode(dmBacktime), dmRemain);
}

} // namespace
