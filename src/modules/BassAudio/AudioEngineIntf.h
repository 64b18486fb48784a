#pragma once

// The audio engine as the object layer uses it: live signals, the sources
// that play items, the sinks they play into, record devices and the peak
// analysers that draw waveforms.

#include "Foundation/Interface.h"
#include "Playlist/Sources/AudioSourceIntf.h"
#include "Playlist/Sources/SampleFormatTypes.h"

#include <QString>

#include <array>
#include <vector>

class IPlaylistItem;

// A live signal (a test tone, a record device, a network stream) that
// several audio sources may play at once.
class IStreamData : public virtual IInterface
{
    KV_INTERFACE_ID("{33B394CC-0C35-47CB-AF45-75F4D76C5C08}")
public:
    virtual QString GetDescription() const = 0;
    // A new decoding channel of the audio layer carrying the signal, owned
    // by the stream data until given back. Raises EBassAudio.
    virtual quint32 CreateClientStream() = 0;
    // Gives a client stream back and frees it; a handle not handed out is
    // ignored.
    virtual void FreeClientStream(quint32 iHandle) = 0;
    // Whether the signal carries changing titles.
    virtual bool HasDynamicTitle() const = 0;
    virtual QString GetDynamicTitle() const = 0;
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

class IFileDataRecorder;
class ILevelInfo;
class IStreamDSPPluginList;
class IWritableFileData;

class IRecordDevice : public virtual IInterface
{
    KV_INTERFACE_ID("{F5B2E710-B69B-48CB-B7E8-926E83ECBC27}")
public:
    // Counted opening of the input; the last release closes it. (Not
    // Acquire/Release: those names belong to the reference count.)
    virtual void AcquireDevice() = 0;
    virtual void ReleaseDevice() = 0;
    // Both raise Exception "Device is not open" while the device is not acquired.
    virtual int GetSamplerate() const = 0;
    virtual TSampleFormat GetSampleFormat() const = 0;
    virtual int GetChannelCount() const = 0;
    virtual TRef<ILevelInfo> GetLevelInfo() const = 0;
    // Records the device into iFileData until the recorder goes.
    virtual TRef<IFileDataRecorder> RecordToFileData(IWritableFileData* iFileData) = 0;

protected:
    ~IRecordDevice() override = default;
};

// A running recording.
class IFileDataRecorder : public virtual IInterface
{
    KV_INTERFACE_ID("{2C6E0B8D-94F1-4A73-8E25-B1D7C3A90F46}")
public:
    virtual int GetSamplerate() const = 0;
    virtual int GetChannelCount() const = 0;
    virtual TSampleFormat GetSampleFormat() const = 0;
    virtual qint64 GetBytesWritten() const = 0;
    // Seconds.
    virtual double GetDuration() const = 0;

protected:
    ~IFileDataRecorder() override = default;
};

// A record device of this audio engine, the only kind a stream source can
// record from.
class IBassRecordDevice : public virtual IRecordDevice
{
    KV_INTERFACE_ID("{1A610183-D4B6-4086-BD63-4F505450EE98}")
public:
    // A decoding split of the device's channels; the device stays acquired
    // until the stream is given back. Raises EBassAudio.
    virtual quint32 CreateClientStream() = 0;
    // A handle this device did not hand out is ignored.
    virtual void FreeClientStream(quint32 iStream) = 0;
    // The device's live DSP chain, run on the input before any client
    // stream reads it; may be null where a device has none.
    virtual TRef<IStreamDSPPluginList> GetDSPPlugins() const = 0;

protected:
    ~IBassRecordDevice() override = default;
};

// One block of peak values of a level.
inline constexpr int cPeakDataSize = 4096;
using TPeakData = std::array<float, cPeakDataSize>;

// The peak envelope of an item at any resolution, for waveform displays.
// Observers get MSG_DATA_READY whenever more exact values are known.
class IPeakAnalyzer : public virtual IInterface
{
    KV_INTERFACE_ID("{AC8CF05B-79D7-4772-9DE1-B22892D2A284}")
public:
    virtual void Initialize(IPlaylistItem* iItem) = 0;
    // Fills ioData (its size as the caller set it) with iResolution values
    // a second from iOffset seconds on; false while some are approximations
    // whose exact values are being computed.
    virtual bool GetData(double iOffset, double iResolution, std::vector<float>& ioData) = 0;
    // Stores one block (the cache fills the analyzer with these).
    virtual void SetCacheData(int iLevel, int iIndex, const TPeakData& iData) = 0;
    // Forgets the item's stored peak data.
    virtual void ClearCache() = 0;

protected:
    ~IPeakAnalyzer() override = default;
};
