#pragma once

// TBassVirtualMixer: the playback sink of one audio routing node. It owns a
// decoding mixer with one stereo pair per region and splits each region to
// the playback device the routing assigns to that region; on every routing
// change it rebinds, keeping devices that stay assigned open throughout.
// A region whose device plays on another output than the first bound one
// (a second sound card, another clock) is resampled to the first one's
// clock, steered by its buffer's fill. Regions no device takes stay silent; when no region is bound at all, the
// mixer runs silently through the engine's no-audio sink, so its sources
// keep their time. A listening (PFL) node that the routing gives no device
// is such a mixer by design: no error, but a warning in the system log
// when something starts playing on it.
//
// Served on the shared "Default" dispatch queue.

#include "modules/BassAudio/AudioEngineIntf.h"
#include "modules/BassAudio/Mixers/BassMixer.h"

#include <QList>
#include <QString>

class IPlaybackAudioRouting;
class IPlaybackDevice;

class TBassVirtualMixer : public TBassMixer, public virtual IPlaybackSink
{
    KV_CLASS(TBassVirtualMixer, TBassMixer)

public:
    // iActiveRegionCount: the instance's active regions; a node with regions
    // gets one more (region 0, the main programme). Raises Exception "Unknown
    // audio routing node ID: %s" for a node iRouting does not have, and
    // EBassAudio when the mixer cannot be made.
    TBassVirtualMixer(IInstanceData* iInstance, TRef<IPlaybackAudioRouting> iRouting, int iActiveRegionCount,
                      const QString& iRoutingID);

    // True when a bound region's device is muted.
    bool IsMuted() const override;
    QString GetRoutingID() const { return fRoutingID; }

protected:
    // Frees the mixer; the layer frees its splitters with it.
    ~TBassVirtualMixer() override;

    void AfterConstruction() override;
    void BeforeDestroy() override;
    void DoProcessMessage(const TMessageRec& iMessage) override;
    void DoIncActiveSourceCount(int iIncrement) override;
    void DoDecActiveSourceCount(int iIncrement) override;

private:
    struct TRegionInfo
    {
        TRef<IPlaybackDevice> Device;
        TRef<IAudioSink> Sink;
        TBassHandle Splitter = 0;
    };

    // Rebinds the regions when any region's device changed.
    void UpdateDevices();
    // Region iRegion to its device; oWholeMixer when the device took every
    // region at once. Raises when the region cannot be bound.
    void BindRegion(int iRegion, const TRef<IPlaybackDevice>& iDevice, bool& oWholeMixer);
    void UnbindRegion(TRegionInfo& ioRegion);

    TRef<IPlaybackAudioRouting> fRouting;
    QString fRoutingID;
    const int fChannelsPerRegion = 2;
    QList<TRegionInfo> fCurrentDevices;
    TRef<IAudioSink> fNoAudioSink;
    TBassHandle fNoAudioSplitter = 0;
    // The output that pulls the first bound region (kNoOutput: none, or
    // one no output pulls; 0: no region bound yet).
    static constexpr TBassHandle kNoOutput = ~TBassHandle(0);
    TBassHandle fMainOutput = 0;
    bool fBound = false;
    // Of the routing node, read once: a listening node and its caption.
    bool fListening = false;
    QString fReadablePath;
};
