#pragma once

// The audio engine as the object layer uses it: live signals, the sources
// that play items, the sinks they play into, record devices and the peak
// analysers that draw waveforms.

#include "Foundation/Interface.h"
#include "Playlist/AudioSourceIntf.h"

#include <QString>

class IPlaylistItem;

// A live signal (a test tone, a record device, a network stream) that
// several audio sources may play at once.
class IStreamData : public virtual IInterface
{
    KV_INTERFACE_ID("{33B394CC-0C35-47CB-AF45-75F4D76C5C08}")
public:
    virtual QString GetDescription() const = 0;
    // Whether the signal is available.
    virtual bool IsActive() const = 0;

protected:
    ~IStreamData() override = default;
};

// Where sources play to: a mixer on an audio routing ID.
class IPlaybackSink : public virtual IInterface
{
    KV_INTERFACE_ID("{CC008397-77C6-4D0B-BD85-756EF9B21C50}")
protected:
    ~IPlaybackSink() override = default;
};

class IRecordDevice : public virtual IInterface
{
    KV_INTERFACE_ID("{F5B2E710-B69B-48CB-B7E8-926E83ECBC27}")
protected:
    ~IRecordDevice() override = default;
};

// A record device of this audio engine, the only kind a stream source can
// record from.
class IBassRecordDevice : public virtual IRecordDevice
{
    KV_INTERFACE_ID("{1A610183-D4B6-4086-BD63-4F505450EE98}")
protected:
    ~IBassRecordDevice() override = default;
};

class IPeakAnalyzer : public virtual IInterface
{
    KV_INTERFACE_ID("{AC8CF05B-79D7-4772-9DE1-B22892D2A284}")
public:
    virtual void Initialize(IPlaylistItem* iItem) = 0;

protected:
    ~IPeakAnalyzer() override = default;
};
