/*
 * Drives drag and drop in the playlist view without mouse events: a test builds the drag's mime
 * data, asks CanDrop about a target row and hands the same data to Drop. CanDrop answers yes or no
 * and also sets the drop action, a move for the view's own rows and a copy with Ctrl or for rows
 * of another view. Drop then changes the playlist behind the control, and the outcome is read back
 * from there. The row tests make their selection before they build the data.
 */
#include "GUI/PlaybackTreeView/PlaybackTreeViewTestSupport.h"

#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

namespace {

class PlaybackTreeViewDragTest : public PlaybackTreeViewTestBase
{
protected:
    // The data of a drag out of iView (as its drag loop makes it).
    std::unique_ptr<QMimeData> DragOf(TPlaybackTreeView& iView)
    {
        // The list passed along is newly created and gets no items here. What links the data to
        // the dragged rows is the view's token, so the view has to exist as long as the data is
        // used for drops.
        const TRef<IPlaylist> templateList = fEnvironment.Factory().CreatePlaylist();
        return std::unique_ptr<QMimeData>(CreateListDataObject(&Instance(), iView.DragToken(), templateList.Get()));
    }
    // Looks a row up by title because rows and playlist indexes can differ: rows also count nodes
    // that are not items. With duplicate titles the first match wins. The result is -1 when
    // nothing matches, a value that CanDrop and Drop take as the space below the last row.
    static int RowOfTitle(const TPlaybackTreeView& iView, const QString& iTitle)
    {
        // The node type is tested first, so that Item is dereferenced only on item rows.
        for (int row = 0; row < iView.RowCount(); ++row)
            if (iView.GetPlaylistNodeData(row)->NodeType == ntItem &&
                iView.GetPlaylistNodeData(row)->Item->GetTitle() == iTitle)
                return row;
        return -1;
    }
};

TEST_F(PlaybackTreeViewDragTest, RowsMoveWithinTheViewAndNeverOntoTheSelection)
{
    struct TCase
    {
        QStringList Selected;
        // Title of the row dropped on; it is turned into a row number once the view exists.
        const char* Target;
        TPlaybackTreeView::TDropPosition Mode;
        // The expected answer of CanDrop. When it is false, Drop is not called and After has to
        // equal the starting order.
        bool Accepted;
        QStringList After;
    };
    using P = TPlaybackTreeView;
    // Each case starts from a, b, c, d. In A, taking b out leaves a, c, d, and putting it below c
    // gives a, c, b, d. In B, c goes back to where it was, which still counts as an accepted drop.
    const TCase cases[] = {
        // A: below C.
        {{"b"}, "c", P::dpBelow, true, {"a", "c", "b", "d"}},
        // B: below B's predecessor leaves the order.
        {{"c"}, "b", P::dpBelow, true, {"a", "b", "c", "d"}},
        // C: onto a row is before it.
        {{"d"}, "a", P::dpOnNode, true, {"d", "a", "b", "c"}},
        // D: onto the selection is refused.
        {{"a", "b"}, "b", P::dpOnNode, false, {"a", "b", "c", "d"}},
    };
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.Target);
        // Control and view are made anew for each case, since an accepted drop changes the order
        // the next case would start from.
        const TRef<TTestPlaybackControl> control = MakeControl({"a", "b", "c", "d"});
        TPlaybackTreeView view(nullptr, control.Get(), nullptr, &Instance());
        QList<TRef<IPlaylistItem>> items;
        // SelectItems wants item objects, so each title is resolved to its row, then to the node
        // and its item.
        for (const QString& title : row.Selected)
            items.append(view.GetPlaylistNodeData(RowOfTitle(view, title))->Item);
        view.SelectItems(items);
        const std::unique_ptr<QMimeData> data = DragOf(view);
        const int target = RowOfTitle(view, QString::fromLatin1(row.Target));
        // Starts as IgnoreAction, so the MoveAction expected below can only have been set by
        // CanDrop.
        Qt::DropAction effect = Qt::IgnoreAction;
        EXPECT_EQ(view.CanDrop(data.get(), target, Qt::NoModifier, effect), row.Accepted);
        if (row.Accepted) {
            EXPECT_EQ(effect, Qt::MoveAction);
            EXPECT_TRUE(view.Drop(data.get(), target, row.Mode, Qt::NoModifier));
        }
        EXPECT_EQ(Titles(*control), row.After);
        // Below the last row the view's own rows are refused as well.
        EXPECT_FALSE(view.CanDrop(data.get(), -1, Qt::NoModifier, effect));
    }
}

