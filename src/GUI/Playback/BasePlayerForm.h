#pragma once

// TBasePlayerForm: the borderless panel that shows and drives one player:
// its name, state, time display, title and artist, the skinned progress
// bar, a level meter, a volume slider and up to eight buttons, all skinned
// per player state; an XML layout file named by the skin can rearrange it.
// TOrdinaryPlayerForm derives from it for the players of a playlist.
//
// Reading: the 100 ms timer takes the player's published snapshot (state,
// PFL, the frame heard) and the position of the PFL source control, never
// the player's lock; the item's details (title, artist, cue points, colour,
// sources) come from the details the player published with its snapshot,
// taken again whenever the player reports a change or loads another item.
// Painting draws only what was read. Buttons run their command inside one
// update of the player.
//
// Mouse: a left press on the texts, panels or an XML layout's containers
// runs the click command (not with Shift) or, on the time display, steps
// the display mode. With poDragging and an item loaded the press waits:
// its release is the click, a move of the start-drag distance drags the
// item out (TPlayerDragPanel, a copy in a new playlist).
//
// The waveform strip (woVisible) is the waveform display of the loaded item
// (TWaveformDisplay, with the panel's waveform options; it seeks the
// player's source with woSeeking); a plain slider stands in for the volume
// fader until the item editor's fader exists; the cue editor in PFL opens
// then too.
//
// The buttons keep the skin's size ("ButtonSize") in one row where the
// panel is wide enough; a narrower panel wraps them into rows of smaller
// buttons (never below cMinButtonSize unless one column is left), and the
// panel's optimal height follows. A disabled button's hint says why when
// the subclass knows (DisabledButtonReason).
//
// Configuration: category "gui", the subclass's section (options, button
// set, display mode, time formats, click command); "General"/"RampSeparator".
// Skin: the subclass's sections merged in order.
//
// GUI thread only.

#include "Classes/Config/FontConfig.h"
#include "Foundation/Interface.h"
#include "GUI/Controls/ProgressBar.h"
#include "GUI/KestrovaGUITypes.h"
#include "GUI/Playback/PlayerDisplay.h"
#include "GUI/Windows/BaseInstanceForm.h"

#include <QHash>
#include <QLabel>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

class IAudioSource;
struct TPlaylistDropInfo;
class TPlaylistDropTarget;
class IPlayerControl;
class ISourceControl;
class TVolumeFader;
class QTimer;
class TALButtonSkin;
class TALGraphicButtonEx;
class TPeakmeter;
class TWaveformDisplay;
class TPlayerDragPanel;

// The defaults a subclass gives before the panel reads its configuration.
struct TPlayerFormPresets
{
    QString ConfigSection;
    QStringList SkinSections;
    TPlayerOptions Options;
    TPlayerButtons UsedButtons;
    TWaveformOptions WaveformOptions;
};

class TBasePlayerForm : public TBaseInstanceForm
{
    KV_CLASS(TBasePlayerForm, TBaseInstanceForm)

public:
    static constexpr int cDefaultButtonSize = 38;
    static constexpr int cMinButtonSize = 20;
    static constexpr int cDefaultWaveformHeight = 40;

    TBasePlayerForm(QWidget* iOwner, IPlayerControl* iPlayerControl, IInterface* iContext, IInstanceData* iInstance,
                    const TPlayerFormPresets& iPresets);
    ~TBasePlayerForm() override;

