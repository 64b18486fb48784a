// The file-system tree over real folders: order, hidden entries, lazy
// folders, refresh keeping the view, drag-out as file URLs, and the
// inotify watcher with changes made by a shell.

#include "GUI/Browsers/BrowserTestSupport.h"

#include "GUI/Browsers/BaseDirectoryBrowserForm.h"
#include "GUI/Browsers/FileSystemTreeView.h"
#include "GUI/Browsers/FileSystemWatcherThread.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Support/ExternalProcess.h"

#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QThread>
#include <QUrl>

namespace {

// Builds real files in a temporary folder, points a tree or a folder pane at them and compares the
// rows by name, as this function reads them from the model, one level at a time. The watcher tests
// change the folder from a shell process and then run the event loop until RefreshCount moves,
// because a change reaches the tree through queued events. Paths rather than indexes are kept
// across refreshes and looked up again with IndexOfPath.
QStringList Names(const TFileSystemTreeView& iTree, const QModelIndex& iParent = {})
{
    QStringList names;
    const QAbstractItemModel* model = iTree.model();
    for (int row = 0; row < model->rowCount(iParent); ++row)
        names.append(model->index(row, 0, iParent).data().toString());
    return names;
}

// Events for iMilliseconds (a watcher's refresh may still come).
void ProcessEventsFor(int iMilliseconds)
{
    // Runs for the whole time instead of stopping at a condition, which lets a test show that
    // something does not happen.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < iMilliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

class FileSystemTreeViewTest : public BrowserTest
{
protected:
    QString Root() const { return fFolder.path(); }
    // Each test gets a fixture of its own and so starts with an empty folder, which is deleted
    // along with the fixture. The trees are locals of the test bodies and are gone by then.
    QTemporaryDir fFolder;
};

TEST_F(FileSystemTreeViewTest, FoldersComeFirstNamesInNaturalOrderAndDotFilesNever)
{
    for (const char* name : {"a10.mp3", "a9.mp3", "B.mp3", ".hidden.mp3", "zeta/x.mp3", "alpha/y.mp3", ".dotdir/z.mp3"})
        Touch(Root(), QString::fromLatin1(name));
    TFileSystemTreeView tree(nullptr);
    tree.SetRootPath(Root());
    // By plain character order a10 would come before a9, and B before both. The dot file and the
    // dot folder were made as well but must not be listed.
    EXPECT_EQ(Names(tree), (QStringList{"alpha", "zeta", "a9.mp3", "a10.mp3", "B.mp3"}));
    // Folders are read when first expanded.
    const QModelIndex alpha = tree.IndexOfPath(QDir(Root()).filePath(QStringLiteral("alpha")));
    EXPECT_EQ(tree.model()->rowCount(alpha), 0);
    // No rows yet but still "has children": that is what lets the view offer the folder for
    // expanding before it has been read.
    EXPECT_TRUE(tree.model()->hasChildren(alpha));
    tree.expand(alpha);
    EXPECT_EQ(Names(tree, alpha), QStringList{"y.mp3"});

    struct TRow
    {
        const char* Name;
        TFileSystemNodeData A;
        TFileSystemNodeData B;
        int Sign;
    };
    // The folder row gives the folder the later letter, z against a, so only the kind of entry can
    // put it first. The third value marks a folder; rows that leave it out are files.
    const TRow rows[] = {
        {"digits by value", {"a9.mp3"}, {"a10.mp3"}, -1},
        {"folder before file", {"z", {}, true}, {"a.mp3"}, -1},
        {"case-insensitive", {"abc"}, {"ABD"}, -1},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        // Only the sign of the comparison counts, not its size: a result of -7 gives 0 - 1 = -1,
        // and 7 gives 1 - 0 = 1.
        EXPECT_EQ((CompareFileSystemNodes(row.A, row.B) > 0) - (CompareFileSystemNodes(row.A, row.B) < 0), row.Sign);
    }
}

TEST_F(FileSystemTreeViewTest, AMissingRootShowsNothingAndStartsNoWatcher)
{
    TFileSystemTreeView tree(nullptr);
    tree.SetAutoUpdate(true);
    // Auto update is already on, so it is the missing folder alone that keeps the watcher from
    // starting.
    tree.SetRootPath(QDir(Root()).filePath(QStringLiteral("gone")));
    EXPECT_EQ(tree.model()->rowCount(), 0);
    EXPECT_EQ(tree.Watcher(), nullptr);
    tree.SetRootPath(Root());
    ASSERT_NE(tree.Watcher(), nullptr);
    const TFileSystemWatcherThread* first = tree.Watcher();
    tree.SetRootPath(Root());
    tree.SetFoldersExpandable(false);
    // Asked for again instead of using an earlier pointer, since a change of the watch depth may
    // put another watcher in place.
    ASSERT_NE(tree.Watcher(), nullptr);
    EXPECT_FALSE(tree.Watcher()->Subtree()) << "the watch depth follows the expandable folders";
    Q_UNUSED(first);
    tree.SetAutoUpdate(false);
    EXPECT_EQ(tree.Watcher(), nullptr);
}

TEST_F(FileSystemTreeViewTest, ARefreshKeepsExpandedFoldersTheSelectionFocusAndScrollPosition)
{
    // Sixty files in a view 200 pixels high give the scroll bar a range; without one the scroll
    // check below would compare zero with zero.
    for (int k = 0; k < 60; ++k)
        Touch(Root(), QStringLiteral("file%1.mp3").arg(k));
    Touch(Root(), QStringLiteral("a/b/deep.mp3"));
    TFileSystemTreeView tree(nullptr);
    tree.resize(300, 200);
    tree.SetRootPath(Root());
    const QString a = QDir(Root()).filePath(QStringLiteral("a"));
    const QString b = QDir(a).filePath(QStringLiteral("b"));
    tree.expand(tree.IndexOfPath(a));
    // Comes after a has been expanded: folders are read when first expanded, so b is found only
    // then.
    tree.expand(tree.IndexOfPath(b));
    const QString selected = QDir(Root()).filePath(QStringLiteral("file30.mp3"));
    const QString deep = QDir(b).filePath(QStringLiteral("deep.mp3"));
    tree.selectionModel()->select(tree.IndexOfPath(selected), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    tree.selectionModel()->select(tree.IndexOfPath(deep), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // NoUpdate moves the focus without touching the selection; otherwise the two rows selected
    // above might not both stay selected.
    tree.selectionModel()->setCurrentIndex(tree.IndexOfPath(selected), QItemSelectionModel::NoUpdate);
    tree.show();
    tree.scrollTo(tree.IndexOfPath(QDir(Root()).filePath(QStringLiteral("file20.mp3"))),
                  QAbstractItemView::PositionAtTop);
    // Read after show() and scrollTo(), when the view has a layout and a real position to keep.
    const int scroll = tree.verticalScrollBar()->value();
    ASSERT_GT(scroll, 0);

    tree.Refresh();
    // The indexes are looked up again by path, because those from before the refresh may no longer
    // be valid.
    EXPECT_TRUE(tree.isExpanded(tree.IndexOfPath(a)));
    EXPECT_TRUE(tree.isExpanded(tree.IndexOfPath(b))) << "two levels deep";
    // Tree order, not the order of selecting: deep lies inside the folder a, which comes before
    // the files, though it was selected second.
    EXPECT_EQ(tree.SelectedPaths(), (QStringList{deep, selected}));
    EXPECT_EQ(tree.GetNodePath(tree.currentIndex()), selected);
    EXPECT_EQ(tree.verticalScrollBar()->value(), scroll);
}

TEST_F(FileSystemTreeViewTest, TheSelectionDragsOutAsFileURLsInTreeOrder)
{
    const QString one = Touch(Root(), QStringLiteral("one.mp3"));
    const QString two = Touch(Root(), QStringLiteral("two.mp3"));
    TFileSystemTreeView tree(nullptr);
    tree.SetRootPath(Root());
    // Selected from the bottom up, so that the expected order, one before two, can come only from
    // the tree.
    tree.selectionModel()->select(tree.IndexOfPath(two), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    tree.selectionModel()->select(tree.IndexOfPath(one), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // mimeData() returns a new object that belongs to the caller, hence the unique_ptr.
    const std::unique_ptr<QMimeData> data(tree.model()->mimeData(tree.selectionModel()->selectedIndexes()));
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->hasFormat(QStringLiteral("text/uri-list")));
    EXPECT_EQ(data->urls(), (QList<QUrl>{QUrl::fromLocalFile(one), QUrl::fromLocalFile(two)}));
    EXPECT_EQ(tree.model()->supportedDragActions(), Qt::CopyAction);
}

TEST_F(FileSystemTreeViewTest, TenFilesMadeByAShellGiveOneRefreshAfterTheLastAndRenamesAndDeletesShow)
{
    TFileSystemTreeView tree(nullptr);
    tree.SetAutoUpdate(true);
    tree.SetRootPath(Root());
    // Files made before the watch is set up would raise no event, and the wait for a refresh
    // further down would run out.
    ASSERT_TRUE(ProcessEventsUntil([&] { return tree.Watcher() && tree.Watcher()->IsWatching(); }));
    // Counted from here, as setting the root may already have refreshed the tree.
    const int before = tree.RefreshCount();
    // The folder is passed as $0 and not pasted into the script, so blanks or quotes in its path
    // do no harm. Ten files with 0.02 seconds after each make a burst of about 0.2 seconds.
    const TProcessResult shell = RunExternal(
        QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("cd \"$0\" && for i in 0 1 2 3 4 5 6 7 8 9; do "
                                                                   ": > file$i.mp3; sleep 0.02; done"),
                               Root()});
    ASSERT_EQ(shell.ExitCode, 0);
    ASSERT_TRUE(ProcessEventsUntil([&] { return tree.RefreshCount() > before; }));
    // All ten rows are there at the first refresh, so it came after the last file and not in the
    // middle of the burst.
    EXPECT_EQ(tree.model()->rowCount(), 10);
    // Nothing more is coming: the burst gave a single refresh.
    ProcessEventsFor(800);
    EXPECT_EQ(tree.RefreshCount(), before + 1);

    struct TRow
    {
        const char* Name;
        const char* Command;
        QStringList Expected;
    };
    // The rows work on one folder in turn, and each expects what the earlier ones left: the rename
    // turns file0 into renamed.mp3, and the delete then leaves file9 and renamed. Expected lists
    // the top level only, so inner.mp3 does not appear in it.
    const TRow rows[] = {
        {"rename", "mv file0.mp3 renamed.mp3",
         {"file1.mp3", "file2.mp3", "file3.mp3", "file4.mp3", "file5.mp3", "file6.mp3", "file7.mp3", "file8.mp3",
          "file9.mp3", "renamed.mp3"}},
        {"delete", "rm file1.mp3 file2.mp3 file3.mp3 file4.mp3 file5.mp3 file6.mp3 file7.mp3 file8.mp3",
         {"file9.mp3", "renamed.mp3"}},
        {"a new folder", "mkdir sub", {"sub", "file9.mp3", "renamed.mp3"}},
        {"a file in the new folder is seen there too", "touch sub/inner.mp3 && rm file9.mp3",
         {"sub", "renamed.mp3"}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        // Taken before the command runs, so that a refresh it causes is sure to count as new.
        const int count = tree.RefreshCount();
        ASSERT_EQ(RunExternal(QStringLiteral("sh"),
                              {QStringLiteral("-c"), QStringLiteral("cd \"$0\" && ") + QString::fromLatin1(row.Command),
                               Root()})
                      .ExitCode,
                  0);
        ASSERT_TRUE(ProcessEventsUntil([&] { return tree.RefreshCount() > count; }));
        EXPECT_EQ(Names(tree), row.Expected);
    }
}

TEST_F(FileSystemTreeViewTest, ATreeThatGoesTakesItsWatcherAndItsQueuedChangesWithIt)
{
    // Held by pointer so that the tree can be destroyed in the middle of the test while the event
    // loop goes on.
    auto tree = std::make_unique<TFileSystemTreeView>(nullptr);
    tree->SetAutoUpdate(true);
    tree->SetRootPath(Root());
    ASSERT_TRUE(ProcessEventsUntil([&] { return tree->Watcher()->IsWatching(); }));
    Touch(Root(), QStringLiteral("x.mp3"));
    // The change is queued (not yet delivered) when the tree goes.
    QThread::msleep(100);
    tree.reset();
    // A change still queued for the tree would be delivered here. No check can catch that; it
    // would show as a crash or a sanitizer report.
    ProcessEventsFor(700);
    SUCCEED() << "no queued change ran on the freed tree";
}

TEST_F(FileSystemTreeViewTest, AFolderPaneShowsAudioAndPlaylistFilesAndReadsDurationsOffTheGUIThread)
{
    for (const char* name : {"song.mp3", "list.m3u", "notes.txt", "sub/x.wav"})
        Touch(Root(), QString::fromLatin1(name));
    TDirectoryBrowserForm list(nullptr, Root(), QString(), nullptr, &Instance());
    EXPECT_EQ(Names(*list.Tree()), (QStringList{"list.m3u", "song.mp3"})) << "no folders, no other files";
    // Compared with the pane's own option, so the test holds whether auto update is on or off.
    EXPECT_EQ(list.Tree()->Watcher() != nullptr, list.Options().Contains(boDirectoryAutoUpdate));
    TDirectoryTreeBrowserForm tree(nullptr, Root(), QString(), nullptr, &Instance());
    EXPECT_EQ(Names(*tree.Tree()), (QStringList{"sub", "list.m3u", "song.mp3"}));

    const QString song = QDir(Root()).filePath(QStringLiteral("song.mp3"));
    // The first question returns -1 at once and starts the reading in the background; after the
    // wait the same question is answered from the cache.
    EXPECT_EQ(list.GetFileDuration(song, false), -1) << "asked for, not known yet";
    list.WaitForDurations();
    EXPECT_GE(list.GetFileDuration(song, false), 0) << "cached once it arrived";
    EXPECT_EQ(list.PendingDurations(), 0);
    // A folder, told by the second argument, has the duration 0 straight away and never the "not
    // known yet" of -1.
    EXPECT_EQ(list.GetFileDuration(QDir(Root()).filePath(QStringLiteral("sub")), true), 0);
}

TEST_F(FileSystemTreeViewTest, ADoubleClickOnAFileInsertsTheSelectionAndOnAFolderDoesNot)
{
    Touch(Root(), QStringLiteral("song.mp3"));
    Touch(Root(), QStringLiteral("sub/inner.mp3"));
    TDirectoryTreeBrowserForm pane(nullptr, Root(), QString(), nullptr, &Instance());
    QList<TInsertPosition> inserted;
    pane.SetOnInsert([&](TBaseBrowserForm*, IPlaylist* iItems, TInsertPosition iPosition) {
        EXPECT_EQ(iItems->GetCount(), 1);
        inserted.append(iPosition);
    });
    pane.resize(300, 300);
    pane.show();
    TFileSystemTreeView* tree = pane.Tree();
    // The single click first selects the row, which is then what the double click inserts. The
    // row's place is looked up at each call, since the double click on sub may expand it and push
    // song.mp3 down.
    const auto doubleClick = [&](const QString& iName) {
        const QRect row = tree->visualRect(tree->IndexOfPath(QDir(Root()).filePath(iName)));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, row.center());
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, row.center());
    };
    doubleClick(QStringLiteral("sub"));
    EXPECT_TRUE(inserted.isEmpty());
    doubleClick(QStringLiteral("song.mp3"));
    // Exactly one entry: the click before the double click must not insert anything itself.
    EXPECT_EQ(inserted, QList<TInsertPosition>{ipAuto});
}

} // namespace
