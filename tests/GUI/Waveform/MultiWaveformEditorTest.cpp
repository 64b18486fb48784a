/*
 * Checks the multi-row waveform editor by loading playlists into a real widget and reading back
 * row offsets, heights, resolution, scroll state and drawn images. Most tests share a fixture that
 * makes the time area 1000 columns wide, so expected resolutions are 1000 divided by the seconds
 * in view. Items are built from cue positions in seconds, put into a list and handed to
 * SetPlaylist, after which the rows are read through Info(). Changes that arrive through the event
 * loop are awaited with a polling helper, while images are forced with grab(). A second fixture
 * compares a row pixel by pixel with the single waveform display and is skipped when sox is not
 * installed.
 */
#include "GUI/Waveform/MultiWaveformEditor.h"

#include "GUI/Skins/SkinPalette.h"
#include "GUI/Waveform/WaveformDisplay.h"
#include "GUI/Waveform/WaveformTestBed.h"
#include "Playlist/Containers/MultiTrackContainerPlaylistItem.h"
#include "Playlist/Items/BreakPlaylistItem.h"
#include "Support/ExternalProcess.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

// Runs the GUI thread's events until iDone holds or 30 s passed.
template <class F>
bool ProcessEventsUntilDone(const F& iDone)
{
    QDeadlineTimer deadline(30000);
    while (!iDone()) {
        // The condition is tested before the deadline, so a state that already holds returns true
        // without handling an event.
        if (deadline.hasExpired())
            return false;
        // The call returns early when no event is pending; 20 ms is an upper bound, not a wait.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Cue positions in seconds, filled by position in the tests, so the field order matters: {0, 0,
// 150} sets StartNext. A 0 stands for a point that is not set, and trailing fields left out stay
// 0.
struct TCues
{
    double CueIn = 0.0;
    double Preroll = 0.0;
    double StartNext = 0.0;
    double FadeOut = 0.0;
    double CueOut = 0.0;
    double Padding = 0.0;
};

class MultiWaveformEditorTest : public testing::Test
{
protected:
    // The editor takes its instance from fBed, so fBed must be constructed first.
    MultiWaveformEditorTest() : fEditor(nullptr, &fBed.Instance)
    {
        // 1000 columns for the rows, whatever the style's scroll bar.
        const int extent = fEditor.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &fEditor);
        // Events are run after the resize so the layout is settled before a test reads widths or
        // resolutions.
        fEditor.show();
        fEditor.resize(1000 + extent, 400);
        QCoreApplication::processEvents();
    }
    // The destructor body runs before the members are destroyed, so the editor lets go of the
    // playlist while the test bed still exists.
    ~MultiWaveformEditorTest() override { fEditor.SetPlaylist(nullptr); }

    // All five cue positions are written, zeros included. The title is touched only when one is
    // given, so otherwise the item keeps what the test bed made.
    TRef<IPlaylistItem> Item(double iDuration, const TCues& iCues, const QString& iTitle = QString())
    {
        const TRef<IPlaylistItem> item = fBed.NewItem(iDuration);
        item->SetCuePosition(ptCueIn, iCues.CueIn);
        item->SetCuePosition(ptPreroll, iCues.Preroll);
        item->SetCuePosition(ptStartNext, iCues.StartNext);
        item->SetCuePosition(ptFadeOut, iCues.FadeOut);
        item->SetCuePosition(ptCueOut, iCues.CueOut);
        item->SetPadding(iCues.Padding);
        if (!iTitle.isEmpty())
            item->SetTitle(iTitle);
        return item;
    }
    TRef<IPlaylist> List(const QList<TRef<IPlaylistItem>>& iItems)
    {
        const TRef<IPlaylist> list = fBed.Factory->CreatePlaylist();
        for (const TRef<IPlaylistItem>& item : iItems)
            list->Add(item.Get());
        return list;
    }
    // Gives read access only; a test that wants to write a row field has to cast the const away.
    const TWaveformInfo& Row(std::size_t iIndex) const { return *fEditor.Info().at(iIndex); }

    // Must stay declared before fEditor: members are built in this order and destroyed in reverse,
    // so the instance outlives the editor.
    TWaveformTestBed fBed{false, true};
    TMultiWaveformEditor fEditor;
};

// PlaybackOffset is where an item's own time zero lies on the axis, not its cue-in. With a mix
// point of 150 s and 2 s of preroll, B's cue-in lands at 148 s, so its offset is 143 s and the
// axis ends at 243 s.
TEST_F(MultiWaveformEditorTest, TheNextItemStartsItsCueInAtTheMixPointLessItsPreroll)
{
    struct TRow
    {
        const char* Name;
        TCues A;
        // Expected axis time of B's cue-in, already reduced by the 2 s of preroll: 150 - 2 = 148,
        // and for the unset case 200 - 2 = 198. A negative start-next counts back from the end,
        // 200 - 50 = 150.
        double CueInAt;
    };
    // B: cue-in 5 s, preroll point 7 s, so 2 s of preroll.
    const TRow rows[] = {
        {"start-next", {0, 0, 150, 160, 170}, 148.0},
        {"fade-out without start-next", {0, 0, 0, 160, 170}, 158.0},
        {"cue-out alone", {0, 0, 0, 0, 170}, 168.0},
        {"nothing set: the end", {0, 0, 0, 0, 0}, 198.0},
        {"start-next before the cue-in is ignored", {20, 0, 10, 0, 170}, 168.0},
        {"start-next from the end", {0, 0, -50, 0, 0}, 148.0},
        {"cue-out before start-next", {0, 0, 150, 0, 120}, 118.0},
    };
    for (const TRow& row : rows) {
        const TRef<IPlaylistItem> b = Item(100.0, {5.0, 7.0});
        const TRef<IPlaylist> list = List({Item(200.0, row.A), b});
        fEditor.SetMode(wemPlaylist);
        fEditor.SetPlaylist(list.Get());
        ASSERT_EQ(fEditor.Info().size(), 2u) << row.Name;
        EXPECT_DOUBLE_EQ(Row(0).PlaybackOffset, 0.0) << row.Name;
        EXPECT_DOUBLE_EQ(Row(1).PlaybackOffset + 5.0, row.CueInAt) << row.Name;
        EXPECT_EQ(Row(1).PreviousItemIndex, 0) << row.Name;
        EXPECT_EQ(Row(0).PreviousItemIndex, -1) << row.Name;
        // B's end decides the total in each case: even the earliest one, 118 - 5 + 100 = 213 s,
        // lies past A's 200 s.
        EXPECT_DOUBLE_EQ(fEditor.TotalDuration(), row.CueInAt - 5.0 + 100.0) << row.Name;
        // The list and its items go out of scope with this iteration, so the editor is detached
        // first.
        fEditor.SetPlaylist(nullptr);
    }
}

TEST_F(MultiWaveformEditorTest, APaddedItemHangsAfterTheMixPointAndMovesNothingAfterIt)
{
    // A long padded item ends after the last one: the axis runs to its end.
    const TRef<IPlaylist> list =
        List({Item(200.0, {0, 0, 150}), Item(300.0, {0, 0, 0, 0, 0, 5.0}), Item(100.0, {})});
    fEditor.SetPlaylist(list.Get());
    ASSERT_EQ(fEditor.Info().size(), 3u);
    // A's mix point plus the padding: 150 + 5 = 155 s. The row then ends at 155 + 300 = 455 s,
    // while the last row ends at 250 s.
    EXPECT_DOUBLE_EQ(Row(1).PlaybackOffset, 155.0);
    EXPECT_DOUBLE_EQ(Row(2).PlaybackOffset, 150.0) << "the item after still follows A's mix point";
    // A padded row is not part of the chain, so it has no predecessor, and the row after it links
    // back to A.
    EXPECT_EQ(Row(1).PreviousItemIndex, -1);
    EXPECT_EQ(Row(2).PreviousItemIndex, 0);
    EXPECT_DOUBLE_EQ(fEditor.TotalDuration(), 455.0) << "the largest end of all rows, not the last row's";
    EXPECT_DOUBLE_EQ(fEditor.Resolution(), 1000.0 / 455.0);

    // A pending padding counts instead of the stored one.
    const_cast<TWaveformInfo&>(Row(1)).TempPadding = 12.0;
    // Writing the field alone moves nothing; the offsets are recomputed here, giving 150 + 12 =
    // 162 s.
    fEditor.UpdatePositions();
    EXPECT_DOUBLE_EQ(Row(1).PlaybackOffset, 162.0);
    EXPECT_DOUBLE_EQ(Row(2).PlaybackOffset, 150.0);

    // A padded first item hangs after the first unpadded item's cue-in.
    const TRef<IPlaylist> first = List({Item(60.0, {2.0, 0, 0, 0, 0, 5.0}), Item(200.0, {10.0})});
    fEditor.SetPlaylist(first.Get());
    EXPECT_DOUBLE_EQ(fEditor.FirstCueIn(), 10.0);
    // The padded item's own cue-in at 2 s has to land 5 s after the other's at 10 s, which is 15 s
    // on the axis, so its time zero sits at 13 s.
    EXPECT_DOUBLE_EQ(Row(0).PlaybackOffset, 10.0 + 5.0 - 2.0);
    EXPECT_DOUBLE_EQ(Row(1).PlaybackOffset, 0.0);
}

TEST_F(MultiWaveformEditorTest, ExpandedContainersGetAThinRowAndTheirEntriesFollowAtTheirOffsets)
{
    const TRef<TMultiTrackContainerPlaylistItem> container =
        MakeInstanceObject<TMultiTrackContainerPlaylistItem>(&fBed.Instance);
    // The second argument is the entry's offset within the container in seconds; the row checks
    // below rely on 0 and 12.5.
    container->GetPlaylist()->AddItem(Item(60.0, {}).Get(), 0.0, false, 0, 0, nullptr);
    container->GetPlaylist()->AddItem(Item(20.0, {}).Get(), 12.5, false, 0, 0, nullptr);
    const TRef<IPlaylist> list = List({Item(200.0, {0, 0, 150}), TRef<IPlaylistItem>(container.Get()), Item(30.0, {})});
    ASSERT_EQ(fEditor.GetMode(), wemPlaylistExpanded) << "the default of a new control";
    fEditor.SetPlaylist(list.Get());
    ASSERT_EQ(fEditor.Info().size(), 5u);
    // Expected role and level by row: the first item, the container itself, its two entries one
    // level down, then the last item.
    const std::pair<TWaveformInfoRole, int> roles[] = {
        {wirItem, 0}, {wirItem, 0}, {wirSubMultiItem, 1}, {wirSubMultiItem, 1}, {wirItem, 0}};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(Row(i).Role, roles[i].first) << i;
        EXPECT_EQ(Row(i).Level, roles[i].second) << i;
    }
    EXPECT_TRUE(Row(1).Expanded);
    EXPECT_EQ(fEditor.RowHeight(Row(1)), 20);
    EXPECT_EQ(fEditor.RowHeight(Row(2)), 100);
    const double start = Row(1).PlaybackOffset;
    EXPECT_DOUBLE_EQ(start, 150.0);
    EXPECT_DOUBLE_EQ(Row(2).PlaybackOffset, start);
    EXPECT_DOUBLE_EQ(Row(3).PlaybackOffset, start + 12.5);
    // Four full rows of 100 and the container's thin one of 20, plus one pixel between
    // neighbouring rows, four for five rows.
    EXPECT_EQ(fEditor.WaveformTotalHeight(), 100 + 20 + 100 + 100 + 100 + 4);
    EXPECT_EQ(fEditor.Skin(1).Color(wcBackground).ToString(), QStringLiteral("#404040"))
        << "the entries' skin is dark grey";

    // Drawn: the entries' rows with the second skin, the others not.
    fEditor.Skin(1).Colors[wcNormal] = TColorConfig(QColorToTColor(QColor(255, 0, 0)));
    fEditor.Skin(1).Colors[wcCue] = TColorConfig(QColorToTColor(QColor(255, 0, 0)));
    // The colours were written straight into the skin, so the cached row images are dropped before
    // drawing again.
    fEditor.InvalidateImages();
    // grab() paints synchronously, so the row images can be read right after it.
    fEditor.grab();
    // Counts exact matches only; a pixel blended with another colour is not counted.
    const auto red = [](const QImage& iImage) {
        int count = 0;
        for (int y = 0; y < iImage.height(); ++y)
            for (int x = 0; x < iImage.width(); ++x)
                count += iImage.pixelColor(x, y) == QColor(255, 0, 0) ? 1 : 0;
        return count;
    };
    ASSERT_FALSE(Row(3).Image.isNull());
    EXPECT_EQ(Row(3).Image.height(), 100);
    EXPECT_GT(red(Row(3).Image), 0);
    EXPECT_EQ(red(Row(0).Image), 0);

    // In the plain playlist mode the container is one ordinary row.
    fEditor.SetPlaylist(nullptr);
    fEditor.SetMode(wemPlaylist);
    fEditor.SetPlaylist(list.Get());
    EXPECT_EQ(fEditor.Info().size(), 3u);
}

