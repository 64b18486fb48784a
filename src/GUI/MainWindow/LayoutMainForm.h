#pragma once

// TLayoutMainForm: the on-air window laid out freely. Every child (the
// toolbar, the browser, the playback panels, the player panels, the
// embedded cartwall, the progress panel, the screem objects beside the
// browser) is a control of the client area placed from "layout.ini"
// (GUI/Layout/LayoutControls.h) on the first show; afterwards LAYOUT
// commands, presets and the designer move them. With the designer
// (the "designer" run mode) the layout designer is shown over the window,
// inside the screen, once the window is up, and asks before a close with
// unsaved changes. Without a layout file the controls start where the
// automatic window puts them (toolbar, stacked playlists, cartwall and
// progress panel, one row of players at the bottom, screen objects on the
// right), so the designer opens on the layout the window had.
//
// GUI thread only.

#include "GUI/Layout/LayoutControls.h"
#include "GUI/MainWindow/MainForm.h"

#include <QHash>
#include <QPointer>
#include <QRect>

#include <memory>
#include <vector>

class QMenu;
class TLayoutDesignerForm;

class TLayoutMainForm : public TMainForm
{
public:
    TLayoutMainForm(IInstanceData* iInstance, IPlayoutEngine* iEngine, bool iShowLayoutDesigner,
                    QWidget* iParent = nullptr);
    ~TLayoutMainForm() override;

    TLayoutControls& Controls() { return *fControls; }
    // Null without the designer.
    TLayoutDesignerForm* Designer() const { return fDesigner; }
    QWidget* Background() const { return fBackground; }
    // The preset names of the configuration folder, in natural order.
    QStringList ListLayoutPresets() const;
    void LoadPreset(const QString& iName);
    // The base question, then the designer's save question.
    bool CloseQuery() override;

protected:
    void PrepareLayout() override;
    void PlacePlaybackForm(int iIndex, TPlaybackForm* iForm) override;
    void PlacePlayerForm(int iPlaylist, int iPlayer, TOrdinaryPlayerForm* iForm) override;
    void PlaceCartwall(TCartwallForm* iForm) override;
    void PlaceProgressPanel(TProgressPanel* iPanel) override;
    void PlaceBrowser(QWidget* iBrowser) override;
    void PlaceToolWindowForm(int iIndex, QWidget* iForm, TToolWindowPlacement iPlacement) override;
    void AfterBuild() override;
    void DoProcessMessage(const TMessageRec& iMessage) override;
    void showEvent(QShowEvent* iEvent) override;

private:
    struct TToolWindowEntry
    {
        int Index = 0;
        QPointer<QWidget> Form;
    };
    static constexpr int cSideWidth = 300;
    static constexpr int cPlaylistMinHeight = 110;
    static constexpr int cDesignerMargin = 40;

    void RegisterControls();
    // The automatic window's arrangement for the client area as it is now,
    // by layout name.
    QHash<QString, QRect> AutomaticLayout();
    void PlaceDesigner();
    void FillLayoutMenu();

    const bool fShowLayoutDesigner;
    std::unique_ptr<TLayoutControls> fControls;
    TLayoutDesignerForm* fDesigner = nullptr;
    QWidget* fBackground = nullptr;
    QPointer<QWidget> fBrowser;
    std::vector<TToolWindowEntry> fToolWindows;
    QMenu* fLayoutMenu = nullptr;
    bool fRegistered = false;
};
