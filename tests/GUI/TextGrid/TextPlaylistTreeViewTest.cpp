/*
 * Builds playlists from the test bed's factory, shows them in a real grid and reads texts, roles
 * and selection back through the grid's model. Start times, status flags and underruns are written
 * straight into the playlist's metadata, in place of a real calculation. Those writes sit inside a
 * TUpdateScope that closes before SyncNodes brings the rows up to date, and only then is a cell
 * read. Rows are addressed by their path in the tree, which counts underrun rows too, while
 * GetItem and GetMetadata take the index in the playlist.
 */
#include "GUI/TextPlaylistTreeView.h"

#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/ColorTools.h"
#include "GUI/Core/CoreGUIModule.h"
#include "Foundation/StringsAdapter.h"
#include "Foundation/UpdateScope.h"
#include "GUI/GUITestSupport.h"
#include "GUI/TextGrid/TextGridTestBed.h"
#include "Playlist/Items/PlaylistItemMetadataIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QFont>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>

namespace {

// GoogleTest constructs a new fixture, and with it a new bed, for each test, so region names or
// modules set on one test's instance do not reach the next.
class TextPlaylistTreeViewTest : public testing::Test
{
protected:
    // No test here measures audio, so the bed is asked for no analysis classes. It registers the
    // audio file extensions either way, and the file drop test relies on that.
    TextPlaylistTreeViewTest() : fBed(false) {}