TEST_F(MultiWaveformEditorTest, MultiPlaylistEntriesSitAtTheirOffsets)
{
    const TRef<IMultiPlaylist> multi = fBed.Factory->CreateMultiPlaylist();
    multi->AddItem(Item(60.0, {}).Get(), 30.0, false, 0, 0, nullptr);
    multi->AddItem(Item(20.0, {}).Get(), 5.0, false, 0, 0, nullptr);
    fEditor.SetMode(wemMultiPlaylist);
    // In this mode a plain playlist is refused by an assertion exception, and the editor must
    // still accept a proper one afterwards.
    EXPECT_THROW(fEditor.SetPlaylist(List({Item(10.0, {})}).Get()), EAssertionFailed);
    fEditor.SetPlaylist(multi.Get());
    ASSERT_EQ(fEditor.Info().size(), 2u);
    EXPECT_EQ(Row(0).Role, wirMultiItem);
    // Rows keep the order in which entries were added, even though the second one starts earlier
    // on the axis.
    EXPECT_DOUBLE_EQ(Row(0).PlaybackOffset, 30.0);
    EXPECT_DOUBLE_EQ(Row(1).PlaybackOffset, 5.0);
    EXPECT_DOUBLE_EQ(fEditor.TotalDuration(), 30.0 + Row(0).Item->GetFadeEnd());
}

