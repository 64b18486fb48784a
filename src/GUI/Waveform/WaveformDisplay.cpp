/*
 * Shows a playlist item's waveform, timeline and markers in a zoomable, scrollable Qt widget, and
 * lets the user drag cue points, cue data and volume envelope points. Item state is copied into a
 * snapshot that drawing and hit testing work from, so it must be read again after the item
 * changes. Repainting is lazy: a change clears a data or image flag and requests an update, and
 * paintEvent then refetches peaks and redraws the cached image as needed. Zoom level and pixel
 * offset together decide the visible part. A mouse press stores what was hit, moves edit a preview
 * or the item itself, and the release commits the preview.
 */
#include "GUI/Waveform/WaveformDisplay.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Objects/ObservableIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/PlaylistItemTypes.h"
#include "Foundation/UpdateScope.h"
#include "GUI/GUIEnumerationTables.h"
#include "GUI/Skins/SkinManagerIntf.h"
#include "GUI/Tools/KestrovaGUITools.h"
#include "GUI/Tools/ListDragDrop.h"
#include "GUI/Waveform/WaveformDrawing.h"
#include "Playlist/Items/CueData/CueDataIntf.h"
#include "Playlist/Items/EnvelopeIntf.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "logging/SystemLogIntf.h"
#include "modules/BassAudio/AudioEngineIntf.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDragEnterEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTimerEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// Milliseconds, used by both timers: the position check and the busy indicator run at up to 20
// ticks a second.
constexpr int cTimerInterval = 50;

QString Translated(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

// How close to the waveform's top or bottom edge a dragged envelope point
// still lands on it.
constexpr int cSnapAbove = 5;
constexpr int cSnapBelow = 4;

// Starts or ends observation of an object. A null queue or object is ignored, so callers can pass
// an unset item or analyzer without checking; an object that does not offer IObservable is skipped
// silently.
template <class I>
void Observe(TVCLMessageQueue* iQueue, I* iObject, bool iOn)
{
    if (!iQueue || !iObject)
        return;
    if (const TRef<IObservable> observable = Query<IObservable>(iObject)) {
        if (iOn)
            iQueue->BeginObserve(observable.Get());
        else
            iQueue->EndObserve(observable.Get());
    }
}

} // namespace

TWaveformDisplay::TWaveformDisplay(QWidget* iOwner, IInstanceData* iInstance)
    : QWidget(iOwner)
    , fInstance(iInstance)
    , fSkinManager(GetInstanceSkinManager(iInstance))
    , fSkin(std::make_unique<TWaveformSkin>())
{
    // Keys and captions of the skin and the cue kinds.
    RegisterGUIEnumerationTables();
    // Qt no longer erases the background before paintEvent, which avoids flicker because the
    // cached images cover the area.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
    // Without tracking, Qt sends move events only while a button is held, and the cursor could not
    // follow the markers on hover.
    setMouseTracking(true);
    setAcceptDrops(true);
    // Without a dispatcher there is no queue, and the later Observe calls do nothing; the widget
    // then learns of item changes only through its own edits.
    if (fInstance && fInstance->GetMessageDispatcher()) {
        fMessageQueue = std::make_unique<TVCLMessageQueue>(
            fInstance, QStringLiteral("TWaveformDisplay"), false, false,
            [this](const TMessageRec& iMessage) { HandleMessage(iMessage); }, TMessageExEvent());
        Observe(fMessageQueue.get(), fSkinManager.Get(), true);
    }
    if (const TRef<IConfigValues> values = GetSkinSectionValues(fInstance, QStringLiteral("Waveform")))
        fSkin->LoadSkin(*values, QString());
    // Attached after LoadSkin, so reading the initial values does not run SkinChanged in the
    // middle of construction.
    fSkin->OnChange = [this] { SkinChanged(); };
    ClearTempPosition();

    fPopupMenu = new QMenu(this);
    fMIResetVolumeEnvelope = fPopupMenu->addAction(Translated("Reset Volume Envelope"));
    connect(fMIResetVolumeEnvelope, &QAction::triggered, this, [this] { ResetVolumeEnvelope(); });

    fScrollBar = new QScrollBar(Qt::Horizontal, this);
    fScrollBar->setSingleStep(1);
    // Qt also emits valueChanged when the code sets the range or value, so ScrollTo has to tell
    // those apart from the user's scrolling.
    connect(fScrollBar, &QScrollBar::valueChanged, this, [this](int iValue) { ScrollTo(iValue); });

    UpdateLayout();
    UpdateScrollBar();
    fPositionTimer.start(cTimerInterval, this);
}

// Observations are ended while the queue still exists. The queue goes last here, and before the
// members are destroyed, because its callback captures this.
TWaveformDisplay::~TWaveformDisplay()
{
    fPositionTimer.stop();
    fIncompleteTimer.stop();
    Observe(fMessageQueue.get(), fItem.Get(), false);
    ReleasePeakAnalyzer();
    Observe(fMessageQueue.get(), fSkinManager.Get(), false);
    fMessageQueue.reset();
}

// ---- item, options, skin ----

void TWaveformDisplay::SetItem(IPlaylistItem* iItem)
{
    if (iItem == fItem.Get())
        return;
    // The old item has to be unobserved before fItem is replaced, as its pointer is gone
    // afterwards. The analyzer was created for the old item and must go too.
    Observe(fMessageQueue.get(), fItem.Get(), false);
    ReleasePeakAnalyzer();
    fIncompleteTimer.stop();
    fIncompleteData = false;
    // Ends a drag in progress. With fMouseDown cleared, the next release finds no press and cannot
    // write the old item's preview into the new one.
    fHitInfo = TWaveformHitInfo();
    fMouseMovedWhileDown = false;
    fMouseDown = false;
    ClearTempPosition();
    DropTempEnvelope();
    fPeakData.assign(std::size_t(std::max(0, width())), 0.0f);
    fItem = TRef<IPlaylistItem>(iItem);
    Observe(fMessageQueue.get(), fItem.Get(), true);
    // Reads from fItem, so it has to follow the assignment; the scroll bar and later painting
    // depend on the new snapshot.
    RefreshItem();
    fOffset = 0;
    fZoomLevel = 1;
    UpdateScrollBar();
    InvalidateData();
    update();
}

