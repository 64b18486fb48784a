#pragma once

// Sinks over mixers of the audio library. TBassMixer wraps a mixer someone
// else created and frees (a device's main mixer, a private mixer) and counts
// the sources playing on it; TBassMixerWithParent passes its count and mute
// state on to a parent sink, so every level of a chain (slave, logical
// device, physical device) reports MSG_MIXER_ACTIVE and MSG_MIXER_INACTIVE;
// TBassSlaveMixer mixes straight into its parent's mixer and keeps a device
// access alive for as long as it lives.
//
// Lock order: a child sink's lock before its parent's.

#include "Classes/Objects/UpdateObject.h"
#include "modules/BassAudio/Devices/AudioSinkIntf.h"
#include "modules/BassAudio/BassHandle.h"

class TBassMixer : public TUpdateObject, public virtual IAudioSink
{
    KV_CLASS(TBassMixer, TUpdateObject)

public:
    // Reads the mixer's format once; a mixer whose format cannot be read
    // counts 0 channels at 0 Hz.
    TBassMixer(IInstanceData* iInstance, TBassHandle iChannel, int iRegionCount);

    int GetChannelCount() const override { return fChannelCount; }
    int GetSamplerate() const override { return fSampleRate; }
    int GetRegionCount() const override { return fRegionCount; }
    int GetChannelsPerRegion() const override;
    TBassHandle GetHandle() const override { return fChannel; }
    // Never muted.
    bool IsMuted() const override;
    void IncActiveSourceCount(int iIncrement) final;
    void DecActiveSourceCount(int iIncrement) final;

    int GetActiveSourceCount() const;

protected:
    ~TBassMixer() override;

    // Inside the update.
    virtual void DoIncActiveSourceCount(int iIncrement);
    // iIncrement as the caller gave it; the count is clamped here.
    virtual void DoDecActiveSourceCount(int iIncrement);

    // Under the lock.
    int ActiveSourceCount() const { return fActiveSourceCount; }

private:
    TBassHandle fChannel;
    int fRegionCount;
    int fChannelCount = 0;
    int fSampleRate = 0;
    int fActiveSourceCount = 0;
};

class TBassMixerWithParent : public TBassMixer
{
    KV_CLASS(TBassMixerWithParent, TBassMixer)

public:
    TBassMixerWithParent(IInstanceData* iInstance, TRef<IAudioSink> iParentMixer, TBassHandle iChannel,
                         int iRegionCount);

    // The parent's.
    bool IsMuted() const override;

protected:
    // Gives the remaining count back to the parent.
    ~TBassMixerWithParent() override;

    void DoIncActiveSourceCount(int iIncrement) override;
    void DoDecActiveSourceCount(int iIncrement) override;
    // Takes the whole count back from the parent; the count is 0 afterwards.
    void ReturnCountToParent();

private:
    TRef<IAudioSink> fParentMixer;
};

class TBassSlaveMixer : public TBassMixerWithParent
{
    KV_CLASS(TBassSlaveMixer, TBassMixerWithParent)

public:
    // The parent's mixer and regions. iLocker is released (ending the device
    // access) when the slave goes, after its count went back to the parent.
    TBassSlaveMixer(IInstanceData* iInstance, const TRef<IAudioSink>& iParentMixer, TRef<IInterface> iLocker);

protected:
    ~TBassSlaveMixer() override;

private:
    TRef<IInterface> fLocker;
};
