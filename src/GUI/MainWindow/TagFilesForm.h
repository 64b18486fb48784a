#pragma once

// The File Tagger window, the main form of the "tag" run mode: a browser on
// the left and, on the right, the item editor of the file dropped or
// chosen there. The browser host and the item editor are other parts of
// the program; until they exist the window shows the dropped file's name.

#include <QMainWindow>
#include <QStringList>

#include <memory>

class IInstanceData;
class IPlaylist;
class QLabel;
class TPlaylistDropTarget;

class TTagFilesForm : public QMainWindow
{
public:
    TTagFilesForm(IInstanceData* iInstance, QWidget* iParent = nullptr);
    ~TTagFilesForm() override;

    QWidget* BrowserPanel() const { return fBrowserPanel; }
    QWidget* RightPanel() const { return fRightPanel; }
    QString RightPanelText() const;
    // Items inserted from the browser or a drop: the first one is edited.
    void InsertItems(IPlaylist* iItems);

protected:
    void showEvent(QShowEvent* iEvent) override;

private:
    IInstanceData* const fInstance;
    QWidget* fBrowserPanel = nullptr;
    QWidget* fRightPanel = nullptr;
    QLabel* fRightLabel = nullptr;
    std::unique_ptr<TPlaylistDropTarget> fDropTarget;
    bool fFirstShow = true;
};
