// The multi-waveform editor's mouse, keyboard, drag-and-drop and context
// menu: how a gesture turns into pending values of the rows and, on the
// release, into changes of the items.

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryClassAdapter.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/UpdateScope.h"
#include "GUI/BaseConfigForm.h"
#include "GUI/Tools/KestrovaGUITools.h"
#include "GUI/Tools/ListDragDrop.h"
#include "GUI/Windows/ProgressForm.h"
#include "GUI/Waveform/MultiWaveformEditor.h"
#include "GUI/Waveform/WaveformDrawing.h"
#include "Playlist/Items/EnvelopeIntf.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "modules/BassAudio/DSP/DSPPluginIntf.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDragMoveEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// The class declares no Q_OBJECT, so an inherited tr() would look texts up under QWidget's
// context; this names the context itself.
QString Translated(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

// How far above a row's top and below its bottom a dragged envelope point
// still snaps to the edge; beyond that it is deleted.
constexpr int cSnapAbove = 5;
// Counted from the first pixel below the row, so 4 covers five pixels past the last row pixel, as
// many as cSnapAbove covers above the top.
constexpr int cSnapBelow = 4;
// The shortest start-next a drag leaves (seconds).
constexpr double cMinStartNext = 0.001;
// Pixels per wheel event; the size of the wheel delta does not matter.
constexpr int cWheelScroll = 20;

// The order is the iRamp index 0 .. 2 that the menu entries, SnapToRamp and RampOverlay share.
const TCuePositionType cRamps[3] = {ptRamp1, ptRamp2, ptRamp3};

// Tags on the three points RampOverlay sets. A second run finds its own earlier points by them and
// replaces these, while points under other tags stay.
const QString cRampIn = QStringLiteral("#ramp_in#");
const QString cRampFade = QStringLiteral("#ramp_fade#");
const QString cRampFull = QStringLiteral("#ramp_full#");

} // namespace

// Null for -1 and for an index past the end, so callers may pass a hit's ItemIndex, a
// PreviousItemIndex or a neighbour's index unchecked and test the result. The row belongs to
// fInfo; do not keep the pointer across a rebuild of the rows.
TWaveformInfo* TMultiWaveformEditor::Row(int iIndex) const
{
    return iIndex >= 0 && iIndex < int(fInfo.size()) ? fInfo[std::size_t(iIndex)].get() : nullptr;
}

void TMultiWaveformEditor::DoAfterOperation()
{
    if (OnAfterOperation)
        OnAfterOperation(this);
}

// ---- hit test ----

TWaveformHitInfo TMultiWaveformEditor::HitTest(int iX, int iY) const
{
    TWaveformHitInfo hit;
    hit.ItemIndex = -1;
    hit.HitX = iX;
    hit.HitY = iY;
    hit.HitAbsolutePosition = XToTime(iX);
    // The scroll position at the press. A pan computes from it each time, so rounding does not add
    // up over many moves.
    hit.HitOffset = fOffset;
    const QPoint point(iX, iY);
    // Tested before the rows; a timeline hit keeps ItemIndex -1.
    if (fTimelineRect.contains(point)) {
        hit.HitType = htTimeline;
        return hit;
    }
    for (std::size_t i = 0; i < fInfo.size(); ++i)
        if (fInfo[i]->WaveformRect.contains(point)) {
            hit.ItemIndex = int(i);
            break;
        }
    const TWaveformInfo* info = Row(hit.ItemIndex);
    if (!info) {
        hit.HitType = htNone;
        return hit;
    }
    // Time within the item, counted from its file position 0. It is not limited here: a point left
    // of the item gives a negative value.
    hit.HitPosition = hit.HitAbsolutePosition - info->PlaybackOffset;
    // One consistent read of the item under its lock.
    const TWaveformItemSnapshot item = ReadWaveformItem(info->Item.Get());
    const double duration = item.Duration;
    const int height = info->DrawRect.height();
    // The envelope is mirrored around this line. Top 40 and height 100 give 90.
    const int centre = int(std::trunc(height / 2.0 + info->DrawRect.top()));
    // Without an envelope the curve is taken to run at 0.0, which is full level.
    const double level = item.Envelope ? item.Envelope->GetValueAtPosition(hit.HitPosition, duration) : 0.0;
    const int e = WaveformValueToY(level, height);
    // The centre line itself counts as the lower half. The drag needs the half to turn a y back
    // into a level.
    const TEnvelopeDirection direction = iY >= centre ? edBelow : edAbove;
    const double offset = info->PlaybackOffset;
    // Two passes: first what lies exactly under the pointer, then what is one pixel off. An exact
    // hit of a low-ranking kind therefore beats a near hit of a high-ranking one: a cue marker at
    // x 200 wins over an envelope point at 201 when the pointer is at 200. Within one pass the
    // order of the tests below decides.
    for (int tolerance = 0; tolerance <= 1; ++tolerance) {
        for (int i = 0; i < item.EnvelopePoints.size(); ++i) {
            const int distance = TimeToX(item.EnvelopePointPositions[i] + offset) - iX;
            if (std::abs(distance) <= tolerance) {
                hit.HitType = htEnvelopePoint;
                hit.EnvelopePoint = item.EnvelopePoints[i];
                hit.EnvelopeDirection = direction;
                // Marker x less pointer x. The drag adds it to the pointer again, so a marker
                // grabbed one pixel off does not jump.
                hit.Offset = distance;
                return hit;
            }
        }
        // Either half of the mirrored curve can be grabbed.
        if (std::abs(iY - (centre - e)) <= tolerance || std::abs(iY - (centre + e)) <= tolerance) {
            hit.HitType = htEnvelope;
            hit.EnvelopeDirection = direction;
            return hit;
        }
        for (int i = 0; i < cCuePositionCount; ++i) {
            const double stored = item.Positions[std::size_t(i)];
            // 0.0 means the point is not set, so there is no marker to hit.
            if (stored == 0.0)
                continue;
            // Negative values count from the item's end: -10 in an item of 180 seconds lies at
            // 170.
            const int distance = TimeToX((stored < 0.0 ? duration + stored : stored) + offset) - iX;
            if (std::abs(distance) <= tolerance) {
                hit.HitType = htCuePosition;
                hit.CuePositionType = TCuePositionType(i);
                // Remembered so that the drag stores the point in the same form, from the start or
                // from the end.
                hit.CuePositionNegative = stored < 0.0;
                hit.Offset = distance;
                return hit;
            }
        }
        for (const TWaveformContentMarker& marker : item.Markers) {
            const int distance = TimeToX(marker.Position + offset) - iX;
            // Markers without a cue data item cannot be dragged and are passed over.
            if (marker.CueDataItem && std::abs(distance) <= tolerance) {
                hit.HitType = htCueData;
                hit.CueDataItem = marker.CueDataItem;
                hit.Offset = distance;
                return hit;
            }
        }
        // The unset edges grab the point that would be set there.
        if (TimeToX(offset) == iX - tolerance && item.Positions[ptCueIn] == 0.0) {
            hit.HitType = htCuePosition;
            hit.CuePositionType = ptCueIn;
            hit.CuePositionNegative = false;
            hit.Offset = 0;
            return hit;
        }
        // Both edges are matched on the edge or one pixel inside the item, not outside it.
        if (TimeToX(offset + duration) == iX + tolerance) {
            // With both points unset the edge gives the fade-out; the cue-out is offered only once
            // a fade-out is set.
            for (const TCuePositionType type : {ptFadeOut, ptCueOut}) {
                if (item.Positions[type] != 0.0)
                    continue;
                hit.HitType = htCuePosition;
                hit.CuePositionType = type;
                hit.CuePositionNegative = false;
                // Pressed one pixel inside the end this is 2, so the drag begins one pixel past
                // the end, which PointerMoved clamps to the duration.
                hit.Offset = 2 * tolerance;
                return hit;
            }
        }
    }
    // Nothing closer matched: the body of the row, by which the whole item is dragged.
    hit.HitType = htWaveform;
    return hit;
}

