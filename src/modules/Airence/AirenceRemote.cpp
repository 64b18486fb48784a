/*
 * Connects the Airence console to the program in both directions. Library callbacks post messages,
 * DoProcessMessage turns them into command texts through the mapping functions, and the texts are
 * then run; in the other direction DoCartwallPlayerStateChange looks up a player's lamp and sets
 * it through the library. Both directions read fConfigData, and fFaderStatus carries the fader
 * contacts from one switch message to the next. DoTurnOn opens the device before anything else is
 * called on it, and fOpen guards the later calls.
 */
#include "modules/Airence/AirenceRemote.h"

#include "Classes/Config/ConfigStringList.h"
#include "Classes/Config/EnumSetConfig.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageDispatcher.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "modules/Airence/AirenceEnumerationTables.h"
#include "modules/Airence/AirenceLibraryAbi.h"

using namespace AirenceTypes;

namespace {

// The player states whose lamps are stored; the others keep their defaults.
constexpr TPlayerState cStoredLEDStates[] = {psEmpty, psLoading, psPlaying, psFading, psError, psPaused, psStopped};

// Shared by GetConfig and SetConfig so that the keys match: switch 39 with iPressed true gives
// "Switch_39_On".
QString SwitchKey(int iSwitch, bool iPressed)
{
    return QStringLiteral("Switch_%1_%2").arg(iSwitch).arg(iPressed ? QStringLiteral("On") : QStringLiteral("Off"));
}

// Playlist and player come counted from 0 and appear in the text counted from 1: 0, 1 and "START"
// give "PLAYER 1-2 START".
QString PlayerText(int iPlaylist, int iPlayer, const char* iVerb)
{
    return QStringLiteral("PLAYER %1-%2 ").arg(iPlaylist + 1).arg(iPlayer + 1) + QLatin1String(iVerb);
}

// On the library's thread: post and return, nothing else.
void PostFromLibrary(void* iUser, TMessageType iMessage, TVariantArray iData)
{
    // iUser is the address of the remote's fCallbackInfo, handed over in DoTurnOn. Without an
    // instance or a dispatcher the event is dropped.
    const auto* info = static_cast<const TAirenceCallbackInfo*>(iUser);
    if (!info || !info->Instance)
        return;
    if (IMessageDispatcher* dispatcher = info->Instance->GetMessageDispatcher())
        dispatcher->PostMessage(info->MessageHandle, TMessageRec::Create(0, iMessage, std::move(iData), {}));
}

extern "C" void AirenceControlSignalChanged(int iSwitch, int iState, void* iUser)
{
    // The state is reduced to a bool here, so any nonzero value counts as pressed.
    PostFromLibrary(iUser, MSG_AIRENCE_CONTROLSIGNALCHANGE, {iSwitch, iState != 0});
}

extern "C" void AirenceEncoderChanged(int iDirection, unsigned char iValue, void* iUser)
{
    // Widened to int so that the message carries a number from 0 to 255, not a character type.
    PostFromLibrary(iUser, MSG_AIRENCE_ENCODERCHANGE, {iDirection, int(iValue)});
}

} // namespace

// ---- the records ----

TRef<IConfigValues> TAirencePlayerConfig::GetConfig() const
{
    // The option names depend on the registered prefixes and captions, so registration comes
    // first. Repeated calls do nothing more.
    RegisterAirenceEnumerationTables();
    TRef<IConfigValues> config = MakeRef<TConfigStringList>();
    config->WriteInteger(QStringLiteral("USBChannel"), USBChannel);
    TEnumSetConfig<TAirencePlayerOptions>::ToConfigValues(config.Get(), Options, QString(), QString());
    return config;
}

void TAirencePlayerConfig::SetConfig(const IConfigValues* iConfig)
{
    RegisterAirenceEnumerationTables();
    USBChannel = iConfig->ReadInteger(QStringLiteral("USBChannel"), 0);
    // The options of a newly constructed record serve as the default, not those this record holds
    // at the moment.
    Options = TEnumSetConfig<TAirencePlayerOptions>::FromConfigValues(iConfig, TAirencePlayerConfig().Options,
                                                                      QString(), QString());
}

