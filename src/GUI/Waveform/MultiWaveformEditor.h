#pragma once

// TMultiWaveformEditor: the waveforms of several playlist items on one time
// axis, one row per item, each row shifted to where the automation would
// start the item after its predecessor (the work area of the mix editor).
//
// Placing (UpdatePositions): in the playlist modes the first unpadded item
// sits at 0 and every later one starts its cue-in, less its preroll, at
// the previous unpadded item's mix point (the first of cue-out, start-next
// else fade-out, each only when set and not before cue-in; else the item's
// end). A padded item hangs its padding after that mix point and moves
// nothing after it. A multi-track container in wemPlaylistExpanded gets a
// 20-pixel row followed by one row per entry at the container's place plus
// the entry's offset; in wemMultiPlaylist every entry sits at its own
// offset. The axis runs to the largest end of all rows, so a long item
// mixed early or a padded one can be scrolled to its end.
//
// Zoom is fResolution pixels a second, the axis Round(fResolution x total
// duration) pixels wide, scrolled by fOffset pixels. Each row keeps its
// peaks (one value per column, fetched for the visible window only) and a
// rendered image, both with a validity flag; painting recomputes only what
// is invalid and only for the rows in view, and a row fetches and draws
// only the columns its item covers (plus a margin and the play position).
//
// Skin sizes are bounded before bitmaps are allocated: no row or strip
// is wider than cMaxMultiWaveformWidth or higher than
// cMaxMultiWaveformRowHeight.
//
// Editing: a press holds the change as a pending value of the row
// (position, padding, offset or a copy of the envelope), moves lay the rows
// out with it, and the release writes it to the item and raises
// OnAfterOperation. Dragging an item moves the previous item's start-next
// (fade-out with Shift), or its own padding with Ctrl, once it has padding,
// or when it is dragged further than the padding threshold past the
// previous item's end. A marker dragged out of its row is cleared to 0.
//
// GUI thread only; items, the playlist and the peak analyzers post to the
// control's GUI-thread queue from any thread.

#include "Classes/Messaging/KestrovaTypes.h"
#include "Foundation/CuePositionTypes.h"
#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Interface.h"
#include "GUI/KestrovaGUITypes.h"
#include "GUI/Waveform/WaveformDisplayTypes.h"
#include "GUI/Waveform/WaveformSkin.h"
#include "GUI/Waveform/WaveformTimelineBitmap.h"
#include "Playlist/Items/EnvelopeIntf.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "modules/BassAudio/AudioEngineIntf.h"

#include <QBasicTimer>
#include <QImage>
#include <QRect>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class IFactoryClass;
class IFileDSPPlugin;
class IInstanceData;
class ISkinManager;
class QAction;
class QMenu;
class QScrollBar;
class TPlaylistDropTarget;
class TVCLMessageQueue;

KV_ENUM(TWaveformEditorMode, quint8, wemPlaylist, wemPlaylistExpanded, wemMultiPlaylist)
KV_ENUM(TWaveformInfoRole, quint8, wirItem, wirMultiItem, wirSubMultiItem)

inline constexpr int cMaxMultiWaveformWidth = 16384;
inline constexpr int cMaxMultiWaveformRowHeight = 1600;
// The height of an expanded multi-track container's own row.
inline constexpr int cExpandedContainerRowHeight = 20;
// Zooming in stops before the axis would reach this many pixels.
inline constexpr double cMaxMultiWaveformAxis = 2147483646.0;

// woCurrentPositionLine, woCueData, woCueDataLabel, woCueDataPosition,
// woFadeEnvelope, woVolumeEnvelope, woTimeline, woTitles, woScrollbar:
// the mask 0x1F74.
inline constexpr TWaveformOptions cDefaultMultiWaveformOptions =
    TWaveformOptions{woCurrentPositionLine, woCueData,  woCueDataLabel, woCueDataPosition, woFadeEnvelope,
                     woVolumeEnvelope,      woTimeline, woTitles,       woScrollbar};

