/*
 * Lays a cartwall page out as a grid of cart tiles and lets the user move, resize, select, close
 * and drop carts on it. The page form compares the page's item list with its own records, and each
 * record owns a tile, nine handles and a close button placed on a shared panel. Cells become
 * pixels when tiles are placed, and pixels become cells again while the mouse drags. Edits go to
 * the page control first; the tiles then take their places from the item rectangles, so the page
 * stays the one source of geometry. Change messages from the page, the cartwall control and the
 * items bring the widgets up to date.
 */
#include "GUI/Cartwall/CartwallPageForm.h"

#include "Cartwall/CartPlayerControlIntf.h"
#include "Cartwall/CartwallControlIntf.h"
#include "Cartwall/CartwallPageControlIntf.h"
#include "Cartwall/CartwallPageItemIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Lists/ListLCS.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Objects/ObservableIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/UpdateScope.h"
#include "GUI/Cartwall/CartPlayerForm.h"
#include "GUI/Cartwall/CartwallSkin.h"
#include "GUI/Controls/ALButton.h"
#include "GUI/Skins/ButtonSkin.h"
#include "GUI/Skins/SkinManagerIntf.h"
#include "GUI/Skins/SkinPalette.h"
#include "GUI/Tools/KestrovaGUITools.h"
#include "GUI/Tools/PlaylistDropTarget.h"
#include "GUI/Tools/SVGCache.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

KV_DEFINE_CLASS(TCartwallPageForm, [](TClassInfoBuilder<TCartwallPageForm>&) {})

namespace {

// The close-window glyph of the tiles' close buttons.
const char* const cCloseSVG =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 16 16\">"
    "<path d=\"M3 3 L13 13 M13 3 L3 13\" stroke=\"#202020\" stroke-width=\"2\" fill=\"none\"/></svg>";

// A half goes to the even number.
int RoundEven(double iValue) { return int(std::nearbyint(iValue)); }

// Sets just the Window role of the palette, which Qt paints by itself only on a widget with
// autoFillBackground. The handles and the item panel switch that on when they are made; a new
// caller must do the same.
void SetWidgetColor(QWidget* iWidget, TColor iColor)
{
    QPalette palette = iWidget->palette();
    palette.setColor(QPalette::Window, TColorToQColor(iColor));
    iWidget->setPalette(palette);
}

} // namespace

// ---- geometry ----

QRect CartwallTileRect(const TCartwallGridMetrics& iGrid, const TCartwallRect& iItem)
{
    // Right and Bottom are exclusive here, so the span is their difference. With cells 100 wide
    // and padding 2, an item with Left 1 and Right 3 starts at 2 + 100 = 102 and is 200 - 4 = 196
    // wide.
    const float w = iGrid.CellWidth();
    const float h = iGrid.CellHeight();
    const int p = iGrid.Padding;
    const int width = iItem.Right - iItem.Left;
    const int height = iItem.Bottom - iItem.Top;
    return {p + RoundEven(iItem.Left * w), p + RoundEven(iItem.Top * h), RoundEven(w * width) - 2 * p,
            RoundEven(h * height) - 2 * p};
}

// Turns a dragged pixel rectangle into cells by undoing the padding and rounding to the nearest
// cell. Right and Bottom of the result are the last cells covered, not one past them. With cells
// 100 wide and padding 2, a tile 196 wide moved to x 162 gives left 160 / 100 = 1.6, so 2, a span
// of 200 / 100 = 2, and right 2 + 2 - 1 = 3.
TCartwallRect CartwallCellRect(const TCartwallGridMetrics& iGrid, const QRectF& iPixels, bool iMove, int iItemWidth,
                               int iItemHeight)
{
    const double w = iGrid.CellWidth();
    const double h = iGrid.CellHeight();
    const int p = iGrid.Padding;
    const int columns = std::max(1, iGrid.Columns);
    const int rows = std::max(1, iGrid.Rows);
    // The low bound wins when the range is empty. Moving an item wider than the grid makes the
    // high bound negative, and the item then lands in column 0.
    const auto clamp = [](int iValue, int iLow, int iHigh) { return std::max(iLow, std::min(iValue, iHigh)); };
    // A move stops where the whole item still fits, so it keeps its size at the border: two
    // columns wide in a grid of eight gives at most 6. A resize may start in the last cell, and
    // the span is then cut to what is left of the grid.
    const int left = clamp(RoundEven((iPixels.left() - p) / w), 0, iMove ? columns - iItemWidth : columns - 1);
    const int top = clamp(RoundEven((iPixels.top() - p) / h), 0, iMove ? rows - iItemHeight : rows - 1);
    const int right = left + clamp(RoundEven((iPixels.width() + 2 * p) / w), 1, columns - left) - 1;
    const int bottom = top + clamp(RoundEven((iPixels.height() + 2 * p) / h), 1, rows - top) - 1;
    return {std::max(0, left), std::max(0, top), right, bottom};
}

