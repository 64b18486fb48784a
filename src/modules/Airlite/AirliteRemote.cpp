/*
 * Connects a D&R Airlite or Webstation console to the players through a C library loaded at run
 * time. Console events arrive on the library's thread, where AirliteEventReceived copies their
 * data into a message; DoProcessMessage later compares it with the last known state and runs the
 * resulting text commands on the remote controller. In the other direction, player and cartwall
 * changes become track states, cue switches and lamp colours. fAirliteHandle is the shared gate:
 * DoTurnOn sets it after a successful open, CloseConsole returns it to 0, and no console call may
 * be made while it is 0.
 */
#include "modules/Airlite/AirliteRemote.h"

#include "Classes/Config/ConfigStringList.h"
#include "Classes/Config/EnumSetConfig.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageDispatcher.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "modules/Airlite/AirliteEnumerationTables.h"
#include "modules/Airlite/AirliteLibraryAbi.h"
#include "logging/SystemLogIntf.h"

#include <cstring>

using namespace AirliteTypes;

namespace {

// The player states whose cartwall lamps are stored. psLoaded, psEOF and psFlashEOF are not among
// them, so GetConfig leaves them out and SetConfig leaves their lamps as they are.
constexpr TPlayerState cStoredLEDStates[] = {psEmpty, psLoading, psPlaying, psFading, psError, psPaused, psStopped};
constexpr int cModuleAll = 255;
// The cue event carries 11 flags. The number also sizes the buffer in Flags, so it has to be the
// largest count passed there.
constexpr int cCueModuleCount = 11;

QString OnOff(bool iOn)
{
    return iOn ? QStringLiteral("On") : QStringLiteral("Off");
}

// GetConfig and SetConfig both build their keys here and in ModuleKey, so a change of the pattern
// would leave stored commands unfound.
QString SwitchKey(TAirliteSwitch iSwitch, bool iOn)
{
    return QStringLiteral("Switch_%1_%2").arg(TEnum<TAirliteSwitch>::ToKey(iSwitch), OnOff(iOn));
}

QString ModuleKey(int iModule, TAirliteModuleCommand iCommand, bool iOn)
{
    // The number fills %1 first; the two-string arg then fills the lowest places left, %2 and %3.
    // iModule counts from 1.
    return QStringLiteral("Module_%1_%2_%3").arg(iModule).arg(TEnum<TAirliteModuleCommand>::ToKey(iCommand), OnOff(iOn));
}

// Turns iCount 32-bit integers at iData into booleans; a value other than 1 becomes false. iData
// must hold that many integers, and iCount may not exceed cCueModuleCount, the size of the local
// buffer. The bytes are copied because the event's data is valid during the callback only.
TVariantArray Flags(const void* iData, int iCount)
{
    TVariantArray result;
    std::array<qint32, cCueModuleCount> values{};
    std::memcpy(values.data(), iData, sizeof(qint32) * std::size_t(iCount));
    for (int index = 0; index < iCount; ++index)
        result.append(values[std::size_t(index)] == 1);
    return result;
}

qint32 Integer(const void* iData)
{
    qint32 value = 0;
    // Copying the bytes asks nothing of the alignment or the declared type behind the untyped
    // pointer.
    std::memcpy(&value, iData, sizeof value);
    return value;
}

// On the library's thread: read the event's data, post, return.
extern "C" void AirliteEventReceived(const airlite_event* iEvent, void* iUser)
{
    // iUser is the address of the remote's fCallbackInfo, given at registration in DoTurnOn. It
    // has to stay valid until the callback is unregistered.
    const auto* info = static_cast<const TAirliteCallbackInfo*>(iUser);
    if (!iEvent || !iEvent->data || !info || !info->Instance)
        return;
    TMessageType message = MSG_NONE;
    TVariantArray data;
    switch (iEvent->id) {
    case cAirliteEventCtrlSwitch: {
        // One bit per button, the lowest for button 1. The mask is posted as a single integer and
        // taken apart in ButtonCommands.
        quint16 mask = 0;
        std::memcpy(&mask, iEvent->data, sizeof mask);
        message = MSG_AIRLITE_CB_CTRL_SWITCH;
        data = {int(mask)};
        break;
    }
    case cAirliteEventStateOn:
        message = MSG_AIRLITE_CB_STATE_ON;
        data = Flags(iEvent->data, cAirliteMaxModules);
        break;
    case cAirliteEventStateCue:
        message = MSG_AIRLITE_CB_STATE_CUE;
        data = Flags(iEvent->data, cCueModuleCount);
        break;
    case cAirliteEventStateFader:
        message = MSG_AIRLITE_CB_STATE_FADER;
        data = Flags(iEvent->data, cAirliteMaxModules);
        break;
    case cAirliteEventSourceSelect:
        message = MSG_AIRLITE_CB_STATE_SRC_SEL;
        data = Flags(iEvent->data, cAirliteMaxModules);
        break;
    case cAirliteEventNonStop:
        message = MSG_AIRLITE_CB_NON_STOP;
        data = {Integer(iEvent->data)};
        break;
    case cAirliteEventMicOn:
        message = MSG_AIRLITE_CB_MIC_ON;
        data = {Integer(iEvent->data)};
        break;
    case cAirliteEventSilenceDetection:
        message = MSG_AIRLITE_CB_SILENCE_DETECTION;
        data = {Integer(iEvent->data)};
        break;
    case cAirliteEventStateModule:
        message = MSG_AIRLITE_CB_STATE_MODULE;
        data = Flags(iEvent->data, cAirliteMaxModules);
        break;
    case cAirliteEventStateVT:
        message = MSG_AIRLITE_CB_STATE_VT;
        data = Flags(iEvent->data, cAirliteMaxModules);
        break;
    default:
        // Events with another id are dropped here, before a message is created.
        return;
    }
    // What the debug log tells of the callback, written on the remote's thread.
    data << iEvent->id << iEvent->type << qulonglong(quintptr(iEvent->data));
    // Posting hands the work over to the remote's own message handling, so no remote state is
    // touched on the library's thread. Without a dispatcher the event is lost.
    if (IMessageDispatcher* dispatcher = info->Instance->GetMessageDispatcher())
        dispatcher->PostMessage(info->MessageHandle, TMessageRec::Create(0, message, std::move(data), {}));
}

// The number of values AirliteEventReceived appends after the payload: id, type and data address.
// Mask 5 arrives as 5, id, type, address, so readers of the payload start at index 0 and
// LogCallback counts back from the end.
constexpr int cCallbackTrailer = 3;

// An empty result marks a message that did not come from the console; LogCallback uses it as its
// filter.
QString MessageName(TMessageType iMessage)
{
    switch (iMessage) {
    case MSG_AIRLITE_CB_CTRL_SWITCH:
        return QStringLiteral("MSG_AIRLITE_CB_CTRL_SWITCH");
    case MSG_AIRLITE_CB_STATE_ON:
        return QStringLiteral("MSG_AIRLITE_CB_STATE_ON");
    case MSG_AIRLITE_CB_STATE_CUE:
        return QStringLiteral("MSG_AIRLITE_CB_STATE_CUE");
    case MSG_AIRLITE_CB_STATE_FADER:
        return QStringLiteral("MSG_AIRLITE_CB_STATE_FADER");
    case MSG_AIRLITE_CB_STATE_SRC_SEL:
        return QStringLiteral("MSG_AIRLITE_CB_STATE_SRC_SEL");
    case MSG_AIRLITE_CB_NON_STOP:
        return QStringLiteral("MSG_AIRLITE_CB_NON_STOP");
    case MSG_AIRLITE_CB_MIC_ON:
        return QStringLiteral("MSG_AIRLITE_CB_MIC_ON");
    case MSG_AIRLITE_CB_SILENCE_DETECTION:
        return QStringLiteral("MSG_AIRLITE_CB_SILENCE_DETECTION");
    case MSG_AIRLITE_CB_STATE_MODULE:
        return QStringLiteral("MSG_AIRLITE_CB_STATE_MODULE");
    case MSG_AIRLITE_CB_STATE_VT:
        return QStringLiteral("MSG_AIRLITE_CB_STATE_VT");
    default:
        return {};
    }
}

// Takes the leading values of a message as module flags. Missing values stay false, and whatever
// follows the first cAirliteMaxModules values, such as the log trailer, is not looked at.
std::array<bool, cAirliteMaxModules> ModuleFlags(const TVariantArray& iData)
{
    std::array<bool, cAirliteMaxModules> result{};
    for (int index = 0; index < cAirliteMaxModules && index < iData.size(); ++index)
        result[std::size_t(index)] = iData.at(index).toBool();
    return result;
}

int ModuleTarget(TAirliteModuleType iModule)
{
    // The library expects 255 for all modules; the other values pass as their ordinals, which it
    // counts from 0.
    return iModule == almModuleAll ? cModuleAll : int(iModule);
}

} // namespace

