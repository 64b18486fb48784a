#pragma once

// The skin of the database window's three trees, read through the
// instance's skin manager from the section "Database" overlaid by the
// tree's own one ("DatabaseTree" for the folder tree, "DatabaseLibrary" for
// the library list, "DatabasePlaylist" for the playlist grid):
// - the font (FontName, FontSize, FontStyle, FontColor) over the window's,
//   and "NodeHeight", the height of every row, by default the font's pixel
//   height plus 7;
// - for the playlist grid also its options by their keys ("DragSource",
//   "DragDestination", "Sorting", "EditItem", "EditItemOnDblClick",
//   "Underruns", "ExpandContainers", "ItemColorsBackground",
//   "ItemColorsFont", "ShowTotalDuration", "ShowDisplayDuration",
//   "MarkEmptyContainers"; on/off, default the current state),
//   "MainColumn" (the column the tree lines and indentation are drawn in)
//   and "IconColumn" (the column of the item type icon), both by default the
//   Title column (4).
//
// A tree whose two sections hold no value at all keeps the look it has
// without a skin: the window's font, the style's row height and, for the
// grid, the tree in the first column and the icon in the Title column. So
// does every tree without a skin manager. GUI thread only.

#include <QStringList>
#include <QStyledItemDelegate>

class ISkinManager;
class QTreeView;
class TDBTextPlaylistTreeView;

// The section names of each tree.
QStringList DBFolderTreeSkinSections();
QStringList DBLibrarySkinSections();
QStringList DBPlaylistSkinSections();

// Gives every row of a view the same height; 0 leaves the style's.
class TDBNodeHeightDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    int NodeHeight() const { return fNodeHeight; }
    // The view lays its rows out again when the height changes.
    void SetNodeHeight(int iHeight);
    QSize sizeHint(const QStyleOptionViewItem& iOption, const QModelIndex& iIndex) const override;

private:
    int fNodeHeight = 0;
};

// The row height a tree's skin gave it; 0 for the style's.
int DBTreeNodeHeight(const QTreeView& iTree);

// Font and node height of a tree from iSections (null iSkins: no skin).
// True when the sections held any value.
bool LoadDBTreeSkin(const ISkinManager* iSkins, const QStringList& iSections, QTreeView& ioTree);
// The same for the playlist grid, with its options and columns.
void LoadDBPlaylistGridSkin(const ISkinManager* iSkins, TDBTextPlaylistTreeView& ioGrid);
