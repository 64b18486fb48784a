/*
 * Shows the items of an hour template as rows with number, start time, duration, kind, source and
 * filter, and adds a red row before an item that lacks time. SetDatabase caches the folders,
 * sub-playlists and template names that the cell texts are looked up in, and it also decides
 * whether the user may edit. Item changes schedule one deferred sync, at whose end the underrun
 * rows are matched to the current timing. Making a folder or sub-playlist cell current opens an
 * editor in it; EndCellEdit writes the pending value to the item, while CancelCellEdit only closes
 * the editor. Dropped new-item buttons are handed on to a callback.
 */
#include "DB/GUI/Forms/Templates/DBTemplateTreeView.h"

#include "Classes/Objects/UpdateObject.h"
#include "DB/Auth/DBPermissionsIntf.h"
#include "DB/DBTools.h"
#include "DB/Templates/DBTemplateIntf.h"
#include "Foundation/ColorTools.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/StringsAdapter.h"
#include "GUI/Skins/SkinManagerIntf.h"
#include "GUI/Tools/KestrovaGUITools.h"
#include "GUI/Windows/FormContext.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

QString Tr(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

constexpr int col(TDBTemplateTreeViewColumn iColumn) { return int(iColumn); }

const QColor cUnderrunColor(231, 76, 60);

QColor ToQColor(TColor iColor)
{
    // Red is in the lowest byte, the reverse of the usual 0xRRGGBB order: 0x3C4CE7 becomes
    // QColor(231, 76, 60).
    const TColor rgb = ColorToRGB(iColor);
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

// The kind's colour stripe at the left of the "Type" cell.
class TTypeStripeDelegate final : public QStyledItemDelegate
{
public:
    TTypeStripeDelegate(QObject* iParent, std::function<QVariant(const QModelIndex&)> iStripe)
        : QStyledItemDelegate(iParent)
        , fStripe(std::move(iStripe))
    {
    }

    // A valid variant from the callback turns the stripe on. The cell content then starts 16
    // pixels further right, which leaves a gap of 4 beside the 12 pixel bar.
    void paint(QPainter* iPainter, const QStyleOptionViewItem& iOption, const QModelIndex& iIndex) const override
    {
        const QVariant stripe = fStripe(iIndex);
        if (!stripe.isValid()) {
            QStyledItemDelegate::paint(iPainter, iOption, iIndex);
            return;
        }
        // The option is const and its full rectangle is still needed for the bar, so only a copy
        // is shifted.
        QStyleOptionViewItem option(iOption);
        option.rect.setLeft(option.rect.left() + 16);
        QStyledItemDelegate::paint(iPainter, option, iIndex);
        QRect bar = iOption.rect;
        bar.setWidth(12);
        iPainter->fillRect(bar, stripe.value<QColor>());
    }

private:
    std::function<QVariant(const QModelIndex&)> fStripe;
};

// Enter ends the in-place edit, Escape cancels it; both keys are consumed.
class TEditKeysFilter final : public QObject
{
public:
    TEditKeysFilter(QObject* iParent, std::function<void()> iEnd, std::function<void()> iCancel)
        : QObject(iParent)
        , fEnd(std::move(iEnd))
        , fCancel(std::move(iCancel))
    {
    }
    bool eventFilter(QObject* iWatched, QEvent* iEvent) override
    {
        if (iEvent->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(iEvent)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Ending the edit disposes of the editor whose key event is being delivered here,
                // so it waits for the next event loop pass. The parent as context drops the call
                // if the view is destroyed first.
                QTimer::singleShot(0, parent(), fEnd);
                return true;
            }
            if (key == Qt::Key_Escape) {
                QTimer::singleShot(0, parent(), fCancel);
                return true;
            }
        }
        return QObject::eventFilter(iWatched, iEvent);
    }

private:
    std::function<void()> fEnd;
    std::function<void()> fCancel;
};

// Double-clicks on the folder panel's label open the picker.
class TDoubleClickFilter final : public QObject
{
public:
    TDoubleClickFilter(QObject* iParent, std::function<void()> iAction) : QObject(iParent), fAction(std::move(iAction))
    {
    }
    // The action runs inside the event, and the label itself never sees the double-click.
    bool eventFilter(QObject* iWatched, QEvent* iEvent) override
    {
        if (iEvent->type() == QEvent::MouseButtonDblClick) {
            fAction();
            return true;
        }
        return QObject::eventFilter(iWatched, iEvent);
    }

private:
    std::function<void()> fAction;
};

} // namespace

