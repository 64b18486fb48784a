#pragma once

// TCartwallPageForm: one cartwall page as a grid of cells on which the
// page's items sit as cart tiles. Each item covers a rectangle of whole
// cells; the grid's size and the padding come from the cartwall control.
// The form keeps the tiles in step with the page's item list (a longest
// common subsequence, so tiles of items that stay keep their state),
// takes items dropped onto a cell, and in design mode lets the user move
// and resize tiles by their handles.
//
// TCartwallItemInfo is the record of one tile: the tile, its nine handles
// (0 to 7 resize, 8 moves) and its close button.
//
// The geometry is in free routines over plain values (CartwallTileRect,
// CartwallCellRect), which tests check as tables. Rounding is to the
// nearest whole number, a half to the even one.
//
// GUI thread only; the page's item list is read under its read lock.

#include "Cartwall/CartwallItemIntf.h"
#include "GUI/Windows/BaseInstanceForm.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class ICartPlayerControl;
class ICartwallControl;
class ICartwallPageControl;
class IPlaylist;
class ISkinManager;
class QAbstractButton;
class TCartPlayerForm;
class TCartwallSkin;
class TPlaylistDropTarget;
class TVCLMessageQueue;
struct TPlaylistDropInfo;

// The most files a drop onto the grid takes: more can never find cells.
inline constexpr int cMaxDroppedCartFiles = 256;

// ---- geometry ----

struct TCartwallGridMetrics
{
    int ClientWidth = 0;
    int ClientHeight = 0;
    int Columns = 1;
    int Rows = 1;
    int Padding = 0;

    float CellWidth() const { return float(ClientWidth) / float(std::max(1, Columns)); }
    float CellHeight() const { return float(ClientHeight) / float(std::max(1, Rows)); }
};
// The pixel rectangle of an item's cells (half-open rectangle in cells).
QRect CartwallTileRect(const TCartwallGridMetrics& iGrid, const TCartwallRect& iItem);
// The cells (first and last column and row, inclusive) of a dragged tile:
// iPixels is the tile's new pixel rectangle, iMove whether the move handle
// (which keeps the item's size iItemWidth x iItemHeight) is dragged.
TCartwallRect CartwallCellRect(const TCartwallGridMetrics& iGrid, const QRectF& iPixels, bool iMove, int iItemWidth,
                               int iItemHeight);
// Which tile edges follow the mouse for handle iIndex (0 to 7).
struct TCartwallHandleEdges
{
    bool Left = false;
    bool Top = false;
    bool Right = false;
    bool Bottom = false;
};
TCartwallHandleEdges CartwallHandleEdges(int iIndex);
// The handle's rectangle around the tile's rectangle.
QRect CartwallHandleRect(int iIndex, const QRect& iTile);
// The number cell (column, row) shows; 0 for numberings that show none.
int CartwallCellNumber(TCartwallNumbering iNumbering, int iColumn, int iRow, int iColumns, int iRows);

// ---- one tile ----

class TCartwallItemInfo
{
public:
    // Raises Exception "Invalid item class" unless iItem is an audio item.
    TCartwallItemInfo(IInstanceData* iInstance, ISkinManager* iSkinManager, TCartwallSkin* iSkin,
                      TRef<ICartwallItem> iItem, TRef<ICartPlayerControl> iPlayerControl,
                      TRef<ICartwallPageControl> iPage, TRef<ICartwallControl> iCartwallControl,
                      const QImage& iCloseImage, QWidget* iParent, IInterface* iContext);
    ~TCartwallItemInfo();
    TCartwallItemInfo(const TCartwallItemInfo&) = delete;
    TCartwallItemInfo& operator=(const TCartwallItemInfo&) = delete;

    // Places the tile, its handles and its close button.
    void Resize();
    void SetDesignMode(bool iValue);
    void SetSelected(bool iValue);
    bool IsSelected() const { return fSelected; }
    bool IsPositioning() const { return fNodePositioning; }

    ICartwallItem* Item() const { return fItem.Get(); }
    TCartPlayerForm* Tile() const { return fTile; }
    QWidget* ResizeNode(int iIndex) const { return fResizeNodes.at(std::size_t(iIndex)); }
    QAbstractButton* CloseButton() const;

    // Called by the handles and the tile in design mode (parent coordinates of the global point).
    void BeginPositioning(int iNode, const QPoint& iGlobal);
    void MovePositioning(const QPoint& iGlobal);
    void EndPositioning();

