/*
 * Lays the items of a playlist out as waveform rows along one shared time axis, and scrolls, zooms
 * and paints them. Setting a playlist builds the rows, a layout pass gives each one a start time
 * in seconds, and fResolution (columns per second) with fOffset (columns scrolled away) turns
 * seconds into columns. Painting is lazy: changes clear the DataValid and ImageValid flags, and
 * paintEvent then fetches peaks and redraws images for rows in view. Messages from observed
 * objects and two timers trigger those repaints. Observation is paired, so a row's item and peak
 * analyzer must be released through Observe before the row goes away.
 */
#include "GUI/Waveform/MultiWaveformEditor.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Lists/ObservableList.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Objects/ObservableIntf.h"
#include "Foundation/DurationTools.h"
#include "Foundation/Exceptions.h"
#include "GUI/GUIEnumerationTables.h"
#include "GUI/Skins/SkinManager.h"
#include "GUI/Skins/SkinManagerIntf.h"
#include "GUI/Skins/SkinPalette.h"
#include "GUI/Tools/KestrovaGUITools.h"
#include "GUI/Tools/PlaylistDropTarget.h"
#include "GUI/Waveform/WaveformDrawing.h"
#include "Playlist/Containers/MultiTrackContainerPlaylistItem.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "logging/SystemLogIntf.h"
#include "modules/BassAudio/AudioEngineIntf.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFontMetrics>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTimerEvent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Milliseconds, shared by the timer that polls the play position and the one that repaints while
// peaks are incomplete.
constexpr int cTimerInterval = 50;
// The layout is computed for at least this many pixels, even when the widget itself is lower.
constexpr int cMinUsableHeight = 64;
// The stored padding counts as none below this (seconds).
constexpr double cNoPadding = 0.0;
// Columns drawn beside an item's extent (marker labels) and the play position.
constexpr int cRowDrawMargin = 120;

QString Translated(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

// Returns 0 for an object that does not offer IObservable.
TObjectID ObjectIDOf(IInterface* iObject)
{
    const TRef<IObservable> observable = Query<IObservable>(iObject);
    return observable ? observable->GetObjectID() : 0;
}

} // namespace

// The order matters here: the skins must exist before UpdateAreas reads fonts from fSkin[0], and
// the message queue before the first Observe, which does nothing without it.
TMultiWaveformEditor::TMultiWaveformEditor(QWidget* iOwner, IInstanceData* iInstance)
    : QWidget(iOwner), fInstance(iInstance), fSkinManager(GetInstanceSkinManager(iInstance))
{
    RegisterGUIEnumerationTables();
    // Qt no longer erases the background with this attribute, so paintEvent has to cover the whole
    // widget itself; it starts by filling rect().
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    for (std::size_t i = 0; i < fSkin.size(); ++i) {
        fSkin[i] = std::make_unique<TWaveformSkin>();
        ResetSkin(int(i));
    }
    fDropTarget = new TPlaylistDropTarget(fInstance, this);
    // The handler can only narrow the decision: it turns acceptance off when no OnOpenPlaylist is
    // set, but never accepts what was already refused.
    fDropTarget->SetOnCanDrop(
        [this](QWidget*, const TPlaylistDropInfo&, bool& ioAccept) { ioAccept = ioAccept && bool(OnOpenPlaylist); });
    fDropTarget->SetOnDrop([this](QWidget*, const TPlaylistDropInfo& iInfo) {
        if (iInfo.Items && OnOpenPlaylist)
            OnOpenPlaylist(this, iInfo.Items.Get());
    });
    // Installed after the drop target, so cue marker drags reach it first.
    installEventFilter(this);
    BuildPopupMenu();
    ReadPaddingAllowed();
    if (fInstance && fInstance->GetConfig())
        fPaddingThreshold = fInstance->GetConfig()->ReadInteger(QStringLiteral("gui"), QStringLiteral("MixEditor"),
                                                                QStringLiteral("PaddingThreshold"), 16);
    // Without a dispatcher there is no queue; the editor still works, but it gets no change
    // messages.
    if (fInstance && fInstance->GetMessageDispatcher()) {
        fMessageQueue = std::make_unique<TVCLMessageQueue>(
            fInstance, QStringLiteral("TMultiWaveformEditor"), false, false,
            [this](const TMessageRec& iMessage) { HandleMessage(iMessage); }, TMessageExEvent());
        Observe(fInstance, true);
    }
    // Both bars are children of this widget, so Qt deletes them with it.
    fHScrollBar = new QScrollBar(Qt::Horizontal, this);
    fVScrollBar = new QScrollBar(Qt::Vertical, this);
    connect(fHScrollBar, &QScrollBar::valueChanged, this, [this](int iValue) { HorizontalScrolled(iValue); });
    connect(fVScrollBar, &QScrollBar::valueChanged, this, [this](int iValue) { VerticalScrolled(iValue); });
    // The vertical bar's width is set aside here and in resizeEvent, so fTotalWidth counts only
    // the columns that show waveforms.
    fTotalWidth = std::clamp(width() - ScrollBarExtent(), 0, cMaxMultiWaveformWidth);
    // Before a playlist is set, the width stands for one second. The minimum of 1 keeps the
    // resolution usable as a divisor when the widget has no width yet.
    fResolution = std::max(1, fTotalWidth);
    fLastWidth = fTotalWidth;
    UpdateAreas();
    UpdateScrollBars();
    fPositionTimer.start(cTimerInterval, this);
}

// Observations can be ended only while the queue exists, so the queue is released last, after the
// playlist, the rows and the instance have been let go.
TMultiWaveformEditor::~TMultiWaveformEditor()
{
    fPositionTimer.stop();
    fIncompleteTimer.stop();
    Observe(fPlaylist.Get(), false);
    ClearInfos();
    Observe(fInstance, false);
    fMessageQueue.reset();
}

// Turns message delivery for an object on or off. Null objects, a missing queue and objects
// without IObservable are passed over, so callers can hand in optional references such as an
// analyzer not created yet.
void TMultiWaveformEditor::Observe(IInterface* iObject, bool iOn)
{
    if (!fMessageQueue || !iObject)
        return;
    if (const TRef<IObservable> observable = Query<IObservable>(iObject)) {
        if (iOn)
            fMessageQueue->BeginObserve(observable.Get());
        else
            fMessageQueue->EndObserve(observable.Get());
    }
}

int TMultiWaveformEditor::ScrollBarExtent() const
{
    return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
}

