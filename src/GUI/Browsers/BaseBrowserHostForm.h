#pragma once

// TBaseBrowserHostForm: the side panel that holds the stack of browser
// panes. It adds panes (from the "Add" menu: one entry per registered pane
// class, the hot dirs, the preset entries), renames, closes and reloads
// them, keeps the set of panes as a preset file (".kvb": a "Browsers"
// element with one child per pane in display order and "ActivePage", the
// active pane's index, absent when none is active), runs the text commands
// "BROWSER " + command word on itself and the active pane, and hands the
// panes' insert requests to its owner (OnInsert).
//
// Descendants present the panes: TOldBrowserHostForm as tabs,
// TNewBrowserHostForm as a navigation pane. Presets are read with a size
// cap (cMaxPresetFileSize) and parsed before anything changes, so a broken
// file leaves the panes as they were. A preset only names panes and the
// folders or files they show; nothing in it is run.
//
// GUI thread only.

#include "GUI/Browsers/BaseBrowserForm.h"
#include "GUI/Browsers/BrowserPreset.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QToolBar;
class QToolButton;
class QVBoxLayout;

// The caption of a hot-dir menu entry: a leading "+" removed, every "&"
// doubled.
QString HotDirCaption(const QString& iValue);

class TBaseBrowserHostForm;
// The host as sender, the items (the receiver clones what it keeps), where they go.
using TBrowserHostInsertEvent =
    std::function<void(TBaseBrowserHostForm* iSender, IPlaylist* iItems, TInsertPosition iPosition)>;

class TBaseBrowserHostForm : public TBaseInstanceForm
{
    KV_CLASS(TBaseBrowserHostForm, TBaseInstanceForm)

public:
    TBaseBrowserHostForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TBaseBrowserHostForm() override;

    TBrowserOptions Options() const { return fOptions; }
    const QStringList& HotDirs() const { return fHotDirs; }
    const QList<TClass>& BrowserClasses() const { return fBrowserClasses; }
    void SetOnInsert(TBrowserHostInsertEvent iHandler) { fOnInsert = std::move(iHandler); }

    // ---- virtual operations, in slot order ----
    // The host's part of a browser command (the pane gets it after).
    virtual void HandleBrowserCommand(TBrowserCommand iCommand);
    virtual void UpdateCaption(int /*iIndex*/) {}
    virtual void Clear();
    virtual int GetIndex() const = 0;
    virtual void SetIndex(int iIndex) = 0;
    // Takes ownership; descendants show it first.
    virtual void AddBrowser(TBaseBrowserForm* iForm);
    virtual void DeleteBrowser(int iIndex);

    // Raises EListError beyond the count.
    TBaseBrowserForm* GetBrowser(int iIndex) const;
    int GetCount() const { return int(fBrowsers.size()); }
    TBaseBrowserForm* ActiveBrowser() const;

    // A command text; true when it was a browser command.
    bool ExecuteCommand(const QString& iCommand);

    TRef<ISXMLNode> SaveAsXML(ISXMLDocument* iDocument);
    void SaveToFile(const QString& iFilename);
    // Parse errors and file errors propagate; the panes then stay.
    void LoadFromFile(const QString& iFilename);
    void LoadFromXML(ISXMLNode* iXML);
    void LoadPreset(const TBrowserPreset& iPreset);
    // "default.kvb" in the configuration folder, else (no pane yet) one
    // recycle-bin pane.
    void LoadDefaultPreset();
    void SaveDefaultPreset();
    QString DefaultPresetFilename() const;
    // Unless a recycle-bin pane is there.
    void AddRecycleBinBrowser();

    // The menu entries' work.
    void AddBrowserOfClass(TClass iClass);
    void AddHotDir(const QString& iValue);
    void RenameActive();
    void CloseActive();
    void RefreshActive();

    QToolBar* Toolbar() const { return fToolbar; }
    QMenu* AddMenu() const { return fAddMenu; }
    QMenu* HeaderMenu() const { return fHeaderMenu; }
    QAction* RenameAction() const { return fRenameAction; }

    // Questions (tests replace them): the rename box (false when
    // cancelled), the default-preset question, the preset file dialogs
    // (empty when cancelled), errors of menu entries.
    std::function<bool(const QString& iCurrent, QString& oValue)> AskRename;
    std::function<bool()> ConfirmSaveDefault;
    std::function<QString()> AskLoadPresetFile;
    std::function<QString()> AskSavePresetFile;
    std::function<void(const QString& iMessage)> ShowError;

protected:
    QVBoxLayout* MainPanel() const { return fMainPanel; }
    void DoProcessMessage(const TMessageRec& iMessage) override;
    void RestorePosition() override;
    void LoadSkin() override;
    void closeEvent(QCloseEvent* iEvent) override;
    // Activates the pane iStep places on, wrapping around.
    void StepIndex(int iStep);

private:
    void FormCreate();
    void BuildAddMenu();
    void ReadHotDirs();
    // Runs a menu entry's work and shows its error.
    void Guarded(const std::function<void()>& iWork);
    void HandleInsert(TBaseBrowserForm* iSender, IPlaylist* iItems, TInsertPosition iPosition);

    TBrowserOptions fOptions;
    QStringList fHotDirs;
    bool fToolbarList = false;
    bool fToolbarAutoSize = false;
    bool fToolbarCaptions = true;
    std::vector<std::unique_ptr<TBaseBrowserForm>> fBrowsers;
    TBrowserHostInsertEvent fOnInsert;
    QList<TClass> fBrowserClasses;
    QToolBar* fToolbar = nullptr;
    QToolButton* fRefreshButton = nullptr;
    QToolButton* fAddButton = nullptr;
    QToolButton* fCloseButton = nullptr;
    QMenu* fAddMenu = nullptr;
    QMenu* fHeaderMenu = nullptr;
    QAction* fRenameAction = nullptr;
    QVBoxLayout* fMainPanel = nullptr;
};
