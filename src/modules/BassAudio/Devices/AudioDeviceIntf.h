#pragma once

// Logical devices as the engine's mixers use them: an output or input of a
// few channels with a stable ID, sitting on a channel range of a physical
// device, open only while somebody uses it.

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Interface.h"
#include "Foundation/Set.h"

#include <QString>

class IAudioSink;

KV_ENUM(TPlaybackDeviceCapability, quint8, pdcMultiRegion)
using TPlaybackDeviceCapabilities = TSet<TPlaybackDeviceCapability>;

class IAudioDevice : public virtual IInterface
{
    KV_INTERFACE_ID("{B24E6A91-5C38-4F17-9D0A-7E3C1F5B8A26}")
public:
    // The driver family: "BASS", "WASAPI", "ASIO", "NOAUDIO".
    virtual QString GetDeviceClass() const = 0;
    // What routing assignments and configurations store.
    virtual QString GetID() const = 0;
    virtual QString GetDisplayName() const = 0;
    virtual QString GetSummary() const = 0;
    virtual int GetSortOrder() const = 0;

protected:
    ~IAudioDevice() override = default;
};

class IStreamDSPPluginList;

// A device with a DSP chain of its own (stored in category "bass" as the
// sections "<type key>_<ID>_DSPPlugin<n>"): the live chain, loaded on first use.
class IAudioDeviceDSPPlugins : public virtual IInterface
{
    KV_INTERFACE_ID("{4F1C8E27-93B6-4A0D-B5E2-7C39D16A0F85}")
public:
    virtual TRef<IStreamDSPPluginList> GetDSPPlugins() const = 0;

protected:
    ~IAudioDeviceDSPPlugins() override = default;
};

class IPlaybackDevice : public virtual IAudioDevice
{
    KV_INTERFACE_ID("{E91D3B57-0A64-4C2E-B8F3-2D7A6C95E140}")
public:
    // pdcMultiRegion with two regions or more.
    virtual TPlaybackDeviceCapabilities GetCapabilities() const = 0;
    virtual int GetChannelCount() const = 0;
    virtual int GetRegionCount() const = 0;
    // An object that keeps the device open for as long as it lives. Never
    // raises: a device that cannot be opened is logged and the object holds
    // nothing.
    virtual TRef<IInterface> GetLocker() = 0;
    // A new sink on the device; the device stays open while it lives.
    // Raises when the device cannot be opened.
    virtual TRef<IAudioSink> Open() = 0;
    virtual bool IsMuted() const = 0;

protected:
    ~IPlaybackDevice() override = default;
};