TAirenceRemoteConfigData::TAirenceRemoteConfigData()
{
    // Sets the steady colour and returns the entry, so that a caller can add blinking to it.
    // States not named below stay dark and steady.
    const auto lamp = [this](TPlayerState iState, TAirenceColor iColor) -> TAirenceColorConfig& {
        TAirenceColorConfig& entry = CartwallLEDConfig[iState];
        entry.Color = iColor;
        return entry;
    };
    lamp(psLoaded, acGreen);
    lamp(psPlaying, acRed);
    lamp(psFading, acRed);
    lamp(psEOF, acGreen);
    // BlinkColor keeps its initial acNone, so a player in error alternates quickly between red and
    // dark.
    TAirenceColorConfig& error = lamp(psError, acRed);
    error.Blink = true;
    error.BlinkSpeed = absFast;
    lamp(psPaused, acGreen);
    lamp(psStopped, acGreen);
    lamp(psFlashEOF, acRed).Blink = true;
}

TRef<IConfigValues> TAirenceRemoteConfigData::GetConfig(const TPlayoutConfig& iPlayout) const
{
    RegisterAirenceEnumerationTables();
    TRef<IConfigValues> config = MakeRef<TConfigStringList>();
    PlayerConfig.WriteConfig(config.Get(), iPlayout);
    for (const TPlayerState state : cStoredLEDStates) {
        // The prefix and four suffixes make the keys of one lamp, for example
        // "CartwallPlayingColor" and "CartwallPlayingBlink".
        const QString prefix = QStringLiteral("Cartwall") + TEnum<TPlayerState>::ToKey(state);
        const TAirenceColorConfig& lamp = CartwallLEDConfig[state];
        config->WriteString(prefix + QStringLiteral("Color"), TEnum<TAirenceColor>::ToKey(lamp.Color));
        config->WriteOnOff(prefix + QStringLiteral("Blink"), lamp.Blink);
        config->WriteString(prefix + QStringLiteral("BlinkSpeed"), TEnum<TAirenceBlinkSpeed>::ToKey(lamp.BlinkSpeed));
        config->WriteString(prefix + QStringLiteral("BlinkColor"), TEnum<TAirenceColor>::ToKey(lamp.BlinkColor));
    }
    // Switches count from 1 and the array from 0, hence sw - 1. Empty commands are left out, and
    // SetConfig reads a missing key back as empty.
    for (int sw = cAirenceSwitchMin; sw <= cAirenceSwitchMax; ++sw)
        for (const bool pressed : {true, false})
            if (const QString& command = SwitchCommands[std::size_t(sw - 1)][pressed]; !command.isEmpty())
                config->WriteString(SwitchKey(sw, pressed), command);
    return config;
}

void TAirenceRemoteConfigData::SetConfig(const IConfigValues* iConfig, const TPlayoutConfig& iPlayout)
{
    RegisterAirenceEnumerationTables();
    // Fallbacks come from a fresh set, so loading does not depend on the lamp settings held
    // before.
    const TAirenceRemoteConfigData defaults;
    PlayerConfig.ReadConfig(iConfig, iPlayout);
    for (const TPlayerState state : cStoredLEDStates) {
        const QString prefix = QStringLiteral("Cartwall") + TEnum<TPlayerState>::ToKey(state);
        const TAirenceColorConfig& fallback = defaults.CartwallLEDConfig[state];
        TAirenceColorConfig& lamp = CartwallLEDConfig[state];
        lamp.Color = TEnum<TAirenceColor>::FromKeyDef(iConfig->ReadString(prefix + QStringLiteral("Color"), QString()),
                                                      fallback.Color);
        lamp.Blink = iConfig->ReadOnOff(prefix + QStringLiteral("Blink"), fallback.Blink);
        lamp.BlinkSpeed = TEnum<TAirenceBlinkSpeed>::FromKeyDef(
            iConfig->ReadString(prefix + QStringLiteral("BlinkSpeed"), QString()), fallback.BlinkSpeed);
        lamp.BlinkColor = TEnum<TAirenceColor>::FromKeyDef(
            iConfig->ReadString(prefix + QStringLiteral("BlinkColor"), QString()), fallback.BlinkColor);
    }
    for (int sw = cAirenceSwitchMin; sw <= cAirenceSwitchMax; ++sw)
        for (const bool pressed : {true, false})
            SwitchCommands[std::size_t(sw - 1)][pressed] = iConfig->ReadString(SwitchKey(sw, pressed), QString());
}

