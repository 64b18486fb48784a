/*
 * Shows a playlist as a tree with three kinds of rows: items, underrun rows above top-level items,
 * and region rows below region containers. After a sync of the item rows, EndSync adds container
 * contents and underrun rows as the options ask. Underrun and region rows carry the Item of the
 * playlist item they belong to, so code must look at a node's Kind before it treats the node as
 * that item. Text, colours and sort order are computed from the node on request. File drops are
 * collected in a temporary playlist and then go through InsertItems, which inserts, syncs and
 * selects.
 */
#include "GUI/TextPlaylistTreeView.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Objects/Module.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/DateTimeFormat.h"
#include "Foundation/DurationTools.h"
#include "Foundation/Exceptions.h"
#include "Foundation/StringsAdapter.h"
#include "Foundation/TextTools.h"
#include "Foundation/UpdateScope.h"
#include "GUI/ItemEditingIntf.h"
#include "GUI/Core/ItemTypeColorTools.h"
#include "GUI/Skins/SkinPalette.h"
#include "GUI/Tools/KestrovaGUITools.h"
#include "GUI/Windows/ProgressForm.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Items/PlaylistItemMetadataIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QFont>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>

#include <array>

namespace {

// Looks the text up in one fixed translation context, so a literal has to be listed under that
// context to be translated.
QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

const QString cPreferences = QStringLiteral("preferences");
const QString cDurationFormat = QStringLiteral("hh:n!n:ss");

// Caption stays the untranslated source text because the table is a compile-time constant; it goes
// through Translated where it is shown.
struct TColumnInfo
{
    int Width;
    bool RightAligned;
    const char* Caption;
};

// The position in this table is the column number, and the code casts it to and from
// TTextPlaylistTreeViewColumn. The order must therefore match that enum, and a new column needs an
// entry in both.
constexpr std::array<TColumnInfo, 8> cColumns{{
    {36, true, "#"},
    {64, false, "Time"},
    {100, false, "ID"},
    {100, false, "Ext. ID"},
    {200, false, "Title"},
    {200, false, "Artist"},
    {54, true, "Duration"},
    {200, false, "Filename"},
}};

bool IsKnownColumn(int iColumn)
{
    return iColumn >= 0 && size_t(iColumn) < cColumns.size();
}

// The playlist a container-like item shows as its children; null for
// other items.
TRef<IPlaylist> ContainerPlaylistOf(IPlaylistItem* iItem)
{
    // An item that offers both interfaces shows its container-like playlist, because this query
    // comes first.
    if (const TRef<IContainerLikePlaylistItem> container = Query<IContainerLikePlaylistItem>(iItem))
        return container->GetPlaylist();
    if (const TRef<ISinglePlaylistAggregatedPlaylistItem> container = Query<ISinglePlaylistAggregatedPlaylistItem>(iItem))
        return container->GetPlaylist();
    return nullptr;
}

void ReadItems(IPlaylist& iPlaylist, QList<TRef<IInterface>>& oItems, QList<TRef<IInterface>>& oMetadata)
{
    iPlaylist.GetEntries(oItems, oMetadata);
}

// Compares without subtracting, because times are fractions of a day: 0.25 - 0.5 cut to an int
// would be 0 and make two different times look equal.
int CompareNumbers(double iA, double iB)
{
    return iA < iB ? -1 : iA > iB ? 1 : 0;
}

} // namespace

TTextPlaylistTreeView::TTextPlaylistTreeView(QWidget* iOwner, IInstanceData* iInstance, IInterface* iContext)
    : TSerializableListTreeView(iOwner, iInstance, iContext)
{
    // The section name comes from the context. Without one, the column layout is neither loaded
    // here nor saved in the destructor.
    if (const TRef<IStrings> context = Query<IStrings>(iContext))
        fColumnConfigSection = context->GetValue(QStringLiteral("ColumnConfigSection"));
    if (iInstance) {
        const TAllRegionConfigArray regions = iInstance->GetAllRegionConfig();
        int highest = 0;
        // Finds the highest region that has a name. Index 0 is left out, as region numbers start
        // at 1.
        for (size_t region = 1; region < regions.size(); ++region)
            if (!regions[region].Name.isEmpty())
                highest = int(region);
        // Unnamed regions below the highest named one are kept as empty strings, so that region n
        // is always at index n - 1. With names at 1 and 3 only, the list has three entries and the
        // second is empty.
        for (int region = 1; region <= highest; ++region)
            fRegions.append(regions[size_t(region)].Name);
        if (IConfiguration* config = iInstance->GetConfig())
            fClockFormat = config->ReadString(QStringLiteral("gui"), QStringLiteral("General"),
                                              QStringLiteral("ClockFormat"), QStringLiteral("tt"));
        if (IModuleList* modules = iInstance->GetModules())
            fCoreGUIModule = modules->Find<ICoreGUIModule>(false);
    }
    // Covers both a view without an instance or configuration and a setting that is stored empty.
    if (fClockFormat.isEmpty())
        fClockFormat = QStringLiteral("tt");
    LoadItemTypeColors();
    // The destructor ends this observation under the same conditions; a change to one has to be
    // made in the other.
    if (fCoreGUIModule && MessageQueue())
        if (const TRef<IObservable> observable = Query<IObservable>(fCoreGUIModule.Get()))
            MessageQueue()->BeginObserve(observable.Get());

    QStringList captions;
    for (const TColumnInfo& column : cColumns)
        captions.append(Translated(column.Caption));
    SetColumns(captions);
    for (size_t column = 0; column < cColumns.size(); ++column)
        setColumnWidth(int(column), cColumns[column].Width);
    header()->setStretchLastSection(false);
    setAllColumnsShowFocus(true);
    // The defaults are set before the saved layout is loaded, so that the saved layout can
    // override widths and visibility.
    UseColumns(GetDefaultColumns());
    if (!fColumnConfigSection.isEmpty() && iInstance && iInstance->GetConfig())
        LoadTreeColumns(*iInstance->GetConfig(), cPreferences, fColumnConfigSection, *header(), QString());

    PopupMenu()->addSeparator();
    fMIErrorCheck = AddMenuAction(Translated("Check playlist for errors"), QKeySequence(), [this] { CheckForErrors(); });
    PopupMenu()->addSeparator();
    fMIProperties = AddMenuAction(Translated("Properties"), QKeySequence(), [this] { EditFocusedItem(); });
    PopupMenu()->setDefaultAction(fMIProperties);

    // poEditItem is not among these options, so Properties stays disabled and a double click opens
    // nothing until the owner sets options that contain it. Containers are not expanded and
    // underruns not shown at first, either.
    SetPlaylistOptions(TTextPlaylistTreeViewOptions{poDragSource, poDragDestination, poSorting, poItemColorsBackground});
}