void TMultiWaveformEditor::UpdateCursor(int iX, int iY) { SetWaveformHitCursor(*this, HitTest(iX, iY).HitType); }

// ---- mouse ----

void TMultiWaveformEditor::DropTempEnvelope(TWaveformInfo& iInfo)
{
    // Drops the pending copy only; the item's own envelope is not touched. The image may still
    // show the copy's curve, so it has to be drawn again.
    iInfo.TempEnvelope.Reset();
    iInfo.TempEnvelopePoint.Reset();
    iInfo.OriginalTempEnvelopePoint.Reset();
    iInfo.ImageValid = false;
}

void TMultiWaveformEditor::mousePressEvent(QMouseEvent* iEvent)
{
    const QPoint at = iEvent->position().toPoint();
    if (iEvent->button() == Qt::RightButton) {
        // contextMenuEvent uses this hit when the menu comes from the mouse.
        fPopupHitInfo = HitTest(at.x(), at.y());
        QWidget::mousePressEvent(iEvent);
        return;
    }
    if (iEvent->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(iEvent);
        return;
    }
    // Without the focus the key handlers would not see Shift change during a drag.
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    // The moves and the release work from this one hit, so the gesture keeps its kind and its row
    // wherever the pointer goes.
    fHitInfo = HitTest(at.x(), at.y());
    fMouseDown = true;
    // DragItem reads Ctrl from this state, so letting go of Ctrl during the drag does not change
    // its kind. Shift is read anew on each move.
    fMouseDownShiftState = iEvent->modifiers();
    fMouseMovedWhileDown = false;
    fLastMouseX = at.x();
    fLastMouseY = at.y();
    // Empty space clears the selection. The timeline also has ItemIndex -1 but a type of its own,
    // so a press there leaves the selection alone.
    if (fHitInfo.HitType == htNone)
        SetItemIndex(-1);
    else if (fHitInfo.ItemIndex >= 0 && fHitInfo.ItemIndex != fItemIndex)
        SetItemIndex(fHitInfo.ItemIndex);
    TWaveformInfo* info = Row(fHitInfo.ItemIndex);
    if (!info)
        return;
    IPlaylistItem& item = *info->Item;
    switch (fHitInfo.HitType) {
    case htCuePosition:
        // Pending in the form the item stores: for a point counted from the end, a press at 170 in
        // an item of 180 seconds gives -10. The release drops it if the pointer never moved.
        info->HaveTempPosition = true;
        info->TempPositionType = fHitInfo.CuePositionType;
        info->TempPosition =
            fHitInfo.CuePositionNegative ? fHitInfo.HitPosition - item.GetDuration() : fHitInfo.HitPosition;
        break;
    case htEnvelope: {
        // The drag edits a clone, so the item keeps its envelope until the release.
        const TRef<IEnvelope> envelope = item.GetVolumeEnvelope();
        info->TempEnvelope = QueryForced<IEnvelope>(envelope->Clone());
        // Its time follows the first move; a press without one adds nothing.
        info->TempEnvelopePoint = info->TempEnvelope->AddPoint(
            std::clamp(fHitInfo.HitPosition, 0.0, item.GetDuration()),
            WaveformYToValue(fHitInfo.HitY, info->DrawRect.top(), info->DrawRect.height(),
                             fHitInfo.EnvelopeDirection == edBelow),
            QString());
        // No original marks the point as new; the release then adds one to the item's envelope
        // instead of changing one.
        info->OriginalTempEnvelopePoint.Reset();
        info->ImageValid = false;
        update();
        break;
    }
    case htEnvelopePoint: {
        const TRef<IEnvelope> envelope = item.GetVolumeEnvelope();
        // Held over the clone and the index lookup, so that the index means the same point in both
        // envelopes.
        const TReadScope read(*envelope);
        info->TempEnvelope = QueryForced<IEnvelope>(envelope->Clone());
        info->OriginalTempEnvelopePoint = fHitInfo.EnvelopePoint;
        // The clone has point objects of its own; the grabbed point's counterpart is found by its
        // index.
        const int index = envelope->IndexOf(fHitInfo.EnvelopePoint.Get());
        info->TempEnvelopePoint = index >= 0 && index < info->TempEnvelope->GetCount()
                                      ? info->TempEnvelope->GetItem(index)
                                      : TRef<IEnvelopePoint>();
        // The point may have left the envelope since the hit test. Without a pending point the
        // moves and the release change nothing.
        if (!info->TempEnvelopePoint)
            DropTempEnvelope(*info);
        break;
    }
    default:
        break;
    }
}