    // Durations are in seconds, so the default item lasts one minute. With the default empty
    // artist the title cell is the bare title even while the artist column is hidden.
    TRef<IPlaylistItem> Item(const QString& iTitle, double iDuration = 60.0, const QString& iArtist = QString())
    {
        const TRef<IPlaylistItem> item = fBed.NewItem(iDuration);
        item->SetTitle(iTitle);
        item->SetArtist(iArtist);
        return item;
    }
    // Adds the items in the given order, so an item's position in the braces is its index for
    // GetItem and GetMetadata.
    TRef<IPlaylist> Playlist(const QList<TRef<IPlaylistItem>>& iItems)
    {
        const TRef<IPlaylist> result = fBed.Factory->CreatePlaylist();
        for (const TRef<IPlaylistItem>& item : iItems)
            result->Add(item.Get());
        return result;
    }
    // The options asked for are merged into the grid's defaults, so this can add an option but not
    // take one away; Switch does that. They are set before the list, so the first rows are already
    // built under them.
    std::unique_ptr<TTextPlaylistTreeView> View(IPlaylist* iList, TTextPlaylistTreeViewOptions iOptions = {})
    {
        auto view = std::make_unique<TTextPlaylistTreeView>(nullptr, &fBed.Instance);
        view->SetPlaylistOptions(TTextPlaylistTreeViewOptions::FromMask(view->PlaylistOptions().Mask() | iOptions.Mask()));
        view->SetList(iList);
        return view;
    }
    // Takes a row index of whatever column and reads the text of another column beside it, under
    // the same parent.
    static QString Cell(const TTextPlaylistTreeView& iView, const QModelIndex& iRow, int iColumn)
    {
        return iView.Model()->index(iRow.row(), iColumn, iRow.parent()).data().toString();
    }
    // Walks down from the root, one step per number: {1, 1, 0} is the first child of the second
    // child of the second top-level row. An empty path yields the invalid index, which stands for
    // the root. The result is not a persistent index, so fetch it again after rows have come or
    // gone.
    static QModelIndex Row(const TTextPlaylistTreeView& iView, const QList<int>& iPath)
    {
        QModelIndex index;
        for (const int row : iPath)
            index = iView.Model()->index(row, 0, index);
        return index;
    }
    // Lists the direct children of iParent only; the rows of an expanded container appear when
    // that container's row is passed as the parent.
    static QStringList Column(const TTextPlaylistTreeView& iView, int iColumn, const QModelIndex& iParent = {})
    {
        QStringList result;
        for (int row = 0; row < iView.Model()->rowCount(iParent); ++row)
            result.append(iView.Model()->index(row, iColumn, iParent).data().toString());
        return result;
    }
    // Moves the current index and the selection together, as a click on the row would, and drops
    // what was selected before.
    static void Focus(TTextPlaylistTreeView& iView, const QModelIndex& iRow)
    {
        iView.selectionModel()->setCurrentIndex(iRow, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // Reads the whole option set, changes one member and writes the set back, so the other options
    // stay as they were.
    static void Switch(TTextPlaylistTreeView& iView, TTextPlaylistTreeViewOption iOption, bool iOn)
    {
        TTextPlaylistTreeViewOptions options = iView.PlaylistOptions();
        if (iOn)
            options.Include(iOption);
        else
            options.Exclude(iOption);
        iView.SetPlaylistOptions(options);
    }
    // TDateTime counts in days, hence the division by the 86400 seconds of a day: 3600 seconds
    // become 1/24.
    static TDateTime Seconds(double iSeconds) { return TDateTime(iSeconds / 86400.0); }

    // Being a member, it outlives the playlists and grids that are local to a test body, and these
    // need its factory and instance.
    TTextGridTestBed fBed;
};

TEST_F(TextPlaylistTreeViewTest, TheTimeColumnShowsTheCalculatedStartOrWhyThereIsNone)
{
    struct TCase
    {
        const char* Name;
        // Receives the item and its metadata because some states belong to the item (timing,
        // padding) and others to the calculation (flags, start time).
        std::function<void(IPlaylistItem&, IPlaylistItemMetadata&)> Set;
        QString Shown;
    };
    // An excluded or padded item leaves the cell blank, an overflow shows a dash, and a start that
    // was never calculated a question mark. The last case is 3600 + 120 + 5 = 3725 seconds, shown
    // as 01:02:05.
    const QList<TCase> cases{
        {"timing excluded", [](IPlaylistItem& iItem, IPlaylistItemMetadata&) { iItem.SetTiming(timExcluded); }, ""},
        {"overflow",
         [](IPlaylistItem&, IPlaylistItemMetadata& iMetadata) {
             iMetadata.SetStatusFlags(TPlaylistItemStatusFlags{pisfOverflow});
         },
         "-"},
        {"padded", [](IPlaylistItem& iItem, IPlaylistItemMetadata&) { iItem.SetPadding(2.0); }, ""},
        {"not calculated",
         [](IPlaylistItem&, IPlaylistItemMetadata& iMetadata) { iMetadata.SetStartTime(sttCalculated, cNoStartTime); },
         "?"},
        {"calculated",
         [](IPlaylistItem&, IPlaylistItemMetadata& iMetadata) {
             iMetadata.SetStartTime(sttCalculated, Seconds(3600 + 120 + 5));
         },
         "01:02:05"},
    };
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.Name);
        // A new list and grid per case keep one case's flags or padding out of the next.
        const TRef<IPlaylist> list = Playlist({Item("a")});
        const auto view = View(list.Get());
        {
            // The inner block ends the update before SyncNodes runs, so the rows are compared with
            // the finished state.
            const TUpdateScope update(*list);
            row.Set(*list->GetItem(0), *list->GetMetadata(0));
        }
        view->SyncNodes();
        EXPECT_EQ(Cell(*view, Row(*view, {0}), colTime), row.Shown);
    }
}

TEST_F(TextPlaylistTreeViewTest, NestedContainersAddTheirTimesAndNumberOnlyTopLevelRows)
{
    const TRef<IContainerPlaylistItem> inner = fBed.Factory->CreateContainerPlaylistItem();
    inner->SetTitle("inner");
    inner->GetPlaylist()->Add(Item("g1").Get());
    inner->GetPlaylist()->Add(Item("g2").Get());
    const TRef<IContainerPlaylistItem> outer = fBed.Factory->CreateContainerPlaylistItem();
    outer->SetTitle("outer");
    outer->GetPlaylist()->Add(Item("c1").Get());
    outer->GetPlaylist()->Add(inner.Get());
    // The first item's 600 seconds are what puts the outer container at ten minutes.
    const TRef<IPlaylist> list = Playlist({Item("first", 600), outer});
    const auto view = View(list.Get(), {poExpandContainers});
    // Starts as the playlists calculate them too: the outer container at
    // 10 min, the inner one 1 min into it, its second item 30 s into that.
    inner->GetPlaylist()->GetItem(0)->SetDuration(30);
    {
        // A start is stored relative to the playlist that holds the item, so each of the three
        // nested lists gets its own value in its own update scope.
        const TUpdateScope update(*list);
        list->GetMetadata(1)->SetStartTime(sttCalculated, Seconds(600));
    }
    {
        const TRef<IPlaylist> outerList = outer->GetPlaylist();
        const TUpdateScope update(*outerList);
        outerList->GetMetadata(1)->SetStartTime(sttCalculated, Seconds(60));
    }
    {
        const TRef<IPlaylist> innerList = inner->GetPlaylist();
        const TUpdateScope update(*innerList);
        innerList->GetMetadata(0)->SetStartTime(sttCalculated, Seconds(0));
        innerList->GetMetadata(1)->SetStartTime(sttCalculated, Seconds(30));
    }
    view->SyncNodes();
    const QModelIndex outerRow = Row(*view, {1});
    ASSERT_EQ(view->Model()->rowCount(outerRow), 2);
    const QModelIndex innerRow = Row(*view, {1, 1});
    ASSERT_EQ(Column(*view, colTitle, innerRow), (QStringList{"g1", "g2"}));
    // The cell adds up the starts along the path: 600 + 60 + 30 = 690 seconds, shown as 00:11:30.
    // The inner container's own row stops one level earlier, at 660 seconds.
    EXPECT_EQ(Cell(*view, Row(*view, {1, 1, 1}), colTime), "00:11:30");
    EXPECT_EQ(Cell(*view, innerRow, colTime), "00:11:00");
    // Numbers start at 1, so the item at index 1 shows "2". Rows below the top level leave the
    // cell blank, the nested container included.
    EXPECT_EQ(Cell(*view, outerRow, colNumber), "2");
    EXPECT_EQ(Cell(*view, innerRow, colNumber), "");
    EXPECT_EQ(Cell(*view, Row(*view, {1, 1, 0}), colNumber), "");

    // Switching the option off takes the child rows away.
    Switch(*view, poExpandContainers, false);
    EXPECT_EQ(view->Model()->rowCount(Row(*view, {1})), 0);
}

TEST_F(TextPlaylistTreeViewTest, TheTitleCarriesTheArtistOnlyWhileItsColumnIsHidden)
{
    struct TCase
    {
        const char* Artist;
        bool ArtistShown;
        QString Title;
    };
    // An empty artist must add no dash, whether its column is hidden or shown.
    const QList<TCase> cases{
        {"Band", false, "Song - Band"},
        {"Band", true, "Song"},
        {"", false, "Song"},
        {"", true, "Song"},
    };
    for (const TCase& row : cases) {
        SCOPED_TRACE(std::string(row.Artist) + (row.ArtistShown ? " shown" : " hidden"));
        const TRef<IPlaylist> list = Playlist({Item("Song", 60, row.Artist)});
        const auto view = View(list.Get());
        // The set of visible columns decides the title text, so the columns are chosen before the
        // cell is read.
        view->UseColumns(row.ArtistShown ? TTextPlaylistTreeViewColumns{colTitle, colArtist}
                                         : TTextPlaylistTreeViewColumns{colTitle});
        EXPECT_EQ(Cell(*view, Row(*view, {0}), colTitle), row.Title);
    }
}

TEST_F(TextPlaylistTreeViewTest, ColumnsSortNaturallyAndDurationsByTheFullLength)
{
    struct TCase
    {
        const char* Name;
        int Column;
        QStringList Ascending;
    };
    // "long" is the longest file but plays the shortest.
    const QList<TCase> cases{
        {"title", colTitle, {"long", "track 1", "Track 9", "track 10", "Track 100"}},
        {"duration", colDuration, {"Track 9", "track 1", "track 10", "Track 100", "long"}},
        {"number", colNumber, {"track 10", "Track 9", "track 1", "Track 100", "long"}},
    };
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.Name);
        const TRef<IPlaylistItem> shortPlaying = Item("long", 600);
        // A cue-out at 5 seconds cuts the playing time of this 600 second file to 5. Expecting it
        // last shows that the sort key is the full length, even with poShowDisplayDuration on.
        shortPlaying->SetCuePosition(ptCueOut, 5.0);
        const TRef<IPlaylist> list = Playlist({Item("track 10", 200), Item("Track 9", 100), Item("track 1", 150),
                                               Item("Track 100", 300), shortPlaying});
        const auto view = View(list.Get(), {poShowDisplayDuration});
        view->UseColumns({colNumber, colTitle, colDuration});
        view->SortByColumn(row.Column, Qt::AscendingOrder);
        EXPECT_EQ(Column(*view, colTitle), row.Ascending);
        view->SortByColumn(row.Column, Qt::DescendingOrder);
        // The descending order can be expected as the exact reverse because no two items share a
        // title, a duration or a number; equal keys would leave their order open.
        QStringList descending = row.Ascending;
        std::reverse(descending.begin(), descending.end());
        EXPECT_EQ(Column(*view, colTitle), descending);
    }
}

