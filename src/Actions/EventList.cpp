#include "Actions/EventList.h"

#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Foundation/Exceptions.h"
#include "Foundation/SXMLDocument.h"
#include "logging/SystemLogIntf.h"

namespace {

constexpr quint32 cPollInterval = 100;
const QString cEventListNodeName = QStringLiteral("EventList");
// A damaged or hostile file must not flood the log, nor the list the poll
// walks: the first problems are logged one by one, the rest counted in one
// line; events beyond the cap are left out.
constexpr int cMaxLoggedEventProblems = 10;

} // namespace

KV_DEFINE_CLASS(TEventList, [](TClassInfoBuilder<TEventList>& b) {
    b.Implements<IEventList>();
    b.Attribute(PersistentXMLNodeNameAttribute(cEventListNodeName));
    b.Attribute(PersistencyUseClassNameAttribute(false));
    b.Attribute(ListGUIDAttribute(IEventList::InterfaceID()));
    b.Attribute(ItemGUIDAttribute(IEventListItem::InterfaceID()));
})

TEventList::TEventList(IInstanceData* iInstance)
    : TSerializableList(iInstance)
{
}

TEventList::~TEventList() = default;

void TEventList::AfterConstruction()
{
    TSerializableList::AfterConstruction();
    if (TMessageQueue* queue = MessageQueue())
        queue->SubscribeToMessage(MSG_INSTANCE_TIMECORRECTION_CHANGE);
    fKnownTimeCorrection = Instance()->GetTimeCorrection();
    fExecuteThread = std::make_unique<TSimpleThread>(true, [this] { Execute(); }, QStringLiteral("EventList ExecuteThread"));
    fExecuteThread->Start();
}

void TEventList::BeforeDestroy()
{
    // Joined here, while the list is complete: the thread's polls use it.
    // The body reads fExecuteThread until it has left, so the pointer is
    // cleared only after the join.
    if (fExecuteThread) {
        delete fExecuteThread.get();
        (void)fExecuteThread.release();
    }
    TSerializableList::BeforeDestroy();
}

TRef<IEventListItem> TEventList::GetItem(int iIndex) const
{
    return RunInRead([&] { return QueryForced<IEventListItem>(DoGetSerializableListItem(iIndex)); });
}

TDateTime TEventList::GetNextExecution() const
{
    return LockedRead(fNextExecution);
}

TRef<IEventListItem> TEventList::GetNextItem() const
{
    return LockedRead(fNextItem);
}

bool TEventList::GetEnabled() const
{
    return LockedRead(fEnabled);
}

void TEventList::SetEnabled(bool iValue)
{
    LockedWrite(fEnabled, iValue);
}

void TEventList::CheckInsert(IInterface* iItem, IInterface* iMetadata, int iIndex)
{
    TSerializableList::CheckInsert(iItem, iMetadata, iIndex);
    QueryForced<IEventListItem>(iItem);
}

void TEventList::IncrementUpdateState()
{
    TSerializableList::IncrementUpdateState();
    ChooseNextItem();
}

void TEventList::ChooseNextItem()
{
    fNextExecution = TDateTime(-1);
    fNextItem.Reset();
    for (int index = 0; index < ItemCount(); ++index) {
        const TRef<IEventListItem> item = Query<IEventListItem>(DoGetSerializableListItem(index));
        if (!item)
            continue;
        const TDateTime next = item->GetNextExecution();
        // Equal times: the event standing first wins.
        if (next.Value() > -1 && (fNextExecution.Value() == -1 || next < fNextExecution)) {
            fNextExecution = next;
            fNextItem = item;
        }
    }
}

void TEventList::DoProcessMessage(const TMessageRec& iMessage)
{
    TSerializableList::DoProcessMessage(iMessage);
    if (iMessage.MessageType == MSG_INSTANCE_TIMECORRECTION_CHANGE)
        RecomputeAll();
}

void TEventList::RecomputeAll()
{
    RunInUpdate([&] {
        for (int index = 0; index < ItemCount(); ++index) {
            if (const TRef<IEventListItem> item = Query<IEventListItem>(DoGetSerializableListItem(index)))
                item->Invalidate();
        }
        // Chosen at once: a poll in this update must not use the old choice.
        ChooseNextItem();
        MarkChanged(cdForceUpdate);
    });
}