// The handles run clockwise from the top left corner, with even numbers on the corners and odd
// ones on the sides. CartwallHandleRect and the cursor table use the same numbering, so the three
// must change together. Index 8 moves no single edge, as it stands for the whole tile.
TCartwallHandleEdges CartwallHandleEdges(int iIndex)
{
    switch (iIndex) {
    case 0: return {true, true, false, false};
    case 1: return {false, true, false, false};
    case 2: return {false, true, true, false};
    case 3: return {false, false, true, false};
    case 4: return {false, false, true, true};
    case 5: return {false, false, false, true};
    case 6: return {true, false, false, true};
    case 7: return {true, false, false, false};
    default: return {};
    }
}

// The small handles are 5 pixels wide and start 2 pixels before their edge, so the middle pixel
// lies on it. For a tile at x 102 with width 196 the left ones cover 100 to 104 and the right ones
// 296 to 300.
QRect CartwallHandleRect(int iIndex, const QRect& iTile)
{
    const int l = iTile.x();
    const int t = iTile.y();
    const int w = iTile.width();
    const int h = iTile.height();
    switch (iIndex) {
    case 0: return {l - 2, t - 2, 5, 5};
    case 1: return {l + w / 2 - 2, t - 2, 5, 5};
    case 2: return {l + w - 2, t - 2, 5, 5};
    case 3: return {l + w - 2, t + h / 2 - 2, 5, 5};
    case 4: return {l + w - 2, t + h - 2, 5, 5};
    case 5: return {l + w / 2 - 2, t + h - 2, 5, 5};
    case 6: return {l - 2, t + h - 2, 5, 5};
    case 7: return {l - 2, t + h / 2 - 2, 5, 5};
    default: return {l + w / 2 - 4, t + h / 2 - 4, 8, 8};
    }
}

// Numbers count from 1, which leaves 0 free to mean that no number is drawn. In a grid of 5
// columns and 4 rows, column 2 of row 1 is 1 * 5 + 2 + 1 = 8 from left to right and 2 * 4 + 1 + 1
// = 10 from top to bottom.
int CartwallCellNumber(TCartwallNumbering iNumbering, int iColumn, int iRow, int iColumns, int iRows)
{
    if (iNumbering == cnLeftToRight)
        return iRow * iColumns + iColumn + 1;
    if (iNumbering == cnTopToBottom)
        return iColumn * iRows + iRow + 1;
    return 0;
}

// ---- TCartwallItemInfo ----

// Mouse events of the handles, and of the tile while it is moved.
class TCartwallItemInfo::TFilter final : public QObject
{
public:
    explicit TFilter(TCartwallItemInfo& iOwner)
        : fOwner(iOwner)
    {
    }

protected:
    // A press starts a drag here only on a handle. A press on the tile's own widgets passes
    // through, because the tile reports it by its mouse-down intercept. Once a drag runs, moves
    // and releases from any watched widget are consumed, so the tile does not react to them; a
    // release of another button does not end the drag.
    bool eventFilter(QObject* iWatched, QEvent* iEvent) override
    {
        const QEvent::Type type = iEvent->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
            return false;
        auto& event = static_cast<QMouseEvent&>(*iEvent);
        const QPoint global = event.globalPosition().toPoint();
        // The tile's widgets lack this property and get -1, which tells them apart from handle 0.
        const int node = iWatched->property("ResizeNode").isValid() ? iWatched->property("ResizeNode").toInt() : -1;
        if (type == QEvent::MouseButtonPress) {
            if (node < 0 || event.button() != Qt::LeftButton)
                return false;
            fOwner.BeginPositioning(node, global);
            return true;
        }
        // Without a drag the event goes on to the widget, so the tile keeps its normal mouse
        // handling.
        if (!fOwner.fNodePositioning)
            return false;
        if (type == QEvent::MouseMove)
            fOwner.MovePositioning(global);
        else if (event.button() == Qt::LeftButton)
            fOwner.EndPositioning();
        return true;
    }

private:
    TCartwallItemInfo& fOwner;
};