TEST_F(TextPlaylistTreeViewTest, UnderrunRowsComeAndGoWithTheCalculation)
{
    const TRef<IPlaylist> list = Playlist({Item("a"), Item("b"), Item("c")});
    const auto view = View(list.Get(), {poUnderruns});
    // iIndex is the item's index in the playlist, not its row, so it stays the same however many
    // underrun rows stand above it. Zero seconds means that there is no underrun.
    const auto setUnderrun = [&](int iIndex, double iSeconds) {
        const TUpdateScope update(*list);
        list->GetMetadata(iIndex)->SetCalculatedDuration(cdtUnderrun, iSeconds);
        list->GetMetadata(iIndex)->SetStartTime(sttCalculated, Seconds(3600));
    };
    // The gap belongs to the item that follows it: set on "c", it puts a row before "c" and moves
    // that item from row 2 to row 3.
    setUnderrun(2, 30.0);
    view->SyncNodes();
    EXPECT_EQ(Column(*view, colTitle), (QStringList{"a", "b", "Underrun", "c"}));
    // The underrun row shows the length of the gap as its duration. It has no number, as it is not
    // an item of the playlist.
    EXPECT_EQ(Cell(*view, Row(*view, {2}), colDuration), "00:00:30");
    EXPECT_EQ(Cell(*view, Row(*view, {2}), colNumber), "");

    setUnderrun(1, 10.0);
    view->SyncNodes();
    EXPECT_EQ(Column(*view, colTitle), (QStringList{"a", "Underrun", "b", "Underrun", "c"}));

    // Clearing one gap must remove that row alone and leave the one before "b" standing.
    setUnderrun(2, 0.0);
    view->SyncNodes();
    EXPECT_EQ(Column(*view, colTitle), (QStringList{"a", "Underrun", "b", "c"}));

    // A drop on the underrun row goes before its item.
    TListTreeNode* nodeOfList = nullptr;
    IBaseList* target = nullptr;
    int index = -1;
    // Row 1 is the gap before "b". The index returned counts playlist items, not rows, and "b" is
    // item 1.
    ASSERT_TRUE(view->GetInsertionPoint(view->Model()->NodeOf(Row(*view, {1})), dmOnNode, nodeOfList, index, target));
    EXPECT_EQ(target, static_cast<IBaseList*>(list.Get()));
    EXPECT_EQ(index, 1);

    // Without the option no underrun row is shown.
    Switch(*view, poUnderruns, false);
    EXPECT_EQ(Column(*view, colTitle), (QStringList{"a", "b", "c"}));
}

