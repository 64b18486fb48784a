/*
 * Connects scripts and remotes in both directions. One plug-in adds functions that look up a
 * remote by index, the other passes the blade's SLIO messages to script procedures. For the
 * latter, AfterCompile looks up the procedures, DoProcessMessage calls them and Finalize drops
 * them; fProceduresLock guards the shared set, and the calls are made from a copy outside the
 * lock.
 */
#include "modules/WheatNet/WheatstoneScriptPlugins.h"

#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Foundation/KestrovaAttributes.h"
#include "Remotes/Core/RemoteLookup.h"
#include "logging/SystemLogIntf.h"
#include "modules/WheatNet/WheatNetRemoteIntf.h"

namespace {

QVariant AsVariant(const TRef<IInterface>& iValue)
{
    return QVariant::fromValue(iValue);
}

} // namespace

// ---- TWheatstoneScriptPlugin ----

KV_DEFINE_CLASS(TWheatstoneScriptPlugin, [](TClassInfoBuilder<TWheatstoneScriptPlugin>& b) {
    b.Implements<IScriptPlugin>();
    b.Attribute(ClassIDAttribute(QStringLiteral("WheatstoneScriptPlugin")));
})

TWheatstoneScriptPlugin::TWheatstoneScriptPlugin(IInstanceData* iInstance)
    : TInstanceObject(iInstance)
{
}

TWheatstoneScriptPlugin::~TWheatstoneScriptPlugin() = default;

// OnCompile uses these by position: 0 is the mixer function, 1 the blade function.
QStringList TWheatstoneScriptPlugin::FunctionHeaders()
{
    return {QStringLiteral("function WheatNetMixerRemote(iIndex: integer): IWheatNetMixerRemote;"),
            QStringLiteral("function WheatNetBladeRemote(iIndex: integer): IWheatNetBladeRemote;")};
}

void TWheatstoneScriptPlugin::OnCreate(IScript* iScript)
{
    // The names have to match those RegisterWheatNetScriptBindings registers.
    iScript->AddPSPlugin(QStringLiteral("WheatstoneTypes"));
    iScript->AddPSPlugin(QStringLiteral("WheatstoneInterfaces"));
}

void TWheatstoneScriptPlugin::OnCompile(IScript* iScript)
{
    IInstanceData* instance = Instance();
    const QStringList headers = FunctionHeaders();
    // The function keeps the plain instance pointer, so it may be called only while the instance
    // exists. A missing argument reads as index 0.
    iScript->AddFunction(headers[0], [instance](const QVariantList& iArguments) {
        return AsVariant(LocateRemoteOfKind<IWheatNetMixerRemote>(instance, iArguments.value(0).toInt()));
    });
    iScript->AddFunction(headers[1], [instance](const QVariantList& iArguments) {
        return AsVariant(LocateRemoteOfKind<IWheatNetBladeRemote>(instance, iArguments.value(0).toInt()));
    });
}

// ---- TWheatstoneNotificationScriptPlugin ----

KV_DEFINE_CLASS(TWheatstoneNotificationScriptPlugin, [](TClassInfoBuilder<TWheatstoneNotificationScriptPlugin>& b) {
    b.Implements<IScriptPlugin>();
    b.Attribute(ClassIDAttribute(QStringLiteral("WheatstoneNotificationScriptPlugin")));
    b.Attribute(MessageQueueTypeAttribute(mqtDefault));
})

TWheatstoneNotificationScriptPlugin::TWheatstoneNotificationScriptPlugin(IInstanceData* iInstance)
    : TInstanceObject(iInstance)
{
}

TWheatstoneNotificationScriptPlugin::~TWheatstoneNotificationScriptPlugin() = default;

void TWheatstoneNotificationScriptPlugin::AfterConstruction()
{
    TInstanceObject::AfterConstruction();
    // Without a queue there is nothing to subscribe on, and the step is skipped.
    if (TMessageQueue* queue = MessageQueue())
        for (const TMessageType type : {MSG_WHEATNETBLADE_SLIOSTATE, MSG_WHEATNETBLADE_SLIOEVENT})
            queue->SubscribeToMessage(type);
}

void TWheatstoneNotificationScriptPlugin::AfterCompile(IScript* iScript)
{
    // Looked up before the lock is taken, so the lock covers only the assignment and a message
    // sees either the old pair or the new one, not a mix.
    TProcedures procedures;
    procedures.OnWheatNetBladeSLIOEvent = iScript->FindProcedure(QStringLiteral("OnWheatNetBladeSLIOEvent"));
    procedures.OnWheatNetBladeSLIOState = iScript->FindProcedure(QStringLiteral("OnWheatNetBladeSLIOState"));
    const std::lock_guard lock(fProceduresLock);
    fProcedures = std::move(procedures);
}

// Messages handled after this find empty routines and are ignored; one already in progress keeps
// its own copy.
void TWheatstoneNotificationScriptPlugin::Finalize()
{
    const std::lock_guard lock(fProceduresLock);
    fProcedures = {};
}

TWheatstoneNotificationScriptPlugin::TProcedures TWheatstoneNotificationScriptPlugin::Procedures() const
{
    const std::lock_guard lock(fProceduresLock);
    return fProcedures;
}

void TWheatstoneNotificationScriptPlugin::DoProcessMessage(const TMessageRec& iMessage)
{
    TInstanceObject::DoProcessMessage(iMessage);
    // The copy has to outlive the call, since routine below refers into it.
    const TProcedures procedures = Procedures();
    const TScriptRoutine& routine = iMessage.MessageType == MSG_WHEATNETBLADE_SLIOEVENT
                                        ? procedures.OnWheatNetBladeSLIOEvent
                                        : procedures.OnWheatNetBladeSLIOState;
    // The choice above falls to the state procedure for any other type, so the type is tested here
    // as well. A script need not define either procedure; an empty routine ends the handling.
    if ((iMessage.MessageType != MSG_WHEATNETBLADE_SLIOEVENT && iMessage.MessageType != MSG_WHEATNETBLADE_SLIOSTATE) ||
        !routine)
        return;
    try {
        const TRef<IWheatNetBladeRemote> remote = FindRemoteBySender<IWheatNetBladeRemote>(Instance(), iMessage.Sender);
        // The data order is the one the blade's HandleLine posts, SLIO number and then level, so
        // {7, true} calls the procedure with the remote, 7 and true.
        routine({AsVariant(remote), iMessage.Data.value(0), iMessage.Data.value(1)});
    } catch (const Exception& error) {
        // The script's own errors end here; the next message runs again.
        if (ISystemLog* log = Instance() ? Instance()->GetSystemLog() : nullptr)
            log->Log(lcError, QStringLiteral("Wheatstone: script event: %1").arg(error.Message()));
    }
}
