/*
 * Gives scripts access to the SAS remotes in both directions. One plug-in adds the SAS types and
 * interfaces to a script along with a function that fetches a remote by index. The other
 * subscribes to the SAS messages, looks up the script's event procedures after compilation and
 * calls the matching one for each message. Those procedures are shared between compilation,
 * finalization and message handling, so they are read and replaced under a lock.
 */
#include "modules/SAS/Bindings/SASScriptPlugins.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "logging/SystemLogIntf.h"
#include "modules/SAS/Bindings/SASTypesBinding.h"

namespace {

// The variant records the static type, so every interface is passed as TRef<IInterface> whatever
// its real type; callers convert to that first.
QVariant AsVariant(const TRef<IInterface>& iValue)
{
    return QVariant::fromValue(iValue);
}

} // namespace

// The index counts SAS remotes only, not the controller's positions. With a controller holding
// another remote, SAS remote A, another remote and SAS remote B, index 0 gives A and index 1 gives
// B. A negative index, one past the last SAS remote or a missing controller raises EMessage, so
// the result is never null.
TRef<ISASRemote> SASRemote(IInstanceData* iInstance, int iIndex)
{
    IRemoteController* controller = iInstance ? iInstance->GetRemoteController() : nullptr;
    if (controller && iIndex >= 0) {
        int seen = 0;
        for (int index = 0; index < controller->GetCount(); ++index) {
            const TRef<ISASRemote> remote = Query<ISASRemote>(controller->GetItem(index).Get());
            // The counter advances only when the query succeeded, because && skips its right side
            // for other remotes.
            if (remote && seen++ == iIndex)
                return remote;
        }
    }
    throw EMessage(QStringLiteral("No such remote (%1).").arg(iIndex));
}

// ---- TSASScriptPlugin ----

KV_DEFINE_CLASS(TSASScriptPlugin, [](TClassInfoBuilder<TSASScriptPlugin>& b) {
    b.Implements<IScriptPlugin>();
    b.Attribute(ClassIDAttribute(QStringLiteral("SASScriptPlugin")));
})

TSASScriptPlugin::TSASScriptPlugin(IInstanceData* iInstance)
    : TInstanceObject(iInstance)
{
}

TSASScriptPlugin::~TSASScriptPlugin() = default;

QStringList TSASScriptPlugin::FunctionHeaders()
{
    return {QStringLiteral("function SASRemote(iIndex: integer): ISASRemote;")};
}

void TSASScriptPlugin::OnCreate(IScript* iScript)
{
    // Registration comes before the two names are requested below. It runs again for every script,
    // so it has to tolerate repeated calls.
    RegisterSASScriptBindings();
    iScript->AddPSPlugin(QStringLiteral("SASTypes"));
    iScript->AddPSPlugin(QStringLiteral("SASInterfaces"));
}

void TSASScriptPlugin::OnCompile(IScript* iScript)
{
    IInstanceData* instance = Instance();
    // The lambda holds the bare instance pointer and not the plug-in, so the instance must outlive
    // the compiled script. A missing argument reads as 0 and selects the first SAS remote.
    iScript->AddFunction(FunctionHeaders()[0], [instance](const QVariantList& iArguments) {
        return AsVariant(SASRemote(instance, iArguments.value(0).toInt()));
    });
}

// ---- TSASNotificationScriptPlugin ----

KV_DEFINE_CLASS(TSASNotificationScriptPlugin, [](TClassInfoBuilder<TSASNotificationScriptPlugin>& b) {
    b.Implements<IScriptPlugin>();
    b.Attribute(ClassIDAttribute(QStringLiteral("SASNotificationScriptPlugin")));
    b.Attribute(MessageQueueTypeAttribute(mqtDefault));
})

TSASNotificationScriptPlugin::TSASNotificationScriptPlugin(IInstanceData* iInstance)
    : TInstanceObject(iInstance)
{
}

TSASNotificationScriptPlugin::~TSASNotificationScriptPlugin() = default;

void TSASNotificationScriptPlugin::AfterConstruction()
{
    TInstanceObject::AfterConstruction();
    // The types listed here are the ones Dispatch has a case for. A further event needs an entry
    // in both places and a lookup in AfterCompile.
    if (TMessageQueue* queue = MessageQueue())
        for (const TMessageType type :
             {MSG_SAS_COMMAND, MSG_SAS_PRELISTEN1_ON, MSG_SAS_PRELISTEN1_OFF, MSG_SAS_GPI_ON, MSG_SAS_GPI_OFF})
            queue->SubscribeToMessage(type);
}

