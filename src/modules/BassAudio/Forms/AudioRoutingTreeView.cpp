/*
 * Builds a two-column tree from the nodes of an audio routing and shows beside each node the
 * device it resolves to. ReloadTree sorts the nodes, inserts them along their paths, splits nodes
 * that have children into a folder and a "Default" child, and then calls ReloadResolveResults.
 * That step resolves the nodes and lets UpdateMarks carry their marks up to the folders, so it has
 * to come after the splitting. The focus is remembered as a node ID, since a rebuild deletes the
 * items. fRevertingFocus keeps FocusChanged quiet while the tree moves the focus itself.
 */
#include "modules/BassAudio/Forms/AudioRoutingTreeView.h"

#include "Foundation/Exceptions.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QStyle>

#include <algorithm>

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// The type is tested before an item is cast to TItem. The invisible root has a different type,
// which is how UpdateMarks tells it from a row.
constexpr int cItemType = QTreeWidgetItem::UserType + 1;

// The program has no image collection of its own yet: the style's icons
// stand in for "audioroutingnode\..." and "audiorouting\...".
QIcon KindIcon(TAudioRoutingNodeKind iKind)
{
    QStyle* style = QApplication::style();
    switch (iKind) {
    case arnkFolder:
        return style->standardIcon(QStyle::SP_DirIcon);
    case arnkPlayback:
        return style->standardIcon(QStyle::SP_MediaVolume);
    case arnkRecord:
        return style->standardIcon(QStyle::SP_MediaPlay);
    }
    return {};
}

QIcon StatusIcon(TAudioRoutingStatus iStatus)
{
    QStyle* style = QApplication::style();
    return style->standardIcon(iStatus == arsInvalid ? QStyle::SP_MessageBoxCritical : QStyle::SP_MessageBoxWarning);
}

} // namespace

// A row is either a routing node or a folder. For a routing node the marks come from its own
// Result; for a folder Node and Result stay empty and the marks sum up its children.
class TAudioRoutingTreeView::TItem : public QTreeWidgetItem
{
public:
    TItem() : QTreeWidgetItem(cItemType) {}

    bool IsRoutingNode = false;
    TAudioRoutingNode Node;
    TAudioRoutingResolveResult Result;
    // Here or below.
    bool Invalid = false;
    bool Fuzzy = false;
};

// fRoutingNodeKind is worked out from fRouting, not from iRouting, which has been moved from by
// then. This needs fRouting to stay declared before fRoutingNodeKind in the class.
TAudioRoutingTreeView::TAudioRoutingTreeView(QWidget* iOwner, TRef<IAudioRouting> iRouting)
    : QTreeWidget(iOwner)
    , fRouting(std::move(iRouting))
    , fRoutingNodeKind(Supports<IPlaybackAudioRouting>(fRouting.Get()) ? arnkPlayback : arnkRecord)
{
    setColumnCount(2);
    setHeaderHidden(true);
    header()->setStretchLastSection(true);
    setColumnWidth(0, 250);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setAllColumnsShowFocus(false);
    setExpandsOnDoubleClick(true);
    // Expanding or collapsing moves the marks between a folder and its children, so the row's
    // status icon is renewed both times.
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* iItem) { UpdateStatusIcon(iItem); });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* iItem) { UpdateStatusIcon(iItem); });
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* iCurrent, QTreeWidgetItem* iPrevious) { FocusChanged(iCurrent, iPrevious); });
    ReloadTree();
}

TAudioRoutingTreeView::~TAudioRoutingTreeView()
{
    // The items go in the base's destructor: no handler of ours may run then.
    blockSignals(true);
}

// Accepts null, so the results of currentItem() and itemAt() can be passed in unchecked.
bool TAudioRoutingTreeView::IsRoutingNodeItem(const QTreeWidgetItem* iItem)
{
    return iItem && iItem->type() == cItemType && static_cast<const TItem*>(iItem)->IsRoutingNode;
}

// Looks at direct children and returns the first one with exactly this caption.
TAudioRoutingTreeView::TItem* TAudioRoutingTreeView::ChildByCaption(QTreeWidgetItem* iParent,
                                                                    const QString& iCaption) const
{
    for (int index = 0; index < iParent->childCount(); ++index) {
        QTreeWidgetItem* child = iParent->child(index);
        if (child->type() == cItemType && child->text(0) == iCaption)
            return static_cast<TItem*>(child);
    }
    return nullptr;
}

TAudioRoutingTreeView::TItem* TAudioRoutingTreeView::AddItem(QTreeWidgetItem* iParent, const QString& iCaption)
{
    auto* item = new TItem;
    item->setText(0, iCaption);
    iParent->addChild(item);
    return item;
}

