/*
 * Shows the items of an event list as sortable rows with check boxes. The base class asks for
 * text, check state and order by node, and the overrides here resolve that node to its event
 * through EventOfNode first. Nothing is cached in this class: what a cell shows and how rows
 * compare is read from the event at the time of the call.
 */
#include "Actions/Forms/EventListView.h"

#include "Actions/ActionListIntf.h"
#include "Foundation/DateTimeFormat.h"
#include "Foundation/Exceptions.h"
#include "Foundation/TextTools.h"

#include <QCoreApplication>
#include <QHeaderView>

namespace {

QString Tr(const char* iText) { return QCoreApplication::translate("TEventListView", iText); }

QString TimeText(TDateTime iValue)
{
    // Both an invalid value and one the formatter rejects with EConvertError give an empty cell,
    // so one odd time cannot break the drawing of the list.
    if (!iValue.IsValid())
        return {};
    try {
        return FormatDateTimeEx(QStringLiteral("ddddd, tt"), false, iValue);
    } catch (const EConvertError&) {
        return {};
    }
}

// Missing times (iNone) first, then ascending.
int CompareTimes(TDateTime iA, TDateTime iB, double iNone)
{
    const bool noneA = iA.Value() == iNone;
    const bool noneB = iB.Value() == iNone;
    // Two missing times are equal, which keeps the order consistent. With iNone = -1, the pair
    // (-1, 45000.5) gives -1 and (45000.5, -1) gives 1.
    if (noneA || noneB)
        return noneA == noneB ? 0 : (noneA ? -1 : 1);
    return iA < iB ? -1 : (iB < iA ? 1 : 0);
}

} // namespace

TEventListView::TEventListView(QWidget* iOwner, IInstanceData* iInstance)
    : TSerializableListTreeView(iOwner, iInstance)
{
    // The titles must stand in the order of TColumn, whose values index them. The columns also
    // have to exist before the header sections below can be sized.
    SetColumns({Tr("Next Execution"), Tr("Last Execution"), Tr("Description"), Tr("Actions")});
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setRootIsDecorated(false);
    header()->resizeSection(colNextExecution, 144);
    header()->resizeSection(colLastExecution, 120);
    header()->resizeSection(colDescription, 150);
    header()->setStretchLastSection(true);
    SortByColumn(colNextExecution, Qt::AscendingOrder);
}

TEventListView::~TEventListView() = default;

void TEventListView::SetEventList(IEventList* iList) { SetList(iList); }

TRef<IEventListItem> TEventListView::EventOfNode(const TListTreeNode* iNode) const
{
    // The row's item is asked for the event interface, so an item of another kind gives null just
    // as a null node does; callers must test the result.
    return iNode ? Query<IEventListItem>(iNode->Item.Get()) : TRef<IEventListItem>();
}

QList<TRef<IEventListItem>> TEventListView::SelectedEvents() const
{
    QList<TRef<IEventListItem>> events;
    for (TListTreeNode* node : SelectedNodes())
        if (const TRef<IEventListItem> event = EventOfNode(node))
            events.append(event);
    return events;
}

QString TEventListView::ActionsText(const IEventListItem& iEvent)
{
    const TRef<IActionList> actions = iEvent.GetActions();
    if (!actions)
        return {};
    QStringList parts;
    for (int index = 0; index < actions->GetCount(); ++index) {
        const TRef<IAction> action = actions->GetItem(index);
        parts.append(action->GetTitle().isEmpty() ? action->GetCaption() : action->GetTitle());
    }
    return parts.join(QStringLiteral(", "));
}

QString TEventListView::GetCellText(const TListTreeNode& iNode, int iColumn) const
{
    const TRef<IEventListItem> event = EventOfNode(&iNode);
    if (!event)
        return TSerializableListTreeView::GetCellText(iNode, iColumn);
    switch (iColumn) {
    case colNextExecution:
        // The two times mark "none" differently: -1 for the next execution, 0 for the last.
        // CompareNodes passes the same two values to CompareTimes, so both places must change
        // together.
        return event->GetNextExecution().Value() == -1 ? QString() : TimeText(event->GetNextExecution());
    case colLastExecution:
        return event->GetLastExecution().Value() == 0 ? QString() : TimeText(event->GetLastExecution());
    case colDescription: return event->GetDescription();
    case colActions: return ActionsText(*event);
    default: return {};
    }
}

QVariant TEventListView::GetCheckState(const TListTreeNode& iNode) const
{
    const TRef<IEventListItem> event = EventOfNode(&iNode);
    // An invalid variant, unlike Qt::Unchecked, stands for a row that has no check state at all.
    if (!event)
        return {};
    return event->GetEnabled() ? Qt::Checked : Qt::Unchecked;
}

bool TEventListView::SetCheckState(TListTreeNode& iNode, Qt::CheckState iState)
{
    const TRef<IEventListItem> event = EventOfNode(&iNode);
    // An event is either enabled or not, so the partial state is refused and the event stays
    // untouched.
    if (!event || iState == Qt::PartiallyChecked)
        return false;
    event->SetEnabled(iState == Qt::Checked);
    return true;
}

Qt::ItemFlags TEventListView::GetNodeFlags(const TListTreeNode& iNode) const
{
    return TSerializableListTreeView::GetNodeFlags(iNode) | Qt::ItemIsUserCheckable;
}

int TEventListView::CompareNodes(const TListTreeNode& iA, const TListTreeNode& iB, int iColumn) const
{
    const TRef<IEventListItem> a = EventOfNode(&iA);
    const TRef<IEventListItem> b = EventOfNode(&iB);
    if (!a || !b)
        return TSerializableListTreeView::CompareNodes(iA, iB, iColumn);
    switch (iColumn) {
    case colNextExecution: return CompareTimes(a->GetNextExecution(), b->GetNextExecution(), -1);
    case colLastExecution: return CompareTimes(a->GetLastExecution(), b->GetLastExecution(), 0);
    // Description and actions are compared by the text the cells show, so the order matches what
    // the user reads.
    default: return CompareTextNatural(GetCellText(iA, iColumn), GetCellText(iB, iColumn));
    }
}