void TMultiWaveformEditor::mouseMoveEvent(QMouseEvent* iEvent)
{
    const QPoint at = iEvent->position().toPoint();
    // A release outside the window may never reach the control.
    if (fMouseDown && !(iEvent->buttons() & Qt::LeftButton))
        fMouseDown = false;
    // Also called without a button down, where it only sets the cursor.
    PointerMoved(at.x(), at.y(), iEvent->modifiers());
}

void TMultiWaveformEditor::PointerMoved(int iX, int iY, Qt::KeyboardModifiers iModifiers)
{
    // Kept for the key handlers, which repeat the last move with new modifiers.
    fLastMouseX = iX;
    fLastMouseY = iY;
    // Once set it stays set until the next press, so a drag back to its starting point is still
    // followed there.
    if (iX != fHitInfo.HitX || iY != fHitInfo.HitY)
        fMouseMovedWhileDown = true;
    // A key pressed while the mouse is held still must not start a drag.
    if (!fMouseMovedWhileDown)
        return;
    if (!fMouseDown) {
        UpdateCursor(iX, iY);
        return;
    }
    // Seconds moved since the press, positive to the left: at 10 pixels a second a drag from x 300
    // to 250 gives 5.
    const double delta = XToTime(fHitInfo.HitX) - XToTime(iX);
    TWaveformInfo* info = Row(fHitInfo.ItemIndex);
    switch (fHitInfo.HitType) {
    case htNone:
        // Pressed at x 300 with offset 500 and now at 250, the view scrolls to 550. The sum is
        // done in 64 bits, since an offset near the axis limit could overflow an int.
        SetOffset(qint64(fHitInfo.HitOffset) + fHitInfo.HitX - iX);
        // Title, timeline and peaks are all kept for the visible window, so a scroll makes each of
        // them stale.
        fTitleImageValid = false;
        fTimelineImageValid = false;
        InvalidateData();
        UpdateScrollBars();
        break;
    case htWaveform:
        if (!info)
            break;
        // Sets the pending values first; UpdatePositions then lays the rows out with them.
        DragItem(std::size_t(fHitInfo.ItemIndex), delta, iModifiers);
        UpdatePositions();
        setCursor(Qt::SplitHCursor);
        update();
        break;
    case htCuePosition: {
        if (!info)
            break;
        // The value is found in time from the item's start, then turned into the stored form: 170
        // in an item of 180 seconds becomes -10 for a point counted from the end.
        const double duration = info->Item->GetDuration();
        // Out of its row a marker is cleared: 0 whatever its sign, since
        // minus the duration would set it at the item's start.
        double value = 0.0;
        if (info->DrawRect.contains(iX, iY)) {
            value = std::clamp(XToTime(iX + fHitInfo.Offset) - info->PlaybackOffset, 0.0, duration);
            if (fHitInfo.CuePositionNegative)
                value -= duration;
        }
        info->HaveTempPosition = true;
        info->TempPositionType = fHitInfo.CuePositionType;
        info->TempPosition = value;
        // Both flags go, as the new position may shift rows as well as the marker.
        info->DataValid = false;
        info->ImageValid = false;
        UpdatePositions();
        update();
        break;
    }
    case htCueData:
        if (info && fHitInfo.CueDataItem) {
            // Cue data has no pending value; each move writes to the cue data item directly.
            fHitInfo.CueDataItem->SetPosition(std::clamp(XToTime(iX + fHitInfo.Offset) - info->PlaybackOffset, 0.0,
                                                         info->Item->GetDuration()));
            info->ImageValid = false;
            update();
        }
        break;
    case htEnvelope:
    case htEnvelopePoint: {
        if (!info || !info->TempEnvelope || !info->TempEnvelopePoint)
            break;
        // Keeps the column on the axis before it is turned into a time.
        const int column = std::clamp(iX + fHitInfo.Offset, 0, std::max(0, fTotalWidth - 1));
        const int top = info->DrawRect.top();
        const int bottom = info->DrawRect.top() + info->DrawRect.height();
        // For a row from 100 to 199, y 95 to 99 becomes 100 and y 200 to 204 becomes 199. At 94 or
        // 205 the point counts as dragged out.
        int y = iY;
        if (y < top && y >= top - cSnapAbove)
            y = top;
        else if (y >= bottom - 1 && y <= bottom + cSnapBelow)
            y = bottom - 1;
        IEnvelope& envelope = *info->TempEnvelope;
        if (y < top || y > bottom - 1) {
            // Past the snap zone: shown as deleted, deleted on the release.
            if (envelope.Contains(info->TempEnvelopePoint.Get()))
                envelope.Remove(info->TempEnvelopePoint.Get());
        } else {
            // Pulled back into the row, the same point object returns, so one drag can leave and
            // re-enter as often as it likes.
            if (!envelope.Contains(info->TempEnvelopePoint.Get()))
                envelope.Add(info->TempEnvelopePoint.Get());
            info->TempEnvelopePoint->SetPosition(
                std::clamp(XToTime(column) - info->PlaybackOffset, 0.0, info->Item->GetDuration()));
            // The half is the one grabbed at the press, so crossing the centre line does not flip
            // the level to the mirrored curve.
            info->TempEnvelopePoint->SetValue(
                WaveformYToValue(y, top, info->DrawRect.height(), fHitInfo.EnvelopeDirection == edBelow));
        }
        info->ImageValid = false;
        update();
        break;
    }
    default:
        break;
    }
}