// The close button: the skinned button with the close glyph over it.
class TCartwallItemInfo::TCloseButton final : public TALButton
{
public:
    TCloseButton(QWidget* iParent, QImage iGlyph)
        : TALButton(iParent)
        , fGlyph(std::move(iGlyph))
    {
    }

    // Set by the item record after construction and owned here, so the skin object lasts as long
    // as the button it was given.
    std::unique_ptr<TALButtonSkin> Skin;

protected:
    void paintEvent(QPaintEvent* iEvent) override
    {
        TALButton::paintEvent(iEvent);
        if (fGlyph.isNull())
            return;
        QPainter painter(this);
        // Centres the glyph: one 16 pixels wide in the 20 pixel button starts at 2.
        painter.drawImage(QPoint((width() - fGlyph.width()) / 2, (height() - fGlyph.height()) / 2), fGlyph);
    }

private:
    QImage fGlyph;
};

// Creates the widgets as siblings on iParent, not inside the tile, so that the handles can reach
// over the tile's edge. Their positions and stacking therefore have to be kept by hand, in Resize
// and SetDesignMode.
TCartwallItemInfo::TCartwallItemInfo(IInstanceData* iInstance, ISkinManager* iSkinManager, TCartwallSkin* iSkin,
                                     TRef<ICartwallItem> iItem, TRef<ICartPlayerControl> iPlayerControl,
                                     TRef<ICartwallPageControl> iPage, TRef<ICartwallControl> iCartwallControl,
                                     const QImage& iCloseImage, QWidget* iParent, IInterface* iContext)
    : fInstance(iInstance)
    , fSkinManager(iSkinManager)
    , fSkin(iSkin)
    , fItem(std::move(iItem))
    , fPlayerControl(std::move(iPlayerControl))
    , fPage(std::move(iPage))
    , fCartwallControl(std::move(iCartwallControl))
    , fParent(iParent)
{
    // Checked before any widget exists: a constructor that throws never gets its destructor run,
    // so widgets made earlier would stay behind on the parent. SyncItems catches the exception and
    // goes on without this tile.
    if (!Supports<IAudioCartwallItem>(fItem) || !fPlayerControl)
        throw Exception(QStringLiteral("Invalid item class"));
    fFilter = std::make_unique<TFilter>(*this);
    fTile = new TCartPlayerForm(iParent, iContext, iInstance, iSkin, fPlayerControl, fPage, fCartwallControl);
    fTile->SetOnMouseDownIntercept(
        [this](Qt::MouseButton iButton, bool& ioAccept, const QPoint& iPosition, Qt::KeyboardModifiers) {
            if (!fDesignMode || iButton != Qt::LeftButton)
                return;
            // In design mode a press moves the tile instead of playing it.
            ioAccept = false;
            // Node 8 has no edges, so MovePositioning shifts the whole tile.
            BeginPositioning(8, fTile->mapToGlobal(iPosition));
        });
    // The intercept starts a tile drag, but its moves and its release arrive through the filter on
    // these widgets.
    for (QWidget* widget : fTile->MouseWidgets())
        widget->installEventFilter(fFilter.get());
    fTile->show();

    // One cursor for each handle, in handle order. Opposite handles share a shape: 0 and 4 lie on
    // the same diagonal, 1 and 5 are both vertical.
    static const std::array<Qt::CursorShape, 9> cCursors = {
        Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor, Qt::SizeFDiagCursor,
        Qt::SizeVerCursor,   Qt::SizeBDiagCursor, Qt::SizeHorCursor, Qt::SizeAllCursor};
    for (std::size_t i = 0; i < fResizeNodes.size(); ++i) {
        QWidget* node = new QWidget(iParent);
        node->setObjectName(QStringLiteral("ResizeNode%1").arg(i));
        // The filter reads this number back to know which handle was pressed.
        node->setProperty("ResizeNode", int(i));
        node->setAutoFillBackground(true);
        node->setCursor(cCursors[i]);
        node->hide();
        node->installEventFilter(fFilter.get());
        fResizeNodes[i] = node;
    }
    ApplySelectedColor();

    fCloseButton = new TCloseButton(iParent, iCloseImage);
    fCloseButton->setObjectName(QStringLiteral("CloseButton"));
    fCloseButton->Skin = std::make_unique<TALButtonSkin>(TRef<ISkinManager>(iSkinManager));
    fCloseButton->Skin->HandleButton(*fCloseButton, false);
    fCloseButton->hide();
    QObject::connect(fCloseButton, &QAbstractButton::clicked, fCloseButton, [this] {
        if (OnClose)
            OnClose(this);
    });
    // The stacking is tile, handles, close button, so the tile cannot cover what the user has to
    // grab.
    for (QWidget* node : fResizeNodes)
        node->raise();
    fCloseButton->raise();

    // Without a dispatcher the record does not hear of changes to its item. It is then still
    // placed whenever the page form runs PlaceAll.
    if (iInstance && iInstance->GetMessageDispatcher()) {
        fMessageQueue = std::make_unique<TVCLMessageQueue>(
            iInstance, QStringLiteral("TCartwallItemInfo"), false, false,
            [this](const TMessageRec& iMessage) { HandleMessage(iMessage); }, TMessageExEvent());
        if (const TRef<IObservable> observable = Query<IObservable>(fItem))
            fMessageQueue->BeginObserve(observable.Get());
    }
    Resize();
}