TEST_F(PlaybackTreeViewDragTest, CtrlCopiesAsPendingAndTheOriginalKeepsItsState)
{
    const TRef<TTestPlaybackControl> control = MakeControl({"a", "b", "c", "d"});
    // Gives b a state other than the default, so that original and copy can be told apart after
    // the drop.
    control->GetMetadata(1)->SetState(pisPlayed);
    TPlaybackTreeView view(nullptr, control.Get(), nullptr, &Instance());
    view.SelectItems({control->GetItem(1)});
    const std::unique_ptr<QMimeData> data = DragOf(view);
    Qt::DropAction effect = Qt::IgnoreAction;
    ASSERT_TRUE(view.CanDrop(data.get(), 3, Qt::ControlModifier, effect));
    EXPECT_EQ(effect, Qt::CopyAction);
    // Row 3 is d and dpOnNode inserts before it, so the copy takes index 3 and d moves to 4. The
    // original lies ahead of that point and keeps index 1.
    ASSERT_TRUE(view.Drop(data.get(), 3, TPlaybackTreeView::dpOnNode, Qt::ControlModifier));
    EXPECT_EQ(Titles(*control), (QStringList{"a", "b", "c", "b", "d"}));
    EXPECT_EQ(control->GetMetadata(1)->GetState(), pisPlayed);
    EXPECT_EQ(control->GetMetadata(3)->GetState(), pisNormal);
    // The copy has to be an object of its own, not the same item entered twice.
    EXPECT_NE(control->GetItem(3), control->GetItem(1));
}

TEST_F(PlaybackTreeViewDragTest, AutoRecycleRecyclesOnlyFromTheNextItemOn)
{
    // Both rounds move the played item a; only its new place relative to the next item c differs.
    for (const bool below : {true, false}) {
        SCOPED_TRACE(below);
        const TRef<TTestPlaybackControl> control = MakeControl({"a", "b", "c", "d"});
        // c plays next.
        control->NextIndex = 2;
        control->GetMetadata(0)->SetState(pisPlayed);
        const TRef<IPlaylistItem> a = control->GetItem(0);
        TPlaybackTreeView view(nullptr, control.Get(), nullptr, &Instance());
        // The expected states hold only with this option on, and nothing here switches it on, so
        // it has to be a default.
        ASSERT_TRUE(view.Options().Contains(plgoAutoRecycle));
        view.SelectItems({a});
        const std::unique_ptr<QMimeData> data = DragOf(view);
        // Below row 3 puts a behind d, past c, and its state is reset to normal. Above row 2 puts
        // a directly before c, and it stays played.
        ASSERT_TRUE(view.Drop(data.get(), below ? 3 : 2, below ? TPlaybackTreeView::dpBelow : TPlaybackTreeView::dpAbove,
                              Qt::NoModifier));
        EXPECT_EQ(Titles(*control), below ? QStringList({"b", "c", "d", "a"}) : QStringList({"b", "a", "c", "d"}));
        // Looked up by item because the move changes its index: 3 in the first round, 1 in the
        // second.
        EXPECT_EQ(control->GetMetadataOfItem(a.Get())->GetState(), below ? pisNormal : pisPlayed);
    }
}

TEST_F(PlaybackTreeViewDragTest, OtherViewsCopyAndTheirPlaylistKeepsTheItems)
{
    const TRef<TTestPlaybackControl> source = MakeControl({"x", "y"});
    const TRef<TTestPlaybackControl> target = MakeControl({"a"}, 2, 1);
    TPlaybackTreeView from(nullptr, source.Get(), nullptr, &Instance());
    TPlaybackTreeView to(nullptr, target.Get(), nullptr, &Instance());
    from.SelectItems({source->GetItem(0), source->GetItem(1)});
    const std::unique_ptr<QMimeData> data = DragOf(from);
    Qt::DropAction effect = Qt::IgnoreAction;
    // Target -1 is the space below the last row. It is refused for a view's own rows but accepted
    // for rows from another view, which are appended.
    ASSERT_TRUE(to.CanDrop(data.get(), -1, Qt::NoModifier, effect));
    EXPECT_EQ(effect, Qt::CopyAction);
    ASSERT_TRUE(to.Drop(data.get(), -1, TPlaybackTreeView::dpNowhere, Qt::NoModifier));
    EXPECT_EQ(Titles(*target), (QStringList{"a", "x", "y"}));
    EXPECT_EQ(Titles(*source), (QStringList{"x", "y"}));
    EXPECT_NE(target->GetItem(1), source->GetItem(0));
    // A random id does not match the view's drag token, and asking for its data throws instead of
    // returning an empty result.
    EXPECT_THROW(from.GetDragData(QUuid::createUuid()), Exception);
}