void TMultiWaveformEditor::DragItem(std::size_t iIndex, double iDelta, Qt::KeyboardModifiers iModifiers)
{
    // Each call computes from the item's stored values and the whole distance since the press,
    // never from the last pending value. Repeating a move, as the key handlers do, therefore gives
    // the same result.
    TWaveformInfo& info = *fInfo[iIndex];
    IPlaylistItem& item = *info.Item;
    if (info.Role != wirItem) {
        // With a stored offset of 5 and a cue-in at 2, dragging 3 seconds right gives 8, and 10
        // seconds left stops at -2.
        const double stored = info.MultiMetadata ? info.MultiMetadata->GetOffset() : 0.0;
        // The cue-in never lands before the container's start or axis 0.
        info.TempOffset = std::max(-item.GetCuePosition(ptCueIn), stored - iDelta);
        // A flag is needed because 0 and negative numbers are valid offsets, so no number could
        // stand for "none".
        info.TempOffsetUsed = true;
        info.DataValid = false;
        return;
    }
    const double padding = item.GetPadding();
    // Three ways in: Ctrl held at the press, padding already stored, or padding begun earlier in
    // this drag. The last keeps the drag in this mode once it has crossed the threshold.
    const bool paddingMode = (fPaddingAllowed && fMouseDownShiftState.testFlag(Qt::ControlModifier)) ||
                             padding > 0.0 || info.TempPadding > 0.0;
    if (paddingMode) {
        // Padding 2 dragged 3 seconds right becomes 5; dragged 5 seconds left it stops at 0.
        info.TempPadding = std::max(0.0, padding - iDelta);
        info.DataValid = false;
        return;
    }
    TWaveformInfo* previous = Row(info.PreviousItemIndex);
    // An item without a predecessor has no mix point to move, so the drag has no effect.
    if (!previous)
        return;
    IPlaylistItem& before = *previous->Item;
    // Read from the present modifiers, so Shift can switch the point in mid-drag. The row holds
    // one pending point, and the new type replaces the old.
    const TCuePositionType type = iModifiers.testFlag(Qt::ShiftModifier) ? ptFadeOut : ptStartNext;
    const double duration = before.GetDuration();
    // Where the previous item would hand over: an end at 170 dragged 5 seconds left gives 165.
    const double target = before.GetEffectivePlaybackEnd() - iDelta;
    // The threshold is in pixels, so it shrinks in time as the view zooms in: 16 pixels are 1.6
    // seconds at 10 pixels a second. Up to there the mix point sticks to the previous item's end.
    if (fPaddingAllowed && (target - duration) * fResolution > fPaddingThreshold) {
        // Dragged well past the previous item's end: a gap, kept as padding.
        previous->HaveTempPosition = false;
        previous->DataValid = false;
        previous->ImageValid = false;
        // The stored padding is not above 0 on this path, so the gap is practically the whole
        // drag: 4 seconds to the right give 4, not just the part past the end.
        info.TempPadding = std::max(0.0, padding - iDelta);
        info.DataValid = false;
        return;
    }
    // Held between the previous item's cue-in and its end; with cue-in 2 and duration 180, target
    // 1 gives 2 and 181 gives 180. The lower bound is at least a millisecond because 0 would mean
    // unset, and at most the duration because std::clamp needs its bounds in order.
    double value = target > duration
                       ? duration
                       : std::clamp(target, std::min(std::max(before.GetCuePosition(ptCueIn), cMinStartNext), duration),
                                    duration);
    // A point stored from the end stays so.
    if (before.GetCuePosition(type) < 0.0)
        value -= duration;
    // The pending point sits on the previous row, not the dragged one; the release looks for it
    // there.
    previous->HaveTempPosition = true;
    previous->TempPositionType = type;
    previous->TempPosition = value;
    previous->DataValid = false;
    previous->ImageValid = false;
}