    IPlayerControl* GetPlayerControl() const { return fPlayerControl.Get(); }
    QString GetConfigSection() const { return fConfigSection; }
    TPlayerOptions GetOptions() const { return fSettings.Options; }
    void SetOptions(TPlayerOptions iValue);
    TProgressBarOptions GetProgressBarOptions() const { return fProgressBarOptions; }
    void SetProgressBarOptions(TProgressBarOptions iValue);
    TWaveformOptions GetWaveformOptions() const { return fWaveformOptions; }
    void SetWaveformOptions(TWaveformOptions iValue);
    TPlayerButtons GetUsedButtons() const { return fUsedButtons; }
    TPlayerButtons GetActiveButtons() const { return fActiveButtons; }
    TPlayerButtons GetEnabledButtons() const { return fEnabledButtons; }
    TPlayerDisplayMode GetDisplayMode() const { return fSettings.DisplayMode; }
    TPlayerCommand GetClickCommand() const { return fClickCommand; }
    const TPlayerDisplaySettings& GetDisplaySettings() const { return fSettings; }
    int GetOptimalHeight() const;
    int GetProgressBarMargin() const { return fProgressBarMargin; }
    int GetWaveformMargin() const { return fWaveformMargin; }
    // The height the panel would ask for at iWidth (its buttons' rows there).
    int GetOptimalHeightForWidth(int iWidth) const;
    bool HasCustomLayout() const { return fCustomLayout; }

    // What the panel shows now.
    QString GetStateText() const { return fStateText; }
    QString GetTitleText() const { return fTitleText; }
    QString GetArtistText() const { return fArtistText; }
    QString GetTimeText() const { return fTimeText; }
    QString GetCaptionText() const { return fCaption; }
    TColor GetCurrentBackgroundColor() const { return fBackgroundColor; }
    TColor GetStateColor(TPlayerState iState) const { return fColors.at(std::size_t(iState)); }
    TALGraphicButtonEx* GetButton(TPlayerButton iButton) const { return fButtons[iButton]; }
    QWidget* GetNamedControl(const QString& iName) const { return fNamedControls.value(iName); }
    QWidget* GetMainPanel() const { return fMainPanel; }
    QWidget* GetInnerPanel() const { return fInnerPanel; }
    TVolumeFader* GetVolumeFader() const { return fVolumeFader; }
    TWaveformDisplay* GetWaveform() const { return fWaveform; }

    // The whole refresh: item details under the player's read lock, then
    // the display.
    void UpdateControls();
    // The timer's work.
    void TimerTick();
    // A press of a button (what the left mouse button going down does).
    void PressButton(TPlayerButton iButton);
    // A left press on the texts or background; iOnTime: inside the time display.
    void PanelPressed(Qt::KeyboardModifiers iModifiers, bool iOnTime, bool iDoubleClick = false);
    // The drag source of the loaded item (option poDragging).
    TPlayerDragPanel* GetDragPanel() const { return fDragPanel.get(); }

    std::function<void(TBasePlayerForm*)> OnAppearanceChanged;

protected:
    // The virtual operations of the subclass.
    virtual TColor GetBackgroundColor(const TPlayerDisplayInput& iInput) const;
    virtual QString GetStateText(const TPlayerDisplayInput& iInput) const;
    virtual TPlayerButtons UpdateActiveButtons(const TPlayerDisplayInput& iInput) const;
    virtual TPlayerButtons UpdateEnabledButtons(const TPlayerDisplayInput& iInput) const;
    // Why a disabled button does nothing, for its hint; empty: no reason given.
    virtual QString DisabledButtonReason(TPlayerButton iButton, const TPlayerDisplayInput& iInput) const;
    virtual bool CanDropItems(const TPlaylistDropInfo& iInfo) const;
    virtual void DropItems(const TPlaylistDropInfo& iInfo);

    void DoProcessMessage(const TMessageRec& iMessage) override;
    void LoadSkin() override;
    void resizeEvent(QResizeEvent* iEvent) override;
    void FireAppearanceChanged();
    // The options only: the bar's visibility stays as it is.
    void SetProgressBarOptionsDirect(TProgressBarOptions iValue);

private:
    class TStatusLine;
    class TProgressBarBox;
    struct TItemDetails;

