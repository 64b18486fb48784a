/*
 * Checks what the playlist view draws, partly from the pixels of a grabbed viewport and partly
 * from the layout, time texts and captions it computes. Colours, margins and columns come from a
 * settings text that is installed before the view is created. Player states are written straight
 * into the control's players, and an existing view takes them over through a player message or
 * UpdatePlayerPaintInfo. Where pixels or painted rectangles are checked, the viewport is grabbed
 * after the last change.
 */
#include "GUI/PlaybackTreeView/PlaybackTreeViewTestSupport.h"

#include "Foundation/DateTimeTools.h"

#include <QImage>

namespace {

class PlaybackTreeViewPaintTest : public PlaybackTreeViewTestBase
{
protected:
    // Masks out the alpha byte so that colours compare with plain RGB values: an opaque 0xFF102030
    // becomes 0x102030. The position has to lie inside the image.
    static QRgb At(const QImage& iImage, int iX, int iY) { return iImage.pixel(iX, iY) & 0xFFFFFF; }
};

// Distinct colours for the structure: rows, ribbon, elapsed and remaining.
const QByteArray cSkin = "[Playlist]\n"
                         "RowColor=#102030\n"
                         "RibbonColor=#00ff00\n"
                         "ElapsedColor=#ff0000\n"
                         "RemainingColor=#0000ff\n"
                         "BackgroundColor=#ffffff\n"
                         "GridLines=off\n"
                         "Columns=Title\n"
                         "FontColor=#102030\n"
                         "HeaderHeight=28\n"
                         "OverlayBackgroundColor=#ffff00\n"
                         "OverlayFontSize=20\n"
                         "OverlayPosition=NE\n";

TEST_F(PlaybackTreeViewPaintTest, FiveRowsOnePlayingShowRowsRibbonProgressAndOverlay)
{
    // Switches the progress bar on for this view; it has to be in the configuration before the
    // view is built.
    fConfig->WriteOnOff(QStringLiteral("gui"), QStringLiteral("Playlist0"), QStringLiteral("PlayerProgress"), true);
    UseCoreModule(cSkin);
    const TRef<TTestPlaybackControl> control = MakeControl({"a", "b", "c", "d", "e"});
    TTestPlaybackTreeView view(nullptr, control.Get(), nullptr, &Instance());
    view.resize(600, 400);
    view.show();
    // Not a cueable source: the row background stays the row colour, but the
    // playing row gets the progress bar's band.
    control->Players[0]->Item = control->GetItem(1);
    control->Players[0]->State = psPlaying;
    TMessageRec message;
    // The player was changed directly in the control, which announces nothing by itself here, so
    // the change message is delivered by hand.
    message.MessageType = MSG_PLAYERCONTROL_CHANGE;
    message.Data = {1, 0, 0};
    view.DoProcessMessageEx(message, 0, true);
    view.ExecuteCommand(QStringLiteral("PLAYLIST 1 SETOVERLAY Hello"));
    view.UpdateTimerTick();
    ASSERT_EQ(view.OverlayString(), QStringLiteral("Hello"));

    // Renders after the player change, the overlay command and the timer tick, so the picture
    // contains all three.
    const QImage image = view.viewport()->grab().toImage();
    const int header = view.HeaderHeight();
    ASSERT_EQ(header, 28);
    // Row bounds: 48, 64 (playing: progress band), 48, 48, 48.
    const QList<int> heights{48, 64, 48, 48, 48};
    // Running top edge of the expected rows: 28, 76, 140, 188 and 236, ending at 284. The rows
    // must join without gaps.
    int top = header;
    for (int row = 0; row < 5; ++row) {
        const QRect rect = view.RowRect(row);
        EXPECT_EQ(rect.top(), top) << row;
        EXPECT_EQ(rect.height(), heights[row]) << row;
        // The ribbon at the left edge, the row colour right of it.
        EXPECT_EQ(At(image, 2, rect.center().y()), 0x00FF00u) << row;
        // Three pixels below the row's top lies above the progress band. The title cannot disturb
        // the sample either, because cSkin gives the font the row's colour.
        EXPECT_EQ(At(image, 200, rect.top() + 3), 0x102030u) << row;
        top += heights[row];
    }
    // Below the rows: the background.
    EXPECT_EQ(At(image, 200, top + 5), 0xFFFFFFu);
    // The playing row's progress band lies in its area below the main line.
    const TNodeLayout layout = view.GetNodeLayout(view.GetPlaylistNodeData(1), view.RowLayoutWidth());
    ASSERT_TRUE(layout.VisibleAreas.Contains(laProgressBar));
    const QRect band = layout.AreaRect[laProgressBar];
    // The band starts at 44 and is 12 high, so 8 pixels remain below it in the row's 64.
    EXPECT_EQ(band.top(), 8 + 32 + 4);
    EXPECT_EQ(band.height(), 12);
    // Area rectangles are relative to their row, so the row's top is added: 76 plus the band's
    // centre 49 gives 125.
    const int bandY = view.RowRect(1).top() + band.center().y();
    // Compares only against the row colour, because the elapsed and the remaining part have
    // different colours and either may lie at this position.
    EXPECT_NE(At(image, 200, bandY), 0x102030u);
    // The overlay sits in the north-east corner on its background.
    EXPECT_EQ(At(image, view.viewport()->width() - 3, 3), 0xFFFF00u);
    // Halfway down the left side there must be no overlay colour, so the overlay does not cover
    // the whole view.
    EXPECT_NE(At(image, 3, view.viewport()->height() / 2), 0xFFFF00u);
}

TEST_F(PlaybackTreeViewPaintTest, TheProgressBandEndsAtTheMainLinesRightEdge)
{
    // The band's right edge is MarginLeft + avail, as every other area's.
    UseCoreModule("[Playlist]\nMarginLeft=10\nMarginRight=6\n");
    const TRef<TTestPlaybackControl> control = MakeControl({"a"});
    control->Players[0]->Item = control->GetItem(0);
    control->Players[0]->State = psPlaying;
    TPlaybackTreeView view(nullptr, control.Get(), nullptr, &Instance());
    PPlaylistNodeData node = view.GetPlaylistNodeData(0);
    // Drops whatever layout the view has stored for the node, so that the next call computes one
    // for the width of 500.
    node->CacheValid = false;
    node->LayoutCacheValid = false;
    const TNodeLayout layout = view.GetNodeLayout(node, 500);
    const QRect band = layout.AreaRect[laProgressBar];
    EXPECT_EQ(band.left(), 10);
    // Uses left plus width because QRect::right() is one less than the actual edge. Here the band
    // runs from 10 to 494 and is 484 wide.
    EXPECT_EQ(band.left() + band.width(), 500 - 6);
}

TEST_F(PlaybackTreeViewPaintTest, TimeMarksAndDurations)
{
    const TRef<TTestPlaybackControl> control = MakeControl({"excluded", "overflow", "padded", "unknown", "timed"});
    TPlaybackTreeView view(nullptr, control.Get(), nullptr, &Instance());
    // Each of the five items gets one condition, in row order, so each expected text below belongs
    // to exactly one of them.
    control->GetItem(0)->SetTiming(timExcluded);
    control->GetMetadata(1)->SetStatusFlags(TPlaylistItemStatusFlags{pisfOverflow});
    control->GetItem(2)->SetPadding(2.0);
    // A negative calculated start time stands for an unknown one and is shown as a question mark.
    control->GetMetadata(3)->SetStartTime(sttCalculated, TDateTime(-1.0));
    // TDateTime counts in days: 0.5 is noon and 61 of the 86400 seconds add one minute and one
    // second, giving 12:01:01.
    control->GetMetadata(4)->SetStartTime(sttCalculated, TDateTime(0.5 + 61.0 / 86400.0));
    EXPECT_EQ(view.GetNodeStartTime(view.GetPlaylistNodeData(0)), QString());
    EXPECT_EQ(view.GetNodeStartTime(view.GetPlaylistNodeData(1)), QStringLiteral("-"));
    // Padding yields a single blank, which differs from the empty text of the excluded item.
    EXPECT_EQ(view.GetNodeStartTime(view.GetPlaylistNodeData(2)), QStringLiteral(" "));
    EXPECT_EQ(view.GetNodeStartTime(view.GetPlaylistNodeData(3)), QStringLiteral("?"));
    EXPECT_EQ(view.GetNodeStartTime(view.GetPlaylistNodeData(4)), QStringLiteral("12:01:01"));

    EXPECT_EQ(view.JoinTitleArtist(QStringLiteral("Song"), QStringLiteral("Band")), QStringLiteral("Song \u00B7 Band"));
    // An artist made only of blanks counts as missing, so neither the separator nor the blanks
    // appear.
    EXPECT_EQ(view.JoinTitleArtist(QStringLiteral("Song"), QStringLiteral("  ")), QStringLiteral("Song"));
    EXPECT_EQ(view.JoinTitleArtist(QString(), QStringLiteral("Band")), QStringLiteral("Band"));
    // 95.4 seconds are shown as whole seconds: one minute and 35.
    EXPECT_EQ(view.FormatRowDuration(95.4), QStringLiteral("1:35"));
}

TEST_F(PlaybackTreeViewPaintTest, PlayerCaptionsWithTheirStates)
{
    fConfig->WriteOnOff(QStringLiteral("gui"), QStringLiteral("Playlist0"), QStringLiteral("PlayerState"), true);
    const TRef<TTestPlaybackControl> control = MakeControl({}, 1);
    TPlaybackTreeView view(nullptr, control.Get(), nullptr, &Instance());
    // The PlayerState setting gives the player column its width, and the captions below belong to
    // that column.
    EXPECT_EQ(view.ColumnInfo(lcPlayer).Width, 120);
    struct TCase
    {
        TPlayerState State;
        bool PFL, Next, Automation;
        const char* Caption;
    };
    // The second case sets PFL and next together, and PFL wins; the third drops PFL, and NEXT
    // appears. A loaded player with no flag shows just its name, and a state without a caption of
    // its own gives question marks.
    for (const TCase& row : {TCase{psEmpty, false, false, false, "EMPTY - Player 1"},
                             TCase{psLoaded, true, true, false, "PFL - Player 1"},
                             TCase{psLoaded, false, true, false, "NEXT - Player 1"},
                             TCase{psLoaded, false, false, true, "AUTO - Player 1"},
                             TCase{psLoaded, false, false, false, "Player 1"},
                             TCase{psPlaying, false, false, false, "ON AIR - Player 1"},
                             TCase{psStopped, false, false, false, "STOP - Player 1"},
                             TCase{psOffAir, false, false, false, "???"}}) {
        control->Players[0]->State = row.State;
        control->Players[0]->PFL = row.PFL;
        control->Players[0]->IsNext = row.Next;
        control->Automation = row.Automation;
        // The caption is built from information gathered by this call, so it has to run after each
        // change to the player or the automation flag.
        view.UpdatePlayerPaintInfo();
        EXPECT_EQ(view.PlayerCaption(0), QString::fromLatin1(row.Caption));
    }
}

TEST_F(PlaybackTreeViewPaintTest, EveryColumnAndTheDebugFramesPaint)
{
    // Turns on the debug frames, an attribute and a dynamic column, and the split title, so that
    // one paint runs through all of them.
    UseCoreModule("[Playlist]\nDebug=on\nAttribute1=Genre\nDynamic1=%a\nTitleDisplayMode=VSplitTitleArtist\n");
    const TRef<TTestPlaybackControl> control = MakeControl({"a", "b"});
    control->GetItem(0)->SetComment(QStringLiteral("A comment that wraps at word boundaries in its area"));
    control->GetMetadata(1)->SetCalculatedDuration(cdtUnderrun, 30);
    control->Players[0]->Item = control->GetItem(1);
    control->Players[0]->State = psPlaying;
    TPlaybackTreeView view(nullptr, control.Get(), nullptr, &Instance());
    view.resize(1600, 400);
    view.show();
    view.UpdatePlayerPaintInfo();
    view.RefreshUnderrunRows();
    // The comment area of the first row shows only when the row is expanded; its visibility is
    // checked below.
    view.ExecuteCommand(QStringLiteral("PLAYLIST 1 EXPAND ALL"));
    const QImage image = view.viewport()->grab().toImage();
    EXPECT_FALSE(image.isNull());
    // The rectangles read from here on were stored in the node by the layout and the paint, so
    // they are valid only after the grab.
    PPlaylistNodeData node = view.GetPlaylistNodeData(0);
    EXPECT_TRUE(node->LayoutCache.SplitTitleRect.left() >= 0);
    // Title and artist share the column's height equally, so twice the title's height has to give
    // the full height without a remainder.
    EXPECT_EQ(node->LayoutCache.SplitTitleRect.height() * 2, node->LayoutCache.ColumnRect[lcTitle].height());
    EXPECT_TRUE(node->LayoutCache.VisibleAreas.Contains(laComment));
    EXPECT_EQ(node->LinkIconRect.width(), 24);
    EXPECT_EQ(node->IconRect.width(), 32);
}

} // namespace
