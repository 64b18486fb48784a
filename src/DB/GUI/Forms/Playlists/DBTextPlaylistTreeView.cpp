/*
 * Turns playlist nodes into grid cells with icons, text and styles, and runs the editing commands
 * offered on the selected rows. The base grid maps a cell to an icon number first and to a picture
 * second, so the choice of icon stays separate from drawing. The derived grid lays its columns out
 * in three consecutive ranges during construction, and text, alignment and comparison then pick
 * their branch by two stored boundaries. Its menu entries are found again by their translated
 * caption whenever the menu opens. Commands gather their rows through one filter and write to the
 * playlist's own items or to the metadata beside them.
 */
#include "DB/GUI/Forms/Playlists/DBTextPlaylistTreeView.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Lists/StandardAttributes.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "Classes/Persistence/AttributeValueFormat.h"
#include "DB/DBAccessIntf.h"
#include "DB/DBTools.h"
#include "DB/GUI/Forms/TreeViews/DatabaseIcons.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/DurationTools.h"
#include "Foundation/StringsAdapter.h"
#include "Foundation/UpdateScope.h"
#include "GUI/ItemEditing/MassEditItemForm.h"
#include "GUI/Tools/SVGCache.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Items/PlaylistItemMetadataIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "modules/Mixdown/MixdownInterfaces.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

// The fixed translation context matters beyond display: MenuAction finds entries by translated
// text, so building a caption and looking it up must both go through this function.
QString Tr(const char* iText) { return QCoreApplication::translate("TDBMainTextPlaylistTreeView", iText); }

// Marker ordinals run from 0 to ptAnchor, so a marker column minus fFirstMarkerColumn gives the
// TCuePositionType directly.
constexpr int cMarkerCount = int(ptAnchor) + 1;

// One 16-pixel icon per value of E from the program's collection iCategory.
template <class E>
QList<QIcon> EnumIcons(const QString& iCategory)
{
    // The list is addressed by position later. ImageIndex adds a value's ordinal to a base and
    // IconOf subtracts that base again, which fits as long as the enum's MinValue is 0.
    QList<QIcon> icons;
    TSVGCache& cache = TSVGCache::Instance();
    const TEnumTable& table = EnumTable(EnumTypeInfo<E>());
    for (int ordinal = table.Info().MinValue; ordinal <= table.Info().MaxValue; ++ordinal) {
        const QString key = TEnum<E>::ToKey(static_cast<E>(ordinal)).toLower();
        QIcon icon;
        // A value without a picture still gets a null icon appended; leaving it out would shift
        // the icons of all later values by one.
        if (cache.Contains(iCategory, key))
            icon.addPixmap(QPixmap::fromImage(cache.GetImage(iCategory, key, false, 16)));
        icons.append(icon);
    }
    return icons;
}

// Gives null for a node without an item or with an object of another kind, so callers test the
// result or take nodes from SelectedItemNodes. The raw pointer holds no reference of its own.
IPlaylistItem* ItemOf(const TListTreeNode& iNode)
{
    return dynamic_cast<IPlaylistItem*>(iNode.Item.Get());
}

// Played and skipped belong to the metadata beside the item, not to the item itself. A node
// without metadata counts as pisNormal.
TPlaylistItemState StateOf(const TListTreeNode& iNode)
{
    const TRef<IPlaylistItemMetadata> metadata = Query<IPlaylistItemMetadata>(iNode.Metadata.Get());
    return metadata ? metadata->GetState() : pisNormal;
}

// Whether iItem's content (at any depth) is iList.
bool HoldsList(IPlaylistItem* iItem, const IBaseList* iList)
{
    // Anything that is not a container, or a container without a playlist, ends the recursion with
    // false.
    const TRef<IContainerPlaylistItem> container = Query<IContainerPlaylistItem>(iItem);
    if (!container)
        return false;
    const TRef<IPlaylist> content = container->GetPlaylist();
    if (!content)
        return false;
    // Compares the identity of the list object, not its contents: two playlists with equal items
    // are still different. The cast brings both sides to the same base type first.
    if (static_cast<const IBaseList*>(content.Get()) == iList)
        return true;
    for (int index = 0; index < content->GetCount(); ++index)
        if (HoldsList(content->GetItem(index).Get(), iList))
            return true;
    return false;
}

} // namespace

// ---- TDBTextPlaylistTreeView ----