// One row of the editor.
struct TWaveformInfo
{
    TRef<IPlaylistItem> Item;
    TRef<IMultiPlaylistItemMetadata> MultiMetadata;
    TWaveformInfoRole Role = wirItem;
    // Not filled by the editor.
    TRef<IPlaylistItem> ParentItem;
    // A multi-track container whose entries follow as rows of their own.
    bool Expanded = false;
    // 0 for top-level rows, 1 for container entries: the skin index.
    int Level = 0;
    // Axis time of the item's file position 0, seconds.
    double PlaybackOffset = 0.0;
    TRef<IPeakAnalyzer> PeakAnalyzer;
    std::vector<float> PeakData;
    bool DataValid = false;
    bool IncompleteData = true;
    QImage Image;
    bool ImageValid = false;
    // Item time at the left edge of the view, seconds.
    double DrawOffset = 0.0;
    QRect DrawRect;
    QRect WaveformRect;
    int LastPaintPositionX = 0;
    int PreviousItemIndex = -1;
    bool HaveTempPosition = false;
    double TempPosition = 0.0;
    TCuePositionType TempPositionType = ptCueIn;
    double TempOffset = 0.0;
    bool TempOffsetUsed = false;
    TRef<IEnvelope> TempEnvelope;
    TRef<IEnvelopePoint> TempEnvelopePoint;
    // -1.0: no pending padding.
    double TempPadding = -1.0;
    TRef<IEnvelopePoint> OriginalTempEnvelopePoint;
};

class TMultiWaveformEditor : public QWidget
{
public:
    using TNotifyEvent = std::function<void(QObject* iSender)>;
    using TPlaylistEvent = std::function<void(QObject* iSender, IPlaylist* iPlaylist)>;

    TMultiWaveformEditor(QWidget* iOwner, IInstanceData* iInstance);
    ~TMultiWaveformEditor() override;

    IPlaylist* GetPlaylist() const { return fPlaylist.Get(); }
    // Raises "Cannot handle item %s" for an item or entry that cannot be
    // cued (no rows are left then); in wemMultiPlaylist the playlist must
    // be a multi-playlist (EAssertionFailed).
    void SetPlaylist(IPlaylist* iPlaylist);
    TWaveformEditorMode GetMode() const { return fMode; }
    // Set it before the playlist.
    void SetMode(TWaveformEditorMode iValue) { fMode = iValue; }
    int GetItemIndex() const { return fItemIndex; }
    void SetItemIndex(int iValue);
    const std::vector<std::unique_ptr<TWaveformInfo>>& Info() const { return fInfo; }
    int GetVerticalZoom() const { return fVerticalZoom; }
    // Clamped to -2 .. 4: rows Round(100 x 2^zoom) pixels high.
    void SetVerticalZoom(int iValue);
    TWaveformOptions GetOptions() const { return fOptions; }
    bool PaddingAllowed() const { return fPaddingAllowed; }
    int PaddingThreshold() const { return fPaddingThreshold; }

    void ZoomIn(int iRefPoint);
    void ZoomOut(int iRefPoint);
    void ZoomOutFull();
    // iLeft and iRange in seconds; nothing for a zero range.
    void ZoomTo(double iLeft, double iRange);

    void InvalidateItemData(int iIndex);
    void InvalidateData();
    void InvalidateImages();
    void LoadDefaultSkin();
    void LoadSkin(ISkinManager* iSkinManager);
    TWaveformSkin& Skin(int iLevel) { return *fSkin.at(std::size_t(iLevel)); }

    int TimeToX(double iTime) const;
    double XToTime(int iX) const;
    void SetOffset(qint64 iValue);
    int Offset() const { return fOffset; }
    double Resolution() const { return fResolution; }
    double TotalDuration() const { return fTotalDuration; }
    int TotalWidth() const { return fTotalWidth; }
    double FirstCueIn() const { return fFirstCueIn; }
    int RowHeight(const TWaveformInfo& iInfo) const;
    int WaveformTotalHeight() const { return fWaveformTotalHeight; }
    int WaveformAreaHeight() const { return fWaveformAreaHeight; }
    int VScrollOffset() const { return fVScrollOffset; }
    QRect TitleRect() const { return fTitleRect; }
    QRect TimelineRect() const { return fTimelineRect; }
    QScrollBar* HorizontalScrollBar() const { return fHScrollBar; }
    QScrollBar* VerticalScrollBar() const { return fVScrollBar; }