TEST_F(TextPlaylistTreeViewTest, PreviousAndNextWrapInsideTheParentAndSkipOtherRows)
{
    const TRef<IContainerPlaylistItem> container = fBed.Factory->CreateContainerPlaylistItem();
    container->SetTitle("box");
    for (const char* title : {"x", "y", "z"})
        container->GetPlaylist()->Add(Item(title).Get());
    const TRef<IPlaylist> list = Playlist({Item("a"), container, Item("b")});
    const auto view = View(list.Get(), {poExpandContainers, poUnderruns});
    {
        // A gap before the first item makes row 0 an underrun row, so "a", "box" and "b" sit at
        // rows 1 to 3. The paths in the cases below count it.
        const TUpdateScope update(*list);
        list->GetMetadata(0)->SetCalculatedDuration(cdtUnderrun, 5.0);
    }
    view->SyncNodes();
    ASSERT_EQ(Column(*view, colTitle), (QStringList{"Underrun", "a", "box", "b"}));

    struct TCase
    {
        QList<int> From;
        bool Forward;
        QString To;
    };
    // Stepping stays among the rows of one parent. Back from "a" at row 1 comes the underrun row
    // 0, which is skipped, and the step wraps round to "b" at row 3.
    const QList<TCase> cases{
        {{2, 2}, true, "x"},  // the container's last item to its first
        {{2, 0}, false, "z"}, // and back
        {{2, 1}, true, "z"},
        {{3}, true, "a"},     // the last top-level item to the first, past the underrun row
        {{1}, false, "b"},
    };
    for (const TCase& row : cases) {
        const QModelIndex from = Row(*view, row.From);
        SCOPED_TRACE(Cell(*view, from, colTitle).toStdString() + (row.Forward ? " next" : " previous"));
        Focus(*view, from);
        // Stands for the item that an open dialog is showing. StepFocusedItem is given it so that
        // it can tell whether the focus is still on that item.
        IPlaylistItem* shown = TTextPlaylistTreeView::PlaylistItemOfNode(view->Model()->NodeOf(from));
        const TRef<IPlaylistItem> next = view->StepFocusedItem(shown, row.Forward);
        ASSERT_TRUE(next);
        EXPECT_EQ(next->GetTitle(), row.To);
        // The step has to move the grid along with the returned item: focus on the new row, and
        // that row alone selected.
        EXPECT_EQ(Cell(*view, view->selectionModel()->currentIndex(), colTitle), row.To);
        EXPECT_EQ(view->selectionModel()->selectedRows().size(), 1);
    }
    // A dialog whose item is no longer the focused one moves nothing.
    Focus(*view, Row(*view, {1}));
    // Item 2 is "b" while the focus is on "a", so the call returns nothing and the focus stays
    // where it is.
    EXPECT_FALSE(view->StepFocusedItem(list->GetItem(2).Get(), true));
    EXPECT_EQ(Cell(*view, view->selectionModel()->currentIndex(), colTitle), "a");
}

