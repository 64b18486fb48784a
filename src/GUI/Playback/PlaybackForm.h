#pragma once

// TPlaybackForm: the panel of one playlist inside the on-air window. A
// control bar at the top (or bottom) with the automation and transport
// buttons, the count and duration box and the next-event box; an edit bar
// that edits the single selected item in place; and the playlist view,
// which fills the rest (GetViewHost; the view reports its selection through
// ViewSelectionChanged). The player panels are separate forms.
//
// State comes from the playback control's getters on its change messages
// (the timer reads the playlist's counts once a second, not at its own
// rate); buttons hand their commands to it. The waveform strip below
// the edit bar stays hidden until the item editor's waveform display
// exists, and the next-event box does not open the event scheduler yet.
//
// Configuration: category "gui", section "ControlBar" + the playlist index,
// one on/off key per TControlBarOption. Skin: "PlaylistToolbar", then
// "PlaylistToolbar" + the playlist index, into the control bar and, under
// each edit-bar button's key, into its skin.
//
// GUI thread only.

#include "Foundation/DateTimeTools.h"
#include "Foundation/Interface.h"
#include "GUI/Controls/ALButtonToolbar.h"
#include "GUI/KestrovaGUITypes.h"
#include "GUI/Playback/PlaybackFormTypes.h"
#include "GUI/PlaybackEditBarButton.h"
#include "GUI/Windows/BaseInstanceForm.h"

#include <QDeadlineTimer>
#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class IEventList;
class IPlaybackControl;
class IPlaylist;
class IPlaylistItem;
class IPlaylistItemMetadata;
class IPlayoutEngine;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QTimeEdit;
class TWaveformDisplay;
class QTimer;

template <>
TToolbarAttributes ToolbarAttributesOf<TControlBarButton2>();

// {Visible, SeparateAutomationButtons, AssistNextButton, AutomationFlash,
// ShowEvents, ShowDuration, ShowEditButton}.
TControlBarOptions DefaultControlBarOptions();
TControlBarOptions ReadControlBarOptions(IInstanceData* iInstance, int iIndex);

// What the count and duration box shows.
struct TCountBoxInput
{
    TDurationButtonType Type = dbtEndTime;
    // The view's selection: with 2 or more the box shows it instead.
    int SelectedCount = 0;
    double SelectedDuration = 0.0;
    int RemainingCount = 0;
    int Count = 0;
    // Seconds.
    double EffectiveDuration = 0.0;
    // -1: not known.
    TDateTime EndTime{-1.0};
    TDateTime Now;
};
struct TCountBoxText
{
    QString Text;
    QString Hint;
};
TCountBoxText CountBoxText(const TCountBoxInput& iInput);
// "E  " + the next event's time (long time format), "E  --:--:--" without one.
QString NextEventText(const IEventList* iEvents);
// Whether the AUTO button shows active at iTickMs.
bool AutoButtonActive(bool iAutomation, bool iFlash, bool iAutomationPlaying, qint64 iTickMs);

class TPlaybackForm : public TBaseInstanceForm
{
    KV_CLASS(TPlaybackForm, TBaseInstanceForm)

public:
    TPlaybackForm(QWidget* iOwner, IPlaybackControl* iPlaybackControl, IInterface* iContext,
                  IInstanceData* iInstance);
    ~TPlaybackForm() override;

    IPlaybackControl* GetPlaybackControl() const { return fPlaybackControl.Get(); }
    int GetIndex() const { return fIndex; }
    TControlBarOptions GetControlBarOptions() const { return fControlBarOptions; }
    TALButtonToolbarController<TControlBarButton2>& GetControlBar() { return *fControlBar; }
    TDurationButtonType GetDurationButtonType() const { return fDurationButtonType; }
    QWidget* GetControlBarPanel() const { return fControlBarPanel; }
    // Where the playlist view goes.
    QWidget* GetViewHost() const { return fViewHost; }
    QWidget* GetEditBar() const { return fEditBar; }
    // The strip below the edit bar with the edited item's waveform.
    QWidget* GetWaveformPanel() const { return fWaveformPanel; }
    TWaveformDisplay* GetWaveformDisplay() const { return fWaveformDisplay; }
    bool IsEditBarShown() const;
    IPlaylistItem* GetEditItem() const { return fEditItem.Get(); }
    IPlaylistItem* GetMoveItem() const { return fMoveItem.Get(); }
    TALGraphicButtonEx* GetEditBarButton(TEditBarButton iButton) const { return fEditBarButtons[iButton]; }
    QTimeEdit* GetFixTimeEdit() const { return fFixTimeEdit; }
    QTimeEdit* GetDurationEdit() const { return fDurationEdit; }
    QPlainTextEdit* GetCommentEdit() const { return fCommentEdit; }
    QLineEdit* GetEndTypeEdit() const { return fEndTypeEdit; }