void TMultiWaveformEditor::mouseReleaseEvent(QMouseEvent* iEvent)
{
    if (iEvent->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(iEvent);
        return;
    }
    // Already false when mouseMoveEvent noticed a lost release; nothing is written then.
    const bool wasDown = fMouseDown;
    fMouseDown = false;
    unsetCursor();
    if (!wasDown)
        return;
    const QPoint at = iEvent->position().toPoint();
    const bool moved = fMouseMovedWhileDown;
    TWaveformInfo* info = Row(fHitInfo.ItemIndex);
    switch (fHitInfo.HitType) {
    case htCuePosition:
        if (!info)
            break;
        if (moved && info->HaveTempPosition) {
            // Copied and cleared before the write, so that a layout run by a handler uses the
            // item's own value rather than the pending one.
            const TCuePositionType type = info->TempPositionType;
            const double value = info->TempPosition;
            info->HaveTempPosition = false;
            info->Item->SetCuePosition(type, value);
            DoAfterOperation();
        }
        // A click without a move changes nothing.
        info->HaveTempPosition = false;
        info->DataValid = false;
        info->ImageValid = false;
        fTitleImageValid = false;
        break;
    case htWaveform:
        if (!info || !moved)
            break;
        if (info->Role == wirItem) {
            // Not below 0 means pending, so a drag down to 0 is written too and removes the
            // padding. Padding is looked at first, and only one of the two changes is made per
            // drag.
            if (info->TempPadding >= 0.0) {
                const double padding = info->TempPadding;
                info->TempPadding = -1.0;
                info->Item->SetPadding(padding);
                DoAfterOperation();
            } else if (TWaveformInfo* previous = Row(info->PreviousItemIndex); previous && previous->HaveTempPosition) {
                previous->HaveTempPosition = false;
                previous->Item->SetCuePosition(previous->TempPositionType, previous->TempPosition);
                previous->DataValid = false;
                DoAfterOperation();
            }
        } else if (info->TempOffsetUsed) {
            // Cleared even without metadata to write to, or the row would stay at its pending
            // place.
            info->TempOffsetUsed = false;
            if (info->MultiMetadata)
                info->MultiMetadata->SetOffset(info->TempOffset);
            DoAfterOperation();
        }
        info->DataValid = false;
        break;
    case htEnvelopePoint:
        if (!info)
            break;
        if (info->TempEnvelope && info->TempEnvelopePoint && info->OriginalTempEnvelopePoint) {
            const TRef<IEnvelope> envelope = info->Item->GetVolumeEnvelope();
            // Absent from the copy means the point was dragged out of the row, so the original is
            // removed. Otherwise the original object stays in the item's envelope and takes over
            // the pending point's values.
            if (!info->TempEnvelope->Contains(info->TempEnvelopePoint.Get()))
                envelope->Remove(info->OriginalTempEnvelopePoint.Get());
            else
                info->OriginalTempEnvelopePoint->Assign(info->TempEnvelopePoint.Get());
            DropTempEnvelope(*info);
            DoAfterOperation();
        }
        // Also reached when the press found no matching point; dropping twice does no harm.
        DropTempEnvelope(*info);
        break;
    case htEnvelope:
        if (!info)
            break;
        // A click without a move, or a new point dragged out of the row, adds nothing.
        if (moved && info->TempEnvelope && info->TempEnvelopePoint &&
            info->TempEnvelope->Contains(info->TempEnvelopePoint.Get())) {
            // Read out first, since DropTempEnvelope lets go of the point.
            const double position = info->TempEnvelopePoint->GetPosition();
            const double value = info->TempEnvelopePoint->GetValue();
            DropTempEnvelope(*info);
            info->Item->GetVolumeEnvelope()->AddPoint(position, value, QString());
            DoAfterOperation();
        }
        DropTempEnvelope(*info);
        break;
    case htTimeline:
        // Seeks to where the button is released, not where it was pressed.
        SeekTo(XToTime(at.x()));
        break;
    default:
        break;
    }
    // Runs for every kind of hit, so the rows settle on the stored values with the pending ones
    // gone.
    UpdatePositions();
    update();
}

void TMultiWaveformEditor::mouseDoubleClickEvent(QMouseEvent* iEvent)
{
    // The second press of a double click is a press too: a drag may follow.
    mousePressEvent(iEvent);
    if (iEvent->button() != Qt::LeftButton || fInfo.empty())
        return;
    const TWaveformInfo* info = Row(fHitInfo.ItemIndex);
    // fHitInfo is fresh from the press handled just above.
    switch (fHitInfo.HitType) {
    case htNone:
    case htWaveform:
    case htTimeline:
        SeekTo(XToTime(fHitInfo.HitX));
        break;
    case htCuePosition:
        if (info) {
            const double stored = info->Item->GetCuePosition(fHitInfo.CuePositionType);
            const double position = stored < 0.0 ? info->Item->GetDuration() + stored : stored;
            SeekTo(info->PlaybackOffset + position);
        }
        break;
    case htCueData:
        if (info && fHitInfo.CueDataItem)
            SeekTo(info->PlaybackOffset + fHitInfo.CueDataItem->GetPosition());
        break;
    default:
        break;
    }
}

void TMultiWaveformEditor::wheelEvent(QWheelEvent* iEvent)
{
    // Only the sign is used, so each event is one step whatever its size; a purely horizontal one
    // does nothing.
    const int steps = iEvent->angleDelta().y();
    // Accepted in every case, so that no parent widget scrolls as well.
    iEvent->accept();
    if (steps == 0)
        return;
    const bool down = steps < 0;
    // Shift is tested before Ctrl and wins when both are held.
    if (iEvent->modifiers().testFlag(Qt::ShiftModifier)) {
        fVScrollOffset = down ? fVScrollOffset + cWheelScroll : std::max(0, fVScrollOffset - cWheelScroll);
        UpdateAreas();
        UpdateScrollBars();
        update();
    } else if (iEvent->modifiers().testFlag(Qt::ControlModifier)) {
        // A step doubles or halves the row height, as from 100 to 200 pixels.
        SetVerticalZoom(fVerticalZoom + (down ? -1 : 1));
    } else if (down) {
        // The pointer's x is the reference point of the zoom.
        ZoomOut(int(iEvent->position().x()));
    } else {
        ZoomIn(int(iEvent->position().x()));
    }
}

