/*
 * Builds the encoder's presence in the audio engine when the module starts and takes it down when
 * it stops. Initialize finds the engine through the instance's module list, registers routing
 * nodes, creates the encoder, then derives playback devices, record devices and level sources from
 * its inputs, mixers and regions. Finalize removes the devices and nodes by their shared name,
 * then disconnects and drops the encoder. In between, the getters hand out the same encoder
 * object. Without an engine it stays null, and the module still offers its classes and its command
 * list.
 */
#include "modules/Encoder/EncoderModule.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/StringsAdapter.h"
#include "logging/SystemLogIntf.h"
#include "modules/BassAudio/BassAudioModuleIntf.h"
#include "modules/BassAudio/Devices/AudioDeviceList.h"
#include "modules/BassAudio/Devices/LogicalAudioDevices.h"
#include "modules/BassAudio/Mixers/LevelDistributorIntf.h"
#include "modules/BassAudio/Routing/AudioRoutingIntf.h"
#include "modules/Encoder/AircheckEncoderConnection.h"
#include "modules/Encoder/BassStreamingEncoder.h"
#include "modules/Encoder/EncoderActions.h"
#include "modules/Encoder/EncoderEnumerationTables.h"
#include "modules/Encoder/EncoderRESTPlugin.h"
#include "modules/Encoder/EncoderSwitchInputActionConfigForm.h"
#include "modules/Encoder/Forms/AircheckEncoderConnectionConfigForm.h"
#include "modules/Encoder/Forms/BaseEncoderConnectionConfigForm.h"
#include "modules/Encoder/Forms/EncoderConfigPage.h"
#include "modules/Encoder/Forms/EncoderStatusHelperWindow.h"
#include "modules/Encoder/Forms/EncoderStatusToolWindow.h"
#include "modules/Encoder/Forms/EncoderStatusToolWindowConfig.h"
#include "modules/Encoder/InternalServerEncoderConnection.h"
#include "modules/Encoder/LocalAudioEncoderConnection.h"
#include "modules/Encoder/ShoutcastEncoderConnection.h"

#include <QCoreApplication>

