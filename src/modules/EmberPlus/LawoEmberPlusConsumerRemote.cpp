/*
 * Turns Boolean parameters received over Ember+ into player commands. The settings exist twice:
 * fConfigData is read and edited through RunInRead and RunInUpdate, and CaptureRunSettings copies
 * it to fRunConfig under fRunLock. HandleParameterReceived works from that copy and offers each
 * Boolean value to MapSourceState for every player with a source name, which matches the path,
 * updates the player's remembered state and executes commands only when that state changed.
 */
#include "modules/EmberPlus/LawoEmberPlusConsumerRemote.h"

#include "Classes/Config/ConfigStringList.h"
#include "Classes/Config/EnumSetConfig.h"
#include "Foundation/KestrovaAttributes.h"

KV_DEFINE_CLASS(TLawoEmberPlusConsumerRemote, [](TClassInfoBuilder<TLawoEmberPlusConsumerRemote>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("Lawo EmberPlusConsumer")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Ember+ Consumer (Lawo)")));
    b.Implements<ILawoEmberPlusConsumerRemote>();
})

// ---- the settings records ----

TRef<IConfigValues> TLawoEmberPlusConsumerPlayerConfig::GetConfig() const
{
    TRef<IConfigValues> config = MakeRef<TConfigStringList>();
    config->WriteString(QStringLiteral("SourceName"), SourceName);
    TEnumSetConfig<TLawoEmberPlusConsumerPlayerOptions>::ToConfigValues(config.Get(), Options, QString(), QString());
    return config;
}

void TLawoEmberPlusConsumerPlayerConfig::SetConfig(const IConfigValues* iConfig)
{
    SourceName = iConfig->ReadString(QStringLiteral("SourceName"), QString());
    // The options of a freshly built record are passed as defaults, not the current ones, so the
    // result of loading does not depend on what was set before.
    Options = TEnumSetConfig<TLawoEmberPlusConsumerPlayerOptions>::FromConfigValues(
        iConfig, TLawoEmberPlusConsumerPlayerConfig().Options, QString(), QString());
}

TRef<IConfigValues> TLawoEmberPlusConsumerRemoteConfigData::GetConfig(const TPlayoutConfig& iPlayout) const
{
    TRef<IConfigValues> config = MakeRef<TConfigStringList>();
    config->WriteString(QStringLiteral("ProductID"), ProductID);
    PlayerConfig.WriteConfig(config.Get(), iPlayout);
    return config;
}

void TLawoEmberPlusConsumerRemoteConfigData::SetConfig(const IConfigValues* iConfig, const TPlayoutConfig& iPlayout)
{
    ProductID = iConfig->ReadString(QStringLiteral("ProductID"), QString());
    PlayerConfig.ReadConfig(iConfig, iPlayout);
}

// ---- the remote ----

TLawoEmberPlusConsumerRemote::TLawoEmberPlusConsumerRemote(IInstanceData* iInstance)
    : TBaseEmberPlusConsumerRemote(iInstance)
{
}

TLawoEmberPlusConsumerRemote::~TLawoEmberPlusConsumerRemote() = default;

TLawoEmberPlusConsumerRemoteConfigData TLawoEmberPlusConsumerRemote::GetConfigData() const
{
    return RunInRead([&] { return fConfigData; });
}

void TLawoEmberPlusConsumerRemote::SetConfigData(const TLawoEmberPlusConsumerRemoteConfigData& iValue)
{
    RunInUpdate([&] {
        // Setting equal data returns before MarkChanged, so it reports no change.
        if (fConfigData == iValue)
            return;
        fConfigData = iValue;
        MarkChanged(cAllChanges);
    });
}

TRef<IConfigValues> TLawoEmberPlusConsumerRemote::DoGetConfig() const
{
    TRef<IConfigValues> config = TBaseEmberPlusConsumerRemote::DoGetConfig();
    config->WriteValues(QString(), fConfigData.GetConfig(fPlayoutConfig).Get());
    return config;
}

void TLawoEmberPlusConsumerRemote::DoSetConfig(const IConfigValues* iConfig)
{
    TBaseEmberPlusConsumerRemote::DoSetConfig(iConfig);
    fConfigData.SetConfig(iConfig, fPlayoutConfig);
}