// ---- models and records ----

TAirliteModelConfig AirliteModel()
{
    TAirliteModelConfig model;
    model.ModuleCount = 8;
    model.USBModuleCount = 4;
    // USB channel 1 sits on the module after the offset, so channels 1 to 4 are modules 4 to 7
    // counted from 1. ModuleIndexOf and ModuleStateCommands both calculate with this offset and
    // must agree.
    model.USBModuleOffset = 3;
    model.ButtonRows = 8;
    for (int sw = 0; sw < cAirliteSwitchCount; ++sw)
        model.Switches.Include(TAirliteSwitch(sw));
    return model;
}

TAirliteModelConfig WebstationModel()
{
    TAirliteModelConfig model;
    model.ModuleCount = 6;
    model.USBModuleCount = 3;
    // With an offset of 2, USB channels 1 to 3 are modules 3 to 5 counted from 1.
    model.USBModuleOffset = 2;
    model.ButtonRows = 6;
    // Six buttons in each row. The B row still starts at alsButton1B, so buttons 7, 8, 15 and 16
    // are left out of the set rather than the later ones moving up.
    for (int button = 0; button < 6; ++button) {
        model.Switches.Include(TAirliteSwitch(int(alsButton1A) + button));
        model.Switches.Include(TAirliteSwitch(int(alsButton1B) + button));
    }
    model.Switches.Include(alsNonStop);
    model.Switches.Include(alsMicOn);
    model.Switches.Include(alsSilenceDetection);
    return model;
}

TRef<IConfigValues> TAirlitePlayerConfig::GetConfig() const
{
    // Options are stored by their keys, so the tables have to be registered before the conversion.
    RegisterAirliteEnumerationTables();
    TRef<IConfigValues> config = MakeRef<TConfigStringList>();
    config->WriteInteger(QStringLiteral("USBChannel"), USBChannel);
    TEnumSetConfig<TAirlitePlayerOptions>::ToConfigValues(config.Get(), Options, QString(), QString());
    return config;
}

void TAirlitePlayerConfig::SetConfig(const IConfigValues* iConfig)
{
    RegisterAirliteEnumerationTables();
    // A missing channel reads as 0, which ModuleIndexOf takes as no module, so such a player
    // exchanges nothing with the console.
    USBChannel = iConfig->ReadInteger(QStringLiteral("USBChannel"), 0);
    // Options that are not stored fall back to those of a newly constructed record, not to the
    // current ones.
    Options = TEnumSetConfig<TAirlitePlayerOptions>::FromConfigValues(iConfig, TAirlitePlayerConfig().Options,
                                                                      QString(), QString());
}

TAirliteRemoteConfigData::TAirliteRemoteConfigData()
{
    // Sets the colour of one state's lamp and returns the entry, so that a caller can add blinking
    // to it. States not named below keep the defaults of TAirliteColorConfig.
    const auto lamp = [this](TPlayerState iState, TAirliteColor iColor) -> TAirliteColorConfig& {
        TAirliteColorConfig& entry = CartwallLEDConfig[iState];
        entry.Color = iColor;
        return entry;
    };
    lamp(psLoaded, alcGreen);
    lamp(psPlaying, alcRed);
    lamp(psFading, alcRed);
    lamp(psEOF, alcGreen);
    TAirliteColorConfig& error = lamp(psError, alcRed);
    error.Blink = true;
    error.BlinkSpeed = albsFast;
    lamp(psPaused, alcGreen);
    lamp(psStopped, alcGreen);
    lamp(psFlashEOF, alcRed).Blink = true;
}