TDBTextPlaylistTreeView::TDBTextPlaylistTreeView(QWidget* iOwner, IDBAccess* iDatabase, IInterface* iContext,
                                                 IInstanceData* iInstance)
    : TTextPlaylistTreeView(iOwner, iInstance, iContext)
    , fDatabase(iDatabase)
    , fDatabaseUniqueID(iDatabase ? iDatabase->GetDatabaseUniqueID() : QString())
{
    fImages = CreateDatabaseIconImageList(this, 16, QStringLiteral("database"));
    fItemTypeImages = EnumIcons<TPlaylistItemType>(QStringLiteral("itemtype"));
    fTimingImages = EnumIcons<TTiming>(QStringLiteral("timing"));
    SetPlaylistOptions({poDragSource, poDragDestination, poEditItem, poEditItemOnDblClick, poUnderruns,
                        poExpandContainers, poItemColorsBackground});
    // Rows always show playlist order.
    SetHeaderClickSorts(false);
    header()->setSortIndicatorShown(false);
    PropertiesAction()->setText(Tr("Customize Properties..."));
}

TDBTextPlaylistTreeView::~TDBTextPlaylistTreeView() = default;

void TDBTextPlaylistTreeView::SetIconColumn(int iColumn)
{
    if (iColumn == fIconColumn)
        return;
    fIconColumn = iColumn;
    // A repaint is enough, because ImageIndex reads fIconColumn whenever a cell's image is asked
    // for.
    viewport()->update();
}

bool TDBTextPlaylistTreeView::IsOwnItem(const IPlaylistItem* iItem) const
{
    // Ownership is decided by comparing database IDs, taken once at construction, so no database
    // call is made per row.
    return iItem && iItem->GetDatabase() == fDatabaseUniqueID;
}

// The checks run in order of precedence: node kind, then column 0, then the Time column, then the
// icon column. If fIconColumn were set to 0 or colTime, the earlier branch would win and no type
// icon would appear.
int TDBTextPlaylistTreeView::ImageIndex(const TListTreeNode& iNode, int iColumn) const
{
    IPlaylistItem* item = ItemOf(iNode);
    if (!item)
        return -1;
    const bool topLevel = iNode.Parent == Model()->Root();
    // Underrun rows carry an item too, so they must be sorted out by kind before the item's own
    // properties are read.
    if (iNode.Kind == cUnderrunNodeKind) {
        if (iColumn == colTime)
            return int(diUnderrun);
        return iColumn == colTitle ? int(diEmpty) : -1;
    }
    if (iNode.Kind != cItemNodeKind)
        return -1;
    if (iColumn == 0) {
        // The lock is tested before the snapshot, so an item that has both shows the lock.
        if (item->GetAutoMixLocked())
            return int(diAutoMixLocked);
        return item->HasSnapshot() ? int(diAutoMix) : -1;
    }
    if (iColumn == colTime) {
        // Timing and padding icons are for top-level rows; a row inside a container gets the
        // diEmpty entry instead.
        if (!topLevel)
            return int(diEmpty);
        // Padding hides the timing icon. For example, an item with padding 1.5 gives diPadding
        // whatever its timing, while one with padding 0 and timing ordinal 2 gives 2000 + 2 =
        // 2002.
        return item->GetPadding() > 0 ? int(diPadding) : cTimingIconBase + int(item->GetTiming());
    }
    if (iColumn == fIconColumn) {
        // Played and skipped replace the item type icon; other states, pisPlaying included, leave
        // the type visible.
        switch (StateOf(iNode)) {
        case pisPlayed:
            return int(diPlayed);
        case pisSkipped:
            return int(diSkipped);
        default:
            return cItemTypeIconBase + int(item->GetItemType());
        }
    }
    return -1;
}

int TDBTextPlaylistTreeView::StateImageIndex(const TListTreeNode& iNode) const
{
    IPlaylistItem* item = ItemOf(iNode);
    if (!item || iNode.Kind != cItemNodeKind)
        return -1;
    // The order decides what is shown: nesting first, then origin, then customisation. A foreign
    // item that is also customised therefore appears as foreign.
    if (iNode.Parent != Model()->Root())
        return int(diEmpty);
    if (!IsOwnItem(item))
        return int(diForeignItem);
    // A mix snapshot counts as a deviation from the library even when the customised flag is not
    // set.
    return item->GetCustomized() || item->HasSnapshot() ? int(diCustomizedItem) : int(diOriginalItem);
}

QIcon TDBTextPlaylistTreeView::IconOf(int iIndex) const
{
    // The bases are tested from the highest down, since a timing index also exceeds the item type
    // base. 2002 becomes entry 2 of the timing icons, 1004 entry 4 of the item types, and -1 a
    // null icon. QList::value gives a null icon for a position outside the list.
    if (iIndex >= cTimingIconBase)
        return fTimingImages.value(iIndex - cTimingIconBase);
    if (iIndex >= cItemTypeIconBase)
        return fItemTypeImages.value(iIndex - cItemTypeIconBase);
    return iIndex >= 0 ? fImages->Icon(iIndex) : QIcon();
}