void TLawoEmberPlusConsumerRemote::CaptureRunSettings()
{
    // The lock covers just the copy. Later edits to fConfigData do not reach the hooks until this
    // runs again.
    TBaseEmberPlusConsumerRemote::CaptureRunSettings();
    std::lock_guard lock(fRunLock);
    fRunConfig = fConfigData;
}

void TLawoEmberPlusConsumerRemote::HandleParameterReceived(TGlowTreeParameter* iParameter, GlowFieldFlags iFields,
                                                           bool iIsNew)
{
    TBaseEmberPlusConsumerRemote::HandleParameterReceived(iParameter, iFields, iIsNew);
    // A message may carry other fields without a value, and that must not count as a state. The
    // type test comes before BooleanValue is read.
    if ((iFields & GlowField::cValue) == 0 || iParameter->Value().ParameterType != GlowParameterType_Boolean)
        return;
    TLawoEmberPlusConsumerRemoteConfigData config;
    {
        // Copied out so that the commands below run without fRunLock held.
        std::lock_guard lock(fRunLock);
        config = fRunConfig;
    }
    if (config.ProductID.isEmpty())
        return;
    const QString path = iParameter->IdentifierPath();
    const bool value = iParameter->Value().BooleanValue;
    // Every player is offered the parameter, so one source can drive several players.
    config.PlayerConfig.ForEach(fPlayoutConfig, [&](int iPlaylist, int iPlayer,
                                                    const TLawoEmberPlusConsumerPlayerConfig& iPlayerConfig) {
        if (!iPlayerConfig.SourceName.isEmpty())
            MapSourceState(iPlaylist, iPlayer, config.ProductID, iPlayerConfig, path, value);
    });
}

void TLawoEmberPlusConsumerRemote::MapSourceState(int iPlaylist, int iPlayer, const QString& iProductID,
                                                  const TLawoEmberPlusConsumerPlayerConfig& iConfig,
                                                  const QString& iPath, bool iValue)
{
    // With product "Console" and source "Mic1" the fader path is
    // "Console/Sources/Mic1/States/Fader Result Start".
    const QString source = iProductID + QStringLiteral("/Sources/") + iConfig.SourceName;
    TSourceState& state = fPlayerSourceState.At(iPlaylist, iPlayer);
    // A copy, because state is a reference and is overwritten below.
    const TSourceState old = state;
    if (iPath == source + QStringLiteral("/States/Fader Result Start"))
        state.FaderOn = iValue;
    else if (iPath == source + QStringLiteral("/DSP/Input/Channel On"))
        state.ChannelOn = iValue;
    else if (iPath == source + QStringLiteral("/States/PFL1 active"))
        state.PFLOn = iValue;
    else
        return;
    if (state == old)
        return;
    // Indexes count from 0 and commands from 1: playlist 0, player 1 gives "PLAYER 1-2 START".
    const int playlist = iPlaylist + 1;
    const int player = iPlayer + 1;
    // Only the combination counts. With the fader on, switching the channel on starts the player;
    // the fader going off then stops it, and the channel going off after that sends nothing, as
    // the pair was already off.
    const bool wasOn = old.FaderOn && old.ChannelOn;
    const bool isOn = state.FaderOn && state.ChannelOn;
    if (wasOn != isOn) {
        if (isOn)
            ExecuteCommand(QStringLiteral("PLAYER %1-%2 START").arg(playlist).arg(player));
        else if (iConfig.Options.Contains(poUsePause))
            ExecuteCommand(QStringLiteral("PLAYER %1-%2 PAUSE/STOP").arg(playlist).arg(player));
        else
            ExecuteCommand(QStringLiteral("PLAYER %1-%2 STOP").arg(playlist).arg(player));
    }
    // Without poPFL the state is still remembered, but no command goes out.
    if (iConfig.Options.Contains(poPFL) && old.PFLOn != state.PFLOn)
        ExecuteCommand(QStringLiteral("PLAYER %1-%2 PFL %3").arg(playlist).arg(player).arg(state.PFLOn ? "ON" : "OFF"));
}