// A new action, connection type or form is announced to the factory by adding its attribute here.
KV_DEFINE_CLASS(TEncoderModule, [](TClassInfoBuilder<TEncoderModule>& b) {
    b.Implements<IEncoderModule>();
    b.Attribute(ClassIDAttribute(QStringLiteral("Encoder")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Streaming encoder")));
    b.Attribute(MessageQueueTypeAttribute(mqtDefault));
    b.Attribute(ProvidesClassAttribute(ClassOf<TEncoderConnectAction>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TEncoderDisconnectAction>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TEncoderSwitchInputAction>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TEncoderLocalOutputEnableAction>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TEncoderLocalOutputDisableAction>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TShoutcastEncoderConnection>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TIcecastEncoderConnection>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TInternalServerEncoderConnection>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TLocalAudioEncoderConnection>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TAircheckEncoderConnection>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TEncoderRESTPlugin>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TEncoderSwitchInputActionConfigForm>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TEncoderStatusToolWindowConfigObject>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TEncoderStatusToolWindowConfigForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TEncoderStatusToolWindowForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TEncoderStatusHelperWindowForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TEncoderConfigPageForm>(), 131));
    // The connection forms, their base forms included, register with the same number, so a new one
    // just joins this list.
    for (const TClass form : {ClassOf<TBaseEncoderConnectionConfigForm>(), ClassOf<TBaseBassEncEncoderConnectionConfigForm>(),
                              ClassOf<TBaseShoutcastEncoderConnectionConfigForm>(),
                              ClassOf<TShoutcastEncoderConnectionConfigForm>(), ClassOf<TIcecastEncoderConnectionConfigForm>(),
                              ClassOf<TInternalServerEncoderConnectionConfigForm>(),
                              ClassOf<TAircheckEncoderConnectionConfigForm>(), ClassOf<TLocalAudioEncoderConnectionConfigForm>()})
        b.Attribute(ProvidesFormAttribute(form, 0));
})

namespace {

// Looks the text up when called and yields the source text when no translation is installed, so
// captions built in Initialize keep the language that was active then.
QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// Ties the module's devices together: Initialize gives it to every device it adds, blocks it on
// the routing nodes and starts the device IDs with it, and Finalize deletes by it. The node names
// are separate literals, so changing this value alone leaves them as they are.
const QString cDeviceClass = QStringLiteral("Encoder");

} // namespace

TEncoderModule::TEncoderModule(IInstanceData* iInstance) : TModule(iInstance) {}

TEncoderModule::~TEncoderModule() = default;

void TEncoderModule::Initialize()
{
    TModule::Initialize();
    RegisterEncoderEnumerationTables();
    IModuleList* modules = Instance()->GetModules();
    // A missing module list or engine ends the start quietly: fEncoder stays null and no node or
    // device is registered. The enumeration tables above are registered in either case.
    const TRef<IBassAudioModule> engine = modules ? modules->Find<IBassAudioModule>(false) : TRef<IBassAudioModule>();
    if (!engine)
        return;
    const QString encoderWord = Tr("Encoder");
    // Playback and record nodes alike are registered with the encoder's own device class blocked,
    // the class its devices get below.
    const QStringList blocked{cDeviceClass};
    if (const TRef<IPlaybackAudioRouting> playback = engine->GetPlaybackRouting())
        playback->AddPlaybackNode(QStringLiteral("Encoder"), QString(), QStringLiteral("NOAUDIO"),
                                  encoderWord + u'\\' + Tr("Playback device"), 3, ncPlayback, blocked);
    // Yields Encoder_Mic, Encoder_Line and Encoder_Aux, the inputs in RecordInputs. The player
    // inputs get no record node, since players reach them through the playback devices added
    // below.
    if (const TRef<IRecordAudioRouting> record = engine->GetRecordRouting())
        for (TEncoderInput input : {eiMic, eiLine, eiAux})
            record->AddRecordNode(QStringLiteral("Encoder_") + TEnum<TEncoderInput>::ToKey(input), QString(),
                                  QStringLiteral("NOAUDIO"),
                                  encoderWord + u'\\' + TEnum<TEncoderInput>::ToCaption(input), 3, blocked);
    // The local keeps the concrete type for the calls below, while fEncoder holds the same object
    // as an interface.
    const TRef<TBassStreamingEncoder> encoder = MakeInstanceObject<TBassStreamingEncoder>(Instance());
    fEncoder = encoder;
    const TRef<IPlaybackDeviceList> devices = engine->GetPlaybackDevices();
    // These two numbers give the channel ranges of the devices. With 3 regions of 2 channels, an
    // input's main device spans channels 0 to 5, region 1 starts at channel 2 and region 2 at
    // channel 4.
    const int regions = encoder->GetEffectiveRegionCount();
    const int perRegion = encoder->GetChannelCount();
    const QString encoderText = Tr("Encoder");
    const TRef<ILevelDistributor> levels = engine->GetLevelDistributor();
    // Depends on the declaration order of TEncoderInput: the range covers the same five inputs as
    // MixerInputs. An input inserted between them would get a playback device too.
    for (int input = eiPlayer; input <= eiHighPriority; ++input) {
        const auto value = static_cast<TEncoderInput>(input);
        // The level source of the first input is Encoder_Player although its device below is plain
        // Encoder; for the other inputs the two IDs are equal.
        if (levels)
            levels->AnnounceLevelSource(cDeviceClass + u'_' + TEnum<TEncoderInput>::ToKey(value),
                                        encoderText + QStringLiteral(" - ") + TEnum<TEncoderInput>::ToCaption(value));
        const QString id = value == eiPlayer ? cDeviceClass : cDeviceClass + u'_' + TEnum<TEncoderInput>::ToKey(value);
        const QString name = value == eiPlayer ? encoderText
                                               : encoderText + QStringLiteral(" - ") + TEnum<TEncoderInput>::ToCaption(value);
        const QString display = regions > 1 ? name + QStringLiteral(" - ") + Tr("all regions") : name;
        const TRef<IAudioSinkProvider> parent = encoder->GetInputAudioSinkProvider(value);
        // The input's main device. Its ID does not depend on the region count; just the display
        // name gains the "all regions" suffix when there is more than one.
        devices->Add(MakeInstanceObject<TBassPlaybackDevice>(Instance(), parent, 0, regions * perRegion, regions,
                                                             cDeviceClass, id, display, display, 10000)
                         .Get());
        // Starts at 1, so a single region adds nothing here. For the secondary input and 3 regions
        // the IDs are Encoder_Secondary_Region1 and Encoder_Secondary_Region2, both on the same
        // sink provider as the main device.
        for (int region = 1; region < regions; ++region) {
            const QString regionID = QStringLiteral("%1_Region%2").arg(id).arg(region);
            const QString regionName = name + QStringLiteral(" - ") + Tr("Region %1").arg(region);
            devices->Add(MakeInstanceObject<TBassPlaybackDevice>(Instance(), parent, perRegion * region, perRegion, 1,
                                                                 cDeviceClass, regionID, regionName, regionName,
                                                                 10000 + region)
                             .Get());
        }
    }
    const TRef<IRecordDeviceList> recordDevices = engine->GetRecordDevices();
    // Each mixer becomes a level source, but just the two masters become record devices. Those
    // cover the channels of every region, 6 for 3 regions of 2 channels.
    for (int mixer = 0; mixer < TEnum<TEncoderMixer>::Table().Count(); ++mixer) {
        const auto value = static_cast<TEncoderMixer>(mixer);
        const QString id = cDeviceClass + u'_' + TEnum<TEncoderMixer>::ToKey(value);
        const QString name = encoderText + QStringLiteral(" - ") + TEnum<TEncoderMixer>::ToCaption(value);
        // The masters are record devices: slave clients read what the encoder's graph pulled.
        if ((value == emMaster || value == emMasterPreDSP) && recordDevices)
            recordDevices->Add(MakeInstanceObject<TBassRecordDevice>(Instance(), encoder->GetMixerRecordDeviceAccess(value), 0,
                                                                     regions * perRegion, 1, true, cDeviceClass, id, name,
                                                                     name, 11000 + mixer)
                                   .Get());
        if (levels)
            levels->AnnounceLevelSource(id, name);
    }
}

// Takes the devices and nodes away while the encoder still exists, so they are no longer offered
// when it disconnects. Also works after a start that found no engine, because fEncoder is tested
// before use.
void TEncoderModule::Finalize()
{
    if (IModuleList* modules = Instance()->GetModules()) {
        if (const TRef<IBassAudioModule> engine = modules->Find<IBassAudioModule>(false)) {
            engine->GetPlaybackDevices()->DeleteByDeviceClass(cDeviceClass);
            if (const TRef<IRecordDeviceList> recordDevices = engine->GetRecordDevices())
                recordDevices->DeleteByDeviceClass(cDeviceClass);
            // The nodes go with the module ("Encoder" with its region and
            // item-type nodes, the inputs' "Encoder_..."), so that it can
            // start again; their assignments stay.
            if (const TRef<IPlaybackAudioRouting> playback = engine->GetPlaybackRouting())
                playback->DeleteNodesByPrefix(QStringLiteral("Encoder"));
            if (const TRef<IRecordAudioRouting> record = engine->GetRecordRouting())
                record->DeleteNodesByPrefix(QStringLiteral("Encoder_"));
        }
    }
    // Stands outside the engine lookup, so the encoder is disconnected even when the engine is
    // already gone. Dropping the reference alone would not do that: the getters hand out counted
    // references, and TEncoderRESTPlugin keeps one.
    if (fEncoder)
        fEncoder->Disconnect();
    fEncoder = nullptr;
    TModule::Finalize();
}

// Null before Initialize, after Finalize and when no engine was found, so callers have to check
// the result.
TRef<IEncoder> TEncoderModule::GetEncoder() const
{
    return fEncoder;
}

TRef<IBassStreamingEncoder> TEncoderModule::GetStreamingEncoder() const
{
    return fEncoder;
}

// Builds a new list on each call. With 8 inputs it holds 6 fixed entries, 8 times 3 input entries
// and the final trigger, 31 in total.
TRef<IStrings> TEncoderModule::GetCommandList()
{
    const TRef<IStrings> result = MakeRef<TStringsAdapter>();
    for (const char* command : {"ENCODER LOCALOUTPUT ON", "ENCODER LOCALOUTPUT OFF", "ENCODER LOCALOUTPUT ON/OFF",
                                "ENCODER CONNECT", "ENCODER DISCONNECT", "ENCODER CONNECT/DISCONNECT"})
        result->Add(QString::fromLatin1(command));
    // Runs over the enumeration table, so a new input appears here by itself. Keys are
    // upper-cased: eiHighPriority gives ENCODER INPUT HIGHPRIORITY ON, OFF and ON/OFF.
    for (int input = 0; input < TEnum<TEncoderInput>::Table().Count(); ++input) {
        const QString key = TEnum<TEncoderInput>::ToKey(static_cast<TEncoderInput>(input)).toUpper();
        for (const char* state : {"ON", "OFF", "ON/OFF"})
            result->Add(QStringLiteral("ENCODER INPUT %1 %2").arg(key, QLatin1String(state)));
    }
    // Executed by the streaming-server connections.
    result->Add(QStringLiteral("FLIPBIT TRIGGER"));
    return result;
}