QVariant TDBTextPlaylistTreeView::GetCellImage(const TListTreeNode& iNode, int iColumn) const
{
    const QIcon icon = IconOf(ImageIndex(iNode, iColumn));
    if (iColumn != 0)
        return icon.isNull() ? QVariant() : QVariant(icon);
    // Column 0 shows the state icon beside the automix icon.
    const QIcon state = IconOf(StateImageIndex(iNode));
    // With at most one of the two icons present, that one is used alone and unshifted; with
    // neither, an empty variant tells the view there is no decoration.
    if (state.isNull() || icon.isNull())
        return !state.isNull() ? QVariant(state) : icon.isNull() ? QVariant() : QVariant(icon);
    // Two 16-pixel halves side by side: state at x = 0, automix at x = 16. The transparent fill is
    // needed because a new QPixmap starts with undefined content.
    QPixmap both(32, 16);
    both.fill(Qt::transparent);
    QPainter painter(&both);
    painter.drawPixmap(0, 0, state.pixmap(16, 16));
    painter.drawPixmap(16, 0, icon.pixmap(16, 16));
    // Painting is finished before the icon takes its copy of the pixmap.
    painter.end();
    return QIcon(both);
}

QVariant TDBTextPlaylistTreeView::GetCellStyle(const TListTreeNode& iNode, int iColumn, int iRole) const
{
    // Answers just the roles it changes and leaves the rest to the base class, so grey text and a
    // bold time can both apply to one cell, each through its own role.
    if (iNode.Kind == cItemNodeKind)
        if (IPlaylistItem* item = ItemOf(iNode)) {
            const TPlaylistItemState state = StateOf(iNode);
            if (iRole == Qt::ForegroundRole && (state == pisPlayed || state == pisSkipped))
                return QColor(Qt::gray);
            // Hard and soft timed items stand out by a bold time; other columns and timings keep
            // the inherited font.
            if (iRole == Qt::FontRole && iColumn == colTime &&
                (item->GetTiming() == timHard || item->GetTiming() == timSoft)) {
                QFont bold = font();
                bold.setBold(true);
                return bold;
            }
        }
    return TTextPlaylistTreeView::GetCellStyle(iNode, iColumn, iRole);
}

void TDBTextPlaylistTreeView::DoItemEdited(IPlaylistItem* iItem, bool iOK, bool iChanged)
{
    // The inherited handling runs first. A cancelled dialog, or one confirmed without a change,
    // leaves the customised flag as it was.
    TTextPlaylistTreeView::DoItemEdited(iItem, iOK, iChanged);
    // A foreign item is not a library item of ours to customise.
    if (iOK && iChanged && IsOwnItem(iItem))
        iItem->SetCustomized(true);
}

void TDBTextPlaylistTreeView::ItemsInserted(IBaseList* iList, TListTreeNode* iNodeOfList)
{
    TTextPlaylistTreeView::ItemsInserted(iList, iNodeOfList);
    IPlaylist* playlist = Playlist();
    // Inserting into the playlist itself alters no existing item, so nothing is marked in that
    // case.
    if (!playlist || !iList || iList == static_cast<IBaseList*>(playlist))
        return;
    // Items went into a container: the top-level item holding it now
    // differs from the library's.
    for (int index = 0; index < playlist->GetCount(); ++index) {
        const TRef<IPlaylistItem> item = playlist->GetItem(index);
        // The search goes to any depth but the flag is set on the outermost item. If container A
        // holds B and the drop went into B, A is marked.
        if (HoldsList(item.Get(), iList)) {
            item->SetCustomized(true);
            return;
        }
    }
    // Reached when no top-level item's content is the given list object. The row then serves as
    // the way up: climbing parents until the next one is the root yields the top-level node.
    if (iNodeOfList) {
        TListTreeNode* top = iNodeOfList;
        while (top->Parent && top->Parent != Model()->Root())
            top = top->Parent;
        if (IPlaylistItem* item = ItemOf(*top))
            item->SetCustomized(true);
    }
}

void TDBTextPlaylistTreeView::mouseDoubleClickEvent(QMouseEvent* iEvent)
{
    // A handler takes over double clicks on item rows completely, and the inherited reaction is
    // skipped. Other buttons, empty space and rows without an item still reach the base class.
    if (OnNodeDblClick && iEvent->button() == Qt::LeftButton) {
        TListTreeNode* node = Model()->NodeOf(indexAt(iEvent->position().toPoint()));
        if (node && ItemOf(*node)) {
            OnNodeDblClick(this, node);
            return;
        }
    }
    TTextPlaylistTreeView::mouseDoubleClickEvent(iEvent);
}

// ---- TDBMainTextPlaylistTreeView ----