// ---- the mapping ----

int AirenceCartwallPlayerOfSwitch(TAirenceCartwallButtons iLayout, int iSwitch)
{
    // Only the 24 lamp buttons can click a cart player; the fader contacts and the encoder lie
    // above them.
    if (iSwitch < 1 || iSwitch > cAirenceLampCount)
        return -1;
    // Within switches 1 to 16 the odd numbers are the "A" buttons and the even ones the "B"
    // buttons. Switches 17 to 24 belong to neither group.
    const bool odd = iSwitch % 2 == 1;
    const bool upper = iSwitch > 16;
    switch (iLayout) {
    case acbAButtons:
        // Integer division folds the odd switches onto players 1 to 8: switch 1 gives 0 + 1 = 1,
        // switch 15 gives 7 + 1 = 8.
        return !upper && odd ? iSwitch / 2 + 1 : -1;
    case acbBButtons:
        return !upper && !odd ? iSwitch / 2 : -1;
    case acbAandBButtonsVertical:
        if (upper)
            return iSwitch;
        // The "A" buttons take players 1 to 8 and the "B" buttons 9 to 16: switch 3 gives 2,
        // switch 2 gives 9 and switch 16 gives 16.
        return odd ? iSwitch / 2 + 1 : iSwitch / 2 + 8;
    case acbAandBButtonsHorizontal:
        return iSwitch;
    }
    return -1;
}

int AirenceLampOfCartwallPlayer(TAirenceCartwallButtons iLayout, int iPlayer, int iPlayerCount)
{
    // Players outside the configured number get no lamp, even where the layout would have one for
    // them.
    if (iPlayer < 1 || iPlayer > iPlayerCount)
        return -1;
    // Each case is the inverse of the same case in AirenceCartwallPlayerOfSwitch. Change them
    // together, or a button will click one player and show the state of another.
    switch (iLayout) {
    case acbAButtons:
        return iPlayer <= 8 ? 2 * iPlayer - 1 : -1;
    case acbBButtons:
        return iPlayer <= 8 ? 2 * iPlayer : -1;
    case acbAandBButtonsVertical:
        if (iPlayer <= 8)
            return 2 * iPlayer - 1;
        // Players 9 to 16 land on the even lamps: 9 gives 18 - 16 = 2, and 16 gives 32 - 16 = 16.
        if (iPlayer <= 16)
            return 2 * iPlayer - 16;
        return iPlayer <= 24 ? iPlayer : -1;
    case acbAandBButtonsHorizontal:
        return iPlayer <= 24 ? iPlayer : -1;
    }
    return -1;
}

QStringList AirenceSwitchCommands(const TAirenceRemoteConfigData& iConfig, const TPlayoutConfig& iPlayout,
                                  const TAirenceCartwallSetup& iCartwall, int iSwitch, bool iState,
                                  TAirenceFaderStatus& ioStatus)
{
    QStringList commands;
    // Checked first, because the switch number is used as an array index below.
    if (iSwitch < cAirenceSwitchMin || iSwitch > cAirenceSwitchMax)
        return commands;
    // The switch's own command goes in front of those for the players, for either state and for
    // any switch in range.
    if (const QString& own = iConfig.SwitchCommands[std::size_t(iSwitch - 1)][iState]; !own.isEmpty())
        commands.append(own);
    // Switches 27 to 38 are the contacts of the four USB channels, three per channel. The
    // encoder's number 39 is excluded because it would give a fifth channel, past the end of
    // ioStatus.
    if (iSwitch >= cAirenceSwitchUSB1FaderStart && iSwitch < cAirenceSwitchEncoderTurn) {
        // Switch 31, for example, is 4 past the first contact: 4 / 3 + 1 gives channel 2, and 4 %
        // 3 gives contact 1.
        const int channel = (iSwitch - cAirenceSwitchUSB1FaderStart) / 3 + 1;
        const int contact = (iSwitch - cAirenceSwitchUSB1FaderStart) % 3;
        auto& flags = ioStatus[std::size_t(channel - 1)];
        // Has to be read before the new state is stored, since the comparison of old and new
        // decides between start and stop.
        const bool wasStarted = flags[0];
        flags[std::size_t(contact)] = iState;
        const bool started = flags[0];
        // Several players may share a USB channel; each of them gets its own command, in the order
        // ForEach visits them. Players with channel 0 never match.
        iConfig.PlayerConfig.ForEach(iPlayout, [&](int iPlaylist, int iPlayer, const TAirencePlayerConfig& iPlayerConfig) {
            if (iPlayerConfig.USBChannel != channel)
                return;
            // Only a change of contact 0 starts or stops, so a repeated state gives nothing.
            // Contact 2 leaves flags[0] alone and therefore reaches the PFL branch, where each
            // report gives a command. Contact 1 is stored but gives no player command.
            if (started && !wasStarted)
                commands.append(PlayerText(iPlaylist, iPlayer, "START"));
            else if (!started && wasStarted)
                commands.append(PlayerText(iPlaylist, iPlayer,
                                           iPlayerConfig.Options.Contains(apoUsePause) ? "PAUSE/STOP" : "STOP"));
            else if (contact == 2 && iPlayerConfig.Options.Contains(apoPFL))
                commands.append(PlayerText(iPlaylist, iPlayer, iState ? "PFL ON" : "PFL OFF"));
        });
    } else if (iState && iCartwall.Enabled && iSwitch <= cAirenceLampCount) {
        // Reached on a press only, so that one push of a button makes one click. The layout may
        // still leave the switch without a player, which gives -1.
        if (const int player = AirenceCartwallPlayerOfSwitch(iCartwall.Buttons, iSwitch); player > 0)
            commands.append(QStringLiteral("CARTWALL %1 CLICK").arg(player));
    }
    return commands;
}