TRef<IConfigValues> TAirliteRemoteConfigData::GetConfig(const TPlayoutConfig& iPlayout, int iModuleCount) const
{
    RegisterAirliteEnumerationTables();
    TRef<IConfigValues> config = MakeRef<TConfigStringList>();
    PlayerConfig.WriteConfig(config.Get(), iPlayout);
    for (const TPlayerState state : cStoredLEDStates) {
        const QString prefix = QStringLiteral("Cartwall") + TEnum<TPlayerState>::ToKey(state);
        const TAirliteColorConfig& lamp = CartwallLEDConfig[state];
        config->WriteString(prefix + QStringLiteral("Color"), TEnum<TAirliteColor>::ToKey(lamp.Color));
        config->WriteOnOff(prefix + QStringLiteral("Blink"), lamp.Blink);
        config->WriteString(prefix + QStringLiteral("BlinkSpeed"), TEnum<TAirliteBlinkSpeed>::ToKey(lamp.BlinkSpeed));
        config->WriteString(prefix + QStringLiteral("BlinkColor"), TEnum<TAirliteColor>::ToKey(lamp.BlinkColor));
    }
    // Commands are stored only when not empty. SetConfig reads a missing key as an empty command,
    // so the round trip gives the same result.
    for (int sw = 0; sw < cAirliteSwitchCount; ++sw)
        for (const bool on : {true, false})
            if (const QString& command = SwitchCommands[std::size_t(sw)][on]; !command.isEmpty())
                config->WriteString(SwitchKey(TAirliteSwitch(sw), on), command);
    // Keys count modules from 1 and the array from 0: module 1 is ModuleCommands[0]. The limit is
    // the smaller of the model's module count and the array size, so a larger iModuleCount cannot
    // index past the end.
    for (int module = 1; module <= std::min(iModuleCount, cAirliteMaxModules); ++module)
        for (int command = 0; command < cAirliteModuleCommandCount; ++command)
            for (const bool on : {true, false})
                if (const QString& text = ModuleCommands[std::size_t(module - 1)][std::size_t(command)][on];
                    !text.isEmpty())
                    config->WriteString(ModuleKey(module, TAirliteModuleCommand(command), on), text);
    return config;
}

void TAirliteRemoteConfigData::SetConfig(const IConfigValues* iConfig, const TPlayoutConfig& iPlayout, int iModuleCount)
{
    RegisterAirliteEnumerationTables();
    // A fresh record supplies the fallback for each lamp value, so a setting absent from iConfig
    // returns to its default instead of keeping what this object held before.
    const TAirliteRemoteConfigData defaults;
    PlayerConfig.ReadConfig(iConfig, iPlayout);
    for (const TPlayerState state : cStoredLEDStates) {
        const QString prefix = QStringLiteral("Cartwall") + TEnum<TPlayerState>::ToKey(state);
        const TAirliteColorConfig& fallback = defaults.CartwallLEDConfig[state];
        TAirliteColorConfig& lamp = CartwallLEDConfig[state];
        lamp.Color = TEnum<TAirliteColor>::FromKeyDef(iConfig->ReadString(prefix + QStringLiteral("Color"), QString()),
                                                      fallback.Color);
        lamp.Blink = iConfig->ReadOnOff(prefix + QStringLiteral("Blink"), fallback.Blink);
        lamp.BlinkSpeed = TEnum<TAirliteBlinkSpeed>::FromKeyDef(
            iConfig->ReadString(prefix + QStringLiteral("BlinkSpeed"), QString()), fallback.BlinkSpeed);
        lamp.BlinkColor = TEnum<TAirliteColor>::FromKeyDef(
            iConfig->ReadString(prefix + QStringLiteral("BlinkColor"), QString()), fallback.BlinkColor);
    }
    // Commands without a stored key are overwritten with an empty text, which clears those of an
    // earlier configuration.
    for (int sw = 0; sw < cAirliteSwitchCount; ++sw)
        for (const bool on : {true, false})
            SwitchCommands[std::size_t(sw)][on] = iConfig->ReadString(SwitchKey(TAirliteSwitch(sw), on), QString());
    // Modules beyond the model's count are not touched and keep their present commands.
    for (int module = 1; module <= std::min(iModuleCount, cAirliteMaxModules); ++module)
        for (int command = 0; command < cAirliteModuleCommandCount; ++command)
            for (const bool on : {true, false})
                ModuleCommands[std::size_t(module - 1)][std::size_t(command)][on] =
                    iConfig->ReadString(ModuleKey(module, TAirliteModuleCommand(command), on), QString());
}

// Maps a console button to a cartwall player, both counted from 1, or gives -1 where the layout
// has no player for it. AirliteLampOfCartwallPlayer is the reverse and has to change together with
// it.
int AirliteCartwallPlayerOfButton(TAirliteCartwallButtons iLayout, int iButton, int iRows)
{
    // Row A begins at button 1 and row B at button 9 whatever iRows is. With 6 rows the valid
    // buttons are 1 to 6 and 9 to 14.
    const bool aRow = iButton >= 1 && iButton <= iRows;
    const bool bRow = iButton >= 9 && iButton <= iRows + 8;
    switch (iLayout) {
    case acbAButtons:
        return aRow ? iButton : -1;
    case acbBButtons:
        return bRow ? iButton - 8 : -1;
    case acbAandBButtonsVertical:
        // Row A is numbered through first, then row B: with 6 rows button 6 is player 6 and button
        // 9 is 9 - 8 + 6 = 7.
        return aRow ? iButton : bRow ? iButton - 8 + iRows : -1;
    case acbAandBButtonsHorizontal:
        // The rows alternate, A taking the odd players and B the even ones: button 1 is player 1,
        // button 9 player 2, button 2 player 3 and button 10 player 4.
        return aRow ? 2 * iButton - 1 : bRow ? 2 * (iButton - 8) : -1;
    }
    return -1;
}

