#include "Actions/ActionList.h"

#include "Actions/BackgroundActionLists.h"
#include "Classes/Instance/BugReport.h"
#include "Classes/Instance/CommandPolicyScope.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/SimpleThread.h"
#include "logging/SystemLogIntf.h"

#include <QCoreApplication>
#include <QStringList>

#include <memory>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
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
        SaveBugReport(Instance(), false);
        if (!iAction->GetOptions().Contains(aoIgnoreErrors))
            ioFailed = true;
    }
}

void TActionList::ExecuteAsync(int iDefaultPlaylist, double iTimeOffset)
{
    // The run works on its own copy: the list may be edited or freed meanwhile.
    // The run keeps the instance (and so its bus) until its copy is gone, and
    // counts as running until then, so the program's end waits for it.
    // Members go in reverse order: the copy first, the count last.
    struct TRun
    {
        TBackgroundActionListRun Counted;
        TRef<IInstanceData> Instance;
        TRef<IActionList> List;
    };
    auto run = std::make_shared<TRun>();
    run->Instance = TRef<IInstanceData>(Instance());
    run->List = QueryForced<IActionList>(CloneList());
    // A list started on behalf of a command source runs under its policy on the new thread too.
    const std::optional<TCommandPolicy> policy = TCommandPolicyScope::Current();
    TAsyncThread::Run(
        [run, policy, iDefaultPlaylist, iTimeOffset] {
            const TCommandPolicyScope scope(policy);
            run->List->Execute(iDefaultPlaylist, iTimeOffset);
        },
        QStringLiteral("ActionList ExecuteAsync"));
}

TRef<ISerializable> TActionList::CreateItem(const QString& iClassID)
{
    IFactory* factory = Instance()->GetFactory();
    if (!factory)
        throw EAssertionFailed(QStringLiteral("Action lists cannot load actions: the instance has no factory"));
    // Unknown kinds are skipped silently; without any registered kind every
    // class is unknown.
    if (factory->GetClasses(GetItemGUID()).isEmpty())
        return {};
    TRef<IInterface> object;
    if (!factory->TryCreateObjectByClassID(GetItemGUID(), iClassID, object))
        return {};
    return Query<IAction>(object);
}
