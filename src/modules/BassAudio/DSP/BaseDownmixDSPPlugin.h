#pragma once

// The plug-ins that remap or mix channels through the engine's channel-mix
// effect: one channel mask per output channel of the worker (bit n - 1:
// input channel n goes into it; an output of several inputs takes their
// average). A new plug-in passes every channel through. A subclass sets
// the masks and marks cdDSPParameters inside an update: the running effect
// takes them when the update ends, without a restart.

#include "modules/BassAudio/DSP/BaseBassDSPPlugin.h"

#include <array>

using TInternalDownmixMatrix = std::array<quint32, cDownmixChannels>;

// The mask of 1-based channel number iChannel.
constexpr quint32 ChannelNumberToMask(int iChannel)
{
    return 1u << (iChannel - 1);
}

class TBaseDownmixDSPPlugin : public TBaseBassDSPPlugin
{
    KV_CLASS(TBaseDownmixDSPPlugin, TBaseBassDSPPlugin)

public:
    explicit TBaseDownmixDSPPlugin(IInstanceData* iInstance);

    // Under the read lock.
    TInternalDownmixMatrix GetMasks() const;

protected:
    ~TBaseDownmixDSPPlugin() override;

    // Sets the mix effect and applies the masks.
    void DoAttach() override;
    void DoDetach() override;
    void IncrementUpdateState() override;
    // Hands the masks to the running effect; a refusal is logged, not raised.
    void ApplyMatrix();

    TInternalDownmixMatrix fMatrix{};
};

class TLeftChannelOnlyDSPPlugin : public TBaseDownmixDSPPlugin,
                                  public virtual IStreamDSPPlugin,
                                  public TFileChainDSPPlugin
{
    KV_CLASS(TLeftChannelOnlyDSPPlugin, TBaseDownmixDSPPlugin)

public:
    explicit TLeftChannelOnlyDSPPlugin(IInstanceData* iInstance);

protected:
    ~TLeftChannelOnlyDSPPlugin() override;
};

class TRightChannelOnlyDSPPlugin : public TBaseDownmixDSPPlugin,
                                   public virtual IStreamDSPPlugin,
                                   public TFileChainDSPPlugin
{
    KV_CLASS(TRightChannelOnlyDSPPlugin, TBaseDownmixDSPPlugin)

public:
    explicit TRightChannelOnlyDSPPlugin(IInstanceData* iInstance);

protected:
    ~TRightChannelOnlyDSPPlugin() override;
};

class TStereoToMonoDSPPlugin : public TBaseDownmixDSPPlugin,
                               public virtual IStreamDSPPlugin,
                               public TFileChainDSPPlugin
{
    KV_CLASS(TStereoToMonoDSPPlugin, TBaseDownmixDSPPlugin)

public:
    explicit TStereoToMonoDSPPlugin(IInstanceData* iInstance);

protected:
    ~TStereoToMonoDSPPlugin() override;
};

// Its matrix is edited by the user and stored as the integer keys
// "Channel1" .. "Channel30" (the masks) after the base keys.
class TCustomDownmixDSPPlugin : public TBaseDownmixDSPPlugin,
                                public virtual IStreamDSPPlugin,
                                public TFileChainDSPPlugin,
                                public virtual ICustomDownmixDSPPlugin
{
    KV_CLASS(TCustomDownmixDSPPlugin, TBaseDownmixDSPPlugin)

public:
    explicit TCustomDownmixDSPPlugin(IInstanceData* iInstance);

    TDownmixMatrix GetMatrix() const override;
    void SetMatrix(const TDownmixMatrix& iValue) override;

protected:
    ~TCustomDownmixDSPPlugin() override;

    TRef<IConfigValues> DoGetConfig() const override;
    void DoSetConfig(const IConfigValues* iConfig) override;
};
