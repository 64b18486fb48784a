/*
 * Checks the cartwall page at two levels: the free geometry functions, as tables of pixels against
 * cells, and the page form over a controller with carts on it. The form tests call MakeControl
 * first, since MakeForm hands the page and the controller to the form. Mouse events go straight to
 * a widget and are handled before the call returns, so their effect is checked on the next line.
 * Changes to the page's item list are instead polled for with WaitForGUI before the tiles are
 * looked at.
 */
#include "GUI/Cartwall/CartwallPageForm.h"

#include "GUI/Cartwall/CartPlayerForm.h"
#include "GUI/Cartwall/CartwallGUITestSupport.h"
#include "GUI/Tools/PlaylistDropTarget.h"
#include "Playlist/Items/CartwallPagePlaylistItem.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QAbstractButton>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

// ---- geometry as tables ----

TEST(CartwallGridGeometryTest, TilesCoverTheirCellsLessThePadding)
{
    // Grid reads as width, height, columns, rows and padding. {400, 200, 4, 2, 2} gives cells of
    // 100 x 100 with 2 pixels taken off on each side of a tile.
    struct TRow
    {
        const char* Name;
        TCartwallGridMetrics Grid;
        // Right and bottom are exclusive here: {1, 1, 2, 2} is the single cell at column 1, row 1.
        // It spans 100 to 200 both ways, and the padding leaves 102 with a size of 96.
        TCartwallRect Item;
        // In the rows with halves the width is 62, the rounded 62.5 of the cell itself. The
        // difference of the rounded edges would be 125 - 62 = 63 for the cell at column 1.
        QRect Expected;
    };
    const TRow rows[] = {
        {"one cell", {400, 200, 4, 2, 2}, {1, 1, 2, 2}, QRect(102, 102, 96, 96)},
        {"two by one", {400, 200, 4, 2, 0}, {2, 0, 4, 1}, QRect(200, 0, 200, 100)},
        // 250 / 4 = 62.5 a cell: 62.5 rounds to 62 (even), 187.5 to 188.
        {"halves go to even", {250, 100, 4, 1, 0}, {1, 0, 2, 1}, QRect(62, 0, 62, 100)},
        {"halves go to even 3", {250, 100, 4, 1, 0}, {3, 0, 4, 1}, QRect(188, 0, 62, 100)},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(CartwallTileRect(row.Grid, row.Item), row.Expected);
    }
}