QAbstractButton* TCartwallItemInfo::CloseButton() const { return fCloseButton; }

// The queue goes first, so that no item message can call Resize on deleted widgets. The filter is
// a member and is destroyed after this body, so it outlives the widgets it watches.
TCartwallItemInfo::~TCartwallItemInfo()
{
    fMessageQueue.reset();
    delete fCloseButton;
    for (QWidget* node : fResizeNodes)
        delete node;
    delete fTile;
}

// The first data value is a set of flags; changes without the geometry flag leave the position
// alone.
void TCartwallItemInfo::HandleMessage(const TMessageRec& iMessage)
{
    if (iMessage.MessageType == MSG_CARTWALLITEM_CHANGE && (iMessage.Data.value(0).toUInt() & cciGeometry) != 0)
        Resize();
}

// Read anew on each call rather than stored, so a new panel size, grid size or padding counts at
// the next Resize or mouse move.
TCartwallGridMetrics TCartwallItemInfo::Metrics() const
{
    return {fParent->width(), fParent->height(), fCartwallControl->GetGridWidth(), fCartwallControl->GetGridHeight(),
            fCartwallControl->GetPadding()};
}

void TCartwallItemInfo::Resize()
{
    const QRect tile = CartwallTileRect(Metrics(), fItem->GetRect());
    fTile->setGeometry(tile);
    for (std::size_t i = 0; i < fResizeNodes.size(); ++i)
        fResizeNodes[i]->setGeometry(CartwallHandleRect(int(i), tile));
    // Keeps 4 pixels from the right and top edges: with x 102 and width 196 the button starts at
    // 274 and ends at 294, before the tile's end at 298.
    fCloseButton->setGeometry(tile.x() + tile.width() - 24, tile.y() + 4, 20, 20);
}

void TCartwallItemInfo::SetDesignMode(bool iValue)
{
    fDesignMode = iValue;
    for (std::size_t i = 0; i < 8; ++i)
        fResizeNodes[i]->setVisible(iValue);
    // The centre handle stays hidden in both modes; a press on the tile itself starts the move.
    fResizeNodes[8]->hide();
    fCloseButton->setVisible(iValue);
    if (iValue) {
        // Raised again because a tile made later for another item is stacked above the handles
        // that were already there.
        for (QWidget* node : fResizeNodes)
            node->raise();
        fCloseButton->raise();
    }
}

void TCartwallItemInfo::SetSelected(bool iValue)
{
    fSelected = iValue;
    ApplySelectedColor();
}

// Colours all nine handles, the hidden one included. The constructor calls it once they exist,
// since fResizeNodes must be filled by then.
void TCartwallItemInfo::ApplySelectedColor()
{
    const TColor color =
        TCartwallSkin::Resolve(fSkinManager, fSkin->GetColor(fSelected ? ccResizeNodeActive : ccResizeNodeInactive));
    for (QWidget* node : fResizeNodes)
        SetWidgetColor(node, color);
}

// Keeps the cursor and the tile's bounds at the start, both in the parent's coordinates. The moves
// measure from these and not from the last step, so rounding to cells does not add up and a slow
// drag still crosses cell borders.
void TCartwallItemInfo::BeginPositioning(int iNode, const QPoint& iGlobal)
{
    fNodePositioning = true;
    fNode = iNode;
    fStartCursor = fParent->mapFromGlobal(iGlobal);
    fStartBounds = fTile->geometry();
    if (OnSelect)
        OnSelect(this);
}