QString TemplateDurationText(double iSeconds)
{
    // Negative values count as zero, so callers that need a sign must add it themselves. Rounding
    // comes before the split, so no field can reach 60 seconds: 3725.6 becomes 3726 and reads
    // 01:02:06. Hours don't wrap at a day; 90000 reads 25:00:00.
    const qint64 total = std::llround(std::max(iSeconds, 0.0));
    return QStringLiteral("%1:%2:%3")
        .arg(total / 3600, 2, 10, QLatin1Char('0'))
        .arg((total / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(total % 60, 2, 10, QLatin1Char('0'));
}

TDBTemplateTreeView::TDBTemplateTreeView(QWidget* iOwner, IInstanceData* iInstance, IInterface* iContext)
    : TSerializableListTreeView(iOwner, iInstance, iContext)
{
    // The captions must stand in the order of the column enum, because col() uses an enum value
    // directly as the section index.
    SetColumns({QStringLiteral("#"), Tr("Time"), Tr("Duration"), Tr("Type"), Tr("Folder/Item/Block"), Tr("Filter")});
    setHeaderHidden(false);
    // Row heights follow the durations (GetNodeHeight); with uniform heights Qt would measure one
    // row and use its height for the rest.
    setUniformRowHeights(false);
    header()->setSortIndicatorShown(false);
    header()->setStretchLastSection(false);
    header()->resizeSection(col(TDBTemplateTreeViewColumn::colNumber), 30);
    header()->resizeSection(col(TDBTemplateTreeViewColumn::colTime), 80);
    header()->resizeSection(col(TDBTemplateTreeViewColumn::colDuration), 80);
    header()->resizeSection(col(TDBTemplateTreeViewColumn::colType), 150);
    header()->resizeSection(col(TDBTemplateTreeViewColumn::colFilters), 150);
    header()->setSectionResizeMode(col(TDBTemplateTreeViewColumn::colFolderCategory), QHeaderView::Stretch);
    // The view doesn't take ownership of a delegate, so the view is passed as its parent. The
    // callback maps the index to its node at paint time and so follows inserted and removed rows.
    setItemDelegateForColumn(col(TDBTemplateTreeViewColumn::colType),
                             new TTypeStripeDelegate(this, [this](const QModelIndex& iIndex) {
                                 return TypeColorOfNode(Model()->NodeOf(iIndex));
                             }));
    setDropIndicatorShown(true);
    // The current cell's column decides whether an editor opens, so cells are selected rather than
    // whole rows.
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setAllColumnsShowFocus(false);
    setObjectName(QStringLiteral("vstItems"));
    if (const TRef<IDBAccess> database = TFormContext::ValueOf<IDBAccess>(iContext, QStringLiteral("DBAccess")))
        SetDatabase(database.Get(), database->GetDefaultStation());
    // Until a real picker is set, this one reports "cancelled", and the "..." button leaves the
    // folder as it is. A picker returns true once it has put the chosen ID into ioID.
    fSelectFolder = [this](QString& ioID) {
        Q_UNUSED(ioID);
        return false;
    };
}

TDBTemplateTreeView::~TDBTemplateTreeView()
{
    // The editor's callbacks capture the view, so an open editor is deleted while the view's
    // members still exist. The pending value is not written.
    if (fEditor)
        delete fEditor.data();
}

// Everything cached for the previous database is dropped first, so no name or right carries over.
// With a null database the view stays empty of names and not editable.
void TDBTemplateTreeView::SetDatabase(IDBAccess* iDatabase, const QString& iStation)
{
    fDatabase = TRef<IDBAccess>(iDatabase);
    fStation = iStation;
    fFolderInfos.clear();
    fSubPlaylists.clear();
    fHourTemplateNames.clear();
    fHourTemplateNameOfID.clear();
    fItemTexts.clear();
    fCanEdit = false;
    if (!fDatabase) {
        fFolders.reset();
        return;
    }
    fFolderInfos = fDatabase->GetFolders();
    fFolders = std::shared_ptr<const TDBFolderTreeNode>(BuildFolderTree(fFolderInfos, true));
    fSubPlaylists = fDatabase->GetSubPlaylists();
    const TRef<IPersistentStorage> reply = fDatabase->ProcessRequestForStation(
        QStringLiteral("GET"), QStringLiteral("/templates/hour/items"), QString(), nullptr, nullptr, nullptr);
    if (const TRef<IPersistentArray> rows = Query<IPersistentArray>(reply.Get()))
        for (int index = 0; index < rows->GetCount(); ++index)
            if (const TRef<IPersistentObject> row = Query<IPersistentObject>(rows->GetItem(index).Get())) {
                // The list keeps the order of the reply, while the second container finds a name
                // by ID for include items. A missing field is stored as an empty string.
                const QString id = row->FindString(QStringLiteral("ID"), QString());
                const QString name = row->FindString(QStringLiteral("Name"), QString());
                fHourTemplateNames.append({id, name});
                fHourTemplateNameOfID.insert(id, name);
            }
    // Without a permissions object the flag keeps the false set above, so editing needs a proven
    // level of manager or higher.
    if (const TRef<IDBPermissions> permissions = fDatabase->GetPermissions())
        fCanEdit = permissions->GetUserLevel() >= dbulManager;
}

// The pointer is borrowed from the node's reference. It is null for a null node and for an item
// that isn't a template item; callers must check it and hold the item themselves if the node may
// go.
IDBTemplateItem* TDBTemplateTreeView::GetItemOfNode(const TListTreeNode* iNode)
{
    return iNode ? dynamic_cast<IDBTemplateItem*>(iNode->Item.Get()) : nullptr;
}

QModelIndex TDBTemplateTreeView::IndexOfNode(const TListTreeNode* iNode, TDBTemplateTreeViewColumn iColumn) const
{
    return Model()->IndexOf(iNode, col(iColumn));
}

void TDBTemplateTreeView::DoSetList(IBaseList* iList)
{
    // An open editor belongs to a row of the old list, so it is closed unsaved before the rows are
    // replaced.
    CancelCellEdit();
    TSerializableListTreeView::DoSetList(iList);
    // Null when the list is no template.
    fTemplate = TRef<IDBTemplate>(dynamic_cast<IDBTemplate*>(iList));
}

void TDBTemplateTreeView::ItemChanged(IInterface* iItem, TListTreeNode* iNode)
{
    TSerializableListTreeView::ItemChanged(iItem, iNode);
    ScheduleSync();
}

void TDBTemplateTreeView::ItemMetadataChanged(IInterface* iItem, TListTreeNode* iNode)
{
    TSerializableListTreeView::ItemMetadataChanged(iItem, iNode);
    ScheduleSync();
}

// Once per burst of changes: the timing pass changes many entries at once.
void TDBTemplateTreeView::ScheduleSync()
{
    if (fSyncScheduled)
        return;
    fSyncScheduled = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the sync, so that a change made during it can schedule another one. The
        // list is checked again because it may have been taken away since the timer was started.
        fSyncScheduled = false;
        if (List())
            SyncNodes();
    });
}

