#pragma once

// TSlaveAudioSource gives a fixed duration to a source whose own length is
// unknown or endless (a network stream, a live input). Its own clock (that
// of TSilenceAudioSource) decides the position, markers, cue data, fade end
// and end of file; the slave follows it: it is attached, started, paused,
// stopped and faded with the wrapper and takes over its volume,
// amplification, options (without asoLoop) and, when it is cueable, its
// position. The wrapper shows the slave's levels and dynamic titles, and
// the slave's own end of file ends the wrapper. Locks: the wrapper's, then
// the slave's; the slave reaches the wrapper only through messages.

#include "Playlist/Sources/SilenceAudioSource.h"

class TSlaveAudioSource : public TSilenceAudioSource
{
    KV_CLASS(TSlaveAudioSource, TSilenceAudioSource)

public:
    // With iDisableLoggingAndActionLists the wrapper never logs nor runs
    // actions itself: the slave, given the options, does it for the item.
    TSlaveAudioSource(IInstanceData* iInstance, TRef<IPlaylistItem> iItem, double iDuration,
                      TRef<IAudioSource> iSlave, bool iDisableLoggingAndActionLists);

    // Cueable, with the slave's dynamic titles.
    TAudioSourceCapabilities GetCapabilities() const override;
    IAudioSource* Slave() const { return fSlaveSource.Get(); }

protected:
    ~TSlaveAudioSource() override = default;

    void AfterConstruction() override;
    void BeforeDestroy() override;
    // Also: the slave's end of file ends the wrapper.
    void DoProcessMessage(const TMessageRec& iMessage) override;
    void DoAttach(IAudioSink* iSink) override;
    void DoDetach(IAudioSink* iSink) override;
    void DoStart() override;
    void DoPause() override;
    void DoStop() override;
    void DoFadeOut(double iDuration) override;
    void DoSetVolume(double iValue) override;
    void DoSetAmplification(double iValue) override;
    void DoSetOptions(TAudioSourceOptions iValue) override;
    void DoSetPosition(double iValue) override;
    QString DoGetDynamicTitle() const override;
    // The slave stops first.
    void EndOfFile() override;
    void EndOfFade() override;

private:
    // The slave's Stop, then iEnd; iEnd runs also when the slave fails.
    template <class F>
    void StopSlaveThen(F&& iEnd);

    TRef<IAudioSource> fSlaveSource;
    bool fDisableLoggingAndActionLists;
};