void TCartwallItemInfo::MovePositioning(const QPoint& iGlobal)
{
    if (!fNodePositioning)
        return;
    const QPoint cursor = fParent->mapFromGlobal(iGlobal);
    QRectF pixels(fStartBounds);
    if (fNode == 8) {
        // The shift is the whole way since the press. With cells 100 wide, a drag of 30 pixels
        // leaves the tile in its column and one of 60 takes it to the next, however many small
        // steps the mouse made.
        pixels.translate(cursor - fStartCursor);
    } else {
        // A corner handle sets two edges and a side handle one; the other edges stay where they
        // were at the press. QRectF puts its right edge at x plus width, so no pixel has to be
        // added back.
        const TCartwallHandleEdges edges = CartwallHandleEdges(fNode);
        if (edges.Left)
            pixels.setLeft(cursor.x());
        if (edges.Top)
            pixels.setTop(cursor.y());
        if (edges.Right)
            pixels.setRight(cursor.x());
        if (edges.Bottom)
            pixels.setBottom(cursor.y());
    }
    // Not normalised: an edge dragged past the opposite one leaves a negative size, which keeps one cell.
    const TCartwallRect cells = CartwallCellRect(Metrics(), pixels, fNode == 8, fItem->GetWidth(),
                                                 fItem->GetHeight());
    // The item is moved during the drag, not at its end. Resize then reads the rectangle back from
    // the item, so the tile snaps to the cells the item really has.
    fPage->PositionItem(fItem.Get(), cells);
    Resize();
}

// Nothing has to be committed or undone here, as the last move has already placed the item.
void TCartwallItemInfo::EndPositioning()
{
    fNodePositioning = false;
    fNode = -1;
}

// ---- TCartwallPageForm ----

class TCartwallPageForm::TBackground final : public QWidget
{
public:
    explicit TBackground(TCartwallPageForm& iOwner, QWidget* iParent)
        : QWidget(iParent)
        , fOwner(iOwner)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The owner paints because colour, grid lines and numbers depend on its design mode and on
        // the control's options.
        fOwner.PaintBackground(painter);
    }

private:
    TCartwallPageForm& fOwner;
};

TCartwallPageForm::TCartwallPageForm(QWidget* iOwner, TCartwallSkin* iSkin, TRef<ICartwallPageControl> iPage,
                                     TRef<ICartwallControl> iCartwallControl, IInterface* iContext,
                                     IInstanceData* iInstance)
    : TBaseInstanceForm(iOwner, iContext, iInstance)
    , fSkin(iSkin)
    , fPage(std::move(iPage))
    , fCartwallControl(std::move(iCartwallControl))
{
    // Makes the form a plain child widget to be embedded, not a window of its own.
    setWindowFlags(Qt::Widget);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    fItems = new QWidget(this);
    fItems->setObjectName(QStringLiteral("pnlItems"));
    fItems->setAutoFillBackground(true);
    layout->addWidget(fItems);
    // Made before the tiles, so it lies beneath them and gets the clicks on free cells. It must
    // also exist before the filter on fItems, whose resize event leads to PlaceAll.
    fBackground = new TBackground(*this, fItems);
    fBackground->setObjectName(QStringLiteral("pbItemsBackground"));
    fBackground->installEventFilter(this);
    fItems->installEventFilter(this);

    TSVGCache& icons = TSVGCache::Instance();
    // The cache is shared, so an image already registered under this name is kept and later page
    // forms do not register it again.
    if (!icons.Contains(QStringLiteral("cartwall"), QStringLiteral("close")))
        icons.RegisterBuiltInSVG(QStringLiteral("cartwall\\close"), QByteArray(cCloseSVG));
    fCloseImage = icons.GetImage(QStringLiteral("cartwall"), QStringLiteral("close"), false, 16);

    if (TMessageQueue* queue = MessageQueue()) {
        if (const TRef<IObservable> page = Query<IObservable>(fPage))
            queue->BeginObserve(page.Get());
        if (const TRef<IObservable> control = Query<IObservable>(fCartwallControl))
            queue->BeginObserve(control.Get());
    }
    SyncItems();
    UpdateControls();
}

// The records delete their own tiles, handles and buttons, so they must go while fItems is alive;
// Qt would otherwise delete those children with the panel and the records would delete them a
// second time.
TCartwallPageForm::~TCartwallPageForm()
{
    fDropTarget.reset();
    fSelected = nullptr;
    fItemInfos.clear();
}