void TDBTemplateTreeView::EndSync()
{
    // The underrun rows come first, since the layout requested next has to include them.
    UpdateUnderrunNodes();
    UpdateNodeHeights();
    TSerializableListTreeView::EndSync();
}

void TDBTemplateTreeView::UpdateUnderrunNodes()
{
    TListTreeNode* root = Model()->Root();
    // Underrun rows whose item no longer lacks time go; the others are
    // reused when they stand directly before their item.
    std::vector<bool> keep(root->Children.size(), false);
    // keep runs parallel to the root's children and marks the underrun rows that are still needed.
    // The row count is read anew on each pass because the loop inserts rows.
    for (int row = 0; row < int(root->Children.size()); ++row) {
        TListTreeNode* node = root->Children[row].get();
        if (node->Kind != cItemNodeKind)
            continue;
        const TRef<IDBTemplateItemMetadata> metadata = Query<IDBTemplateItemMetadata>(node->Metadata.Get());
        const double underrun = metadata ? metadata->GetCalculatedDuration(tidtUnderrun) : 0.0;
        if (underrun <= 0)
            continue;
        // The row is pointed at the current item and metadata, because the item that now follows
        // it may not be the one it was made for.
        if (row > 0 && root->Children[row - 1]->Kind == cUnderrunNodeKind) {
            TListTreeNode* before = root->Children[row - 1].get();
            before->Item = node->Item;
            before->Metadata = node->Metadata;
            keep[row - 1] = true;
            Model()->NodeChanged(before);
            continue;
        }
        auto underrunNode = std::make_unique<TListTreeNode>();
        underrunNode->Kind = cUnderrunNodeKind;
        underrunNode->Item = node->Item;
        underrunNode->Metadata = node->Metadata;
        std::vector<std::unique_ptr<TListTreeNode>> nodes;
        nodes.push_back(std::move(underrunNode));
        Model()->InsertNodes(root, row, std::move(nodes));
        // The insertion pushes the item down by one, so keep gets an entry at the same place and
        // row is advanced once more. For an item at row 3 the new row takes 3, the item moves to
        // 4, and the loop goes on with 5. Without the extra entry the later flags would belong to
        // the wrong rows.
        keep.insert(keep.begin() + row, true);
        ++row;
    }
    // Going backwards, a removal shifts only rows already visited, so the flags still match those
    // to come.
    for (int row = int(root->Children.size()) - 1; row >= 0; --row)
        if (root->Children[row]->Kind == cUnderrunNodeKind && !keep[row])
            Model()->RemoveNodes(root, row, row);
}

