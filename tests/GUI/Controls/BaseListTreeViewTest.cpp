/*
 * Checks that a list tree view stays in step with the list it shows, and that selection, focus,
 * sorting, drag and drop and the clipboard behave on top of that. Edits go to the list and reach
 * the view's rows later, through the event loop, so a test has to wait with Synced before it
 * relies on rows again. Selection and focus are set through Qt's selection model, while results
 * are read from the list, the model or the view. The tests take the list off the view with
 * SetList(nullptr) while both still exist.
 */
#include "GUI/Controls/BaseListTreeView.h"

#include "Classes/Config/EnumerationTables.h"
#include "Foundation/UpdateScope.h"
#include "GUI/Controls/ListViewTestSupport.h"
#include "GUI/GUIEnumerationTables.h"
#include "GUI/GUITestSupport.h"
#include "Playlist/Playlists/Playlist.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPersistentModelIndex>
#include <QSignalSpy>

#include <functional>

namespace {

// Refuses to let items titled "keep" go.
class TKeepingPlaylist final : public TPlaylist
{
public:
    explicit TKeepingPlaylist(IInstanceData* iInstance) : TPlaylist(iInstance, false) {}

protected:
    // With a protected destructor a test cannot put the playlist on the stack or delete it, so it
    // is held through a TRef.
    ~TKeepingPlaylist() override = default;
    // The title is looked at first, and the base class decides about whatever passes. An object
    // that is no playlist item has no title to test and goes straight to the base class.
    bool CanDelete(IInterface* iItem, IInterface* iMetadata, int iIndex) override
    {
        const TRef<IPlaylistItem> item = Query<IPlaylistItem>(iItem);
        return (!item || item->GetTitle() != QLatin1String("keep")) && TPlaylist::CanDelete(iItem, iMetadata, iIndex);
    }
};

class BaseListTreeViewTest : public testing::Test
{
protected:
    BaseListTreeViewTest()
    {
        // fEnvironment is a member and is therefore constructed before this body runs. The tables
        // are ready before a test creates its first view.
        BuildEnumerationTables();
        RegisterGUIEnumerationTables();
    }

