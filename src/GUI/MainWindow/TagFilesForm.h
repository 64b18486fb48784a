#pragma once

// The File Tagger window, the main form of the "tag" run mode: a browser
// host on the left (its panes kept in "KestrovaTag.kvb" in the root folder)
// and, on the right, the file dropped or chosen there. The item editor is
// not embedded yet: meanwhile the window shows the chosen file's title.

#include <QMainWindow>
#include <QStringList>

#include <memory>

class IInstanceData;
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
    // Items inserted from the browser or a drop: the first one is edited.
    void InsertItems(IPlaylist* iItems);

protected:
    void showEvent(QShowEvent* iEvent) override;

private:
    void CreateBrowserHost();

    IInstanceData* const fInstance;
    QWidget* fBrowserPanel = nullptr;
    QWidget* fRightPanel = nullptr;
    QLabel* fRightLabel = nullptr;
    TBaseBrowserHostForm* fBrowserHost = nullptr;
    std::unique_ptr<TPlaylistDropTarget> fDropTarget;
    bool fFirstShow = true;
};