void TDBTemplateTreeView::UpdateNodeHeights()
{
    // The rows' size hints changed; the view lays them out again.
    scheduleDelayedItemsLayout();
}

int TDBTemplateTreeView::GetNodeHeight(const TListTreeNode& iNode) const
{
    const TRef<IDBTemplateItemMetadata> metadata = Query<IDBTemplateItemMetadata>(iNode.Metadata.Get());
    if (!metadata)
        return 24;
    // One pixel stands for ten seconds, with 24 pixels as the minimum: 600 seconds give 60 pixels,
    // and anything under 250 seconds stays at 24. An underrun row is sized by the missing time,
    // not by its item's duration.
    const double seconds = metadata->GetCalculatedDuration(iNode.Kind == cUnderrunNodeKind ? tidtUnderrun : tidtDuration);
    return std::max(24, int(std::max(seconds, 0.0) / 10));
}

QString TDBTemplateTreeView::GetCellText(const TListTreeNode& iNode, int iColumn) const
{
    IDBTemplateItem* item = GetItemOfNode(&iNode);
    const TRef<IDBTemplateItemMetadata> metadata = Query<IDBTemplateItemMetadata>(iNode.Metadata.Get());
    if (!item)
        return {};
    const auto column = TDBTemplateTreeViewColumn(iColumn);
    if (iNode.Kind == cUnderrunNodeKind) {
        const double offset = metadata ? metadata->GetCalculatedDuration(tidtOffset) : 0.0;
        const double underrun = metadata ? metadata->GetCalculatedDuration(tidtUnderrun) : 0.0;
        switch (column) {
        case TDBTemplateTreeViewColumn::colTime:
            // The gap ends where the item starts: an item at 600 seconds with 120 missing shows
            // its underrun at 00:08:00.
            return TemplateDurationText(offset - underrun);
        case TDBTemplateTreeViewColumn::colDuration:
            return TemplateDurationText(underrun);
        case TDBTemplateTreeViewColumn::colType:
            return Tr("Underrun");
        default:
            return {};
        }
    }
    switch (column) {
    case TDBTemplateTreeViewColumn::colNumber: {
        // Only item rows are counted, up to and including this one, so an item after an underrun
        // row continues the numbering: item, underrun, item shows 1 and 2. The count is taken
        // afresh for each cell and needs no renumbering when rows move.
        const TListTreeNode* root = iNode.Parent ? iNode.Parent : Model()->Root();
        int number = 0;
        for (const auto& child : root->Children) {
            if (child->Kind == cItemNodeKind)
                ++number;
            if (child.get() == &iNode)
                break;
        }
        return QString::number(number);
    }
    case TDBTemplateTreeViewColumn::colTime: {
        // A replace title takes the place of the time, even for an item marked as overflowing.
        if (const QString title = item->GetReplaceTitle(); !title.isEmpty())
            return title;
        if (metadata && metadata->GetStatusFlags().Contains(tisfOverflow))
            return QStringLiteral("-");
        const double offset = metadata ? metadata->GetCalculatedDuration(tidtOffset) : 0.0;
        // TemplateDurationText would turn a negative offset into zero, so the sign is put in front
        // of the absolute value: -90 reads -00:01:30.
        return (offset < 0 ? QStringLiteral("-") : QString()) + TemplateDurationText(std::fabs(offset));
    }
    case TDBTemplateTreeViewColumn::colDuration:
        return TemplateDurationText(metadata ? metadata->GetCalculatedDuration(tidtDuration) : 0.0);
    case TDBTemplateTreeViewColumn::colType:
        if (const TRef<IUpdateObject> object = Query<IUpdateObject>(item))
            return object->GetObjectClassDescription();
        return {};
    case TDBTemplateTreeViewColumn::colFolderCategory:
        return FolderCategoryText(item);
    case TDBTemplateTreeViewColumn::colFilters:
        return FiltersText(item);
    }
    return {};
}