TDBMainTextPlaylistTreeView::TDBMainTextPlaylistTreeView(QWidget* iOwner, IDBAccess* iDatabase,
                                                         IInterface* iContext, IInstanceData* iInstance)
    : TDBTextPlaylistTreeView(iOwner, iDatabase, iContext, iInstance)
{
    // Without an instance or a configuration the set stays empty, and item types then never cause
    // a confirmation by themselves.
    if (iInstance && iInstance->GetConfig())
        fDeleteConfirmationItemTypes = TEnumSet<TPlaylistItemTypes>::FromString(
            iInstance->GetConfig()->ReadString(QStringLiteral("gui"), QStringLiteral("DBMainPlaylist"),
                                               QStringLiteral("DeleteConfirmationItemTypes"), QString()),
            {});
    // Has to run in this constructor and not in a base one: while a base class is being
    // constructed, virtual calls such as GetDefaultColumns do not yet reach this class's
    // overrides.
    BuildColumns();
    BuildPopupMenu();
}

TDBMainTextPlaylistTreeView::~TDBMainTextPlaylistTreeView() = default;

TTextPlaylistTreeViewColumns TDBMainTextPlaylistTreeView::GetDefaultColumns() const
{
    return {colNumber, colTime, colID, colExternalID, colTitle, colArtist, colDuration};
}

void TDBMainTextPlaylistTreeView::BuildColumns()
{
    // The instance's attributes combined with the database's take precedence; the database's own
    // list is the fallback. With neither source fAttributes stays null and no attribute columns
    // follow.
    try {
        if (Instance() && Instance()->GetStandardAttributes())
            fAttributes = GetCombinedStandardAttributes(Instance(), Database());
        else if (Database())
            fAttributes = Database()->GetStandardAttributes();
    } catch (const Exception&) {
        // A library that cannot say its attributes shows the standard columns.
        fAttributes = nullptr;
    }
    if (fAttributes) {
        // The order of names fixed here is the column order: GetCellText uses a column's offset as
        // an index into fAttributeNames.
        const TRef<IStrings> names = fAttributes->GetNames();
        for (int index = 0; names && index < names->GetCount(); ++index)
            fAttributeNames.append(names->GetItem(index));
    }
    QStringList captions;
    for (int column = 0; column <= int(colFilename); ++column)
        captions.append(ColumnCaption(TTextPlaylistTreeViewColumn(column)));
    // The ranges are standard, marker, attribute, with each boundary taken from the caption count
    // so far. With 20 standard columns and 9 markers, for instance, markers would start at 20 and
    // attributes at 29, and attribute 2 would be column 31.
    fFirstMarkerColumn = int(captions.size());
    for (int marker = 0; marker < cMarkerCount; ++marker)
        captions.append(TEnum<TCuePositionType>::ToCaption(TCuePositionType(marker)));
    fFirstAttributeColumn = int(captions.size());
    captions.append(fAttributeNames);
    QList<int> widths;
    // The standard widths are read before the columns are replaced and written back after, so
    // SetColumns cannot cost them their size.
    for (int column = 0; column < fFirstMarkerColumn; ++column)
        widths.append(columnWidth(column));
    SetColumns(captions);
    for (int column = 0; column < fFirstMarkerColumn; ++column)
        setColumnWidth(column, widths.value(column));
    // Must follow the restore loop, which would otherwise overwrite these two widths with the old
    // ones.
    setColumnWidth(colNumber, 48);
    setColumnWidth(colTime, 82);
    for (int marker = 0; marker < cMarkerCount; ++marker) {
        setColumnWidth(fFirstMarkerColumn + marker, 40);
        setColumnHidden(fFirstMarkerColumn + marker, true);
    }
    for (int index = 0; index < fAttributeNames.size(); ++index)
        setColumnWidth(fFirstAttributeColumn + index, 120);
    UseColumns(GetDefaultColumns());
}

QString TDBMainTextPlaylistTreeView::GetCellText(const TListTreeNode& iNode, int iColumn) const
{
    // Standard columns are the base class's business. Beyond them, rows other than item rows stay
    // blank.
    if (iColumn < fFirstMarkerColumn)
        return TDBTextPlaylistTreeView::GetCellText(iNode, iColumn);
    IPlaylistItem* item = ItemOf(iNode);
    if (!item || iNode.Kind != cItemNodeKind)
        return {};
    if (iColumn < fFirstAttributeColumn) {
        const auto type = TCuePositionType(iColumn - fFirstMarkerColumn);
        if (!item->IsCueable())
            return {};
        const double position = item->GetCuePosition(type);
        // Position 0 is shown as blank, so a marker that lies exactly at the start looks like one
        // that is not set.
        return position == 0 ? QString() : FormatDuration(QStringLiteral("hh:n!n:ss"), true, position);
    }
    const int attribute = iColumn - fFirstAttributeColumn;
    // Guards against a column beyond the last attribute, which would index past the end of the
    // list.
    if (attribute >= fAttributeNames.size())
        return {};
    const QString& name = fAttributeNames[attribute];
    const TRef<IStrings> values = item->GetAttributes();
    const QString value = values ? values->GetValue(name) : QString();
    const TRef<IStandardAttribute> standard = fAttributes ? fAttributes->FindByName(name) : TRef<IStandardAttribute>();
    // Formatting needs the attribute's kind; a name that has no definition in fAttributes shows
    // its stored text unchanged.
    return standard ? FormatAttributeValue(standard->GetKind(), value) : value;
}

