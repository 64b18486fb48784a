#pragma once

// TWaveformDisplay: the waveform of one playlist item, with the timeline
// under it and a horizontal scroll bar, on which the user edits the item's
// cue points, cue data items and volume envelope with the mouse. It sits in
// the cue editor, the voice-track recorder and the playout's panels.
//
// Peaks come from the item's peak analyzer (the factory's
// CreatePeakAnalyzer), one value per pixel column of the zoomed window, and
// arrive in the background: while some are missing a busy indicator turns
// and the control repaints every 50 ms; MSG_DATA_READY asks again. Zoom
// levels run from 1 (the whole item fills the width) to cMaxWaveformZoom,
// doubled and halved at a reference column, whose time stays under it. The
// scroll offset is in pixels of the zoomed width Width x zoom level and
// runs from 0 to (zoom level - 1) x Width, so the item's last column can be
// brought into view.
//
// Two validity flags drive all work: the data (peaks, offset in seconds,
// resolution) and the rendered image. A mouse gesture keeps its state in
// the control (a temporary cue position, a clone of the envelope) and
// writes to the item on release; with woLiveUpdate a dragged cue point is
// written while it moves. The host learns of clicks through its events:
// OnGetPosition (its player's position, below 0 for none), OnSetPosition
// (seek), OnSelectCueMarker, OnSelectCueDataItem.
//
// A cue marker list (ICueMarkerDragSource) may be dragged onto the
// control: the point shows where the pointer is and is set on the drop,
// at the last position shown (Qt sends no leave before a drop).
//
// GUI thread only; the item and the analyzer post their messages to the
// control's GUI-thread queue from any thread. The control reads the item
// when it is set, when it announces a change and after the control's own
// edits; painting, the position timer and hit tests use that copy, so a
// playlist the playout holds never stops the GUI thread.

#include "Classes/Messaging/KestrovaTypes.h"
#include "GUI/KestrovaGUITypes.h"
#include "GUI/Waveform/WaveformDisplayTypes.h"
#include "GUI/Waveform/WaveformDrawing.h"
#include "GUI/Waveform/WaveformSkin.h"
#include "GUI/Waveform/WaveformTimelineBitmap.h"

#include <QBasicTimer>
#include <QImage>
#include <QRect>
#include <QWidget>

#include <memory>
#include <vector>

class IEnvelope;
class IEnvelopePoint;
class IInstanceData;
class IPeakAnalyzer;
class IPlaylistItem;
class ISkinManager;
class QAction;
class QMenu;
class QScrollBar;
class TVCLMessageQueue;

inline constexpr int cMaxWaveformZoom = 4096;

// woCurrentPositionLine, woCueData, woCueDataLabel, woCueDataPosition,
// woFadeEnvelope, woVolumeEnvelope, woTimeline, woScrollbar,
// woMouseNavigation: the mask 0x3774.
inline constexpr TWaveformOptions cDefaultWaveformOptions =
    TWaveformOptions{woCurrentPositionLine, woCueData,        woCueDataLabel, woCueDataPosition, woFadeEnvelope,
                     woVolumeEnvelope,      woTimeline,       woScrollbar,    woMouseNavigation};

class TWaveformDisplay : public QWidget
{
public:
    TWaveformDisplay(QWidget* iOwner, IInstanceData* iInstance);
    ~TWaveformDisplay() override;

    IInstanceData* Instance() const { return fInstance; }

    IPlaylistItem* GetItem() const { return fItem.Get(); }
    // A new item (or none) shows from the start at zoom level 1; the gesture
    // in progress and the analyzer of the old item are dropped.
    void SetItem(IPlaylistItem* iItem);
    TWaveformOptions GetOptions() const { return fOptions; }
    void SetOptions(TWaveformOptions iValue);
    // The skin the control draws with: hosts lay their own sections over
    // it (LoadSkin raises OnChange, which repaints).
    TWaveformSkin& Skin() { return *fSkin; }

    // Zoom at the column iRefPoint (below 0: the middle), keeping its time
    // under it; nothing without an item, at the largest level (zoom in) or
    // at level 1 (zoom out).
    void ZoomIn(int iRefPoint);
    void ZoomOut(int iRefPoint);
    void ZoomOutFull();
    // Shows iRange seconds from iLeft: level Round(duration / iRange)
    // within 1 .. cMaxWaveformZoom; nothing without an item of positive
    // duration.
    void ZoomTo(double iLeft, double iRange);
    int ZoomLevel() const { return fZoomLevel; }
    int Offset() const { return fOffset; }
    // Pixels a second of the last peak fetch.
    double Resolution() const { return fResolution; }

    // Drops the item's stored peaks and analyses them again.
    void ReloadWaveform();
    void ReleasePeakAnalyzer();

    // duration x (x + offset) / (Width x zoom level); 0 without an item.
    double XToTime(int iX) const;
    // Trunc(t / duration x Width x zoom level - offset); -1 without an
    // item, without a positive duration or for a time past the end.
    int TimeToX(double iTime) const;
    // What is at (iX, iY).
    TWaveformHitInfo HitTest(int iX, int iY) const;