QString TDBTemplateTreeView::FolderCategoryText(IDBTemplateItem* iItem) const
{
    // The first interface that matches decides the text, so the order of these tests matters for
    // an item that supports several. Items matching none show their own summary. A folder that
    // isn't in the tree gives an empty cell.
    if (const auto* folder = dynamic_cast<IBaseFolderDBTemplateItem*>(iItem)) {
        const TDBFolderTreeNode* node = nullptr;
        const QString id = folder->GetFolder();
        return fFolders && fFolders->FindByID(id, node) && node ? node->Name : QString();
    }
    if (const auto* subPlaylist = dynamic_cast<ISubPlaylistDBTemplateItem*>(iItem)) {
        // The stored value is a position in the sub-playlist list, not an ID; one outside the list
        // shows "?".
        const int index = subPlaylist->GetSubPlaylist();
        return index >= 0 && index < fSubPlaylists.size() ? fSubPlaylists[index].Name : QStringLiteral("?");
    }
    if (const auto* dummy = dynamic_cast<IDummyDBTemplateItem*>(iItem))
        return dummy->GetItemTitle();
    if (const auto* specific = dynamic_cast<ISpecificDBTemplateItem*>(iItem)) {
        const QString id = specific->GetItem();
        if (id.isEmpty())
            return {};
        // Cell texts are requested again on repaints, so the title is looked up once per ID and
        // kept until SetDatabase clears the cache. Without a database the bare ID is shown.
        auto cached = fItemTexts.constFind(id);
        if (cached == fItemTexts.constEnd())
            cached = fItemTexts.insert(id, fDatabase ? FormatItemIDAndTitle(fDatabase.Get(), id) : id);
        return *cached;
    }
    if (const auto* music = dynamic_cast<IMusicDBTemplateItem*>(iItem))
        return Tr("Block %1").arg(music->GetBlock());
    if (const auto* include = dynamic_cast<IIncludeDBTemplateItem*>(iItem)) {
        const QString id = include->GetTemplateID();
        if (id.isEmpty())
            return {};
        return fHourTemplateNameOfID.value(id, QStringLiteral("?"));
    }
    return iItem->GetSummary();
}

