/*
 * Keeps the voice-tracking settings, counts the open recorders and runs commands whose prefix
 * depends on that count. Initialize creates the encoder settings and the effect list, reads the
 * configuration into them, then adds routing nodes, the remote observer and the recorder window;
 * Finalize takes these three away in reverse order. Getters and setters go through RunInRead and
 * RunInUpdate, the guard for the shared fields. Recorders report through VTStarted and VTStopped,
 * and IsStarted turns their count into the condition for prefixed commands.
 */
#include "modules/VoiceTracking/VTModule.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Config/ConfigValuesIntf.h"
#include "Classes/Instance/DataFolderPath.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/KestrovaTypes.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/StringsAdapter.h"
#include "GUI/GUIEnumerationTables.h"
#include "Remotes/Core/RemoteControllerIntf.h"
#include "modules/BassAudio/BassAudioModuleIntf.h"
#include "modules/BassAudio/DSP/BassDSPPluginList.h"
#include "modules/BassAudio/Encoding/BassFileEncoder.h"
#include "modules/BassAudio/Routing/AudioRoutingIntf.h"
#include "modules/VoiceTracking/VTConfigPageForm.h"
#include "modules/VoiceTracking/VTMainWindow.h"
#include "modules/VoiceTracking/VTRecorderForm.h"
#include "modules/VoiceTracking/VTNotificationScriptPlugin.h"

#include <QCoreApplication>

#include <array>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

const QString cOptionsSection = QStringLiteral("Options");
const QString cOutputSection = QStringLiteral("Output");
const QString cFolderKey = QStringLiteral("Folder");
const QString cProgressBarSection = QStringLiteral("ProgressBar");
const QString cDefaultEffectPrefix = QStringLiteral("DefaultEffect");
const QString cDefaultFolder = QStringLiteral("$DATAFOLDER\\VoiceTracks");
// Both prefixes are five characters long, blank included; RunPrefixedCommand relies on that when
// it cuts the same length from either.
const QString cNoVTPrefix = QStringLiteral("NOVT ");
const QString cIsVTPrefix = QStringLiteral("ISVT ");

// The progress-bar options the configuration page offers and writes.
constexpr std::array cWrittenProgressBarOptions{pboEnabled, pboRamp, pboSplit, pboNearestRamp};

// The nearest-ramp option is offered on the page as well, but stays off until the configuration
// turns it on.
TProgressBarOptions DefaultProgressBarOptions()
{
    return TProgressBarOptions{pboEnabled, pboRamp, pboSplit};
}

// Asks for one on/off entry per enumeration value, with the value's key as the entry name. The
// default applies entry by entry, so a section holding some of the keys takes the others from
// iDefault. The cast needs ordinals that run from 0 to Count() - 1 without gaps.
template <class E>
TSet<E> ReadOnOffSet(IConfiguration* iConfig, const QString& iSection, TSet<E> iDefault)
{
    TSet<E> result;
    for (int i = 0; i < TEnum<E>::Table().Count(); ++i) {
        const E value = static_cast<E>(i);
        if (iConfig->ReadOnOff(cVTCategory, iSection, TEnum<E>::ToKey(value), iDefault.Contains(value)))
            result.Include(value);
    }
    return result;
}

} // namespace

