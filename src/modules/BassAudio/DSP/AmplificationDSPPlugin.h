#pragma once

// Amplification by a fixed gain (live and file chains) and dynamic
// amplification, an automatic gain control (live chains only).

#include "modules/BassAudio/DSP/BaseBassFXDSPPlugin.h"

class TAmplificationDSPPlugin : public TBaseBassFXDSPPlugin,
                                public virtual IStreamDSPPlugin,
                                public TFileChainDSPPlugin
{
    KV_CLASS(TAmplificationDSPPlugin, TBaseBassFXDSPPlugin)

public:
    explicit TAmplificationDSPPlugin(IInstanceData* iInstance);

protected:
    ~TAmplificationDSPPlugin() override;

    void DefineParameters() override;
    // "Amplification - 6.00 dB".
    QString GetDefaultCaption() const override;
};

class TDynamicAmplificationDSPPlugin : public TBaseBassFXDSPPlugin, public virtual IStreamDSPPlugin
{
    KV_CLASS(TDynamicAmplificationDSPPlugin, TBaseBassFXDSPPlugin)

public:
    explicit TDynamicAmplificationDSPPlugin(IInstanceData* iInstance);

    // pcHandleStream only.
    TDSPPluginCapabilities GetCapabilities() const override;

protected:
    ~TDynamicAmplificationDSPPlugin() override;

    void DefineParameters() override;
};
