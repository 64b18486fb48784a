#include "Remotes/REST/RESTModule.h"

#include "Classes/FileAccess/HTTPURLTools.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Foundation/KestrovaAttributes.h"
#include "Remotes/REST/CoreRESTPlugins.h"
#include "Remotes/REST/RESTActions.h"
#include "Remotes/REST/RESTClient.h"
#include "Remotes/REST/RESTLogInterface.h"
#include "Remotes/REST/RESTRemote.h"
#include "Remotes/REST/RESTScriptPlugins.h"
#include "logging/SystemLogIntf.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QThread>

KV_DEFINE_CLASS(TRESTModule, [](TClassInfoBuilder<TRESTModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("REST")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("REST remote control")));
    b.Attribute(MessageQueueTypeAttribute(mqtDefault));
    b.Attribute(ProvidesClassAttribute(ClassOf<TRESTScriptPlugin>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TRESTNotificationScriptPlugin>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TRESTRemote>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TRESTLogInterface>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TExecuteCommandRESTPlugin>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TGeneralReadRESTPlugin>(), 0));
})

TRESTModule::TRESTModule(IInstanceData* iInstance)
    : TModule(iInstance)
{
}

TRESTModule::~TRESTModule() = default;

void TRESTModule::Initialize()
{
    TModule::Initialize();
    fCalls = std::make_unique<TAsyncQueue<TCall>>(true, QStringLiteral("REST RPC"));
    fCalls->SetOnProcessItem([this](TAsyncQueue<TCall>&, const TCall& iCall, bool&) {
        Send(iCall);
        --fPending;
    });
    fCalls->Start();
    if (TMessageQueue* queue = MessageQueue())
        queue->BeginObserve(Query<IObservable>(Instance()->GetRemoteController()).Get());
}

void TRESTModule::Finalize()
{
    if (TMessageQueue* queue = MessageQueue())
        queue->EndObserve(Query<IObservable>(Instance()->GetRemoteController()).Get());
    // A command being handled may be queuing a call right now, under the
    // module's lock, which its delivery holds: the queue leaves under that
    // lock and is stopped after it.
    std::unique_ptr<TAsyncQueue<TCall>> calls;
    RunInRead([&] { calls = std::move(fCalls); });
    calls.reset();
    TModule::Finalize();
}

void TRESTModule::WaitForCalls()
{
    while (fPending.load() > 0)
        QThread::msleep(5);
}

void TRESTModule::DoProcessMessage(const TMessageRec& iMessage)
{
    TModule::DoProcessMessage(iMessage);
    if (iMessage.MessageType != MSG_EXECUTE || !fCalls)
        return;
    static const QRegularExpression rpc(QStringLiteral("^RPC\\s+(\\S+)\\s+(.*)$"));
    const QRegularExpressionMatch match = rpc.match(iMessage.Data.value(0).toString());
    if (!match.hasMatch())
        return;
    if (fPending.load() >= cMaxPendingCalls) {
        if (ISystemLog* log = Instance()->GetSystemLog())
            log->Log(lcError, QCoreApplication::translate("RESTModule", "Error executing REST command to %1: %2")
                                  .arg(URLForDisplay(match.captured(1)),
                                       QStringLiteral("too many calls waiting")));
        return;
    }
    ++fPending;
    fCalls->Enqueue(TCall{match.captured(1), match.captured(2)});
}

void TRESTModule::Send(const TCall& iCall)
{
    try {
        RESTExecuteCommand(Instance(), iCall.URL, iCall.Command);
    } catch (const std::exception& e) {
        if (ISystemLog* log = Instance()->GetSystemLog())
            log->Log(lcError, QCoreApplication::translate("RESTModule", "Error executing REST command to %1: %2")
                                  .arg(URLForDisplay(iCall.URL), QString::fromUtf8(e.what())));
    }
}

KV_DEFINE_CLASS(TRESTActionsModule, [](TClassInfoBuilder<TRESTActionsModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("RESTActions")));
    b.Attribute(HiddenModuleAttribute());
    b.Attribute(ProvidesClassAttribute(ClassOf<TRESTExecuteCommandAction>(), 0));
})