TTextPlaylistTreeView::~TTextPlaylistTreeView()
{
    // The layout has to be read from the header while the widget still exists, which makes the
    // destructor the last chance to store it.
    if (!fColumnConfigSection.isEmpty() && Instance() && Instance()->GetConfig())
        SaveTreeColumns(*Instance()->GetConfig(), cPreferences, fColumnConfigSection, *header(), QString());
    if (fCoreGUIModule && MessageQueue())
        if (const TRef<IObservable> observable = Query<IObservable>(fCoreGUIModule.Get()))
            MessageQueue()->EndObserve(observable.Get());
}

TTextPlaylistTreeView* TTextPlaylistTreeView::CreateWithPlaylist(QWidget* iOwner, IInstanceData* iInstance,
                                                                 IInterface* iContext, IPlaylist* iPlaylist)
{
    auto* result = new TTextPlaylistTreeView(iOwner, iInstance, iContext);
    result->SetList(iPlaylist);
    return result;
}

void TTextPlaylistTreeView::SetPlaylist(IPlaylist* iList)
{
    SetList(iList);
}

// Replaces the whole set of options; a caller that wants to add one has to pass the old ones too.
void TTextPlaylistTreeView::SetPlaylistOptions(TTextPlaylistTreeViewOptions iValue)
{
    fPlaylistOptions = iValue;
    setDragEnabled(iValue.Contains(poDragSource));
    // The header still sorts by a click; only the glyphs go (the base keeps
    // its sorted state in the indicator).
    header()->setStyleSheet(iValue.Contains(poSorting)
                                ? QString()
                                : QStringLiteral("QHeaderView::up-arrow, QHeaderView::down-arrow { image: none; width: 0px; }"));
    const bool expand = iValue.Contains(poExpandContainers);
    setRootIsDecorated(expand);
    setItemsExpandable(expand);
    // Container and underrun rows depend on the options, so the rows are synced again to add or
    // remove them. Without a list there are no rows to bring up to date.
    if (List())
        SyncNodes();
    viewport()->update();
}

QString TTextPlaylistTreeView::ColumnCaption(TTextPlaylistTreeViewColumn iColumn)
{
    return IsKnownColumn(int(iColumn)) ? Translated(cColumns[size_t(iColumn)].Caption) : QStringLiteral("?");
}

TTextPlaylistTreeViewColumns TTextPlaylistTreeView::GetDefaultColumns() const
{
    return {colNumber, colTime, colTitle, colArtist, colDuration};
}

void TTextPlaylistTreeView::UseColumns(TTextPlaylistTreeViewColumns iColumns)
{
    // Goes through the whole table and not just the given set, so that columns missing from the
    // set are hidden and earlier hidden ones come back.
    for (size_t column = 0; column < cColumns.size(); ++column)
        setColumnHidden(int(column), !iColumns.Contains(TTextPlaylistTreeViewColumn(column)));
    viewport()->update();
}

QString TTextPlaylistTreeView::TitleOf(const IPlaylistItem* iItem) const
{
    if (!iItem)
        return {};
    const QString artist = iItem->GetArtist();
    // The artist joins the title only while the artist column is hidden, so it is not shown twice.
    // Title "Song" by "Band" then reads "Song - Band". Sorting by title uses this same text.
    if (!artist.isEmpty() && isColumnHidden(colArtist))
        return iItem->GetTitle() + QStringLiteral(" - ") + artist;
    return iItem->GetTitle();
}

// Gives null for underrun and region rows even though their Item is set. Search, editing and
// double click use it to act on real item rows only.
IPlaylistItem* TTextPlaylistTreeView::PlaylistItemOfNode(const TListTreeNode* iNode)
{
    if (!iNode || iNode->Kind != cItemNodeKind)
        return nullptr;
    return dynamic_cast<IPlaylistItem*>(iNode->Item.Get());
}

void TTextPlaylistTreeView::DoSetList(IBaseList* iList)
{
    TSerializableListTreeView::DoSetList(iList);
    // Null when the list is not a playlist. Code that needs playlist functions has to test
    // fPlaylist, not List().
    fPlaylist = Query<IPlaylist>(iList);
}

// ---- times ----

TDateTime TTextPlaylistTreeView::GetTimeValue(const TListTreeNode& iNode) const
{
    // A negative result is a code, not a time: -1 is an unknown start (shown as "?"), -2 an
    // overflow (shown as "-"), -3 an item with padding and -4 an excluded item (both shown blank).
    // The -1 set here stays if an OnGetTimeValue handler leaves the value alone.
    TDateTime result(-1.0);
    DoGetTimeValue(iNode, result);
    return result;
}

void TTextPlaylistTreeView::DoGetTimeValue(const TListTreeNode& iNode, TDateTime& ioValue) const
{
    const auto metadataStart = [](const TListTreeNode& iOf) {
        const TRef<IPlaylistItemMetadata> metadata = Query<IPlaylistItemMetadata>(iOf.Metadata.Get());
        return metadata ? metadata->GetStartTime(sttCalculated) : cNoStartTime;
    };
    // Rows inside a container take the parent's time and add their own start within it. With the
    // container at 0.5 (12:00) and an inner start of 0.25, the result is 0.75 (18:00). A region
    // row has the time of its container, and a negative code of the parent passes down unchanged,
    // since adding to it would turn it into a false time.
    if (iNode.Parent && iNode.Parent != Model()->Root()) {
        ioValue = GetTimeValue(*iNode.Parent);
        if (ioValue.Value() >= 0.0 && iNode.Kind == cItemNodeKind) {
            const TDateTime start = metadataStart(iNode);
            if (start.Value() >= 0.0)
                ioValue = TDateTime(ioValue.Value() + start.Value());
        }
        return;
    }
    IPlaylistItem* item = dynamic_cast<IPlaylistItem*>(iNode.Item.Get());
    if (!item) {
        ioValue = TDateTime(-1.0);
        return;
    }
    // A handler replaces the rules below for top-level rows. Nested rows still get its result as
    // their base, through the parent's time.
    if (OnGetTimeValue) {
        OnGetTimeValue(const_cast<TTextPlaylistTreeView*>(this), item, ioValue);
        return;
    }
    const TRef<IPlaylistItemMetadata> metadata = Query<IPlaylistItemMetadata>(iNode.Metadata.Get());
    // The order of the tests decides when several apply: an excluded item gives -4 even if it also
    // overflows, and an overflow hides padding. Only an item that passes them all shows its
    // calculated start.
    if (item->GetTiming() == timExcluded)
        ioValue = TDateTime(-4.0);
    else if (metadata && metadata->GetStatusFlags().Contains(pisfOverflow))
        ioValue = TDateTime(-2.0);
    else if (item->GetPadding() > 0.0)
        ioValue = TDateTime(-3.0);
    else if (metadataStart(iNode).Value() < 0.0)
        ioValue = TDateTime(-1.0);
    else
        ioValue = metadataStart(iNode);
}

