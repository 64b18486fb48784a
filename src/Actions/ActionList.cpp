#include "Actions/ActionList.h"

#include "Classes/FactoryIntf.h"
#include "Classes/InstanceDataIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/SXMLDocument.h"
#include "Foundation/SimpleThread.h"
#include "logging/SystemLogIntf.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

const QString cClassKey = QStringLiteral("Class");
const QString cItemsKey = QStringLiteral("Items");

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// Text and comments have names starting with "#"; only elements hold actions.
bool IsElement(ISXMLNode* iNode)
{
    return !iNode->GetNodeName().startsWith(u'#');
}

} // namespace

KV_DEFINE_CLASS(TActionList, [](TClassInfoBuilder<TActionList>& b) {
    b.Implements<IActionList>();
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("ActionList")));
    b.Attribute(PersistencyUseClassNameAttribute(true));
    b.Attribute(ListGUIDAttribute(IActionList::InterfaceID()));
    b.Attribute(ItemGUIDAttribute(IAction::InterfaceID()));
})

TActionList::TActionList(IInstanceData* iInstance)
    : TSerializableList(iInstance)
{
}

TActionList::~TActionList() = default;

TRef<IAction> TActionList::GetItem(int iIndex) const
{
    return RunInRead([&] { return QueryForced<IAction>(ItemAt(iIndex)); });
}

QString TActionList::GetCaptions() const
{
    return RunInRead([&] {
        QStringList captions;
        for (int index = 0; index < ItemCount(); ++index)
            captions.append(QueryForced<IAction>(ItemAt(index))->GetCaption());
        return captions.join(QStringLiteral(", "));
    });
}

void TActionList::Execute(int iDefaultPlaylist, double iTimeOffset)
{
    RunInRead([&] {
        bool failed = false;
        for (int index = 0; index < ItemCount(); ++index) {
            const TRef<IAction> action = QueryForced<IAction>(ItemAt(index));
            // Before a failure only the ordinary actions run, after it only the emergency ones.
            if (Supports<IEmergencyAction>(action) == failed)
                RunAction(action.Get(), iDefaultPlaylist, iTimeOffset, failed);
        }
    });
}

void TActionList::RunAction(IAction* iAction, int iDefaultPlaylist, double iTimeOffset, bool& ioFailed) const
{
    try {
        iAction->Execute(iDefaultPlaylist, iTimeOffset);
    } catch (const Exception& error) {
        if (ISystemLog* log = Instance()->GetSystemLog())
            log->Log(lcError, Tr("Error executing action %1: %2").arg(iAction->GetCaption(), error.Message()));
        if (!iAction->GetOptions().Contains(aoIgnoreErrors))
            ioFailed = true;
    }
}

void TActionList::ExecuteAsync(int iDefaultPlaylist, double iTimeOffset)
{
    // The run works on its own copy: the list may be edited or freed meanwhile.
    const TRef<IActionList> clone = QueryForced<IActionList>(CloneList());
    TAsyncThread::Run([clone, iDefaultPlaylist, iTimeOffset] { clone->Execute(iDefaultPlaylist, iTimeOffset); },
                      QStringLiteral("ActionList ExecuteAsync"));
}

TRef<IAction> TActionList::CreateAction(const QString& iClassID) const
{
    IFactory* factory = Instance()->GetFactory();
    if (!factory)
        throw EAssertionFailed(QStringLiteral("Action lists cannot load actions: the instance has no factory"));
    // Without any registered kind every class is unknown.
    if (factory->GetClasses(GetItemGUID()).isEmpty())
        return {};
    TRef<IInterface> object;
    if (!factory->TryCreateObjectByClassID(GetItemGUID(), iClassID, object))
        return {};
    return Query<IAction>(object);
}

void TActionList::LoadFieldsFromXML(ISXMLNode* iNode)
{
    // The list's own fields as every serializable object reads them; the
    // actions below, skipping unknown kinds silently.
    TObservableList::LoadFieldsFromXML(iNode);
    Clear();
    const TRef<ISXMLNodeList> children = iNode->GetChildNodes();
    const int count = children->GetCount();
    for (int index = 0; index < count; ++index) {
        const TRef<ISXMLNode> element = children->GetItem(index);
        if (!IsElement(element.Get()) || GetClassConfig().Fields().contains(element->GetNodeName()))
            continue;
        if (const TRef<IAction> action = CreateAction(element->GetAttribute(cClassKey))) {
            action->LoadFromXML(element.Get());
            Add(action.Get());
        }
    }
}

void TActionList::LoadFields(const IPersistentObject* iObject)
{
    TObservableList::LoadFields(iObject);
    Clear();
    TRef<IPersistentArray> items;
    if (!iObject->FindArray(cItemsKey, items))
        return;
    const int count = items->GetCount();
    for (int index = 0; index < count; ++index) {
        const TRef<IPersistentObject> element = Query<IPersistentObject>(items->GetItem(index));
        if (!element)
            continue;
        if (const TRef<IAction> action = CreateAction(element->FindString(cClassKey, QString()))) {
            action->Load(element.Get());
            Add(action.Get());
        }
    }
}