void TMultiWaveformEditor::keyPressEvent(QKeyEvent* iEvent)
{
    QWidget::keyPressEvent(iEvent);
    // Shift pressed during a drag switches between start-next and fade-out.
    PointerMoved(fLastMouseX, fLastMouseY, iEvent->modifiers());
}

void TMultiWaveformEditor::keyReleaseEvent(QKeyEvent* iEvent)
{
    QWidget::keyReleaseEvent(iEvent);
    // In a release event the modifiers are those left afterwards, so letting go of Shift turns a
    // fade-out drag back into a start-next drag.
    PointerMoved(fLastMouseX, fLastMouseY, iEvent->modifiers());
}

// ---- cue markers dragged in ----

bool TMultiWaveformEditor::HandleCueMarkerDrag(QEvent* iEvent)
{
    // True means the event is dealt with here; false leaves it to the playlist drop target. The
    // marker goes to the selected row, not to the row under the pointer.
    const QEvent::Type type = iEvent->type();
    // Has to come before the cast below: a leave event is no QDropEvent and carries no data.
    if (type == QEvent::DragLeave) {
        // The drag that leaves was not a cue marker's.
        if (!fCueMarkerDrag)
            return false;
        fCueMarkerDrag = false;
        if (TWaveformInfo* info = Row(fItemIndex); info && info->HaveTempPosition) {
            fLastDragPosition = info->TempPosition;
            info->HaveTempPosition = false;
            info->DataValid = false;
            UpdatePositions();
            info->ImageValid = false;
        }
        update();
        return true;
    }
    // Enter and move events derive from QDropEvent, so one cast serves all three remaining types.
    auto* event = static_cast<QDropEvent*>(iEvent);
    const QMimeData* data = event->mimeData();
    // Not a drag from one of the application's own lists.
    if (!data || !data->hasFormat(DragSourceFormat()))
        return false;
    const TRef<ICueMarkerDragSource> source =
        Query<ICueMarkerDragSource>(DragSourceInterfaceFromBlock(data->data(DragSourceFormat())));
    TCuePositionType kind = ptCueIn;
    TWaveformInfo* info = Row(fItemIndex);
    if (!source || !info || !source->GetSelectedPositionType(kind)) {
        event->ignore();
        // A cue marker drag without a selected row or position type is refused here. A drag from
        // another kind of source is passed on.
        return source != nullptr;
    }
    const QPoint at = event->position().toPoint();
    const bool inside = info->WaveformRect.contains(at);
    if (type == QEvent::Drop) {
        // The point lands where it was shown last, also after the pointer
        // left the row; a drag never shown on the row sets nothing.
        if (info->HaveTempPosition)
            fLastDragPosition = info->TempPosition;
        // Copied because the flag is reset before it is needed, for the write and again for the
        // notification.
        const bool shown = fCueMarkerShown;
        info->HaveTempPosition = false;
        fCueMarkerDrag = false;
        fCueMarkerShown = false;
        event->acceptProposedAction();
        if (shown)
            info->Item->SetCuePosition(kind, fLastDragPosition);
        // The row is laid out again even if nothing was set, since the pending marker has gone.
        info->DataValid = false;
        UpdatePositions();
        info->ImageValid = false;
        update();
        if (shown)
            DoAfterOperation();
        return true;
    }
    // Reset on entry only: leaving the row inside the control keeps the last shown point for the
    // drop, while entering the control anew starts afresh.
    if (type == QEvent::DragEnter)
        fCueMarkerShown = false;
    fCueMarkerDrag = true;
    event->acceptProposedAction();
    if (inside) {
        fCueMarkerShown = true;
        info->HaveTempPosition = true;
        info->TempPositionType = kind;
        // A dropped marker is counted from the item's start: in a row beginning at 60 seconds, a
        // pointer at 75 gives 15.
        info->TempPosition = std::clamp(XToTime(at.x()) - info->PlaybackOffset, 0.0, info->Item->GetDuration());
    } else if (info->HaveTempPosition) {
        // Outside the selected row counts as leaving it.
        fLastDragPosition = info->TempPosition;
        info->HaveTempPosition = false;
    }
    info->DataValid = false;
    UpdatePositions();
    info->ImageValid = false;
    update();
    return true;
}

