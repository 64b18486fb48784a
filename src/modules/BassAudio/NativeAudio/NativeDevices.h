#pragma once

// The "BASS" (native) driver kind on this platform: sound cards through
// ALSA, by PortAudio's ALSA host API. Outputs are numbered from 1 and
// inputs from 0 in PortAudio's order; each output offers its stereo pairs
// (and, with EnableMultichannelDevice, its whole channel set), each input
// one device. Display names read "ALSA: <name>".
//
// Settings, category "bass": "Device %d" (Samplerate, MixerBufferSize in ms,
// ForceMultichannel, EnableMultichannelDevice, IgnoreSpeakers, SampleFloat),
// "Record Device %d" (Samplerate, Channels, SampleFloat); category
// "devices", section "IgnoreDevice", key "BASS:%d" leaves an output out.
// ForceMultichannel and IgnoreSpeakers have no ALSA counterpart: they are
// kept and logged as ignored. Samples are always float.

#include "AudioLayer/AlPortAudioEndpoint.h"
#include "Classes/Objects/UpdateObject.h"
#include "modules/BassAudio/BassTypes.h"
#include "modules/BassAudio/BassHandle.h"
#include "modules/BassAudio/Devices/OutputWatchdog.h"
#include "modules/BassAudio/Mixers/LevelInfoIntf.h"
#include "modules/BassAudio/Devices/PhysicalDeviceIntf.h"

#include <QMap>

#include <memory>

class IAudioSink;
class IPlaybackDeviceList;
class IRecordDeviceList;
class TDriverRecordDevice;


class IBassNativeAudioManager : public virtual IUpdateObject
{
    KV_INTERFACE_ID("{0E6B3D92-A47C-4F15-8B2E-9D1C5A7F3E08}")
public:
    // EListError "Item not found" for a number the manager does not hold.
    virtual void InitPlaybackDevice(int iIndex) = 0;
    virtual void FreePlaybackDevice(int iIndex) = 0;
    // Null for an unknown number or a closed device.
    virtual TRef<ILevelInfo> GetPlaybackLevelInfo(int iIndex) = 0;
    virtual void InitRecordDevice(int iIndex) = 0;
    virtual void FreeRecordDevice(int iIndex) = 0;
    virtual TRef<ILevelInfo> GetRecordLevelInfo(int iIndex) = 0;

protected:
    ~IBassNativeAudioManager() override = default;
};

class TBassNativePhysicalPlaybackDevice : public TUpdateObject,
                                          public virtual IPlaybackDeviceAccess,
                                          public virtual IAudioSinkProvider
{
    KV_CLASS(TBassNativePhysicalPlaybackDevice, TUpdateObject)

public:
    // iNumber: the engine's output number (1 and up).
    TBassNativePhysicalPlaybackDevice(IInstanceData* iInstance, int iNumber, const TAlPaDeviceInfo& iInfo,
                                      IPlaybackDeviceList* iPlaybackDevices);

    // Counted use of the library device (no mixer).
    void AcquireLibrary();
    void ReleaseLibrary();
    TBassHandle AcquirePlaybackDevice() override;
    void ReleasePlaybackDevice() override;
    TRef<IAudioSink> Open() override;
    bool IsMuted() const override { return false; }

    QString GetSummary() const;
    int GetUseCount() const;
    int GetMixerUseCount() const;
    TRef<ILevelInfo> GetLevelInfo();
    // Times the watchdog took the output off and reopened it.
    int GetFailoverCount() const;
    int GetReopenCount() const;

protected:
    ~TBassNativePhysicalPlaybackDevice() override;
    // Stops the watchdog outside the device lock.
    void BeforeDestroy() override;

private:
    void CloseMixer();
    void StartOutput();
    // The watchdog's look (its own thread): a stream that stopped calling
    // back goes to the no-audio mixer and is opened again with back-off.
    void Watch();

    const int fNumber;
    const TAlPaDeviceInfo fInfo;
    int fSampleRate = 0;
    int fMixerBufferSize = 100;
    int fSpeakers = 2;
    // Samples are float whatever SampleFloat says; the summary shows the set.
    TBassNativePlaybackDeviceOptions fOptions{bnpdoSampleFloat};
    int fUseCount = 0;
    std::unique_ptr<TAlPaLibrary> fLibrary;
    int fMixerUseCount = 0;
    TBassHandle fMixerChannel = 0;
    TBassHandle fEndpoint = 0;
    TRef<IAudioSink> fAudioSink;
    TRef<ILevelInfo> fLevelInfo;
    std::shared_ptr<const TAlEndpointProgress> fProgress;
    TRef<IAudioSink> fNoAudioMixer;
    TOutputHealth fHealth;
    bool fTakenOff = false;
    qint64 fRetryAtMs = 0;
    int fRetryMs = 0;
    int fFailovers = 0;
    int fReopens = 0;
    std::unique_ptr<TOutputWatchdog> fWatchdog;
};

class TBassNativeAudioManager : public TUpdateObject, public virtual IBassNativeAudioManager
{
    KV_CLASS(TBassNativeAudioManager, TUpdateObject)

public:
    TBassNativeAudioManager(IInstanceData* iInstance, TRef<IPlaybackDeviceList> iPlaybackDevices,
                            TRef<IRecordDeviceList> iRecordDevices);

    void InitPlaybackDevice(int iIndex) override;
    void FreePlaybackDevice(int iIndex) override;
    TRef<ILevelInfo> GetPlaybackLevelInfo(int iIndex) override;
    void InitRecordDevice(int iIndex) override;
    void FreeRecordDevice(int iIndex) override;
    TRef<ILevelInfo> GetRecordLevelInfo(int iIndex) override;

    TBassNativePhysicalPlaybackDevice* PlaybackDevice(int iIndex) const;
    TDriverRecordDevice* RecordDevice(int iIndex) const;

protected:
    // Removes the "BASS" devices from both lists, then frees the devices.
    ~TBassNativeAudioManager() override;

private:
    TRef<IPlaybackDeviceList> fPlaybackDevices;
    TRef<IRecordDeviceList> fRecordDevices;
    TAlPaLibrary fLibrary;
    QMap<int, TRef<TBassNativePhysicalPlaybackDevice>> fPlaybackDeviceMap;
    QMap<int, TRef<TDriverRecordDevice>> fRecordDeviceMap;
};