// Options change what is drawn and how the height is shared out, not which time span the columns
// cover, so the peaks are kept and only the image is redrawn.
void TWaveformDisplay::SetOptions(TWaveformOptions iValue)
{
    if (iValue == fOptions)
        return;
    fOptions = iValue;
    UpdateScrollBar();
    UpdateLayout();
    InvalidateImage();
    update();
}

void TWaveformDisplay::SkinChanged()
{
    UpdateLayout();
    InvalidateImage();
    update();
}

// Peaks feed the image, so stale data also means a stale image. This sets flags only; the caller
// still has to call update() to get a repaint.
void TWaveformDisplay::InvalidateData()
{
    fDataValid = false;
    fImageValid = false;
}

// For changes to markers, colours, focus or the position line: the fetched peaks stay in use,
// which spares a call to the analyzer.
void TWaveformDisplay::InvalidateImage()
{
    fImageValid = false;
}

// Gives 0 without an item; the coordinate functions test for that before they divide by it.
double TWaveformDisplay::Duration() const
{
    return fItem ? fItemSnapshot.Duration : 0.0;
}

// Takes a new snapshot of the item. Call it after each change made to the item here, or drawing
// and hit testing go on using the old positions.
void TWaveformDisplay::RefreshItem()
{
    fItemSnapshot = ReadWaveformItem(fItem.Get());
    if (!fItem)
        return;
    // A non-cueable item still has a length to lay out (flat, no markers).
    if (!fItemSnapshot.Cueable)
        fItemSnapshot.Duration = fItem->GetDuration();
}

// ---- coordinates ----

double TWaveformDisplay::XToTime(int iX) const
{
    // The whole item is width x zoom columns wide, and the offset is the first visible one. With
    // width 800, zoom 4, offset 1600 and duration 200, x 400 gives 200 * 2000 / 3200 = 125. The
    // result is not clamped, so an x outside the widget can give a time outside the item.
    const double total = double(width()) * fZoomLevel;
    if (!fItem || total <= 0.0)
        return 0.0;
    return Duration() * (iX + fOffset) / total;
}

// Column counted from the start of the item, not of the view. Time 125 of 200 at width 800 and
// zoom 4 is column 2000. It is 64 bits wide because width times zoom may be large.
qint64 TWaveformDisplay::AbsoluteX(double iTime) const
{
    const double duration = Duration();
    if (duration <= 0.0)
        return 0;
    return qint64(std::trunc(iTime / duration * double(width()) * fZoomLevel));
}

// Column within the view. It gives -1 without an item or for a time past the end, and other
// negative values for times left of the view, so callers that need a visible marker check for x >=
// 0.
int TWaveformDisplay::TimeToX(double iTime) const
{
    const double duration = Duration();
    if (!fItem || duration <= 0.0 || iTime > duration)
        return -1;
    // The clamp keeps the 64-bit difference inside the range of int while still leaving it far off
    // screen.
    return int(std::clamp<qint64>(AbsoluteX(iTime) - fOffset, -1000000000, 1000000000));
}

void TWaveformDisplay::SetOffset(int iValue)
{
    // Up to (level - 1) x Width, so the last column of the item comes into
    // view and its unset end points can be grabbed there.
    const qint64 maximum = fZoomLevel <= 1 ? 0 : qint64(fZoomLevel - 1) * width();
    // At width 800 and zoom 4 the offset stays within 0 to 2400; at zoom 1 it is forced to 0.
    fOffset = int(std::clamp<qint64>(iValue, 0, maximum));
}

// ---- zoom and scroll ----

void TWaveformDisplay::Zoom(int iLevel, int iRefPoint)
{
    // A negative reference point means the middle of the view; others are clamped to a visible
    // column.
    const int reference = iRefPoint < 0 ? width() / 2 : std::clamp(iRefPoint, 0, std::max(0, width() - 1));
    // Has to be read before fZoomLevel changes, since XToTime uses it. The time under the
    // reference column then stays in place: width 800, duration 200, zoom 1 to 2 at x 600 gives
    // time 150, new column 1200 and offset 600, so 150 is at x 600 again.
    const double time = XToTime(reference);
    fZoomLevel = std::clamp(iLevel, 1, cMaxWaveformZoom);
    const qint64 target = AbsoluteX(time) - reference;
    SetOffset(int(std::clamp<qint64>(target, 0, std::numeric_limits<int>::max())));
    UpdateScrollBar();
    InvalidateData();
    update();
}

void TWaveformDisplay::ZoomIn(int iRefPoint)
{
    if (!fItem || fZoomLevel >= cMaxWaveformZoom)
        return;
    Zoom(std::min(fZoomLevel * 2, cMaxWaveformZoom), iRefPoint);
}

// Integer halving, so a level set by ZoomTo that is no power of two rounds down: 3 goes to 1.
void TWaveformDisplay::ZoomOut(int iRefPoint)
{
    if (!fItem || fZoomLevel <= 1)
        return;
    Zoom(fZoomLevel / 2, iRefPoint);
}

void TWaveformDisplay::ZoomOutFull()
{
    fZoomLevel = 1;
    fOffset = 0;
    UpdateScrollBar();
    InvalidateData();
    update();
}