// ---- cells ----

QString TTextPlaylistTreeView::GetCellText(const TListTreeNode& iNode, int iColumn) const
{
    if (!IsKnownColumn(iColumn))
        return QStringLiteral("?");
    // Each kind of row needs its item here, underrun and region rows included, so a row without
    // one stays blank.
    IPlaylistItem* item = dynamic_cast<IPlaylistItem*>(iNode.Item.Get());
    if (!item)
        return {};
    if (iNode.Kind == cUnderrunNodeKind) {
        const TRef<IPlaylistItemMetadata> metadata = Query<IPlaylistItemMetadata>(iNode.Metadata.Get());
        const double underrun = metadata ? metadata->GetCalculatedDuration(cdtUnderrun) : 0.0;
        switch (iColumn) {
        case colTime: {
            TDateTime start = metadata ? metadata->GetStartTime(sttCalculated) : cNoStartTime;
            // Without metadata the start is cNoStartTime. The unchecked use of metadata below
            // relies on that value being negative, so that the method has returned by then.
            if (start.Value() < 0.0)
                return {};
            // With this flag the calculated start lies after the gap, so the gap is taken off to
            // show when the underrun begins. The underrun is in seconds and the time in days: a
            // start of 0.5 (12:00:00) and 432 seconds give 0.5 - 0.005 = 0.495, which is 11:52:48.
            if (metadata->GetStatusFlags().Contains(pisfFixedStartWait))
                start = TDateTime(start.Value() - underrun / 86400.0);
            return start.Value() < 0.0 ? QString() : FormatDateTimeEx(QStringLiteral("tt"), false, start);
        }
        case colTitle:
            return Translated("Underrun");
        case colDuration:
            return FormatDuration(cDurationFormat, false, underrun);
        default:
            return {};
        }
    }
    if (iNode.Kind == cRegionNodeKind) {
        // The Tag is the region number from 1 on, the list counts from 0. QList::value gives an
        // empty string for an index outside the list instead of failing.
        if (iColumn == colTitle)
            return fRegions.value(iNode.Tag - 1);
        if (iColumn == colDuration)
            if (const TRef<IRegionContainerPlaylistItem> regions = Query<IRegionContainerPlaylistItem>(item))
                if (regions->HasContent(quint8(iNode.Tag)))
                    return FormatDuration(cDurationFormat, false, regions->GetContent(quint8(iNode.Tag))->GetDuration());
        return {};
    }
    if (iNode.Kind != cItemNodeKind)
        return {};
    switch (iColumn) {
    case colNumber: {
        // Only top-level items are numbered; items inside containers stay blank.
        if (iNode.Parent != Model()->Root() || !fPlaylist)
            return {};
        // The number comes from the playlist and not from the row, because underrun rows and
        // sorting move rows away from their playlist position. Index 0 shows as 1.
        const int index = fPlaylist->IndexOf(item);
        return index < 0 ? QString() : QString::number(index + 1);
    }
    case colTime: {
        const TDateTime value = GetTimeValue(iNode);
        // Comparing doubles exactly works because the codes are assigned as whole numbers and are
        // not calculated. These two tests must come before the general one for negative values,
        // which would blank them.
        if (value.Value() == -2.0)
            return QStringLiteral("-");
        if (value.Value() == -1.0)
            return QStringLiteral("?");
        if (value.Value() < 0.0)
            return {};
        return FormatDateTimeEx(fClockFormat, false, value);
    }
    case colID:
        return item->GetDatabaseID();
    case colExternalID:
        return item->GetExternalID();
    case colTitle:
        return TitleOf(item);
    case colArtist:
        return item->GetArtist();
    case colDuration: {
        // The playback duration is the default. If both options are set, the total duration wins
        // over the display duration.
        double seconds = item->GetEffectivePlaybackDuration();
        if (fPlaylistOptions.Contains(poShowTotalDuration))
            seconds = item->GetDuration();
        else if (fPlaylistOptions.Contains(poShowDisplayDuration))
            seconds = item->GetEffectiveDisplayDuration();
        return FormatDuration(cDurationFormat, false, seconds);
    }
    case colFilename:
        if (const TRef<IFilePlaylistItem> file = Query<IFilePlaylistItem>(item))
            return file->GetFilename();
        return {};
    default:
        return QStringLiteral("?");
    }
}

QColor TTextPlaylistTreeView::ItemColor(const IPlaylistItem* iItem) const
{
    // A colour of the item's own goes before the colour of its type. A type outside the loaded
    // list counts as having no colour, and the invalid QColor returned then tells GetCellStyle to
    // leave the cell as it is.
    TColor color = iItem->GetColor();
    if (color == clNone) {
        const size_t type = size_t(iItem->GetItemType());
        color = type < fItemTypeColors.size() ? fItemTypeColors[type] : clNone;
    }
    return color == clNone ? QColor() : TColorToQColor(color);
}