QString AirenceEncoderCommand(const TAirenceRemoteConfigData& iConfig, int iDirection, int iValue)
{
    // Any other direction, 0 included, gives an empty command.
    if (iDirection != 1 && iDirection != -1)
        return {};
    // Direction 1 picks index 1, the on command, and -1 picks index 0. The text is a copy, so
    // filling in "$VALUE" leaves the stored command as it was; every occurrence is replaced.
    QString command = iConfig.SwitchCommands[std::size_t(cAirenceSwitchEncoderTurn - 1)][iDirection == 1];
    return command.replace(QStringLiteral("$VALUE"), QString::number(iValue));
}

// ---- TAirenceRemote ----

KV_DEFINE_CLASS(TAirenceRemote, [](TClassInfoBuilder<TAirenceRemote>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("Airence")));
    b.Attribute(ClassCategoryAttribute(QStringLiteral("D&R")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("D&R AIRENCE")));
    // The console's callbacks post to this queue, which takes their handling off the library's
    // thread.
    b.Attribute(MessageQueueTypeAttribute(mqtThread));
    b.Attribute(ObservePlayoutAttribute(true));
    b.Field("fCartwallEnabled", &TAirenceRemote::fCartwallEnabled,
            PersistentOnOffAttribute(QStringLiteral("CartwallEnabled"), true));
    b.Field("fCartwallButtons", &TAirenceRemote::fCartwallButtons,
            PersistentEnumAttribute(QStringLiteral("CartwallButtons"), QStringLiteral("AButtons")));
    b.Field("fReadMode", &TAirenceRemote::fReadMode, PersistentIntegerAttribute(QStringLiteral("ReadMode"), 1000));
    b.Field("fEnableLogging", &TAirenceRemote::fEnableLogging,
            PersistentOnOffAttribute(QStringLiteral("EnableLogging"), false));
    b.Field("fLibrary", &TAirenceRemote::fLibrary,
            PersistentStringAttribute(QStringLiteral("Library"), QString::fromLatin1(cAirenceDefaultLibrary)));
    b.Implements<IAirenceRemote>();
})

TAirenceRemote::TAirenceRemote(IInstanceData* iInstance)
    : TBaseRemote(iInstance)
{
    RegisterAirenceEnumerationTables();
}

TAirenceRemote::~TAirenceRemote() = default;