void TWaveformDisplay::ZoomTo(double iLeft, double iRange)
{
    const double duration = Duration();
    if (!fItem || !(duration > 0.0))
        return;
    // The level is how many times the range fits into the item: duration 200 and range 50 give 4.
    // A zero, negative or NaN range selects the maximum zoom.
    const double level = iRange > 0.0 ? std::round(duration / iRange) : double(cMaxWaveformZoom);
    // A tiny range can make the quotient infinite, which must not reach the cast to int. A range
    // much longer than the item rounds to 0 and is raised to 1.
    fZoomLevel = int(std::clamp(std::isfinite(level) ? level : double(cMaxWaveformZoom), 1.0, double(cMaxWaveformZoom)));
    // Uses the level just set. A left edge of 100 in a duration of 200, at width 800 and zoom 4,
    // gives offset 1600, which SetOffset then limits.
    const double offset = std::round(iLeft / duration * double(width()) * fZoomLevel);
    SetOffset(int(std::clamp(std::isfinite(offset) ? offset : 0.0, 0.0, double(std::numeric_limits<int>::max()))));
    UpdateScrollBar();
    InvalidateData();
    update();
}

void TWaveformDisplay::UpdateScrollBar()
{
    if (!fScrollBar)
        return;
    // Setting the range or value below can emit valueChanged. The flag makes ScrollTo ignore it,
    // so syncing the bar does not change the offset or discard the peaks.
    fSettingScrollBar = true;
    fScrollBar->setVisible(fOptions.Contains(woScrollbar));
    if (fItem && fZoomLevel != 1) {
        // Qt's range is that of the position: the last page starts at
        // (level - 1) x Width.
        fScrollBar->setRange(0, (fZoomLevel - 1) * width());
        fScrollBar->setPageStep(std::max(1, width()));
        fScrollBar->setValue(fOffset);
        fScrollBar->setEnabled(true);
    } else {
        fScrollBar->setRange(0, 0);
        fScrollBar->setValue(0);
        fScrollBar->setEnabled(false);
    }
    fSettingScrollBar = false;
}

void TWaveformDisplay::ScrollTo(int iValue)
{
    if (fSettingScrollBar)
        return;
    // A value that the clamp turns back into the old offset needs no new fetch or repaint.
    const int old = fOffset;
    SetOffset(iValue);
    if (fOffset == old)
        return;
    InvalidateData();
    update();
}

void TWaveformDisplay::ReloadWaveform()
{
    if (!fItem)
        return;
    // The cache is cleared through the existing analyzer before it is released; the next paint
    // creates a new one in UpdatePeakData.
    if (fPeakAnalyzer)
        fPeakAnalyzer->ClearCache();
    ReleasePeakAnalyzer();
    InvalidateData();
    update();
}

// Ends the observation first, because Reset drops the pointer needed for it. Does nothing harmful
// when there is no analyzer.
void TWaveformDisplay::ReleasePeakAnalyzer()
{
    Observe(fMessageQueue.get(), fPeakAnalyzer.Get(), false);
    fPeakAnalyzer.Reset();
}

// ---- layout, data, image ----

void TWaveformDisplay::UpdateLayout()
{
    // Stacks waveform, timeline and scroll bar from top to bottom, the waveform taking what is
    // left. With height 200, a timeline of 20 and a scroll bar of 16, the waveform gets 164 rows,
    // the timeline starts at 164 and the bar at 184.
    const int w = std::max(0, width());
    int waveformHeight = height();
    const int scrollBarHeight = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    if (fOptions.Contains(woScrollbar))
        waveformHeight -= scrollBarHeight;
    // The timeline's height has to be settled before it is subtracted below; a hidden timeline
    // counts as 0.
    fTimelineImage.SetWidth(w);
    if (fOptions.Contains(woTimeline))
        fTimelineImage.AdjustHeight(*fSkin);
    else
        fTimelineImage.SetHeight(0);
    waveformHeight = std::max(0, waveformHeight - fTimelineImage.Height());
    fWaveformRect = QRect(0, 0, w, waveformHeight);
    fTimelineRect = QRect(0, waveformHeight, w, fTimelineImage.Height());
    // The image is replaced only when its size changes. A new QImage has undefined pixels, so a
    // layout change must be followed by a redraw; an empty area gives a null image, which the
    // painting code checks for.
    if (fImage.width() != w || fImage.height() != waveformHeight)
        fImage = w > 0 && waveformHeight > 0 ? QImage(w, waveformHeight, QImage::Format_RGB32) : QImage();
    if (fScrollBar)
        fScrollBar->setGeometry(0, waveformHeight + fTimelineImage.Height(), w, scrollBarHeight);
}

// Fetches one peak per visible column. Without an item, width or duration the peaks stay 0, so a
// flat line is drawn.
void TWaveformDisplay::UpdatePeakData()
{
    const int w = std::max(0, width());
    fPeakData.assign(std::size_t(w), 0.0f);
    const double duration = Duration();
    bool complete = true;
    if (fItem && w > 0 && duration > 0.0) {
        // Created on the first fetch and kept for later zooms and scrolls, until the item changes
        // or ReloadWaveform drops it.
        if (!fPeakAnalyzer && fInstance && fInstance->GetFactory()) {
            try {
                fPeakAnalyzer = fInstance->GetFactory()->CreatePeakAnalyzer(fItem.Get());
            } catch (const std::exception&) {
                // Without an analyzer the waveform stays flat; the markers still work.
                fPeakAnalyzer.Reset();
            }
            // Lets the analyzer's messages reach HandleMessage, which fetches again on
            // MSG_DATA_READY.
            Observe(fMessageQueue.get(), fPeakAnalyzer.Get(), true);
        }
        const double total = double(w) * fZoomLevel;
        // Time of the first visible column. Duration 200, offset 1600 and 3200 total columns give
        // 100, and the resolution below is then 16 columns per time unit.
        fOffsetTV = duration * fOffset / total;
        fResolution = total / duration;
        if (fPeakAnalyzer)
            complete = fPeakAnalyzer->GetData(fOffsetTV, fResolution, fPeakData);
    } else {
        fOffsetTV = 0.0;
        fResolution = 0.0;
    }
    // Stays false when no analyzer could be created, so the busy indicator does not turn forever
    // over a flat waveform.
    fIncompleteData = !complete;
    if (fIncompleteData) {
        // Repeated incomplete fetches leave a running timer alone; restarting it each time would
        // keep putting off the next tick.
        if (!fIncompleteTimer.isActive())
            fIncompleteTimer.start(cTimerInterval, this);
    } else {
        fIncompleteTimer.stop();
    }
    fDataValid = true;
    UpdateLayout();
    // New peaks need a new image; paintEvent tests this flag right after the fetch and draws in
    // the same pass.
    fImageValid = false;
}