TEST_F(TextPlaylistTreeViewTest, VoiceTrackAndMixEditorSelectionsFollowTheFocus)
{
    const TRef<IContainerPlaylistItem> container = fBed.Factory->CreateContainerPlaylistItem();
    container->SetTitle("box");
    container->GetPlaylist()->Add(Item("inside").Get());
    const TRef<IPlaylist> list = Playlist({Item("a"), container, Item("c")});
    const auto view = View(list.Get(), {poExpandContainers});

    TRef<IPlaylistItem> itemA;
    TRef<IPlaylistItem> itemB;
    // Without a focused row both results are empty.
    view->GetVTItems(itemA, itemB);
    EXPECT_FALSE(itemA);
    EXPECT_FALSE(itemB);

    // A focus inside a container counts as a focus on the container itself: the pair is "box" and
    // its top-level successor, not "inside" and a neighbour.
    Focus(*view, Row(*view, {1, 0}));
    view->GetVTItems(itemA, itemB);
    ASSERT_TRUE(itemA && itemB);
    EXPECT_EQ(itemA->GetTitle(), "box");
    EXPECT_EQ(itemB->GetTitle(), "c");

    // The last item has no successor, so the first result is filled and the second stays empty.
    Focus(*view, Row(*view, {2}));
    view->GetVTItems(itemA, itemB);
    EXPECT_EQ(itemA->GetTitle(), "c");
    EXPECT_FALSE(itemB);

    // Reads the count from the returned playlist without a check, so the calls below have to
    // return a playlist even when there is no pair.
    const auto titles = [](const TRef<IPlaylist>& iList) {
        QStringList result;
        for (int k = 0; k < iList->GetCount(); ++k)
            result.append(iList->GetItem(k)->GetTitle());
        return result;
    };
    Focus(*view, Row(*view, {1}));
    EXPECT_EQ(titles(view->GetFocusedAndNext()), (QStringList{"box", "c"}));
    EXPECT_EQ(titles(view->GetFocusedAndPrevious()), (QStringList{"a", "box"}));
    Focus(*view, Row(*view, {2}));
    // A pair needs both items: on the last row the result is empty, not a list of one. A focus
    // inside a container gives no pair either, unlike GetVTItems.
    EXPECT_EQ(titles(view->GetFocusedAndNext()), QStringList());
    Focus(*view, Row(*view, {1, 0}));
    EXPECT_EQ(titles(view->GetFocusedAndNext()), QStringList());
    // With the focus inside a container the insert index is the end of the top-level list, here 3.
    // With the focus on a top-level row it is that row's item index, so new items go before it.
    EXPECT_EQ(view->GetInsertIndex(), 3);
    Focus(*view, Row(*view, {1}));
    EXPECT_EQ(view->GetInsertIndex(), 1);
}

TEST_F(TextPlaylistTreeViewTest, InsertionPointsFollowTheKindOfRowAndTheMode)
{
    // The region rows take their captions from these names. GetContent takes the same ids, so
    // region 2, "South", is the second row under the region container.
    fBed.Instance.SetRegionConfig(1, TRegionConfig{QStringLiteral("N"), QStringLiteral("North")});
    fBed.Instance.SetRegionConfig(2, TRegionConfig{QStringLiteral("S"), QStringLiteral("South")});
    const TRef<IContainerPlaylistItem> container = fBed.Factory->CreateContainerPlaylistItem();
    container->SetTitle("box");
    container->GetPlaylist()->Add(Item("inside").Get());
    const TRef<IRegionContainerPlaylistItem> regions = fBed.Factory->CreateRegionContainerPlaylistItem();
    regions->SetTitle("regions");
    regions->GetContent(2)->Add(Item("south news").Get());
    const TRef<IPlaylist> list = Playlist({Item("a"), container, regions});
    const auto view = View(list.Get(), {poExpandContainers});
    ASSERT_EQ(Column(*view, colTitle, Row(*view, {2})), (QStringList{"North", "South"}));
    EXPECT_EQ(Column(*view, colTitle, Row(*view, {2, 1})), QStringList{"south news"});
    EXPECT_EQ(view->Model()->rowCount(Row(*view, {2, 0})), 0);

    struct TCase
    {
        const char* Name;
        QList<int> At;
        TDropMode Mode;
        IBaseList* List;
        int Index;
    };
    // On a plain item the drop goes before it, but on a container or a region it is appended to
    // the content: "box" holds one item, so the index is 1. Below an empty region gives index 0 of
    // that region's list. A drop nowhere appends to the top-level list, at 3.
    const QList<TCase> cases{
        {"nowhere", {}, dmNowhere, list.Get(), 3},
        {"above an item", {0}, dmAbove, list.Get(), 0},
        {"below an item", {0}, dmBelow, list.Get(), 1},
        {"on an item", {0}, dmOnNode, list.Get(), 0},
        {"on a container", {1}, dmOnNode, container->GetPlaylist().Get(), 1},
        {"above a container", {1}, dmAbove, list.Get(), 1},
        {"below an item inside", {1, 0}, dmBelow, container->GetPlaylist().Get(), 1},
        {"on a region", {2, 1}, dmOnNode, regions->GetContent(2).Get(), 1},
        {"below an empty region", {2, 0}, dmBelow, regions->GetContent(1).Get(), 0},
    };
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.Name);
        TListTreeNode* nodeOfList = nullptr;
        IBaseList* target = nullptr;
        int index = -1;
        // An empty path stands for a drop on the blank area, where there is no node to pass.
        TListTreeNode* node = row.At.isEmpty() ? nullptr : view->Model()->NodeOf(Row(*view, row.At));
        ASSERT_TRUE(view->GetInsertionPoint(node, row.Mode, nodeOfList, index, target));
        EXPECT_EQ(target, row.List);
        EXPECT_EQ(index, row.Index);
    }
    TListTreeNode* nodeOfList = nullptr;
    IBaseList* target = nullptr;
    int index = -1;
    // The rows beside a region are regions, not items, so there is no list position above one and
    // the call has to report failure.
    EXPECT_FALSE(view->GetInsertionPoint(view->Model()->NodeOf(Row(*view, {2, 0})), dmAbove, nodeOfList, index, target))
        << "above a region row there is no list";
}

