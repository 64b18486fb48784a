#pragma once

// TFileSystemTreeView: a lazily filled tree of a folder's files and
// subfolders. Folders come before files, names in natural order (a9 before
// a10, CompareTextNatural); dot files never show; a folder's entries are
// read when it is first expanded; icons come by kind (folder, open folder,
// the file's lower-case suffix) from QFileIconProvider, cached for the
// process. The selection drags out as `text/uri-list` of the full paths
// (copy only).
//
// With AutoUpdate a watcher thread (FileSystemWatcherThread.h; the subtree
// too while folders are expandable) restarts a 500 ms single-shot timer on
// every batch of changes, so a burst gives one Refresh 500 ms after the
// last change. Refresh keeps the expanded folders (at any depth), the
// selection, the focused row and the top row by path. One watcher per tree,
// restarted on every change of RootPath, AutoUpdate or FoldersExpandable;
// destroying the tree stops it and drops its queued calls.
//
// GUI thread only.

#include <QAbstractItemModel>
#include <QIcon>
#include <QStringList>
#include <QTimer>
#include <QTreeView>

#include <functional>
#include <memory>
#include <vector>

class TFileSystemWatcherThread;

struct TFileSystemNodeData
{
    QString Name;
    QString Path;
    bool IsFolder = false;
    bool ChildrenLoaded = false;
};

// iAccept starts true; a handler may refuse the entry.
using TFileSystemFilterEvent = std::function<void(const QString& iPath, bool& oAccept, bool iIsFolder)>;
// The text of a column other than 0 (the name).
using TFileSystemGetTextEvent = std::function<QString(const TFileSystemNodeData& iNode, int iColumn)>;
// < 0, 0, > 0 as a before b, for a column other than 0; folders still come first.
using TFileSystemCompareEvent =
    std::function<int(const TFileSystemNodeData& iA, const TFileSystemNodeData& iB, int iColumn)>;

// Natural order by name, folders first.
int CompareFileSystemNodes(const TFileSystemNodeData& iA, const TFileSystemNodeData& iB);
// The icon of a folder (open or closed) or of a file's suffix; null when
// none is known. Cached by "|folder", "|folderopen" or the suffix.
QIcon FileSystemIcon(const QString& iPath, bool iIsFolder, bool iOpen);

class TFileSystemModel;

class TFileSystemTreeView : public QTreeView
{
public:
    explicit TFileSystemTreeView(QWidget* iParent);
    ~TFileSystemTreeView() override;

    QString RootPath() const { return fRootPath; }
    // Stores, refreshes and restarts the watcher (AutoUpdate on).
    void SetRootPath(const QString& iValue);
    bool ShowFolders() const { return fShowFolders; }
    void SetShowFolders(bool iValue);
    bool FoldersExpandable() const { return fFoldersExpandable; }
    void SetFoldersExpandable(bool iValue);
    bool AutoUpdate() const { return fAutoUpdate; }
    void SetAutoUpdate(bool iValue);
    void SetOnFilterItem(TFileSystemFilterEvent iHandler) { fOnFilterItem = std::move(iHandler); }
    void SetOnGetText(TFileSystemGetTextEvent iHandler) { fOnGetText = std::move(iHandler); }
    void SetOnCompareNodes(TFileSystemCompareEvent iHandler) { fOnCompareNodes = std::move(iHandler); }
    void SetOnNodeDblClick(std::function<void()> iHandler) { fOnNodeDblClick = std::move(iHandler); }
    // Column captions (column 0 is the name).
    void SetColumns(const QStringList& iCaptions);
    void SetColumnRightAligned(int iColumn);

    void Refresh();
    // The full paths of the selection in tree order.
    QStringList SelectedPaths() const;
    // Empty for an invalid index.
    QString GetNodePath(const QModelIndex& iIndex) const;
    bool GetNodeIsFolder(const QModelIndex& iIndex) const;
    // The row of a path among the loaded nodes; invalid when none.
    QModelIndex IndexOfPath(const QString& iPath) const;
    const TFileSystemNodeData* NodeData(const QModelIndex& iIndex) const;
    // Repaints column iColumn of every row (new texts from the handler).
    void UpdateColumn(int iColumn);

    // For tests: the watcher (null without), how many refreshes ran.
    const TFileSystemWatcherThread* Watcher() const { return fWatcher.get(); }
    int RefreshCount() const { return fRefreshCount; }
    QTimer& RefreshTimer() { return fRefreshTimer; }

private:
    friend class TFileSystemModel;

    void StartWatcher();
    void StopWatcher();
    void RestartWatcher();
    bool Accepts(const QString& iPath, bool iIsFolder) const;
    void mouseDoubleClickEvent(QMouseEvent* iEvent) override;

    QString fRootPath;
    bool fShowFolders = true;
    bool fFoldersExpandable = true;
    bool fAutoUpdate = false;
    TFileSystemModel* fModel = nullptr;
    std::unique_ptr<TFileSystemWatcherThread> fWatcher;
    QTimer fRefreshTimer;
    TFileSystemFilterEvent fOnFilterItem;
    TFileSystemGetTextEvent fOnGetText;
    TFileSystemCompareEvent fOnCompareNodes;
    std::function<void()> fOnNodeDblClick;
    int fRefreshCount = 0;
};
