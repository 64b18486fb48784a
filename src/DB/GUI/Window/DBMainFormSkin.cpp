/*
 * Dresses the folder tree, the item list and the playlist grid of the database window from their
 * skin sections. Each load first clears the look an earlier load left, then puts font, text colour
 * and row height on top, so a second load starts from the same base as the first. The row height
 * lives in a delegate put on a tree on demand, and a dynamic property on the tree remembers a
 * replaced palette. The grid takes the same path and then adds its options and columns.
 */
#include "DB/GUI/Window/DBMainFormSkin.h"

#include "Classes/Config/ConfigValuesIntf.h"
#include "Classes/Config/FontConfig.h"
#include "DB/GUI/Forms/Playlists/DBTextPlaylistTreeView.h"
#include "DB/GUI/Forms/TreeViews/DBBrowserTreeView.h"
#include "DB/GUI/Forms/TreeViews/DBItemTreeView.h"
#include "DB/GUI/Window/DBMainForm.h"
#include "DB/GUI/Window/DBPlaylistPage.h"
#include "GUI/PlaybackTreeView/PlaybackTreeViewSkin.h"
#include "GUI/ScreenObjects/BaseTextToolWindowForm.h"
#include "GUI/Skins/SkinManagerIntf.h"
#include "GUI/Skins/SkinPalette.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QPalette>
#include <QTreeView>

#include <algorithm>

namespace {

// Rows taller than this come from a broken skin, not a wish.
constexpr int cMaxNodeHeight = 512;
// The grid's column of the title, where the tree and the type icon go by default.
constexpr int cDefaultGridColumn = int(colTitle);

const QString cDatabase = QStringLiteral("Database");
// Set on a tree whose text colour came from its skin.
const char* const cSkinTextColorProperty = "kvSkinTextColor";

TDBNodeHeightDelegate* NodeHeightDelegate(const QTreeView& iTree)
{
    // Null when the tree has a delegate of another class, such as Qt's default one; the callers
    // read that as no height set.
    return dynamic_cast<TDBNodeHeightDelegate*>(iTree.itemDelegate());
}

void SetNodeHeight(QTreeView& ioTree, int iHeight)
{
    TDBNodeHeightDelegate* delegate = NodeHeightDelegate(ioTree);
    // Without the delegate the style's height already applies, so a height of 0 installs nothing.
    // setItemDelegate takes no ownership, hence the tree as the parent that deletes it.
    if (!delegate) {
        if (iHeight <= 0)
            return;
        delegate = new TDBNodeHeightDelegate(&ioTree);
        ioTree.setItemDelegate(delegate);
    }
    delegate->SetNodeHeight(iHeight);
}

// Back to what the tree shows without a skin: the window's font and palette.
void ResetTreeLook(QTreeView& ioTree)
{
    // A default QFont sets no attribute, so the tree inherits its font again.
    ioTree.setFont(QFont());
    // The palette is dropped only when a skin had replaced it, so one set by other code survives.
    if (ioTree.property(cSkinTextColorProperty).toBool()) {
        ioTree.setPalette(QPalette());
        ioTree.setProperty(cSkinTextColorProperty, false);
    }
    SetNodeHeight(ioTree, 0);
}

// A column of the grid, or iDefault for one it does not have.
int GridColumn(const IConfigValues& iValues, const QString& iKey, const TDBTextPlaylistTreeView& iGrid, int iDefault)
{
    // With 6 columns 5 is accepted, while 6 and -1 give iDefault. Without a model the count is 0
    // and every value falls back; iDefault itself is not checked.
    const int column = iValues.ReadInteger(iKey, iDefault);
    const int count = iGrid.model() ? iGrid.model()->columnCount() : 0;
    return column >= 0 && column < count ? column : iDefault;
}

} // namespace

QStringList DBFolderTreeSkinSections() { return {cDatabase, QStringLiteral("DatabaseTree")}; }

QStringList DBLibrarySkinSections() { return {cDatabase, QStringLiteral("DatabaseLibrary")}; }

QStringList DBPlaylistSkinSections() { return {cDatabase, QStringLiteral("DatabasePlaylist")}; }

void TDBNodeHeightDelegate::SetNodeHeight(int iHeight)
{
    const int height = std::max(iHeight, 0);
    // An unchanged height emits nothing, so resetting a tree that is already at 0 costs no layout.
    if (height == fNodeHeight)
        return;
    fNodeHeight = height;
    // The views re-layout every row on this signal.
    emit sizeHintChanged(QModelIndex());
}