// Gives the lamp of a cartwall player, counted from 1 like the buttons, or -1 if the layout does
// not show that player. Callers subtract 1 for the library.
int AirliteLampOfCartwallPlayer(TAirliteCartwallButtons iLayout, int iPlayer, int iRows)
{
    if (iPlayer < 1)
        return -1;
    switch (iLayout) {
    case acbAButtons:
        return iPlayer <= iRows ? iPlayer : -1;
    case acbBButtons:
        return iPlayer <= iRows ? iPlayer + 8 : -1;
    case acbAandBButtonsVertical:
        if (iPlayer <= iRows)
            return iPlayer;
        // With 6 rows player 7 gets lamp 7 - 6 + 8 = 9, the first of row B, and player 13 gets
        // none.
        return iPlayer <= 2 * iRows ? iPlayer - iRows + 8 : -1;
    case acbAandBButtonsHorizontal:
        if (iPlayer > 2 * iRows)
            return -1;
        // Player 3 gets lamp (3 + 1) / 2 = 2 in row A, player 4 gets lamp 4 / 2 + 8 = 10 in row B.
        return iPlayer % 2 == 1 ? (iPlayer + 1) / 2 : iPlayer / 2 + 8;
    }
    return -1;
}

// ---- TBaseAirliteRemote ----

KV_DEFINE_CLASS(TBaseAirliteRemote, [](TClassInfoBuilder<TBaseAirliteRemote>& b) {
    b.Attribute(ClassCategoryAttribute(QStringLiteral("D&R")));
    b.Attribute(MessageQueueTypeAttribute(mqtThread));
    b.Attribute(ObservePlayoutAttribute(true));
    b.Field("fHost", &TBaseAirliteRemote::fHost, PersistentStringAttribute(QStringLiteral("Host"), QStringLiteral("127.0.0.1")));
    // These two port defaults are the ones TAirliteRemote uses. The constructor and SetDefaults
    // put the model's own ports in their place, which matters for TWebstationRemote.
    b.Field("fSendPort", &TBaseAirliteRemote::fSendPort, PersistentIntegerAttribute(QStringLiteral("SendPort"), 19551));
    b.Field("fReceivePort", &TBaseAirliteRemote::fReceivePort,
            PersistentIntegerAttribute(QStringLiteral("ReceivePort"), 19550));
    b.Field("fCartwallEnabled", &TBaseAirliteRemote::fCartwallEnabled,
            PersistentOnOffAttribute(QStringLiteral("CartwallEnabled"), true));
    b.Field("fCartwallUSBChannel", &TBaseAirliteRemote::fCartwallUSBChannel,
            PersistentIntegerAttribute(QStringLiteral("CartwallUSBChannel"), 0));
    b.Field("fCartwallButtons", &TBaseAirliteRemote::fCartwallButtons,
            PersistentEnumAttribute(QStringLiteral("CartwallButtons"), QStringLiteral("AButtons")));
    b.Field("fLibrary", &TBaseAirliteRemote::fLibrary,
            PersistentStringAttribute(QStringLiteral("Library"), QString::fromLatin1(cAirliteDefaultLibrary)));
    b.Implements<IAirliteRemote>();
})

TBaseAirliteRemote::TBaseAirliteRemote(IInstanceData* iInstance, const TAirliteModelConfig& iModel, int iSendPort,
                                       int iReceivePort)
    : TBaseRemote(iInstance), fModelConfig(iModel), fModelSendPort(iSendPort), fModelReceivePort(iReceivePort)
{
    // Done at construction, so the tables exist before DoSetConfig or DoGetConfig of this object
    // needs an enumeration key.
    RegisterAirliteEnumerationTables();
    fSendPort = iSendPort;
    fReceivePort = iReceivePort;
}

TBaseAirliteRemote::~TBaseAirliteRemote() = default;

void TBaseAirliteRemote::SetDefaults()
{
    // The base goes first, so that the model's ports have the last word: a Webstation ends with
    // 18153 and 18152.
    TBaseRemote::SetDefaults();
    fSendPort = fModelSendPort;
    fReceivePort = fModelReceivePort;
}

// The names handed to TDeviceLibrary::Load in DoTurnOn. Every name this file looks up with
// Function is in the list; keep the two in step when adding a call.
const QStringList& TBaseAirliteRemote::EntryPoints()
{
    static const QStringList names{
        QStringLiteral("airlite_open"),           QStringLiteral("airlite_close"),
        QStringLiteral("airlite_register_callback"), QStringLiteral("airlite_unregister_callback"),
        QStringLiteral("airlite_request"),        QStringLiteral("airlite_ctrl_led"),
        QStringLiteral("airlite_ctrl_led_blink"), QStringLiteral("airlite_track_state"),
        QStringLiteral("airlite_remote_on"),      QStringLiteral("airlite_remote_cue"),
        QStringLiteral("airlite_remote_cue_reset"), QStringLiteral("airlite_auto_cue_announcer"),
        QStringLiteral("airlite_auto_cue_crm"),   QStringLiteral("airlite_remote_non_stop"),
        QStringLiteral("airlite_remote_comm"),    QStringLiteral("airlite_remote_cough"),
        QStringLiteral("airlite_remote_vt"),      QStringLiteral("airlite_library_version"),
        QStringLiteral("airlite_authenticate"),   QStringLiteral("airlite_get_last_error"),
        QStringLiteral("airlite_logging"),
    };
    return names;
}

// Returns a copy made inside RunInRead, so the caller can work on it while the remote goes on.
TAirliteRemoteConfigData TBaseAirliteRemote::GetConfigData() const
{
    return RunInRead([&] { return fConfigData; });
}

void TBaseAirliteRemote::SetConfigData(const TAirliteRemoteConfigData& iValue)
{
    RunInUpdate([&] {
        // Setting equal data raises no change.
        if (fConfigData == iValue)
            return;
        fConfigData = iValue;
        // Everything but the restart flag is marked. The connection can stay open, because none of
        // this data goes into airlite_open and the event handlers read it anew each time.
        MarkChanged(cAllChanges & ~cdConfigObjectRestart);
    });
}

