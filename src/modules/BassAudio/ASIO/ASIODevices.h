#pragma once

// The "ASIO" driver kind on this platform: the JACK server. Device 0 is the
// running server; its physical playback and capture ports are the card's
// channels, split by configurable channel groups ("1,2;3;4") into logical
// outputs and inputs. The device opens one JACK client while in use, with
// one port per enabled channel, connected to the server's ports.
//
// Settings, category "bass", section "ASIO Device %d": IgnoreDevice (on by
// default), SampleFloat, SeparateThread, Samplerate, BufferSize,
// OutputChannelGroups, InputChannelGroups. The server fixes rate and buffer
// size: configured values other than the server's are logged and ignored,
// as is the driver's control panel.

#include "AudioLayer/AlJackEndpoint.h"
#include "Classes/Objects/UpdateObject.h"
#include "modules/BassAudio/BassTypes.h"
#include "modules/BassAudio/BassHandle.h"
#include "modules/BassAudio/Mixers/ChannelGroups.h"
#include "modules/BassAudio/Devices/OutputWatchdog.h"
#include "modules/BassAudio/Mixers/LevelInfoIntf.h"
#include "modules/BassAudio/Devices/PhysicalDeviceIntf.h"

#include <QList>
#include <QStringList>

#include <memory>
#include <vector>

class IAudioSink;
class IPlaybackDeviceList;
class IRecordDeviceList;


// The 0-based channels of iText's groups (empty text: stereo pairs of
// iChannelCount channels), checked: EMessage "Channel %d is used twice in
// %s configuration" or "Invalid channel %d in %s configuration" (1-based,
// iKind "output" or "input").
TChannelGroups CheckedChannelGroups(const QString& iText, int iChannelCount, const QString& iKind);

class IBassASIOManager : public virtual IUpdateObject
{
    KV_INTERFACE_ID("{C7A2E914-6D3B-4F85-A019-2E5B8D4C7F13}")
public:
    virtual bool IsDeviceEnabled(int iIndex) const = 0;
    // Around the driver's control panel, which JACK does not have: counted
    // only. EArgumentOutOfRangeException for an index outside the list.
    virtual void InitDevice(int iIndex) = 0;
    virtual void FreeDevice(int iIndex) = 0;
    virtual TRef<ILevelInfo> GetPlaybackLevelInfo(int iIndex) = 0;
    virtual TRef<ILevelInfo> GetRecordLevelInfo(int iIndex) = 0;

protected:
    ~IBassASIOManager() override = default;
};