QVariant TDBMainTextPlaylistTreeView::GetCellStyle(const TListTreeNode& iNode, int iColumn, int iRole) const
{
    // Marker times are right-aligned. Attribute columns return an empty variant, which leaves
    // alignment to the view's default instead of asking the base class about a column it does not
    // know.
    if (iColumn >= fFirstMarkerColumn && iRole == Qt::TextAlignmentRole)
        return iColumn < fFirstAttributeColumn ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    return TDBTextPlaylistTreeView::GetCellStyle(iNode, iColumn, iRole);
}

int TDBMainTextPlaylistTreeView::CompareNodes(const TListTreeNode& iA, const TListTreeNode& iB, int iColumn) const
{
    if (iColumn < fFirstMarkerColumn || iColumn >= fFirstAttributeColumn)
        return TDBTextPlaylistTreeView::CompareNodes(iA, iB, iColumn);
    const auto type = TCuePositionType(iColumn - fFirstMarkerColumn);
    // Markers compare as numbers, not as displayed text. Items that cannot be cued count as 0.0
    // and so rank equal to items with a blank marker.
    const auto position = [type](const TListTreeNode& iNode) {
        IPlaylistItem* item = ItemOf(iNode);
        return item && item->IsCueable() ? item->GetCuePosition(type) : 0.0;
    };
    const double a = position(iA);
    const double b = position(iB);
    return a < b ? -1 : a > b ? 1 : 0;
}

bool TDBMainTextPlaylistTreeView::GetDeleteConfirmation() const
{
    // The general setting wins. Otherwise one selected item of a listed type is enough, and an
    // empty selection gives false.
    if (TDBTextPlaylistTreeView::GetDeleteConfirmation())
        return true;
    const QList<IPlaylistItem*> items = SelectedItems();
    return std::any_of(items.begin(), items.end(), [this](IPlaylistItem* iItem) {
        return fDeleteConfirmationItemTypes.Contains(iItem->GetItemType());
    });
}

QList<TListTreeNode*> TDBMainTextPlaylistTreeView::SelectedItemNodes() const
{
    QList<TListTreeNode*> nodes;
    // Drops underrun rows, which may be selected and carry an item but are no entries of the
    // playlist. Callers rely on this filter when they dereference ItemOf without a test.
    for (TListTreeNode* node : SelectedNodes())
        if (node->Kind == cItemNodeKind && ItemOf(*node))
            nodes.append(node);
    return nodes;
}

TRef<IPlaylist> TDBMainTextPlaylistTreeView::SelectionInPlaylistOrder() const
{
    IPlaylist* playlist = Playlist();
    const QList<TListTreeNode*> nodes = SelectedItemNodes();
    if (!playlist || nodes.isEmpty())
        return {};
    // An empty copy of the playlist's class: a database playlist of the same
    // station, so the station's automix rules apply to it.
    const TRef<IPlaylist> selection = QueryForced<IPlaylist>(playlist->CreateEmpty().Get());
    const TUpdateScope update(*selection);
    // The rows' own items are handed over, without Clone, and their metadata goes with them. The
    // sequence is the one SelectedNodes delivers.
    for (TListTreeNode* node : nodes)
        selection->AddWithMetadata(node->Item.Get(), node->Metadata.Get());
    return selection;
}

QList<IPlaylistItem*> TDBMainTextPlaylistTreeView::SelectedItems() const
{
    QList<IPlaylistItem*> items;
    for (TListTreeNode* node : SelectedItemNodes())
        items.append(ItemOf(*node));
    return items;
}