// Guards the calls made from outside, which fail with a message when there is no console. The
// player and cartwall handlers test the handle themselves and return quietly instead. It is called
// inside RunInRead, together with the use of the handle.
void TBaseAirliteRemote::RequireOpen() const
{
    if (fAirliteHandle == 0 || !fDevice)
        throw EMessage(QStringLiteral("Airlite: the console is not connected"));
}

void TBaseAirliteRemote::SetLED(int iNumber, TAirliteColor iColor)
{
    RunInRead([&] {
        RequireOpen();
        // Lamps are counted from 1 by callers and from 0 by the library, so number 1 goes out as
        // 0.
        fDevice->Function<airlite_ctrl_led_t>("airlite_ctrl_led")(fAirliteHandle, iNumber - 1, int(iColor));
    });
}

void TBaseAirliteRemote::SetLEDBlink(int iNumber, TAirliteColor iOnColor, TAirliteColor iOffColor,
                                     TAirliteBlinkSpeed iSpeed)
{
    RunInRead([&] {
        RequireOpen();
        fDevice->Function<airlite_ctrl_led_blink_t>("airlite_ctrl_led_blink")(fAirliteHandle, iNumber - 1,
                                                                              int(iOnColor), int(iOffColor), int(iSpeed));
    });
}

// Common path of the four module calls. The looked-up function is called through
// airlite_remote_action_t, so iEntryPoint has to name one with exactly that signature. The
// library's result is passed on without being interpreted.
int TBaseAirliteRemote::ModuleAction(const char* iEntryPoint, TAirliteModuleType iModule, TAirliteAction iAction)
{
    return RunInRead([&] {
        RequireOpen();
        return int(fDevice->Function<airlite_remote_action_t>(iEntryPoint)(fAirliteHandle, ModuleTarget(iModule),
                                                                           int(iAction)));
    });
}

// The same for entry points that take just the handle and an action; their signature must be
// airlite_handle_action_t.
int TBaseAirliteRemote::HandleAction(const char* iEntryPoint, TAirliteAction iAction)
{
    return RunInRead([&] {
        RequireOpen();
        return int(fDevice->Function<airlite_handle_action_t>(iEntryPoint)(fAirliteHandle, int(iAction)));
    });
}

int TBaseAirliteRemote::RemoteOn(TAirliteModuleType iModule, TAirliteAction iAction)
{
    return ModuleAction("airlite_remote_on", iModule, iAction);
}

int TBaseAirliteRemote::RemoteComm(TAirliteModuleType iModule, TAirliteAction iAction)
{
    return ModuleAction("airlite_remote_comm", iModule, iAction);
}

int TBaseAirliteRemote::RemoteCough(TAirliteModuleType iModule, TAirliteAction iAction)
{
    return ModuleAction("airlite_remote_cough", iModule, iAction);
}

int TBaseAirliteRemote::RemoteVT(TAirliteModuleType iModule, TAirliteAction iAction)
{
    return ModuleAction("airlite_remote_vt", iModule, iAction);
}

int TBaseAirliteRemote::RemoteCue(TAirliteCueType iCueType, TAirliteAction iAction)
{
    return RunInRead([&] {
        RequireOpen();
        // The target here is a cue type, not a module, so ModuleTarget does not fit, but all is
        // again 255.
        const int target = iCueType == actAll ? cModuleAll : int(iCueType);
        return int(fDevice->Function<airlite_remote_action_t>("airlite_remote_cue")(fAirliteHandle, target, int(iAction)));
    });
}

int TBaseAirliteRemote::RemoteCueReset()
{
    return RunInRead([&] {
        RequireOpen();
        return int(fDevice->Function<airlite_remote_cue_reset_t>("airlite_remote_cue_reset")(fAirliteHandle));
    });
}

int TBaseAirliteRemote::RemoteAutoCueAnnouncer(TAirliteAction iAction)
{
    return HandleAction("airlite_auto_cue_announcer", iAction);
}

int TBaseAirliteRemote::RemoteAutoCueCRM(TAirliteAction iAction)
{
    return HandleAction("airlite_auto_cue_crm", iAction);
}

int TBaseAirliteRemote::RemoteNonStop(TAirliteAction iAction)
{
    return HandleAction("airlite_remote_non_stop", iAction);
}

TRef<IConfigValues> TBaseAirliteRemote::DoGetConfig() const
{
    TRef<IConfigValues> config = TBaseRemote::DoGetConfig();
    // The record's values are added to those the base has written from the persistent fields.
    config->WriteValues(QString(), fConfigData.GetConfig(fPlayoutConfig, fModelConfig.ModuleCount).Get());
    return config;
}

void TBaseAirliteRemote::DoSetConfig(const IConfigValues* iConfig)
{
    TBaseRemote::DoSetConfig(iConfig);
    fConfigData.SetConfig(iConfig, fPlayoutConfig, fModelConfig.ModuleCount);
}

