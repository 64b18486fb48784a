#pragma once

// TCartPlayerForm: the borderless tile that shows one cart of the visible
// cartwall page and is clicked to play it. It shows the cart number, the
// title (or the item's icon), a status and time line, the skinned progress
// bar and, by the cartwall's options, a level meter and a volume fader; its
// colour tells the player's state under the cartwall's on-air mode. The
// page grid makes one per audio item and places it.
//
// TCartPlayerDragPanel is the tile's drag source: a drag of a cart carries
// a playlist with a copy of its playlist item.
//
// The rules the tile follows are free routines over plain values
// (CartTileCategory, CartTileLayout, CartTileStatusWords), so tests check
// them as tables.
//
// GUI thread only. Player state is read through the player's locking
// getters; the 50 ms timer runs only while the cart plays or fades.

#include "Cartwall/CartwallSkinTypes.h"
#include "Cartwall/CartwallTypes.h"
#include "Classes/Config/ColorConfig.h"
#include "Classes/Messaging/KestrovaTypes.h"
#include "Foundation/ColorTools.h"
#include "Foundation/Interface.h"
#include "GUI/KestrovaGUITypes.h"
#include "GUI/Tools/ListDragDrop.h"
#include "GUI/Windows/BaseInstanceForm.h"

#include <QImage>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class IAudioCartwallItem;
class ICartPlayerControl;
class ICartwallControl;
class ICartwallPageControl;
class IItemEditingService;
class IPlaylistItem;
class QAction;
class QMenu;
class TVolumeFader;
class TCartwallSkin;
class TPeakmeter;

// ---- the tile's rules ----

// oamOffAir counts as oamOnAir with coAutoOnAir.
TCartwallOnAirMode CartTileMode(TCartwallOnAirMode iMode, TCartwallOptions iOptions);

struct TCartTileState
{
    TCartwallOnAirMode Mode = oamOnAir;  // already through CartTileMode
    TCartwallOptions Options;
    TPlayerState State = psEmpty;
    bool Selected = false;
    // Of the current source control: past its EOF warning, and its position in seconds.
    bool AfterEOFWarning = false;
    double Position = 0;
};
// Off air: DisabledPlayer; idle: SelectedPlayer or InactivePlayer; playing
// or fading: ActivePlayer, or with coFlashEOFWarning past the warning
// FlashEOF in the even half seconds of play time.
TCartwallPlayerStateCategory CartTileCategory(const TCartTileState& iState);

struct TCartTileLayout
{
    bool ProgressBarVisible = false;
    int IndexHeight = 0;
    int TimeHeight = 0;
};
// Heights in pixels: the tile, the progress bar and the Index, Title and
// Time fonts. A tile too low for texts and bar hides the bar and gives its
// height to the bands.
TCartTileLayout CartTileLayout(int iTileHeight, int iBarHeight, int iIndexFontHeight, int iTitleFontHeight,
                               int iTimeFontHeight, bool iBarEnabled, bool iNumbered);

// "TRIGGER ", "NEXT ", "LOOP " in that order, those that apply.
QString CartTileStatusWords(bool iLoop, bool iNext, bool iTrigger);

// ---- the drag source ----

class TCartPlayerDragPanel final : public ISerializableListDragSource
{
public:
    TCartPlayerDragPanel(QObject* iControl, IInstanceData* iInstance, TRef<IPlaylistItem> iItem);

    bool HasDragData(const QUuid& iGUID) const override;
    // A new playlist holding a copy of the item; Exception "Invalid data
    // type" for any other list kind.
    TRef<ISerializableList> GetDragData(const QUuid& iGUID) override;
    int GetDragDataLevel(const ISerializableList* iParent) const override;
    const QByteArray& Token() const { return fRegistration.Token(); }

private:
    IInstanceData* const fInstance;
    TRef<IPlaylistItem> fItem;
    TDragSourceRegistration fRegistration;
};

// ---- the tile ----

class TCartPlayerForm : public TBaseInstanceForm
{
    KV_CLASS(TCartPlayerForm, TBaseInstanceForm)

public:
    // Button, accept (may be cleared to refuse the press), position in the
    // tile, modifiers.
    using TMouseDownInterceptEvent =
        std::function<void(Qt::MouseButton iButton, bool& ioAccept, const QPoint& iPosition, Qt::KeyboardModifiers)>;

    TCartPlayerForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance, TCartwallSkin* iSkin,
                    TRef<ICartPlayerControl> iPlayerControl, TRef<ICartwallPageControl> iPage,
                    TRef<ICartwallControl> iCartwallControl);
    ~TCartPlayerForm() override;

    void SetOnMouseDownIntercept(TMouseDownInterceptEvent iEvent) { fOnMouseDownIntercept = std::move(iEvent); }

    // Colour, captions, fader and meter from the current state.
    void UpdateControls();
    // The band heights from the tile's height and the fonts.
    void UpdateLayout();

    // What the tile shows (tests and accessibility).
    TCartwallPlayerStateCategory GetCategory() const { return fCategory; }
    TColor GetColor() const { return fColor; }
    bool IsDarkBackground() const { return fIsDarkBackground; }
    QString GetIndexCaption() const { return fIndexCaption; }
    QString GetTitleCaption() const { return fTitleCaption; }
    QString GetTimeCaption() const { return fTimeCaption; }
    // The text colour of the captions.
    TColor GetTextColor() const;
    bool IsProgressBarShown() const;
    bool IsPeakmeterShown() const;
    bool IsVolumeFaderShown() const;
    TVolumeFader* GetVolumeFader() const { return fVolumeFader; }
    bool IsTimerActive() const { return fTimer.isActive(); }
    // Whether the last paint of the title band showed the icon.
    bool IsIconShown() const { return fIconShown; }
    int GetIndexHeight() const { return fIndexHeight; }
    int GetTimeHeight() const { return fTimeHeight; }
    int GetIconSize() const { return fIconSize; }
    TCartPlayerDragPanel& DragPanel() const { return *fDragPanel; }
    ICartPlayerControl* PlayerControl() const { return fPlayerControl.Get(); }
    IAudioCartwallItem* Item() const { return fItem.Get(); }
    QWidget* TitleBox() const;
    QWidget* ProgressBox() const;
    // The widgets whose mouse events the tile handles (the page grid watches them too).
    QList<QWidget*> MouseWidgets() const;
    // The popup menu, rebuilt as on opening.
    QMenu* PopupMenu();
    // Whether iSource is this tile or its drag panel.
    bool IsOwnDragSource(const ISerializableListDragSource* iSource) const;
    bool IsOwnDragControl(const QObject* iControl) const;

protected:
    void DoProcessMessage(const TMessageRec& iMessage) override;
    bool eventFilter(QObject* iWatched, QEvent* iEvent) override;
    void resizeEvent(QResizeEvent* iEvent) override;

private:
    class TPaintBox;

    void ReadSettings();
    void UpdateIconSize();
    void UpdateColorAndCaptions();
    void UpdateTime();
    void SetPanelColor(TColor iColor);
    TColor Resolve(const TColorConfig& iColor) const;
    int FontHeight(TCartwallFont iFont) const;
    void PaintTitle(QPainter& iPainter);
    void PaintProgressBar(QPainter& iPainter);
    void BuildPopupMenu();
    void StartExtraPFL();
    TRef<IItemEditingService> ItemEditing() const;
    void ExecuteCommand(const QString& iCommand);
    bool IsPlayingOrFading() const;
    void HandleMouseDown(QMouseEvent& iEvent);
    void HandleMouseMove(QMouseEvent& iEvent);
    void HandleMouseUp(QObject* iWatched, QMouseEvent& iEvent);

    TCartwallSkin* const fSkin;
    TRef<ICartPlayerControl> fPlayerControl;
    TRef<IAudioCartwallItem> fItem;
    TRef<IPlaylistItem> fPlaylistItem;
    TRef<ICartwallPageControl> fPage;
    TRef<ICartwallControl> fCartwallControl;

    QWidget* fMain = nullptr;
    QWidget* fMain2 = nullptr;
    QWidget* fInner = nullptr;
    TPaintBox* fTitle = nullptr;
    TPaintBox* fProgressBar = nullptr;
    QWidget* fPeakmeterPanel = nullptr;
    TPeakmeter* fPeakmeter = nullptr;
    QWidget* fVolumeFaderPanel = nullptr;
    TVolumeFader* fVolumeFader = nullptr;
    QMenu* fPopup = nullptr;
    QAction* fPFLAction = nullptr;
    QMenu* fOptionsMenu = nullptr;
    QAction* fCartSettingsAction = nullptr;
    QAction* fCopyAction = nullptr;
    QAction* fCloseAction = nullptr;
    QAction* fItemPropertiesAction = nullptr;
    QTimer fTimer;
    std::unique_ptr<TCartPlayerDragPanel> fDragPanel;

    TProgressBarOptions fProgressBarOptions;
    QString fTimeFormatRemain;
    QString fTimeFormatRamp;
    QString fRampPrefix;
    QString fRampSeparator;

    QString fIndexCaption;
    QString fTitleCaption;
    QString fTimeCaption;
    TCartwallPlayerStateCategory fCategory = cpscInactivePlayer;
    TColor fColor = clNone;
    bool fIsDarkBackground = false;
    int fIndexHeight = 0;
    int fTimeHeight = 0;
    int fIconSize = 0;
    QImage fIcon;
    bool fIconValid = false;
    bool fIconFound = false;
    bool fIconShown = false;
    bool fLeftButtonDown = false;
    QPoint fPressPosition;
    TMouseDownInterceptEvent fOnMouseDownIntercept;
};