// Read once at construction and again on each user login message, since the answer depends on who
// is logged in.
void TMultiWaveformEditor::ReadPaddingAllowed()
{
    fPaddingAllowed = fInstance && fInstance->UserCanPerformTask(utPadding);
}

// ---- skins ----

void TMultiWaveformEditor::ResetSkin(int iIndex)
{
    TWaveformSkin& skin = *fSkin.at(std::size_t(iIndex));
    // The handler is removed first, so it cannot run while the defaults are being loaded.
    skin.OnChange = nullptr;
    skin.LoadDefaults();
    // Container entries stand out on a darker ground.
    if (iIndex == 1)
        skin.Colors[wcBackground] = TColorConfig(QColorToTColor(QColor(64, 64, 64)));
}

void TMultiWaveformEditor::LoadDefaultSkin()
{
    for (std::size_t i = 0; i < fSkin.size(); ++i)
        ResetSkin(int(i));
    UpdateAreas();
    InvalidateImages();
}

// Loads values from the general section to the specific one. For index 1 that is Waveform, then
// Waveform1, then the MixEditor section with the prefix Waveform and last with the prefix
// Waveform1. The skins are not reset first, and a null manager leaves them as they are and only
// renews the layout and images.
void TMultiWaveformEditor::LoadSkin(ISkinManager* iSkinManager)
{
    if (iSkinManager) {
        for (std::size_t i = 0; i < fSkin.size(); ++i) {
            TWaveformSkin& skin = *fSkin[i];
            const QString indexed = QStringLiteral("Waveform%1").arg(i);
            if (const TRef<IConfigValues> values = iSkinManager->GetSectionValues(QStringLiteral("Waveform")))
                skin.LoadSkin(*values, QString());
            if (const TRef<IConfigValues> values = iSkinManager->GetSectionValues(indexed))
                skin.LoadSkin(*values, QString());
            if (const TRef<IConfigValues> values = iSkinManager->GetSectionValues(QStringLiteral("MixEditor"))) {
                skin.LoadSkin(*values, QStringLiteral("Waveform"));
                skin.LoadSkin(*values, indexed);
            }
        }
    }
    UpdateAreas();
    InvalidateImages();
}

// ---- the playlist and its rows ----

void TMultiWaveformEditor::ClearInfos()
{
    // SetItemIndex may call OnChange, and a handler may ask for the play position in turn; while
    // this flag is set, GetPlaybackPosition answers -1 without calling the host.
    fReleasing = true;
    // Done while the rows still exist, so that afterwards no index points into the emptied list.
    SetItemIndex(-1);
    // Ends the observations while the rows still hold their references; once fInfo is cleared
    // there is nothing left to pass to Observe.
    for (const std::unique_ptr<TWaveformInfo>& info : fInfo) {
        Observe(info->PeakAnalyzer.Get(), false);
        Observe(info->Item.Get(), false);
    }
    fInfo.clear();
    fIncompleteTimer.stop();
    fReleasing = false;
}

// Replaces all rows and shows the whole axis. Passing the current playlist again does nothing, so
// it cannot be used to force a rebuild. If building the rows fails, the editor is left empty and
// the exception goes on to the caller.
void TMultiWaveformEditor::SetPlaylist(IPlaylist* iPlaylist)
{
    if (iPlaylist == fPlaylist.Get())
        return;
    Observe(fPlaylist.Get(), false);
    ClearInfos();
    fPlaylist.Reset();
    fMultiPlaylist.Reset();
    // Checked before fPlaylist is assigned, so a playlist of the wrong kind is not kept.
    if (iPlaylist && fMode == wemMultiPlaylist) {
        fMultiPlaylist = Query<IMultiPlaylist>(iPlaylist);
        if (!fMultiPlaylist)
            throw EAssertionFailed(QStringLiteral("The multi-playlist mode needs a multi-playlist"));
    }
    fPlaylist = TRef<IPlaylist>(iPlaylist);
    if (fPlaylist) {
        try {
            BuildRows(fPlaylist.Get());
        } catch (...) {
            ClearInfos();
            fPlaylist.Reset();
            fMultiPlaylist.Reset();
            UpdatePositions();
            UpdateAreas();
            update();
            throw;
        }
        // Observed only after the rows were built, so the failure path above has no playlist
        // observation to end.
        Observe(fPlaylist.Get(), true);
    }
    // This has to run first because it computes fTotalDuration. With 1000 columns and a 500 second
    // axis, the next line then gives 2 columns per second, so the whole axis fits the width.
    UpdatePositions();
    fResolution = fTotalDuration > 0.0 ? fTotalWidth / fTotalDuration : std::max(1, fTotalWidth);
    fOffset = 0;
    UpdateAreas();
    UpdateScrollBars();
    fTitleImageValid = false;
    fTimelineImageValid = false;
    update();
}

// Appends a row and returns a reference that stays valid while further rows are added, because the
// list holds pointers to the rows and not the rows themselves. Null items and items that cannot be
// cued throw. A TempPadding of -1 means that no padding change is pending.
TWaveformInfo& TMultiWaveformEditor::AddRow(IPlaylistItem* iItem, TWaveformInfoRole iRole, int iLevel)
{
    if (!iItem || !iItem->IsCueable())
        throw EMessage(Translated("Cannot handle item %1").arg(iItem ? iItem->GetTitle() : QString()));
    auto info = std::make_unique<TWaveformInfo>();
    info->Item = TRef<IPlaylistItem>(iItem);
    info->Role = iRole;
    info->Level = iLevel;
    info->TempPadding = -1.0;
    info->IncompleteData = true;
    fInfo.push_back(std::move(info));
    return *fInfo.back();
}

