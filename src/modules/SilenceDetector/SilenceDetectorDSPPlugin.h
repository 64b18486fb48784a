#pragma once

// A live-chain plug-in that watches for silence without changing the
// audio: when no sample of the processed channels reaches the threshold
// for the set duration it runs "Actions on Silence" once, and when a
// sample reaches it again "Actions on Recovery" once. The state machine
// runs on the render path (DSPEffects.h); its transitions reach the
// plug-in as MSG_SILENCE_ALARM and MSG_SILENCE_OK on the "Default" dispatch
// thread, where the lists start asynchronously (a copy each on a thread of
// its own), so no action runs on the mixing thread.
//
// Every start watches afresh (not silent); a stop reports nothing, so a
// change of threshold or duration, which restarts the plug-in, runs no
// recovery and alarms again after the full duration. A threshold of -200
// dBFS or lower counts every sample as signal.

#include "modules/BassAudio/DSP/BaseBassDSPPlugin.h"

class TSilenceDetectorDSPPlugin : public TBaseBassDSPPlugin,
                                  public virtual IStreamDSPPlugin,
                                  public virtual ISilenceDetectorDSPPlugin
{
    KV_CLASS(TSilenceDetectorDSPPlugin, TBaseBassDSPPlugin)

public:
    explicit TSilenceDetectorDSPPlugin(IInstanceData* iInstance);

    // pcHandleStream only.
    TDSPPluginCapabilities GetCapabilities() const override;

    qint32 GetThreshold() const override;
    void SetThreshold(qint32 iValue) override;
    double GetDuration() const override;
    void SetDuration(double iValue) override;
    TRef<IActionList> GetSilenceActions() const override;
    TRef<IActionList> GetRecoveryActions() const override;

protected:
    ~TSilenceDetectorDSPPlugin() override;

    void SetMutex(TRef<IMutex> iMutex) override;
    // Raises EMessage "Module not found" without the silence detector module.
    void DoAttach() override;
    void DoDetach() override;
    void PollEffect(TDSPEffect* iEffect) override;
    void DoProcessMessage(const TMessageRec& iMessage) override;

private:
    qint32 fThreshold = -20;
    double fDuration = 10.0;
    TRef<IActionList> fSilenceActions;
    TRef<IActionList> fRecoveryActions;
};