QVariant TTextPlaylistTreeView::GetCellStyle(const TListTreeNode& iNode, int iColumn, int iRole) const
{
    // Alignment depends on the column alone, so it is answered before the item is needed. An empty
    // QVariant leaves the role to the default look.
    if (iRole == Qt::TextAlignmentRole)
        return IsKnownColumn(iColumn) && cColumns[size_t(iColumn)].RightAligned
                   ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter))
                   : QVariant();
    const IPlaylistItem* item = dynamic_cast<const IPlaylistItem*>(iNode.Item.Get());
    if (!item)
        return {};
    if (iRole == Qt::BackgroundRole && fPlaylistOptions.Contains(poItemColorsBackground)) {
        // An underrun row borrows its item, so its Kind is tested first; otherwise it could be
        // taken for a row in the item's colour.
        if (iNode.Kind == cUnderrunNodeKind)
            return QColor(Qt::red);
        if (iNode.Kind == cItemNodeKind)
            if (const QColor color = ItemColor(item); color.isValid())
                return color;
    }
    if (iRole == Qt::ForegroundRole && iNode.Kind == cItemNodeKind && fPlaylistOptions.Contains(poItemColorsFont))
        if (const QColor color = ItemColor(item); color.isValid())
            return color;
    // Strikes out the text of aggregated items without content. The const_cast is there because
    // Query takes a non-const pointer; the item is only read.
    if (iRole == Qt::FontRole && iNode.Kind == cItemNodeKind && fPlaylistOptions.Contains(poMarkEmptyContainers) &&
        Query<IAggregatedPlaylistItem>(const_cast<IPlaylistItem*>(item)) && item->IsContentEmpty(false)) {
        QFont font = this->font();
        font.setStrikeOut(true);
        return font;
    }
    return {};
}

// ---- sorting ----

int TTextPlaylistTreeView::CompareNodes(const TListTreeNode& iA, const TListTreeNode& iB, int iColumn) const
{
    // Rows of other kinds keep to their item: an underrun row before it,
    // regions by number.
    if (iA.Kind == cRegionNodeKind || iB.Kind == cRegionNodeKind)
        return iA.Tag - iB.Tag;
    IPlaylistItem* a = dynamic_cast<IPlaylistItem*>(iA.Item.Get());
    IPlaylistItem* b = dynamic_cast<IPlaylistItem*>(iB.Item.Get());
    if (!a || !b)
        return 0;
    int result = 0;
    // An underrun row and the row of its item hold the same object. Equal pointers therefore skip
    // the column and leave the decision to the Kind test at the end.
    if (a != b) {
        switch (iColumn) {
        case colNumber: {
            // Positions are taken from the list each row belongs to, so items in a container sort
            // by their place in that container.
            const IBaseList* listA = GetListOfNode(&iA);
            const IBaseList* listB = GetListOfNode(&iB);
            result = listA && listB ? listA->IndexOf(a) - listB->IndexOf(b) : 0;
            break;
        }
        case colTime: {
            const TListTreeNode* itemA = &iA;
            const TListTreeNode* itemB = &iB;
            // An underrun row at top level gets the same value as its item here, since the time of
            // a top-level row does not depend on its Kind.
            result = CompareNumbers(GetTimeValue(*itemA).Value(), GetTimeValue(*itemB).Value());
            break;
        }
        case colDuration:
            result = CompareNumbers(a->GetDuration(), b->GetDuration());
            break;
        default: {
            // Compares both rows as if they were item rows. An underrun row would otherwise sort
            // by its own text, such as "Underrun" in the title column, and end up away from its
            // item.
            TListTreeNode itemA = {cItemNodeKind, iA.Item, iA.Metadata, iA.Parent, iA.Tag, {}};
            TListTreeNode itemB = {cItemNodeKind, iB.Item, iB.Metadata, iB.Parent, iB.Tag, {}};
            result = CompareTextNatural(GetCellText(itemA, iColumn), GetCellText(itemB, iColumn));
            break;
        }
        }
    }
    // Settles a tie between an underrun row and an item row: the underrun row counts as smaller.
    if (result == 0 && iA.Kind != iB.Kind)
        result = iA.Kind == cUnderrunNodeKind ? -1 : 1;
    return result;
}

void TTextPlaylistTreeView::keyboardSearch(const QString& iSearch)
{
    if (iSearch.isEmpty())
        return;
    // Keys typed within the system's keyboard interval build up one search text; a longer pause
    // starts a new one. The timer is not valid before the first key.
    if (!fSearchTimer.isValid() || fSearchTimer.elapsed() > QApplication::keyboardInputInterval())
        fSearchText.clear();
    fSearchTimer.restart();
    fSearchText += iSearch;
    // Flattens the tree in display order and enters expanded nodes only, so the search does not
    // jump to a row hidden in a collapsed container.
    QList<TListTreeNode*> rows;
    const std::function<void(TListTreeNode*)> collect = [&](TListTreeNode* iParent) {
        for (const auto& child : iParent->Children) {
            rows.append(child.get());
            if (isExpanded(Model()->IndexOf(child.get())))
                collect(child.get());
        }
    };
    collect(Model()->Root());
    if (rows.isEmpty())
        return;
    // The search begins at the current row itself, so typing further letters stays there while it
    // still matches. With no current row, indexOf gives -1 and the search starts at 0.
    const qsizetype start = std::max<qsizetype>(0, rows.indexOf(Model()->NodeOf(selectionModel()->currentIndex())));
    const auto find = [&](const QString& iText) {
        for (qsizetype k = 0; k < rows.size(); ++k) {
            // Wraps around at the end: with 5 rows and a start of 3, the order is 3, 4, 0, 1, 2.
            TListTreeNode* node = rows[(start + k) % rows.size()];
            const IPlaylistItem* item = PlaylistItemOfNode(node);
            if (!item || !item->GetTitle().startsWith(iText, Qt::CaseInsensitive))
                continue;
            const QModelIndex index = Model()->IndexOf(node);
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            scrollTo(index);
            return true;
        }
        return false;
    };
    // What was typed before that matches nothing no longer counts.
    if (!find(fSearchText) && fSearchText != iSearch) {
        // After "ab", a typed "x" first looks for "abx"; if nothing matches, the search runs again
        // for "x" alone. When the text is just the new key, the second run would be the same and
        // is skipped.
        fSearchText = iSearch;
        find(fSearchText);
    }
}

// ---- lists of rows ----

