/*
 * Gives scripts access to the encoder in two ways: a function that looks it up on demand, and
 * event procedures driven by queue messages. The first plug-in adds the declaration units in
 * OnCreate, because the function it declares in OnCompile returns an interface type. The second
 * looks up the script's procedures after compilation and stores them under a lock. Each message
 * then works on a copy of that store, and Finalize empties it, so messages handled later find
 * nothing to call.
 */
#include "modules/Encoder/Bindings/EncoderScriptPlugins.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "logging/SystemLogIntf.h"
#include "modules/Encoder/BassStreamingEncoder.h"
#include "modules/Encoder/Bindings/EncoderTypesBinding.h"
#include "modules/Encoder/EncoderConnection.h"
#include "modules/Encoder/EncoderModuleIntf.h"

// ---- TEncoderScriptPlugin ----

KV_DEFINE_CLASS(TEncoderScriptPlugin, [](TClassInfoBuilder<TEncoderScriptPlugin>& b) {
    b.Implements<IScriptPlugin>();
    b.Attribute(ClassIDAttribute(QStringLiteral("EncoderScriptPlugin")));
})

TEncoderScriptPlugin::TEncoderScriptPlugin(IInstanceData* iInstance) : TInstanceObject(iInstance) {}

TEncoderScriptPlugin::~TEncoderScriptPlugin() = default;

void TEncoderScriptPlugin::OnCreate(IScript* iScript)
{
    // Registration precedes the two AddPSPlugin calls, which refer to the units by their
    // registered names. Every script created passes through here, and repeated registration has no
    // effect.
    RegisterEncoderScriptBindings();
    iScript->AddPSPlugin(QStringLiteral("EncoderTypes"));
    iScript->AddPSPlugin(QStringLiteral("EncoderInterfaces"));
}

void TEncoderScriptPlugin::OnCompile(IScript* iScript)
{
    IInstanceData* instance = Instance();
    // The lookup runs at each call of the function rather than once at compile time, so the script
    // gets the encoder the module holds at that moment. Each step passes an empty reference on.
    iScript->AddFunction(QStringLiteral("function Encoder: IBassStreamingEncoder;"), [instance](const QVariantList&) {
        IModuleList* modules = instance ? instance->GetModules() : nullptr;
        const TRef<IEncoderModule> module = modules ? modules->Find<IEncoderModule>(false) : TRef<IEncoderModule>();
        const TRef<IBassStreamingEncoder> encoder =
            module ? Query<IBassStreamingEncoder>(module->GetEncoder().Get()) : TRef<IBassStreamingEncoder>();
        // An empty encoder is still wrapped as an interface reference, so the script receives a
        // nil interface and not an invalid variant.
        return QVariant::fromValue(TRef<IInterface>(encoder));
    });
}

// ---- TEncoderNotificationScriptPlugin ----

KV_DEFINE_CLASS(TEncoderNotificationScriptPlugin, [](TClassInfoBuilder<TEncoderNotificationScriptPlugin>& b) {
    b.Implements<IScriptPlugin>();
    b.Attribute(ClassIDAttribute(QStringLiteral("EncoderNotificationScriptPlugin")));
    b.Attribute(MessageQueueTypeAttribute(mqtDefault));
})

TEncoderNotificationScriptPlugin::TEncoderNotificationScriptPlugin(IInstanceData* iInstance) : TInstanceObject(iInstance) {}

TEncoderNotificationScriptPlugin::~TEncoderNotificationScriptPlugin() = default;

void TEncoderNotificationScriptPlugin::AfterConstruction()
{
    TInstanceObject::AfterConstruction();
    if (TMessageQueue* queue = MessageQueue())
        for (const TMessageType type : {MSG_ENCODER_INPUTTOGGLE, MSG_ENCODERCONNECTION_STATECHANGE})
            queue->SubscribeToMessage(type);
}

void TEncoderNotificationScriptPlugin::AfterCompile(IScript* iScript)
{
    // The fields' names less their "f".
    TProcedures procedures;
    procedures.fOnEncoderInputToggle = iScript->FindProcedure(QStringLiteral("ONENCODERINPUTTOGGLE"));
    procedures.fOnEncoderConnectionStateChange = iScript->FindProcedure(QStringLiteral("ONENCODERCONNECTIONSTATECHANGE"));
    // Both lookups are done before the lock is taken. The lock covers just the move, so a reader
    // sees either the old pair of procedures or the new one, never a mixture.
    const std::lock_guard lock(fProceduresLock);
    fProcedures = std::move(procedures);
}

void TEncoderNotificationScriptPlugin::Finalize()
{
    const std::lock_guard lock(fProceduresLock);
    fProcedures = {};
}

TEncoderNotificationScriptPlugin::TProcedures TEncoderNotificationScriptPlugin::Procedures() const
{
    // Returning a copy releases the lock before any script code runs, so a slow event procedure
    // does not hold up AfterCompile or Finalize.
    const std::lock_guard lock(fProceduresLock);
    return fProcedures;
}

void TEncoderNotificationScriptPlugin::DoProcessMessage(const TMessageRec& iMessage)
{
    // The inherited handling stays outside the try block, so its exceptions are not logged as
    // script errors.
    TInstanceObject::DoProcessMessage(iMessage);
    try {
        const TProcedures procedures = Procedures();
        switch (iMessage.MessageType) {
        case MSG_ENCODER_INPUTTOGGLE:
            // The input travels as its ordinal: data of 2 and true calls the procedure with the
            // input of ordinal 2 and NewState True.
            if (procedures.fOnEncoderInputToggle)
                procedures.fOnEncoderInputToggle({iMessage.Data.value(0).toInt(), iMessage.Data.value(1).toBool()});
            break;
        case MSG_ENCODERCONNECTION_STATECHANGE:
            // The connection travels as the message's interface, the states as its data.
            if (procedures.fOnEncoderConnectionStateChange) {
                const TRef<IEncoderConnection> connection = Query<IEncoderConnection>(iMessage.ExtData.Get());
                procedures.fOnEncoderConnectionStateChange({QVariant::fromValue(TRef<IInterface>(connection)),
                                                            iMessage.Data.value(0).toInt(), iMessage.Data.value(1).toInt()});
            }
            break;
        default:
            break;
        }
    } catch (const Exception& error) {
        // The script's own errors end here; the next message runs again.
        if (ISystemLog* log = Instance() ? Instance()->GetSystemLog() : nullptr)
            log->Log(lcError, QStringLiteral("Encoder script event: %1").arg(error.Message()));
    }
}
