#pragma once

// The File Tagger window, the main form of the "tag" run mode: a browser
// host on the left (its panes kept in "KestrovaTag.kvb" in the root folder)
// and, on the right, the item properties editor of the file dropped or
// chosen there, embedded in the panel. The editor comes from the item
// editors' module (IItemEditingService); its save writes the file's sidecar
// or tag. Choosing another file closes the editor first: edits not saved
// are dropped with it. Without the module the panel shows the file's title.

#include "Foundation/Interface.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <memory>

class IInstanceData;
class IItemEditingService;
class IPlaylist;
class TBaseBrowserHostForm;
class QLabel;
class TPlaylistDropTarget;

class TTagFilesForm : public QMainWindow
{
public:
    TTagFilesForm(IInstanceData* iInstance, QWidget* iParent = nullptr);
    ~TTagFilesForm() override;

    QWidget* BrowserPanel() const { return fBrowserPanel; }
    TBaseBrowserHostForm* BrowserHost() const { return fBrowserHost; }
    QString BrowserStateFilename() const;
    QWidget* RightPanel() const { return fRightPanel; }
    QString RightPanelText() const;
    // The embedded editor; null while none is open.
    QWidget* ItemEditor() const { return fItemEditor; }
    // Items inserted from the browser or a drop: the first one is edited.
    void InsertItems(IPlaylist* iItems);

protected:
    void showEvent(QShowEvent* iEvent) override;

private:
    void CreateBrowserHost();
    TRef<IItemEditingService> ItemEditing() const;

    IInstanceData* const fInstance;
    QWidget* fBrowserPanel = nullptr;
    QWidget* fRightPanel = nullptr;
    QLabel* fRightLabel = nullptr;
    QPointer<QWidget> fItemEditor;
    TBaseBrowserHostForm* fBrowserHost = nullptr;
    std::unique_ptr<TPlaylistDropTarget> fDropTarget;
    bool fFirstShow = true;
};