// Loads the library, opens the console, registers the callback and then asks for the current
// states. An exception after the open closes the console again and goes on to the caller, so a
// failed start leaves no handle behind.
void TBaseAirliteRemote::DoTurnOn()
{
    TBaseRemote::DoTurnOn();
    fDevice = TDeviceLibrary::Load(fLibrary, EntryPoints());
    // Held in a variable because constData() points into it and must stay valid during the open
    // call.
    const QByteArray host = fHost.toUtf8();
    // The library takes the receive port before the send port, the reverse of the constructor's
    // order. Both are cut to 16 bits.
    const quint32 handle = fDevice->Function<airlite_open_t>("airlite_open")(host.constData(), quint16(fReceivePort),
                                                                             quint16(fSendPort));
    // A zero handle is no connection: nothing may be called with it.
    if (handle == 0)
        throw EMessage(QStringLiteral("%1: no connection to %2").arg(QStringLiteral("airlite_open"), fHost));
    // Stored before the try block, since CloseConsole does nothing while the member is 0.
    fAirliteHandle = handle;
    try {
        // Filled before the registration, as the library may call back from its own thread as soon
        // as it has the address.
        fCallbackInfo.Instance = Instance();
        fCallbackInfo.MessageHandle = GetMessageHandle();
        fDevice->Function<airlite_register_callback_t>("airlite_register_callback")(fAirliteHandle,
                                                                                    &AirliteEventReceived, &fCallbackInfo);
        const auto request = fDevice->Function<airlite_request_t>("airlite_request");
        // Requested ahead of the module states, because ModuleStateCommands consults
        // fLastSourceUSBState for players with apoDisableLine.
        request(fAirliteHandle, cAirliteEventSourceSelect);
        fDevice->Function<airlite_ctrl_led_t>("airlite_ctrl_led")(fAirliteHandle, cAirliteLEDAll, int(alcNone));
        // The first report of each kind after connecting then just records the positions. A fader
        // that is already open does not set off a command.
        for (TAirliteModuleFlags* flags : {&fLastModuleState, &fLastFaderState, &fLastOnState, &fLastCueState, &fLastVTState})
            flags->Known = false;
        // Ask for the present states, so that the baselines are filled without waiting for someone
        // to move a control.
        for (const int id : {cAirliteEventStateModule, cAirliteEventStateFader, cAirliteEventStateOn,
                             cAirliteEventStateCue, cAirliteEventStateVT})
            request(fAirliteHandle, id);
    } catch (...) {
        // Without this the library would keep an open handle and a callback into this object after
        // the failed start.
        CloseConsole();
        throw;
    }
}

void TBaseAirliteRemote::DoTurnOff()
{
    TBaseRemote::DoTurnOff();
    CloseConsole();
}

// Takes the console back to rest and closes it. A second call finds the handle at 0 and returns,
// so DoTurnOff may follow a failed DoTurnOn.
void TBaseAirliteRemote::CloseConsole()
{
    if (fAirliteHandle == 0)
        return;
    // The track states are cleared while the handle is still valid; SendTrackState skips players
    // without a USB module or without apoTrackState.
    fConfigData.PlayerConfig.ForEach(fPlayoutConfig, [&](int iPlaylist, int iPlayer, const TAirlitePlayerConfig&) {
        SendTrackState(iPlaylist, iPlayer, 0);
    });
    fDevice->Function<airlite_ctrl_led_t>("airlite_ctrl_led")(fAirliteHandle, cAirliteLEDAll, int(alcNone));
    // The callback is removed before the handle it belongs to is closed, and the member is zeroed
    // last because the calls above still use it.
    fDevice->Function<airlite_unregister_callback_t>("airlite_unregister_callback")(fAirliteHandle);
    fDevice->Function<airlite_close_t>("airlite_close")(fAirliteHandle);
    fAirliteHandle = 0;
}

void TBaseAirliteRemote::RunOnController(const QString& iCommand)
{
    // DoProcessMessage adds the signal commands without checking them, so unconfigured ones are
    // dropped here.
    if (iCommand.isEmpty())
        return;
    if (IRemoteController* controller = Instance()->GetRemoteController())
        controller->ExecuteCommand(iCommand);
}

// Gives the player's module counted from 0, as the library wants it, or -1 for a channel the model
// does not have. On an Airlite USB channel 2 gives 2 + 3 - 1 = 4, the fifth module.
int TBaseAirliteRemote::ModuleIndexOf(const TAirlitePlayerConfig& iPlayer) const
{
    if (iPlayer.USBChannel < 1 || iPlayer.USBChannel > fModelConfig.USBModuleCount)
        return -1;
    return iPlayer.USBChannel + fModelConfig.USBModuleOffset - 1;
}

// Compares a state report with the last one of its kind and collects the commands for the modules
// that changed: first the module's own command, then those of the players on its USB channel, then
// the cartwall's. It updates the stored states on the way and must run inside RunInUpdate.
QStringList TBaseAirliteRemote::ModuleStateCommands(TMessageType iMessage, const std::array<bool, cAirliteMaxModules>& iStates)
{
    TAirliteModuleFlags* flags = nullptr;
    TAirliteModuleCommand command = mcOn;
    switch (iMessage) {
    case MSG_AIRLITE_CB_STATE_ON:
        flags = &fLastOnState;
        command = mcOn;
        break;
    case MSG_AIRLITE_CB_STATE_FADER:
        flags = &fLastFaderState;
        command = mcFader;
        break;
    case MSG_AIRLITE_CB_STATE_MODULE:
        flags = &fLastModuleState;
        command = mcStart;
        break;
    case MSG_AIRLITE_CB_STATE_CUE:
        flags = &fLastCueState;
        command = mcCue;
        break;
    case MSG_AIRLITE_CB_STATE_VT:
        flags = &fLastVTState;
        command = mcVT;
        break;
    default:
        return {};
    }
    QStringList commands;
    // Read once before the loop; the flag itself is set after it, so a first report is treated
    // alike for all modules.
    const bool known = flags->Known;
    for (int module = 1; module <= cAirliteMaxModules; ++module) {
        const bool state = iStates[std::size_t(module - 1)];
        // Unchanged modules are passed over, but in a first report even equal values go on to be
        // stored.
        if (flags->State[std::size_t(module - 1)] == state && known)
            continue;
        flags->State[std::size_t(module - 1)] = state;
        if (!known)
            continue;
        // iStates has room for cAirliteMaxModules modules, more than a model may have; modules
        // beyond the model's count have no command of their own.
        if (module <= fModelConfig.ModuleCount)
            if (const QString& own = fConfigData.ModuleCommands[std::size_t(module - 1)][command][state]; !own.isEmpty())
                commands.append(own);
        // The reverse of ModuleIndexOf with modules counted from 1: on an Airlite module 5 is USB
        // channel 5 - 3 = 2. On, fader and VT reports end here, as just start and cue act on
        // players and the cartwall.
        const int usb = module - fModelConfig.USBModuleOffset;
        if (usb < 1 || usb > fModelConfig.USBModuleCount || (command != mcStart && command != mcCue))
            continue;
        fConfigData.PlayerConfig.ForEach(fPlayoutConfig, [&](int iPlaylist, int iPlayer, const TAirlitePlayerConfig& iConfig) {
            if (iConfig.USBChannel != usb)
                return;
            // With apoDisableLine the player reacts only while the last source report has this
            // module's flag set.
            if (iConfig.Options.Contains(apoDisableLine) && !fLastSourceUSBState[std::size_t(module - 1)])
                return;
            const QString prefix = iConfig.Options.Contains(apoDisableDuringVT) ? QStringLiteral("NOVT ") : QString();
            // Indices count from 0 and command texts from 1: playlist 0, player 1 on a pressed
            // start gives PLAYER 1-2 START.
            const QString player = QStringLiteral("PLAYER %1-%2 ").arg(iPlaylist + 1).arg(iPlayer + 1);
            // Start is acted on in both directions, the release stopping or pausing the player
            // according to apoUsePause. Cue has an effect only with apoPFL.
            if (command == mcStart)
                commands.append(prefix + player +
                                (state ? QStringLiteral("START")
                                       : iConfig.Options.Contains(apoUsePause) ? QStringLiteral("PAUSE/STOP")
                                                                               : QStringLiteral("STOP")));
            else if (iConfig.Options.Contains(apoPFL))
                commands.append(prefix + player + (state ? QStringLiteral("PFL ON") : QStringLiteral("PFL OFF")));
        });
        // The cartwall has a single USB channel of its own and ignores the player options. After
        // the filter above, the else branch can only be cue.
        if (fCartwallEnabled && usb == fCartwallUSBChannel) {
            if (command == mcStart)
                commands.append(state ? QStringLiteral("CARTWALL MODE ON AIR") : QStringLiteral("CARTWALL MODE OFF AIR IF ON AIR"));
            else
                commands.append(state ? QStringLiteral("CARTWALL MODE PFL IF OFF AIR") : QStringLiteral("CARTWALL MODE OFF AIR IF PFL"));
        }
    }
    // From now on differences count as operator actions.
    flags->Known = true;
    return commands;
}