const QStringList& TAirenceRemote::EntryPoints()
{
    // Load receives the whole list, including the five airenceGet names at the end, which are not
    // called here. The spelling must match the names passed to Function.
    static const QStringList names{
        QStringLiteral("airenceOpen"),
        QStringLiteral("airenceClose"),
        QStringLiteral("airenceSetLed"),
        QStringLiteral("airenceSetLedBlink"),
        QStringLiteral("airenceEnableLogging"),
        QStringLiteral("airenceSetReadMode"),
        QStringLiteral("airenceSetControlSignalChangeCB"),
        QStringLiteral("airenceClearControlSignalChangeCB"),
        QStringLiteral("airenceSetEncoderChangeCB"),
        QStringLiteral("airenceClearEncoderChangeCB"),
        QStringLiteral("airenceGetControlSignal"),
        QStringLiteral("airenceGetRawControlData"),
        QStringLiteral("airenceGetLibraryVersion"),
        QStringLiteral("airenceGetFirmwareVersion"),
        QStringLiteral("airenceGetLastError"),
    };
    return names;
}

TAirenceRemoteConfigData TAirenceRemote::GetConfigData() const
{
    return RunInRead([&] { return fConfigData; });
}

void TAirenceRemote::SetConfigData(const TAirenceRemoteConfigData& iValue)
{
    RunInUpdate([&] {
        // Without a difference nothing is marked. A real change leaves out the restart flag, as
        // switches and lamps look into fConfigData at each event and need no reopened device.
        if (fConfigData == iValue)
            return;
        fConfigData = iValue;
        MarkChanged(cAllChanges & ~cdConfigObjectRestart);
    });
}

void TAirenceRemote::RequireOpen() const
{
    // fDevice stays set after CloseDevice, so a loaded library alone does not mean an open device;
    // fOpen tells the two apart.
    if (!fOpen || !fDevice)
        throw EMessage(QStringLiteral("Airence: the device is not open"));
}

void TAirenceRemote::SetLED(int iNumber, TAirenceColor iColor)
{
    // The check and the library call share one read section. The exception from RequireOpen passes
    // on to the caller.
    RunInRead([&] {
        RequireOpen();
        fDevice->Function<airenceSetLed_t>("airenceSetLed")(iNumber, int(iColor));
    });
}

void TAirenceRemote::SetLEDBlink(int iNumber, TAirenceColor iOnColor, TAirenceColor iOffColor, TAirenceBlinkSpeed iSpeed)
{
    RunInRead([&] {
        RequireOpen();
        fDevice->Function<airenceSetLedBlink_t>("airenceSetLedBlink")(iNumber, int(iOnColor), int(iOffColor),
                                                                      int(iSpeed));
    });
}

TRef<IConfigValues> TAirenceRemote::DoGetConfig() const
{
    TRef<IConfigValues> config = TBaseRemote::DoGetConfig();
    // fPlayoutConfig goes along because the player settings are written for the players of that
    // playout.
    config->WriteValues(QString(), fConfigData.GetConfig(fPlayoutConfig).Get());
    return config;
}

void TAirenceRemote::DoSetConfig(const IConfigValues* iConfig)
{
    TBaseRemote::DoSetConfig(iConfig);
    fConfigData.SetConfig(iConfig, fPlayoutConfig);
}

void TAirenceRemote::DoTurnOn()
{
    TBaseRemote::DoTurnOn();
    fDevice = TDeviceLibrary::Load(fLibrary, EntryPoints());
    // A failed open throws while fOpen is still false, so a later CloseDevice makes no library
    // calls.
    if (const int result = fDevice->Function<airenceOpen_t>("airenceOpen")(); result != 0)
        throw EMessage(QStringLiteral("%1: error %2").arg(QStringLiteral("airenceOpen")).arg(result));
    // Set before the remaining set-up, because CloseDevice returns at once without it and the
    // catch block below could not undo the open.
    fOpen = true;
    try {
        // Filled in before the callbacks are registered, since the library may call from its own
        // thread as soon as it has them. The library keeps the pointer, so the member has to stay
        // in place until the callbacks are cleared.
        fCallbackInfo.Instance = Instance();
        fCallbackInfo.MessageHandle = GetMessageHandle();
        fDevice->Function<airenceEnableLogging_t>("airenceEnableLogging")(fEnableLogging ? 1 : 0);
        fDevice->Function<airenceSetReadMode_t>("airenceSetReadMode")(fReadMode);
        fDevice->Function<airenceSetControlSignalChangeCB_t>("airenceSetControlSignalChangeCB")(
            &AirenceControlSignalChanged, &fCallbackInfo);
        fDevice->Function<airenceSetEncoderChangeCB_t>("airenceSetEncoderChangeCB")(&AirenceEncoderChanged,
                                                                                    &fCallbackInfo);
        // Darkens all lamps at once, so the console starts from a known state.
        fDevice->Function<airenceSetLed_t>("airenceSetLed")(cAirenceLEDAll, int(acNone));
    } catch (...) {
        // Undoes the open when a later step throws, then passes the original exception on.
        CloseDevice();
        throw;
    }
}