// Adds the rows in playlist order, with the entries of an expanded container directly after it at
// level 1. UpdatePositions relies on that order: it places an entry relative to the last wirItem
// row before it.
void TMultiWaveformEditor::BuildRows(IPlaylist* iPlaylist)
{
    QList<TRef<IInterface>> items;
    QList<TRef<IInterface>> metadata;
    // One consistent read of the list under its lock.
    iPlaylist->GetEntries(items, metadata);
    for (int i = 0; i < items.size(); ++i) {
        const TRef<IPlaylistItem> item = Query<IPlaylistItem>(items[i]);
        if (fMode == wemMultiPlaylist) {
            TWaveformInfo& row = AddRow(item.Get(), wirMultiItem, 0);
            // QList::value gives a null reference instead of reading out of range when the
            // metadata list is shorter; a row without metadata is placed at offset 0.
            row.MultiMetadata = Query<IMultiPlaylistItemMetadata>(metadata.value(i));
            continue;
        }
        TWaveformInfo& row = AddRow(item.Get(), wirItem, 0);
        const TRef<IMultiTrackContainerPlaylistItem> container = Query<IMultiTrackContainerPlaylistItem>(item);
        if (fMode != wemPlaylistExpanded || !container)
            continue;
        // Set even when the container turns out to have no playlist; RowHeight then gives the row
        // its fixed height all the same.
        row.Expanded = true;
        const TRef<IMultiPlaylist> tracks = container->GetPlaylist();
        if (!tracks)
            continue;
        QList<TRef<IInterface>> entries;
        QList<TRef<IInterface>> entryMetadata;
        tracks->GetEntries(entries, entryMetadata);
        for (int e = 0; e < entries.size(); ++e) {
            TWaveformInfo& entry = AddRow(Query<IPlaylistItem>(entries[e]).Get(), wirSubMultiItem, 1);
            entry.MultiMetadata = Query<IMultiPlaylistItemMetadata>(entryMetadata.value(e));
        }
    }
    // Observing starts only when all rows are in place, so an item refused by AddRow throws before
    // any of the new items is observed.
    for (const std::unique_ptr<TWaveformInfo>& info : fInfo)
        Observe(info->Item.Get(), true);
}

// ---- positions on the axis ----

double TMultiWaveformEditor::Padding(const TWaveformInfo& iInfo) const
{
    // Padding applies to plain playlist rows only. A pending value of 0 or more wins over the
    // stored one, so a pending 0 hides stored padding, while a negative value means none is
    // pending.
    if (iInfo.Role != wirItem)
        return 0.0;
    return iInfo.TempPadding >= 0.0 ? iInfo.TempPadding : iInfo.Item->GetPadding();
}

// Finds the time within the item at which the next one is mixed in, never later than its duration.
// With a duration of 200, cue-in 5, cue-out 190, start-next 180 and fade-out 175, the result is
// 180: the fade-out counts only when start-next is not usable, and would then give 175.
double TMultiWaveformEditor::MixPoint(const TWaveformInfo& iInfo) const
{
    const IPlaylistItem& item = *iInfo.Item;
    const double duration = item.GetDuration();
    TCuePositions positions = item.GetEffectiveCuePositions();
    if (iInfo.HaveTempPosition) {
        // A negative pending position counts back from the end: -10 in an item of 200 seconds
        // becomes 190. It goes into the local positions, so the layout follows an edit that the
        // item does not have yet.
        const double pending = iInfo.TempPosition < 0.0 ? duration + iInfo.TempPosition : iInfo.TempPosition;
        positions[std::size_t(iInfo.TempPositionType)] = pending;
    }
    const double cueIn = positions[ptCueIn];
    // Markers at 0 or below count as not set, and one that lies before the cue-in is ignored.
    const auto usable = [cueIn](double iValue) { return iValue > 0.0 && iValue >= cueIn; };
    double mix = duration;
    if (usable(positions[ptCueOut]))
        mix = std::min(mix, positions[ptCueOut]);
    if (usable(positions[ptStartNext]))
        mix = std::min(mix, positions[ptStartNext]);
    else if (usable(positions[ptFadeOut]))
        mix = std::min(mix, positions[ptFadeOut]);
    return mix;
}

void TMultiWaveformEditor::SetRowPosition(TWaveformInfo& iInfo, double iPosition)
{
    // Rows that did not move keep their peaks and image, which makes a full layout pass cheap when
    // little has changed. The comparison is exact, so even a tiny shift causes a new fetch.
    if (iInfo.PlaybackOffset == iPosition)
        return;
    iInfo.PlaybackOffset = iPosition;
    iInfo.DataValid = false;
    iInfo.ImageValid = false;
    fTitleImageValid = false;
    update();
}

// Works out where each row starts on the axis and how long the axis is. A multi-playlist uses the
// offsets stored for its items; otherwise the items are chained, each from the mix point of the
// one before. It must run after any change to items, padding, cue points or pending values.
void TMultiWaveformEditor::UpdatePositions()
{
    fTotalDuration = 0.0;
    fFirstCueIn = 0.0;
    if (fInfo.empty()) {
        UpdateScrollBars();
        return;
    }
    if (fMode == wemMultiPlaylist) {
        for (const std::unique_ptr<TWaveformInfo>& info : fInfo) {
            // A pending offset wins over the stored one, so the row follows an edit before it is
            // saved.
            const double offset = info->TempOffsetUsed ? info->TempOffset
                                  : info->MultiMetadata ? info->MultiMetadata->GetOffset()
                                                        : 0.0;
            SetRowPosition(*info, offset);
            // The axis ends here at the latest fade end, not at the full length: an item at offset
            // 30 with its fade end at 200 needs 230 seconds.
            fTotalDuration = std::max(fTotalDuration, offset + info->Item->GetFadeEnd());
        }
    } else {
        // The first item without padding starts at axis time 0, so its cue-in is found at
        // fFirstCueIn. Host positions are measured from that point, see GetPlaybackPosition and
        // SeekTo.
        for (const std::unique_ptr<TWaveformInfo>& info : fInfo)
            if (info->Role == wirItem && info->TempPadding == -1.0 && info->Item->GetPadding() == cNoPadding) {
                fFirstCueIn = info->Item->GetCuePosition(ptCueIn);
                break;
            }
        // The axis time at which the next unpadded item is mixed in. If it is 180, an item with a
        // cue-in of 5 and a preroll of 2 starts at 180 - 5 - 2 = 173, and its own mix point, added
        // to 173, becomes the new value.
        double mixPoint = 0.0;
        bool first = true;
        double containerStart = 0.0;
        int lastUnpadded = -1;
        for (std::size_t i = 0; i < fInfo.size(); ++i) {
            TWaveformInfo& info = *fInfo[i];
            info.PreviousItemIndex = -1;
            // Entries of a container are placed from the container's start and leave mixPoint
            // alone, so they do not move the items that follow.
            if (info.Role == wirSubMultiItem) {
                const double offset = info.TempOffsetUsed ? info.TempOffset
                                      : info.MultiMetadata ? info.MultiMetadata->GetOffset()
                                                           : 0.0;
                SetRowPosition(info, containerStart + offset);
            } else {
                const IPlaylistItem& item = *info.Item;
                const double padding = Padding(info);
                const double cueIn = item.GetEffectiveCuePosition(ptCueIn);
                double position = 0.0;
                // With mixPoint 180, padding 10, cue-in 5 and no preroll the item starts at 185,
                // which puts its cue-in at 190, while mixPoint stays at 180.
                if (padding > 0.0) {
                    // Hangs after the mix point; the items after it still
                    // follow the last unpadded one.
                    position = first ? fFirstCueIn + padding - cueIn
                                     : mixPoint + padding - cueIn - item.GetEffectivePreroll();
                } else {
                    position = first ? 0.0 : mixPoint - cueIn - item.GetEffectivePreroll();
                    // Cleared by an unpadded item only, so padded items at the head of the list
                    // are all measured from fFirstCueIn.
                    first = false;
                    // A row index into fInfo, which counts container entries too; it is -1 when no
                    // row without stored padding comes before. Padded rows and container entries
                    // keep the -1 set above.
                    info.PreviousItemIndex = lastUnpadded;
                    mixPoint = position + MixPoint(info);
                }
                SetRowPosition(info, position);
                containerStart = position;
                if (item.GetPadding() == cNoPadding)
                    lastUnpadded = int(i);
            }
        }
        // The axis runs to the latest end of any row: an earlier item may
        // end after the last one.
        for (const std::unique_ptr<TWaveformInfo>& info : fInfo)
            fTotalDuration = std::max(fTotalDuration, info->PlaybackOffset + info->Item->GetDuration());
    }
    // A shorter axis may leave the view past its end.
    const int offset = fOffset;
    SetOffset(fOffset);
    // SetRowPosition invalidated just the rows that moved on the axis. When the view itself has
    // shifted, the peaks of every row belong to other columns and must be fetched again.
    if (offset != fOffset) {
        fTitleImageValid = false;
        InvalidateData();
    }
    fTimelineImageValid = false;
    UpdateScrollBars();
}