    // The host's play position on the axis (-1 without one).
    double GetPlaybackPosition() const;
    void SeekTo(double iTime);

    // Places the rows on the axis (see the header comment).
    void UpdatePositions();
    void UpdateAreas();

    // What lies under a point of the client area.
    TWaveformHitInfo HitTest(int iX, int iY) const;
    // The context menu, prepared for iHit (enables and hides its entries);
    // its commands act on that hit.
    void HandlePopup(const TWaveformHitInfo& iHit);
    QMenu* PopupMenu() const { return fPopupMenu; }
    // iRamp 0 .. 2 for the ramps 1 .. 3.
    QAction* SnapToAction(int iRamp) const { return fMISnapTo.at(std::size_t(iRamp)); }
    QAction* RampOverlayAction(int iRamp) const { return fMIRampOverlay.at(std::size_t(iRamp)); }
    QAction* ResetVolumeEnvelopeAction() const { return fMIResetVolumeEnvelope; }
    // The "Effects" submenu: the file effect classes by category.
    QMenu* EffectsMenu() const { return fMIEffects; }
    // The right-clicked item's padding or start-next so that the next item's
    // ramp point meets its end.
    void SnapToRamp(int iRamp);
    // The right-clicked item starts under the previous one's end at -6 dB
    // and reaches full level around its ramp point.
    void RampOverlay(int iRamp);
    void ResetVolumeEnvelope();
    // Runs effect class iIndex over the right-clicked item's recording held
    // in memory ("ram:" items), after its settings dialog; the preview is
    // rebuilt (OnReloadSource).
    void RunEffect(int iIndex);
    // Shows an effect's settings before it runs; false cancels. Empty: the
    // framework's dialog for a new object.
    std::function<bool(IFileDSPPlugin* iEffect)> OnConfigureEffect;

    TNotifyEvent OnChange;
    TPlaylistEvent OnOpenPlaylist;
    TGetTimeValueEvent OnGetPosition;
    TSetTimeValueEvent OnSetPosition;
    TNotifyEvent OnAfterOperation;
    TNotifyEvent OnReloadSource;

protected:
    void paintEvent(QPaintEvent* iEvent) override;
    void resizeEvent(QResizeEvent* iEvent) override;
    void timerEvent(QTimerEvent* iEvent) override;
    void focusInEvent(QFocusEvent* iEvent) override;
    void focusOutEvent(QFocusEvent* iEvent) override;
    void mousePressEvent(QMouseEvent* iEvent) override;
    void mouseMoveEvent(QMouseEvent* iEvent) override;
    void mouseReleaseEvent(QMouseEvent* iEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* iEvent) override;
    void wheelEvent(QWheelEvent* iEvent) override;
    void keyPressEvent(QKeyEvent* iEvent) override;
    void keyReleaseEvent(QKeyEvent* iEvent) override;
    void contextMenuEvent(QContextMenuEvent* iEvent) override;
    // Cue marker drags, ahead of the playlist drop target.
    bool eventFilter(QObject* iWatched, QEvent* iEvent) override;

private:
    void BuildPopupMenu();
    void PointerMoved(int iX, int iY, Qt::KeyboardModifiers iModifiers);
    void DragItem(std::size_t iIndex, double iDelta, Qt::KeyboardModifiers iModifiers);
    void DoAfterOperation();
    void DropTempEnvelope(TWaveformInfo& iInfo);
    void UpdateCursor(int iX, int iY);
    TWaveformInfo* Row(int iIndex) const;
    bool HandleCueMarkerDrag(QEvent* iEvent);