void TAirenceRemote::DoTurnOff()
{
    TBaseRemote::DoTurnOff();
    CloseDevice();
}

void TAirenceRemote::CloseDevice()
{
    // Makes a second call harmless, for instance a turn-off after a failed turn-on.
    if (!fOpen)
        return;
    fOpen = false;
    // The lamps go dark while the device still accepts calls. The callbacks are then cleared
    // before the close, so that they are no longer registered when the device goes away.
    fDevice->Function<airenceSetLed_t>("airenceSetLed")(cAirenceLEDAll, int(acNone));
    fDevice->Function<airenceClearControlSignalChangeCB_t>("airenceClearControlSignalChangeCB")();
    fDevice->Function<airenceClearEncoderChangeCB_t>("airenceClearEncoderChangeCB")();
    fDevice->Function<airenceClose_t>("airenceClose")();
}

void TAirenceRemote::RunOnController(const QString& iCommand)
{
    if (iCommand.isEmpty())
        return;
    // A missing controller means the command is dropped without an error.
    if (IRemoteController* controller = Instance()->GetRemoteController())
        controller->ExecuteCommand(iCommand);
}

void TAirenceRemote::DoProcessMessage(const TMessageRec& iMessage)
{
    TBaseRemote::DoProcessMessage(iMessage);
    if (iMessage.MessageType == MSG_AIRENCE_CONTROLSIGNALCHANGE && iMessage.Data.size() >= 2) {
        QStringList commands;
        // An update section and not a read, because AirenceSwitchCommands writes the contact's new
        // state to fFaderStatus.
        RunInUpdate([&] {
            commands = AirenceSwitchCommands(fConfigData, fPlayoutConfig, {fCartwallEnabled, fCartwallButtons},
                                             iMessage.Data.at(0).toInt(), iMessage.Data.at(1).toBool(), fFaderStatus);
        });
        // Run after the update section has ended, so the commands do not execute under this
        // remote's lock.
        for (const QString& command : commands)
            RunOnController(command);
    } else if (iMessage.MessageType == MSG_AIRENCE_ENCODERCHANGE && iMessage.Data.size() >= 2) {
        // The encoder's command goes through the remote's own ExecuteCommand, unlike the switch
        // commands, which go to the controller.
        ExecuteCommand(AirenceEncoderCommand(GetConfigData(), iMessage.Data.at(0).toInt(), iMessage.Data.at(1).toInt()));
    }
}

void TAirenceRemote::DoCartwallPlayerStateChange(int iPlayer, TPlayerState iOldState, TPlayerState iNewState)
{
    TBaseRemote::DoCartwallPlayerStateChange(iPlayer, iOldState, iNewState);
    // Keeps the new state within CartwallLEDConfig, which has entries only up to psOffAir.
    if (int(iNewState) >= cAirencePlayerStateCount)
        return;
    RunInRead([&] {
        if (!fOpen || !fCartwallEnabled)
            return;
        // With the top-to-bottom layout, player 10 gives lamp 2 * 10 - 16 = 4. The test below
        // turns away the -1 for a player without a lamp.
        const int lamp = AirenceLampOfCartwallPlayer(fCartwallButtons, iPlayer, fPlayoutConfig.CartPlayerCount);
        if (lamp < 1 || lamp > cAirenceLampCount)
            return;
        // The lamp depends on the new state alone. A blinking entry alternates Color with
        // BlinkColor; a steady one uses Color only.
        const TAirenceColorConfig& entry = fConfigData.CartwallLEDConfig[iNewState];
        if (entry.Blink)
            fDevice->Function<airenceSetLedBlink_t>("airenceSetLedBlink")(lamp, int(entry.Color), int(entry.BlinkColor),
                                                                          int(entry.BlinkSpeed));
        else
            fDevice->Function<airenceSetLed_t>("airenceSetLed")(lamp, int(entry.Color));
    });
}