void TWaveformDisplay::UpdateImage()
{
    // Without a callback the position is -1, which maps left of the view or to -1.
    const double position = OnGetPosition ? OnGetPosition(this) : -1.0;
    if (fOptions.Contains(woTimeline)) {
        if (fItem && fItemSnapshot.Cueable && Duration() > 0.0)
            fTimelineImage.DrawTimeline(*fSkin, fSkinManager.Get(), fResolution, fOffset,
                                        fOptions.Contains(woCurrentPositionLine) ? position : -1.0, 0.0);
        else
            fTimelineImage.DrawEmpty(*fSkin, fSkinManager.Get(), false);
    }
    if (!fImage.isNull()) {
        QPainter painter(&fImage);
        const QRect rect(0, 0, fImage.width(), fImage.height());
        // The peaks were fetched for the control's width.
        std::vector<float> peaks(fPeakData);
        // Pads or cuts the copy to the image's width, so the drawing gets exactly one value per
        // column.
        peaks.resize(std::size_t(rect.width()), 0.0f);
        DrawWaveformSnapshot(fInstance, painter, rect, peaks, fItemSnapshot, fTempEnvelope.Get(), fTempPositionType,
                             fTempPosition, fHaveTempPosition, hasFocus(), position, fResolution, fOffsetTV,
                             fSkinManager.Get(), *fSkin, fOptions);
    }
    // timerEvent compares against this column to decide whether the position line has moved.
    fLastPaintPositionX = TimeToX(position);
    fImageValid = true;
}

void TWaveformDisplay::paintEvent(QPaintEvent*)
{
    try {
        // The order matters: UpdatePeakData clears fImageValid, so fresh data also leads to a
        // fresh image below.
        if (!fDataValid)
            UpdatePeakData();
        if (!fImageValid)
            UpdateImage();
    } catch (const std::exception& e) {
        // A failing item read must not take the window down: the last
        // image stays, the next change draws again.
        fDataValid = true;
        fImageValid = true;
        if (ISystemLog* log = fInstance ? fInstance->GetSystemLog() : nullptr)
            log->Log(lcError, QStringLiteral("Waveform display: %1").arg(QString::fromUtf8(e.what())));
    }
    QPainter painter(this);
    if (fIncompleteData && !fImage.isNull()) {
        // The indicator is drawn on a copy, so fImage stays free of it and can be reused for the
        // next frame without a full redraw.
        fDoubleBuffer = fImage.copy();
        QPainter buffer(&fDoubleBuffer);
        const double seconds = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
        // Twelve steps per turn at 1.5 turns a second. At 10.5 seconds the product is 15.75, its
        // fraction 0.75, and the phase 9. Taken from the clock, the speed does not depend on how
        // often paints happen.
        const int phase = int(std::trunc((seconds * 1.5 - std::floor(seconds * 1.5)) * 12)) % 12;
        DrawBusyIndicator(buffer, fWaveformRect.center(), fWaveformRect.height() / 8, phase);
        // Painting on the copy has to end before the copy is used as a source.
        buffer.end();
        painter.drawImage(0, 0, fDoubleBuffer);
    } else if (!fImage.isNull()) {
        painter.drawImage(0, 0, fImage);
    }
    if (fTimelineImage.Height() >= 1 && !fTimelineImage.Image().isNull() && fOptions.Contains(woTimeline))
        painter.drawImage(fTimelineRect.topLeft(), fTimelineImage.Image());
}

void TWaveformDisplay::resizeEvent(QResizeEvent* iEvent)
{
    QWidget::resizeEvent(iEvent);
    // Clamps the old offset to the new width: at zoom 4, going from 800 to 400 columns lowers the
    // limit from 2400 to 1200. It has to come before UpdateScrollBar, which shows fOffset.
    SetOffset(fOffset);
    UpdateLayout();
    UpdateScrollBar();
    InvalidateData();
}

void TWaveformDisplay::showEvent(QShowEvent* iEvent)
{
    QWidget::showEvent(iEvent);
    UpdateScrollBar();
}

void TWaveformDisplay::timerEvent(QTimerEvent* iEvent)
{
    if (iEvent->timerId() == fPositionTimer.timerId()) {
        // The position line moves only when it moves by a pixel.
        if (OnGetPosition && TimeToX(OnGetPosition(this)) != fLastPaintPositionX) {
            InvalidateImage();
            update();
        }
        return;
    }
    if (iEvent->timerId() == fIncompleteTimer.timerId()) {
        // Repaints to turn the busy indicator and leaves the flags alone; new peaks are fetched
        // only after an invalidation such as the one for MSG_DATA_READY.
        update();
        return;
    }
    QWidget::timerEvent(iEvent);
}