TEST_F(PlaybackTreeViewDragTest, FilesDroppedOnAnUnderrunRowGoBeforeItsItem)
{
    // The factory has to know the extension before the drop; txt is not registered here, so
    // notes.txt is passed over.
    fEnvironment.Factory().RegisterAudioFileExtension(QStringLiteral("wav"));
    QTemporaryDir folder;
    QStringList names{QStringLiteral("one.wav"), QStringLiteral("two.wav"), QStringLiteral("notes.txt")};
    QList<QUrl> urls;
    for (const QString& name : names) {
        // Opening for writing creates an empty file, which is enough for the drop. QFile closes it
        // on leaving the loop body, and the temporary folder removes it at the end.
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        urls.append(QUrl::fromLocalFile(file.fileName()));
    }
    // Has a matching extension but is not a local file, so the extension alone does not qualify
    // it.
    urls.append(QUrl(QStringLiteral("http://example.invalid/three.wav")));
    const TRef<TTestPlaybackControl> control = MakeControl({"a", "b"});
    TPlaybackTreeView view(nullptr, control.Get(), nullptr, &Instance());
    control->GetMetadata(1)->SetCalculatedDuration(cdtUnderrun, 10);
    // Adds the underrun row ahead of b: the rows are now a, underrun, b, while b keeps playlist
    // index 1. Dropping on row 1 therefore has to insert at index 1.
    view.RefreshUnderrunRows();
    ASSERT_EQ(view.GetPlaylistNodeData(1)->NodeType, ntUnderrun);
    QMimeData files;
    files.setUrls(urls);
    Qt::DropAction effect = Qt::IgnoreAction;
    ASSERT_TRUE(view.CanDrop(&files, 1, Qt::NoModifier, effect));
    ASSERT_TRUE(view.Drop(&files, 1, TPlaybackTreeView::dpOnNode, Qt::NoModifier));
    // Two items plus the two wav files. This is an ASSERT because the lines below read up to index
    // 3.
    ASSERT_EQ(control->GetCount(), 4);
    EXPECT_EQ(control->GetItem(0)->GetTitle(), QStringLiteral("a"));
    EXPECT_EQ(control->GetItem(3)->GetTitle(), QStringLiteral("b"));
    // The two audio files became file items (the text file and the URL did not).
    for (int index = 1; index <= 2; ++index)
        EXPECT_TRUE(Query<IFilePlaylistItem>(control->GetItem(index)));

    // Only files, and no more than the cap.
    QMimeData remote;
    remote.setUrls({QUrl(QStringLiteral("http://example.invalid/three.wav"))});
    EXPECT_FALSE(view.CanDrop(&remote, 0, Qt::NoModifier, effect));
}

TEST_F(PlaybackTreeViewDragTest, ADropInsertsAtMostTheCappedNumberOfFiles)
{
    fEnvironment.Factory().RegisterAudioFileExtension(QStringLiteral("wav"));
    QTemporaryDir folder;
    QList<QUrl> urls;
    // Creates five files more than the cap, each with a name of its own.
    for (int k = 0; k < TPlaybackTreeView::cMaxDroppedFiles + 5; ++k) {
        QFile file(folder.filePath(QStringLiteral("%1.wav").arg(k)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        urls.append(QUrl::fromLocalFile(file.fileName()));
    }
    const TRef<TTestPlaybackControl> control = MakeControl({});
    TPlaybackTreeView view(nullptr, control.Get(), nullptr, &Instance());
    QMimeData files;
    files.setUrls(urls);
    // Too many files do not make the drop fail: it returns true and the surplus is left out. As
    // the list starts empty, its count equals the cap exactly.
    ASSERT_TRUE(view.Drop(&files, -1, TPlaybackTreeView::dpNowhere, Qt::NoModifier));
    EXPECT_EQ(control->GetCount(), TPlaybackTreeView::cMaxDroppedFiles);
}

} // namespace
