#pragma once

// What a logical device sees of the physical device under it (a sound card
// endpoint of one driver kind, the no-audio device, an encoder input).
// Access is counted: every successful acquire is matched by one release; the
// first acquire opens the endpoint, the last release closes it, and a failed
// acquire raises and counts nothing.

#include "Foundation/Interface.h"
#include "modules/BassAudio/BassHandle.h"

class IAudioSink;

class IAudioSinkProvider : public virtual IInterface
{
    KV_INTERFACE_ID("{5E2A7C19-3B84-4F06-A1D8-9C6B2E4F7035}")
public:
    // A new sink on the device's main output mixer that keeps the device
    // acquired for as long as it lives. Raises when the device cannot be
    // opened.
    virtual TRef<IAudioSink> Open() = 0;
    virtual bool IsMuted() const = 0;

protected:
    ~IAudioSinkProvider() override = default;
};

class IPlaybackDeviceAccess : public virtual IInterface
{
    KV_INTERFACE_ID("{A83F1D64-2C57-4E9B-8F10-6D4E3B7A2C58}")
public:
    // The device's main mixer to play into.
    virtual TBassHandle AcquirePlaybackDevice() = 0;
    virtual void ReleasePlaybackDevice() = 0;

protected:
    ~IPlaybackDeviceAccess() override = default;
};

class IRecordDeviceAccess : public virtual IInterface
{
    KV_INTERFACE_ID("{C1E46B28-7F3A-4D95-B062-8A5F1C3E9D47}")
public:
    // The device's record channel, a decoding channel that flows at real
    // time by itself; users only split it.
    virtual TBassHandle AcquireRecordDevice() = 0;
    virtual void ReleaseRecordDevice() = 0;

protected:
    ~IRecordDeviceAccess() override = default;
};
