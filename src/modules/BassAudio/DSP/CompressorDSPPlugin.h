#pragma once

// Two peak compressors: the simple one (threshold as a linear level,
// attack, release; the level above the threshold is brought down to it)
// and the advanced one (output gain, threshold in dB, ratio, attack,
// release).

#include "modules/BassAudio/DSP/BaseBassFXDSPPlugin.h"

class TCompressorDSPPlugin : public TBaseBassFXDSPPlugin,
                             public virtual IStreamDSPPlugin,
                             public TFileChainDSPPlugin
{
    KV_CLASS(TCompressorDSPPlugin, TBaseBassFXDSPPlugin)

public:
    explicit TCompressorDSPPlugin(IInstanceData* iInstance);

protected:
    ~TCompressorDSPPlugin() override;

    void DefineParameters() override;
};

class TAdvancedCompressorDSPPlugin : public TBaseBassFXDSPPlugin,
                                     public virtual IStreamDSPPlugin,
                                     public TFileChainDSPPlugin
{
    KV_CLASS(TAdvancedCompressorDSPPlugin, TBaseBassFXDSPPlugin)

public:
    explicit TAdvancedCompressorDSPPlugin(IInstanceData* iInstance);

protected:
    ~TAdvancedCompressorDSPPlugin() override;

    void DefineParameters() override;
};