void TWaveformDisplay::focusInEvent(QFocusEvent* iEvent)
{
    QWidget::focusInEvent(iEvent);
    // The focus state is passed to the waveform drawing and so is part of the cached image; a
    // plain update() would show the old state.
    InvalidateImage();
    update();
}

void TWaveformDisplay::focusOutEvent(QFocusEvent* iEvent)
{
    QWidget::focusOutEvent(iEvent);
    InvalidateImage();
    update();
}

// ---- messages ----

void TWaveformDisplay::HandleMessage(const TMessageRec& iMessage)
{
    // Messages from the current item are handled here completely and do not reach the tests below.
    if (fItem && iMessage.Sender == fItem->GetObjectID()) {
        RefreshItem();
        InvalidateImage();
        // Positions of the alternatives and the duration decide what the
        // peaks cover.
        if (iMessage.MessageType == MSG_PLAYLISTITEM_CHANGE &&
            (iMessage.Data.value(0).toUInt() & (cdPIPositionAlternatives | cdPIDuration)) != 0)
            InvalidateData();
        update();
        return;
    }
    // The sender is not checked, so this message causes a refetch whichever observed object sent
    // it.
    if (iMessage.MessageType == MSG_DATA_READY) {
        InvalidateData();
        update();
        return;
    }
    if (iMessage.MessageType == MSG_SKIN_CHANGE) {
        InvalidateImage();
        update();
    }
}

// ---- hit test ----

TWaveformHitInfo TWaveformDisplay::HitTest(int iX, int iY) const
{
    // Tries targets in a fixed order: timeline, envelope points, envelope curve, cue positions,
    // cue data, unset edge points, and last the bare waveform. No item, a non-cueable one or a
    // zero duration returns before a hit type is set.
    TWaveformHitInfo hit;
    hit.ItemIndex = 0;
    const double duration = Duration();
    if (!fItem || !fItemSnapshot.Cueable || duration == 0.0)
        return hit;
    hit.HitX = iX;
    hit.HitY = iY;
    hit.HitPosition = XToTime(iX);
    const QPoint point(iX, iY);
    if (fTimelineRect.contains(point)) {
        hit.HitType = htTimeline;
        return hit;
    }
    if (!fWaveformRect.contains(point))
        return hit;

    const int top = fWaveformRect.top();
    const int h = fWaveformRect.height();
    const int centre = top + h / 2;
    // The envelope is shown mirrored about the centre, so the half under the pointer decides how a
    // row is later turned into a value.
    const TEnvelopeDirection direction = iY >= centre ? edBelow : edAbove;
    const TWaveformItemSnapshot& item = fItemSnapshot;
    // Runs through the targets twice, first for exact hits and then one pixel wide. An exact hit
    // on a later kind thus wins over a near miss on an earlier one: at x 100, a cue marker in
    // column 100 beats an envelope point in column 101.
    for (int tolerance = 0; tolerance <= 1; ++tolerance) {
        if (fOptions.Contains(woVolumeEnvelope)) {
            for (int i = 0; i < item.EnvelopePoints.size(); ++i) {
                // Points are found by column alone, so one can be grabbed at any height.
                const int distance = TimeToX(item.EnvelopePointPositions[i]) - iX;
                if (std::abs(distance) <= tolerance) {
                    hit.HitType = htEnvelopePoint;
                    hit.EnvelopePoint = item.EnvelopePoints[i];
                    hit.EnvelopeDirection = direction;
                    hit.Offset = distance;
                    return hit;
                }
            }
            const double value = item.Envelope ? item.Envelope->GetValueAtPosition(hit.HitPosition, duration) : 0.0;
            const int e = WaveformValueToY(value, h);
            // Both mirrored curves count. With height 100, centre 50 and e 30, rows 20 and 80 are
            // on the curve.
            if (std::abs(iY - (centre - e)) <= tolerance || std::abs(iY - (centre + e)) <= tolerance) {
                hit.HitType = htEnvelope;
                hit.EnvelopeDirection = direction;
                return hit;
            }
        }
        for (int i = 0; i < cCuePositionCount; ++i) {
            const auto type = TCuePositionType(i);
            const double stored = item.Positions[std::size_t(i)];
            // 0 marks a position as not set, so it has no marker here; the edge cases further down
            // make it reachable.
            if (stored == 0.0)
                continue;
            // A negative position counts back from the end: -5 in a duration of 200 is drawn at
            // 195.
            const int x = TimeToX(stored < 0.0 ? duration + stored : stored);
            // The marker's place relative to the pointer: a drag keeps the
            // marker where it was grabbed.
            if (x >= 0 && std::abs(x - iX) <= tolerance) {
                hit.HitType = htCuePosition;
                hit.CuePositionType = type;
                hit.CuePositionNegative = stored < 0.0;
                hit.Offset = x - iX;
                return hit;
            }
        }
        if (fOptions.Contains(woCueData)) {
            for (const TWaveformContentMarker& marker : item.Markers) {
                const int x = TimeToX(marker.Position);
                if (marker.CueDataItem && x >= 0 && std::abs(x - iX) <= tolerance) {
                    hit.HitType = htCueData;
                    hit.CueDataItem = marker.CueDataItem;
                    hit.Offset = x - iX;
                    return hit;
                }
            }
        }
    }
    // Unset points at the edges: cue-in at the far left of the unscrolled
    // view, fade-out and then cue-out at the right while the end shows.
    const int w = width();
    if (fOffset == 0 && iX <= 1 && item.Positions[ptCueIn] == 0.0) {
        hit.HitType = htCuePosition;
        hit.CuePositionType = ptCueIn;
        hit.CuePositionNegative = false;
        // Acts as if a marker stood in column 0, so the drag starts from the item's first column.
        hit.Offset = -iX;
        return hit;
    }
    // The end maps to exactly w only when the view is scrolled fully right: 3200 - 2400 = 800 at
    // width 800 and zoom 4. At zoom 1 that is always so.
    if (iX >= w - 2 && TimeToX(duration) == w) {
        for (const TCuePositionType type : {ptFadeOut, ptCueOut}) {
            if (item.Positions[type] != 0.0)
                continue;
            hit.HitType = htCuePosition;
            hit.CuePositionType = type;
            hit.CuePositionNegative = false;
            // Places the imagined marker in the last column: w 800 and x 798 give offset 1, so
            // column 799.
            hit.Offset = w - iX - 1;
            return hit;
        }
    }
    hit.HitType = htWaveform;
    hit.HitOffset = fOffset;
    return hit;
}