IBaseList* TTextPlaylistTreeView::GetListOfNode(const TListTreeNode* iNode) const
{
    // A missing node and a top-level row both stand for the main list.
    if (!iNode || !iNode->Parent || iNode->Parent == Model()->Root())
        return List();
    // The pointer returned for a nested row does not own the playlist; the caller relies on the
    // container to keep it alive. A parent that holds no list raises an exception, which
    // GetInsertionPoint turns into a refused drop.
    const TListTreeNode* parent = iNode->Parent;
    if (parent->Kind == cItemNodeKind)
        if (const TRef<IPlaylist> playlist = ContainerPlaylistOf(dynamic_cast<IPlaylistItem*>(parent->Item.Get())))
            return playlist.Get();
    if (parent->Kind == cRegionNodeKind)
        if (const TRef<IRegionContainerPlaylistItem> regions = Query<IRegionContainerPlaylistItem>(parent->Item.Get()))
            return regions->GetContent(quint8(parent->Tag)).Get();
    throw Exception(Translated("Invalid parent."));
}

bool TTextPlaylistTreeView::GetInsertionPoint(TListTreeNode* iNode, TDropMode iMode, TListTreeNode*& oNodeOfList,
                                              int& oIndex, IBaseList*& oList) const
{
    // oNodeOfList is the node whose children show oList, and null means the top level. The outputs
    // are reset first, so a refusal before the target is looked up leaves no old values in them.
    oNodeOfList = nullptr;
    oList = nullptr;
    oIndex = -1;
    if (!List())
        return false;
    // A drop on the empty area appends to the main list.
    if (!iNode) {
        oList = List();
        oIndex = oList->GetCount();
        return true;
    }
    if (iNode->Kind == cItemNodeKind) {
        IPlaylistItem* item = dynamic_cast<IPlaylistItem*>(iNode->Item.Get());
        // A drop on a container goes to the end of its content, but only while containers are
        // expanded. Otherwise the container is treated like a plain item and the drop goes in
        // front of it.
        if (iMode == dmOnNode && fPlaylistOptions.Contains(poExpandContainers))
            if (const TRef<IPlaylist> inner = ContainerPlaylistOf(item)) {
                oList = inner.Get();
                oIndex = inner->GetCount();
                oNodeOfList = iNode;
                return true;
            }
        try {
            oList = GetListOfNode(iNode);
        } catch (const Exception&) {
            return false;
        }
        if (!oList)
            return false;
        oNodeOfList = iNode->Parent == Model()->Root() ? nullptr : iNode->Parent;
        // The index comes from the list, as row numbers are shifted by underrun rows and sorting.
        // For an item at index 3, a drop above or on it gives 3 and one below it gives 4; an item
        // no longer in the list gives the end.
        const int index = oList->IndexOf(item);
        oIndex = index < 0 ? oList->GetCount() : index + (iMode == dmBelow ? 1 : 0);
        return true;
    }
    // A drop on or below a region row appends to that region. One above it falls through to the
    // refusal at the end, since there is no list between regions.
    if (iNode->Kind == cRegionNodeKind && (iMode == dmOnNode || iMode == dmBelow)) {
        const TRef<IRegionContainerPlaylistItem> regions = Query<IRegionContainerPlaylistItem>(iNode->Item.Get());
        if (!regions)
            return false;
        oList = regions->GetContent(quint8(iNode->Tag)).Get();
        oIndex = oList->GetCount();
        oNodeOfList = iNode;
        return true;
    }
    // An underrun row exists only at the top level and stands before its item, so each drop mode
    // inserts in front of that item.
    if (iNode->Kind == cUnderrunNodeKind) {
        oList = List();
        const int index = oList->IndexOf(iNode->Item.Get());
        oIndex = index < 0 ? oList->GetCount() : index;
        return true;
    }
    return false;
}

int TTextPlaylistTreeView::GetInsertIndex() const
{
    if (!fPlaylist)
        return 0;
    const TRef<IInterface> focused = FocusedListItem();
    const int index = focused ? fPlaylist->IndexOf(focused.Get()) : -1;
    // New items go in front of the focused one. Without a focused item, or when it is not directly
    // in the main playlist, they go to the end.
    return index < 0 ? fPlaylist->GetCount() : index;
}

TListTreeNode* TTextPlaylistTreeView::SiblingItemNode(TListTreeNode* iNode, bool iNext, bool iWrap) const
{
    if (!iNode || !iNode->Parent)
        return nullptr;
    const auto& siblings = iNode->Parent->Children;
    const int count = int(siblings.size());
    const int at = iNode->Parent->IndexOf(iNode);
    // Stops at count - 1 steps, so even with wrapping the search does not come back to the node it
    // started from. Underrun and region rows are passed over.
    for (int step = 1; step < count; ++step) {
        int row = iNext ? at + step : at - step;
        if (row < 0 || row >= count) {
            if (!iWrap)
                return nullptr;
            // With 4 rows, going on from row 3 gives 4, and (4 + 4) % 4 = 0; going back from row 0
            // gives -1, and (-1 + 4) % 4 = 3.
            row = (row + count) % count;
        }
        if (siblings[size_t(row)]->Kind == cItemNodeKind)
            return siblings[size_t(row)].get();
    }
    return nullptr;
}

TRef<IPlaylist> TTextPlaylistTreeView::GetFocusedAndSibling(bool iNext) const
{
    IFactory* factory = Instance() ? Instance()->GetFactory() : nullptr;
    // Null means that there is no factory. Without a focused item or a neighbour the result is an
    // empty playlist instead, so callers have to test for both.
    if (!factory)
        return nullptr;
    const TRef<IPlaylist> result = factory->CreatePlaylist();
    TListTreeNode* focused = FocusedNode();
    if (!focused || focused->Kind != cItemNodeKind)
        return result;
    TListTreeNode* sibling = SiblingItemNode(focused, iNext, false);
    if (!sibling)
        return result;
    // The pair is added in display order whichever way the neighbour was looked for.
    TListTreeNode* first = iNext ? focused : sibling;
    TListTreeNode* second = iNext ? sibling : focused;
    const TUpdateScope update(*result);
    result->AddWithMetadata(first->Item.Get(), first->Metadata.Get());
    result->AddWithMetadata(second->Item.Get(), second->Metadata.Get());
    return result;
}

TRef<IPlaylist> TTextPlaylistTreeView::GetFocusedAndPrevious() const
{
    return GetFocusedAndSibling(false);
}

TRef<IPlaylist> TTextPlaylistTreeView::GetFocusedAndNext() const
{
    return GetFocusedAndSibling(true);
}