    void CreateControls();
    void CreateButtons();
    struct TButtonRows
    {
        int Rows = 1;
        int Side = 0;
        int Height() const { return Rows * Side + (Rows - 1); }
    };
    // How iCount buttons sit in a button panel iWidth wide.
    TButtonRows ButtonRows(int iCount, int iWidth) const;
    // Places the buttons in a panel iWidth wide (see the header comment).
    void ArrangeButtons(int iWidth);
    void UpdateWaveform(const TPlayerDisplayInput& iInput);
    void ApplyXMLLayout(const QString& iFilename);
    void ReadItemDetails();
    TPlayerDisplayInput ReadDisplayInput() const;
    void ApplyDisplay(const TPlayerDisplayInput& iInput, bool iTitleChanged);
    void ApplyFonts(TPlayerState iState);
    void RestackPanels();
    // The skin's space above a panel of the lower stack.
    int TopMargin(const QWidget* iPanel) const;
    void PaintStatus(QPainter& iPainter, const QRect& iRect);
    // Drags the loaded item out of the panel (a copy in a new playlist).
    void StartDrag();

    TRef<IPlayerControl> fPlayerControl;
    QString fConfigSection;
    QStringList fSkinSections;
    TPlayerDisplaySettings fSettings;
    TProgressBarOptions fProgressBarOptions;
    TWaveformOptions fWaveformOptions;
    TPlayerButtons fUsedButtons;
    TPlayerButtons fActiveButtons;
    TPlayerButtons fEnabledButtons;
    TPlayerCommand fClickCommand = pcNone;
    TPlayerStateColors fColors{};
    std::array<std::array<TFontConfig, 17>, 5> fFonts;
    int fStatusHeightAdjustment = 2;
    int fButtonSize = cDefaultButtonSize;
    // The skin's space above the progress bar and above the waveform.
    int fProgressBarMargin = 0;
    int fWaveformMargin = 0;
    // The side of the buttons as last arranged (0: to be arranged anew).
    int fButtonSide = 0;
    bool fButtonRowsChanged = false;
    TProgressBarSkin fProgressBarSkin;
    std::array<std::unique_ptr<TALButtonSkin>, 8> fButtonSkins;
    std::array<TALGraphicButtonEx*, 8> fButtons{};
    QWidget* fMainPanel = nullptr;
    QWidget* fInnerPanel = nullptr;
    QLabel* fTitleLabel = nullptr;
    QLabel* fArtistLabel = nullptr;
    QLabel* fNameLabel = nullptr;
    QLabel* fStateLabel = nullptr;
    QLabel* fTimeLabel = nullptr;
    TStatusLine* fStatusLine = nullptr;
    QWidget* fWaveformPanel = nullptr;
    TProgressBarBox* fProgressBar = nullptr;
    QWidget* fButtonPanel = nullptr;
    QWidget* fPeakmeterPanel = nullptr;
    QWidget* fVolumePanel = nullptr;
    TPeakmeter* fPeakmeter = nullptr;
    TWaveformDisplay* fWaveform = nullptr;
    TVolumeFader* fVolumeFader = nullptr;
    QTimer* fTimer = nullptr;
    TPlaylistDropTarget* fDropTarget = nullptr;
    std::unique_ptr<TPlayerDragPanel> fDragPanel;
    // A press with dragging allowed: a click on release, a drag on a move.
    bool fDragPending = false;
    QPoint fPressPosition;
    QHash<QString, QWidget*> fNamedControls;
    QString fCustomLayoutFile;
    bool fCustomLayout = false;
    int fCustomHeight = 0;
    QRect fTimeRect;

    // Read under the player's lock when the item changes.
    std::unique_ptr<TItemDetails> fItem;
    TProgressBarValues fProgressValues;
    TPlayerState fDisplayState = psEmpty;
    QString fCaption;
    QString fStateText;
    QString fTitleText;
    QString fArtistText;
    QString fTimeText;
    QString fLastDynamicTitle;
    TColor fBackgroundColor = clNone;
};
