/*
 * Feeds mouse, drag and menu input to the multi-waveform editor and checks what it writes into the
 * playlist items. Open builds an editor over two items, A and B, and renders it once; Send and
 * Drag deliver mouse events and render it again after each. The tests then read cue points,
 * padding and volume envelopes from the items, while fOperations counts the finished operations
 * the editor reports. Menu actions work on the row last given to HandlePopup, so that call has to
 * come first. Tests with a table open a new editor for each case.
 */
#include "Classes/FileAccess/MemoryFileData.h"
#include "Classes/Objects/FactoryClassAdapter.h"
#include "Classes/Objects/Module.h"
#include "GUI/Tools/ListDragDrop.h"
#include "GUI/Waveform/MultiWaveformEditor.h"
#include "GUI/Waveform/WaveformTestBed.h"
#include "Playlist/Items/EnvelopeIntf.h"
#include "Support/ExternalProcess.h"
#include "modules/BassAudio/DSP/AmplificationDSPPlugin.h"
#include "modules/BassAudio/DSP/BassDSPPluginList.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QFile>
#include <QMenu>
#include <QStandardPaths>
#include <QStyle>
#include <QTemporaryDir>

#include <memory>

namespace {

// A cue marker drag source of a fixed kind.
class TFixedKindSource : public QObject, public ICueMarkerDragSource
{
public:
    // The base classes and fType are ready before fRegistration takes the pointers to this object.
    // The token in Block belongs to that registration, so the source has to outlive the drag that
    // carries it.
    explicit TFixedKindSource(TCuePositionType iType) : fType(iType), fRegistration(this, static_cast<ICueMarkerDragSource*>(this)) {}
    // The object lives on the stack of a test, so counting references must not delete it; both
    // calls do nothing.
    void AddRef() const noexcept override {}
    void Release() const noexcept override {}
    bool GetSelectedPositionType(TCuePositionType& oType) override
    {
        oType = fType;
        return true;
    }
    QByteArray Block() const { return DragSourceBlock(fRegistration.Token()); }

private:
    TCuePositionType fType;
    TDragSourceRegistration fRegistration;
};

// Two items of 20 s on a 1000-column axis of 40 s: 25 pixels a second, B
// starting at column 500.
class MultiWaveformEditorInputTest : public testing::Test
{
protected:
    // iSetup changes the two items before they enter the list, so its values are part of the first
    // layout and are not counted as operations.
    void Open(bool iPaddingAllowed, const std::function<void(IPlaylistItem&, IPlaylistItem&)>& iSetup = {})
    {
        // The right to set padding is given through the tasks of the instance, before the editor
        // is made.
        fBed.Instance.SetTasksAllowed(iPaddingAllowed);
        // On a repeated Open the new editor is built first and the old one destroyed by the
        // assignment. The table tests take the playlist from the old editor before they come here.
        fEditor = std::make_unique<TMultiWaveformEditor>(nullptr, &fBed.Instance);
        // The vertical scroll bar is as wide as the style makes it. Adding its width leaves 1000
        // columns for the axis with any style.
        const int extent = fEditor->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, fEditor.get());
        fEditor->resize(1000 + extent, 400);
        fEditor->show();
        fA = fBed.NewItem(20.0);
        fB = fBed.NewItem(20.0);
        if (iSetup)
            iSetup(*fA, *fB);
        fList = fBed.Factory->CreatePlaylist();
        fList->Add(fA.Get());
        fList->Add(fB.Get());
        fEditor->SetMode(wemPlaylist);
        fEditor->SetPlaylist(fList.Get());
        // Set to zero last, so the count covers what a test does after Open.
        fOperations = 0;
        fEditor->OnAfterOperation = [this](QObject*) { ++fOperations; };
        (void)fEditor->grab();
    }
    void TearDown() override
    {
        // A test that was skipped before it called Open has no editor.
        if (fEditor)
            fEditor->SetPlaylist(nullptr);
        fEditor.reset();
        // Windows closed with deleteLater (the effects' progress) go before the bed.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    const TWaveformInfo& Row(std::size_t iIndex) const { return *fEditor->Info().at(iIndex); }
    // 30 pixels below the top edge keeps clear of the envelope line, which runs along that edge at
    // 0 dB.
    int RowY(std::size_t iIndex) const { return Row(iIndex).DrawRect.top() + 30; }

    void Send(QEvent::Type iType, QPoint iAt, Qt::MouseButton iButton, Qt::MouseButtons iButtons,
              Qt::KeyboardModifiers iModifiers)
    {
        // iButton is the button that changed and iButtons are those held down: a move has no
        // iButton, and the release of the last button leaves no iButtons.
        QMouseEvent event(iType, QPointF(iAt), QPointF(fEditor->mapToGlobal(iAt)), iButton, iButtons, iModifiers);
        QApplication::sendEvent(fEditor.get(), &event);
        (void)fEditor->grab();
    }
    // Press at iFrom, move in steps to iTo (modifiers iMove while moving), release.
    void Drag(QPoint iFrom, QPoint iTo, Qt::KeyboardModifiers iPress = Qt::NoModifier,
              Qt::KeyboardModifiers iMove = Qt::NoModifier)
    {
        // The press and the moves have modifiers of their own because the editor tells them apart:
        // Ctrl counts at the press, Shift during the move.
        Send(QEvent::MouseButtonPress, iFrom, Qt::LeftButton, Qt::LeftButton, iPress);
        // The step is rounded to whole pixels: a quarter of -50 is -12.5. The last move therefore
        // goes to iTo itself, and the drag ends exactly there.
        const QPoint step = (iTo - iFrom) / 4;
        for (int i = 1; i < 4; ++i)
            Send(QEvent::MouseMove, iFrom + step * i, Qt::NoButton, Qt::LeftButton, iMove);
        Send(QEvent::MouseMove, iTo, Qt::NoButton, Qt::LeftButton, iMove);
        Send(QEvent::MouseButtonRelease, iTo, Qt::LeftButton, Qt::NoButton, iMove);
    }

    TWaveformTestBed fBed{false, true};
    std::unique_ptr<TMultiWaveformEditor> fEditor;
    TRef<IPlaylistItem> fA;
    TRef<IPlaylistItem> fB;
    TRef<IPlaylist> fList;
    int fOperations = 0;
};

// One column is 0.04 s. The mouse moves in whole pixels, so a dragged time can be off by that
// much.
constexpr double cColumn = 1.0 / 25.0;

TEST_F(MultiWaveformEditorInputTest, DraggingAnItemMovesThePreviousMixPointOrItsPadding)
{
    struct TCase
    {
        const char* Name;
        bool PaddingAllowed;
        double StoredPadding;
        Qt::KeyboardModifiers Press;
        Qt::KeyboardModifiers Move;
        int Pixels;
        double StartNext;
        double FadeOut;
        double Padding;
    };
    // 50 pixels are 2 s, so B dragged left starts at 20 - 2 = 18 s of A. To the right, 12 pixels
    // (0.48 s) still snap to A's end, while 40 pixels give 40 / 25 = 1.6 s of padding. In the last
    // case about 1 s is added to the stored 1 s. A 0 means that the value must stay unset.
    const TCase cases[] = {
        {"2 s left lowers A's start-next by 2 s", true, 0.0, Qt::NoModifier, Qt::NoModifier, -50, 18.0, 0.0, 0.0},
        {"with Shift A's fade-out moves", true, 0.0, Qt::NoModifier, Qt::ShiftModifier, -50, 0.0, 18.0, 0.0},
        {"within the threshold past A's end: A's end", true, 0.0, Qt::NoModifier, Qt::NoModifier, 12, 20.0, 0.0, 0.0},
        {"beyond the threshold it becomes B's padding", true, 0.0, Qt::NoModifier, Qt::NoModifier, 40, 0.0, 0.0, 1.6},
        {"without padding rights A's end stays the limit", false, 0.0, Qt::NoModifier, Qt::NoModifier, 40, 20.0, 0.0,
         0.0},
        {"Ctrl at the press drags the padding", true, 0.0, Qt::ControlModifier, Qt::NoModifier, 50, 0.0, 0.0, 2.0},
        {"Ctrl without padding rights moves the mix point", false, 0.0, Qt::ControlModifier, Qt::NoModifier, -50, 18.0,
         0.0, 0.0},
        {"an item with padding is always padded", false, 1.0, Qt::NoModifier, Qt::NoModifier, 25, 0.0, 0.0, 2.0},
    };
    for (const TCase& c : cases) {
        Open(c.PaddingAllowed, [&c](IPlaylistItem&, IPlaylistItem& iB) { iB.SetPadding(c.StoredPadding); });
        // 10 s into B is the middle of the item, far from the edges, where a press would take hold
        // of a cue point instead.
        const QPoint from(fEditor->TimeToX(Row(1).PlaybackOffset + 10.0), RowY(1));
        Drag(from, from + QPoint(c.Pixels, 0), c.Press, c.Move);
        EXPECT_NEAR(fA->GetCuePosition(ptStartNext), c.StartNext, cColumn) << c.Name;
        EXPECT_NEAR(fA->GetCuePosition(ptFadeOut), c.FadeOut, cColumn) << c.Name;
        EXPECT_NEAR(fB->GetPadding(), c.Padding, cColumn) << c.Name;
        EXPECT_EQ(fOperations, 1) << c.Name;
        // The values shown during the drag must be gone after the release; for the padding, -1
        // means there is none.
        EXPECT_FALSE(Row(0).HaveTempPosition) << c.Name;
        EXPECT_DOUBLE_EQ(Row(1).TempPadding, -1.0) << c.Name;
        fEditor->SetPlaylist(nullptr);
    }
}

TEST_F(MultiWaveformEditorInputTest, TheFirstItemHasNoMixPointToMove)
{
    // Column 250 is 10 s into A. Row 0 has no item before it whose start-next could move, and
    // without padding rights nothing else is left to drag, so no operation is reported either.
    Open(false);
    const QPoint from(250, RowY(0));
    Drag(from, from + QPoint(-50, 0));
    EXPECT_EQ(fA->GetCuePosition(ptStartNext), 0.0);
    EXPECT_EQ(fOperations, 0);
}

TEST_F(MultiWaveformEditorInputTest, UnsetEdgesGrabTheirPointsAndAMarkerDraggedOutIsCleared)
{
    struct TCase
    {
        const char* Name;
        double FadeOut;
        double CueOutFromEnd;
        bool StartEdge;
        double ToTime;
        bool OutOfRow;
        TCuePositionType Kind;
        double Expected;
    };
    // An edge offers a point that is not set yet: at the end this is the fade-out, and once that
    // is set, the cue-out. In the last case the cue-out is already stored, as -2, which is 20 - 2
    // = 18 s.
    const TCase cases[] = {
        {"the start edge grabs cue-in", 0.0, 0.0, true, 1.0, false, ptCueIn, 1.0},
        {"the end edge grabs fade-out", 0.0, 0.0, false, 18.0, false, ptFadeOut, 18.0},
        {"with fade-out set, cue-out", 15.0, 0.0, false, 18.0, false, ptCueOut, 18.0},
        // Cleared to 0, not to minus the duration (a point at the start).
        {"a point from the end dragged out of its row", 0.0, -2.0, false, 18.0, true, ptCueOut, 0.0},
    };
    for (const TCase& c : cases) {
        Open(true, [&c](IPlaylistItem& iA, IPlaylistItem&) {
            iA.SetCuePosition(ptFadeOut, c.FadeOut);
            iA.SetCuePosition(ptCueOut, c.CueOutFromEnd);
        });
        // A's end at column 500 (or its cue-out from the end at 18 s).
        const std::size_t row = c.StartEdge ? 1 : 0;
        // Without a cue-out, A ends in the column where B starts, so it is the row under the mouse
        // that decides whose edge is hit.
        const int x = c.StartEdge ? fEditor->TimeToX(Row(1).PlaybackOffset)
                                  : fEditor->TimeToX(c.CueOutFromEnd < 0.0 ? 20.0 + c.CueOutFromEnd : 20.0);
        // The hit test has to name the kind before the press, although the point may still be
        // unset.
        const TWaveformHitInfo hit = fEditor->HitTest(x, RowY(row));
        EXPECT_EQ(hit.HitType, htCuePosition) << c.Name;
        EXPECT_EQ(hit.CuePositionType, c.Kind) << c.Name;
        const int toY = c.OutOfRow ? Row(row).DrawRect.bottom() + 40 : RowY(row);
        // ToTime is the time within the item. In the last case it is the 18 s where the point
        // already lies, so nothing but leaving the row can clear it.
        Drag(QPoint(x, RowY(row)), QPoint(fEditor->TimeToX(Row(row).PlaybackOffset + c.ToTime), toY));
        IPlaylistItem& item = c.StartEdge ? *fB : *fA;
        EXPECT_NEAR(item.GetCuePosition(c.Kind), c.Expected, cColumn) << c.Name;
        EXPECT_EQ(fOperations, 1) << c.Name;
        fEditor->SetPlaylist(nullptr);
    }
}

TEST_F(MultiWaveformEditorInputTest, EnvelopeLineClickWithoutMoveAddsNothing)
{
    Open(true);
    // At 0 dB the envelope line runs along the row's top edge.
    const int top = Row(0).DrawRect.top();
    ASSERT_EQ(fEditor->HitTest(250, top).HitType, htEnvelope);
    Send(QEvent::MouseButtonPress, QPoint(250, top), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    Send(QEvent::MouseButtonRelease, QPoint(250, top), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // A press that ends without a move must leave neither a point nor the temporary envelope
    // behind.
    EXPECT_EQ(fA->GetVolumeEnvelope()->GetCount(), 0);
    EXPECT_EQ(fOperations, 0);
    EXPECT_FALSE(Row(0).TempEnvelope);

    // The same press followed by a move does add a point: 50 pixels to the right are 2 s, so 10 +
    // 2 = 12 s, and 20 pixels down take it below 0 dB.
    Drag(QPoint(250, top), QPoint(300, top + 20));
    ASSERT_EQ(fA->GetVolumeEnvelope()->GetCount(), 1);
    EXPECT_NEAR(fA->GetVolumeEnvelope()->GetPosition(0), 12.0, cColumn);
    EXPECT_LT(fA->GetVolumeEnvelope()->GetValue(0), 0.0);
    EXPECT_EQ(fOperations, 1);

    // A click on the point without a move is still an operation; dragged
    // far below its row the point goes.
    const int x = fEditor->TimeToX(12.0);
    // The point was dropped at top + 20 and is still taken at top + 50, so its column matters here
    // rather than its exact height.
    Send(QEvent::MouseButtonPress, QPoint(x, top + 50), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    Send(QEvent::MouseButtonRelease, QPoint(x, top + 50), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    EXPECT_EQ(fOperations, 2);
    EXPECT_EQ(fA->GetVolumeEnvelope()->GetCount(), 1);
    Drag(QPoint(x, top + 50), QPoint(x, Row(0).DrawRect.bottom() + 30));
    EXPECT_EQ(fA->GetVolumeEnvelope()->GetCount(), 0);
    // Removing the point counts as an operation as well.
    EXPECT_EQ(fOperations, 3);
}

TEST_F(MultiWaveformEditorInputTest, RampOverlayFollowsTheWorkedExample)
{
    // B: ramp 1 at 8 s, cue-in 1 s; A: 20 s, cue-in 15 s, no cue-out. The
    // 7 s intro is cut to A's 5 s, so the ramp point becomes 6 s.
    Open(true, [](IPlaylistItem& iA, IPlaylistItem& iB) {
        iA.SetCuePosition(ptCueIn, 15.0);
        iB.SetCuePosition(ptCueIn, 1.0);
        iB.SetCuePosition(ptRamp1, 8.0);
    });
    const TWaveformInfo& b = Row(1);
    const int x = fEditor->TimeToX(b.PlaybackOffset + 12.0);
    // The popup prepares the actions for the row that was hit, so their texts and states can be
    // checked only after it.
    fEditor->HandlePopup(fEditor->HitTest(x, RowY(1)));
    // The actions count from 0 and their texts from 1.
    EXPECT_EQ(fEditor->SnapToAction(2)->text(), QStringLiteral("Snap to Ramp 3"));
    EXPECT_EQ(fEditor->RampOverlayAction(1)->text(), QStringLiteral("Ramp 2 overlay"));
    EXPECT_EQ(fEditor->ResetVolumeEnvelopeAction()->text(), QStringLiteral("Reset Volume Envelope"));
    // Just ramp 1 is set on B, so its action is the one that can run.
    EXPECT_TRUE(fEditor->RampOverlayAction(0)->isEnabled());
    EXPECT_FALSE(fEditor->RampOverlayAction(1)->isEnabled());
    EXPECT_FALSE(fEditor->SnapToAction(0)->isEnabled()) << "no item after B";
    // B has no envelope points yet, so there is nothing to reset.
    EXPECT_FALSE(fEditor->ResetVolumeEnvelopeAction()->isEnabled());
    fEditor->RampOverlayAction(0)->trigger();
    // A lasts to 20 s and the cut intro takes 5 s, so B has to start at 20 - 5 = 15 s, which is
    // A's cue-in.
    EXPECT_DOUBLE_EQ(fA->GetCuePosition(ptStartNext), 15.0);
    // Held through all the steps below, so the second overlay and the reset have to work on this
    // same envelope.
    const TRef<IEnvelope> envelope = fB->GetVolumeEnvelope();
    ASSERT_EQ(envelope->GetCount(), 3);
    struct TPoint
    {
        const char* Tag;
        double Position;
        double Value;
    };
    // B plays at -6 dB under A and rises to full level within half a second around the ramp point
    // at 1 + 5 = 6 s: from 6 - 0.25 = 5.75 to 6 + 0.25 = 6.25.
    for (const TPoint& p : {TPoint{"#ramp_in#", 0.0, -6.0}, TPoint{"#ramp_fade#", 5.75, -6.0},
                            TPoint{"#ramp_full#", 6.25, 0.0}}) {
        // The points are looked up by tag, so their order in the envelope does not matter.
        bool found = false;
        for (int i = 0; i < envelope->GetCount(); ++i)
            if (envelope->GetItem(i)->GetTag() == QLatin1String(p.Tag)) {
                found = true;
                EXPECT_DOUBLE_EQ(envelope->GetPosition(i), p.Position) << p.Tag;
                EXPECT_DOUBLE_EQ(envelope->GetValue(i), p.Value) << p.Tag;
            }
        EXPECT_TRUE(found) << p.Tag;
    }
    EXPECT_EQ(fOperations, 1);
    // A second overlay replaces the ramp points instead of adding more.
    fEditor->RampOverlayAction(0)->trigger();
    EXPECT_EQ(envelope->GetCount(), 3);

    (void)fEditor->grab();
    // B's start has moved along with A's start-next, so the column is worked out again. The new
    // popup also brings the state of the reset action up to date.
    fEditor->HandlePopup(fEditor->HitTest(fEditor->TimeToX(Row(1).PlaybackOffset + 12.0), RowY(1)));
    EXPECT_TRUE(fEditor->ResetVolumeEnvelopeAction()->isEnabled());
    fEditor->ResetVolumeEnvelopeAction()->trigger();
    EXPECT_EQ(envelope->GetCount(), 0);
}

TEST_F(MultiWaveformEditorInputTest, SnapToRampMeetsTheNextRampPoint)
{
    // StartNext and Padding are the values expected on A, the row whose menu is used. In the first
    // case A plays 20 s and B has to start 7 s before its end, at 13 s. With a cue-in of 15 s A
    // plays 5 s, 2 s less than the intro: these become A's padding, or, without the right to it, B
    // starts at the earliest point, A's cue-in.
    struct TCase
    {
        const char* Name;
        double ACueIn;
        bool PaddingAllowed;
        double StartNext;
        double Padding;
    };
    // B's intro to ramp 1: 8 s - 1 s = 7 s.
    const TCase cases[] = {
        {"A plays longer than the intro: start-next", 0.0, true, 13.0, 0.0},
        {"A shorter, with padding rights: padding", 15.0, true, 0.0, 2.0},
        {"A shorter, without: start-next at A's cue-in", 15.0, false, 15.0, 0.0},
    };
    for (const TCase& c : cases) {
        Open(c.PaddingAllowed, [&c](IPlaylistItem& iA, IPlaylistItem& iB) {
            iA.SetCuePosition(ptCueIn, c.ACueIn);
            // A start-next is set beforehand, so the 0 expected in the second case shows that the
            // snap cleared it.
            iA.SetCuePosition(ptStartNext, 4.0 + c.ACueIn);
            iB.SetCuePosition(ptCueIn, 1.0);
            iB.SetCuePosition(ptRamp1, 8.0);
        });
        // The click goes to A's row: the snap fits the clicked item to the ramp points of the one
        // after it. 1 s lies before B's start in each case.
        fEditor->HandlePopup(fEditor->HitTest(fEditor->TimeToX(1.0), RowY(0)));
        ASSERT_TRUE(fEditor->SnapToAction(0)->isEnabled()) << c.Name;
        // B has no ramp 3 to snap to.
        EXPECT_FALSE(fEditor->SnapToAction(2)->isEnabled()) << c.Name;
        // The overlay needs an item before the clicked one, to play under.
        EXPECT_FALSE(fEditor->RampOverlayAction(0)->isEnabled()) << "the first row: " << c.Name;
        fEditor->SnapToAction(0)->trigger();
        EXPECT_DOUBLE_EQ(fA->GetCuePosition(ptStartNext), c.StartNext) << c.Name;
        EXPECT_DOUBLE_EQ(fA->GetPadding(), c.Padding) << c.Name;
        EXPECT_EQ(fOperations, 1) << c.Name;
        fEditor->SetPlaylist(nullptr);
    }
}

TEST_F(MultiWaveformEditorInputTest, ACueMarkerDroppedOnTheSelectedRowSetsThatKind)
{
    Open(true);
    TFixedKindSource source(ptHookIn);
    QMimeData data;
    // The block is made from the token of source, and the kind of marker is the one source
    // reports, so source stays alive until the drop is done.
    data.setData(DragSourceFormat(), source.Block());
    const auto send = [this, &data](QEvent::Type iType, QPoint iAt) {
        // A leave event is no QDropEvent and cannot be accepted in the same way, so it is sent on
        // its own; its result means nothing.
        if (iType == QEvent::DragLeave) {
            QDragLeaveEvent leave;
            QApplication::sendEvent(fEditor.get(), &leave);
            return true;
        }
        QDropEvent* event = nullptr;
        QDragEnterEvent enter(iAt, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QDragMoveEvent move(iAt, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QDropEvent drop(QPointF(iAt), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        // The enter and move events both derive from QDropEvent, so one pointer serves all three.
        // Although three events are built, just the chosen one is sent.
        event = iType == QEvent::DragEnter ? &enter : iType == QEvent::DragMove ? static_cast<QDropEvent*>(&move) : &drop;
        QApplication::sendEvent(fEditor.get(), event);
        return event->isAccepted();
    };
    const QPoint at(fEditor->TimeToX(Row(1).PlaybackOffset + 5.0), RowY(1));
    // Without a selected row the drag is refused.
    EXPECT_FALSE(send(QEvent::DragEnter, at));
    // Ends the refused drag, so that the next one enters afresh.
    send(QEvent::DragLeave, at);
    fEditor->SetItemIndex(1);
    EXPECT_TRUE(send(QEvent::DragEnter, at));
    EXPECT_TRUE(send(QEvent::DragMove, at));
    // The point is shown on the row while the drag is above it, but nothing is stored before the
    // drop.
    EXPECT_TRUE(Row(1).HaveTempPosition);
    // Off the row the point is no longer shown; dropped there it lands
    // where it was shown last.
    const QPoint off(at.x() + 100, RowY(0));
    // The drag stays accepted outside the row. At 25 pixels a second, 100 pixels to the right
    // would be 5 + 4 = 9 s in B, so the 5 s expected below can come only from the last position
    // shown.
    EXPECT_TRUE(send(QEvent::DragMove, off));
    EXPECT_FALSE(Row(1).HaveTempPosition);
    EXPECT_TRUE(send(QEvent::Drop, off));
    EXPECT_NEAR(fB->GetCuePosition(ptHookIn), 5.0, cColumn);
    EXPECT_FALSE(Row(1).HaveTempPosition);
    EXPECT_EQ(fOperations, 1);
}

TEST_F(MultiWaveformEditorInputTest, EffectsRunOnARecordingInMemoryAndRebuildThePreview)
{
    if (QStandardPaths::findExecutable(QStringLiteral("sox")).isEmpty())
        GTEST_SKIP() << "sox is needed";
    QTemporaryDir folder;
    const QString tone = folder.filePath(QStringLiteral("take.wav"));
    // The tone peaks at a quarter of full scale, which leaves room to raise it by 6 dB without
    // clipping.
    ASSERT_EQ(RunExternal(QStringLiteral("sox"), {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"),
                                                  QStringLiteral("-c"), QStringLiteral("2"), QStringLiteral("-b"),
                                                  QStringLiteral("16"), tone, QStringLiteral("synth"),
                                                  QStringLiteral("2"), QStringLiteral("sine"), QStringLiteral("440"),
                                                  QStringLiteral("vol"), QStringLiteral("0.25")})
                  .ExitCode,
              0);
    // This is the effect that RunEffect(0) runs below; the plugin list is registered so that the
    // editor can find it.
    ProvideClass(fBed.Factory.get(), ClassOf<TAmplificationDSPPlugin>(), 0);
    fBed.Factory->RegisterClass(IFileDSPPluginList::InterfaceID(),
                                TInstanceObject::CreateAdapter(ClassOf<TBassFileDSPPluginList>()), 0);
    // Measures the peak with sox, independently of the code under test. The recording is first
    // written to a file for sox to read.
    const auto soxMaximum = [&folder](IFileData& iData) {
        const QString path = folder.filePath(QStringLiteral("out.wav"));
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        QByteArray bytes(int(iData.GetSize()), Qt::Uninitialized);
        iData.Read(0, bytes.data(), int(bytes.size()));
        out.write(bytes);
        // Closing writes out the buffered bytes before sox opens the file.
        out.close();
        // The stat effect of sox prints its report to the error output, not to the standard
        // output.
        const QString stat = QString::fromUtf8(
            RunExternal(QStringLiteral("sox"), {path, QStringLiteral("-n"), QStringLiteral("stat")}).Errors);
        for (const QString& line : stat.split(u'\n'))
            if (line.startsWith(QLatin1String("Maximum amplitude:")))
                return line.section(u':', 1).trimmed().toDouble();
        // No amplitude is negative, so a report without that line makes the comparisons fail.
        return -1.0;
    };

    Open(true, [this, &tone](IPlaylistItem&, IPlaylistItem& iB) {
        const TRef<TMemoryFileData> data = MakeInstanceObject<TMemoryFileData>(&fBed.Instance);
        QFile file(tone);
        // On a failure this leaves just the lambda; Open and the rest of the test go on.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        data->Append(bytes.constData(), int(bytes.size()));
        // A cast to a reference throws if the item is no file item, instead of giving a null
        // pointer.
        IFilePlaylistItem& take = dynamic_cast<IFilePlaylistItem&>(iB);
        take.SetFilename(QStringLiteral("RAM:VoiceTrack-1.wav"));
        take.SetRAMFileData(data);
    });
    int reloads = 0;
    fEditor->OnReloadSource = [&reloads](QObject*) { ++reloads; };
    IFilePlaylistItem& take = dynamic_cast<IFilePlaylistItem&>(*fB);
    const double before = soxMaximum(*take.GetRAMFileData());
    EXPECT_NEAR(before, 0.25, 0.01);

    // Only a recording held in memory offers the effects.
    fEditor->HandlePopup(fEditor->HitTest(fEditor->TimeToX(5.0), RowY(0)));
    EXPECT_FALSE(fEditor->EffectsMenu()->menuAction()->isVisible());
    // The effect runs on the row of the last popup, so the one for B has to come after the one for
    // A.
    fEditor->HandlePopup(fEditor->HitTest(fEditor->TimeToX(Row(1).PlaybackOffset + 5.0), RowY(1)));
    ASSERT_TRUE(fEditor->EffectsMenu()->menuAction()->isVisible());

    // Cancelled settings change nothing.
    fEditor->OnConfigureEffect = [](IFileDSPPlugin*) { return false; };
    // The callback takes the place of the settings dialog, and false cancels it: neither a reload
    // nor an operation may be reported.
    fEditor->RunEffect(0);
    EXPECT_EQ(reloads, 0);
    EXPECT_EQ(fOperations, 0);
    fEditor->OnConfigureEffect = [](IFileDSPPlugin* iEffect) {
        // Parameter 0 is the gain in dB. It is set on the instance that the editor then runs.
        dynamic_cast<IParameterizedDSPPlugin&>(*iEffect).SetParameter(0, 6.0);
        return true;
    };
    fEditor->RunEffect(0);
    // 6 dB is a factor of 10^(6/20), about 1.995, so 0.25 becomes about 0.5. The data is fetched
    // from the item again, so the check also holds if the effect put a new object there.
    EXPECT_NEAR(soxMaximum(*take.GetRAMFileData()), 0.5, 0.02) << "+6 dB";
    // The preview is rebuilt once, and only for the run that was confirmed.
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(fOperations, 1);
}

} // namespace