// Walks the path one level at a time and adds the folders still missing: "Studio\Player 1" finds
// or adds "Studio" at the top and then places the node below it.
void TAudioRoutingTreeView::InsertNode(const TAudioRoutingNode& iNode)
{
    QStringList levels = iNode.ReadablePath.split(u'\\');
    // Splitting an empty path gives one empty level, so a node without a path is shown at the top
    // level under its ID.
    if (iNode.ReadablePath.isEmpty())
        levels = {iNode.NodeID};
    QTreeWidgetItem* parent = invisibleRootItem();
    for (int level = 0; level + 1 < levels.size(); ++level) {
        TItem* child = ChildByCaption(parent, levels.at(level));
        parent = child ? child : AddItem(parent, levels.at(level));
    }
    // A folder made for an earlier node below this one becomes this node.
    TItem* item = ChildByCaption(parent, levels.last());
    // Two nodes with the same path get a row each; the second doesn't overwrite the first.
    if (!item || item->IsRoutingNode)
        item = AddItem(parent, levels.last());
    item->IsRoutingNode = true;
    item->Node = iNode;
}

// With the nodes "Studio" and "Studio\Player 1", the row "Studio" becomes a folder holding
// "Default" and "Player 1". This waits until the whole list is inserted, because until then a node
// may still get others below it.
void TAudioRoutingTreeView::SplitParentNodes(QTreeWidgetItem* iParent)
{
    for (int index = 0; index < iParent->childCount(); ++index) {
        QTreeWidgetItem* child = iParent->child(index);
        // The levels below are finished first, so the "Default" row inserted afterwards isn't
        // visited again.
        SplitParentNodes(child);
        if (child->type() != cItemType || child->childCount() == 0)
            continue;
        auto* folder = static_cast<TItem*>(child);
        if (!folder->IsRoutingNode)
            continue;
        auto* own = new TItem;
        own->setText(0, Translated("Default"));
        own->IsRoutingNode = true;
        // Result isn't moved along: ReloadTree resolves the nodes after the split.
        own->Node = folder->Node;
        folder->insertChild(0, own);
        folder->IsRoutingNode = false;
        folder->Node = {};
    }
}

void TAudioRoutingTreeView::ReloadTree()
{
    // Has to be read before clear() deletes the items. When a folder or nothing has the focus, the
    // ID remembered earlier stays in use.
    const QString focused = GetFocusedRoutingNodeID();
    if (!focused.isEmpty())
        fFocusNodeID = focused;
    QList<TAudioRoutingNode> nodes = fRouting ? fRouting->GetNodes() : QList<TAudioRoutingNode>();
    // Priority decides first, then Sequence: (1, 5) comes before (2, 0). Nodes equal in both keep
    // the order the routing gave them.
    std::stable_sort(nodes.begin(), nodes.end(), [](const TAudioRoutingNode& iLeft, const TAudioRoutingNode& iRight) {
        return std::pair(iLeft.Priority, iLeft.Sequence) < std::pair(iRight.Priority, iRight.Sequence);
    });
    // Removing the items can change the current item, and FocusChanged must not set the focus back
    // to a row that is being deleted. The former value is restored in case the flag was already
    // set.
    const bool reverting = fRevertingFocus;
    fRevertingFocus = true;
    clear();
    fRevertingFocus = reverting;
    for (const TAudioRoutingNode& node : nodes)
        InsertNode(node);
    SplitParentNodes(invisibleRootItem());
    ReloadResolveResults();
    if (!fFocusNodeID.isEmpty())
        FocusRoutingNode(fFocusNodeID);
}

// The two totals are cleared first and collected again from the routing nodes. Folders get their
// marks from UpdateMarks afterwards.
void TAudioRoutingTreeView::ReloadResolveResults()
{
    fHasInvalidNodes = false;
    fHasFuzzyNodes = false;
    QTreeWidgetItemIterator it(this);
    for (; *it; ++it) {
        if ((*it)->type() != cItemType)
            continue;
        auto* item = static_cast<TItem*>(*it);
        if (item->IsRoutingNode) {
            // A node that can't be resolved is marked invalid and gets an empty device cell; the
            // others are still resolved.
            try {
                item->Result = fRouting->Resolve(item->Node.NodeID);
            } catch (const Exception&) {
                item->Result = {};
                item->Result.IsInvalid = true;
            }
            item->Invalid = item->Result.IsInvalid;
            // A node that inherits its device isn't marked fuzzy, while an invalid result marks it
            // even when inherited.
            item->Fuzzy = item->Result.DeviceLookupResult.Fuzzy && !item->Result.IsInherited;
            fHasInvalidNodes = fHasInvalidNodes || item->Invalid;
            fHasFuzzyNodes = fHasFuzzyNodes || item->Fuzzy;
        }
    }
    UpdateMarks(invisibleRootItem());
    viewport()->update();
}

// Visits the children before the row itself, so a folder's marks are complete when its cells are
// drawn. A folder with one invalid and one fuzzy child returns {true, true}; a routing node
// returns its own marks.
std::pair<bool, bool> TAudioRoutingTreeView::UpdateMarks(QTreeWidgetItem* iItem)
{
    bool invalid = false;
    bool fuzzy = false;
    for (int index = 0; index < iItem->childCount(); ++index) {
        const auto [childInvalid, childFuzzy] = UpdateMarks(iItem->child(index));
        invalid = invalid || childInvalid;
        fuzzy = fuzzy || childFuzzy;
    }
    if (iItem->type() != cItemType)
        return {invalid, fuzzy};
    auto* item = static_cast<TItem*>(iItem);
    if (!item->IsRoutingNode) {
        item->Invalid = invalid;
        item->Fuzzy = fuzzy;
    }
    UpdateItemCells(item);
    return {item->Invalid, item->Fuzzy};
}