void TTextPlaylistTreeView::GetVTItems(TRef<IPlaylistItem>& oItemA, TRef<IPlaylistItem>& oItemB) const
{
    oItemA = nullptr;
    oItemB = nullptr;
    const TListTreeNode* node = FocusedNode();
    if (!fPlaylist || !node)
        return;
    // A focused row inside a container stands for the outermost item that holds it. An underrun
    // row at top level leads to its item, because it carries the same Item.
    while (node->Parent && node->Parent != Model()->Root())
        node = node->Parent;
    // The index is used over several calls, so one read scope covers them all.
    const TReadScope read(*fPlaylist);
    const int index = fPlaylist->IndexOf(node->Item.Get());
    if (index < 0)
        return;
    oItemA = fPlaylist->GetItem(index);
    // The second item stays null when the first is the last of the playlist.
    if (index + 1 < fPlaylist->GetCount())
        oItemB = fPlaylist->GetItem(index + 1);
}

// ---- synchronisation ----

void TTextPlaylistTreeView::EndSync()
{
    // Both passes attach their rows to item rows that are already there. Containers are filled at
    // any depth, underrun rows only at the top level.
    SyncContainers(Model()->Root());
    UpdateUnderruns();
}

void TTextPlaylistTreeView::SyncContainers(TListTreeNode* iParent)
{
    // Works together with SyncContainerNode, each calling the other for nested containers. That
    // method changes only rows below the child, so this loop's own list of children stays as it
    // is.
    for (const auto& child : iParent->Children)
        if (child->Kind == cItemNodeKind)
            SyncContainerNode(child.get());
}

void TTextPlaylistTreeView::SyncContainerNode(TListTreeNode* iNode)
{
    if (!fPlaylistOptions.Contains(poExpandContainers)) {
        // Turning the option off removes the whole content of the container. A node without
        // children passes the range 0 to -1, which RemoveNodes has to take as empty.
        Model()->RemoveNodes(iNode, 0, int(iNode->Children.size()) - 1);
        return;
    }
    IPlaylistItem* item = dynamic_cast<IPlaylistItem*>(iNode->Item.Get());
    if (const TRef<IRegionContainerPlaylistItem> regions = Query<IRegionContainerPlaylistItem>(item)) {
        // Region rows are made once and kept for later syncs; only the items below them are
        // updated. Each one carries the container's item and its region number in Tag.
        if (iNode->Children.empty() && !fRegions.isEmpty()) {
            std::vector<std::unique_ptr<TListTreeNode>> rows;
            for (int region = 1; region <= fRegions.size(); ++region) {
                auto row = std::make_unique<TListTreeNode>();
                row->Kind = cRegionNodeKind;
                row->Item = iNode->Item;
                row->Tag = region;
                rows.push_back(std::move(row));
            }
            Model()->InsertNodes(iNode, 0, std::move(rows));
        }
        for (const auto& row : iNode->Children) {
            if (row->Kind != cRegionNodeKind)
                continue;
            QList<TRef<IInterface>> items;
            QList<TRef<IInterface>> metadata;
            // A region without content is synced with empty lists, so rows left from earlier
            // content go away.
            if (regions->HasContent(quint8(row->Tag)))
                ReadItems(*regions->GetContent(quint8(row->Tag)), items, metadata);
            SyncChildNodes(row.get(), items, metadata);
            SyncContainers(row.get());
            // The region row shows the duration of its content, so it has to be drawn again when
            // that content may have changed.
            Model()->NodeChanged(row.get());
        }
        return;
    }
    const TRef<IPlaylist> inner = ContainerPlaylistOf(item);
    // An item that holds no playlist must not keep rows from a time when it did.
    if (!inner) {
        Model()->RemoveNodes(iNode, 0, int(iNode->Children.size()) - 1);
        return;
    }
    QList<TRef<IInterface>> items;
    QList<TRef<IInterface>> metadata;
    ReadItems(*inner, items, metadata);
    // The direct children must be up to date before the next call goes down into containers among
    // them.
    SyncChildNodes(iNode, items, metadata);
    SyncContainers(iNode);
}

void TTextPlaylistTreeView::UpdateUnderruns()
{
    TListTreeNode* root = Model()->Root();
    // Marks the existing underrun rows as stale, clears the mark on those used again and removes
    // the rest at the end. For rows U, A, B where only B has an underrun, a new row goes in above
    // B, giving U, A, U, B; then the first U is removed. With the option off, they all stay stale
    // and go.
    std::vector<bool> stale(root->Children.size(), false);
    for (size_t row = 0; row < root->Children.size(); ++row)
        stale[row] = root->Children[row]->Kind == cUnderrunNodeKind;
    if (fPlaylistOptions.Contains(poUnderruns)) {
        for (size_t row = 0; row < root->Children.size(); ++row) {
            TListTreeNode& node = *root->Children[row];
            if (node.Kind != cItemNodeKind)
                continue;
            const TRef<IPlaylistItemMetadata> metadata = Query<IPlaylistItemMetadata>(node.Metadata.Get());
            if (!metadata || metadata->GetCalculatedDuration(cdtUnderrun) <= 0.0)
                continue;
            // An underrun row directly above is used again instead of replaced. It may have
            // belonged to another item before the sync, so its Item and Metadata are set anew.
            if (row > 0 && root->Children[row - 1]->Kind == cUnderrunNodeKind) {
                TListTreeNode& underrun = *root->Children[row - 1];
                underrun.Item = node.Item;
                underrun.Metadata = node.Metadata;
                stale[row - 1] = false;
                Model()->NodeChanged(&underrun);
                continue;
            }
            auto underrun = std::make_unique<TListTreeNode>();
            underrun->Kind = cUnderrunNodeKind;
            underrun->Item = node.Item;
            underrun->Metadata = node.Metadata;
            std::vector<std::unique_ptr<TListTreeNode>> rows;
            rows.push_back(std::move(underrun));
            Model()->InsertNodes(root, int(row), std::move(rows));
            // Keeps the marks in line with the rows after the insertion; otherwise the removal
            // below would hit the wrong ones.
            stale.insert(stale.begin() + qsizetype(row), false);
            // The item has moved down by one. This step together with the loop's own goes on to
            // the row after it instead of visiting the same item again.
            ++row;
        }
    }
    // Goes from the bottom up, so a removal does not shift the rows still to be checked.
    for (int row = int(stale.size()) - 1; row >= 0; --row)
        if (stale[size_t(row)])
            Model()->RemoveNodes(root, row, row);
}