bool TDBMainTextPlaylistTreeView::TryGetMixEditorItems(TMixEditorMode iMode, TRef<IPlaylist>& oItems) const
{
    // Cleared first so that a false result never leaves the caller with a list from an earlier
    // call.
    oItems = nullptr;
    TRef<IPlaylist> items;
    int wanted = 0;
    switch (iMode) {
    case memSelection:
        items = SelectionInPlaylistOrder();
        // This mode takes one row or more, so it returns here and bypasses the exact count check
        // that the other modes share.
        if (items && items->GetCount() >= 1)
            oItems = items;
        return bool(oItems);
    case memPreviousAndThis:
        items = GetFocusedAndPrevious();
        wanted = 2;
        break;
    case memThisAndNext:
        items = GetFocusedAndNext();
        wanted = 2;
        break;
    case memPreviousAndThisAndNext: {
        const TRef<IPlaylist> previous = GetFocusedAndPrevious();
        const TRef<IPlaylist> next = GetFocusedAndNext();
        IFactory* factory = Instance() ? Instance()->GetFactory() : nullptr;
        // Both pairs must be complete, because the code below reads index 1 of each.
        if (!factory || !previous || !next || previous->GetCount() != 2 || next->GetCount() != 2)
            return false;
        items = factory->CreatePlaylist();
        const TUpdateScope update(*items);
        const auto add = [&](IPlaylist* iFrom, int iIndex) {
            const TRef<IPlaylistItem> item = iFrom->GetItem(iIndex);
            if (const TRef<IPlaylistItemMetadata> metadata = iFrom->GetMetadataOfItem(item.Get()))
                items->AddWithMetadata(item.Get(), metadata.Get());
            else
                items->Add(item.Get());
        };
        // Both pairs contain the focused row, so it is taken from the first one only. With rows A,
        // B, C and the focus on B, the pairs are A, B and B, C, and the result is A, B, C.
        add(previous.Get(), 0);
        add(previous.Get(), 1);
        add(next.Get(), 1);
        wanted = 3;
        break;
    }
    default:
        return false;
    }
    // Requires the exact number of rows: a pair that came back with one item, for want of a
    // neighbour, is refused.
    if (!items || items->GetCount() != wanted)
        return false;
    oItems = items;
    return true;
}

QAction* TDBMainTextPlaylistTreeView::MenuAction(const QString& iCaption) const
{
    // Searches the entries made by the entry helper in BuildPopupMenu; submenus and mix editor
    // modes are not among them. An unknown caption gives null, and so does an untranslated one
    // when a translation is active.
    for (QAction* action : fEntries)
        if (action->text() == iCaption)
            return action;
    return nullptr;
}

void TDBMainTextPlaylistTreeView::BuildPopupMenu()
{
    QMenu* menu = PopupMenu();
    const auto entry = [this](QMenu* iMenu, const QString& iCaption, std::function<void()> iAction) {
        QAction* action = iMenu->addAction(iCaption);
        // The command is captured by value because the connection outlives this call. The repaint
        // afterwards brings changed icons and colours to the screen for every entry alike.
        connect(action, &QAction::triggered, this, [this, iAction] {
            iAction();
            viewport()->update();
        });
        fEntries.append(action);
        return action;
    };
    menu->addSeparator();
    fMixEditorMenu = menu->addMenu(Tr("Mix Editor"));
    // Actions are appended in mode order, so the list position is the mode's ordinal;
    // PopupMenuPopup converts it back the same way.
    for (int mode = 0; mode <= int(memPreviousAndThisAndNext); ++mode) {
        QAction* action = fMixEditorMenu->addAction(TEnum<TMixEditorMode>::ToCaption(TMixEditorMode(mode)));
        connect(action, &QAction::triggered, this, [this, mode] {
            // The handler is tested at click time, so it may be assigned after the menu has been
            // built.
            if (OnMixEditorInMode)
                OnMixEditorInMode(this, TMixEditorMode(mode));
        });
        fMixEditorModeActions.append(action);
    }
    fAutoMixMenu = menu->addMenu(Tr("Auto Mix"));
    // Flips the playlist's setting itself; the tick is brought in line with it on the next opening
    // of the menu.
    QAction* automatic = entry(fAutoMixMenu, Tr("Update when playlist changes"), [this] {
        if (IPlaylist* playlist = Playlist())
            playlist->SetAutoAutoMix(!playlist->GetAutoAutoMix());
    });
    automatic->setCheckable(true);
    fAutoMixMenu->addSeparator();
    entry(fAutoMixMenu, Tr("Mix Selection"), [this] { MixSelection(); });
    entry(fAutoMixMenu, Tr("Mix Entire Playlist"), [this] { MixEntirePlaylist(); });
    fAutoMixMenu->addSeparator();
    entry(fAutoMixMenu, Tr("Reset Selection"), [this] { ResetAutoMix(true); });
    entry(fAutoMixMenu, Tr("Reset Entire Playlist"), [this] { ResetAutoMix(false); });
    fAutoMixMenu->addSeparator();
    entry(fAutoMixMenu, Tr("Lock Selection"), [this] { LockSelection(true); });
    entry(fAutoMixMenu, Tr("Unlock Selection"), [this] { LockSelection(false); });
    entry(menu, Tr("Mixdown selection"), [this] { MixdownSelection(); });
    menu->addSeparator();
    entry(menu, Tr("Create Container"), [this] { CreateContainer(false); });
    entry(menu, Tr("Create Hook Container"), [this] { CreateContainer(true); });
    menu->addSeparator();
    entry(menu, Tr("Skip"), [this] { SetSelectionState(pisSkipped); });
    entry(menu, Tr("Recycle"), [this] { SetSelectionState(pisNormal); });
    menu->addSeparator();
    entry(menu, Tr("Reset"), [this] { ResetToLibrary(); });
    entry(menu, Tr("Auto Float"), [this] { AutoFloat(); });
    entry(menu, Tr("Mass Edit"), [this] { MassEdit(); });
}