TEST_F(MultiWaveformEditorTest, AnItemThatCannotBeCuedLeavesNoRows)
{
    const TRef<TBreakPlaylistItem> pause = MakeInstanceObject<TBreakPlaylistItem>(&fBed.Instance);
    ASSERT_FALSE(pause->IsCueable());
    pause->SetTitle(QStringLiteral("Pause"));
    // The cueable item comes first, so the failure happens at the second item and the checks below
    // show that no row of the first is left behind.
    const TRef<IPlaylist> list = List({Item(10.0, {}), TRef<IPlaylistItem>(pause.Get())});
    // A try block is used because the message text is checked as well as the type.
    try {
        fEditor.SetPlaylist(list.Get());
        ADD_FAILURE() << "a break is no cueable item";
    } catch (const EMessage& e) {
        EXPECT_STREQ(e.what(), "Cannot handle item Pause");
    }
    EXPECT_TRUE(fEditor.Info().empty());
    EXPECT_DOUBLE_EQ(fEditor.TotalDuration(), 0.0);
    EXPECT_EQ(fEditor.GetPlaylist(), nullptr);
}

TEST_F(MultiWaveformEditorTest, ZoomStopsAtTheFullViewAndBeforeTheAxisOverflows)
{
    // Empty: nothing to zoom out of.
    const TRef<IPlaylist> empty = List({});
    fEditor.SetPlaylist(empty.Get());
    // An empty list has a duration of 0, yet the resolution stays finite: the 1000 columns count
    // as one second.
    EXPECT_DOUBLE_EQ(fEditor.Resolution(), 1000.0);
    fEditor.ZoomOut(-1);
    EXPECT_DOUBLE_EQ(fEditor.Resolution(), 1000.0);

    const TRef<IPlaylist> list = List({Item(3 * 3600.0, {}), Item(600.0, {})});
    fEditor.SetPlaylist(list.Get());
    // The second item starts at 10800 s and ends at 11400 s, so the full view has 1000 / 11400
    // columns per second.
    const double full = fEditor.Resolution();
    fEditor.ZoomOut(-1);
    EXPECT_DOUBLE_EQ(fEditor.Resolution(), full) << "nothing beyond the full view";

    // The time under the reference column stays there.
    const double under = fEditor.XToTime(250);
    fEditor.ZoomIn(250);
    EXPECT_DOUBLE_EQ(fEditor.Resolution(), full * 2);
    // The scroll offset is a whole number of columns, so the time may shift by up to one column's
    // worth.
    EXPECT_NEAR(fEditor.XToTime(250), under, 1.0 / fEditor.Resolution());

    // Far more steps than can take effect. Doubling from 1000 columns, the axis reaches 1000 *
    // 2^21 = 2097152000; one more step would pass the limit, so the remaining calls must change
    // nothing.
    for (int i = 0; i < 64; ++i)
        fEditor.ZoomIn(-1);
    const double axis = fEditor.Resolution() * fEditor.TotalDuration();
    EXPECT_LT(axis, 2147483646.0);
    EXPECT_GE(axis * 2, 2147483646.0);
    EXPECT_GE(fEditor.Offset(), 0);
    EXPECT_LT(double(fEditor.Offset()), axis);
    EXPECT_GT(fEditor.HorizontalScrollBar()->maximum(), 0);

    fEditor.ZoomTo(60.0, 0.0);
    EXPECT_DOUBLE_EQ(fEditor.Resolution() * fEditor.TotalDuration(), axis) << "a zero range does nothing";
    // 10 s across 1000 columns gives 100 columns per second, and 60 s then lies at column 6000.
    fEditor.ZoomTo(60.0, 10.0);
    EXPECT_DOUBLE_EQ(fEditor.Resolution(), 100.0);
    EXPECT_EQ(fEditor.Offset(), 6000);
    EXPECT_NEAR(fEditor.XToTime(0), 60.0, 1e-9);
    fEditor.ZoomOutFull();
    EXPECT_DOUBLE_EQ(fEditor.Resolution(), full);
    EXPECT_EQ(fEditor.Offset(), 0);
    EXPECT_FALSE(fEditor.HorizontalScrollBar()->isEnabled());

    // A resize keeps the span in view.
    fEditor.ZoomTo(60.0, 10.0);
    fEditor.resize(fEditor.width() + 500, fEditor.height());
    QCoreApplication::processEvents();
    // The same 10 s now fill 1500 columns, hence 150 per second.
    EXPECT_DOUBLE_EQ(fEditor.Resolution(), 150.0);
    EXPECT_NEAR(fEditor.XToTime(0), 60.0, 1e-9);
}