TRef<ISerializable> TEventList::CreateItem(const QString&)
{
    IFactory* factory = Instance()->GetFactory();
    if (!factory)
        throw EAssertionFailed(QStringLiteral("The event list cannot load events: the instance has no factory"));
    return factory->CreateEventListItem();
}

void TEventList::LoadFromFile(const QString& iFilename)
{
    const TRef<ISXMLDocument> document = CreateXMLDocFromFile(iFilename);
    const TRef<ISXMLNode> root = document->GetDocumentElement();
    if (!root)
        throw EXMLDocError(QStringLiteral("%1 holds no XML element").arg(iFilename));
    if (root->GetNodeName() == cEventListNodeName) {
        LoadFromXML(root.Get());
        return;
    }
    const TRef<ISXMLNodeList> children = root->GetChildNodes();
    for (int index = 0; index < children->GetCount(); ++index) {
        const TRef<ISXMLNode> child = children->GetItem(index);
        if (IsElementNode(*child) && child->GetNodeName() == cEventListNodeName)
            LoadFromXML(child.Get());
    }
}

void TEventList::LoadFieldsFromXML(ISXMLNode* iNode)
{
    // The generic reading of TSerializableList, with each event on its own:
    // one that cannot be read is logged and the rest still load.
    TObservableList::LoadFieldsFromXML(iNode);
    Clear();
    ISystemLog* log = Instance()->GetSystemLog();
    int problems = 0;
    int leftOut = 0;
    const auto report = [&](TLogCategory iCategory, const QString& iText) {
        if (log && ++problems <= cMaxLoggedEventProblems)
            log->Log(iCategory, iText);
    };
    const TRef<ISXMLNodeList> children = iNode->GetChildNodes();
    for (int index = 0; index < children->GetCount(); ++index) {
        const TRef<ISXMLNode> element = children->GetItem(index);
        if (!IsElementNode(*element))
            continue;
        if (ItemCount() >= cMaxEvents) {
            ++leftOut;
            continue;
        }
        try {
            const TRef<ISerializable> created = CreateItem(QString());
            const TRef<IEventListItem> item = Query<IEventListItem>(created);
            if (!item)
                continue;
            item->LoadFromXML(element.Get());
            Add(item.Get());
            const QStringList errors = item->GetPatternErrors();
            if (!errors.isEmpty())
                report(lcWarning, QStringLiteral("Event \"%1\": %2")
                                      .arg(item->GetDescription(), errors.join(QStringLiteral("; "))));
        } catch (const Exception& e) {
            report(lcError, QStringLiteral("Error loading event %1: %2").arg(index + 1).arg(e.Message()));
        }
    }
    if (!log)
        return;
    if (problems > cMaxLoggedEventProblems)
        log->Log(lcWarning, QStringLiteral("Event list: %1 more events with errors were not logged one by one")
                                .arg(problems - cMaxLoggedEventProblems));
    if (leftOut > 0)
        log->Log(lcWarning, QStringLiteral("Event list: %1 events beyond the first %2 were left out")
                                .arg(leftOut)
                                .arg(cMaxEvents));
}

void TEventList::Execute()
{
    while (!fExecuteThread->IsTerminated()) {
        try {
            Poll();
        } catch (const Exception& e) {
            if (ISystemLog* log = Instance()->GetSystemLog())
                log->Log(lcError, QStringLiteral("Event list: %1").arg(e.Message()));
        }
        fExecuteThread->WaitForEvent(cPollInterval);
    }
}

void TEventList::Poll()
{
    IInstanceData* instance = Instance();
    const TUpdateScope<TEventList> update(*this);
    // A correction the list has not handled yet would leave the events on
    // the old time: recompute first, whichever of the message and this poll
    // comes first.
    const double correction = instance->GetTimeCorrection();
    if (fKnownTimeCorrection != correction) {
        fKnownTimeCorrection = correction;
        RecomputeAll();
    }
    if (!fNextItem)
        return;
    const TDateTime now = instance->FakeNow();
    // The correction changed while this poll read the clock: the next poll
    // recomputes before it compares.
    if (instance->GetTimeCorrection() != correction || now < fNextExecution)
        return;
    const TRef<IEventListItem> item = fNextItem;
    NotifyObservers(MSG_EVENTLIST_EVENT, {QVariant::fromValue<qint64>(item->GetObjectID()), false}, {});
    item->SetLastExecution(now);
    MarkChanged(cdForceUpdate);
}