void TTextPlaylistTreeView::ItemChanged(IInterface* iItem, TListTreeNode* iNode)
{
    TSerializableListTreeView::ItemChanged(iItem, iNode);
    // A container's content changes with the container.
    if (fPlaylistOptions.Contains(poExpandContainers) && iNode->Kind == cItemNodeKind)
        SyncContainerNode(iNode);
}

void TTextPlaylistTreeView::ItemMetadataChanged(IInterface* iItem, TListTreeNode* iNode)
{
    TSerializableListTreeView::ItemMetadataChanged(iItem, iNode);
    // Start times, overflow and similar cells are computed from the metadata, so the row is
    // reported as changed.
    Model()->NodeChanged(iNode);
}

void TTextPlaylistTreeView::DoProcessMessage(const TMessageRec& iMessage)
{
    TSerializableListTreeView::DoProcessMessage(iMessage);
    if (IsItemTypeColorChange(iMessage, fCoreGUIModule.Get())) {
        // The type colours are cached in this view, so they must be loaded again before the
        // repaint.
        LoadItemTypeColors();
        viewport()->update();
    }
}

void TTextPlaylistTreeView::LoadItemTypeColors()
{
    fItemTypeColors = ItemTypeColorsOf(fCoreGUIModule.Get());
}

// ---- drops ----

bool TTextPlaylistTreeView::CanStartDrag() const
{
    return fPlaylistOptions.Contains(poDragSource) && TSerializableListTreeView::CanStartDrag();
}

bool TTextPlaylistTreeView::AcceptsForeignDrops() const
{
    return fPlaylistOptions.Contains(poDragDestination);
}