class TBassASIOPhysicalDevice : public TUpdateObject,
                                public virtual IAudioSinkProvider,
                                public virtual IPlaybackDeviceAccess,
                                public virtual IRecordDeviceAccess
{
    KV_CLASS(TBassASIOPhysicalDevice, TUpdateObject)

public:
    // Reads its settings and publishes its groups in the lists; errors are
    // logged as "Error initializing ASIO device %d: %s".
    TBassASIOPhysicalDevice(IInstanceData* iInstance, int iDeviceIndex, IPlaybackDeviceList* iPlaybackDevices,
                            IRecordDeviceList* iRecordDevices);

    TRef<IAudioSink> Open() override;
    bool IsMuted() const override { return false; }
    TBassHandle AcquirePlaybackDevice() override;
    void ReleasePlaybackDevice() override;
    TBassHandle AcquireRecordDevice() override;
    void ReleaseRecordDevice() override;

    bool IsIgnored() const { return fIsIgnored; }
    void InitDevice();
    // EAssertionFailed without a matching InitDevice.
    void FreeDevice();
    int GetInitCount() const;
    QString GetDeviceName() const { return fDeviceName; }
    QString GetSummary() const;
    int GetUseCount() const;
    bool IsRunning() const;
    TRef<ILevelInfo> GetPlaybackLevelInfo();
    TRef<ILevelInfo> GetRecordLevelInfo();
    // The running client; null while stopped.
    std::shared_ptr<TAlJackClient> Client() const;
    // Times the watchdog took the output off (the server shut down or the
    // client stopped rendering) and times it got a new client going.
    int GetFailoverCount() const;
    int GetReopenCount() const;

protected:
    ~TBassASIOPhysicalDevice() override;
    // Stops the watchdog outside the device lock.
    void BeforeDestroy() override;

private:
    void Publish(IPlaybackDeviceList* iPlaybackDevices, IRecordDeviceList* iRecordDevices);
    void AcquireDevice();
    void ReleaseDevice();
    void Stop();
    // A client of the server with the device's ports; raises on failure.
    std::shared_ptr<TAlJackClient> OpenClient(std::vector<std::string>& oTargets, std::vector<std::string>& oSources);
    void StartOutput();
    // The watchdog's look (its own thread).
    void Watch();
    void OutputFailed(const QString& iReason, qint64 iNowMs);
    void TryReopen(qint64 iNowMs);

    const int fDeviceIndex;
    QString fDeviceName = QStringLiteral("JACK");
    bool fIsIgnored = true;
    bool fSampleFloat = true;
    bool fSeparateThread = false;
    int fSampleRate = 0;
    int fBufferSize = 0;
    QString fOutputChannelGroups;
    QString fInputChannelGroups;
    std::vector<std::string> fOutputPorts;
    std::vector<std::string> fInputPorts;
    QList<int> fEnabledOutputChannels;
    QList<int> fEnabledInputChannels;
    int fUseCount = 0;
    int fInitCount = 0;
    std::shared_ptr<TAlJackClient> fClient;
    TBassHandle fMixerChannel = 0;
    TRef<IAudioSink> fAudioSink;
    TBassHandle fEndpoint = 0;
    std::unique_ptr<TAlCaptureBuffer> fCapture;
    TBassHandle fRecordChannel = 0;
    TBassHandle fSplitChannel = 0;
    TRef<IAudioSink> fNoAudioMixer;
    TRef<ILevelInfo> fPlaybackLevelInfo;
    TRef<ILevelInfo> fRecordLevelInfo;
    // The output's watchdog (device lock); the mixer plays in the no-audio
    // mixer while fTakenOff.
    std::shared_ptr<const TAlEndpointProgress> fProgress;
    TOutputHealth fHealth;
    bool fTakenOff = false;
    qint64 fRetryAtMs = 0;
    int fRetryMs = 0;
    int fFailovers = 0;
    int fReopens = 0;
    std::unique_ptr<TOutputWatchdog> fWatchdog;
};

class TBassASIOManager : public TUpdateObject, public virtual IBassASIOManager
{
    KV_CLASS(TBassASIOManager, TUpdateObject)

public:
    TBassASIOManager(IInstanceData* iInstance, TRef<IPlaybackDeviceList> iPlaybackDevices,
                     TRef<IRecordDeviceList> iRecordDevices);

    bool IsDeviceEnabled(int iIndex) const override;
    void InitDevice(int iIndex) override;
    void FreeDevice(int iIndex) override;
    TRef<ILevelInfo> GetPlaybackLevelInfo(int iIndex) override;
    TRef<ILevelInfo> GetRecordLevelInfo(int iIndex) override;

    int GetDeviceCount() const { return int(fDevices.size()); }
    TBassASIOPhysicalDevice* Device(int iIndex) const { return fDevices.at(size_t(iIndex)).Get(); }

protected:
    // Removes the "ASIO" devices from both lists, then frees the devices.
    ~TBassASIOManager() override;

private:
    TRef<IPlaybackDeviceList> fPlaybackDevices;
    TRef<IRecordDeviceList> fRecordDevices;
    TBassASIOPhysicalDevice* CheckedDevice(int iIndex) const;

    std::vector<TRef<TBassASIOPhysicalDevice>> fDevices;
};