    QStringList Rows(const TTitleListTreeView& iView) const
    {
        QStringList result;
        for (int row = 0; row < iView.Model()->rowCount(); ++row)
            result.append(iView.Model()->index(row, 0).data().toString());
        return result;
    }
    // Gives the selected rows from top to bottom, whatever order they were selected in;
    // GetSelection is the one that keeps that order.
    QStringList SelectedRows(const TTitleListTreeView& iView) const
    {
        QStringList result;
        for (const TListTreeNode* node : iView.SelectedNodes())
            result.append(iView.GetCellText(*node, 0));
        return result;
    }
    // Without a current index the data is an invalid QVariant, which turns into an empty string.
    // The "clear" case relies on this.
    QString FocusedRow(const TTitleListTreeView& iView) const
    {
        return iView.selectionModel()->currentIndex().data().toString();
    }
    // Waits until the view shows the list.
    bool Synced(const TTitleListTreeView& iView, const IBaseList* iList) const
    {
        // Compares titles, not items, so an edit that leaves the titles as they were would count
        // as synchronised at once. The result is false if the rows never match, which is why
        // callers assert it.
        return ProcessEventsUntil([&] { return Rows(iView) == TListTestEnvironment::TitlesOf(iList); });
    }
    // Selects the rows one at a time in the order given, which the selection-order test depends
    // on. A negative iFocus leaves the current index alone.
    void Select(TTitleListTreeView& iView, const QList<int>& iRows, int iFocus)
    {
        iView.selectionModel()->clearSelection();
        for (const int row : iRows)
            iView.selectionModel()->select(iView.Model()->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // NoUpdate moves the focus without touching the selection just made; the focused row may
        // be one that is not selected.
        if (iFocus >= 0)
            iView.selectionModel()->setCurrentIndex(iView.Model()->index(iFocus, 0), QItemSelectionModel::NoUpdate);
    }

    TListTestEnvironment fEnvironment;
};

TEST_F(BaseListTreeViewTest, RowsFollowListEditsWithInsertsAndRemovesOnly)
{
    // One edit of the list a, b, c, d, e, with the state before it and what the view must show
    // after it. Removed and Inserted count rows, not signals.
    struct TCase
    {
        const char* Name;
        std::function<void(IPlaylist&)> Edit;
        QList<int> Selected;
        int Focused;
        QStringList Rows;
        int Removed;
        int Inserted;
        QStringList SelectedAfter;
        QString FocusedAfter;
    };
    // Moving "a" from the top to the bottom costs one removed and one inserted row, yet "a" must
    // stay selected and focused in its new row. After a delete, focus and selection pass to the
    // next row, or to the previous one if the last row went: deleting "c" gives "d", and deleting
    // "e" also gives "d".
    const QList<TCase> cases{
        {"move the top to the bottom", [](IPlaylist& iList) { iList.Move(0, 4); }, {0, 2}, 0,
         {"b", "c", "d", "e", "a"}, 1, 1, {"c", "a"}, "a"},
        {"delete the focused item", [](IPlaylist& iList) { iList.Delete(2); }, {2}, 2,
         {"a", "b", "d", "e"}, 1, 0, {"d"}, "d"},
        {"delete the focused last item", [](IPlaylist& iList) { iList.Delete(4); }, {4}, 4,
         {"a", "b", "c", "d"}, 1, 0, {"d"}, "d"},
        {"insert in the middle",
         [this](IPlaylist& iList) { iList.Insert(2, fEnvironment.NewItem("x").Get()); }, {1}, 1,
         {"a", "b", "x", "c", "d", "e"}, 0, 1, {"b"}, "b"},
        {"swap the neighbours", [](IPlaylist& iList) { iList.Move(1, 2); }, {3}, 3, {"a", "c", "b", "d", "e"}, 1,
         1, {"d"}, "d"},
        {"clear", [](IPlaylist& iList) { iList.Clear(); }, {}, -1, {}, 5, 0, {}, ""},
        // A list may hold an item twice: the rows still follow with inserts only.
        {"a shown item a second time", [](IPlaylist& iList) { iList.Add(iList.GetItem(0).Get()); }, {1}, 1,
         {"a", "b", "c", "d", "e", "a"}, 0, 1, {"b"}, "b"},
        {"a new item twice",
         [this](IPlaylist& iList) {
             // The same object goes in at both ends, so the view cannot tell the two rows apart by
             // their item.
             const TRef<IPlaylistItem> item = fEnvironment.NewItem("x");
             iList.Insert(0, item.Get());
             iList.Add(item.Get());
         },
         {1}, 1, {"x", "a", "b", "c", "d", "e", "x"}, 0, 2, {"b"}, "b"},
    };
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.Name);
        const TRef<IPlaylist> list = fEnvironment.PlaylistOf({"a", "b", "c", "d", "e"});
        TTitleListTreeView view(nullptr, &fEnvironment.Instance());
        view.SetList(list.Get());
        Select(view, row.Selected, row.Focused);
        // Persistent indexes follow their rows through inserts and removes but become invalid when
        // the row goes or the model is reset, which makes them a test of which rows were really
        // kept.
        QList<QPersistentModelIndex> kept;
        for (int k = 0; k < view.Model()->rowCount(); ++k)
            kept.append(QPersistentModelIndex(view.Model()->index(k, 0)));
        // The spies are created after SetList, so filling the view for the first time is not
        // counted.
        QSignalSpy removed(view.Model(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(view.Model(), &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(view.Model(), &QAbstractItemModel::modelReset);

        row.Edit(*list);
        ASSERT_TRUE(Synced(view, list.Get()));
        EXPECT_EQ(Rows(view), row.Rows);
        // The signals carry parent, first and last row, with both ends included. Clearing five
        // rows in one signal gives 4 - 0 + 1 = 5.
        int removedRows = 0;
        for (const QList<QVariant>& signal : removed)
            removedRows += signal[2].toInt() - signal[1].toInt() + 1;
        int insertedRows = 0;
        for (const QList<QVariant>& signal : inserted)
            insertedRows += signal[2].toInt() - signal[1].toInt() + 1;
        EXPECT_EQ(removedRows, row.Removed);
        EXPECT_EQ(insertedRows, row.Inserted);
        EXPECT_EQ(reset.count(), 0);
        EXPECT_EQ(SelectedRows(view), row.SelectedAfter);
        EXPECT_EQ(FocusedRow(view), row.FocusedAfter);
        // Rows that stayed kept their indexes.
        int valid = 0;
        for (const QPersistentModelIndex& index : kept)
            valid += index.isValid() ? 1 : 0;
        // Inserted rows have no entry in kept, so a move that removes and inserts one row leaves 4
        // valid indexes.
        EXPECT_EQ(valid, 5 - row.Removed);
        view.SetList(nullptr);
    }
}

TEST_F(BaseListTreeViewTest, ABurstOfChangesIsOneSynchronisation)
{
    const TRef<IPlaylist> list = fEnvironment.PlaylistOf({});
    TTitleListTreeView view(nullptr, &fEnvironment.Instance());
    view.SetList(list.Get());
    // Attaching the list may already have counted as a synchronisation, so the test measures the
    // difference.
    const int before = view.SyncCount();
    // No events are processed inside the loop, so the hundred changes are still waiting together
    // when Synced starts to run them.
    for (int k = 0; k < 100; ++k)
        list->Add(fEnvironment.NewItem(QString::number(k)).Get());
    ASSERT_TRUE(Synced(view, list.Get()));
    EXPECT_EQ(view.SyncCount(), before + 1);
    // Nothing else is pending.
    QCoreApplication::processEvents();
    EXPECT_EQ(view.SyncCount(), before + 1);
    view.SetList(nullptr);
}

TEST_F(BaseListTreeViewTest, SortedViewsAppendAndSortNaturallyAndTheHeaderTogglesTheDirection)
{
    const TRef<IPlaylist> list = fEnvironment.PlaylistOf({"a10", "a2", "b"});
    TTitleListTreeView view(nullptr, &fEnvironment.Instance());
    view.SetColumns({"Title"});
    view.SetList(list.Get());
    // Emitting the header's signal stands in for a click on the column. The first click sorts
    // upwards, the second downwards and the third upwards again.
    emit view.header()->sectionClicked(0);
    // Natural order compares the digits as numbers, so a2 precedes a10; plain text order would put
    // a10 first.
    EXPECT_EQ(Rows(view), (QStringList{"a2", "a10", "b"}));
    emit view.header()->sectionClicked(0);
    EXPECT_EQ(Rows(view), (QStringList{"b", "a10", "a2"}));
    emit view.header()->sectionClicked(0);
    EXPECT_EQ(view.header()->sortIndicatorOrder(), Qt::AscendingOrder);
    // The list itself gets a3 at its end, and the view has to place it between a2 and a10.
    list->Add(fEnvironment.NewItem("a3").Get());
    EXPECT_TRUE(ProcessEventsUntil([&] { return Rows(view) == QStringList{"a2", "a3", "a10", "b"}; }));
    view.SetList(nullptr);
}

TEST_F(BaseListTreeViewTest, DropsMoveInsideTheViewCopyWithControlAndFromElsewhere)
{
    const TRef<IPlaylist> listA = fEnvironment.PlaylistOf({"a", "b", "c"});
    const TRef<IPlaylist> listB = fEnvironment.PlaylistOf({"x"});
    TTitleListTreeView viewA(nullptr, &fEnvironment.Instance());
    TTitleListTreeView viewB(nullptr, &fEnvironment.Instance());
    viewA.SetList(listA.Get());
    viewB.SetList(listB.Get());
    // Builds a new data object per call, and the pointer owns it until the end of the full
    // expression, long enough for the drop call that borrows it.
    const auto dragOf = [&] {
        return std::unique_ptr<QMimeData>(
            CreateListDataObject(&fEnvironment.Instance(), viewA.DragToken(), listA.Get()));
    };
    const auto node = [](TTitleListTreeView& iView, int iRow) { return iView.Model()->NodeOf(iView.Model()->index(iRow, 0)); };

    // Onto the selection itself: refused.
    Select(viewA, {0}, 0);
    Qt::DropAction effect = Qt::IgnoreAction;
    // The node is the row dropped on, and effect is an output that tells the caller which action
    // would be taken.
    EXPECT_FALSE(viewA.CanDropData(dragOf().get(), node(viewA, 0), Qt::NoModifier, effect));
    EXPECT_TRUE(viewA.CanDropData(dragOf().get(), node(viewA, 2), Qt::NoModifier, effect));
    EXPECT_EQ(effect, Qt::MoveAction);
    EXPECT_TRUE(viewA.CanDropData(dragOf().get(), node(viewA, 2), Qt::ControlModifier, effect));
    EXPECT_EQ(effect, Qt::CopyAction);

    // A plain drop below the last row moves.
    EXPECT_TRUE(viewA.DropData(dragOf().get(), node(viewA, 2), dmBelow, Qt::NoModifier));
    EXPECT_EQ(TListTestEnvironment::TitlesOf(listA.Get()), (QStringList{"b", "c", "a"}));
    ASSERT_TRUE(Synced(viewA, listA.Get()));
    // With Ctrl, a copy goes above the first row.
    Select(viewA, {2}, 2);
    EXPECT_TRUE(viewA.DropData(dragOf().get(), node(viewA, 0), dmAbove, Qt::ControlModifier));
    EXPECT_EQ(TListTestEnvironment::TitlesOf(listA.Get()), (QStringList{"a", "b", "c", "a"}));
    // Both rows read "a", so the titles cannot show whether a copy was made; comparing the items
    // does.
    EXPECT_NE(listA->GetListItem(0), listA->GetListItem(3));
    ASSERT_TRUE(Synced(viewA, listA.Get()));

    // Another view of this process takes copies from the source; the source keeps its items.
    Select(viewA, {1, 2}, 1);
    EXPECT_TRUE(viewB.CanDropData(dragOf().get(), nullptr, Qt::NoModifier, effect));
    EXPECT_EQ(effect, Qt::CopyAction);
    // No target row and dmNowhere mean a drop on empty space, which appends to the list.
    EXPECT_TRUE(viewB.DropData(dragOf().get(), nullptr, dmNowhere, Qt::NoModifier));
    EXPECT_EQ(TListTestEnvironment::TitlesOf(listB.Get()), (QStringList{"x", "b", "c"}));
    EXPECT_EQ(TListTestEnvironment::TitlesOf(listA.Get()), (QStringList{"a", "b", "c", "a"}));
    EXPECT_NE(listB->GetListItem(1), listA->GetListItem(1));

    // Without a source in this process, the list's own format.
    QMimeData foreign;
    foreign.setData(ListXMLFormat(listA.Get()),
                    StringToGlobalMemory(fEnvironment.PlaylistOf({"y"})->GetXML(true)));
    // viewB may not have caught up with the two items just added, but its row 0 is "x" either way,
    // so the target is right without waiting.
    EXPECT_TRUE(viewB.DropData(&foreign, node(viewB, 0), dmAbove, Qt::NoModifier));
    EXPECT_EQ(TListTestEnvironment::TitlesOf(listB.Get()), (QStringList{"y", "x", "b", "c"}));
    QMimeData text;
    text.setText(QStringLiteral("plain"));
    EXPECT_FALSE(viewB.CanDropData(&text, nullptr, Qt::NoModifier, effect));
    EXPECT_FALSE(viewB.DropData(&text, nullptr, dmNowhere, Qt::NoModifier));

    // The same kind of drag was accepted above, so the refusal comes from the read-only state.
    viewB.SetReadOnly(true);
    EXPECT_FALSE(viewB.CanDropData(dragOf().get(), nullptr, Qt::NoModifier, effect));
    ReleaseDragDataObject();
    viewA.SetList(nullptr);
    viewB.SetList(nullptr);
}

TEST_F(BaseListTreeViewTest, DeletingAndCuttingTakeOnlyWhatTheListLetsGo)
{
    const TRef<TKeepingPlaylist> list = MakeInstanceObject<TKeepingPlaylist>(&fEnvironment.Instance());
    for (const char* title : {"a", "keep", "b"})
        list->Add(fEnvironment.NewItem(QString::fromLatin1(title)).Get());
    TTitleListTreeView view(nullptr, &fEnvironment.Instance());
    view.SetList(list.Get());
    // The selection mixes an item that may go with one that may not. The cut must take "a" and
    // leave "keep" without giving up altogether.
    Select(view, {0, 1}, 0);
    EXPECT_EQ(TListTestEnvironment::TitlesOf(view.GetSelection().Get()), (QStringList{"a", "keep"}));
    view.CutSelection();
    EXPECT_EQ(TListTestEnvironment::TitlesOf(list.Get()), (QStringList{"keep", "b"}));
    ASSERT_TRUE(Synced(view, list.Get()));

    // The clipboard holds the one item that went; pasting puts a copy before the focused row.
    Select(view, {1}, 1);
    view.PasteFromClipboard();
    EXPECT_EQ(TListTestEnvironment::TitlesOf(list.Get()), (QStringList{"keep", "a", "b"}));
    view.SetList(nullptr);
    // Without a list there is nothing to build a selection from, and the call throws instead of
    // returning an empty one.
    EXPECT_ANY_THROW(view.GetSelection());
}

TEST_F(BaseListTreeViewTest, TheSelectionListsItemsInTheOrderTheyWereSelected)
{
    const TRef<IPlaylist> list = fEnvironment.PlaylistOf({"a", "b", "c", "d"});
    TTitleListTreeView view(nullptr, &fEnvironment.Instance());
    view.SetList(list.Get());
    // Selected as rows 2, 0, 3, so the selection must read c, a, d and not the row order a, c, d.
    Select(view, {2, 0, 3}, 0);
    EXPECT_EQ(TListTestEnvironment::TitlesOf(view.GetSelection().Get()), (QStringList{"c", "a", "d"}));
    // A row taken out and selected again goes last.
    view.selectionModel()->select(view.Model()->index(2, 0), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    view.selectionModel()->select(view.Model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(TListTestEnvironment::TitlesOf(view.GetSelection().Get()), (QStringList{"a", "d", "c"}));
    EXPECT_EQ(SelectedRows(view), (QStringList{"a", "c", "d"})) << "the rows themselves stay in row order";

    // The focused row counts as selected only while it is.
    EXPECT_TRUE(view.IsFocusedNodeSelected());
    // Deselecting leaves the current index on row 0, so the focus stays there while its row is no
    // longer selected.
    view.selectionModel()->select(view.Model()->index(0, 0), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    EXPECT_FALSE(view.IsFocusedNodeSelected());
    view.SetList(nullptr);
}

} // namespace