// ---- mouse ----

void TWaveformDisplay::ClearTempPosition()
{
    fHaveTempPosition = false;
    fTempPosition = 0.0;
    fTempPositionType = ptCueIn;
}

// Cloned envelope, edited point and the item's original point belong to one drag and are dropped
// together.
void TWaveformDisplay::DropTempEnvelope()
{
    fTempEnvelope.Reset();
    fTempEnvelopePoint.Reset();
    fOriginalTempEnvelopePoint.Reset();
}

void TWaveformDisplay::SetCuePosition(TCuePositionType iType, double iValue)
{
    if (!fItem)
        return;
    fItem->SetCuePosition(iType, iValue);
    // Drawn at once, not when the item's message comes.
    RefreshItem();
}

void TWaveformDisplay::UpdateCursor(int iX, int iY)
{
    if (IsReadOnly()) {
        unsetCursor();
        return;
    }
    SetWaveformHitCursor(*this, HitTest(iX, iY).HitType);
}

void TWaveformDisplay::mousePressEvent(QMouseEvent* iEvent)
{
    if (iEvent->button() != Qt::LeftButton || (IsReadOnly() && !fOptions.Contains(woMouseNavigation))) {
        QWidget::mousePressEvent(iEvent);
        return;
    }
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    const QPoint at = iEvent->position().toPoint();
    // Moves and the release act on this stored hit, not on a new test, so a drag keeps its target
    // when the pointer passes over other markers.
    fHitInfo = HitTest(at.x(), at.y());
    fMouseDown = true;
    fMouseMovedWhileDown = false;
    // A read-only display with woMouseNavigation gets this far for focus and hit data, but sets up
    // no editing.
    if (IsReadOnly() || !fItem)
        return;
    switch (fHitInfo.HitType) {
    case htCuePosition:
        // Without live update the drag moves this preview and the item is written on release; with
        // it, mouseMoveEvent writes the item directly.
        if (!fOptions.Contains(woLiveUpdate)) {
            const double time = fHitInfo.HitPosition;
            fTempPositionType = fHitInfo.CuePositionType;
            // Keeps the point relative to the end if it was stored that way: time 195 in a
            // duration of 200 becomes -5.
            fTempPosition = fHitInfo.CuePositionNegative ? time - Duration() : time;
            fHaveTempPosition = true;
            if (OnSelectCueMarker)
                OnSelectCueMarker(this, fHitInfo.CuePositionType);
        }
        break;
    case htCueData:
        if (OnSelectCueDataItem)
            OnSelectCueDataItem(this, fHitInfo.CueDataItem.Get());
        break;
    case htEnvelope: {
        const TRef<IEnvelope> envelope = fItem->GetVolumeEnvelope();
        // The new point goes into a clone, so the item's envelope is untouched until the release,
        // and a click without a move adds nothing to it.
        fTempEnvelope = QueryForced<IEnvelope>(envelope->Clone());
        fTempEnvelopePoint = fTempEnvelope->AddPoint(
            XToTime(fHitInfo.HitX),
            WaveformYToValue(fHitInfo.HitY, fWaveformRect.top(), fWaveformRect.height(),
                             fHitInfo.EnvelopeDirection == edBelow),
            QString());
        fOriginalTempEnvelopePoint.Reset();
        InvalidateImage();
        update();
        break;
    }
    case htEnvelopePoint: {
        const TRef<IEnvelope> envelope = fItem->GetVolumeEnvelope();
        // The scope spans both Clone and IndexOf, since an index found in the original is used to
        // pick the matching point in the clone.
        const TReadScope read(*envelope);
        fTempEnvelope = QueryForced<IEnvelope>(envelope->Clone());
        fOriginalTempEnvelopePoint = fHitInfo.EnvelopePoint;
        const int index = envelope->IndexOf(fHitInfo.EnvelopePoint.Get());
        fTempEnvelopePoint = index >= 0 && index < fTempEnvelope->GetCount() ? fTempEnvelope->GetItem(index)
                                                                              : TRef<IEnvelopePoint>();
        // The point is no longer in the envelope, so there is nothing to drag; the missing preview
        // makes the move handler skip it.
        if (!fTempEnvelopePoint)
            DropTempEnvelope();
        break;
    }
    default:
        break;
    }
}