    QRect WaveformRect() const { return fWaveformRect; }
    QRect TimelineRect() const { return fTimelineRect; }
    QScrollBar* ScrollBar() const { return fScrollBar; }
    QMenu* PopupMenu() const { return fPopupMenu; }
    // The analyzer has not delivered every peak of the last fetch.
    bool HasIncompleteData() const { return fIncompleteData; }
    // The peaks of the last fetch, one per column.
    const std::vector<float>& PeakData() const { return fPeakData; }
    // A cue point being dragged in the control or from a cue marker list.
    bool HasTempPosition() const { return fHaveTempPosition; }
    double TempPosition() const { return fTempPosition; }

    TSelectCueMarkerEvent OnSelectCueMarker;
    TSelectCueDataItemEvent OnSelectCueDataItem;
    TGetTimeValueEvent OnGetPosition;
    TSetTimeValueEvent OnSetPosition;

protected:
    void paintEvent(QPaintEvent* iEvent) override;
    void resizeEvent(QResizeEvent* iEvent) override;
    void showEvent(QShowEvent* iEvent) override;
    void timerEvent(QTimerEvent* iEvent) override;
    void focusInEvent(QFocusEvent* iEvent) override;
    void focusOutEvent(QFocusEvent* iEvent) override;
    void mousePressEvent(QMouseEvent* iEvent) override;
    void mouseMoveEvent(QMouseEvent* iEvent) override;
    void mouseReleaseEvent(QMouseEvent* iEvent) override;
    void wheelEvent(QWheelEvent* iEvent) override;
    void contextMenuEvent(QContextMenuEvent* iEvent) override;
    void dragEnterEvent(QDragEnterEvent* iEvent) override;
    void dragMoveEvent(QDragMoveEvent* iEvent) override;
    void dragLeaveEvent(QDragLeaveEvent* iEvent) override;
    void dropEvent(QDropEvent* iEvent) override;

private:
    void HandleMessage(const TMessageRec& iMessage);
    // Reads the item again (its lock is taken here only, never by a paint).
    void RefreshItem();
    void SkinChanged();
    void InvalidateData();
    void InvalidateImage();
    void SetOffset(int iValue);
    // The column of iTime in the whole zoomed width.
    qint64 AbsoluteX(double iTime) const;
    void Zoom(int iLevel, int iRefPoint);
    void UpdateLayout();
    void UpdateScrollBar();
    void ScrollTo(int iValue);
    void UpdatePeakData();
    void UpdateImage();
    void UpdatePositionTimer();
    void ClearTempPosition();
    void DropTempEnvelope();
    double Duration() const;
    bool IsReadOnly() const { return fOptions.Contains(woReadOnly); }
    void UpdateCursor(int iX, int iY);
    void SetCuePosition(TCuePositionType iType, double iValue);
    // The cue marker list a drag comes from, when it carries a kind.
    bool AcceptCueMarkerDrag(QDropEvent* iEvent);
    // Shows the dragged point under the pointer.
    void ShowDragPosition(QDragMoveEvent* iEvent);
    void ResetVolumeEnvelope();

    IInstanceData* const fInstance;
    std::unique_ptr<TVCLMessageQueue> fMessageQueue;
    TRef<ISkinManager> fSkinManager;

    TRef<IPlaylistItem> fItem;
    TWaveformItemSnapshot fItemSnapshot;
    TRef<IPeakAnalyzer> fPeakAnalyzer;
    std::vector<float> fPeakData;

    int fZoomLevel = 1;
    int fOffset = 0;
    double fOffsetTV = 0.0;
    double fResolution = 0.0;

    int fLastPaintPositionX = -1;

    TWaveformHitInfo fHitInfo;
    bool fMouseMovedWhileDown = false;
    bool fMouseDown = false;

    bool fIncompleteData = false;

    QImage fImage;
    QImage fDoubleBuffer;
    TWaveformTimelineBitmap fTimelineImage;
    QRect fWaveformRect;
    QRect fTimelineRect;

    TWaveformOptions fOptions = cDefaultWaveformOptions;
    std::unique_ptr<TWaveformSkin> fSkin;

    bool fDataValid = false;
    bool fImageValid = false;
    bool fPositionDragDrop = false;
    bool fHaveTempPosition = false;

    double fTempPosition = 0.0;
    TCuePositionType fTempPositionType = ptCueIn;
    double fLastDragPosition = 0.0;

    TRef<IEnvelope> fTempEnvelope;
    TRef<IEnvelopePoint> fTempEnvelopePoint;
    TRef<IEnvelopePoint> fOriginalTempEnvelopePoint;

    QMenu* fPopupMenu = nullptr;
    QAction* fMIResetVolumeEnvelope = nullptr;
    QScrollBar* fScrollBar = nullptr;
    bool fSettingScrollBar = false;

    // Timer 1: the play position; timer 2: repaints while peaks are missing.
    QBasicTimer fPositionTimer;
    QBasicTimer fIncompleteTimer;
};
