#pragma once

// Logical devices: what the device lists hold and the routing assigns. A
// logical output or input uses a channel range of a physical device (a
// sound card endpoint) and opens it only while somebody uses it.
//
// Lock order: a logical device before its physical device.

#include "Classes/Objects/UpdateObject.h"
#include "modules/BassAudio/Devices/AudioDeviceIntf.h"
#include "modules/BassAudio/AudioEngineIntf.h"
#include "modules/BassAudio/BassHandle.h"
#include "modules/BassAudio/Mixers/LevelInfoIntf.h"
#include "modules/BassAudio/Mixers/LevelMeter.h"
#include "modules/BassAudio/Devices/PhysicalDeviceIntf.h"
#include "Playlist/Sources/BaseLevelInfo.h"

#include <QList>
#include <QMutex>

#include <memory>

class IAudioSink;
class IStreamDSPPluginList;
class TBassStreamDSPPluginList;
class TSimpleThread;

class TBaseAudioDevice : public TUpdateObject, public virtual IAudioDevice
{
    KV_CLASS(TBaseAudioDevice, TUpdateObject)

public:
    TBaseAudioDevice(IInstanceData* iInstance, const QString& iDeviceClass, const QString& iID,
                     const QString& iDisplayName, const QString& iSummary, int iSortOrder);

    QString GetDeviceClass() const override { return fDeviceClass; }
    QString GetID() const override { return fID; }
    QString GetDisplayName() const override { return fDisplayName; }
    QString GetSummary() const override { return fSummary; }
    int GetSortOrder() const override { return fSortOrder; }

protected:
    ~TBaseAudioDevice() override = default;

private:
    const QString fDeviceClass;
    const QString fID;
    const QString fDisplayName;
    const QString fSummary;
    const int fSortOrder;
};

// Keeps a playback device (logical or physical) acquired for as long as it
// lives. Creating it acquires and raises when that fails.
class TPlaybackDeviceAccessLocker final : public TRefCounted, public virtual IInterface
{
public:
    explicit TPlaybackDeviceAccessLocker(TRef<IPlaybackDeviceAccess> iDevice);

private:
    ~TPlaybackDeviceAccessLocker() override;

    TRef<IPlaybackDeviceAccess> fDevice;
    bool fSuccess = false;
};

// A level meter on a layer channel, for as long as it lives.
class TBassChannelLevelInfo final : public TRefCounted, public virtual ILevelInfo
{
public:
    // Raises EBassAudio when the meter cannot be installed.
    TBassChannelLevelInfo(TBassHandle iChannel, int iPriority);

    TLevelState GetLevels() const override { return fData.Levels(); }

private:
    ~TBassChannelLevelInfo() override;

    TBassHandle fChannel;
    TBassLevelData fData;
    TBassHandle fDsp = 0;
};

// For devices with a main mixer, called inside their update:
// a sink on iMixer that keeps iDevice acquired while it lives.
TRef<IAudioSink> OpenMixerSink(IInstanceData* iInstance, IPlaybackDeviceAccess* iDevice,
                               const TRef<IAudioSink>& iMixer);
// iChannel's meter in ioLevelInfo, made on first use; null while the
// channel (0) is closed.
TRef<ILevelInfo> ChannelLevelInfo(TRef<ILevelInfo>& ioLevelInfo, TBassHandle iChannel);

class TBassPlaybackDevice : public TBaseAudioDevice,
                            public virtual IPlaybackDevice,
                            public virtual IPlaybackDeviceAccess,
                            public virtual IAudioDeviceDSPPlugins
{
    KV_CLASS(TBassPlaybackDevice, TBaseAudioDevice)

public:
    // iChannelCount must be a multiple of iRegionCount.
    TBassPlaybackDevice(IInstanceData* iInstance, TRef<IAudioSinkProvider> iParentDevice, int iChannelOffset,
                        int iChannelCount, int iRegionCount, const QString& iDeviceClass, const QString& iID,
                        const QString& iDisplayName, const QString& iSummary, int iSortOrder);

    TPlaybackDeviceCapabilities GetCapabilities() const override;
    int GetChannelCount() const override { return fChannelCount; }
    int GetRegionCount() const override { return fRegionCount; }
    TRef<IInterface> GetLocker() override;
    TRef<IAudioSink> Open() override;
    bool IsMuted() const override;

    TBassHandle AcquirePlaybackDevice() override;
    void ReleasePlaybackDevice() override;

    int GetChannelOffset() const { return fChannelOffset; }
    int GetMixerUseCount() const;
    IAudioSinkProvider* ParentDevice() const { return fParentDevice.Get(); }
    // The device's live DSP chain (a lock of its own, taken inside the
    // device's): loaded from
    // configuration category "bass", sections "Playback_<ID>_DSPPlugin",
    // when the mixer opens, attached to the mixer while it is open and
    // detached before it is freed; a configuration page that edits it
    // before loads it first.
    TRef<IStreamDSPPluginList> GetDSPPlugins() const override;

protected:
    ~TBassPlaybackDevice() override;

private:
    void AttachDSPPlugins();
    // Inside an update; once.
    void LoadDSPPlugins();

    TRef<IAudioSinkProvider> fParentDevice;
    const int fChannelOffset;
    const int fChannelCount;
    const int fRegionCount;
    TRef<IAudioSink> fParentMixer;
    TBassHandle fMixerChannel = 0;
    TRef<IAudioSink> fAudioSink;
    int fMixerUseCount = 0;
    TRef<TBassStreamDSPPluginList> fDSPPlugins;
    bool fDSPPluginsLoaded = false;
};