// Brings the records in line with the page by their longest common subsequence. With records A, B,
// C and a page of A, C, D the common part is A, C: B is erased, A and C keep their tiles, and D is
// inserted at position 2. An item that changed its order may fall outside the common part; its
// tile is then made anew.
void TCartwallPageForm::SyncItems()
{
    const TRef<IUpdateObject> lockable = Query<IUpdateObject>(fPage.Get());
    // Held to the end of the method, because index i is used again below to fetch the player. The
    // page may lack the interface, hence the optional scope.
    const TOptionalReadScope<IUpdateObject> read(lockable.Get());
    const TRef<IActiveCartwallItemList> items = fPage->GetItems();
    QList<ICartwallItem*> current;
    for (const auto& info : fItemInfos)
        current.append(info->Item());
    QList<ICartwallItem*> wanted;
    // These references keep the items alive while wanted and common hold bare pointers to them.
    QList<TRef<ICartwallItem>> keep;
    for (int i = 0; i < items->GetCount(); ++i) {
        keep.append(items->GetItem(i));
        wanted.append(keep.last().Get());
    }
    QList<ICartwallItem*> common;
    ListLCS(current, wanted, common);

    // The records of items that stay are kept, in order; the others go.
    int c = 0;
    for (std::size_t i = 0; i < fItemInfos.size();) {
        if (c < common.size() && fItemInfos[i]->Item() == common[c]) {
            ++c;
            ++i;
            continue;
        }
        // Cleared before the erase, which would leave the pointer dangling.
        if (fSelected == fItemInfos[i].get())
            fSelected = nullptr;
        fItemInfos.erase(fItemInfos.begin() + std::ptrdiff_t(i));
    }
    c = 0;
    // Counts records, not items, since an item whose tile failed has none. If the second of three
    // items fails, the third has i 2 but belongs at record 1.
    std::size_t record = 0;
    for (int i = 0; i < wanted.size(); ++i) {
        if (c < common.size() && wanted[i] == common[c]) {
            ++c;
            ++record;
            continue;
        }
        const TRef<ICartPlayerControl> player = fPage->GetPlayerControl(i);
        try {
            auto info = std::make_unique<TCartwallItemInfo>(Instance(), SkinManager(), fSkin, keep[i], player, fPage,
                                                            fCartwallControl, fCloseImage, fItems, Context());
            // A new record starts outside design mode and has to take over the page's state.
            info->SetDesignMode(fDesignMode);
            info->OnSelect = [this](TCartwallItemInfo* iInfo) { Select(iInfo); };
            info->OnClose = [this](TCartwallItemInfo* iInfo) { CloseItem(iInfo); };
            fItemInfos.insert(fItemInfos.begin() + std::ptrdiff_t(record), std::move(info));
            ++record;
        } catch (const Exception& error) {
            // An item without a tile stays on the page; the others still show.
            qWarning("Cartwall tile: %s", error.what());
        }
    }
    PlaceAll();
}

// Neither the background nor the tiles are in a layout, so this has to run after each change of
// the panel or the grid.
void TCartwallPageForm::PlaceAll()
{
    fBackground->setGeometry(fItems->rect());
    for (const auto& info : fItemInfos)
        info->Resize();
}

// Places the tiles again too, because a change of the cartwall control may concern the grid or the
// padding as well as the colours.
void TCartwallPageForm::UpdateControls()
{
    PlaceAll();
    SetWidgetColor(fItems, TCartwallSkin::Resolve(SkinManager(),
                                                  fSkin->GetStateColor(fCartwallControl->GetOnAirMode(), cpscBackground)));
    fBackground->update();
    for (const auto& info : fItemInfos)
        info->Tile()->UpdateControls();
}

void TCartwallPageForm::SetDesignMode(bool iValue)
{
    fDesignMode = iValue;
    for (const auto& info : fItemInfos)
        info->SetDesignMode(iValue);
    fBackground->update();
}

// With 8 columns on 800 pixels, x 250 gives 8 * 250 / 800 = 2.5, so column 2. Points on the far
// edge give 8, one past the last column. The lower limit of 1 avoids a division by zero before the
// panel has a size.
QPoint TCartwallPageForm::ClientToGrid(const QPoint& iPoint) const
{
    const int width = std::max(1, fItems->width());
    const int height = std::max(1, fItems->height());
    return {int(std::trunc(double(fCartwallControl->GetGridWidth()) * iPoint.x() / width)),
            int(std::trunc(double(fCartwallControl->GetGridHeight()) * iPoint.y() / height))};
}

