#pragma once

// TLawoEmberPlusConsumerRemote ("Lawo EmberPlusConsumer"): the Ember+
// consumer remote for Lawo consoles. Besides the rules, the fader start,
// channel-on and PFL states of the console sources tied to players start,
// stop and pre-listen those players: a source whose fader start and
// channel are both on starts its player, either going off pauses or stops
// it, and its PFL switches the player's PFL when the player's options ask
// for it. The remembered source states belong to the remote object: they
// survive reconnections and switching off and on, so only a change against
// them sends a command, and a source already on when the console is first
// read starts its player.

#include "modules/EmberPlus/EmberPlusConsumerRemote.h"

class TLawoEmberPlusConsumerRemote final : public TBaseEmberPlusConsumerRemote,
                                           public virtual ILawoEmberPlusConsumerRemote
{
    KV_CLASS(TLawoEmberPlusConsumerRemote, TBaseEmberPlusConsumerRemote)

public:
    explicit TLawoEmberPlusConsumerRemote(IInstanceData* iInstance);

    TLawoEmberPlusConsumerRemoteConfigData GetConfigData() const override;
    void SetConfigData(const TLawoEmberPlusConsumerRemoteConfigData& iValue) override;

protected:
    ~TLawoEmberPlusConsumerRemote() override;

    TRef<IConfigValues> DoGetConfig() const override;
    void DoSetConfig(const IConfigValues* iConfig) override;
    void CaptureRunSettings() override;
    void HandleParameterReceived(TGlowTreeParameter* iParameter, GlowFieldFlags iFields, bool iIsNew) override;

private:
    struct TSourceState
    {
        bool FaderOn = false;
        bool ChannelOn = false;
        bool PFLOn = false;

        friend bool operator==(const TSourceState&, const TSourceState&) = default;
    };

    // The first of the source's three paths that equals iPath updates its
    // state; a change sends the player's commands.
    void MapSourceState(int iPlaylist, int iPlayer, const QString& iProductID,
                        const TLawoEmberPlusConsumerPlayerConfig& iConfig, const QString& iPath, bool iValue);

    TLawoEmberPlusConsumerRemoteConfigData fConfigData;
    // The copy the link's hooks use, taken when the remote is turned on.
    std::mutex fRunLock;
    TLawoEmberPlusConsumerRemoteConfigData fRunConfig;
    // Only the link's hooks touch it (one link at a time, under its lock).
    TPlayerConfigArray<TSourceState> fPlayerSourceState;
};