TEST_F(TextPlaylistTreeViewTest, FilesDroppedOnARegionRowJoinItsContentOnlyLocalAudioFilesCapped)
{
    // One region is configured, so the region container gets a single row, at path {1, 0}.
    fBed.Instance.SetRegionConfig(1, TRegionConfig{QStringLiteral("N"), QStringLiteral("North")});
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QList<QUrl> urls;
    for (const char* name : {"one", "two", "three"}) {
        const QString file = folder.filePath(QString::fromLatin1(name) + ".wav");
        // Makes real half-second mono WAV files. The exit code is checked so that a sox that
        // cannot run stops the test here and not at a puzzling item count later.
        ASSERT_EQ(QProcess::execute("sox", {"-n", "-r", "8000", "-c", "1", file, "synth", "0.5", "sine", "440"}), 0);
        urls.append(QUrl::fromLocalFile(file));
    }
    // Neither a folder, a text file nor a remote address becomes an item.
    urls.append(QUrl::fromLocalFile(folder.path()));
    {
        // The inner block closes the file, which flushes it to disk before the drop looks at it.
        QFile text(folder.filePath("notes.txt"));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("text");
    }
    urls.append(QUrl::fromLocalFile(folder.filePath("notes.txt")));
    urls.append(QUrl("http://127.0.0.1:9/remote.wav"));

    const TRef<IRegionContainerPlaylistItem> regions = fBed.Factory->CreateRegionContainerPlaylistItem();
    regions->SetTitle("regions");
    const TRef<IPlaylist> list = Playlist({Item("a"), regions});
    const auto view = View(list.Get(), {poExpandContainers});
    QMimeData data;
    data.setUrls(urls);
    Qt::DropAction effect = Qt::IgnoreAction;
    // The same node is passed again after the drop, so the region row has to keep its node while
    // rows are added beneath it.
    TListTreeNode* regionRow = view->Model()->NodeOf(Row(*view, {1, 0}));
    ASSERT_TRUE(view->CanDropData(&data, regionRow, Qt::NoModifier, effect));
    ASSERT_TRUE(view->DropData(&data, regionRow, dmOnNode, Qt::NoModifier));

    const TRef<IPlaylist> content = regions->GetContent(1);
    // Of the six addresses the three WAV files remain, in the order in which they were dropped.
    ASSERT_EQ(content->GetCount(), 3);
    QStringList titles;
    for (int k = 0; k < content->GetCount(); ++k)
        titles.append(QFileInfo(content->GetItem(k)->AsFile()->GetFilename()).fileName());
    EXPECT_EQ(titles, (QStringList{"one.wav", "two.wav", "three.wav"}));
    EXPECT_EQ(list->GetCount(), 2) << "nothing went to the top level";
    // The selection is now the newly added rows, so the user can go on working with what was
    // dropped.
    EXPECT_EQ(view->selectionModel()->selectedRows().size(), 3);

    // A read-only grid takes no files, nor one without the option.
    view->SetReadOnly(true);
    EXPECT_FALSE(view->CanDropData(&data, regionRow, Qt::NoModifier, effect));
    view->SetReadOnly(false);
    Switch(*view, poDragDestination, false);
    EXPECT_FALSE(view->CanDropData(&data, regionRow, Qt::NoModifier, effect));

    // At most so many files from one drop.
    Switch(*view, poDragDestination, true);
    // Five more than the limit, made by repeating the three WAV files; an address that occurs
    // again counts as a further file.
    QList<QUrl> many;
    for (int k = 0; k < TTextPlaylistTreeView::cMaxDroppedFiles + 5; ++k)
        many.append(urls[k % 3]);
    QMimeData flood;
    flood.setUrls(many);
    // No node and dmNowhere append to the top-level list, which already holds two items. The drop
    // still succeeds when it is cut short at the limit.
    ASSERT_TRUE(view->DropData(&flood, nullptr, dmNowhere, Qt::NoModifier));
    EXPECT_EQ(list->GetCount(), 2 + TTextPlaylistTreeView::cMaxDroppedFiles);
}

TEST_F(TextPlaylistTreeViewTest, TypeAheadMatchesTheStartOfTitlesOnly)
{
    const TRef<IPlaylist> list = Playlist({Item("Alpha"), Item("Beta"), Item("beat it")});
    const auto view = View(list.Get(), {poUnderruns});
    {
        const TUpdateScope update(*list);
        list->GetMetadata(1)->SetCalculatedDuration(cdtUnderrun, 5.0);
    }
    view->SyncNodes();
    ASSERT_EQ(Column(*view, colTitle), (QStringList{"Alpha", "Underrun", "Beta", "beat it"}));
    // "Underrun" stands in the title column and would match this letter if the search went by cell
    // text alone.
    view->keyboardSearch("u");
    EXPECT_FALSE(view->selectionModel()->currentIndex().isValid()) << "underrun rows never match";
    // The letters add up to one prefix, compared without regard to case: "BE" still fits "Beta",
    // "BEA" fits only "beat it", and the blank is part of the prefix. The "u" that found nothing
    // must not remain in it, as "uBEAt " would match no title.
    view->keyboardSearch("B");
    view->keyboardSearch("E");
    view->keyboardSearch("A");
    view->keyboardSearch("t");
    view->keyboardSearch(" ");
    EXPECT_EQ(Cell(*view, view->selectionModel()->currentIndex(), colTitle), "beat it");
}

