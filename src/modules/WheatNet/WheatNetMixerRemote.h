#pragma once

// TWheatNetMixerRemote ("WheatNetMixer"): a WheatNet-IP mixing surface. On
// every connect it subscribes the on and cue state of the inputs that have
// commands; an "<INPUT_EVENT:n|ON:1>" (or CUE, or 0) runs the input's
// command through the instance's remote controller, on the read thread.
// Lines that do not match and inputs outside 1..64 are ignored.

#include "modules/WheatNet/BaseWheatNetRemote.h"
#include "modules/WheatNet/WheatNetRemoteIntf.h"

#include <mutex>

class TWheatNetMixerRemote final : public TBaseWheatNetRemote, public virtual IWheatNetMixerRemote
{
    KV_CLASS(TWheatNetMixerRemote, TBaseWheatNetRemote)

public:
    explicit TWheatNetMixerRemote(IInstanceData* iInstance);

    TWheatNetMixerRemoteConfigData GetConfigData() const override;
    void SetConfigData(const TWheatNetMixerRemoteConfigData& iValue) override;

    // The subscription lines for iConfig, in the order they go out.
    static QStringList SubscriptionLines(const TWheatNetMixerRemoteConfigData& iConfig);
    // The command of one line from the surface; empty for none. An input
    // beyond 32 bits sets oWarning (for the log).
    static QString CommandForLine(const QString& iLine, const TWheatNetMixerRemoteConfigData& iConfig,
                                  QString* oWarning = nullptr);

protected:
    ~TWheatNetMixerRemote() override;

    void SetDefaults() override;
    TRef<IConfigValues> DoGetConfig() const override;
    void DoSetConfig(const IConfigValues* iConfig) override;
    void CaptureRunSettings() override;
    void DoAfterConnect(TBaseSimpleTCPClient* iSender) override;
    void DoReceive(TBaseSimpleTCPClient* iSender) override;

private:
    TWheatNetMixerRemoteConfigData fConfigData;
    mutable std::mutex fRunLock;
    TWheatNetMixerRemoteConfigData fRunConfig;
};
