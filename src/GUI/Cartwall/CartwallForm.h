#pragma once

// TCartwallForm: the cartwall's window. A toolbar on top (menu,
// favourites, new, open, save and close page, design mode, colour, the
// waveform strip, ON, PFL, NEXT), the strip of page tabs, and the grid of
// the active page. All state lives in the cartwall control and its pages;
// the window follows the control's messages and turns buttons, menus, tab
// actions and drops into calls of the control and the pages. It shows and
// hides itself on CARTWALL SHOW, HIDE and SHOW/HIDE (the control runs the
// other CARTWALL commands, LOAD PAGE and LOAD PRESET among them).
//
// Questions and file choices go through virtual methods, so tests answer
// them. GUI thread only.

#include "Cartwall/CartwallToolbarButtons.h"
#include "Cartwall/CartwallTypes.h"
#include "Foundation/Interface.h"
#include "GUI/KestrovaGUITypes.h"
#include "GUI/Windows/BaseInstanceForm.h"

#include <QMessageBox>
#include <QPoint>
#include <QStringList>

#include <memory>

class IAudioCartwallItem;
class IConfigValues;
class ICartPlayerControl;
class ICartwallControl;
class ICartwallPageControl;
class IPlaylist;
class IPlaylistItem;
class IStrings;
class QAction;
class QMenu;
class QTabBar;
class TCartwallTabBar;
class QToolButton;
class TCartwallPageForm;
class TCartwallSkin;
class TCartwallToolbar;
class TPlaylistDropTarget;
class TWaveformDisplay;

class TCartwallForm : public TBaseInstanceForm
{
    KV_CLASS(TCartwallForm, TBaseInstanceForm)

public:
    TCartwallForm(QWidget* iOwner, bool iStandalone, TRef<ICartwallControl> iCartwallControl, IInterface* iContext,
                  IInstanceData* iInstance);
    ~TCartwallForm() override;

    // Loads "default.kcpx" of the configuration folder when it exists.
    void LoadDefaultPreset();
    // The save question for every page in order; false at the first Cancel.
    bool SaveConfirmation();
    // Switches to the page open under exactly this file name, else adds an
    // active page and loads the file into it.
    void OpenPage(const QString& iFilename);
    // False while the page has a playing cart or when the confirmation refuses.
    bool ClosePage(int iIndex);
    // 96 x grid height + 63 + the tab strip's font size.
    void ResizeVertically();
    void ResizeHorizontally() {}
    bool GetDesignMode() const { return fDesignMode; }
    void SetDesignMode(bool iValue);
    // Opens the page files of cartwall page entries, puts the other items on a new page.
    void AddDroppedItems(IPlaylist* iItems);

    virtual void HandleToolbarButtonClick(TCartwallToolbarButtons iButton, Qt::KeyboardModifiers iShift);

    // What the window shows (tests).
    TCartwallToolbar& Toolbar() const { return *fToolbar; }
    // The waveform of the current cart, in the toolbar.
    TWaveformDisplay* WaveformDisplay() const { return fWaveformDisplay; }
    TCartwallTabBar* Tabs() const { return fTabs; }
    QToolButton* AddPageButton() const { return fAddPageButton; }
    TCartwallPageForm* PageForm() const { return fPageForm.get(); }
    TCartwallSkin& Skin() const { return *fSkin; }
    QStringList Favorites() const { return fFavorites; }
    QMenu* FavoritesMenu() const { return fFavoritesMenu; }
    // The context menu as it is built on opening.
    QMenu* ContextMenu();
    IAudioCartwallItem* CurrentItem() const { return fCurrentItem.Get(); }
    ICartPlayerControl* CurrentPlayerControl() const { return fCurrentPlayerControl.Get(); }
    // The image of tab iIndex: 1 with a playing cart, else 0.
    int TabImage(int iIndex) const;

protected:
    // The question with its buttons; the default is the button Enter takes.
    virtual QMessageBox::StandardButton AskQuestion(const QString& iText, QMessageBox::StandardButtons iButtons,
                                                    QMessageBox::StandardButton iDefault);
    // Empty for Cancel.
    virtual QString ChooseSavePageFile(const QString& iFolder, const QString& iProposed);
    // The favourite chosen from the names, -1 for none.
    virtual int ChooseFavorite(const QStringList& iNames);

    void DoProcessMessage(const TMessageRec& iMessage) override;
    void LoadSkin() override;
    void showEvent(QShowEvent* iEvent) override;
    void hideEvent(QHideEvent* iEvent) override;

private:
    void UpdatePageForm();
    void UpdateTabs();
    void UpdateToolbar();
    void UpdateCurrentItem();
    void LoadFavorites();
    void BuildContextMenu();
    void BuildFavoritesMenu();
    bool ConfirmClosePage(int iIndex, bool iAskClose);
    bool SavePageAs(ICartwallPageControl* iPage);
    void ExecuteCommand(const QString& iCommand);
    void LoadTabsSkin(const IConfigValues* iValues);
    void ShowError(const QString& iMessage);
    void OpenDroppedPage(const QString& iFilename);
    void OpenAudioFiles();
    void RenamePage();
    void PageSettings();
    void ChooseColor();
    TRef<ICartwallPageControl> PageAt(int iIndex) const;

    const bool fStandalone;
    TRef<ICartwallControl> fCartwallControl;
    bool fFirstShow = true;
    std::unique_ptr<TCartwallSkin> fSkin;
    bool fDesignMode = false;
    QWidget* fToolbarPanel = nullptr;
    std::unique_ptr<TCartwallToolbar> fToolbar;
    TWaveformOptions fWaveformOptions;
    TWaveformDisplay* fWaveformDisplay = nullptr;
    TRef<IAudioCartwallItem> fCurrentItem;
    TRef<ICartPlayerControl> fCurrentPlayerControl;
    std::unique_ptr<TPlaylistDropTarget> fDropTarget;
    QStringList fFavorites;
    bool fFavoritesLoaded = false;
    int fFavoritesMaxDropdown = 15;
    QWidget* fTabPanel = nullptr;
    TCartwallTabBar* fTabs = nullptr;
    QToolButton* fAddPageButton = nullptr;
    // Holds the grid of the active page below the tabs.
    QWidget* fPageHost = nullptr;
    std::unique_ptr<TCartwallPageForm> fPageForm;
    bool fDontUpdate = false;
    QPoint fLastMouseScreenPos;
    QMenu* fPopup = nullptr;
    QAction* fOpenAudioFilesAction = nullptr;
    QAction* fRenameAction = nullptr;
    QAction* fPageSettingsAction = nullptr;
    QMenu* fNumberingMenu = nullptr;
    QMenu* fOptionsMenu = nullptr;
    QMenu* fFavoritesMenu = nullptr;
    QMenu* fOpenMenu = nullptr;
    QMenu* fSaveMenu = nullptr;
    QAction* fSavePageAction = nullptr;
};
