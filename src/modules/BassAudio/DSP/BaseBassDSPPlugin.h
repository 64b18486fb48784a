#pragma once

// The base of every DSP plug-in: attachment to a channel of the audio
// layer, the worker that runs the plug-in's effect over the selected
// channels ("Channels": 1-based numbers split at blanks and commas;
// invalid ones are skipped, none valid means all), on and off, and level
// meters before and after; the offline pre-pass is the file-chain side's.
//
// States: detached (no channel); attached and idle (a channel, but not
// both enabled and active); processing: the worker's DSP procedure sits on
// the channel and the subclass's DoAttach has run. Attach, the switches
// and a restart after a configuration change run under the plug-in's
// update lock; the render path takes no lock (DSPWorker.h).
//
// Every block that comes out of the effect not finite bypasses the plug-in
// from then on; the watcher thread logs it once ("DSPWatcher.h").

#include "Classes/Config/ConfigObject.h"
#include "modules/BassAudio/DSP/DSPPluginIntf.h"

#include <memory>
#include <vector>

class TDSPEffect;
class TDSPWorker;

// The chains a plug-in may sit in are the interfaces its own class takes:
// IStreamDSPPlugin for live chains, IFileDSPPlugin (through
// TFileChainDSPPlugin when it needs no pre-pass) for file chains. The base
// takes neither, so a query never finds a chain kind the class is not for.
class TBaseBassDSPPlugin : public TConfigObject, public virtual IDSPPlugin
{
    KV_CLASS(TBaseBassDSPPlugin, TConfigObject)

public:
    explicit TBaseBassDSPPlugin(IInstanceData* iInstance);

    bool GetEnabled() const override { return TConfigObject::GetEnabled(); }
    void SetEnabled(bool iValue) override { TConfigObject::SetEnabled(iValue); }

    // pcHandleFile and pcHandleStream.
    TDSPPluginCapabilities GetCapabilities() const override;
    void Attach(TBassHandle iChannel, qint32 iPriority) override;
    void Detach() override;
    TRef<ILevelInfo> GetLevelBefore() const override;
    TRef<ILevelInfo> GetLevelAfter() const override;

    // Rebuilds the subclass's processing on the running worker (DoDetach,
    // DoAttach) without touching the DSP procedure.
    void Reattach();

    TBassHandle GetAttachedChannel() const;
    qint32 GetAttachedPriority() const;
    bool IsProcessing() const;
    // The channels processed, 0-based, in order; empty while not processing.
    std::vector<int> GetProcessedChannels() const;
    // The effect's last parameter row; empty without an effect.
    QList<quint32> GetEffectParameters() const;

protected:
    ~TBaseBassDSPPlugin() override;

    void DoTurnOn() override;
    void DoTurnOff() override;

    // Set up and tear down the subclass's processing on the worker; run
    // with the worker alive and the lock held. Nothing here.
    virtual void DoAttach();
    virtual void DoDetach();

    // For the subclasses, while processing: the worker's format and its
    // effect slot (SetEffect raises EBassAudio "BASS_ChannelSetFX" when
    // there is no worker or iEffect is empty).
    int WorkerRate() const;
    int WorkerChannels() const;
    qint64 WorkerPosition() const;
    void SetEffect(std::unique_ptr<TDSPEffect> iEffect);
    void RemoveEffect();
    TDSPEffect* Effect() const;
    // Called by the watcher thread while processing, with nothing locked:
    // subclasses pass on what their effect found. Must not take the lock.
    virtual void PollEffect(TDSPEffect* iEffect);

private:
    void StartProcessing();
    void StopProcessing();
    // The watcher's poll of this plug-in; while it is registered the
    // worker's effect stays as it is.
    void StartWatch();
    void StopWatch();

    QString fChannels;
    TBassHandle fAttachedChannel = 0;
    qint32 fAttachedPriority = 0;
    TBassHandle fAttachedChannelDSP = 0;
    std::unique_ptr<TDSPWorker> fWorker;
    bool fIsTurnedOn = false;
    int fWatch = 0;
};

// The file-chain side of a plug-in that needs no pre-pass.
class TFileChainDSPPlugin : public virtual IFileDSPPlugin
{
public:
    // Nothing here.
    void Preprocess(TBassHandle iChannel, IProgressIndicator* iProgress) override;

protected:
    ~TFileChainDSPPlugin() override = default;
};
