/*
 * Registers the encoder action classes with the class system and carries out each one as a single
 * call on the streaming encoder. The registrations bind class IDs, descriptions and stored fields,
 * so that an action list can name an action and restore its settings. When an action runs, its
 * DoExecute gets the encoder from the shared FindEncoder and passes on at most a fixed flag or its
 * own stored fields. A missing module or encoder ends the run with an exception before that call
 * is made.
 */
#include "modules/Encoder/EncoderActions.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "modules/Encoder/BassStreamingEncoder.h"
#include "modules/Encoder/EncoderModuleIntf.h"

// The base class gets a category but no class ID: it lends FindEncoder to the five concrete
// actions below, and each of those registers its own ID.
KV_DEFINE_CLASS(TBaseEncoderAction, [](TClassInfoBuilder<TBaseEncoderAction>& b) {
    b.Attribute(ClassCategoryAttribute(QStringLiteral("Encoder")));
})

KV_DEFINE_CLASS(TEncoderConnectAction, [](TClassInfoBuilder<TEncoderConnectAction>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("EncoderConnect")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Connect encoder")));
})

KV_DEFINE_CLASS(TEncoderDisconnectAction, [](TClassInfoBuilder<TEncoderDisconnectAction>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("EncoderDisconnect")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Disconnect encoder")));
})

KV_DEFINE_CLASS(TEncoderSwitchInputAction, [](TClassInfoBuilder<TEncoderSwitchInputAction>& b) {
    b.Implements<IEncoderSwitchInputAction>();
    b.Attribute(ClassIDAttribute(QStringLiteral("EncoderSwitchInput")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Switch input on or off")));
    // Older action lists store one class per input and state; they load with the fields they carry.
    for (const char* id : {"EncoderLiveFeedEnable", "EncoderLiveFeedDisable", "EncoderMicInputEnable",
                           "EncoderMicInputDisable", "EncoderLineInputEnable", "EncoderLineInputDisable"})
        b.Attribute(OtherClassIDAttribute(QString::fromLatin1(id)));
    // The default is spelled without the "ei" prefix that RegisterEncoderEnumerationTables
    // registers for TEncoderInput, so "Mic" stands for eiMic. It has to agree with the initial
    // value of fInput in the header.
    b.Field("fInput", &TEncoderSwitchInputAction::fInput, PersistentEnumAttribute(QStringLiteral("Input"), QStringLiteral("Mic")));
    b.Field("fNewState", &TEncoderSwitchInputAction::fNewState, PersistentOnOffAttribute(QStringLiteral("NewState"), true));
})

// The stored class ID lacks the r of "Encoder": stored action lists use it.
KV_DEFINE_CLASS(TEncoderLocalOutputEnableAction, [](TClassInfoBuilder<TEncoderLocalOutputEnableAction>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("EncodeLocalOutputEnable")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Enable local output")));
})

KV_DEFINE_CLASS(TEncoderLocalOutputDisableAction, [](TClassInfoBuilder<TEncoderLocalOutputDisableAction>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("EncoderLocalOutputDisable")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Disable local output")));
})

TBaseEncoderAction::~TBaseEncoderAction() = default;
TEncoderConnectAction::~TEncoderConnectAction() = default;
TEncoderDisconnectAction::~TEncoderDisconnectAction() = default;
TEncoderSwitchInputAction::~TEncoderSwitchInputAction() = default;
TEncoderLocalOutputEnableAction::~TEncoderLocalOutputEnableAction() = default;
TEncoderLocalOutputDisableAction::~TEncoderLocalOutputDisableAction() = default;

TRef<IBassStreamingEncoder> TBaseEncoderAction::FindEncoder() const
{
    IModuleList* modules = Instance()->GetModules();
    // A null module list and a list without the encoder module both end as a null reference here,
    // so the one test below covers both.
    const TRef<IEncoderModule> module = modules ? modules->Find<IEncoderModule>(false) : TRef<IEncoderModule>();
    if (!module)
        throw EMessage(QStringLiteral("BassStreaming module not found."));
    // The temporary reference from GetEncoder ends with this statement; the reference that Query
    // returns is the one handed to the caller, which holds it for the length of its call.
    const TRef<IBassStreamingEncoder> encoder = Query<IBassStreamingEncoder>(module->GetEncoder().Get());
    if (!encoder)
        throw EMessage(QStringLiteral("The streaming encoder is not running."));
    return encoder;
}

void TEncoderConnectAction::DoExecute(int, double)
{
    FindEncoder()->Connect(true);
}

void TEncoderDisconnectAction::DoExecute(int, double)
{
    FindEncoder()->Disconnect();
}

void TEncoderSwitchInputAction::DoExecute(int, double)
{
    // Both stored fields go through unchanged: eiMic with false switches the microphone input off,
    // eiMic with true switches it on.
    FindEncoder()->SetInputEnabled(fInput, fNewState);
}

void TEncoderLocalOutputEnableAction::DoExecute(int, double)
{
    FindEncoder()->SetLocalOutputEnabled(true);
}

void TEncoderLocalOutputDisableAction::DoExecute(int, double)
{
    FindEncoder()->SetLocalOutputEnabled(false);
}