TEST_F(TextPlaylistTreeViewTest, RowsArePaintedInItemColoursUnderrunsRedAndEmptyContainersStruckOut)
{
    const TRef<IPlaylistItem> coloured = Item("coloured");
    coloured->SetColor(TColor(0x0000FF)); // red in the stored byte order
    const TRef<IPlaylistItem> plain = Item("plain");
    const TRef<IContainerPlaylistItem> empty = fBed.Factory->CreateContainerPlaylistItem();
    empty->SetTitle("empty");
    const TRef<IContainerPlaylistItem> full = fBed.Factory->CreateContainerPlaylistItem();
    full->SetTitle("full");
    full->GetPlaylist()->Add(Item("inside").Get());
    const TRef<IPlaylist> list = Playlist({coloured, plain, empty, full});
    const auto view = View(list.Get(), {poUnderruns, poMarkEmptyContainers});
    {
        const TUpdateScope update(*list);
        // The gap is set on "plain", so the rows are: 0 "coloured", 1 the underrun, 2 "plain", 3
        // "empty", 4 "full". The row numbers below follow this.
        list->GetMetadata(1)->SetCalculatedDuration(cdtUnderrun, 3.0);
    }
    view->SyncNodes();
    ASSERT_EQ(Column(*view, colTitle), (QStringList{"coloured", "Underrun", "plain", "empty", "full"}));
    const auto role = [&](int iRow, int iRole) { return view->Model()->index(iRow, colTitle).data(iRole); };
    EXPECT_EQ(role(0, Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(role(1, Qt::BackgroundRole).value<QColor>(), QColor(Qt::red)) << "the underrun row";
    // An invalid value leaves the choice to the view's own palette or font, so a row without a
    // colour must return none and not white.
    EXPECT_FALSE(role(2, Qt::BackgroundRole).isValid()) << "no colour of its own nor of its type";
    EXPECT_FALSE(role(0, Qt::ForegroundRole).isValid());
    EXPECT_TRUE(role(3, Qt::FontRole).value<QFont>().strikeOut());
    EXPECT_FALSE(role(4, Qt::FontRole).isValid());
    // The alignment value can carry vertical flags as well, so only the right-align bit is
    // compared.
    EXPECT_EQ(view->Model()->index(0, colDuration).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight, Qt::AlignRight);

    // The item's colour moves from the background to the text; with the background option off no
    // trace of it may remain there.
    Switch(*view, poItemColorsBackground, false);
    Switch(*view, poItemColorsFont, true);
    EXPECT_FALSE(role(0, Qt::BackgroundRole).isValid());
    EXPECT_EQ(role(0, Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
}

TEST_F(TextPlaylistTreeViewTest, ThePopupOffersTheErrorCheckAndPropertiesOnlyWhereTheyApply)
{
    // The menu as it is about to open.
    struct TGrid : TTextPlaylistTreeView
    {
        using TTextPlaylistTreeView::TTextPlaylistTreeView;
        using TTextPlaylistTreeView::PopupMenuPopup;
    };
    const TRef<IPlaylist> empty = Playlist({});
    // Made directly and not through View, since the test needs the derived class. That also leaves
    // the options at their defaults, and poEditItem is not among them.
    const auto view = std::make_unique<TGrid>(nullptr, &fBed.Instance);
    view->SetList(empty.Get());
    // Runs the preparation of the menu without opening it. It is called again after each change,
    // before the actions are asked for their state.
    view->PopupMenuPopup();
    EXPECT_FALSE(view->ErrorCheckAction()->isEnabled());
    EXPECT_FALSE(view->PropertiesAction()->isEnabled());

    const TRef<IPlaylist> list = Playlist({Item("a")});
    view->SetList(list.Get());
    // Properties applies to the focused item, so a row is focused first; the action then stays
    // disabled only for want of the option.
    Focus(*view, Row(*view, {0}));
    view->PopupMenuPopup();
    EXPECT_TRUE(view->ErrorCheckAction()->isEnabled());
    EXPECT_FALSE(view->PropertiesAction()->isEnabled()) << "without poEditItem";
    Switch(*view, poEditItem, true);
    view->PopupMenuPopup();
    EXPECT_TRUE(view->PropertiesAction()->isEnabled());
    EXPECT_EQ(view->PopupMenu()->defaultAction(), view->PropertiesAction());
}

TEST_F(TextPlaylistTreeViewTest, TheColumnLayoutIsKeptUnderItsSection)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The temporary folder holds the ini files, so no stored settings of the user are read or
    // changed.
    const TRef<TIniFileConfiguration> config = MakeRef<TIniFileConfiguration>(folder.path());
    fBed.Instance.SetConfig(config.Get());
    const TRef<IStrings> context = MakeRef<TStringsAdapter>();
    // The context hands the grid the name of the section for its column layout. Both grids below
    // get the same one, which is how the second finds what the first left.
    context->SetValue("ColumnConfigSection", "GridTest");
    const TRef<IPlaylist> list = Playlist({Item("a")});
    {
        // The block destroys this grid before the next one is constructed, so by the end of its
        // destructor the layout has to be stored.
        TTextPlaylistTreeView view(nullptr, &fBed.Instance, context.Get());
        EXPECT_EQ(view.ColumnConfigSection(), "GridTest");
        view.UseColumns({colTitle, colFilename});
        view.setColumnWidth(colTitle, 333);
    }
    {
        TTextPlaylistTreeView view(nullptr, &fBed.Instance, context.Get());
        EXPECT_EQ(view.columnWidth(colTitle), 333);
        EXPECT_TRUE(view.isColumnHidden(colArtist));
        EXPECT_FALSE(view.isColumnHidden(colFilename));
    }
    {
        // No context means no section: the artist column is visible again, although the layout
        // stored above hides it.
        TTextPlaylistTreeView view(nullptr, &fBed.Instance);
        EXPECT_FALSE(view.isColumnHidden(colArtist)) << "without a section the defaults";
    }
    // Detaches the configuration while it and its folder still exist; both are locals that end
    // before the bed does.
    fBed.Instance.SetConfig(nullptr);
}

TEST_F(TextPlaylistTreeViewTest, OtherSortKeysAndUnknownColumns)
{
    const TRef<IPlaylistItem> file = fBed.NewItem(10, "/music/b.wav");
    file->SetTitle("file");
    // An empty file name must still give a row that can be sorted; it comes before the names that
    // have text.
    const TRef<IPlaylistItem> stream = fBed.NewItem(10, "");
    stream->SetTitle("no file name");
    const TRef<IPlaylist> list = Playlist({file, stream});
    const auto view = View(list.Get());
    {
        const TUpdateScope update(*list);
        // One item has a real start at 100 seconds, the other an overflow code that shows as a
        // dash. The order checked below shows that the time column sorts by more than the start
        // time.
        list->GetMetadata(0)->SetStartTime(sttCalculated, Seconds(100));
        list->GetMetadata(1)->SetStatusFlags(TPlaylistItemStatusFlags{pisfOverflow});
    }
    view->SyncNodes();
    view->SortByColumn(colTime, Qt::AscendingOrder);
    EXPECT_EQ(Column(*view, colTitle), (QStringList{"no file name", "file"})) << "codes sort before times";
    view->SortByColumn(colFilename, Qt::AscendingOrder);
    EXPECT_EQ(Column(*view, colFilename), (QStringList{"", "/music/b.wav"}));
    // 42 is not the id of a column; such a request is answered with a question mark and does not
    // fail.
    EXPECT_EQ(view->GetCellText(*view->Model()->NodeOf(Row(*view, {0})), 42), "?");
    EXPECT_EQ(TTextPlaylistTreeView::ColumnCaption(colExternalID), "Ext. ID");
}

TEST_F(TextPlaylistTreeViewTest, TypeColoursFollowTheCoreGUIModulesChanges)
{
    const TRef<TModuleList> modules = MakeRef<TModuleList>();
    const TRef<TCoreGUIModule> core = MakeInstanceObject<TCoreGUIModule>(&fBed.Instance);
    modules->Add(core.Get());
    // The module list is set before the grid is created, so the grid can find the type colours
    // from its first row on.
    fBed.Instance.SetModules(modules.Get());
    TPlaylistItemTypeColorArray colors = core->GetItemTypeColors();
    // Colours are stored with red in the lowest byte: 0x00FF00 is green, and 0xFF0000 further down
    // is blue, not red.
    colors[pitJingle] = TColor(0x00FF00);
    core->SetItemTypeColors(colors);
    const TRef<IPlaylistItem> jingle = Item("jingle");
    jingle->SetItemType(pitJingle);
    const TRef<IPlaylist> list = Playlist({jingle});
    {
        const auto view = View(list.Get());
        // Asks the model anew on each call, so the wait below sees the colour at that moment and
        // not a copy taken earlier.
        const auto background = [&] { return view->Model()->index(0, colTitle).data(Qt::BackgroundRole).value<QColor>(); };
        EXPECT_EQ(background(), QColor(Qt::green));
        colors[pitJingle] = TColor(0xFF0000);
        core->SetItemTypeColors(colors);
        // The change may reach the grid through the event loop, so the test processes events until
        // the colour is there. It calls no SyncNodes, because the grid has to notice the module's
        // change by itself.
        EXPECT_TRUE(ProcessEventsUntil([&] { return background() == QColor(Qt::blue); }));
    }
    // The grid's block has ended by now, so no grid is left that could still be following the
    // module when the list is detached.
    fBed.Instance.SetModules(nullptr);
}

} // namespace