TCartwallItemInfo* TCartwallPageForm::GetItemInfoAtGridPoint(const QPoint& iCell) const
{
    for (const auto& info : fItemInfos)
        if (info->Item()->GetRect().Contains(iCell))
            return info.get();
    return nullptr;
}

// Judges the drop as a whole: one item that is neither playable nor a cartwall page entry refuses
// it all. An occupied cell refuses a cart dropped on itself, and otherwise the page must allow its
// item to be closed. The position is relative to fItems.
bool TCartwallPageForm::CanDropAt(const TPlaylistDropInfo& iInfo) const
{
    if (iInfo.Files.size() > cMaxDroppedCartFiles)
        return false;
    if ((!iInfo.Items || iInfo.Items->GetCount() == 0) && iInfo.Files.isEmpty())
        return false;
    if (TCartwallItemInfo* info = GetItemInfoAtGridPoint(ClientToGrid(iInfo.Position))) {
        if (info->Tile()->IsOwnDragSource(iInfo.Source) || info->Tile()->IsOwnDragControl(iInfo.SourceControl))
            return false;
        if (!fPage->CanCloseItem(info->Item()))
            return false;
    }
    if (iInfo.Items)
        for (int i = 0; i < iInfo.Items->GetCount(); ++i) {
            const TRef<IPlaylistItem> item = iInfo.Items->GetItem(i);
            if (!item->IsPlayable() && !Supports<ICartwallPagePlaylistItem>(item))
                return false;
        }
    return true;
}

// Splits the drop: page entries go one by one to OnCartwallPageItemDropped, the others are
// gathered and added from the cell under the point. Items beyond cMaxDroppedCartFiles are left out
// without a message, and a drop of page entries alone ends before the page is touched.
void TCartwallPageForm::AudioItemsDroppedAt(const QPoint& iScreenPoint, IPlaylist* iItems)
{
    if (!iItems)
        return;
    const QPoint cell = ClientToGrid(fItems->mapFromGlobal(iScreenPoint));
    const TRef<IPlaylist> audio = Instance()->GetFactory()->CreatePlaylist();
    for (int i = 0; i < iItems->GetCount(); ++i) {
        const TRef<IPlaylistItem> item = iItems->GetItem(i);
        if (Supports<ICartwallPagePlaylistItem>(item)) {
            if (OnCartwallPageItemDropped)
                OnCartwallPageItemDropped(this, item.Get());
        } else if (audio->GetCount() < cMaxDroppedCartFiles) {
            audio->Add(item.Get());
        }
    }
    if (audio->GetCount() == 0)
        return;
    const TRef<IPlaylist> copy = QueryForced<IPlaylist>(audio->CloneList().Get());
    fPage->AddPlaylistItems(copy.Get(), cell, true);
}

// The caller gives no position, so the cell under the mouse pointer is taken.
void TCartwallPageForm::AudioItemsDropped(IPlaylist* iItems) { AudioItemsDroppedAt(QCursor::pos(), iItems); }

// Has one entry per cell, row by row, with 0 for no number. Outside design mode both options are
// needed: numbers do not appear without the grid.
QList<int> TCartwallPageForm::GetShownCellNumbers() const
{
    QList<int> numbers;
    const int columns = fCartwallControl->GetGridWidth();
    const int rows = fCartwallControl->GetGridHeight();
    const TCartwallOptions options = fCartwallControl->GetOptions();
    const bool show = fDesignMode || (options.Contains(coAlwaysShowGrid) && options.Contains(coAlwaysShowGridNumbers));
    const TCartwallNumbering numbering = fCartwallControl->GetNumbering();
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            numbers.append(show ? CartwallCellNumber(numbering, column, row, columns, rows) : 0);
    return numbers;
}

bool TCartwallPageForm::GetShowsGridLines() const
{
    return fDesignMode || fCartwallControl->GetOptions().Contains(coAlwaysShowGrid);
}