TEST_F(MultiWaveformEditorTest, VerticalZoomSetsTheRowHeightsWithinBounds)
{
    const TRef<IPlaylist> list = List({Item(10.0, {}), Item(10.0, {})});
    fEditor.SetPlaylist(list.Get());
    // Each step doubles the height from 100 at zoom 0, and the zoom is held within -2 to 4, so -9
    // gives 25 and 12 gives 1600. The values jump up and down to show that a setting does not
    // depend on the one before.
    const std::pair<int, int> rows[] = {{-2, 25}, {4, 1600}, {0, 100}, {-9, 25}, {12, 1600}, {1, 200}};
    for (const auto& [zoom, height] : rows) {
        fEditor.SetVerticalZoom(zoom);
        EXPECT_EQ(fEditor.RowHeight(Row(0)), height) << zoom;
        EXPECT_EQ(fEditor.WaveformTotalHeight(), 2 * height + 1) << zoom;
    }
    EXPECT_EQ(fEditor.GetVerticalZoom(), 1);
    fEditor.SetVerticalZoom(4);
    // Two rows of 1600 and the one-pixel gap make 3201; the scroll range is what does not fit in
    // the visible area.
    EXPECT_EQ(fEditor.VerticalScrollBar()->maximum(), 3201 - fEditor.WaveformAreaHeight());
    // The scroll bar clamps the value to its maximum, which brings the last row into view for the
    // drawing below.
    fEditor.VerticalScrollBar()->setValue(100000);
    EXPECT_EQ(fEditor.VScrollOffset(), fEditor.VerticalScrollBar()->maximum());

    // Drawn at 1600 pixels, only the rows in view get an image.
    fEditor.grab();
    EXPECT_TRUE(Row(1).ImageValid);
    EXPECT_EQ(Row(1).Image.height(), 1600);
    // Small rows draw their markers without labels.
    fEditor.SetVerticalZoom(-2);
    EXPECT_NO_THROW(fEditor.grab());
}