// Finds the buttons whose bit differs from the previous mask and collects their commands. From
// 0x0001 to 0x0101 only button 9 has changed, and it is pressed; button 1 is still held and gives
// nothing.
QStringList TBaseAirliteRemote::ButtonCommands(quint16 iMask)
{
    QStringList commands;
    for (int button = 1; button <= cAirliteButtonCount; ++button) {
        const quint16 bit = quint16(1u << (button - 1));
        const bool pressed = (iMask & bit) != 0;
        if (pressed == ((fLastCtrlSwitchState & bit) != 0))
            continue;
        // The cartwall reacts to the press alone, while the button's own command below exists for
        // press and release, chosen by the index pressed.
        if (pressed && fCartwallEnabled)
            if (const int player = AirliteCartwallPlayerOfButton(fCartwallButtons, button, fModelConfig.ButtonRows);
                player > 0)
                commands.append(QStringLiteral("CARTWALL %1 CLICK").arg(player));
        if (const QString& own = fConfigData.SwitchCommands[std::size_t(button - 1)][pressed]; !own.isEmpty())
            commands.append(own);
    }
    // Replaced after the loop, which compares every button with the old mask.
    fLastCtrlSwitchState = iMask;
    return commands;
}

void TBaseAirliteRemote::LogCallback(const TMessageRec& iMessage)
{
    const QString name = MessageName(iMessage.MessageType);
    // Besides foreign messages, this rejects data too short to hold the trailer, since the indices
    // below would otherwise be negative.
    if (name.isEmpty() || iMessage.Data.size() < cCallbackTrailer || !Instance()->GetOptions().Contains(goDebugMode))
        return;
    ISystemLog* log = Instance()->GetSystemLog();
    if (!log)
        return;
    const qsizetype trailer = iMessage.Data.size() - cCallbackTrailer;
    // The address is cut to its low 32 bits and padded to 8 hexadecimal digits: 0x7f0012345678 is
    // logged as 12345678.
    log->Log(lcDebug, QStringLiteral("Airlite callback, id %1, type %2, data ptr %3")
                          .arg(iMessage.Data.at(trailer).toInt())
                          .arg(iMessage.Data.at(trailer + 1).toInt())
                          .arg(iMessage.Data.at(trailer + 2).toULongLong() & 0xFFFFFFFFu, 8, 16, QLatin1Char('0')));
    QStringList values;
    // Stops before the trailer, so the second line shows the payload alone.
    for (qsizetype index = 0; index < trailer; ++index)
        values.append(iMessage.Data.at(index).toString());
    log->Log(lcDebug, name + QLatin1Char(' ') + values.join(QStringLiteral(", ")));
}

// Handles a posted console event on the remote's side. State is compared and updated inside
// RunInUpdate, where the commands are merely collected; they run afterwards, in the order they
// were found.
void TBaseAirliteRemote::DoProcessMessage(const TMessageRec& iMessage)
{
    TBaseRemote::DoProcessMessage(iMessage);
    LogCallback(iMessage);
    QStringList commands;
    RunInUpdate([&] {
        switch (iMessage.MessageType) {
        case MSG_AIRLITE_CB_STATE_ON:
        case MSG_AIRLITE_CB_STATE_FADER:
        case MSG_AIRLITE_CB_STATE_MODULE:
        case MSG_AIRLITE_CB_STATE_CUE:
        case MSG_AIRLITE_CB_STATE_VT:
            commands = ModuleStateCommands(iMessage.MessageType, ModuleFlags(iMessage.Data));
            break;
        case MSG_AIRLITE_CB_STATE_SRC_SEL:
            // Source changes cause no command themselves; the flags are kept for the
            // apoDisableLine test.
            fLastSourceUSBState = ModuleFlags(iMessage.Data);
            break;
        case MSG_AIRLITE_CB_CTRL_SWITCH:
            // A message without data gives 0 and so reads as no button held.
            commands = ButtonCommands(quint16(iMessage.Data.value(0).toInt()));
            break;
        case MSG_AIRLITE_CB_NON_STOP:
        case MSG_AIRLITE_CB_MIC_ON:
        case MSG_AIRLITE_CB_SILENCE_DETECTION: {
            const TAirliteSwitch sw = iMessage.MessageType == MSG_AIRLITE_CB_NON_STOP ? alsNonStop
                                      : iMessage.MessageType == MSG_AIRLITE_CB_MIC_ON ? alsMicOn
                                                                                      : alsSilenceDetection;
            // These signals are not compared with an earlier value, so each message yields a
            // command: On for a value of 1, Off for anything else. An empty text is dropped by
            // RunOnController.
            commands.append(fConfigData.SwitchCommands[sw][iMessage.Data.value(0).toInt() == 1]);
            break;
        }
        default:
            break;
        }
    });
    // Outside RunInUpdate, because a command may change a player and so lead back into the
    // handlers below, which enter RunInRead.
    for (const QString& command : commands)
        RunOnController(command);
}

