/*
 * Drives a display widget over a 1000 s item and checks how zoom level, scroll offset and mouse
 * gestures become times, hits and writes to the item. The expected columns follow one rule: time /
 * 2.5 s, times the zoom level, minus the scroll offset. The item tells the display of changes
 * through posted messages, so the tests run Deliver() between changing the item and asking the
 * display about it. Gestures are sent to the widget by QTest, and their effect is read back from
 * the item or from the display's temporary position.
 */
#include "GUI/Waveform/WaveformDisplay.h"

#include "GUI/Waveform/WaveformTestBed.h"
#include "Playlist/Items/CueData/CueDataIntf.h"
#include "Playlist/Items/EnvelopeIntf.h"
#include "Playlist/Items/CueData/TrackCueDataItem.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

namespace {

// 1000 s over 400 columns: 2.5 s a column at zoom level 1.
constexpr int cWidth = 400;
constexpr int cHeight = 101;
constexpr double cDuration = 1000.0;

class WaveformDisplayTest : public testing::Test
{
protected:
    void SetUp() override
    {
        fItem = fBed.NewItem(cDuration);
        fDisplay.SetOptions(TWaveformOptions{woCueData, woVolumeEnvelope, woMouseNavigation});
        fDisplay.resize(cWidth, cHeight);
        fDisplay.show();
        fDisplay.SetItem(fItem.Get());
    }

    // The display reads the item again when its change message comes: the
    // message is posted to the GUI thread by the change itself.
    static void Deliver() { QCoreApplication::processEvents(); }