KV_DEFINE_CLASS(TVTModule, [](TClassInfoBuilder<TVTModule>& b) {
    b.Implements<IVTModule>();
    b.Attribute(ClassIDAttribute(QStringLiteral("VT")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Voice Tracking")));
    b.Attribute(MessageQueueTypeAttribute(mqtDefault));
    b.Attribute(ProvidesClassAttribute(ClassOf<TVTNotificationScriptPlugin>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TVTConfigPageForm>(), 80));
    b.Attribute(ProvidesMainWindowAttribute(QStringLiteral("vt"), ClassOf<TVTMainWindow>(), 0));
})

KV_DEFINE_CLASS(TVTCartwallModule, [](TClassInfoBuilder<TVTCartwallModule>& b) {
    b.Implements<IVTCartwallModule>();
    b.Attribute(ClassIDAttribute(QStringLiteral("VTCartwall")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Voice Tracking Cartwall")));
})

TVTCartwallModule::~TVTCartwallModule() = default;

TVTOptions DefaultVTOptions()
{
    return TVTOptions{vtoShowTitle, vtoAdjustPlayerVolume, vtoCartwall, vtoSaveConfirmation, vtoCancelConfirmation};
}

QStringList VTCommandList()
{
    return {QStringLiteral("VT PLAYER A START"), QStringLiteral("VT PLAYER A FADEOUT"),
            QStringLiteral("VT PLAYER A STOP"),  QStringLiteral("VT PLAYER A VOLUME"),
            QStringLiteral("VT PLAYER B START"), QStringLiteral("VT PLAYER B FADEOUT"),
            QStringLiteral("VT PLAYER B STOP"),  QStringLiteral("VT PLAYER B VOLUME"),
            QStringLiteral("VT RECORD START"),   QStringLiteral("VT RECORD STOP"),
            QStringLiteral("VT RECORD CANCEL"),  QStringLiteral("VT OPEN"),
            QStringLiteral("VT SAVE"),           QStringLiteral("VT CANCEL"),
            QStringLiteral("VT EDIT")};
}

// These defaults stand until Initialize reads the configuration, and they remain in force when the
// instance has none.
TVTModule::TVTModule(IInstanceData* iInstance)
    : TModule(iInstance)
    , fOptions(DefaultVTOptions())
    , fProgressBarOptions(DefaultProgressBarOptions())
{
}

TVTModule::~TVTModule() = default;

void TVTModule::Initialize()
{
    TModule::Initialize();
    RegisterGUIEnumerationTables();
    const TRef<IFileEncoderSettings> encoder(MakeInstanceObject<TBassFileEncoderSettings>(Instance()));
    // Has to come before ReadSettings, so that a stored format replaces this default and not the
    // other way round.
    encoder->PreferLinear();
    const TRef<IFileDSPPluginList> effects(MakeInstanceObject<TBassFileDSPPluginList>(Instance()));
    RunInUpdate([&] {
        fFileEncoderSettings = encoder;
        fDefaultEffects = effects;
    });
    // Needs the two objects assigned above, because it calls SetConfig on both of them.
    ReadSettings();
    AddRoutingNodes();
    fRemoteController = TRef<IRemoteController>(Instance()->GetRemoteController());
    if (fRemoteController)
        fRemoteController->AddObserver(GetMessageHandle());
    RegisterVoiceTrackingWindow(true);
}

// The recorder window is unregistered first, so that no new recorder can be opened from the main
// window while the observer and the routing nodes go away.
void TVTModule::Finalize()
{
    RegisterVoiceTrackingWindow(false);
    if (fRemoteController)
        fRemoteController->RemoveObserver(GetMessageHandle());
    fRemoteController = nullptr;
    RemoveRoutingNodes();
    TModule::Finalize();
}

void TVTModule::ReadSettings()
{
    IConfiguration* config = Instance()->GetConfig();
    if (!config)
        return;
    const TRef<IConfigValues> output = config->ReadSectionValues(cVTCategory, cOutputSection);
    // An absent section keeps the linear default rather than the settings' own.
    if (output && output->GetCount() > 0)
        fFileEncoderSettings->SetConfig(output.Get());
    const TVTOptions options = ReadOnOffSet(config, cOptionsSection, DefaultVTOptions());
    // The stored folder can carry the data-folder placeholder; it is resolved here, and
    // SaveSettings encodes it again, so fOutputFolder holds the resolved form.
    const QString folder =
        DecodeDataFolderPath(Instance(), config->ReadString(cVTCategory, cOutputSection, cFolderKey, cDefaultFolder));
    const TProgressBarOptions progress = ReadOnOffSet(config, cProgressBarSection, DefaultProgressBarOptions());
    fDefaultEffects->SetConfig(config->ReadMultiSectionValues(cVTCategory, cDefaultEffectPrefix).Get());
    // The values were read into locals beforehand, so the update itself is three assignments and
    // publishes them together.
    RunInUpdate([&] {
        fOptions = options;
        fOutputFolder = folder;
        fProgressBarOptions = progress;
    });
}

void TVTModule::SaveSettings()
{
    IConfiguration* config = Instance()->GetConfig();
    if (!config)
        return;
    const TRef<IConfigValues> output = fFileEncoderSettings->GetConfig();
    config->WriteSectionValues(cVTCategory, cOutputSection, output.Get());
    // The folder shares its section with the encoder's values. It is written after them, so that
    // writing the section cannot take it away.
    config->WriteString(cVTCategory, cOutputSection, cFolderKey, EncodeDataFolderPath(Instance(), GetOutputFolder()));
    // Options that are off are written too: an absent key would come back as its default, and a
    // default-on option could then not be switched off for good.
    const TVTOptions options = GetOptions();
    for (int i = 0; i < TEnum<TVTOption>::Table().Count(); ++i) {
        const auto option = static_cast<TVTOption>(i);
        config->WriteOnOff(cVTCategory, cOptionsSection, TEnum<TVTOption>::ToKey(option), options.Contains(option));
    }
    // A progress-bar option outside the written list is read by ReadSettings but not stored here,
    // so its entry in the configuration is left alone.
    const TProgressBarOptions progress = GetProgressBarOptions();
    for (const TProgressBarOption option : cWrittenProgressBarOptions)
        config->WriteOnOff(cVTCategory, cProgressBarSection, TEnum<TProgressBarOption>::ToKey(option),
                           progress.Contains(option));
    config->WriteMultiSectionValues(cVTCategory, cDefaultEffectPrefix, fDefaultEffects->GetConfig().Get());
}

// Adds the recorder's outputs and input to the audio routing, if an audio engine is present. The
// node names are the ones the recorder asks for when it opens its players and microphone. All of
// them begin with "VT_", which is how RemoveRoutingNodes finds them; a node named otherwise would
// stay behind after Finalize.
void TVTModule::AddRoutingNodes()
{
    const TRef<IBassAudioModule> engine = GetBassAudioModule(Instance());
    if (!engine)
        return;
    const QString path = Tr("Voice Tracking") + u'\\';
    const QString defaultNode = QStringLiteral("Default");
    if (const TRef<IPlaybackAudioRouting> playback = engine->GetPlaybackRouting()) {
        playback->AddPlaybackNode(QStringLiteral("VT_PlayerA"), defaultNode, QString(), path + Tr("Player A"), 7,
                                  ncPlayback, {});
        playback->AddPlaybackNode(QStringLiteral("VT_PlayerB"), defaultNode, QString(), path + Tr("Player B"), 7,
                                  ncPlayback, {});
        playback->AddPlaybackNode(QStringLiteral("VT_Mic"), defaultNode, QString(), path + Tr("Mic Monitor"), 9,
                                  ncOther, {});
    }
    // Playback and recording keep separate routings, so "VT_Mic" names the monitor output in one
    // and the microphone input in the other.
    if (const TRef<IRecordAudioRouting> record = engine->GetRecordRouting())
        record->AddRecordNode(QStringLiteral("VT_Mic"), defaultNode, QString(), path + Tr("Mic Input"), 9, {});
}

void TVTModule::RemoveRoutingNodes()
{
    const TRef<IBassAudioModule> engine = GetBassAudioModule(Instance());
    if (!engine)
        return;
    if (const TRef<IPlaybackAudioRouting> playback = engine->GetPlaybackRouting())
        playback->DeleteNodesByPrefix(QStringLiteral("VT_"));
    if (const TRef<IRecordAudioRouting> record = engine->GetRecordRouting())
        record->DeleteNodesByPrefix(QStringLiteral("VT_"));
}

TRef<IStrings> TVTModule::GetCommandList()
{
    const TRef<IStrings> result = MakeRef<TStringsAdapter>();
    for (const QString& command : VTCommandList())
        result->Add(command);
    return result;
}

TVTOptions TVTModule::GetOptions() const
{
    return RunInRead([&] { return fOptions; });
}

// An equal value leaves the lambda before MarkChanged, so applying unchanged settings again
// reports no change. The other setters work the same way.
void TVTModule::SetOptions(TVTOptions iValue)
{
    RunInUpdate([&] {
        if (fOptions == iValue)
            return;
        fOptions = iValue;
        MarkChanged(cAllChanges);
    });
}

QString TVTModule::GetOutputFolder() const
{
    return RunInRead([&] { return fOutputFolder; });
}

void TVTModule::SetOutputFolder(const QString& iValue)
{
    RunInUpdate([&] {
        if (fOutputFolder == iValue)
            return;
        fOutputFolder = iValue;
        MarkChanged(cAllChanges);
    });
}

// Hands out a reference to the module's own object, not a copy: a change made through it changes
// what SaveSettings writes.
TRef<IFileEncoderSettings> TVTModule::GetFileEncoderSettings() const
{
    return RunInRead([&] { return fFileEncoderSettings; });
}

TProgressBarOptions TVTModule::GetProgressBarOptions() const
{
    return RunInRead([&] { return fProgressBarOptions; });
}

void TVTModule::SetProgressBarOptions(TProgressBarOptions iValue)
{
    RunInUpdate([&] {
        if (fProgressBarOptions == iValue)
            return;
        fProgressBarOptions = iValue;
        MarkChanged(cAllChanges);
    });
}

// The shared list itself, as with the encoder settings; the recorder runs its effects over each
// finished recording.
TRef<IFileDSPPluginList> TVTModule::GetDefaultEffects() const
{
    return RunInRead([&] { return fDefaultEffects; });
}

// Only the step from 0 to 1 notifies. With two recorders the count goes 0, 1, 2 with a single
// MSG_VT_START, then 2, 1, 0 with a single MSG_VT_STOP at the end. Each call needs one matching
// VTStopped.
void TVTModule::VTStarted()
{
    RunInUpdate([&] {
        if (fVTCount++ == 0)
            NotifyObservers(MSG_VT_START, {}, {});
    });
}

void TVTModule::VTStopped()
{
    RunInUpdate([&] {
        // A surplus call is ignored; a negative count would swallow the start message of the next
        // recorder.
        if (fVTCount <= 0)
            return;
        if (fVTCount-- == 1)
            NotifyObservers(MSG_VT_STOP, {}, {});
    });
}

bool TVTModule::IsStarted() const
{
    return RunInRead([&] { return fVTCount > 0; });
}

// The base class sees each message first. An execute message without data carries no command text
// and is passed over.
void TVTModule::DoProcessMessage(const TMessageRec& iMessage)
{
    TModule::DoProcessMessage(iMessage);
    if (iMessage.MessageType == MSG_EXECUTE && !iMessage.Data.isEmpty())
        RunPrefixedCommand(iMessage);
}

// Runs the rest of a prefixed command if the recorder state fits the prefix. The prefix is matched
// case-sensitively at the very start of the text; a command without one is ignored here.
void TVTModule::RunPrefixedCommand(const TMessageRec& iMessage)
{
    const QString command = iMessage.Data.value(0).toString();
    const bool noVT = command.startsWith(cNoVTPrefix);
    if (!noVT && !command.startsWith(cIsVTPrefix))
        return;
    // Dropped when both flags are equal: "NOVT X" while a recorder is open gives true and true,
    // "ISVT X" while none is open gives false and false. Without a remote controller there is
    // nothing to run the command.
    if (noVT == IsStarted() || !fRemoteController)
        return;
    // For example, "NOVT VT OPEN" leaves "VT OPEN", and "ISVT VT SAVE" leaves "VT SAVE".
    const QString inner = command.mid(cNoVTPrefix.size());
    // A command from outside the machine keeps its source's policy.
    if (const TRef<IDataWrapper<TCommandPolicy>> policy =
            Query<IDataWrapper<TCommandPolicy>>(iMessage.ExtData.Get()))
        fRemoteController->ExecuteCommandWithPolicy(inner, policy->GetData());
    else
        fRemoteController->ExecuteCommand(inner);
}