void TDBMainTextPlaylistTreeView::PopupMenuPopup()
{
    TDBTextPlaylistTreeView::PopupMenuPopup();
    const QList<IPlaylistItem*> items = SelectedItems();
    const qsizetype count = items.size();
    for (int mode = 0; mode < fMixEditorModeActions.size(); ++mode) {
        TRef<IPlaylist> ignored;
        // Runs the same check that supplies the editor's items and discards the list, so an
        // enabled mode is one whose rows exist at this moment.
        fMixEditorModeActions[mode]->setEnabled(TryGetMixEditorItems(TMixEditorMode(mode), ignored));
    }
    if (QAction* automatic = MenuAction(Tr("Update when playlist changes")))
        automatic->setChecked(Playlist() && Playlist()->GetAutoAutoMix());
    MenuAction(Tr("Create Container"))->setVisible(count >= 1);
    MenuAction(Tr("Create Hook Container"))->setVisible(count >= 1);
    // Properties and Mass Edit exclude each other: one selected item shows the first, two or more
    // the second, none neither.
    PropertiesAction()->setVisible(count == 1);
    MenuAction(Tr("Mass Edit"))->setVisible(count > 1);
    MenuAction(Tr("Mix Selection"))->setEnabled(count > 1);
    MenuAction(Tr("Reset Selection"))->setEnabled(count >= 1);
    MenuAction(Tr("Lock Selection"))->setEnabled(count >= 1);
    bool skippable = false;
    bool recyclable = false;
    bool customized = false;
    for (TListTreeNode* node : SelectedItemNodes()) {
        const TPlaylistItemState state = StateOf(*node);
        // One matching row is enough for an entry. A selection with one normal and one played row
        // offers both Skip and Recycle, and a playing row can be skipped but not recycled.
        skippable = skippable || state == pisNormal || state == pisPlaying;
        recyclable = recyclable || state == pisPlayed || state == pisSkipped;
        customized = customized || ItemOf(*node)->GetCustomized();
    }
    MenuAction(Tr("Skip"))->setVisible(skippable);
    MenuAction(Tr("Recycle"))->setVisible(recyclable);
    MenuAction(Tr("Reset"))->setVisible(customized);
}

void TDBMainTextPlaylistTreeView::MixSelection()
{
    // The selection is a list of the playlist's class: a database playlist
    // of the same station, so the station's rules apply.
    if (const TRef<IPlaylist> selection = SelectionInPlaylistOrder())
        selection->AutoMix();
}

void TDBMainTextPlaylistTreeView::MixEntirePlaylist()
{
    if (IPlaylist* playlist = Playlist())
        playlist->AutoMix();
}

void TDBMainTextPlaylistTreeView::ResetAutoMix(bool iSelectionOnly)
{
    IPlaylist* playlist = Playlist();
    if (!playlist)
        return;
    const TUpdateScope update(*playlist);
    if (iSelectionOnly) {
        // The selection may include rows inside containers, while the loop for the entire playlist
        // below visits top-level items.
        for (IPlaylistItem* item : SelectedItems())
            item->RevertSnapshot();
        return;
    }
    for (int index = 0; index < playlist->GetCount(); ++index)
        playlist->GetItem(index)->RevertSnapshot();
}

void TDBMainTextPlaylistTreeView::LockSelection(bool iLocked)
{
    for (IPlaylistItem* item : SelectedItems()) {
        item->SetAutoMixLocked(iLocked);
        // Set for unlocking as well as locking, since either changes the item's own data.
        item->SetCustomized(true);
    }
}

void TDBMainTextPlaylistTreeView::MixdownSelection()
{
    IModuleList* modules = Instance() ? Instance()->GetModules() : nullptr;
    const TRef<IMixdownModule> mixdown = modules ? modules->Find<IMixdownModule>(false) : TRef<IMixdownModule>();
    // Mixdown depends on a module that may not be loaded; without it the command does nothing.
    if (!mixdown)
        return;
    if (const TRef<IPlaylist> selection = SelectionInPlaylistOrder())
        mixdown->MixdownPlaylistInteractive(selection.Get());
}