QSize TDBNodeHeightDelegate::sizeHint(const QStyleOptionViewItem& iOption, const QModelIndex& iIndex) const
{
    QSize size = QStyledItemDelegate::sizeHint(iOption, iIndex);
    if (fNodeHeight > 0)
        size.setHeight(fNodeHeight);
    return size;
}

int DBTreeNodeHeight(const QTreeView& iTree)
{
    const TDBNodeHeightDelegate* delegate = NodeHeightDelegate(iTree);
    return delegate ? delegate->NodeHeight() : 0;
}

bool LoadDBTreeSkin(const ISkinManager* iSkins, const QStringList& iSections, QTreeView& ioTree)
{
    // Done before the early returns, so a tree whose skin is gone loses the old look too, and the
    // font read below is the inherited one.
    ResetTreeLook(ioTree);
    if (!iSkins)
        return false;
    const TRef<IConfigValues> values = iSkins->GetSectionValuesEx(iSections);
    if (!values || values->GetCount() == 0)
        return false;
    TFontConfig config;
    config.Load(*values, QString());
    QFont font = ioTree.font();
    iSkins->AssignFont(font, config);
    ioTree.setFont(font);
    // Only a skin that names a text colour overrides the palette's, which
    // follows the light and dark mode.
    const QString color = values->ReadString(QStringLiteral("FontColor"), QString());
    // Blanks alone count as no colour.
    if (!color.trimmed().isEmpty()) {
        QPalette palette = ioTree.palette();
        const QColor text = TColorToQColor(
            iSkins->GetEffectiveColorFromString(color, QColorToTColor(palette.color(QPalette::Text))));
        palette.setColor(QPalette::Text, text);
        palette.setColor(QPalette::WindowText, text);
        ioTree.setPalette(palette);
        // Tells the next ResetTreeLook that the palette has to go.
        ioTree.setProperty(cSkinTextColorProperty, true);
    }
    // A font 13 pixels high gives rows of 20.
    const int defaultHeight = FontPixelHeight(font) + 7;
    int height = values->ReadInteger(QStringLiteral("NodeHeight"), defaultHeight);
    // 0, -5 and 513 all become the default height; 512 still passes.
    if (height <= 0 || height > cMaxNodeHeight)
        height = defaultHeight;
    SetNodeHeight(ioTree, height);
    return true;
}

void LoadDBPlaylistGridSkin(const ISkinManager* iSkins, TDBTextPlaylistTreeView& ioGrid)
{
    // The call has already reset font, palette and height, so only the columns are left to do; the
    // options stay as they are. The tree goes to column 0 here, but to the title column under a
    // skin that names no MainColumn.
    if (!LoadDBTreeSkin(iSkins, DBPlaylistSkinSections(), ioGrid)) {
        ioGrid.setTreePosition(0);
        ioGrid.SetIconColumn(cDefaultGridColumn);
        return;
    }
    // The manager cannot be null here, since LoadDBTreeSkin returns true only past that check.
    const TRef<IConfigValues> values = iSkins->GetSectionValuesEx(DBPlaylistSkinSections());
    TTextPlaylistTreeViewOptions options = ioGrid.PlaylistOptions();
    // Walks the ordinals from 0 to Count() - 1, which relies on an enumeration without gaps. A key
    // the skin lacks keeps the option's present state.
    for (int ordinal = 0; ordinal < EnumTypeInfo<TTextPlaylistTreeViewOption>().Count(); ++ordinal) {
        const auto option = TTextPlaylistTreeViewOption(ordinal);
        const QString key = PlaybackSkinKey(option);
        if (values->ReadOnOff(key, options.Contains(option)))
            options.Include(option);
        else
            options.Exclude(option);
    }
    if (options != ioGrid.PlaylistOptions())
        ioGrid.SetPlaylistOptions(options);
    ioGrid.setTreePosition(GridColumn(*values, QStringLiteral("MainColumn"), ioGrid, cDefaultGridColumn));
    ioGrid.SetIconColumn(GridColumn(*values, QStringLiteral("IconColumn"), ioGrid, cDefaultGridColumn));
}

void TDBMainForm::DoLoadSkin()
{
    // A null manager is passed on as well, because the loaders then put the trees back to their
    // plain look.
    ISkinManager* skins = SkinManager();
    if (fFolderTree)
        LoadDBTreeSkin(skins, DBFolderTreeSkinSections(), *fFolderTree);
    if (fItemList)
        LoadDBTreeSkin(skins, DBLibrarySkinSections(), *fItemList);
    if (fPlaylistPage)
        LoadDBPlaylistGridSkin(skins, *fPlaylistPage->Grid());
}