// Sends 0 for not playing, 1 for playing and 2 for playing after the end warning. It does nothing
// without a connection, a USB module or apoTrackState. The range test with Holds must come before
// At.
void TBaseAirliteRemote::SendTrackState(int iPlaylist, int iPlayer, int iState)
{
    if (fAirliteHandle == 0 || !TPlayerConfigArray<TAirlitePlayerConfig>::Holds(iPlaylist, iPlayer))
        return;
    const TAirlitePlayerConfig& player = fConfigData.PlayerConfig.At(iPlaylist, iPlayer);
    const int module = ModuleIndexOf(player);
    if (module < 0 || !player.Options.Contains(apoTrackState))
        return;
    fDevice->Function<airlite_track_state_t>("airlite_track_state")(fAirliteHandle, module, iState);
}

void TBaseAirliteRemote::DoPlayerStateChange(int iPlaylist, int iPlayer, TPlayerState iOldState, TPlayerState iNewState,
                                             TPlayerState iCurrentState, IPlaylistItem* iItem, bool iAfterEOFWarning)
{
    TBaseRemote::DoPlayerStateChange(iPlaylist, iPlayer, iOldState, iNewState, iCurrentState, iItem, iAfterEOFWarning);
    // A fading player is still heard and counts as playing.
    const bool playing = iNewState == psPlaying || iNewState == psFading;
    // A change made after the warning, such as from playing to fading, has to repeat state 2, or
    // it would take the warning back to 1.
    RunInRead([&] { SendTrackState(iPlaylist, iPlayer, playing ? (iAfterEOFWarning ? 2 : 1) : 0); });
}

void TBaseAirliteRemote::DoPlayerEOFWarning(int iPlaylist, int iPlayer)
{
    TBaseRemote::DoPlayerEOFWarning(iPlaylist, iPlayer);
    // The warning comes without a change of player state, so it is sent from here.
    RunInRead([&] { SendTrackState(iPlaylist, iPlayer, 2); });
}

void TBaseAirliteRemote::DoPlayerPFLChange(int iPlaylist, int iPlayer, bool iValue)
{
    TBaseRemote::DoPlayerPFLChange(iPlaylist, iPlayer, iValue);
    RunInRead([&] {
        // Being disconnected is normal for a player event, hence a quiet return instead of
        // RequireOpen.
        if (fAirliteHandle == 0 || !TPlayerConfigArray<TAirlitePlayerConfig>::Holds(iPlaylist, iPlayer))
            return;
        const TAirlitePlayerConfig& player = fConfigData.PlayerConfig.At(iPlaylist, iPlayer);
        const int module = ModuleIndexOf(player);
        if (module < 0 || !player.Options.Contains(apoPFL))
            return;
        // The player's module, counted from 0, serves as cue target. This mirrors the cue branch
        // of ModuleStateCommands, and both depend on apoPFL.
        fDevice->Function<airlite_remote_action_t>("airlite_remote_cue")(fAirliteHandle, module, iValue ? 1 : 0);
    });
}

void TBaseAirliteRemote::DoCartwallPlayerStateChange(int iPlayer, TPlayerState iOldState, TPlayerState iNewState)
{
    TBaseRemote::DoCartwallPlayerStateChange(iPlayer, iOldState, iNewState);
    // Keeps states beyond the lamp table from being used as an index into CartwallLEDConfig below.
    if (int(iNewState) >= cAirlitePlayerStateCount)
        return;
    RunInRead([&] {
        if (fAirliteHandle == 0 || !fCartwallEnabled)
            return;
        const int lamp = AirliteLampOfCartwallPlayer(fCartwallButtons, iPlayer, fModelConfig.ButtonRows);
        // Also catches the -1 for a player the chosen layout does not show.
        if (lamp < 1 || lamp > cAirliteButtonCount)
            return;
        const TAirliteColorConfig& entry = fConfigData.CartwallLEDConfig[iNewState];
        // The library has separate calls for steady and blinking lamps. With Blink set, Color is
        // the on phase and BlinkColor the off phase. Both calls take the lamp counted from 0.
        if (entry.Blink)
            fDevice->Function<airlite_ctrl_led_blink_t>("airlite_ctrl_led_blink")(
                fAirliteHandle, lamp - 1, int(entry.Color), int(entry.BlinkColor), int(entry.BlinkSpeed));
        else
            fDevice->Function<airlite_ctrl_led_t>("airlite_ctrl_led")(fAirliteHandle, lamp - 1, int(entry.Color));
    });
}

// ---- the models ----

KV_DEFINE_CLASS(TAirliteRemote, [](TClassInfoBuilder<TAirliteRemote>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("Airlite")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("D&R AIRLITE")));
})

TAirliteRemote::TAirliteRemote(IInstanceData* iInstance)
    : TBaseAirliteRemote(iInstance, AirliteModel(), 19551, 19550)
{
}

KV_DEFINE_CLASS(TWebstationRemote, [](TClassInfoBuilder<TWebstationRemote>& b) {
    // This class differs from TAirliteRemote in these attributes, the model record and the ports
    // passed by its constructor, send port first; its behaviour comes from TBaseAirliteRemote.
    b.Attribute(ClassIDAttribute(QStringLiteral("Webstation")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("D&R WEBSTATION")));
})

TWebstationRemote::TWebstationRemote(IInstanceData* iInstance)
    : TBaseAirliteRemote(iInstance, WebstationModel(), 18153, 18152)
{
}