// The way back from pixels to cells, for a tile being moved or resized. The pixel rectangles are
// those of padded tiles, so x = 102 with a padding of 2 is the start of column 1.
TEST(CartwallGridGeometryTest, DraggedTilesSnapToCellsWithinTheGrid)
{
    const TCartwallGridMetrics grid{400, 200, 4, 2, 2};
    struct TRow
    {
        const char* Name;
        QRectF Pixels;
        // True keeps the cart's size and limits its position; false keeps the top left cell and
        // takes the size from the pixels.
        bool Move;
        // Size in cells, which counts for a move: two columns wide on a grid of four stops at
        // column 4 - 2 = 2. The row resized to two cells passes 1 x 1 and still expects 2 x 2.
        int Width;
        int Height;
        // Right and bottom are inclusive here, unlike the rectangles given to CartwallTileRect:
        // {1, 0, 1, 0} is one cell and {2, 0, 3, 0} is two.
        TCartwallRect Expected;
    };
    const TRow rows[] = {
        {"moved one cell right", QRectF(102, 2, 96, 96), true, 1, 1, {1, 0, 1, 0}},
        {"moved far beyond the right edge stops at the last column that fits", QRectF(900, 2, 196, 96), true, 2, 1,
         {2, 0, 3, 0}},
        {"moved above the top", QRectF(2, -300, 96, 96), true, 1, 1, {0, 0, 0, 0}},
        {"resized to less than a cell keeps one", QRectF(102, 102, 10, 5), false, 1, 1, {1, 1, 1, 1}},
        {"resized wider than the grid", QRectF(202, 2, 900, 96), false, 1, 1, {2, 0, 3, 0}},
        {"resized to two cells", QRectF(2, 2, 196, 196), false, 1, 1, {0, 0, 1, 1}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(CartwallCellRect(grid, row.Pixels, row.Move, row.Width, row.Height), row.Expected);
    }
}

// The numbers checked fit a clockwise count from the top left corner: 0 top left, 3 middle right,
// 5 bottom middle, 6 bottom left. Number 8 is the larger one in the centre.
TEST(CartwallGridGeometryTest, HandlesSitOnTheTilesCornersAndEdges)
{
    const QRect tile(100, 50, 80, 40);
    EXPECT_EQ(CartwallHandleRect(0, tile), QRect(98, 48, 5, 5));
    // A 5 x 5 handle is centred on its point. The right edge is 100 + 80 = 180 and the middle
    // height 50 + 20 = 70, so the handle starts at 178, 68. QRect::right() would give 179.
    EXPECT_EQ(CartwallHandleRect(3, tile), QRect(178, 68, 5, 5));
    EXPECT_EQ(CartwallHandleRect(5, tile), QRect(138, 88, 5, 5));
    EXPECT_EQ(CartwallHandleRect(8, tile), QRect(136, 66, 8, 8));
    const TCartwallHandleEdges corner = CartwallHandleEdges(6);
    EXPECT_TRUE(corner.Left && corner.Bottom && !corner.Top && !corner.Right);
}

TEST(CartwallGridGeometryTest, OnlyThePlainNumberingsNumberCells)
{
    // Column 2, row 1 of a 4 x 2 grid. By rows that is 1 * 4 + 2 + 1 = 7, by columns 2 * 2 + 1 + 1
    // = 6; 0 means that the cell shows no number.
    EXPECT_EQ(CartwallCellNumber(cnLeftToRight, 2, 1, 4, 2), 7);
    EXPECT_EQ(CartwallCellNumber(cnTopToBottom, 2, 1, 4, 2), 6);
    EXPECT_EQ(CartwallCellNumber(cnLeftToRightOccupied, 2, 1, 4, 2), 0);
    EXPECT_EQ(CartwallCellNumber(cnTopToBottomOccupied, 2, 1, 4, 2), 0);
    EXPECT_EQ(CartwallCellNumber(cnNone, 0, 0, 4, 2), 0);
}

// ---- the page over a real cartwall ----

class CartwallPageFormTest : public CartwallGUITestBase
{
protected:
    // The form goes before the base fixture is torn down, because it was built with the page, the
    // controller and the instance kept there. Left to the destructor of fForm, it would outlive
    // that TearDown.
    void TearDown() override
    {
        fForm.reset();
        CartwallGUITestBase::TearDown();
    }

    // Shows the page at 400 x 200, so a 4 x 2 grid has cells of 100 x 100, on which the pixel
    // values in the tests rest. Qt holds back the resize event of a hidden widget until it is
    // shown, so the form must be shown for its layout to be checked. The fixture owns the form;
    // the reference is valid until the next call or TearDown.
    TCartwallPageForm& MakeForm()
    {
        fForm = std::make_unique<TCartwallPageForm>(nullptr, &fSkin, TRef<ICartwallPageControl>(&Page()),
                                                    TRef<ICartwallControl>(fControl.Get()), nullptr, &fInstance);
        fForm->resize(400, 200);
        fForm->show();
        return *fForm;
    }

    // iPosition is in the widget's own coordinates and may lie outside it, as in a drag. The
    // global position is worked out anew at each call, so it follows a widget that has moved
    // meanwhile.
    static void Mouse(QWidget* iWidget, QEvent::Type iType, const QPoint& iPosition)
    {
        const QPoint global = iWidget->mapToGlobal(iPosition);
        // On release the left button is the one that changed but is no longer among those held
        // down, hence the two different button arguments.
        QMouseEvent event(iType, QPointF(iPosition), QPointF(global), Qt::LeftButton,
                          iType == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(iWidget, &event);
    }

    std::unique_ptr<TCartwallPageForm> fForm;
};

TEST_F(CartwallPageFormTest, RemovingAMiddleCartFreesOnlyItsTile)
{
    MakeControl(4, 2);
    const TRef<TAudioCartwallItem> a = AddCart(QStringLiteral("a"), 0, 0);
    const TRef<TAudioCartwallItem> b = AddCart(QStringLiteral("b"), 1, 0);
    const TRef<TAudioCartwallItem> c = AddCart(QStringLiteral("c"), 2, 0);
    TCartwallPageForm& form = MakeForm();
    ASSERT_EQ(form.GetItemInfoCount(), 3);
    // The tile pointers are kept to tell later whether the same widgets are still there, which
    // equal geometry alone would not show.
    TCartPlayerForm* first = form.GetItemInfo(0)->Tile();
    TCartPlayerForm* third = form.GetItemInfo(2)->Tile();
    // Cells of 100 x 100 less the padding of 4.
    EXPECT_EQ(fControl->GetPadding(), 4);
    EXPECT_EQ(first->geometry(), QRect(4, 4, 92, 92));

    Page().GetItems()->Remove(b.Get());
    ASSERT_TRUE(WaitForGUI([&] { return form.GetItemInfoCount() == 2; }));
    // Removing b moves c from index 2 to index 1, but both neighbours keep their tile objects. A
    // page that rebuilt its tiles would fail here.
    EXPECT_EQ(form.GetItemInfo(0)->Tile(), first);
    EXPECT_EQ(form.GetItemInfo(1)->Tile(), third);
    EXPECT_EQ(form.GetItemInfo(1)->Item(), static_cast<ICartwallItem*>(c.Get()));

    const TRef<TAudioCartwallItem> d = AddCart(QStringLiteral("d"), 3, 1);
    ASSERT_TRUE(WaitForGUI([&] { return form.GetItemInfoCount() == 3; }));
    EXPECT_EQ(form.GetItemInfo(0)->Tile(), first);
    // Column 3, row 1 starts at 300, 100; the padding of 4 makes that 304, 104 and the size 100 -
    // 8 = 92.
    EXPECT_EQ(form.GetItemInfo(2)->Tile()->geometry(), QRect(304, 104, 92, 92));
    EXPECT_EQ(form.GetItemInfoAtGridPoint(QPoint(3, 1))->Item(), static_cast<ICartwallItem*>(d.Get()));
    EXPECT_EQ(form.GetItemInfoAtGridPoint(QPoint(1, 0)), nullptr);
    // The last pixel of the form still belongs to the last cell: 399 / 100 gives 3 and 199 / 100
    // gives 1.
    EXPECT_EQ(form.ClientToGrid(QPoint(399, 199)), QPoint(3, 1));
}

// The base item class is refused by the constructor of the tile's info object. The message is
// compared too, so an exception thrown for another reason does not pass.
TEST_F(CartwallPageFormTest, ANonAudioItemGetsNoTile)
{
    MakeControl(4, 2);
    const TRef<TBaseCartwallItem> plain = MakeInstanceObject<TBaseCartwallItem>(&fInstance);
    try {
        TCartwallItemInfo info(&fInstance, nullptr, &fSkin, plain, {}, TRef<ICartwallPageControl>(&Page()),
                               TRef<ICartwallControl>(fControl.Get()), {}, nullptr, nullptr);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid item class"));
    }
}

TEST_F(CartwallPageFormTest, DesignModeShowsHandlesAndADragOfTheTileMovesTheCartInsteadOfPlayingIt)
{
    MakeControl(4, 2);
    const TRef<TAudioCartwallItem> item = AddCart(QStringLiteral("tone"), 0, 0);
    // The cart is loaded first, so that finding it stopped after the drags says something about a
    // cart that could have played.
    ASSERT_TRUE(Loaded(item.Get()));
    TCartwallPageForm& form = MakeForm();
    TCartwallItemInfo* info = form.GetItemInfo(0);
    EXPECT_TRUE(info->ResizeNode(0)->isHidden());
    form.SetDesignMode(true);
    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE(info->ResizeNode(i)->isHidden()) << i;
    // The centre handle stays hidden for this cart even in design mode; the loop above covers the
    // eight on the border.
    EXPECT_TRUE(info->ResizeNode(8)->isHidden());
    EXPECT_FALSE(info->CloseButton()->isHidden());
    EXPECT_EQ(info->CloseButton()->geometry(), QRect(72, 8, 20, 20));

    QWidget* title = info->Tile()->TitleBox();
    const QPoint start = title->rect().center();
    Mouse(title, QEvent::MouseButtonPress, start);
    // The press alone selects the cart, before any movement.
    EXPECT_TRUE(info->IsSelected());
    EXPECT_EQ(form.GetSelected(), info);
    // 200 pixels are two cells of 100, so the cart goes from column 0 to column 2 and its tile to
    // 200 + 4 = 204.
    Mouse(title, QEvent::MouseMove, start + QPoint(200, 0));
    Mouse(title, QEvent::MouseButtonRelease, start + QPoint(200, 0));
    EXPECT_EQ(item->GetLeft(), 2);
    EXPECT_EQ(info->Tile()->geometry().x(), 204);
    // Far beyond the right edge it stops at the last column.
    Mouse(title, QEvent::MouseButtonPress, start);
    Mouse(title, QEvent::MouseMove, start + QPoint(2000, 0));
    Mouse(title, QEvent::MouseButtonRelease, start + QPoint(2000, 0));
    EXPECT_EQ(item->GetLeft(), 3);
    // Playback started by mistake might show only after the queues have been served, so the state
    // is read after a pause.
    SettleGUI();
    EXPECT_EQ(PlayerOf(item.Get())->GetState(), psStopped);

    // The right handle resizes; less than a cell keeps one.
    QWidget* right = info->ResizeNode(3);
    // The middle of the 5 x 5 handle. The drag then goes far past the tile's left edge, yet the
    // left column stays 3, because this handle moves the right edge alone.
    Mouse(right, QEvent::MouseButtonPress, QPoint(2, 2));
    Mouse(right, QEvent::MouseMove, QPoint(-300, 2));
    Mouse(right, QEvent::MouseButtonRelease, QPoint(-300, 2));
    EXPECT_EQ(item->GetWidth(), 1);
    EXPECT_EQ(item->GetLeft(), 3);

    // A click on the background clears the selection.
    Mouse(form.ItemsPanel()->findChild<QWidget*>(QStringLiteral("pbItemsBackground")), QEvent::MouseButtonPress,
          QPoint(10, 150));
    EXPECT_FALSE(info->IsSelected());
    EXPECT_EQ(form.GetSelected(), nullptr);
}

TEST_F(CartwallPageFormTest, CellNumbersShowOnlyForThePlainNumberings)
{
    MakeControl(2, 2);
    // With no options set, the grid lines and numbers seen further down come from design mode
    // alone.
    fControl->SetOptions({});
    fControl->SetNumbering(cnLeftToRight);
    TCartwallPageForm& form = MakeForm();
    EXPECT_EQ(form.GetShownCellNumbers(), (QList<int>{0, 0, 0, 0}));
    EXPECT_FALSE(form.GetShowsGridLines());
    form.SetDesignMode(true);
    fControl->SetNumbering(cnLeftToRight);
    EXPECT_EQ(form.GetShownCellNumbers(), (QList<int>{1, 2, 3, 4}));
    fControl->SetNumbering(cnTopToBottom);
    // The list runs row by row whatever the numbering. Counting down the columns of a 2 x 2 grid
    // gives 1 and 3 in the top row, 2 and 4 in the bottom one.
    EXPECT_EQ(form.GetShownCellNumbers(), (QList<int>{1, 3, 2, 4}));
    fControl->SetNumbering(cnLeftToRightOccupied);
    EXPECT_EQ(form.GetShownCellNumbers(), (QList<int>{0, 0, 0, 0}));
    EXPECT_TRUE(form.GetShowsGridLines());
    form.SetDesignMode(false);
    fControl->SetNumbering(cnLeftToRight);
    // Outside design mode this option brings back the lines but not the numbers, which need
    // coAlwaysShowGridNumbers as well.
    fControl->SetOptions(TCartwallOptions{coAlwaysShowGrid});
    EXPECT_TRUE(form.GetShowsGridLines());
    EXPECT_EQ(form.GetShownCellNumbers(), (QList<int>{0, 0, 0, 0}));
    fControl->SetOptions(TCartwallOptions{coAlwaysShowGrid, coAlwaysShowGridNumbers});
    EXPECT_EQ(form.GetShownCellNumbers(), (QList<int>{1, 2, 3, 4}));
}

TEST_F(CartwallPageFormTest, DropsAreRefusedOnAPlayingCartOnTheirOwnTileAndForUnplayableOrTooManyEntries)
{
    MakeControl(4, 2);
    const TRef<TAudioCartwallItem> item = AddCart(QStringLiteral("tone"), 0, 0);
    ASSERT_TRUE(Loaded(item.Get()));
    TCartwallPageForm& form = MakeForm();
    const TRef<IPlaylist> dropped = fFactory->CreatePlaylist();
    dropped->Add(MakeFileItem(QStringLiteral("other.wav")).Get());
    TPlaylistDropInfo info;
    info.Items = dropped;
    // A point in cell 0, 0, where the cart lies. The later 150, 50 is in the empty cell next to it
    // and shows that a playing cart blocks its own cell, not the page.
    info.Position = QPoint(50, 50);
    EXPECT_TRUE(form.CanDropAt(info));

    PlayerOf(item.Get())->Play();
    EXPECT_FALSE(form.CanDropAt(info));
    info.Position = QPoint(150, 50);
    EXPECT_TRUE(form.CanDropAt(info));
    // Stopped again, so that the next refusal can come only from the drag's source, the tile's own
    // drag panel.
    PlayerOf(item.Get())->Stop();

    info.Position = QPoint(50, 50);
    info.Source = &form.GetItemInfo(0)->Tile()->DragPanel();
    EXPECT_FALSE(form.CanDropAt(info));
    info.Source = nullptr;

    info.Items = fFactory->CreatePlaylist();
    EXPECT_FALSE(form.CanDropAt(info));
    // An entry for a cartwall page is accepted although it is not audio; the same list was refused
    // while empty.
    info.Items->Add(MakeInstanceObject<TCartwallPagePlaylistItem>(&fInstance).Get());
    EXPECT_TRUE(form.CanDropAt(info));

    info.Items = nullptr;
    // The loop runs to the limit inclusive and so adds one file too many. Taking the last one off
    // leaves exactly the limit, which is accepted.
    for (int i = 0; i <= cMaxDroppedCartFiles; ++i)
        info.Files.append(QStringLiteral("/tmp/%1.wav").arg(i));
    EXPECT_FALSE(form.CanDropAt(info));
    info.Files.removeLast();
    EXPECT_TRUE(form.CanDropAt(info));
}

// The page entry stands between two audio entries, so the test also shows that it neither ends the
// drop nor takes a place on the page.
TEST_F(CartwallPageFormTest, ADropPutsAudioOnTheCellAndHandsPageEntriesOn)
{
    MakeControl(4, 2);
    TCartwallPageForm& form = MakeForm();
    QStringList opened;
    form.OnCartwallPageItemDropped = [&](TCartwallPageForm*, IPlaylistItem* iItem) {
        opened.append(QueryForced<ICartwallPagePlaylistItem>(iItem)->GetFilename());
    };
    const TRef<IPlaylist> dropped = fFactory->CreatePlaylist();
    dropped->Add(MakeFileItem(QStringLiteral("one.wav")).Get());
    const TRef<TCartwallPagePlaylistItem> pageItem = MakeInstanceObject<TCartwallPagePlaylistItem>(&fInstance);
    pageItem->SetFilename(QStringLiteral("/pages/news.kcp"));
    dropped->Add(pageItem.Get());
    dropped->Add(MakeFileItem(QStringLiteral("two.wav")).Get());
    // The drop point is given in screen coordinates. 250, 150 on the panel is column 2, row 1,
    // where the first audio entry must land.
    form.AudioItemsDroppedAt(form.ItemsPanel()->mapToGlobal(QPoint(250, 150)), dropped.Get());
    EXPECT_EQ(opened, QStringList{QStringLiteral("/pages/news.kcp")});
    ASSERT_EQ(Page().GetItems()->GetCount(), 2);
    const TRef<ICartwallItem> first = Page().GetItems()->GetItem(0);
    EXPECT_EQ(first->GetLeft(), 2);
    EXPECT_EQ(first->GetTop(), 1);
    ASSERT_TRUE(WaitForGUI([&] { return form.GetItemInfoCount() == 2; }));
}

} // namespace