TEST_F(MultiWaveformEditorTest, SkinSizesAreBoundedBeforeBitmapsAreMade)
{
    const TRef<IPlaylist> list = List({Item(10.0, {})});
    fEditor.SetPlaylist(list.Get());
    fEditor.Skin(0).Fonts[wfTitle].Size = 100000;
    fEditor.Skin(0).Fonts[wfTimeline].Size = 100000;
    // The font sizes were written directly into the skin, so the areas must be recomputed before
    // their bounds are read.
    fEditor.UpdateAreas();
    EXPECT_LE(fEditor.TitleRect().height(), cMaxMultiWaveformRowHeight + 1);
    EXPECT_LE(fEditor.TimelineRect().height(), cMaxMultiWaveformRowHeight);
    fEditor.resize(40000, 300);
    QCoreApplication::processEvents();
    EXPECT_EQ(fEditor.TotalWidth(), cMaxMultiWaveformWidth);
    fEditor.grab();
    EXPECT_EQ(Row(0).Image.width(), cMaxMultiWaveformWidth);
    // Peak data holds one entry per column, so the width limit bounds this buffer too.
    EXPECT_EQ(Row(0).PeakData.size(), std::size_t(cMaxMultiWaveformWidth));
}

TEST_F(MultiWaveformEditorTest, ItemChangesMoveTheRowsAndTheHostsPositionIsOnTheAxis)
{
    const TRef<IPlaylistItem> a = Item(200.0, {4.0, 0, 150});
    const TRef<IPlaylist> list = List({a, Item(100.0, {})});
    fEditor.SetPlaylist(list.Get());
    ASSERT_DOUBLE_EQ(Row(1).PlaybackOffset, 150.0);
    a->SetCuePosition(ptStartNext, 120.0);
    // The item's change reaches the rows through the event loop, so the offset is polled rather
    // than read at once.
    EXPECT_TRUE(ProcessEventsUntilDone([&] { return Row(1).PlaybackOffset == 120.0; })) << Row(1).PlaybackOffset;

    // A shorter axis brings the view back within it.
    fEditor.ZoomTo(200.0, 20.0);
    // 20 s across 1000 columns is 50 per second, and 200 * 50 = 10000.
    ASSERT_EQ(fEditor.Offset(), 10000);
    a->SetCuePosition(ptStartNext, 40.0);
    EXPECT_TRUE(ProcessEventsUntilDone([&] { return Row(1).PlaybackOffset == 40.0; })) << Row(1).PlaybackOffset;
    // B now ends at 40 + 100 = 140 s, before A's 200 s. At 50 columns per second the axis would
    // end at column 10000, exactly the old offset, so the view has to move left.
    EXPECT_DOUBLE_EQ(fEditor.TotalDuration(), 200.0) << "A is the longest now";
    EXPECT_LT(fEditor.Offset(), int(std::llround(fEditor.Resolution() * fEditor.TotalDuration())));

    // The host's position 0 is the first item's cue-in on the axis.
    double seeked = -1.0;
    fEditor.OnGetPosition = [](QObject*) { return 10.0; };
    fEditor.OnSetPosition = [&](QObject*, double iValue) { seeked = iValue; };
    // The first cue-in is at 4 s, so the host's 10 s shows as 14 s, and seeking to 50 s on the
    // axis passes 46 s back.
    EXPECT_DOUBLE_EQ(fEditor.GetPlaybackPosition(), 14.0);
    fEditor.SeekTo(50.0);
    EXPECT_DOUBLE_EQ(seeked, 46.0);

    int changes = 0;
    fEditor.OnChange = [&](QObject*) { ++changes; };
    fEditor.SetItemIndex(1);
    fEditor.SetItemIndex(1);
    // Setting the same index again does not fire OnChange. Detaching the playlist below resets the
    // index to -1 and fires it once more.
    EXPECT_EQ(changes, 1);
    fEditor.SetPlaylist(nullptr);
    EXPECT_EQ(fEditor.GetItemIndex(), -1);
    EXPECT_EQ(changes, 2);
}