bool TMultiWaveformEditor::eventFilter(QObject* iWatched, QEvent* iEvent)
{
    // A true result ends the delivery, so neither the drop target nor the widget's own handlers
    // see a cue marker drag.
    if (iWatched == this) {
        switch (iEvent->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::DragLeave:
        case QEvent::Drop:
            if (HandleCueMarkerDrag(iEvent))
                return true;
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(iWatched, iEvent);
}

// ---- context menu ----

void TMultiWaveformEditor::BuildPopupMenu()
{
    // The menu is built once and belongs to the widget. Its commands capture only an index and
    // find their row through fPopupHitInfo when they run.
    fPopupMenu = new QMenu(this);
    for (int i = 0; i < 3; ++i) {
        fMISnapTo[std::size_t(i)] = fPopupMenu->addAction(
            Translated("Snap to %1").arg(TEnum<TCuePositionType>::ToCaption(cRamps[i])), this,
            [this, i] { SnapToRamp(i); });
    }
    // The caption counts from 1, the command from 0.
    for (int i = 0; i < 3; ++i)
        fMIRampOverlay[std::size_t(i)] = fPopupMenu->addAction(Translated("Ramp %1 overlay").arg(i + 1), this,
                                                               [this, i] { RampOverlay(i); });
    fPopupMenu->addSeparator();
    fMIResetVolumeEnvelope =
        fPopupMenu->addAction(Translated("Reset Volume Envelope"), this, [this] { ResetVolumeEnvelope(); });
    fPopupMenu->addSeparator();
    fMIEffects = fPopupMenu->addMenu(Translated("Effects"));
    // Without an instance or a factory the list stays empty, and HandlePopup hides the submenu.
    if (IFactory* factory = fInstance ? fInstance->GetFactory() : nullptr)
        fEffectClasses = factory->GetClasses(IFileDSPPlugin::InterfaceID());
    QList<TClassMenuEntry> entries;
    // Keeps the order of fEffectClasses, because RunEffect uses the menu's index to pick from that
    // list.
    for (const TRef<IFactoryClass>& effect : std::as_const(fEffectClasses))
        entries.append({effect->GetClassCategory(), effect->GetClassDescription()});
    FillClassMenu(*fMIEffects, entries, [this](int iIndex) { RunEffect(iIndex); });
}

void TMultiWaveformEditor::HandlePopup(const TWaveformHitInfo& iHit)
{
    // The commands run later, when the user has chosen, and act on this hit.
    fPopupHitInfo = iHit;
    const TWaveformInfo* info = Row(iHit.ItemIndex);
    // For a hit outside the rows the index is -1 and this is the first row, so the line below
    // tests info as well.
    const TWaveformInfo* next = Row(iHit.ItemIndex + 1);
    // The reference keeps the item alive while the menu is open.
    fPopupNextItem = info && next ? next->Item : TRef<IPlaylistItem>();
    const bool onWaveform = info && iHit.HitType == htWaveform;
    for (int i = 0; i < 3; ++i) {
        const TCuePositionType ramp = cRamps[i];
        // Above 0 leaves out an unset ramp as well as one counted from the end.
        fMISnapTo[std::size_t(i)]->setEnabled(info && fPopupNextItem && fPopupNextItem->GetCuePosition(ramp) > 0.0);
        // The overlay changes the item before this one, so the first row cannot have it.
        fMIRampOverlay[std::size_t(i)]->setEnabled(onWaveform && iHit.ItemIndex >= 1 &&
                                                   info->Item->GetCuePosition(ramp) > 0.0);
    }
    // onWaveform implies a row, which is why info needs no test of its own here.
    fMIResetVolumeEnvelope->setEnabled(onWaveform && info->Item->GetVolumeEnvelope()->GetCount() > 0);
    // Effects work on recordings held in memory only.
    const TRef<IFilePlaylistItem> file = onWaveform ? Query<IFilePlaylistItem>(info->Item) : TRef<IFilePlaylistItem>();
    fMIEffects->menuAction()->setVisible(
        !fEffectClasses.isEmpty() && file &&
        file->GetFilename().startsWith(QLatin1String("ram:"), Qt::CaseInsensitive) && file->GetRAMFileData());
}

void TMultiWaveformEditor::contextMenuEvent(QContextMenuEvent* iEvent)
{
    // A menu from the keyboard has no right press before it.
    if (iEvent->reason() != QContextMenuEvent::Mouse)
        fPopupHitInfo = HitTest(iEvent->pos().x(), iEvent->pos().y());
    // popup() returns at once, so everything the commands need has to be stored before it.
    HandlePopup(fPopupHitInfo);
    fPopupMenu->popup(iEvent->globalPos());
    iEvent->accept();
}

void TMultiWaveformEditor::SnapToRamp(int iRamp)
{
    // Looked up again by index, as the rows may have changed while the menu was open.
    const TWaveformInfo* info = Row(fPopupHitInfo.ItemIndex);
    if (!info || !fPopupNextItem || iRamp < 0 || iRamp > 2)
        return;
    IPlaylistItem& a = *info->Item;
    IPlaylistItem& b = *fPopupNextItem;
    const double ramp = b.GetCuePosition(cRamps[iRamp]);
    // The menu disables this case, but the method can also be called directly.
    if (ramp <= 0.0)
        return;
    // Cleared first so that the old start-next cannot enter into the playing duration read next.
    a.SetCuePosition(ptStartNext, 0.0);
    // How long A plays before B's ramp point would meet its end.
    const double d = a.GetEffectivePlaybackDuration() - (ramp - b.GetCuePosition(ptCueIn));
    // If A plays 180 seconds and B has its ramp at 12 and cue-in at 2, B's intro lasts 10 and d is
    // 170. With A's cue-in at 1, start-next becomes 171.
    if (d > 0.0) {
        a.SetPadding(0.0);
        a.SetCuePosition(ptStartNext, a.GetCuePosition(ptCueIn) + d);
    } else if (fPaddingAllowed) {
        a.SetPadding(-d);
    } else {
        a.SetPadding(0.0);
        a.SetCuePosition(ptStartNext, a.GetCuePosition(ptCueIn));
    }
    UpdatePositions();
    InvalidateData();
    DoAfterOperation();
}

void TMultiWaveformEditor::RampOverlay(int iRamp)
{
    const TWaveformInfo* info = Row(fPopupHitInfo.ItemIndex);
    // The row directly above, whatever its role, not the PreviousItemIndex that a drag uses.
    const TWaveformInfo* before = Row(fPopupHitInfo.ItemIndex - 1);
    if (!info || !before || iRamp < 0 || iRamp > 2)
        return;
    IPlaylistItem& b = *info->Item;
    IPlaylistItem& a = *before->Item;
    double ramp = b.GetCuePosition(cRamps[iRamp]);
    if (ramp <= 0.0)
        return;
    // A ramp at 12 with cue-in at 2 gives an intro of 10 seconds; a ramp before the cue-in gives
    // 0.
    double intro = std::max(0.0, ramp - b.GetCuePosition(ptCueIn));
    const double aDuration = a.GetDuration();
    const double cueOut = a.GetCuePosition(ptCueOut);
    const double end = cueOut == 0.0 ? aDuration : cueOut;
    // What A plays from its cue-in to its cue-out, or to its end without one.
    const double length = end - a.GetCuePosition(ptCueIn);
    // An intro longer than A plays is cut to A's length.
    if (intro > length) {
        // If A plays 6 seconds and the intro lasts 10, the ramp moves from 12 to 8 and the intro
        // becomes 6. Both change together, so the fade stays where A ends.
        ramp -= intro - length;
        intro = length;
    }
    // B starts one intro before A ends: end 180 and intro 10 give 170. The lower bound keeps the
    // value off 0, which would mean unset, and is itself limited so that std::clamp gets ordered
    // bounds.
    a.SetCuePosition(ptStartNext, std::clamp(end - intro, std::min(cMinStartNext, aDuration), aDuration));
    const double bDuration = b.GetDuration();
    const TRef<IEnvelope> envelope = b.GetVolumeEnvelope();
    {
        // Brackets the removal and the three new points as one update of the envelope.
        const TUpdateScope update(*envelope);
        for (const QString& tag : {cRampIn, cRampFade, cRampFull})
            envelope->RemoveByTag(tag);
        // The level stays at -6 until a quarter second before the ramp and reaches 0 a quarter
        // second after it: for a ramp at 12, from 11.75 to 12.25. The clamps keep both points
        // inside a short item.
        envelope->AddPoint(0.0, -6.0, cRampIn);
        envelope->AddPoint(std::clamp(ramp - 0.25, 0.0, bDuration), -6.0, cRampFade);
        envelope->AddPoint(std::clamp(ramp + 0.25, 0.0, bDuration), 0.0, cRampFull);
    }
    UpdatePositions();
    InvalidateData();
    DoAfterOperation();
}

void TMultiWaveformEditor::ResetVolumeEnvelope()
{
    const TWaveformInfo* info = Row(fPopupHitInfo.ItemIndex);
    if (!info)
        return;
    // Removes every point, also those set by RampOverlay; the mix points stay as they are.
    info->Item->GetVolumeEnvelope()->Clear();
    InvalidateImages();
    // Recorded as an edit of its own, so undo takes back only the reset.
    DoAfterOperation();
}

void TMultiWaveformEditor::RunEffect(int iIndex)
{
    const TWaveformInfo* info = Row(fPopupHitInfo.ItemIndex);
    const TRef<IFilePlaylistItem> file = info ? Query<IFilePlaylistItem>(info->Item) : TRef<IFilePlaylistItem>();
    IFactory* factory = fInstance ? fInstance->GetFactory() : nullptr;
    // Checked again here because the item may have changed since the menu was prepared, and
    // because the index is used on the list below.
    if (!file || !file->GetRAMFileData() || !factory || iIndex < 0 || iIndex >= fEffectClasses.size())
        return;
    const TRef<IFactoryClass> effectClass = fEffectClasses[iIndex];
    const TRef<IFileDSPPlugin> effect = QueryForced<IFileDSPPlugin>(effectClass->CreateInstance(fInstance));
    effect->SetActive(true);
    const QString category = QStringLiteral("preferences");
    // One section per effect class, so each effect keeps its own settings.
    const QString section = QStringLiteral("VT ") + effectClass->GetClassID();
    IConfiguration* config = fInstance->GetConfig();
    // Loaded before the dialog, which so starts from the values confirmed last time. With nothing
    // stored the effect keeps its defaults.
    if (config)
        if (const TRef<IConfigValues> values = config->ReadSectionValues(category, section); values && values->GetCount() > 0)
            effect->SetConfig(values.Get());
    const bool confirmed = OnConfigureEffect
                               ? OnConfigureEffect(effect.Get())
                               : TBaseConfigForm::AutoRunForNewObject(this, fInstance, effect.Get(), nullptr);
    // Cancelling leaves both the stored settings and the recording as they were.
    if (!confirmed)
        return;
    // Stored before the effect runs, so the confirmed settings are kept even if processing fails.
    if (config)
        config->WriteSectionValues(category, section, effect->GetConfig().Get());
    // ProcessFile belongs to the chain, so even a single effect needs one around it.
    const QList<TRef<IFactoryClass>> lists = factory->GetClasses(IFileDSPPluginList::InterfaceID());
    if (lists.isEmpty())
        throw EMessage(Translated("No effect chain is available"));
    const TRef<IFileDSPPluginList> chain = QueryForced<IFileDSPPluginList>(lists.first()->CreateInstance(fInstance));
    chain->Add(effect.Get());
    // Taken before the run, since a later hit would overwrite fPopupHitInfo.
    const int row = fPopupHitInfo.ItemIndex;
    {
        // The inner scope lets go of the progress indicator before the host is notified.
        const TRef<TProgressFormIndicator> progress =
            MakeRef<TProgressFormIndicator>(this, false, acAlways, Translated("Processing..."), nullptr, fInstance);
        // The processed data replaces the item's recording in memory; if ProcessFile throws, the
        // item keeps the old one.
        file->SetRAMFileData(chain->ProcessFile(file->GetRAMFileData().Get(), progress.Get()));
    }
    DoAfterOperation();
    // The row's peaks were taken from the old recording and have to be fetched again.
    InvalidateItemData(row);
    if (OnReloadSource)
        OnReloadSource(this);
}
