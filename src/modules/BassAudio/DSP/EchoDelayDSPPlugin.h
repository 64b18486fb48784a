#pragma once

// Echo or plain delay (live and file chains): dry and wet mix, feedback,
// delay in seconds and the stereo link (the feedback of each channel of a
// pair goes into the other).

#include "modules/BassAudio/DSP/BaseBassFXDSPPlugin.h"

class TEchoDelayDSPPlugin : public TBaseBassFXDSPPlugin,
                            public virtual IStreamDSPPlugin,
                            public TFileChainDSPPlugin
{
    KV_CLASS(TEchoDelayDSPPlugin, TBaseBassFXDSPPlugin)

public:
    explicit TEchoDelayDSPPlugin(IInstanceData* iInstance);

protected:
    ~TEchoDelayDSPPlugin() override;

    void DefineParameters() override;
};
