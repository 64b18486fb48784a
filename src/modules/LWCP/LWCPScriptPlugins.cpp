/*
 * Connects the LWCP remotes with scripts. One plug-in adds a function that looks up a remote by
 * index; the other finds the script's event procedures after a compile and calls them as messages
 * arrive. Those procedures are shared between compiling, finalizing and message handling, so they
 * are replaced and copied under a lock but called outside it.
 */
#include "modules/LWCP/LWCPScriptPlugins.h"

#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Remotes/Core/RemoteLookup.h"
#include "logging/SystemLogIntf.h"
#include "modules/LWCP/LWCPRemoteIntf.h"

namespace {

// The parameter type converts any remote interface to TRef<IInterface> first, so the variant holds
// the same type whichever interface the lookup asked for.
QVariant AsVariant(const TRef<IInterface>& iValue)
{
    return QVariant::fromValue(iValue);
}

} // namespace

// ---- TLWCPScriptPlugin ----

KV_DEFINE_CLASS(TLWCPScriptPlugin, [](TClassInfoBuilder<TLWCPScriptPlugin>& b) {
    b.Implements<IScriptPlugin>();
    b.Attribute(ClassIDAttribute(QStringLiteral("LWCPScriptPlugin")));
})

TLWCPScriptPlugin::TLWCPScriptPlugin(IInstanceData* iInstance)
    : TInstanceObject(iInstance)
{
}

TLWCPScriptPlugin::~TLWCPScriptPlugin() = default;

QStringList TLWCPScriptPlugin::FunctionHeaders()
{
    return {QStringLiteral("function VXLWCPRemote(iIndex: integer): IVXLWCPRemote;")};
}

void TLWCPScriptPlugin::OnCreate(IScript* iScript)
{
    iScript->AddPSPlugin(QStringLiteral("LWCPTypes"));
    iScript->AddPSPlugin(QStringLiteral("LWCPInterfaces"));
}

void TLWCPScriptPlugin::OnCompile(IScript* iScript)
{
    IInstanceData* instance = Instance();
    // The lookup runs at each script call and not at compile time, so its result follows the
    // remotes present at that moment.
    iScript->AddFunction(FunctionHeaders().at(0), [instance](const QVariantList& iArguments) {
        // A missing argument, or one that does not convert to a number, becomes index 0.
        const int index = iArguments.value(0).toInt();
        const TRef<IVXLWCPRemote> remote = FindRemoteOfKind<IVXLWCPRemote>(instance, index);
        if (!remote)
            throw EMessage(QStringLiteral("No such remote (%1).").arg(index));
        return AsVariant(remote);
    });
}

// ---- TLWCPNotificationScriptPlugin ----

KV_DEFINE_CLASS(TLWCPNotificationScriptPlugin, [](TClassInfoBuilder<TLWCPNotificationScriptPlugin>& b) {
    b.Implements<IScriptPlugin>();
    b.Attribute(ClassIDAttribute(QStringLiteral("LWCPNotificationScriptPlugin")));
    b.Attribute(MessageQueueTypeAttribute(mqtDefault));
})

TLWCPNotificationScriptPlugin::TLWCPNotificationScriptPlugin(IInstanceData* iInstance)
    : TInstanceObject(iInstance)
{
}

TLWCPNotificationScriptPlugin::~TLWCPNotificationScriptPlugin() = default;

void TLWCPNotificationScriptPlugin::AfterConstruction()
{
    TInstanceObject::AfterConstruction();
    // Without a queue nothing is subscribed. A message type handled in DoProcessMessage must also
    // be listed here to be delivered through this subscription.
    if (TMessageQueue* queue = MessageQueue())
        for (const TMessageType type : {MSG_LWCP_COMMAND, MSG_VX_LINEEVENT})
            queue->SubscribeToMessage(type);
}

void TLWCPNotificationScriptPlugin::AfterCompile(IScript* iScript)
{
    TProcedures procedures;
    procedures.OnLWCPCommand = iScript->FindProcedure(QStringLiteral("OnLWCPCommand"));
    procedures.OnVXLineEvent = iScript->FindProcedure(QStringLiteral("OnVXLineEvent"));
    // The search above runs without the lock, and both procedures are then replaced together, so
    // the handler cannot pair one from an older compile with one from a newer.
    const std::lock_guard lock(fProceduresLock);
    fProcedures = std::move(procedures);
}

void TLWCPNotificationScriptPlugin::Finalize()
{
    const std::lock_guard lock(fProceduresLock);
    // Messages handled after this find empty procedures and call nothing.
    fProcedures = {};
}

// Returns a copy so that the script runs without the lock. Otherwise AfterCompile and Finalize
// would wait for the script's handler to end, and reaching either from within that handler would
// deadlock, as std::mutex is not recursive.
TLWCPNotificationScriptPlugin::TProcedures TLWCPNotificationScriptPlugin::Procedures() const
{
    const std::lock_guard lock(fProceduresLock);
    return fProcedures;
}

void TLWCPNotificationScriptPlugin::DoProcessMessage(const TMessageRec& iMessage)
{
    TInstanceObject::DoProcessMessage(iMessage);
    const TProcedures procedures = Procedures();
    try {
        // An event procedure the script does not define tests false, so its message is skipped
        // before any remote is looked up.
        if (iMessage.MessageType == MSG_LWCP_COMMAND && procedures.OnLWCPCommand) {
            const TRef<IBaseLWCPRemote> remote = FindRemoteBySender<IBaseLWCPRemote>(Instance(), iMessage.Sender);
            procedures.OnLWCPCommand({AsVariant(remote), iMessage.Data.value(0), iMessage.Data.value(1),
                                      iMessage.Data.value(2)});
        } else if (iMessage.MessageType == MSG_VX_LINEEVENT && procedures.OnVXLineEvent) {
            const TRef<IVXLWCPRemote> remote = FindRemoteBySender<IVXLWCPRemote>(Instance(), iMessage.Sender);
            QVariantList arguments{AsVariant(remote)};
            // Copies the eleven values in the order TVXLWCPRemote::HandleCommand sends them. A
            // missing value becomes an invalid variant, so the procedure still gets twelve
            // arguments with the remote.
            for (int index = 0; index < 11; ++index)
                arguments.append(iMessage.Data.value(index));
            procedures.OnVXLineEvent(arguments);
        }
    } catch (const Exception& error) {
        // The script's own errors end here; the next message runs again.
        if (ISystemLog* log = Instance() ? Instance()->GetSystemLog() : nullptr)
            log->Log(lcError, QStringLiteral("LWCP: script event: %1").arg(error.Message()));
    }
}