class TBassRecordDevice : public TBaseAudioDevice,
                          public virtual IBassRecordDevice,
                          public virtual IAudioDeviceDSPPlugins
{
    KV_CLASS(TBassRecordDevice, TBaseAudioDevice)

public:
    // iSlaveMode: client streams only read what the physical channel has
    // buffered already and never pull it themselves.
    TBassRecordDevice(IInstanceData* iInstance, TRef<IRecordDeviceAccess> iParentDevice, int iChannelOffset,
                      int iChannelCount, int iRegionCount, bool iSlaveMode, const QString& iDeviceClass,
                      const QString& iID, const QString& iDisplayName, const QString& iSummary, int iSortOrder);

    void AcquireDevice() override;
    void ReleaseDevice() override;
    int GetSamplerate() const override;
    TSampleFormat GetSampleFormat() const override;
    int GetChannelCount() const override { return fChannelCount; }
    TRef<ILevelInfo> GetLevelInfo() const override { return fLevelInfo; }
    TRef<IFileDataRecorder> RecordToFileData(IWritableFileData* iFileData) override;
    quint32 CreateClientStream() override;
    void FreeClientStream(quint32 iStream) override;

    int GetChannelOffset() const { return fChannelOffset; }
    int GetUseCount() const;
    // The levels of this device's channels of the physical meter (after
    // the DSP chain).
    TLevelState GetDeviceLevels() const;
    // The device's live DSP chain (a lock of its own, taken inside the
    // device's): loaded from configuration category "bass", sections
    // "Recording_<ID>_DSPPlugin", when the input opens, attached to the
    // physical record channel while it is open (so every client stream and
    // recording reads processed audio) and detached before the channel is
    // given back; a configuration page that edits it before loads it first.
    TRef<IStreamDSPPluginList> GetDSPPlugins() const override;

protected:
    // Frees the client streams still handed out.
    ~TBassRecordDevice() override;

private:
    void AttachDSPPlugins();
    // Inside an update; once.
    void LoadDSPPlugins();

    TRef<IRecordDeviceAccess> fParentDevice;
    const int fChannelOffset;
    const int fChannelCount;
    const int fRegionCount;
    const bool fSlaveMode;
    int fUseCount = 0;
    TBassHandle fParentChannel = 0;
    TAlChannelInfo fParentChannelInfo;
    TRef<ILevelInfo> fParentLevelInfo;
    QList<TBassHandle> fClientStreams;
    TRef<ILevelInfo> fLevelInfo;
    TRef<TBassStreamDSPPluginList> fDSPPlugins;
    bool fDSPPluginsLoaded = false;
};

// The levels of one record device's channels; GetCaption names it
// "Record: <display name>" (query the device's level info for this class).
class TBassRecordDeviceLevelInfo : public TBaseLevelInfo
{
    KV_CLASS(TBassRecordDeviceLevelInfo, TBaseLevelInfo)

public:
    // Offered to no level distributor: the device's level info is handed
    // out by the device.
    TBassRecordDeviceLevelInfo(IInstanceData* iInstance, const TBassRecordDevice* iDevice);

    TLevelState GetLevels() const override { return fDevice->GetDeviceLevels(); }
    QString GetCaption() const;

protected:
    ~TBassRecordDeviceLevelInfo() override = default;

private:
    // The device owns this object.
    const TBassRecordDevice* fDevice;
};

// A recording into file data, running from creation until it goes: a pull
// thread reads a client stream of the device every 10 ms.
class TBassFileDataRecorder : public TUpdateObject, public virtual IFileDataRecorder
{
    KV_CLASS(TBassFileDataRecorder, TUpdateObject)

public:
    // Raises EBassAudio when the client stream cannot be made.
    TBassFileDataRecorder(IInstanceData* iInstance, TRef<IBassRecordDevice> iDevice,
                          TRef<IWritableFileData> iFileData);

    int GetSamplerate() const override { return int(fChannelInfo.Rate); }
    int GetChannelCount() const override { return int(fChannelInfo.Channels); }
    TSampleFormat GetSampleFormat() const override { return fSampleSize == 4 ? sfFloat : sf16bit; }
    qint64 GetBytesWritten() const override;
    double GetDuration() const override;

protected:
    // Stops the pull thread, then gives the client stream back.
    ~TBassFileDataRecorder() override;

private:
    void RecorderPullLoop();

    TRef<IBassRecordDevice> fDevice;
    TRef<IWritableFileData> fFileData;
    TBassHandle fStream = 0;
    TAlChannelInfo fChannelInfo;
    int fSampleSize = 4;
    qint64 fBytesPerSecond = 0;
    qint64 fBytesWritten = 0;
    std::unique_ptr<TSimpleThread> fPullThread;
    // The same thread for its own body, valid while fPullThread is being reset.
    TSimpleThread* fPullThreadSelf = nullptr;
};