// A row against the single waveform over the same span: the same pixels.
class MultiWaveformPixelTest : public testing::Test
{
protected:
    // Both the skip and a failed assertion here keep the test body from running, so it can rely on
    // the sound file being there.
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("sox")).isEmpty())
            GTEST_SKIP() << "sox is needed";
        fFile = fDir.filePath(QStringLiteral("levels.wav"));
        // Three seconds: a loud tone, silence, a quiet tone.
        const TProcessResult made = RunExternal(
            QStringLiteral("sox"),
            {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("48000"), QStringLiteral("-c"),
             QStringLiteral("2"), fFile, QStringLiteral("synth"), QStringLiteral("3"), QStringLiteral("sine"),
             QStringLiteral("440"), QStringLiteral("tremolo"), QStringLiteral("0.5"), QStringLiteral("90")});
        ASSERT_EQ(made.ExitCode, 0) << made.Errors.constData();
    }

    // Returns the last grab even after a timeout, having recorded the failure. EXPECT is needed
    // for that, since ASSERT cannot be used in a function that returns a value.
    template <class F>
    static QImage Settled(QWidget& ioWidget, const F& iIncomplete)
    {
        QDeadlineTimer deadline(60000);
        QImage image = ioWidget.grab().toImage();
        while (iIncomplete() && !deadline.hasExpired()) {
            // Waiting runs the event loop, which lets finished peaks be delivered between two
            // grabs.
            QTest::qWait(50);
            image = ioWidget.grab().toImage();
        }
        EXPECT_FALSE(iIncomplete()) << "the peaks never arrived";
        return image;
    }

    TWaveformTestBed fBed{true, true};
    QTemporaryDir fDir;
    QString fFile;
};