void TDBMainTextPlaylistTreeView::CreateContainer(bool iHook)
{
    IFactory* factory = Instance() ? Instance()->GetFactory() : nullptr;
    const QList<TListTreeNode*> nodes = SelectedItemNodes();
    if (!factory || nodes.isEmpty())
        return;
    // The first selected row determines the list that receives the container. Selected rows from
    // other lists are passed over below.
    IBaseList* target = GetListOfNode(nodes.first());
    const TRef<IPlaylist> targetList = Query<IPlaylist>(target);
    if (!targetList)
        return;
    // Starts at the end of the list and falls to the smallest index found: with rows 3 and 5 of a
    // list of 8 it goes 8, 3, 3, and the container is inserted at 3.
    int lowest = targetList->GetCount();
    const TRef<IPlaylist> selection = factory->CreatePlaylist();
    for (TListTreeNode* node : nodes) {
        if (GetListOfNode(node) != target)
            continue;
        IPlaylistItem* item = ItemOf(*node);
        lowest = std::min(lowest, targetList->IndexOf(item));
        // The container is filled with clones, so an item object is not shared between the
        // container and the list it was selected in.
        selection->Add(QueryForced<IPlaylistItem>(item->Clone().Get()).Get());
    }
    TRef<IContainerPlaylistItem> container;
    if (iHook) {
        container = factory->CreateHookContainer(selection.Get());
    } else {
        container = factory->CreateContainerPlaylistItem();
        container->GetPlaylist()->Append(selection.Get(), false);
    }
    // The clamp covers a negative index from IndexOf, which would win the minimum, and puts the
    // container at the front instead. If no container was created, the list is left untouched.
    if (container)
        targetList->Insert(std::max(lowest, 0), container.Get());
}

void TDBMainTextPlaylistTreeView::SetSelectionState(TPlaylistItemState iState)
{
    IPlaylist* playlist = Playlist();
    if (!playlist)
        return;
    const TUpdateScope update(*playlist);
    // Rows without metadata have nowhere to keep a state and are passed over.
    for (TListTreeNode* node : SelectedItemNodes())
        if (const TRef<IPlaylistItemMetadata> metadata = Query<IPlaylistItemMetadata>(node->Metadata.Get()))
            metadata->SetState(iState);
}

void TDBMainTextPlaylistTreeView::ResetToLibrary()
{
    IPlaylist* playlist = Playlist();
    if (!playlist || !Database())
        return;
    const TUpdateScope update(*playlist);
    for (IPlaylistItem* item : SelectedItems()) {
        // Uncustomised items have nothing to reset, and without a database ID there is no library
        // entry to fetch.
        if (!item->GetCustomized() || item->GetDatabaseID().isEmpty())
            continue;
        const TRef<IPlaylistItem> library = Database()->CreatePlaylistItem(item->GetDatabaseID(), false);
        // Assign overwrites the data in place, so the item keeps its position in the playlist. If
        // the library returns nothing, the item keeps its customised data.
        if (library)
            item->Assign(library.Get());
    }
}

void TDBMainTextPlaylistTreeView::AutoFloat()
{
    // Works on the whole playlist, whatever is selected.
    if (IPlaylist* playlist = Playlist())
        playlist->BalanceFixTimes();
}

void TDBMainTextPlaylistTreeView::MassEdit()
{
    IFactory* factory = Instance() ? Instance()->GetFactory() : nullptr;
    const QList<IPlaylistItem*> items = SelectedItems();
    if (!factory || items.isEmpty())
        return;
    const TRef<IPlaylist> clones = factory->CreatePlaylist();
    QList<TRef<IPlaylistItem>> copies;
    for (IPlaylistItem* item : items) {
        // The form edits clones, so cancelling leaves the playlist as it was. Entry n of copies
        // belongs to entry n of items, and the loop after the dialog depends on that pairing.
        copies.append(QueryForced<IPlaylistItem>(item->Clone().Get()));
        clones->Add(copies.last().Get());
    }
    TMassEditItemForm form(this, Instance(), clones.Get(), false, Database());
    if (form.exec() != QDialog::Accepted)
        return;
    const TUpdateScope update(*Playlist());
    for (qsizetype index = 0; index < items.size(); ++index) {
        items[index]->Assign(copies[index].Get());
        items[index]->SetCustomized(true);
    }
}

bool TDBMainTextPlaylistTreeView::InsertAtFocus(IPlaylistItem* iItem)
{
    TListTreeNode* nodeOfList = nullptr;
    IBaseList* list = nullptr;
    int index = 0;
    TListTreeNode* focused = FocusedNode();
    // GetInsertionPoint supplies the list, the index and the list's node; for a row inside a
    // container the list may be the container's content.
    if (!focused || !GetInsertionPoint(focused, dmAbove, nodeOfList, index, list) || !list)
        return false;
    list->Insert(index, iItem);
    // An insertion into a container's list is reported here explicitly, so the top-level item
    // around it gets marked as customised. For the playlist itself there is no such item.
    if (static_cast<IBaseList*>(Playlist()) != list)
        ItemsInserted(list, nodeOfList);
    return true;
}