    std::function<void(TCartwallItemInfo*)> OnSelect;
    std::function<void(TCartwallItemInfo*)> OnClose;

private:
    class TFilter;
    class TCloseButton;

    void HandleMessage(const TMessageRec& iMessage);
    TCartwallGridMetrics Metrics() const;
    void ApplySelectedColor();

    IInstanceData* const fInstance;
    ISkinManager* const fSkinManager;
    TCartwallSkin* const fSkin;
    TRef<ICartwallItem> fItem;
    TRef<ICartPlayerControl> fPlayerControl;
    TRef<ICartwallPageControl> fPage;
    TRef<ICartwallControl> fCartwallControl;
    QWidget* const fParent;
    TCartPlayerForm* fTile = nullptr;
    std::array<QWidget*, 9> fResizeNodes{};
    TCloseButton* fCloseButton = nullptr;
    std::unique_ptr<TFilter> fFilter;
    std::unique_ptr<TVCLMessageQueue> fMessageQueue;
    bool fDesignMode = false;
    bool fSelected = false;
    bool fNodePositioning = false;
    int fNode = -1;
    QPoint fStartCursor;
    QRect fStartBounds;
};

// ---- the page ----

class TCartwallPageForm : public TBaseInstanceForm
{
    KV_CLASS(TCartwallPageForm, TBaseInstanceForm)

public:
    TCartwallPageForm(QWidget* iOwner, TCartwallSkin* iSkin, TRef<ICartwallPageControl> iPage,
                      TRef<ICartwallControl> iCartwallControl, IInterface* iContext, IInstanceData* iInstance);
    ~TCartwallPageForm() override;

    ICartwallPageControl* Page() const { return fPage.Get(); }
    // Re-places the tiles, colours the background, repaints.
    void UpdateControls();
    bool GetDesignMode() const { return fDesignMode; }
    void SetDesignMode(bool iValue);
    // The cell under a point of the items panel.
    QPoint ClientToGrid(const QPoint& iPoint) const;
    // The first record, in page order, whose item covers the cell.
    TCartwallItemInfo* GetItemInfoAtGridPoint(const QPoint& iCell) const;
    // Cartwall page entries go to OnCartwallPageItemDropped, the others onto
    // the page at the cell under the screen point.
    void AudioItemsDroppedAt(const QPoint& iScreenPoint, IPlaylist* iItems);
    void AudioItemsDropped(IPlaylist* iItems);
    // Whether a drag is taken at the point of the items panel.
    bool CanDropAt(const TPlaylistDropInfo& iInfo) const;
    // Synchronises the records with the page's items.
    void SyncItems();

    QWidget* ItemsPanel() const { return fItems; }
    int GetItemInfoCount() const { return int(fItemInfos.size()); }
    TCartwallItemInfo* GetItemInfo(int iIndex) const { return fItemInfos.at(std::size_t(iIndex)).get(); }
    TCartwallItemInfo* GetSelected() const { return fSelected; }
    // The numbers the background shows, by cell (0 where none), and
    // whether it draws grid lines: what the next paint draws.
    QList<int> GetShownCellNumbers() const;
    bool GetShowsGridLines() const;

    std::function<void(TCartwallPageForm*)> OnSelectionChange;
    std::function<void(TCartwallPageForm*)> OnToggleDesignMode;
    std::function<void(TCartwallPageForm*, IPlaylistItem*)> OnCartwallPageItemDropped;

protected:
    void DoProcessMessage(const TMessageRec& iMessage) override;
    void showEvent(QShowEvent* iEvent) override;
    bool eventFilter(QObject* iWatched, QEvent* iEvent) override;

private:
    class TBackground;

    void Select(TCartwallItemInfo* iInfo);
    void CloseItem(TCartwallItemInfo* iInfo);
    void PaintBackground(QPainter& iPainter);
    void PlaceAll();

    TCartwallSkin* const fSkin;
    TRef<ICartwallPageControl> fPage;
    TRef<ICartwallControl> fCartwallControl;
    QWidget* fItems = nullptr;
    TBackground* fBackground = nullptr;
    QImage fCloseImage;
    std::vector<std::unique_ptr<TCartwallItemInfo>> fItemInfos;
    TCartwallItemInfo* fSelected = nullptr;
    bool fDesignMode = false;
    QPoint fLastMousePos;
    std::unique_ptr<TPlaylistDropTarget> fDropTarget;
};
