/*
 * Turns incoming MIDI messages of the mixer into player and cart commands, and loads and saves the
 * assignments this needs. A message enters through DoMidiMessage, which lets
 * RodecasterMidiCommands update the tracked fader state and collect the commands, then executes
 * them and tells the observers. The tracked state is separate from the stored default: the default
 * overwrites it at switch-on and, while the remote is not running, whenever the configuration is
 * set. The model classes at the end add just their registration.
 */
#include "modules/Rodecaster/RodecasterRemote.h"

#include "Classes/Config/ConfigStringList.h"
#include "Classes/Config/EnumSetConfig.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Foundation/KestrovaAttributes.h"
#include "modules/Rodecaster/RodecasterEnumerationTables.h"

namespace {

constexpr int cFaderLevel = 15;
constexpr int cMute = 27;
constexpr int cPFL = 24;
// A MIDI control change has status 176 plus the zero-based channel, so 176 to 183 are channels 1
// to 8 and 191 is channel 16.
constexpr int cFirstFaderStatus = 176;
constexpr int cLastFaderStatus = 183;
constexpr int cPadStatus = 191;
constexpr int cPadOn = 127;

// Fader 3 and "Mute" give "Fader_3_DefaultMute". The keys are part of the saved format, so
// changing them loses stored defaults.
QString DefaultKey(int iFader, const char* iWhat)
{
    return QStringLiteral("Fader_%1_Default%2").arg(iFader).arg(QLatin1String(iWhat));
}

bool IsTrackedFader(int iChannel)
{
    return iChannel >= 1 && iChannel <= cRodecasterTrackedFaders;
}

} // namespace

// ---- the records ----

TRef<IConfigValues> TRodecasterProRemotePlayerConfig::GetConfig() const
{
    RegisterRodecasterEnumerationTables();
    TRef<IConfigValues> config = MakeRef<TConfigStringList>();
    config->WriteInteger(QStringLiteral("Fader"), Fader);
    TEnumSetConfig<TRodecasterPlayerOptions>::ToConfigValues(config.Get(), Options, QString(), QString());
    return config;
}

void TRodecasterProRemotePlayerConfig::SetConfig(const IConfigValues* iConfig)
{
    RegisterRodecasterEnumerationTables();
    // A missing fader reads as 0, so the player ends up unassigned instead of keeping its earlier
    // fader.
    Fader = iConfig->ReadInteger(QStringLiteral("Fader"), 0);
    // The default comes from a fresh record, not from the current Options, so an earlier setting
    // does not leak into the loaded one.
    Options = TEnumSetConfig<TRodecasterPlayerOptions>::FromConfigValues(
        iConfig, TRodecasterProRemotePlayerConfig().Options, QString(), QString());
}

TRef<IConfigValues> TRodecasterProRemoteCartwallConfig::GetConfig() const
{
    TRef<IConfigValues> config = MakeRef<TConfigStringList>();
    config->WriteInteger(QStringLiteral("Fader"), Fader);
    return config;
}

void TRodecasterProRemoteCartwallConfig::SetConfig(const IConfigValues* iConfig)
{
    Fader = iConfig->ReadInteger(QStringLiteral("Fader"), 0);
}

TRef<IConfigValues> TRodecasterProRemoteConfigData::GetConfig(const TPlayoutConfig& iPlayout) const
{
    TRef<IConfigValues> config = MakeRef<TConfigStringList>();
    PlayerConfig.WriteConfig(config.Get(), iPlayout);
    config->WriteValues(QStringLiteral("Cartwall"), CartwallConfig.GetConfig().Get());
    for (int fader = 1; fader <= cRodecasterTrackedFaders; ++fader) {
        config->WriteOnOff(DefaultKey(fader, "Mute"), DefaultFaderState[std::size_t(fader - 1)].Mute);
        config->WriteOnOff(DefaultKey(fader, "PFL"), DefaultFaderState[std::size_t(fader - 1)].PFL);
    }
    return config;
}