// ---- areas, rows and scroll bars ----

int TMultiWaveformEditor::RowHeight(const TWaveformInfo& iInfo) const
{
    // Other rows double in height with each zoom step: -2 gives 25 pixels, 0 gives 100 and 4 gives
    // 1600.
    if (iInfo.Expanded)
        return cExpandedContainerRowHeight;
    return int(std::lround(100.0 * std::pow(2.0, fVerticalZoom)));
}

// Stacks the titles, the rows, the timeline and the horizontal bar from top to bottom. With a
// height of 500, a bar of 16, a title of 20 and a timeline of 30, the rows get 484 - 21 - 31 = 432
// pixels, where the extra pixel in each strip is its divider line. Must run after any change to
// the widget's size, the options, the skin, the row set or the row heights.
void TMultiWaveformEditor::UpdateAreas()
{
    const int extent = ScrollBarExtent();
    int usable = height();
    if (fOptions.Contains(woScrollbar))
        usable -= extent;
    usable = std::max(usable, cMinUsableHeight);
    int titleArea = 0;
    if (fOptions.Contains(woTitles)) {
        QFont font;
        ApplySkinFont(fSkinManager.Get(), font, fSkin[0]->Font(wfTitle));
        const int titleHeight = std::min(QFontMetrics(font).boundingRect(QStringLiteral("0")).height() + 4,
                                         cMaxMultiWaveformRowHeight);
        // A new image is made only when the size differs. Without any width it is a null image,
        // which the drawing code tests for.
        if (fTitleImage.width() != fTotalWidth || fTitleImage.height() != titleHeight)
            fTitleImage = fTotalWidth > 0 ? QImage(fTotalWidth, titleHeight, QImage::Format_RGB32) : QImage();
        titleArea = titleHeight + 1;
    }
    int timelineArea = 0;
    fTimelineImage.SetWidth(fTotalWidth);
    if (fOptions.Contains(woTimeline)) {
        fTimelineImage.AdjustHeight(*fSkin[0]);
        if (fTimelineImage.Height() > cMaxMultiWaveformRowHeight)
            fTimelineImage.SetHeight(cMaxMultiWaveformRowHeight);
        timelineArea = fTimelineImage.Height() + 1;
    } else {
        fTimelineImage.SetHeight(0);
    }
    fTitleRect = QRect(0, 0, fTotalWidth, titleArea);
    fTimelineRect = QRect(0, usable - fTimelineImage.Height(), fTotalWidth, fTimelineImage.Height());
    fWaveformAreaHeight = std::max(0, usable - titleArea - timelineArea);
    fWaveformAreaOffset = titleArea;
    // Summed in 64 bits, since many tall rows could exceed an int; each row after the first adds
    // one pixel for the divider.
    qint64 total = 0;
    for (std::size_t i = 0; i < fInfo.size(); ++i)
        total += RowHeight(*fInfo[i]) + (i > 0 ? 1 : 0);
    fWaveformTotalHeight = int(std::min<qint64>(total, std::numeric_limits<int>::max()));
    // Fewer or lower rows may leave the old scroll position past the end, so it is limited again
    // with the new total.
    fVScrollOffset = std::clamp(fVScrollOffset, 0, std::max(0, fWaveformTotalHeight - fWaveformAreaHeight));
    if (fHScrollBar) {
        // Without woScrollbar the usable height is not reduced for the bar, so the bar starts at
        // or below the widget's lower edge and is out of sight.
        fHScrollBar->setGeometry(0, usable, fTotalWidth, extent);
        fVScrollBar->setGeometry(fTotalWidth, 0, extent, usable);
    }
    InvalidateImages();
}

// The vertical offset is kept in pixels and not rescaled; UpdateAreas merely limits it to the new
// total height.
void TMultiWaveformEditor::SetVerticalZoom(int iValue)
{
    const int value = std::clamp(iValue, -2, 4);
    if (value == fVerticalZoom)
        return;
    fVerticalZoom = value;
    UpdateAreas();
    UpdateScrollBars();
    update();
}

void TMultiWaveformEditor::UpdateScrollBars()
{
    if (!fHScrollBar)
        return;
    // setRange and setValue emit valueChanged at once. Without this flag the scroll handlers would
    // take those values for user input and overwrite fOffset or fVScrollOffset halfway through.
    fSettingScrollBars = true;
    const qint64 axis = qint64(std::llround(fResolution * fTotalDuration));
    const bool wide = axis > fTotalWidth;
    fHScrollBar->setEnabled(wide);
    fHScrollBar->setPageStep(std::max(1, fTotalWidth));
    fHScrollBar->setSingleStep(1);
    // An axis of 5000 columns in a view of 1000 gives a range of 0 to 4000. SetOffset accepts
    // values up to 4999, so the bar may show its end while fOffset lies further on.
    fHScrollBar->setRange(0, wide ? int(std::min<qint64>(axis - fTotalWidth, std::numeric_limits<int>::max())) : 0);
    fHScrollBar->setValue(wide ? fOffset : 0);
    const int vMax = std::max(0, fWaveformTotalHeight - fWaveformAreaHeight);
    fVScrollBar->setEnabled(vMax > 0);
    fVScrollBar->setPageStep(std::max(1, fWaveformAreaHeight));
    fVScrollBar->setRange(0, vMax);
    fVScrollBar->setValue(fVScrollOffset);
    fHScrollBar->show();
    fVScrollBar->show();
    fSettingScrollBars = false;
}