    // The engine whose event list the next-event box shows; by default the
    // playout module's.
    void SetEngine(IPlayoutEngine* iEngine);
    // The milliseconds the AUTO flash follows (default: the steady clock).
    void SetTickCount(std::function<qint64()> iTickCount) { fTickCount = std::move(iTickCount); }

    // The view's selection changed (iByView: by the user, not by a sync).
    void ViewSelectionChanged(const QList<TRef<IPlaylistItem>>& iSelection, bool iByView = true);
    std::function<void(TPlaybackForm*)> OnSelectionChange;

    // What a press on the button does (also the control bar's click).
    void ControlBarButtonClick(TControlBarButton2 iButton, Qt::KeyboardModifiers iShift);
    void UpdateControlBar();
    void UpdateCountBox();
    void UpdateNextEvent();
    // The timer's work: flash, count box, next event.
    void TimerTick();
    // A NEXT through automation waits for its start before assist mode returns.
    bool IsAssistNextPending() const;
    static constexpr int cAssistNextTimeoutMs = 3000;

protected:
    void DoProcessMessage(const TMessageRec& iMessage) override;
    void LoadSkin() override;

private:
    void CreateEditBar();
    void UpdateAutoButton();
    // After a NEXT through automation in assist mode: automation off again
    // once the step started an item or its time is up.
    void CheckAssistNext();
    // The playlist's counts and times, read under its lock.
    void RefreshPlaylistCounts();
    void UpdateSelection(bool iByView);
    void SetEditItem(IPlaylistItem* iItem, IPlaylistItemMetadata* iMetadata, IInterface* iParent);
    void LoadEditItem();
    void MoveItem(bool iUp);
    void ToggleEditBar();
    void ApplyEditBarSkins();
    TRef<IPlaylist> Playlist() const;

    TRef<IPlaybackControl> fPlaybackControl;
    int fIndex = 0;
    TRef<IPlayoutEngine> fEngine;
    TControlBarOptions fControlBarOptions;
    QWidget* fControlBarPanel = nullptr;
    QWidget* fToolbarPanel = nullptr;
    QWidget* fMainPanel = nullptr;
    QWidget* fEditBar = nullptr;
    QWidget* fWaveformPanel = nullptr;
    TWaveformDisplay* fWaveformDisplay = nullptr;
    QWidget* fViewHost = nullptr;
    std::unique_ptr<TALButtonToolbarController<TControlBarButton2>> fControlBar;
    std::array<TALGraphicButtonEx*, 4> fEditBarButtons{};
    std::array<std::unique_ptr<TALButtonSkin>, 4> fEditBarButtonSkins;
    QTimeEdit* fFixTimeEdit = nullptr;
    QTimeEdit* fDurationEdit = nullptr;
    QPlainTextEdit* fCommentEdit = nullptr;
    QLineEdit* fEndTypeEdit = nullptr;
    QMenu* fTimingMenu = nullptr;
    QTimer* fTimer = nullptr;
    TRef<IPlaylistItem> fEditItem;
    TRef<IPlaylistItemMetadata> fEditMetadata;
    IInterface* fEditItemParent = nullptr;
    TRef<IPlaylistItem> fMoveItem;
    QList<TRef<IPlaylistItem>> fSelection;
    // The selection's effective playback duration, seconds.
    double fSelectedDuration = 0.0;
    TDurationButtonType fDurationButtonType = dbtEndTime;
    std::function<qint64()> fTickCount;
    bool fLoadingEditItem = false;
    bool fAutomation = false;
    bool fAutomationPlaying = false;
    TCountBoxInput fCounts;
    int fTicks = 0;
    QTimer* fAssistNextTimer = nullptr;
    QDeadlineTimer fAssistNextDeadline;
    QList<quint64> fAssistNextPlaying;
};