void TRodecasterProRemoteConfigData::SetConfig(const IConfigValues* iConfig, const TPlayoutConfig& iPlayout)
{
    PlayerConfig.ReadConfig(iConfig, iPlayout);
    CartwallConfig.SetConfig(iConfig->ReadValues(QStringLiteral("Cartwall")).Get());
    for (int fader = 1; fader <= cRodecasterTrackedFaders; ++fader) {
        TRodecasterFaderState& state = DefaultFaderState[std::size_t(fader - 1)];
        state.Mute = iConfig->ReadOnOff(DefaultKey(fader, "Mute"), state.Mute);
        state.PFL = iConfig->ReadOnOff(DefaultKey(fader, "PFL"), state.PFL);
    }
}

// ---- the mapping ----

QStringList RodecasterMidiCommands(int iStatus, int iData1, int iData2, const TRodecasterProRemoteConfigData& iConfig,
                                   const TPlayoutConfig& iPlayout, TRodecasterFaderStateArray& ioState,
                                   bool& oFaderMessage)
{
    // Cleared first, because a pad message and a foreign status both return early.
    oFaderMessage = false;
    QStringList commands;
    if (iStatus == cPadStatus) {
        // Pad controls count from 0: control 4 with value 127 gives "CARTWALL 5 START", and with
        // any other value "CARTWALL 5 STOP".
        commands.append(QStringLiteral("CARTWALL %1 %2")
                            .arg(iData1 + 1)
                            .arg(iData2 == cPadOn ? QStringLiteral("START") : QStringLiteral("STOP")));
        return commands;
    }
    if (iStatus < cFirstFaderStatus || iStatus > cLastFaderStatus)
        return commands;
    oFaderMessage = true;
    // Status 178 is fader 3 and uses element 2; the range check above keeps the index within 0 to
    // 7.
    const int fader = iStatus - cFirstFaderStatus + 1;
    TRodecasterFaderState& state = ioState[std::size_t(fader - 1)];
    // The commands depend on what changed, so the state before the message is kept for comparison.
    // Mute and PFL flip only on value 1; any other value leaves them alone.
    const TRodecasterFaderState old = state;
    if (iData1 == cFaderLevel)
        state.Level = quint8(iData2);
    else if (iData1 == cMute && iData2 == 1)
        state.Mute = !state.Mute;
    else if (iData1 == cPFL && iData2 == 1)
        state.PFL = !state.PFL;
    // Several players may share a fader, and each one gets its own commands. A player without a
    // fader has 0 and never matches, since fader is at least 1.
    iConfig.PlayerConfig.ForEach(iPlayout, [&](int iPlaylist, int iPlayer,
                                               const TRodecasterProRemotePlayerConfig& iPlayerConfig) {
        if (iPlayerConfig.Fader != fader)
            return;
        const QString player = QStringLiteral("PLAYER %1-%2 ").arg(iPlaylist + 1).arg(iPlayer + 1);
        // Only a crossing between open and closed counts. With mute off, level 0 to 40 gives START
        // and 40 to 90 gives nothing; a mute press at 90 closes the channel and stops the player.
        if (state.IsOpen() && !old.IsOpen())
            commands.append(player + QStringLiteral("START"));
        else if (!state.IsOpen() && old.IsOpen())
            commands.append(player + (iPlayerConfig.Options.Contains(rpoUsePause) ? QStringLiteral("PAUSE/STOP")
                                                                                  : QStringLiteral("STOP")));
        if (state.PFL && !old.PFL)
            commands.append(player + QStringLiteral("PFL ON"));
        else if (!state.PFL && old.PFL)
            commands.append(player + QStringLiteral("PFL OFF"));
    });
    return commands;
}

// ---- TBaseRodecasterRemote ----

KV_DEFINE_CLASS(TBaseRodecasterRemote, [](TClassInfoBuilder<TBaseRodecasterRemote>& b) {
    // No class ID is registered here: the fader and pad counts are left to the models, so this
    // class cannot be created itself.
    b.Attribute(ClassCategoryAttribute(QStringLiteral("RODE")));
    b.Implements<IRodecasterRemote>();
})

TBaseRodecasterRemote::TBaseRodecasterRemote(IInstanceData* iInstance)
    : TBaseMidiInputRemote(iInstance)
{
    fFaderState = fConfigData.DefaultFaderState;
}

TBaseRodecasterRemote::~TBaseRodecasterRemote() = default;

TRodecasterProRemoteConfigData TBaseRodecasterRemote::GetConfigData() const
{
    return RunInRead([&] { return fConfigData; });
}