TEST_F(MultiWaveformPixelTest, ARowShowsTheSamePeaksAsTheSingleWaveform)
{
    const TRef<IPlaylistItem> item = fBed.NewItem(3.0, fFile);
    // The second item follows this mix point, so the editor's axis runs to 2.5 + 1 = 3.5 s. Its
    // full view would therefore not match the single display's 3 s.
    item->SetCuePosition(ptFadeOut, 2.5);
    const TRef<IPlaylist> list = fBed.Factory->CreatePlaylist();
    list->Add(item.Get());
    list->Add(fBed.NewItem(1.0).Get());

    TWaveformDisplay display(nullptr, &fBed.Instance);
    TWaveformOptions options = cDefaultWaveformOptions;
    // Without timeline and scroll bar the waveform has the whole 375 by 100 widget, the size of a
    // row at the default vertical zoom.
    options.Exclude(woTimeline).Exclude(woScrollbar);
    display.SetOptions(options);
    display.resize(375, 100);
    display.SetItem(item.Get());

    TMultiWaveformEditor editor(nullptr, &fBed.Instance);
    const int extent = editor.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &editor);
    editor.resize(375 + extent, 300);
    editor.SetPlaylist(list.Get());
    display.show();
    editor.show();

    // The whole item, then a quarter second from 0.75 s at zoom level 4.
    for (const double left : {0.0, 0.75}) {
        if (left > 0.0)
            display.ZoomTo(left, 0.75);
        editor.ZoomTo(left, left > 0.0 ? 0.75 : 3.0);
        // Equal columns per second are a precondition for comparing pixels: 375 / 3 = 125 for the
        // whole item, and 375 / 0.75 = 500 at level 4.
        ASSERT_DOUBLE_EQ(editor.Resolution(), 375.0 * display.ZoomLevel() / 3.0);
        const QImage single = Settled(display, [&] { return display.HasIncompleteData(); }).copy(0, 0, 375, 100);
        // The returned grab is dropped because it shows the whole editor; the comparison uses the
        // row's own image.
        Settled(editor, [&] { return editor.Info().front()->IncompleteData; });
        // Both images are brought to one pixel format so that a difference in storage does not
        // count as a difference in drawing.
        const QImage row = editor.Info().front()->Image.convertToFormat(single.format());
        ASSERT_EQ(row.size(), single.size());
        int differing = 0;
        for (int y = 0; y < row.height(); ++y)
            for (int x = 0; x < row.width(); ++x)
                differing += row.pixel(x, y) != single.pixel(x, y) ? 1 : 0;
        EXPECT_EQ(differing, 0) << "from " << left;
    }
    editor.SetPlaylist(nullptr);
    display.SetItem(nullptr);
}

} // namespace