QString TDBTemplateTreeView::FiltersText(IDBTemplateItem* iItem) const
{
    const auto* random = dynamic_cast<IBaseRandomDBTemplateItem*>(iItem);
    if (!random)
        return {};
    QStringList parts;
    // An unknown type means no restriction to show and adds no part. Empty attribute entries are
    // left out too, so "A=1", "" and "B=2" read "A=1, B=2" without a stray comma.
    if (const TPlaylistItemType type = random->GetItemType(); type != pitUnknown)
        parts << QStringLiteral("Type=%1").arg(EnumTable(EnumTypeInfo<TPlaylistItemType>()).Caption(int(type), {}));
    if (const TRef<IStrings> attributes = random->GetAttributes())
        for (int index = 0; index < attributes->GetCount(); ++index)
            if (!attributes->GetItem(index).isEmpty())
                parts << attributes->GetItem(index);
    return parts.join(QStringLiteral(", "));
}

QVariant TDBTemplateTreeView::GetCellStyle(const TListTreeNode& iNode, int iColumn, int iRole) const
{
    // The colour applies to every column, which makes the underrun a continuous red band. The
    // invalid variant at the end leaves the remaining roles to their defaults.
    if (iNode.Kind == cUnderrunNodeKind && iRole == Qt::BackgroundRole)
        return cUnderrunColor;
    if (iNode.Kind == cItemNodeKind && iColumn == col(TDBTemplateTreeViewColumn::colNumber) &&
        iRole == Qt::TextAlignmentRole)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

// An invalid variant tells the delegate to paint no stripe. That is the result for underrun rows,
// for items without a colour name, without a skin manager, and for names that resolve to clNone.
QVariant TDBTemplateTreeView::TypeColorOfNode(const TListTreeNode* iNode) const
{
    if (!iNode || iNode->Kind != cItemNodeKind)
        return {};
    const TRef<IUpdateObject> object = Query<IUpdateObject>(iNode->Item.Get());
    const QString name = object ? object->GetObjectClassColor() : QString();
    if (name.isEmpty())
        return {};
    const TRef<ISkinManager> skins = GetInstanceSkinManager(Instance());
    if (!skins)
        return {};
    const TColor color = skins->GetEffectiveColorFromString(name, clNone);
    return color == clNone ? QVariant() : QVariant(ToQColor(color));
}

Qt::ItemFlags TDBTemplateTreeView::GetNodeFlags(const TListTreeNode& iNode) const
{
    // Without the right to edit, the rows are disabled altogether and can't be selected or
    // dragged.
    if (!fCanEdit)
        return Qt::NoItemFlags;
    // An underrun row stands for no item of its own, so it is enabled but can't be selected,
    // dragged or edited.
    if (iNode.Kind == cUnderrunNodeKind)
        return Qt::ItemIsEnabled;
    return TSerializableListTreeView::GetNodeFlags(iNode);
}

// Of the item kinds, only those with a folder or a sub-playlist can be edited in place.
// StartCellEdit relies on this when it chooses between its two editors.
bool TDBTemplateTreeView::CanEditCell(const TListTreeNode& iNode, TDBTemplateTreeViewColumn iColumn) const
{
    if (!fCanEdit || ReadOnly() || iNode.Kind != cItemNodeKind ||
        iColumn != TDBTemplateTreeViewColumn::colFolderCategory)
        return false;
    IDBTemplateItem* item = GetItemOfNode(&iNode);
    return dynamic_cast<IBaseFolderDBTemplateItem*>(item) || dynamic_cast<ISubPlaylistDBTemplateItem*>(item);
}

void TDBTemplateTreeView::currentChanged(const QModelIndex& iCurrent, const QModelIndex& iPrevious)
{
    TSerializableListTreeView::currentChanged(iCurrent, iPrevious);
    // Moving to another cell saves the pending value, as Enter does; only Escape discards it.
    if (fEditor && iCurrent != QModelIndex(fEditIndex))
        EndCellEdit();
    const TListTreeNode* node = Model()->NodeOf(iCurrent);
    if (!node || !CanEditCell(*node, TDBTemplateTreeViewColumn(iCurrent.column())))
        return;
    // Opened once the focus change is through, without a second click.
    const QPersistentModelIndex target(iCurrent);
    // By the time this runs, the rows may have changed, the current cell may have moved on or an
    // editor may already be open. The persistent index follows its row, and the checks drop a
    // request that is out of date.
    QTimer::singleShot(0, this, [this, target] {
        if (target.isValid() && currentIndex() == QModelIndex(target) && !fEditor)
            StartCellEdit(target);
    });
}

bool TDBTemplateTreeView::StartCellEdit(const QModelIndex& iIndex)
{
    const TListTreeNode* node = Model()->NodeOf(iIndex);
    if (!node || !CanEditCell(*node, TDBTemplateTreeViewColumn(iIndex.column())))
        return false;
    // Must come before fEditIndex is set, because it resets that index. An edit still open is
    // discarded, not saved.
    CancelCellEdit();
    IDBTemplateItem* item = GetItemOfNode(node);
    fEditIndex = QPersistentModelIndex(iIndex);
    if (auto* subPlaylist = dynamic_cast<ISubPlaylistDBTemplateItem*>(item)) {
        fSubPlaylistEditor = new QComboBox();
        fSubPlaylistEditor->setObjectName(QStringLiteral("SubPlaylistEditLink"));
        fSubPlaylistEditor->setMaxVisibleItems(24);
        for (const TDBSubPlaylistInfo& info : fSubPlaylists)
            fSubPlaylistEditor->addItem(info.Name);
        const int count = fSubPlaylistEditor->count();
        // An index outside the list is brought to the nearest entry: with five entries, 9 selects
        // 4. The empty list is handled apart, since clamp needs an upper bound not below the lower
        // one; its -1 makes EndCellEdit write nothing.
        fSubPlaylistEditor->setCurrentIndex(count == 0 ? -1 : std::clamp(subPlaylist->GetSubPlaylist(), 0, count - 1));
        fSubPlaylistEditor->view()->setMinimumWidth(300);
        fEditor = fSubPlaylistEditor;
    } else {
        // Can't be null here: CanEditCell admits two interfaces, and the sub-playlist one has been
        // ruled out above.
        auto* folder = dynamic_cast<IBaseFolderDBTemplateItem*>(item);
        // Holds the pending choice. The picker changes only this copy, and the item gets it in
        // EndCellEdit.
        fEditFolder = folder->GetFolder();
        auto* panel = new QWidget();
        panel->setObjectName(QStringLiteral("FolderEditLink"));
        panel->setFixedHeight(21);
        // The panel lies over the painted cell, whose text would otherwise show through.
        panel->setAutoFillBackground(true);
        auto* layout = new QHBoxLayout(panel);
        layout->setContentsMargins(4, 0, 0, 0);
        layout->setSpacing(0);
        fFolderEditorLabel = new QLabel(panel);
        fFolderEditorLabel->setContentsMargins(0, 5, 0, 0);
        const TDBFolderTreeNode* folderNode = nullptr;
        fFolderEditorLabel->setText(fFolders && fFolders->FindByID(fEditFolder, folderNode) && folderNode
                                        ? folderNode->Name
                                        : QString());
        fFolderEditorLabel->installEventFilter(new TDoubleClickFilter(fFolderEditorLabel, [this] {
            SelectFolderInEditor();
        }));
        fFolderEditorButton = new QPushButton(QStringLiteral("..."), panel);
        fFolderEditorButton->setFixedWidth(21);
        connect(fFolderEditorButton, &QPushButton::clicked, this, [this] { SelectFolderInEditor(); });
        layout->addWidget(fFolderEditorLabel, 1);
        layout->addWidget(fFolderEditorButton);
        fEditor = panel;
    }
    // The filter's parent is the view, which its timers need as context, so it wouldn't go with
    // the editor by itself. The connection removes it then; otherwise one filter would remain
    // after each edit.
    auto* keys = new TEditKeysFilter(this, [this] { EndCellEdit(); }, [this] { CancelCellEdit(); });
    connect(fEditor, &QObject::destroyed, keys, &QObject::deleteLater);
    fEditor->installEventFilter(keys);
    // This hands the editor, created without a parent, to the view, which places it in the cell
    // and owns it from here on. Focus is set afterwards, once the editor is part of the view.
    setIndexWidget(iIndex, fEditor);
    fEditor->setFocus();
    return true;
}

void TDBTemplateTreeView::SelectFolderInEditor()
{
    if (!fFolderEditorLabel || !fSelectFolder)
        return;
    // The picker works on a copy, so a cancelled selection leaves the pending folder unchanged.
    QString id = fEditFolder;
    if (!fSelectFolder(id))
        return;
    fEditFolder = id;
    const TDBFolderTreeNode* folderNode = nullptr;
    fFolderEditorLabel->setText(fFolders && fFolders->FindByID(id, folderNode) && folderNode ? folderNode->Name
                                                                                            : QString());
}

void TDBTemplateTreeView::EndCellEdit()
{
    if (!fEditor)
        return;
    // The node, the value and the kind of editor are read before CancelCellEdit, which clears the
    // editor pointers and the index.
    const TListTreeNode* node = Model()->NodeOf(fEditIndex);
    IDBTemplateItem* item = GetItemOfNode(node);
    const int subPlaylist = fSubPlaylistEditor ? fSubPlaylistEditor->currentIndex() : -1;
    const QString folder = fEditFolder;
    const bool isSubPlaylist = fSubPlaylistEditor != nullptr;
    // The item is held: closing the editor may resync the rows.
    const TRef<IInterface> hold = node ? node->Item : TRef<IInterface>();
    CancelCellEdit();
    // If the row is gone, its index yields no item and the pending value is dropped.
    if (!item)
        return;
    if (isSubPlaylist) {
        // The setter is called even when the choice is the same as before.
        if (auto* target = dynamic_cast<ISubPlaylistDBTemplateItem*>(item); target && subPlaylist >= 0)
            target->SetSubPlaylist(subPlaylist);
    } else if (auto* target = dynamic_cast<IBaseFolderDBTemplateItem*>(item)) {
        target->SetFolder(folder);
    }
}

void TDBTemplateTreeView::CancelCellEdit()
{
    if (!fEditor)
        return;
    // The members are cleared before the widget is removed, because the removal can move the focus
    // and lead back here or into EndCellEdit. A nested call then finds no editor and returns.
    const QPersistentModelIndex index = fEditIndex;
    fEditIndex = QPersistentModelIndex();
    fSubPlaylistEditor = nullptr;
    fFolderEditorLabel = nullptr;
    fFolderEditorButton = nullptr;
    QWidget* editor = fEditor;
    fEditor = nullptr;
    // Setting a null widget makes the view dispose of the old one. If the row has been removed
    // there is no index to do this through, so the editor is scheduled for deletion directly.
    if (index.isValid())
        setIndexWidget(index, nullptr);
    else
        editor->deleteLater();
    // Gives the keyboard back to the tree, so navigation goes on from the same cell.
    setFocus();
}

void TDBTemplateTreeView::keyPressEvent(QKeyEvent* iEvent)
{
    // Handles keys that reach the tree while an editor is open. The edit can be closed at once
    // here, since the event belongs to the tree and not to the widget being removed.
    if (fEditor && (iEvent->key() == Qt::Key_Return || iEvent->key() == Qt::Key_Enter)) {
        EndCellEdit();
        return;
    }
    if (fEditor && iEvent->key() == Qt::Key_Escape) {
        CancelCellEdit();
        return;
    }
    TSerializableListTreeView::keyPressEvent(iEvent);
}

// The data of a new-item button (DBAdminTemplateEditForm.h).
static const QString cNewItemMimeType = QStringLiteral("application/x-kestrova-template-item-class");

bool TDBTemplateTreeView::CanDropOther(const QMimeData* iData) const
{
    return fCanEdit && fOnDropClass && iData && iData->hasFormat(cNewItemMimeType);
}

bool TDBTemplateTreeView::DropOther(const QMimeData* iData, TListTreeNode* iNode, TDropMode iMode,
                                    Qt::KeyboardModifiers)
{
    // Checked again at the drop itself, which also guarantees that the callback called below is
    // set.
    if (!CanDropOther(iData))
        return false;
    // The payload is the UTF-8 name of the item class to create. The callback does the insertion,
    // and its result tells whether the drop was taken.
    return fOnDropClass(QString::fromUtf8(iData->data(cNewItemMimeType)), iNode, iMode);
}