    // The display is given the address of the bed's Instance, so the bed is declared first:
    // members are destroyed in reverse order, and the display goes before what it was given.
    TWaveformTestBed fBed{false};
    TWaveformDisplay fDisplay{nullptr, &fBed.Instance};
    TRef<IPlaylistItem> fItem;
};

TEST_F(WaveformDisplayTest, ZoomStaysBetweenOneAndTheLargestLevel)
{
    fDisplay.ZoomOut(-1);
    EXPECT_EQ(fDisplay.ZoomLevel(), 1);

    const double before = fDisplay.XToTime(100);
    fDisplay.ZoomIn(100);
    EXPECT_EQ(fDisplay.ZoomLevel(), 2);
    EXPECT_NEAR(fDisplay.XToTime(100), before, cDuration / (cWidth * 2)) << "the time under the pointer stays";
    for (int i = 0; i < 20; ++i)
        fDisplay.ZoomIn(100);
    EXPECT_EQ(fDisplay.ZoomLevel(), cMaxWaveformZoom);

    fDisplay.ZoomTo(0.0, 2 * cDuration);
    EXPECT_EQ(fDisplay.ZoomLevel(), 1) << "a range longer than the item";

    // A level that is no power of two doubles up to the largest level, not past it.
    fDisplay.ZoomTo(100.0, cDuration / 45);
    // The level is the duration divided by the range: 1000 / (1000 / 45) = 45. A column is then
    // 1000 / 18000, about 0.056 s, the error allowed for the start.
    EXPECT_EQ(fDisplay.ZoomLevel(), 45);
    EXPECT_NEAR(fDisplay.XToTime(0), 100.0, cDuration / (cWidth * 45));
    QList<int> levels;
    for (int i = 0; i < 8; ++i) {
        fDisplay.ZoomIn(-1);
        levels.append(fDisplay.ZoomLevel());
    }
    // Six doublings lead from 45 to 2880; the next would give 5760 and is cut to 4096, where a
    // further step changes nothing.
    EXPECT_EQ(levels, (QList<int>{90, 180, 360, 720, 1440, 2880, 4096, 4096}));
    fDisplay.ZoomOutFull();
    EXPECT_EQ(fDisplay.ZoomLevel(), 1);
    EXPECT_EQ(fDisplay.Offset(), 0);
}

TEST_F(WaveformDisplayTest, ScrollingReachesTheItemsLastColumnWhereUnsetEndPointsAreGrabbed)
{
    fDisplay.ZoomIn(-1);
    EXPECT_EQ(fDisplay.HitTest(cWidth - 1, 50).HitType, htWaveform) << "the end is not in view";
    fDisplay.ScrollBar()->setValue(fDisplay.ScrollBar()->maximum());
    // At level 2 the item takes 800 columns, so the largest offset is 800 - 400. Its end maps to x
    // = 400, one past the last visible column, yet column 399 has to catch the unset end points.
    EXPECT_EQ(fDisplay.Offset(), cWidth);
    EXPECT_EQ(fDisplay.TimeToX(cDuration), cWidth);

    TWaveformHitInfo hit = fDisplay.HitTest(cWidth - 1, 50);
    EXPECT_EQ(hit.HitType, htCuePosition);
    EXPECT_EQ(hit.CuePositionType, ptFadeOut);
    // Once set to 990 s the fade-out lies at 990 * 0.8 - 400 = 392, out of reach, and the still
    // unset cue-out is found at the end instead.
    fItem->SetCuePosition(ptFadeOut, 990.0);
    Deliver();
    hit = fDisplay.HitTest(cWidth - 2, 50);
    EXPECT_EQ(hit.HitType, htCuePosition);
    EXPECT_EQ(hit.CuePositionType, ptCueOut);
    EXPECT_EQ(hit.Offset, 1) << "the marker sits in the last column";
    // A negative position counts from the end: -5 is 995 s, at x = 396. That is three columns from
    // the tested one, and neither end point is unset any more.
    fItem->SetCuePosition(ptCueOut, -5.0);
    Deliver();
    EXPECT_EQ(fDisplay.HitTest(cWidth - 1, 50).HitType, htWaveform);
    EXPECT_EQ(fDisplay.HitTest(1, 50).HitType, htWaveform) << "no cue-in at the left while scrolled";

    fDisplay.ZoomOutFull();
    hit = fDisplay.HitTest(1, 50);
    EXPECT_EQ(hit.HitType, htCuePosition);
    EXPECT_EQ(hit.CuePositionType, ptCueIn);
    EXPECT_EQ(fDisplay.HitTest(2, 50).HitType, htWaveform);
}

TEST_F(WaveformDisplayTest, HitTestsFindEnvelopePointsBeforeMarkersWithinAPixel)
{
    fItem->SetCuePosition(ptHookIn, 100.0);
    Deliver();
    fItem->SetCuePosition(ptOutro, -500.0);
    Deliver();
    // The hook-in at 100 s lies in column 40, the outro at 1000 - 500 = 500 s in column 200.
    // Offset is the marker's column minus the tested one (40 - 41), while HitPosition is the time
    // of the tested column, 41 * 2.5.
    TWaveformHitInfo hit = fDisplay.HitTest(41, 10);
    EXPECT_EQ(hit.HitType, htCuePosition);
    EXPECT_EQ(hit.CuePositionType, ptHookIn);
    EXPECT_EQ(hit.Offset, -1);
    EXPECT_DOUBLE_EQ(hit.HitPosition, 102.5);
    hit = fDisplay.HitTest(200, 10);
    EXPECT_EQ(hit.CuePositionType, ptOutro);
    EXPECT_TRUE(hit.CuePositionNegative);
    EXPECT_EQ(fDisplay.HitTest(43, 10).HitType, htWaveform);
    // On the envelope's line: 0 dB lies on the waveform's edges.
    EXPECT_EQ(fDisplay.HitTest(300, 0).HitType, htEnvelope);
    EXPECT_EQ(fDisplay.HitTest(300, 100).EnvelopeDirection, edBelow);

    // The point shares column 40 with the hook-in marker, so the hit shows which of them wins. It
    // is drawn near rows 25 and 75, and row 80 still finds it.
    const TRef<IEnvelopePoint> point = fItem->GetVolumeEnvelope()->AddPoint(100.0, -6.0, QString());
    Deliver();
    hit = fDisplay.HitTest(40, 80);
    EXPECT_EQ(hit.HitType, htEnvelopePoint);
    EXPECT_EQ(hit.EnvelopePoint.Get(), point.Get());
    EXPECT_EQ(hit.EnvelopeDirection, edBelow);
    EXPECT_EQ(fDisplay.HitTest(40, 20).EnvelopeDirection, edAbove);

    const TRef<TTrackCueDataItem> marker = MakeInstanceObject<TTrackCueDataItem>(&fBed.Instance);
    marker->SetPosition(600.0);
    fItem->GetCueData()->Add(static_cast<ICueDataItem*>(marker.Get()));
    Deliver();
    hit = fDisplay.HitTest(240, 40);
    EXPECT_EQ(hit.HitType, htCueData);
    EXPECT_EQ(hit.CueDataItem.Get(), static_cast<ICueDataItem*>(marker.Get()));

    fDisplay.SetItem(nullptr);
    EXPECT_EQ(fDisplay.HitTest(40, 40).HitType, htNone);
}

TEST_F(WaveformDisplayTest, AMarkerDragWritesOnReleaseOrWhileMovingWithLiveUpdate)
{
    fItem->SetCuePosition(ptHookIn, 100.0);
    Deliver();
    // Column 40 is 100 s and column 60 is 150 s. Until the release the new time is kept in the
    // display and the item holds the old one.
    QTest::mousePress(&fDisplay, Qt::LeftButton, {}, QPoint(40, 30));
    QTest::mouseMove(&fDisplay, QPoint(60, 30));
    EXPECT_TRUE(fDisplay.HasTempPosition());
    EXPECT_DOUBLE_EQ(fDisplay.TempPosition(), 150.0);
    EXPECT_DOUBLE_EQ(fItem->GetCuePosition(ptHookIn), 100.0);
    QTest::mouseRelease(&fDisplay, Qt::LeftButton, {}, QPoint(60, 30));
    EXPECT_DOUBLE_EQ(fItem->GetCuePosition(ptHookIn), 150.0);
    EXPECT_FALSE(fDisplay.HasTempPosition());

    fDisplay.SetOptions(TWaveformOptions{woCueData, woMouseNavigation, woLiveUpdate});
    QTest::mousePress(&fDisplay, Qt::LeftButton, {}, QPoint(60, 30));
    QTest::mouseMove(&fDisplay, QPoint(80, 30));
    EXPECT_DOUBLE_EQ(fItem->GetCuePosition(ptHookIn), 200.0);
    EXPECT_FALSE(fDisplay.HasTempPosition());
    QTest::mouseRelease(&fDisplay, Qt::LeftButton, {}, QPoint(80, 30));
}

TEST_F(WaveformDisplayTest, MovedMarkersAreTestedAndCueDataItemsMoveAtOnce)
{
    fDisplay.SetOptions(TWaveformOptions{woCueData, woCueDataTest, woMouseNavigation});
    QList<double> seeks;
    fDisplay.OnSetPosition = [&](QObject*, double iPosition) { seeks.append(iPosition); };
    fItem->SetCuePosition(ptFadeOut, -500.0);
    Deliver();
    QTest::mousePress(&fDisplay, Qt::LeftButton, {}, QPoint(200, 30));
    QTest::mouseMove(&fDisplay, QPoint(240, 30));
    QTest::mouseRelease(&fDisplay, Qt::LeftButton, {}, QPoint(240, 30));
    // The drag ends at 600 s, written back as 600 - 1000 = -400 because the point was stored from
    // the end; OnSetPosition gets the time from the start.
    EXPECT_DOUBLE_EQ(fItem->GetCuePosition(ptFadeOut), -400.0) << "the sign is kept";
    EXPECT_EQ(seeks, (QList<double>{600.0})) << "the host plays from the new point";

    const TRef<TTrackCueDataItem> marker = MakeInstanceObject<TTrackCueDataItem>(&fBed.Instance);
    marker->SetPosition(25.0);
    fItem->GetCueData()->Add(static_cast<ICueDataItem*>(marker.Get()));
    Deliver();
    QTest::mousePress(&fDisplay, Qt::LeftButton, {}, QPoint(10, 30));
    QTest::mouseMove(&fDisplay, QPoint(20, 30));
    // Columns 10 and 20 are 25 s and 50 s. The check comes before the release: a cue data item is
    // written during the move although live update is off.
    EXPECT_DOUBLE_EQ(marker->GetPosition(), 50.0);
    QTest::mouseRelease(&fDisplay, Qt::LeftButton, {}, QPoint(20, 30));
}

TEST_F(WaveformDisplayTest, ReadOnlyTakesTheFocusButChangesNothing)
{
    fDisplay.SetOptions(TWaveformOptions{woCueData, woVolumeEnvelope, woMouseNavigation, woReadOnly});
    fItem->SetCuePosition(ptHookIn, 100.0);
    Deliver();
    QWidget other;
    other.show();
    other.setFocus();
    QTest::mousePress(&fDisplay, Qt::LeftButton, {}, QPoint(40, 30));
    QTest::mouseMove(&fDisplay, QPoint(80, 30));
    QTest::mouseRelease(&fDisplay, Qt::LeftButton, {}, QPoint(80, 30));
    EXPECT_DOUBLE_EQ(fItem->GetCuePosition(ptHookIn), 100.0);
    EXPECT_EQ(fDisplay.cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(fDisplay.Offset(), 0);
    // The point is added to the item itself, which the display's read-only option does not
    // prevent, so that the menu action has something to remove.
    fItem->GetVolumeEnvelope()->AddPoint(10.0, -3.0, QString());
    Deliver();
    fDisplay.PopupMenu()->actions().first()->trigger();
    EXPECT_EQ(fItem->GetVolumeEnvelope()->GetCount(), 1) << "the envelope stays";

    fDisplay.SetOptions(TWaveformOptions{woCueData, woVolumeEnvelope, woMouseNavigation});
    fDisplay.PopupMenu()->actions().first()->trigger();
    EXPECT_EQ(fItem->GetVolumeEnvelope()->GetCount(), 0) << "Reset Volume Envelope";
}

} // namespace