void TWaveformDisplay::mouseMoveEvent(QMouseEvent* iEvent)
{
    if (IsReadOnly())
        return;
    const QPoint at = iEvent->position().toPoint();
    const int x = at.x();
    int y = at.y();
    // A move event at the press position does not count, so it cannot turn a click into a drag.
    // Once set, the flag stays until the next press, even if the pointer returns.
    if (x != fHitInfo.HitX || y != fHitInfo.HitY)
        fMouseMovedWhileDown = true;
    if (!fMouseMovedWhileDown)
        return;
    if (!fMouseDown || !(iEvent->buttons() & Qt::LeftButton)) {
        UpdateCursor(x, y);
        return;
    }
    const double duration = Duration();
    switch (fHitInfo.HitType) {
    case htWaveform:
        if (fOptions.Contains(woMouseNavigation)) {
            // Keeps the grabbed time under the pointer. Grabbing column 2000 at x 400 and moving
            // to x 300 gives offset 1700.
            const qint64 target = AbsoluteX(fHitInfo.HitPosition) - x;
            SetOffset(int(std::clamp<qint64>(target, 0, std::numeric_limits<int>::max())));
            UpdateScrollBar();
            InvalidateData();
            update();
        }
        break;
    case htCuePosition: {
        double value = 0.0;
        if (fWaveformRect.contains(at)) {
            // Adding the grab offset avoids a jump at the first move, and the clamp keeps the
            // point inside the item. For an end-relative point, 190 in a duration of 200 is then
            // stored as -10.
            value = std::clamp(XToTime(x + fHitInfo.Offset), 0.0, duration);
            if (fHitInfo.CuePositionNegative)
                value -= duration;
        }
        // Outside the waveform the point is cleared: 0 whatever its sign,
        // since minus the duration would set it at the item's start.
        if (fOptions.Contains(woLiveUpdate)) {
            SetCuePosition(fHitInfo.CuePositionType, value);
        } else {
            fTempPositionType = fHitInfo.CuePositionType;
            fTempPosition = value;
            fHaveTempPosition = true;
            InvalidateData();
            update();
        }
        break;
    }
    case htCueData:
        if (fHitInfo.CueDataItem) {
            // Cue data has no preview: the item's data changes while dragging, whatever
            // woLiveUpdate says.
            fHitInfo.CueDataItem->SetPosition(std::clamp(XToTime(x + fHitInfo.Offset), 0.0, duration));
            RefreshItem();
        }
        InvalidateImage();
        update();
        break;
    case htEnvelope:
    case htEnvelopePoint: {
        if (!fTempEnvelope || !fTempEnvelopePoint)
            break;
        const int column = std::clamp(x + fHitInfo.Offset, 0, std::max(0, width() - 1));
        const int top = fWaveformRect.top();
        // One past the last row. With top 0 and height 100, rows -5 to -1 snap to 0 and rows 99 to
        // 104 snap to 99; beyond that the point counts as dragged off.
        const int bottom = fWaveformRect.top() + fWaveformRect.height();
        if (y < top && y >= top - cSnapAbove)
            y = top;
        else if (y >= bottom - 1 && y <= bottom + cSnapBelow)
            y = bottom - 1;
        if (y < top || y > bottom - 1) {
            // Dragged past the snap zone: shown as deleted.
            if (fTempEnvelope->Contains(fTempEnvelopePoint.Get()))
                fTempEnvelope->Remove(fTempEnvelopePoint.Get());
        } else {
            // Coming back into the waveform restores a point dragged off earlier;
            // fTempEnvelopePoint keeps it alive in between.
            if (!fTempEnvelope->Contains(fTempEnvelopePoint.Get()))
                fTempEnvelope->Add(fTempEnvelopePoint.Get());
            fTempEnvelopePoint->SetPosition(std::clamp(XToTime(column), 0.0, duration));
            // The half grabbed at the press applies for the whole drag, even when the pointer
            // crosses the centre.
            fTempEnvelopePoint->SetValue(WaveformYToValue(y, top, fWaveformRect.height(),
                                                          fHitInfo.EnvelopeDirection == edBelow));
        }
        InvalidateImage();
        update();
        break;
    }
    default:
        break;
    }
}

void TWaveformDisplay::mouseReleaseEvent(QMouseEvent* iEvent)
{
    if (iEvent->button() != Qt::LeftButton || IsReadOnly()) {
        fMouseDown = false;
        QWidget::mouseReleaseEvent(iEvent);
        return;
    }
    const bool wasDown = fMouseDown;
    fMouseDown = false;
    unsetCursor();
    // The press was elsewhere or SetItem ended the drag in the meantime, so the previews are
    // discarded and nothing is written.
    if (!wasDown || !fItem) {
        ClearTempPosition();
        DropTempEnvelope();
        return;
    }
    const QPoint at = iEvent->position().toPoint();
    const bool moved = fMouseMovedWhileDown;
    // A copy, because a handler called below may itself change this widget, for example through
    // SetItem, which resets fHitInfo.
    const TWaveformHitInfo hit = fHitInfo;
    if (hit.HitType == htCuePosition && moved) {
        // With live update the item already holds the final value. Otherwise the value is saved
        // first, since ClearTempPosition sets it to 0.
        if (!fOptions.Contains(woLiveUpdate) && fHaveTempPosition) {
            const double value = fTempPosition;
            ClearTempPosition();
            InvalidateData();
            SetCuePosition(hit.CuePositionType, value);
        }
        if (fOptions.Contains(woCueDataTest) && OnSetPosition)
            OnSetPosition(this, fItem->GetEffectiveCuePosition(hit.CuePositionType));
        update();
        return;
    }
    // From here on a cue position was only clicked, so its preview is dropped without touching the
    // item.
    ClearTempPosition();
    if (hit.HitType == htEnvelopePoint) {
        // A point missing from the clone was dragged off and is removed from the item; otherwise
        // the edited values are copied into the original point, which stays the same object.
        if (moved && fTempEnvelope && fTempEnvelopePoint && fOriginalTempEnvelopePoint) {
            const TRef<IEnvelope> envelope = fItem->GetVolumeEnvelope();
            if (!fTempEnvelope->Contains(fTempEnvelopePoint.Get()))
                envelope->Remove(fOriginalTempEnvelopePoint.Get());
            else
                fOriginalTempEnvelopePoint->Assign(fTempEnvelopePoint.Get());
            RefreshItem();
        }
        DropTempEnvelope();
        InvalidateImage();
        update();
        return;
    }
    if (hit.HitType == htEnvelope) {
        // Added to the item only after a real drag, and only if the point was not dragged off
        // before the release.
        if (moved && fTempEnvelope && fTempEnvelopePoint && fTempEnvelope->Contains(fTempEnvelopePoint.Get())) {
            fItem->GetVolumeEnvelope()->AddPoint(fTempEnvelopePoint->GetPosition(), fTempEnvelopePoint->GetValue(),
                                                 QString());
            RefreshItem();
        }
        DropTempEnvelope();
        InvalidateImage();
        update();
        return;
    }
    InvalidateImage();
    update();
    // Only a click without movement reports a position; a pan of the waveform must not also move
    // the playback position.
    if (!OnSetPosition || moved)
        return;
    switch (hit.HitType) {
    case htWaveform:
    case htTimeline:
        OnSetPosition(this, XToTime(at.x()));
        break;
    case htCuePosition:
        // Goes to the marker's effective position rather than the clicked column, which may be a
        // pixel beside it.
        OnSetPosition(this, fItem->GetEffectiveCuePosition(hit.CuePositionType));
        break;
    case htCueData:
        if (hit.CueDataItem)
            OnSetPosition(this, hit.CueDataItem->GetPosition());
        break;
    default:
        break;
    }
}