    void HandleMessage(const TMessageRec& iMessage);
    void ClearInfos();
    void BuildRows(IPlaylist* iPlaylist);
    TWaveformInfo& AddRow(IPlaylistItem* iItem, TWaveformInfoRole iRole, int iLevel);
    void SetRowPosition(TWaveformInfo& iInfo, double iPosition);
    double MixPoint(const TWaveformInfo& iInfo) const;
    double Padding(const TWaveformInfo& iInfo) const;
    void UpdateScrollBars();
    void HorizontalScrolled(int iValue);
    void VerticalScrolled(int iValue);
    void AfterZoom();
    void Zoom(double iFactor, int iRefPoint);
    // The columns of the view an item's row draws: its extent and a margin.
    std::pair<int, int> ItemColumns(const TWaveformInfo& iInfo) const;
    void UpdatePeakData(std::size_t iIndex);
    void RenderItemImage(std::size_t iIndex);
    void RenderTitleImage();
    void UpdateIncompleteTimer();
    void ReadPaddingAllowed();
    void Observe(IInterface* iObject, bool iOn);
    int ScrollBarExtent() const;
    void ResetSkin(int iIndex);

    IInstanceData* const fInstance;
    TRef<ISkinManager> fSkinManager;
    int fItemIndex = -1;
    TRef<IPlaylist> fPlaylist;
    TRef<IMultiPlaylist> fMultiPlaylist;
    std::array<std::unique_ptr<TWaveformSkin>, 2> fSkin;
    double fFirstCueIn = 0.0;
    std::vector<std::unique_ptr<TWaveformInfo>> fInfo;
    std::unique_ptr<TVCLMessageQueue> fMessageQueue;
    bool fReleasing = false;
    double fResolution = 1.0;
    int fPaddingThreshold = 16;
    double fTotalDuration = 0.0;
    int fTotalWidth = 0;
    int fOffset = 0;
    double fCurrentPlaybackPosition = -1.0;
    TWaveformEditorMode fMode = wemPlaylistExpanded;
    TWaveformOptions fOptions = cDefaultMultiWaveformOptions;
    bool fPaddingAllowed = false;
    TWaveformTimelineBitmap fTimelineImage;
    QRect fTimelineRect;
    bool fTimelineImageValid = false;
    QImage fTitleImage;
    QRect fTitleRect;
    bool fTitleImageValid = false;
    int fWaveformAreaHeight = 0;
    int fWaveformAreaOffset = 0;
    int fWaveformTotalHeight = 0;
    int fVScrollOffset = 0;
    int fVerticalZoom = 0;
    QImage fDoubleBuffer;
    int fLastWidth = 0;
    int fLastPaintPositionX = -1;
    TPlaylistDropTarget* fDropTarget = nullptr;
    QScrollBar* fHScrollBar = nullptr;
    QScrollBar* fVScrollBar = nullptr;
    bool fSettingScrollBars = false;
    TWaveformHitInfo fHitInfo;
    TWaveformHitInfo fPopupHitInfo;
    bool fMouseMovedWhileDown = false;
    bool fMouseDown = false;
    Qt::KeyboardModifiers fMouseDownShiftState;
    int fLastMouseX = 0;
    int fLastMouseY = 0;
    QMenu* fPopupMenu = nullptr;
    std::array<QAction*, 3> fMISnapTo{};
    std::array<QAction*, 3> fMIRampOverlay{};
    QAction* fMIResetVolumeEnvelope = nullptr;
    QMenu* fMIEffects = nullptr;
    QList<TRef<IFactoryClass>> fEffectClasses;
    TRef<IPlaylistItem> fPopupNextItem;
    double fLastDragPosition = 0.0;
    // A cue marker drag is over the control; its point was shown on the row.
    bool fCueMarkerDrag = false;
    bool fCueMarkerShown = false;
    // Timer 1: the play position; timer 2: repaints while peaks are missing.
    QBasicTimer fPositionTimer;
    QBasicTimer fIncompleteTimer;
};