void TBaseRodecasterRemote::SetConfigData(const TRodecasterProRemoteConfigData& iValue)
{
    RunInUpdate([&] {
        // Equal data does not mark the object as changed, but the reset below still runs and so
        // drops corrections made to a stopped remote.
        if (!(fConfigData == iValue)) {
            fConfigData = iValue;
            MarkChanged(1);
        }
        ResetToDefaultUnlessRunning();
    });
}

void TBaseRodecasterRemote::ResetToDefaultUnlessRunning()
{
    // While running, the tracked copy must survive a new configuration: the device reports key
    // presses, not states, so a reset would put the copy out of step.
    if (!(GetEnabled() && GetActive()))
        fFaderState = fConfigData.DefaultFaderState;
}

TRodecasterFaderStateArray TBaseRodecasterRemote::GetFaderState() const
{
    return RunInRead([&] { return fFaderState; });
}

void TBaseRodecasterRemote::SetFaderStateMute(int iChannel, bool iValue)
{
    if (!IsTrackedFader(iChannel))
        return;
    // Only the tracked copy changes. The observers are told after the update block has ended, even
    // when the value was already set.
    RunInUpdate([&] { fFaderState[std::size_t(iChannel - 1)].Mute = iValue; });
    NotifyObservers(MSG_RODECASTER_FADERSTATE_CHANGE, TRef<IInterface>());
}

void TBaseRodecasterRemote::SetFaderStatePFL(int iChannel, bool iValue)
{
    if (!IsTrackedFader(iChannel))
        return;
    RunInUpdate([&] { fFaderState[std::size_t(iChannel - 1)].PFL = iValue; });
    NotifyObservers(MSG_RODECASTER_FADERSTATE_CHANGE, TRef<IInterface>());
}

TRef<IConfigValues> TBaseRodecasterRemote::DoGetConfig() const
{
    TRef<IConfigValues> config = TBaseMidiInputRemote::DoGetConfig();
    config->WriteValues(QString(), fConfigData.GetConfig(fPlayoutConfig).Get());
    return config;
}

void TBaseRodecasterRemote::DoSetConfig(const IConfigValues* iConfig)
{
    TBaseMidiInputRemote::DoSetConfig(iConfig);
    fConfigData.SetConfig(iConfig, fPlayoutConfig);
    ResetToDefaultUnlessRunning();
}

void TBaseRodecasterRemote::DoTurnOn()
{
    TBaseMidiInputRemote::DoTurnOn();
    // What was tracked in an earlier session is dropped, because presses made while the remote was
    // off may have gone unnoticed.
    fFaderState = fConfigData.DefaultFaderState;
}

void TBaseRodecasterRemote::DoMidiMessage(int iStatus, int iData1, int iData2)
{
    TBaseMidiInputRemote::DoMidiMessage(iStatus, iData1, iData2);
    bool faderMessage = false;
    QStringList commands;
    // The mapping changes fFaderState and reads the configuration, so it runs inside the update;
    // the commands are only collected there and executed after it has ended.
    RunInUpdate([&] {
        commands =
            RodecasterMidiCommands(iStatus, iData1, iData2, fConfigData, fPlayoutConfig, fFaderState, faderMessage);
    });
    for (const QString& command : commands)
        ExecuteCommand(command);
    if (faderMessage)
        NotifyObservers(MSG_RODECASTER_FADERSTATE_CHANGE, TRef<IInterface>());
}

// ---- the models ----

KV_DEFINE_CLASS(TRodecasterProRemote, [](TClassInfoBuilder<TRodecasterProRemote>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("RodecasterPro")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("RODECaster Pro")));
    b.Implements<IRodecasterProRemote>();
})

KV_DEFINE_CLASS(TRodecasterPro2Remote, [](TClassInfoBuilder<TRodecasterPro2Remote>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("RodecasterPro2")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("RODECaster Pro II")));
    b.Implements<IRodecasterPro2Remote>();
})

KV_DEFINE_CLASS(TRodecasterDuoRemote, [](TClassInfoBuilder<TRodecasterDuoRemote>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("RodecasterDuo")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("RODECaster Duo")));
    b.Implements<IRodecasterDuoRemote>();
})