void TAudioRoutingTreeView::UpdateItemCells(TItem* iItem)
{
    const TAudioRoutingNodeKind kind = iItem->IsRoutingNode ? fRoutingNodeKind : arnkFolder;
    iItem->setIcon(0, KindIcon(kind));
    iItem->setData(0, cImageIndexRole, int(kind));
    iItem->setText(1, iItem->IsRoutingNode ? iItem->Result.DeviceLookupResult.DeviceCaption : QString());
    QFont font = this->font();
    font.setItalic(iItem->IsRoutingNode && iItem->Result.IsInherited);
    iItem->setFont(1, font);
    // An inherited device is shown in grey italics. Otherwise the colour is removed, not set, so
    // that the row follows the palette again after an earlier inherited result.
    if (iItem->IsRoutingNode && iItem->Result.IsInherited)
        iItem->setForeground(1, QBrush(Qt::gray));
    else
        iItem->setData(1, Qt::ForegroundRole, QVariant());
    UpdateStatusIcon(iItem);
}

void TAudioRoutingTreeView::UpdateStatusIcon(QTreeWidgetItem* iItem)
{
    if (iItem->type() != cItemType)
        return;
    auto* item = static_cast<TItem*>(iItem);
    // An open folder shows its marks on the nodes below it.
    const bool shows = item->IsRoutingNode || (item->childCount() > 0 && !item->isExpanded());
    // Invalid wins when both marks are set; -1 clears the icon left from an earlier state.
    int index = -1;
    if (shows && item->Invalid)
        index = arsInvalid;
    else if (shows && item->Fuzzy)
        index = arsFuzzy;
    item->setData(1, cImageIndexRole, index);
    item->setIcon(1, index < 0 ? QIcon() : StatusIcon(static_cast<TAudioRoutingStatus>(index)));
}

QTreeWidgetItem* TAudioRoutingTreeView::FindRoutingNodeItem(const QString& iNodeID) const
{
    // The iterator wants a non-const tree; the search itself changes nothing.
    QTreeWidgetItemIterator it(const_cast<TAudioRoutingTreeView*>(this));
    for (; *it; ++it) {
        if (IsRoutingNodeItem(*it) && static_cast<TItem*>(*it)->Node.NodeID == iNodeID)
            return *it;
    }
    return nullptr;
}

// The ID is kept even when the tree has no such node, so a later ReloadTree can still put the
// focus there.
void TAudioRoutingTreeView::FocusRoutingNode(const QString& iNodeID)
{
    fFocusNodeID = iNodeID;
    QTreeWidgetItem* item = FindRoutingNodeItem(iNodeID);
    if (!item)
        return;
    for (QTreeWidgetItem* parent = item->parent(); parent; parent = parent->parent())
        parent->setExpanded(true);
    setCurrentItem(item, 0);
    item->setSelected(true);
    scrollToItem(item);
}

bool TAudioRoutingTreeView::GetFocusedRoutingNode(TAudioRoutingNode& oNode) const
{
    QTreeWidgetItem* item = currentItem();
    if (!IsRoutingNodeItem(item))
        return false;
    oNode = static_cast<TItem*>(item)->Node;
    return true;
}

QString TAudioRoutingTreeView::GetFocusedRoutingNodeID() const
{
    TAudioRoutingNode node;
    return GetFocusedRoutingNode(node) ? node.NodeID : QString();
}

// Acts in read-only mode when the focus lands on a folder. Losing the focus altogether is allowed.
void TAudioRoutingTreeView::FocusChanged(QTreeWidgetItem* iCurrent, QTreeWidgetItem* iPrevious)
{
    if (!fReadOnly || fRevertingFocus || !iCurrent || IsRoutingNodeItem(iCurrent))
        return;
    // A chooser's focus stays where it was (on a routing node, or nowhere).
    fRevertingFocus = true;
    // setCurrentItem emits currentItemChanged again; the flag ends that second call at once.
    setCurrentItem(IsRoutingNodeItem(iPrevious) ? iPrevious : nullptr);
    fRevertingFocus = false;
}

// A double click on an editable device cell goes to the select handler and stops there, so the row
// doesn't expand or collapse. Any other one goes to the general handler first and then to the base
// class.
void TAudioRoutingTreeView::mouseDoubleClickEvent(QMouseEvent* iEvent)
{
    const QPoint position = iEvent->position().toPoint();
    QTreeWidgetItem* item = itemAt(position);
    if (!fReadOnly && IsRoutingNodeItem(item) && columnAt(position.x()) == 1) {
        if (fOnSelectDevice)
            fOnSelectDevice();
        return;
    }
    if (fOnDoubleClick)
        fOnDoubleClick(item);
    QTreeWidget::mouseDoubleClickEvent(iEvent);
}