// The lookups fill a local set before the lock is taken, so a message arriving meanwhile sees the
// old set or the new one, never a mixture.
void TSASNotificationScriptPlugin::AfterCompile(IScript* iScript)
{
    TProcedures procedures;
    procedures.OnSASCommand = iScript->FindProcedure(QStringLiteral("OnSASCommand"));
    procedures.OnSASPFLOn = iScript->FindProcedure(QStringLiteral("OnSASPFLOn"));
    procedures.OnSASPFLOff = iScript->FindProcedure(QStringLiteral("OnSASPFLOff"));
    procedures.OnSASGPIOn = iScript->FindProcedure(QStringLiteral("OnSASGPIOn"));
    procedures.OnSASGPIOff = iScript->FindProcedure(QStringLiteral("OnSASGPIOff"));
    const std::lock_guard lock(fProceduresLock);
    fProcedures = std::move(procedures);
}

// Later messages find empty routines and do nothing; a dispatch already under way works on its own
// copy.
void TSASNotificationScriptPlugin::Finalize()
{
    const std::lock_guard lock(fProceduresLock);
    fProcedures = {};
}

// Returns a copy so that the lock is not held while a script procedure runs; otherwise a slow
// handler would hold up AfterCompile and Finalize.
TSASNotificationScriptPlugin::TProcedures TSASNotificationScriptPlugin::Procedures() const
{
    const std::lock_guard lock(fProceduresLock);
    return fProcedures;
}

// Yields an empty reference when no SAS remote has the sender's ID, for example after the remote
// was removed; the event is still delivered.
TRef<ISASRemote> TSASNotificationScriptPlugin::Sender(TObjectID iSender) const
{
    IRemoteController* controller = Instance() ? Instance()->GetRemoteController() : nullptr;
    if (!controller)
        return {};
    for (int index = 0; index < controller->GetCount(); ++index) {
        const TRef<ISASRemote> remote = Query<ISASRemote>(controller->GetItem(index).Get());
        if (remote && remote->GetObjectID() == iSender)
            return remote;
    }
    return {};
}

void TSASNotificationScriptPlugin::DoProcessMessage(const TMessageRec& iMessage)
{
    TInstanceObject::DoProcessMessage(iMessage);
    try {
        Dispatch(Procedures(), iMessage);
    } catch (const Exception& error) {
        // The script's own errors end here; the next message runs again.
        if (ISystemLog* log = Instance() ? Instance()->GetSystemLog() : nullptr)
            log->Log(lcError, QStringLiteral("SAS script event: %1").arg(error.Message()));
    }
}

void TSASNotificationScriptPlugin::Dispatch(const TProcedures& iProcedures, const TMessageRec& iMessage) const
{
    const TScriptRoutine* routine = nullptr;
    switch (iMessage.MessageType) {
    case MSG_SAS_COMMAND:
        routine = &iProcedures.OnSASCommand;
        break;
    case MSG_SAS_PRELISTEN1_ON:
        routine = &iProcedures.OnSASPFLOn;
        break;
    case MSG_SAS_PRELISTEN1_OFF:
        routine = &iProcedures.OnSASPFLOff;
        break;
    case MSG_SAS_GPI_ON:
        routine = &iProcedures.OnSASGPIOn;
        break;
    case MSG_SAS_GPI_OFF:
        routine = &iProcedures.OnSASGPIOff;
        break;
    default:
        return;
    }
    // A script need not define every event, and a procedure it left out is skipped before the
    // sender is searched for.
    if (!*routine)
        return;
    const QVariant remote = AsVariant(TRef<IInterface>(Sender(iMessage.Sender).Get()));
    const auto data = [&](int iIndex) { return iMessage.Data.value(iIndex); };
    // The argument lists must match the parameters of the script's procedures: remote, number and
    // data for a command, remote and number for a GPI, remote and a string for PFL. Latin-1 maps
    // each data byte to one character, so 0xE4 arrives as character 228.
    if (iMessage.MessageType == MSG_SAS_COMMAND)
        (*routine)({remote, data(0).toUInt() & 0xFF, QString::fromLatin1(data(1).toByteArray())});
    else if (iMessage.MessageType == MSG_SAS_GPI_ON || iMessage.MessageType == MSG_SAS_GPI_OFF)
        (*routine)({remote, data(0).toInt()});
    else
        (*routine)({remote, data(0).toString()});
}