void TTextPlaylistTreeView::InsertItems(IBaseList* iTarget, int iIndex, QList<TRef<IPlaylistItem>> iItems,
                                        IPlaylist* iMetadataSource, Qt::KeyboardModifiers iModifiers,
                                        TListTreeNode* iNodeOfList)
{
    // iItems is the method's own copy, so ApplyDropShiftState can work on it without touching the
    // caller's list.
    IFactory* factory = Instance() ? Instance()->GetFactory() : nullptr;
    if (!factory || !iTarget)
        return;
    ApplyDropShiftState(Instance(), iItems, iModifiers);
    // The items are gathered in a playlist of their own, so the target takes them in one
    // InsertList call together with their metadata.
    const TRef<IPlaylist> inserted = factory->CreatePlaylist();
    {
        const TUpdateScope update(*inserted);
        for (const TRef<IPlaylistItem>& item : std::as_const(iItems)) {
            const TRef<IPlaylistItemMetadata> metadata =
                iMetadataSource ? iMetadataSource->GetMetadataOfItem(item.Get()) : TRef<IPlaylistItemMetadata>();
            // Without a source, or for an item the source has no metadata for, the item is added
            // alone.
            if (metadata)
                inserted->AddWithMetadata(item.Get(), metadata.Get());
            else
                inserted->Add(item.Get());
        }
    }
    // Keeps the index within the target, which may have changed since the position was found:
    // index 12 in a list of 10 becomes 10.
    iTarget->InsertList(std::clamp(iIndex, 0, iTarget->GetCount()), inserted.Get(), true);
    ItemsInserted(iTarget, iNodeOfList);
    // The new rows are there at once and selected.
    SyncNodes();
    selectionModel()->clearSelection();
    // Looks for the new rows by object identity, so it finds them only if the target holds the
    // very objects that were inserted. The Kind test keeps region and underrun rows, which share
    // an item's object, out of the selection. With several matches, the view ends at the last one.
    const std::function<void(TListTreeNode*)> select = [&](TListTreeNode* iParent) {
        for (const auto& child : iParent->Children) {
            if (child->Kind == cItemNodeKind)
                for (const TRef<IPlaylistItem>& item : std::as_const(iItems))
                    if (child->Item.Get() == static_cast<IInterface*>(item.Get())) {
                        selectionModel()->select(Model()->IndexOf(child.get()),
                                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
                        scrollTo(Model()->IndexOf(child.get()));
                    }
            select(child.get());
        }
    };
    // The container is opened first, so that the new rows inside it can be seen and scrolled to.
    if (iNodeOfList)
        expand(Model()->IndexOf(iNodeOfList));
    select(Model()->Root());
}

void TTextPlaylistTreeView::InsertDroppedItems(IBaseList* iTarget, int iIndex, Qt::KeyboardModifiers iModifiers,
                                               const ISerializableList* iItems)
{
    // Works on a clone, so that the dropped list keeps its own items. If the clone is not a
    // playlist, the base class does the insertion. The clone also serves as the source of the
    // metadata.
    const TRef<IPlaylist> clone = Query<IPlaylist>(iItems->CloneList().Get());
    if (!clone) {
        TSerializableListTreeView::InsertDroppedItems(iTarget, iIndex, iModifiers, iItems);
        return;
    }
    QList<TRef<IPlaylistItem>> items;
    for (int index = 0; index < clone->GetCount(); ++index)
        items.append(clone->GetItem(index));
    // Ctrl only says copy inside the grid; the rest of the keys may set a
    // type or pack the items.
    InsertItems(iTarget, iIndex, items, clone.Get(), iModifiers & ~Qt::KeyboardModifiers(Qt::ControlModifier), nullptr);
}

void TTextPlaylistTreeView::ItemsInserted(IBaseList* iList, TListTreeNode* iNodeOfList)
{
    TSerializableListTreeView::ItemsInserted(iList, iNodeOfList);
}

bool TTextPlaylistTreeView::CanDropOther(const QMimeData* iData) const
{
    // Asks only whether there are local files, not what they contain. DropOther does the stricter
    // test, so a drop accepted here can still insert nothing.
    return !ReadOnly() && fPlaylistOptions.Contains(poDragDestination) && iData && iData->hasUrls() &&
           !LocalFilesOfDrop(iData).isEmpty();
}

bool TTextPlaylistTreeView::DropOther(const QMimeData* iData, TListTreeNode* iNode, TDropMode iMode,
                                      Qt::KeyboardModifiers iModifiers)
{
    IFactory* factory = Instance() ? Instance()->GetFactory() : nullptr;
    if (!factory || !CanDropOther(iData))
        return false;
    // Another program's files: local regular audio files only, and not
    // more of them than a playlist takes at once.
    QStringList files;
    for (const QString& file : LocalFilesOfDrop(iData)) {
        // The limit counts accepted files, so folders and files that are not audio do not use it
        // up.
        if (files.size() >= cMaxDroppedFiles)
            break;
        if (QFileInfo(file).isFile() && factory->IsAudioFile(file))
            files.append(file);
    }
    if (files.isEmpty())
        return false;
    TListTreeNode* nodeOfList = nullptr;
    IBaseList* target = nullptr;
    int index = 0;
    // The position is found before the import, so a drop on a row that takes none ends here
    // without importing anything.
    if (!GetInsertionPoint(iNode, iMode, nodeOfList, index, target))
        return false;
    const TRef<IPlaylist> imported = factory->CreatePlaylist();
    {
        // The inner block releases the progress indicator before the items are inserted into the
        // view.
        const TRef<IProgressIndicator> progress =
            MakeRef<TProgressFormIndicator>(this, false, acAlways, Translated("Insert Files"), nullptr, Instance());
        imported->InsertFilesEx(0, files, factory->GetDefaultImportTasks(), progress.Get());
    }
    if (imported->GetCount() == 0)
        return false;
    QList<TRef<IPlaylistItem>> items;
    for (int k = 0; k < imported->GetCount(); ++k)
        items.append(imported->GetItem(k));
    InsertItems(target, index, items, imported.Get(), iModifiers, nodeOfList);
    return true;
}

// ---- properties and popup ----

QString TTextPlaylistTreeView::ItemHash(const IPlaylistItem* iItem) const
{
    if (!iItem)
        return {};
    // Serves only to tell whether an item has changed: equal XML gives an equal hash, so a change
    // that was undone counts as none.
    return QString::fromLatin1(
        QCryptographicHash::hash(iItem->GetFilteredXML(0).toUtf8(), QCryptographicHash::Sha1).toHex());
}

void TTextPlaylistTreeView::EditFocusedItem()
{
    if (!List() || !fPlaylistOptions.Contains(poEditItem))
        return;
    // Holds a reference for the whole edit, so the item stays alive even if the list lets go of it
    // meanwhile.
    const TRef<IPlaylistItem> item(PlaylistItemOfNode(FocusedNode()));
    if (!item || !Instance() || !Instance()->GetModules())
        return;
    const TRef<IItemEditingService> editing = Instance()->GetModules()->Find<IItemEditingService>(false);
    if (!editing)
        return;
    DoBeforeEditItem(item.Get());
    // Taken after DoBeforeEditItem, so that changes made there do not count as the user's edit.
    fEditItemOrigHash = ItemHash(item.Get());
    const bool ok = editing->EditItemStepping(
        this, item.Get(), nullptr, ReadOnly(),
        [this](IPlaylistItem* iSaved, bool iForward) { return StepFocusedItem(iSaved, iForward); });
    DoItemEdited(item.Get(), ok, ItemHash(item.Get()) != fEditItemOrigHash);
}

TRef<IPlaylistItem> TTextPlaylistTreeView::StepFocusedItem(IPlaylistItem* iShown, bool iForward)
{
    // Reports the shown item as edited before moving on. The new hash becomes the starting point
    // at once, so that if the step leads nowhere, later edits of this item are compared with its
    // present state.
    const QString hash = ItemHash(iShown);
    DoItemEdited(iShown, true, hash != fEditItemOrigHash);
    fEditItemOrigHash = hash;
    TListTreeNode* focused = FocusedNode();
    // The focus may have moved during the edit; without the shown item as a base there is no
    // neighbour to go to.
    if (!focused || PlaylistItemOfNode(focused) != iShown)
        return nullptr;
    // Wraps around, so stepping forward from the last item leads to the first. Null means that
    // there is no other item in the same list.
    TListTreeNode* target = SiblingItemNode(focused, iForward, true);
    if (!target || target == focused)
        return nullptr;
    const QModelIndex index = Model()->IndexOf(target);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
    IPlaylistItem* item = PlaylistItemOfNode(target);
    // From here on, changes are measured against the item now being shown.
    fEditItemOrigHash = ItemHash(item);
    return TRef<IPlaylistItem>(item);
}

void TTextPlaylistTreeView::CheckForErrors()
{
    // An empty playlist ends without a message; the menu action is disabled for it as well.
    if (!fPlaylist || fPlaylist->GetCount() == 0)
        return;
    int errors = 0;
    {
        // The block releases the progress indicator before the message box opens.
        const TRef<IProgressIndicator> progress =
            MakeRef<TProgressFormIndicator>(this, false, acNever, Translated("Error Check"), nullptr, Instance());
        errors = fPlaylist->ErrorCheck(nullptr, progress.Get());
    }
    QMessageBox::information(this, QString(),
                             errors > 0 ? Translated("Error check completed, %1 errors found").arg(errors)
                                        : Translated("Error check completed, no errors found"));
}

void TTextPlaylistTreeView::PopupMenuPopup()
{
    TSerializableListTreeView::PopupMenuPopup();
    // Worked out each time the menu opens, so the actions need not follow changes of the list, the
    // focus or the options.
    fMIErrorCheck->setEnabled(fPlaylist && fPlaylist->GetCount() > 0);
    fMIProperties->setEnabled(List() && FocusedNode() && fPlaylistOptions.Contains(poEditItem));
}

void TTextPlaylistTreeView::mouseDoubleClickEvent(QMouseEvent* iEvent)
{
    TSerializableListTreeView::mouseDoubleClickEvent(iEvent);
    // A read-only view does not open the editor on a double click, but the Properties action still
    // does, with the read-only state passed on.
    if (iEvent->button() != Qt::LeftButton || ReadOnly() || !fPlaylistOptions.Contains(poEditItem) ||
        !fPlaylistOptions.Contains(poEditItemOnDblClick))
        return;
    // Tests the row under the mouse, so a double click on empty space or on an underrun or region
    // row opens nothing.
    if (PlaylistItemOfNode(Model()->NodeOf(indexAt(iEvent->position().toPoint()))))
        EditFocusedItem();
}