void TWaveformDisplay::wheelEvent(QWheelEvent* iEvent)
{
    // Zooms around the pointer, so the time under it stays put as far as the offset limits allow.
    if (fOptions.Contains(woMouseNavigation)) {
        const int x = int(iEvent->position().x());
        if (iEvent->angleDelta().y() > 0)
            ZoomIn(x);
        else if (iEvent->angleDelta().y() < 0)
            ZoomOut(x);
    }
    // Accepted even when navigation is off, so the event does not go on to a parent and scroll it.
    iEvent->accept();
}

void TWaveformDisplay::contextMenuEvent(QContextMenuEvent* iEvent)
{
    fMIResetVolumeEnvelope->setEnabled(fItem && fItem->IsCueable() && !IsReadOnly());
    fPopupMenu->popup(iEvent->globalPos());
    iEvent->accept();
}

void TWaveformDisplay::ResetVolumeEnvelope()
{
    // Checked again although the menu entry was enabled by the same test: popup() returns at once,
    // and the item or read-only state may change while the menu is open.
    if (!fItem || !fItem->IsCueable() || IsReadOnly())
        return;
    fItem->GetVolumeEnvelope()->Clear();
    RefreshItem();
    InvalidateImage();
    update();
}

// ---- drops from the cue marker list ----

bool TWaveformDisplay::AcceptCueMarkerDrag(QDropEvent* iEvent)
{
    // Accepts only drags in the drag source format whose source offers ICueMarkerDragSource and
    // has a position type selected. On success that type is left in fTempPositionType for the
    // preview and the drop; on failure it is unchanged.
    if (!fItem || IsReadOnly() || !iEvent->mimeData()->hasFormat(DragSourceFormat()))
        return false;
    IInterface* source = DragSourceInterfaceFromBlock(iEvent->mimeData()->data(DragSourceFormat()));
    const TRef<ICueMarkerDragSource> markers = Query<ICueMarkerDragSource>(source);
    TCuePositionType type = ptCueIn;
    if (!markers || !markers->GetSelectedPositionType(type))
        return false;
    fTempPositionType = type;
    return true;
}

void TWaveformDisplay::ShowDragPosition(QDragMoveEvent* iEvent)
{
    // Shows the dragged marker as a preview at the pointer's column; the item is not changed
    // before the drop.
    iEvent->acceptProposedAction();
    fTempPosition = XToTime(int(iEvent->position().x()));
    fHaveTempPosition = true;
    InvalidateImage();
    update();
}

void TWaveformDisplay::dragEnterEvent(QDragEnterEvent* iEvent)
{
    // Decided once on entry. Move, leave and drop rely on this flag instead of decoding the drag
    // data again.
    fPositionDragDrop = AcceptCueMarkerDrag(iEvent);
    if (!fPositionDragDrop) {
        QWidget::dragEnterEvent(iEvent);
        return;
    }
    ShowDragPosition(iEvent);
}

void TWaveformDisplay::dragMoveEvent(QDragMoveEvent* iEvent)
{
    if (!fPositionDragDrop) {
        QWidget::dragMoveEvent(iEvent);
        return;
    }
    ShowDragPosition(iEvent);
}

void TWaveformDisplay::dragLeaveEvent(QDragLeaveEvent* iEvent)
{
    if (!fPositionDragDrop) {
        QWidget::dragLeaveEvent(iEvent);
        return;
    }
    // Saved before ClearTempPosition resets the preview to 0.
    fLastDragPosition = fTempPosition;
    ClearTempPosition();
    fPositionDragDrop = false;
    InvalidateImage();
    update();
}

void TWaveformDisplay::dropEvent(QDropEvent* iEvent)
{
    if (!fPositionDragDrop || !fItem) {
        QWidget::dropEvent(iEvent);
        return;
    }
    // No leave comes before a drop: the point lands where it was shown last.
    fLastDragPosition = fTempPosition;
    // Copied first, because ClearTempPosition sets the type back to ptCueIn and the drop would
    // then set the wrong point.
    const TCuePositionType type = fTempPositionType;
    ClearTempPosition();
    fPositionDragDrop = false;
    iEvent->acceptProposedAction();
    SetCuePosition(type, fLastDragPosition);
    // Asks the item for the effective position after the change, so the reported value is the one
    // now in force.
    if (fOptions.Contains(woCueDataTest) && OnSetPosition)
        OnSetPosition(this, fItem->GetEffectiveCuePosition(type));
    InvalidateData();
    update();
}