void TCartwallPageForm::PaintBackground(QPainter& iPainter)
{
    const int columns = std::max(1, fCartwallControl->GetGridWidth());
    const int rows = std::max(1, fCartwallControl->GetGridHeight());
    const QColor color = TColorToQColor(
        TCartwallSkin::Resolve(SkinManager(), fSkin->GetStateColor(fCartwallControl->GetOnAirMode(), cpscGrid)));
    iPainter.setPen(color);
    iPainter.setBrush(Qt::NoBrush);
    QFont font = iPainter.font();
    font.setPointSize(24);
    iPainter.setFont(font);
    const double width = fBackground->width();
    const double height = fBackground->height();
    // Each line is rounded from the full width, so errors do not add up: 1000 pixels in 3 columns
    // give lines at 333 and 667. The loops start at 1, which leaves the outer border undrawn.
    const auto x = [&](int iColumn) { return RoundEven(width / columns * iColumn); };
    const auto y = [&](int iRow) { return RoundEven(height / rows * iRow); };
    if (GetShowsGridLines()) {
        for (int column = 1; column < columns; ++column)
            iPainter.drawLine(x(column), 0, x(column), int(height));
        for (int row = 1; row < rows; ++row)
            iPainter.drawLine(0, y(row), int(width), y(row));
    }
    const QList<int> numbers = GetShownCellNumbers();
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            // The index matches the row order of GetShownCellNumbers; value() gives 0 for an index
            // outside the list, so an empty grid draws no number.
            const int number = numbers.value(row * columns + column);
            if (number > 0)
                DrawCenteredText(iPainter, QRect(QPoint(x(column), y(row)), QPoint(x(column + 1), y(row + 1))),
                                 QString::number(number));
        }
}

// Null clears the selection. OnSelectionChange is called even when the same tile is selected
// again.
void TCartwallPageForm::Select(TCartwallItemInfo* iInfo)
{
    fSelected = iInfo;
    for (const auto& info : fItemInfos)
        info->SetSelected(info.get() == iInfo);
    if (OnSelectionChange)
        OnSelectionChange(this);
}

// Holds its own reference to the item, so the item stays valid through the removal even if the
// record goes.
void TCartwallPageForm::CloseItem(TCartwallItemInfo* iInfo)
{
    // The page's change message takes the record away.
    const TRef<ICartwallItem> item(iInfo->Item());
    fPage->GetItems()->Remove(item.Get());
}

void TCartwallPageForm::DoProcessMessage(const TMessageRec& iMessage)
{
    // The base class handles the message first. After that, a page change rebuilds the records
    // only when the lowest flag is set, while a change of the control just refreshes them.
    TBaseInstanceForm::DoProcessMessage(iMessage);
    if (iMessage.MessageType == MSG_CARTWALLPAGE_CHANGE && (iMessage.Data.value(0).toUInt() & 0x1) != 0)
        SyncItems();
    else if (iMessage.MessageType == MSG_CARTWALLCONTROL_CHANGE)
        UpdateControls();
}

void TCartwallPageForm::showEvent(QShowEvent* iEvent)
{
    TBaseInstanceForm::showEvent(iEvent);
    // The form can be shown many times, but one drop target serves them all.
    if (fDropTarget)
        return;
    fDropTarget = std::make_unique<TPlaylistDropTarget>(Instance(), fItems);
    fDropTarget->SetOnCanDrop([this](QWidget*, const TPlaylistDropInfo& iInfo, bool& ioAccept) {
        // Can only turn an acceptance into a refusal, never the reverse.
        ioAccept = ioAccept && CanDropAt(iInfo);
    });
    fDropTarget->SetOnDrop([this](QWidget*, const TPlaylistDropInfo& iInfo) {
        // Mapped to the screen because AudioItemsDroppedAt expects screen coordinates and maps
        // them back to the panel.
        if (iInfo.Items)
            AudioItemsDroppedAt(fItems->mapToGlobal(iInfo.Position), iInfo.Items.Get());
    });
}

// Watches the panel for its size and the background for clicks on free cells. Presses are passed
// on after clearing the selection; a double click is consumed, whichever button made it, but only
// the left one asks the owner to toggle design mode.
bool TCartwallPageForm::eventFilter(QObject* iWatched, QEvent* iEvent)
{
    if (iWatched == fItems && iEvent->type() == QEvent::Resize) {
        PlaceAll();
        return false;
    }
    if (iWatched != fBackground)
        return TBaseInstanceForm::eventFilter(iWatched, iEvent);
    if (iEvent->type() == QEvent::MouseButtonPress) {
        auto& event = static_cast<QMouseEvent&>(*iEvent);
        fLastMousePos = event.position().toPoint();
        if (event.button() == Qt::LeftButton)
            Select(nullptr);
        return false;
    }
    if (iEvent->type() == QEvent::MouseButtonDblClick) {
        if (static_cast<QMouseEvent&>(*iEvent).button() == Qt::LeftButton && OnToggleDesignMode)
            OnToggleDesignMode(this);
        return true;
    }
    return false;
}