// Every column now shows another time, so peaks, titles and timeline are all renewed.
void TMultiWaveformEditor::HorizontalScrolled(int iValue)
{
    if (fSettingScrollBars || iValue == fOffset)
        return;
    fOffset = std::max(0, iValue);
    fTitleImageValid = false;
    fTimelineImageValid = false;
    InvalidateData();
}

// Row images do not depend on where the row stands vertically, so a repaint is enough and rows
// already drawn are reused.
void TMultiWaveformEditor::VerticalScrolled(int iValue)
{
    if (fSettingScrollBars)
        return;
    const int value = std::clamp(iValue, 0, std::max(0, fWaveformTotalHeight - fWaveformAreaHeight));
    if (value == fVScrollOffset)
        return;
    fVScrollOffset = value;
    update();
}

// ---- coordinates and zoom ----

int TMultiWaveformEditor::TimeToX(double iTime) const
{
    // The result counts from the left edge of the view and may be negative or beyond the width.
    // With 2 columns per second and an offset of 100, second 80 falls on column 60. The limits on
    // the next line are needed because converting an out-of-range double to int is undefined.
    const double x = std::trunc(fResolution * iTime - fOffset);
    return int(std::clamp(x, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

// Reverses TimeToX up to its rounding: column 60 at offset 100 and 2 columns per second is second
// 80.
double TMultiWaveformEditor::XToTime(int iX) const
{
    return fResolution > 0.0 ? (double(iX) + fOffset) / fResolution : 0.0;
}

// Limits the scroll position and sets it to 0 when the whole axis fits the view. Otherwise at
// least the last column of the axis stays visible: 600 seconds at 2 columns per second allow 0 to
// 1199. Nothing is invalidated here, so the caller has to do that.
void TMultiWaveformEditor::SetOffset(qint64 iValue)
{
    if (fResolution <= 0.0 || fTotalDuration <= fTotalWidth / fResolution) {
        fOffset = 0;
        return;
    }
    const qint64 last = qint64(std::llround(fResolution * fTotalDuration)) - 1;
    fOffset = int(std::clamp<qint64>(iValue, 0, std::min<qint64>(last, std::numeric_limits<int>::max())));
}

void TMultiWaveformEditor::AfterZoom()
{
    fTitleImageValid = false;
    fTimelineImageValid = false;
    InvalidateData();
    UpdateScrollBars();
}

// A negative reference column means the middle of the view. At resolution 2, offset 100 and column
// 60 the time is 80; doubling gives resolution 4 and offset 320 - 60 = 260, and second 80 is on
// column 60 again. Near the ends of the axis SetOffset may limit the offset, and the time then
// moves.
void TMultiWaveformEditor::Zoom(double iFactor, int iRefPoint)
{
    const int ref = iRefPoint < 0 ? fTotalWidth / 2 : std::clamp(iRefPoint, 0, std::max(0, fTotalWidth - 1));
    const double time = XToTime(ref);
    fResolution *= iFactor;
    // The time under the reference column stays there.
    SetOffset(qint64(std::trunc(fResolution * time)) - ref);
    AfterZoom();
}

// Does nothing when doubling would bring the axis to cMaxMultiWaveformAxis columns or more.
void TMultiWaveformEditor::ZoomIn(int iRefPoint)
{
    if (fResolution * fTotalDuration * 2.0 >= cMaxMultiWaveformAxis)
        return;
    Zoom(2.0, iRefPoint);
}

// Stops once the whole axis fits the view. The test for an empty axis comes first because the
// duration is the divisor in the second one.
void TMultiWaveformEditor::ZoomOut(int iRefPoint)
{
    if (fTotalDuration == 0.0 || fResolution <= fTotalWidth / fTotalDuration)
        return;
    Zoom(0.5, iRefPoint);
}

void TMultiWaveformEditor::ZoomOutFull()
{
    fResolution = fTotalDuration > 0.0 ? fTotalWidth / fTotalDuration : std::max(1, fTotalWidth);
    fOffset = 0;
    AfterZoom();
}

void TMultiWaveformEditor::ZoomTo(double iLeft, double iRange)
{
    // A negative range would turn the axis around.
    if (!(iRange > 0.0) || fTotalWidth <= 0)
        return;
    // The negated test above also turns away a NaN range. A range of 50 seconds across 1000
    // columns gives 20 columns per second.
    fResolution = fTotalWidth / iRange;
    SetOffset(qint64(std::trunc(fResolution * iLeft)));
    AfterZoom();
}

void TMultiWaveformEditor::resizeEvent(QResizeEvent*)
{
    const int width = std::clamp(this->width() - ScrollBarExtent(), 0, cMaxMultiWaveformWidth);
    if (width != fTotalWidth) {
        fTotalWidth = width;
        if (fLastWidth > 0 && fTotalWidth > 0) {
            // The same span stays in view.
            const double scale = double(fTotalWidth) / fLastWidth;
            // Going from 800 to 1000 columns scales by 1.25: resolution 2 becomes 2.5 and offset
            // 400 becomes 500, so the left edge still shows second 200.
            fResolution *= scale;
            fOffset = int(std::trunc(fOffset * scale));
        } else {
            fResolution = fTotalDuration > 0.0 ? fTotalWidth / fTotalDuration : std::max(1, fTotalWidth);
        }
        if (fTotalWidth > 0)
            fLastWidth = fTotalWidth;
    }
    UpdateAreas();
    // Peaks are stored one per column, so after a change of width the old ones no longer fit.
    InvalidateData();
    UpdateScrollBars();
}

// ---- validity ----

void TMultiWaveformEditor::InvalidateData()
{
    // For changes of scale or scroll position, after which the peaks themselves are wrong. The
    // analyzers are kept, so the next paint only asks them for other columns.
    for (const std::unique_ptr<TWaveformInfo>& info : fInfo) {
        info->DataValid = false;
        info->ImageValid = false;
    }
    update();
}

void TMultiWaveformEditor::InvalidateImages()
{
    // For changes of look such as skin, focus or play position: the images are redrawn from the
    // peaks already held, with no new fetch.
    fTitleImageValid = false;
    fTimelineImageValid = false;
    for (const std::unique_ptr<TWaveformInfo>& info : fInfo)
        info->ImageValid = false;
    update();
}

// Goes further than clearing DataValid: the analyzer is dropped as well, so the next paint that
// shows the row creates a new one. Its observation ends first, while the reference is still held.
void TMultiWaveformEditor::InvalidateItemData(int iIndex)
{
    if (iIndex < 0 || iIndex >= int(fInfo.size()))
        return;
    TWaveformInfo& info = *fInfo[std::size_t(iIndex)];
    Observe(info.PeakAnalyzer.Get(), false);
    info.PeakAnalyzer.Reset();
    info.DataValid = false;
    info.ImageValid = false;
    update();
}

// Selects a row, or none with -1. The value is not checked against the number of rows. OnChange
// runs last, when the new index is already in place.
void TMultiWaveformEditor::SetItemIndex(int iValue)
{
    if (iValue == fItemIndex)
        return;
    // The selected row is drawn differently, so both the row losing the selection and the one
    // gaining it need a new image.
    for (const int index : {fItemIndex, iValue})
        if (index >= 0 && index < int(fInfo.size()))
            fInfo[std::size_t(index)]->ImageValid = false;
    fItemIndex = iValue;
    update();
    if (OnChange)
        OnChange(this);
}

// ---- the host's position ----

double TMultiWaveformEditor::GetPlaybackPosition() const
{
    // Answers in axis time, or -1 when there is no handler or the rows are being released. With
    // fFirstCueIn at 5, host position 0 is second 5 on the axis; SeekTo subtracts the same amount
    // on the way back.
    if (!OnGetPosition || fReleasing)
        return -1.0;
    const double position = OnGetPosition(const_cast<TMultiWaveformEditor*>(this));
    return fInfo.empty() ? position : position + fFirstCueIn;
}

void TMultiWaveformEditor::SeekTo(double iTime)
{
    if (OnSetPosition)
        OnSetPosition(this, fInfo.empty() ? iTime : iTime - fFirstCueIn);
}

// ---- peaks and images ----

void TMultiWaveformEditor::UpdateIncompleteTimer()
{
    const bool incomplete = std::any_of(fInfo.begin(), fInfo.end(), [](const std::unique_ptr<TWaveformInfo>& iInfo) {
        return iInfo->IncompleteData;
    });
    // A running timer is left alone, because starting it again on each paint would restart its
    // interval.
    if (incomplete && !fIncompleteTimer.isActive())
        fIncompleteTimer.start(cTimerInterval, this);
    else if (!incomplete)
        fIncompleteTimer.stop();
}

// Gives the columns that drawing the item may touch, as a half-open range within the view. An item
// from second 100 to 300 at 2 columns per second and offset 0 covers 80 to 721 in a view of 1000.
// An item far outside the view gives an empty range.
std::pair<int, int> TMultiWaveformEditor::ItemColumns(const TWaveformInfo& iInfo) const
{
    // A margin keeps the labels of markers at the item's edges whole.
    const int first = TimeToX(iInfo.PlaybackOffset) - cRowDrawMargin;
    const int last = TimeToX(iInfo.PlaybackOffset + iInfo.Item->GetDuration()) + 1 + cRowDrawMargin;
    return {std::clamp(first, 0, fTotalWidth), std::clamp(last, 0, fTotalWidth)};
}

void TMultiWaveformEditor::UpdatePeakData(std::size_t iIndex)
{
    TWaveformInfo& info = *fInfo[iIndex];
    // Always sized to the full view width, because RenderItemImage cuts its span out of this
    // vector by column.
    info.PeakData.assign(std::size_t(fTotalWidth), 0.0f);
    if (info.Item && fTotalWidth > 0 && fResolution > 0.0) {
        // Created when the row first needs peaks and then kept through scrolling and zooming,
        // until the row goes or InvalidateItemData drops it.
        if (!info.PeakAnalyzer && fInstance && fInstance->GetFactory()) {
            try {
                info.PeakAnalyzer = fInstance->GetFactory()->CreatePeakAnalyzer(info.Item.Get());
            } catch (const std::exception&) {
                // Without an analyzer the row stays flat; its markers still show.
                info.PeakAnalyzer.Reset();
            }
            Observe(info.PeakAnalyzer.Get(), true);
        }
        // The item's own time at column 0. With offset 100, resolution 2 and the item placed at 80
        // it is 50 - 80 = -30, so the item begins 30 seconds to the right of the left edge.
        info.DrawOffset = fOffset / fResolution - info.PlaybackOffset;
        // Only the columns the item covers hold peaks; the rest stay 0.
        const auto [first, last] = ItemColumns(info);
        info.IncompleteData = false;
        if (info.PeakAnalyzer && last > first) {
            std::vector<float> span(std::size_t(last - first), 0.0f);
            // A false result marks the row as incomplete: it is painted with a busy indicator
            // until a later fetch succeeds.
            info.IncompleteData =
                !info.PeakAnalyzer->GetData(info.DrawOffset + first / fResolution, fResolution, span);
            std::copy(span.begin(), span.end(), info.PeakData.begin() + first);
        }
    } else {
        info.IncompleteData = false;
    }
    // Lets callers clear DataValid alone; the image made from the old peaks is dropped here.
    info.ImageValid = false;
    // Set for incomplete peaks too, so that repaints do not ask again each time. MSG_DATA_READY
    // from the analyzer clears it for the next fetch.
    info.DataValid = true;
}

void TMultiWaveformEditor::RenderItemImage(std::size_t iIndex)
{
    TWaveformInfo& info = *fInfo[iIndex];
    const int rowHeight = RowHeight(info);
    if (info.Image.width() != fTotalWidth || info.Image.height() != rowHeight)
        info.Image = fTotalWidth > 0 ? QImage(fTotalWidth, rowHeight, QImage::Format_RGB32) : QImage();
    // Set before the null test, so a row without an image is not tried again on every paint.
    info.ImageValid = true;
    if (info.Image.isNull())
        return;
    TWaveformOptions options = fOptions;
    // Applies to the lowest zoom step, where a row is 25 pixels high.
    if (rowHeight < 30)
        options.Exclude(woCueDataLabel);
    const double position =
        fCurrentPlaybackPosition < 0.0 ? -1.0 : fCurrentPlaybackPosition - info.PlaybackOffset;
    const TWaveformSkin& skin = *fSkin[std::size_t(std::clamp(info.Level, 0, 1))];
    // The drawing covers the item's columns and the play position: the
    // rest of a wide row is empty, and drawing it would cost as much.
    auto [first, last] = ItemColumns(info);
    if (fCurrentPlaybackPosition >= 0.0) {
        const int x = TimeToX(fCurrentPlaybackPosition);
        // The play position widens the span only when it is in view or close enough for its margin
        // to reach into it.
        if (x >= -cRowDrawMargin && x < fTotalWidth + cRowDrawMargin) {
            first = std::clamp(std::min(first, x - cRowDrawMargin), 0, fTotalWidth);
            last = std::clamp(std::max(last, x + cRowDrawMargin), 0, fTotalWidth);
        }
    }
    QPainter painter(&info.Image);
    // A new QImage holds undefined pixels and DrawWaveform is given just the span, so the columns
    // beside it must be filled here.
    if (first > 0 || last < fTotalWidth)
        painter.fillRect(info.Image.rect(), TColorToQColor(ResolveSkinColor(fSkinManager.Get(), skin.Color(wcInactive))));
    if (last <= first)
        return;
    const std::vector<float> peaks(info.PeakData.begin() + first, info.PeakData.begin() + last);
    DrawWaveform(fInstance, painter, QRect(first, 0, last - first, rowHeight), peaks, info.TempEnvelope.Get(),
                 info.TempPositionType, info.TempPosition, info.HaveTempPosition,
                 hasFocus() && int(iIndex) == fItemIndex, position, fResolution, info.DrawOffset, info.Item.Get(),
                 fSkinManager.Get(), skin, options);
}

// Writes each title from the item's start to shortly before the next row's start, whatever the
// row's level, so titles do not run into each other.
void TMultiWaveformEditor::RenderTitleImage()
{
    fTitleImageValid = true;
    if (fTitleImage.isNull())
        return;
    const TWaveformColors colors = fSkin[0]->ResolveColors(fSkinManager.Get());
    fTitleImage.fill(colors[wcTitleBackground]);
    QPainter painter(&fTitleImage);
    QFont font;
    const TColor textColor = ApplySkinFont(fSkinManager.Get(), font, fSkin[0]->Font(wfTitle));
    painter.setFont(font);
    painter.setPen(TColorToQColor(textColor));
    const int width = fTitleImage.width();
    for (std::size_t i = 0; i < fInfo.size(); ++i) {
        const TWaveformInfo& info = *fInfo[i];
        const int start = TimeToX(info.PlaybackOffset);
        const int end = TimeToX(info.PlaybackOffset + info.Item->GetDuration());
        if (end < 0 || start >= width)
            continue;
        // Leaves 4 pixels before the next row's start; the last title may run to the right edge.
        const int right =
            i + 1 == fInfo.size() ? width : std::min(width, TimeToX(fInfo[i + 1]->PlaybackOffset) - 4);
        // An item that began left of the view has its title moved to the edge: a start of -200
        // gives 2, so the title stays readable while scrolling.
        const int left = std::max(0, start) + 2;
        if (right <= left)
            continue;
        const QRect clip(left, 0, right - left, fTitleImage.height());
        painter.setClipRect(clip);
        painter.drawText(clip, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         info.Item->GetTitle() + QStringLiteral("    "));
    }
}

// ---- painting ----

void TMultiWaveformEditor::paintEvent(QPaintEvent*)
{
    // Rows are laid out from a y that starts above the visible area by the amount scrolled.
    // DrawRect and WaveformRect are renewed for all rows, including those out of view, while
    // fetching and rendering happen just for visible ones.
    QPainter painter(this);
    const TWaveformColors colors = fSkin[0]->ResolveColors(fSkinManager.Get());
    painter.fillRect(rect(), colors[wcEmptySpace]);
    const QRect area(0, fWaveformAreaOffset, fTotalWidth, fWaveformAreaHeight);
    int y = fWaveformAreaOffset - fVScrollOffset;
    painter.save();
    // Keeps partly scrolled rows from painting over the title and timeline strips.
    painter.setClipRect(area);
    for (std::size_t i = 0; i < fInfo.size(); ++i) {
        TWaveformInfo& info = *fInfo[i];
        const int rowHeight = RowHeight(info);
        info.DrawRect = QRect(0, y, fTotalWidth, rowHeight);
        const double duration = info.Item->GetDuration();
        info.WaveformRect = QRect(QPoint(TimeToX(info.PlaybackOffset), y),
                                  QPoint(TimeToX(info.PlaybackOffset + duration), y + rowHeight - 1));
        // Only the rows in view fetch peaks and draw.
        if (y + rowHeight > area.top() && y <= area.bottom()) {
            try {
                if (!info.DataValid)
                    UpdatePeakData(i);
                if (!info.ImageValid)
                    RenderItemImage(i);
            } catch (const std::exception& e) {
                // Marking the failed row as valid keeps it from being tried and logged again on
                // every paint; the next invalidation gives it another attempt.
                info.DataValid = true;
                info.ImageValid = true;
                if (ISystemLog* log = fInstance ? fInstance->GetSystemLog() : nullptr)
                    log->Log(lcError, QStringLiteral("Mix editor waveform: %1").arg(QString::fromUtf8(e.what())));
            }
            const TWaveformSkin& skin = *fSkin[std::size_t(std::clamp(info.Level, 0, 1))];
            if (info.IncompleteData && !info.Image.isNull()) {
                // The indicator is painted on a copy, so its earlier positions do not pile up in
                // the row's own image.
                fDoubleBuffer = info.Image.copy();
                QPainter buffer(&fDoubleBuffer);
                const double seconds = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
                // Runs through 12 steps one and a half times per second. At 10.5 seconds the
                // product is 15.75, its fraction 0.75, and the phase 9. Taking it from the clock
                // keeps the speed even when paints are late or extra.
                const int phase = int(std::trunc((seconds * 1.5 - std::floor(seconds * 1.5)) * 12)) % 12;
                DrawBusyIndicator(buffer, QPoint(fDoubleBuffer.width() / 2, rowHeight / 2), rowHeight / 8, phase);
                buffer.end();
                painter.drawImage(0, y, fDoubleBuffer);
            } else if (!info.Image.isNull()) {
                painter.drawImage(0, y, info.Image);
            }
            const double padding = Padding(info);
            if (padding > 0.0) {
                QFont font;
                const TColor textColor = ApplySkinFont(fSkinManager.Get(), font, skin.Font(wfPadding));
                painter.setFont(font);
                const QString text = FormatDuration(QStringLiteral("hh:n!n:ss.zzz"), false, padding);
                const QFontMetrics metrics(font);
                const int textWidth = metrics.horizontalAdvance(text);
                // Placed in the gap left of the item, ending 4 pixels before its start.
                const QRect label(info.WaveformRect.left() - 4 - textWidth, y + (rowHeight - metrics.height()) / 2,
                                  textWidth, metrics.height());
                painter.fillRect(label, TColorToQColor(ResolveSkinColor(fSkinManager.Get(), skin.Color(wcBackground))));
                painter.setPen(TColorToQColor(textColor));
                painter.drawText(label, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, text);
            }
        }
        y += rowHeight;
        if (i + 1 < fInfo.size()) {
            // The line takes the skin of the row above it, not of the one below.
            const TWaveformSkin& next = *fSkin[std::size_t(std::clamp(info.Level, 0, 1))];
            painter.setPen(TColorToQColor(ResolveSkinColor(fSkinManager.Get(), next.Color(wcWaveformDivider))));
            painter.drawLine(0, y, fTotalWidth, y);
            y += 1;
        }
        // At this point y is the top of the next row, so from there on only the rectangles have to
        // be worked out.
        if (y > area.bottom() + 1 && info.DataValid) {
            // Rows below the view keep their state until they come into it.
            for (std::size_t rest = i + 1; rest < fInfo.size(); ++rest) {
                TWaveformInfo& below = *fInfo[rest];
                const int height = RowHeight(below);
                below.DrawRect = QRect(0, y, fTotalWidth, height);
                below.WaveformRect =
                    QRect(QPoint(TimeToX(below.PlaybackOffset), y),
                          QPoint(TimeToX(below.PlaybackOffset + below.Item->GetDuration()), y + height - 1));
                // Must match the step of the main loop: the row height plus one pixel for the
                // divider.
                y += height + 1;
            }
            break;
        }
    }
    painter.restore();
    // Called after the rows, because fetching their peaks above has just decided which are
    // incomplete.
    UpdateIncompleteTimer();
    if (fOptions.Contains(woTitles) && !fTitleImage.isNull()) {
        if (!fTitleImageValid)
            RenderTitleImage();
        painter.drawImage(0, 0, fTitleImage);
        painter.setPen(colors[wcTitleDivider]);
        painter.drawLine(0, fTitleImage.height(), fTotalWidth, fTitleImage.height());
    }
    if (fOptions.Contains(woTimeline) && fTimelineImage.Height() > 0 && fTotalWidth > 0) {
        if (!fTimelineImageValid) {
            // The play position is part of the timeline image, so it has to be drawn anew when the
            // position moves; -1 is passed when the line is switched off.
            fTimelineImage.DrawTimeline(*fSkin[0], fSkinManager.Get(), fResolution, fOffset,
                                        fOptions.Contains(woCurrentPositionLine) ? fCurrentPlaybackPosition : -1.0,
                                        fInfo.empty() ? 0.0 : fFirstCueIn);
            fTimelineImageValid = true;
        }
        painter.drawImage(fTimelineRect.topLeft(), fTimelineImage.Image());
        painter.setPen(colors[wcTimelineDivider]);
        painter.drawLine(0, fTimelineRect.top() - 1, fTotalWidth, fTimelineRect.top() - 1);
    }
}

// ---- timers, focus, messages ----

void TMultiWaveformEditor::timerEvent(QTimerEvent* iEvent)
{
    if (iEvent->timerId() == fPositionTimer.timerId()) {
        if (!OnGetPosition)
            return;
        fCurrentPlaybackPosition = GetPlaybackPosition();
        const int x = TimeToX(fCurrentPlaybackPosition);
        // Images are redrawn only when the position reaches another column. At 2 columns per
        // second that is about twice a second, although the timer ticks every 50 milliseconds. The
        // peaks are kept.
        if (x != fLastPaintPositionX) {
            InvalidateImages();
            fLastPaintPositionX = x;
            update();
        }
    } else if (iEvent->timerId() == fIncompleteTimer.timerId()) {
        // Only moves the busy indicator on; new peaks are fetched once DataValid has been cleared.
        update();
    } else {
        QWidget::timerEvent(iEvent);
    }
}

// Drawing a row takes the focus into account, so the images have to be made again here and when
// the focus is lost.
void TMultiWaveformEditor::focusInEvent(QFocusEvent* iEvent)
{
    QWidget::focusInEvent(iEvent);
    InvalidateImages();
}

void TMultiWaveformEditor::focusOutEvent(QFocusEvent* iEvent)
{
    QWidget::focusOutEvent(iEvent);
    InvalidateImages();
}

void TMultiWaveformEditor::HandleMessage(const TMessageRec& iMessage)
{
    if (iMessage.MessageType == MSG_INSTANCE_USERLOGIN) {
        ReadPaddingAllowed();
        return;
    }
    if (iMessage.MessageType == MSG_PLAYLIST_ITEMCHANGE) {
        if (const TRef<IObjectsChangeMessagePayload> payload = Query<IObjectsChangeMessagePayload>(iMessage.ExtData))
            for (const TObjectChanges& change : payload->GetChanges())
                for (const std::unique_ptr<TWaveformInfo>& info : fInfo)
                    if (info->Item && info->Item->GetObjectID() == change.ObjectID) {
                        info->ImageValid = false;
                        // The audio or its length changed.
                        if ((change.ChangedDetails & 4) != 0)
                            info->DataValid = false;
                        break;
                    }
        fTitleImageValid = false;
        // An item's length and cue points decide where the rows after it start, so the whole
        // layout is computed again; SetRowPosition then drops the peaks of the rows that moved.
        UpdatePositions();
        update();
        return;
    }
    // For other messages the sender's ID decides: a changed item needs only a new image, while an
    // analyzer with data ready needs its peaks read again.
    for (const std::unique_ptr<TWaveformInfo>& info : fInfo) {
        if (info->Item && info->Item->GetObjectID() == iMessage.Sender)
            info->ImageValid = false;
        if (iMessage.MessageType == MSG_DATA_READY && info->PeakAnalyzer &&
            ObjectIDOf(info->PeakAnalyzer.Get()) == iMessage.Sender)
            info->DataValid = false;
    }
    update();
}
