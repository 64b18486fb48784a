#pragma once

// The "WASAPI" driver kind on this platform: the PulseAudio sound server
// (or PipeWire's PulseAudio service) in shared mode. TBassWASAPIManager
// lists the server's sinks (outputs) and sources (inputs, monitor sources as
// loopback captures), registers their logical devices, and keeps
// "WASAPI:default" for output and input, which play on the server's
// default sink and record from its default source; the server moves them
// when its default changes, without a dropout. Sinks and sources plugged in
// while running get their devices when they first appear; an endpoint that
// goes away keeps its mixer running silently until it comes back.
//
// Windows-only settings (exclusive mode, raw mode, event-driven buffering)
// are read and kept, and a log line says they are ignored.

#include "AudioLayer/AlPulseEndpoint.h"
#include "modules/BassAudio/Devices/OutputWatchdog.h"
#include "Classes/Objects/UpdateObject.h"
#include "modules/BassAudio/BassTypes.h"
#include "modules/BassAudio/Mixers/LevelInfoIntf.h"

#include <QList>
#include <QString>

#include <deque>
#include <memory>
#include <mutex>

class IPlaybackDeviceList;
class IRecordDeviceList;
class TDriverPlaybackDevice;
class TDriverRecordDevice;
class TSimpleThread;

// The connection the streams play over, made again when the server was
// lost (killed, restarted): drivers made afterwards play on the new one.
class TPulseServerLink
{
public:
    explicit TPulseServerLink(std::shared_ptr<TAlPulseServer> iServer) : fServer(std::move(iServer)) {}
    // The live connection, connecting anew when the last one was lost;
    // null while no server answers.
    std::shared_ptr<TAlPulseServer> Get();

private:
    std::mutex fLock;
    std::shared_ptr<TAlPulseServer> fServer;
};


// Section "WASAPI Playback Device %s" / "WASAPI Record Device %s".
struct TWASAPIDeviceSettings
{
    TWASAPIMode Mode = wmShared;
    int SampleRate = 0;
    int Channels = 0;
    int BufferSize = 50;
    int UpdatePeriod = 0;
    bool EventDrivenBuffering = false;
    bool RawMode = false;

    QString OptionText() const;
};

class IBassWASAPIManager : public virtual IUpdateObject
{
    KV_INTERFACE_ID("{51C8E2A7-0B39-4D6F-9E14-7A2D5B8C3F60}")
public:
    // The level info of the endpoint with that number; null for a number
    // past the known endpoints, an input or a closed endpoint. A negative
    // number raises EListError "Item not found".
    virtual TRef<ILevelInfo> GetLevelInfo(int iDeviceIndex) = 0;

protected:
    ~IBassWASAPIManager() override = default;
};

class TBassWASAPIManager : public TUpdateObject, public virtual IBassWASAPIManager
{
    KV_CLASS(TBassWASAPIManager, TUpdateObject)

public:
    // Connects to the sound server (PULSE_SERVER or the user's); without
    // one it logs that and offers no devices.
    // iWatchdogTiming: how the outputs are watched and reopened (tests).
    TBassWASAPIManager(IInstanceData* iInstance, TRef<IPlaybackDeviceList> iPlaybackDevices,
                       TRef<IRecordDeviceList> iRecordDevices, TOutputWatchdogTiming iWatchdogTiming = {});

    TRef<ILevelInfo> GetLevelInfo(int iDeviceIndex) override;

    bool IsConnected() const { return fServer != nullptr; }
    // Notifications handled so far (tests wait for them).
    int GetHandledEventCount() const;
    TDriverPlaybackDevice* DefaultPlaybackDevice() const { return fDefaultPlayback.Get(); }
    // The endpoint's physical output; null when unknown.
    TDriverPlaybackDevice* FindPlaybackEndpoint(const QString& iName) const;
    QString GetDefaultOutputName() const;

protected:
    // Removes the "WASAPI" devices from both lists, then frees the endpoints.
    ~TBassWASAPIManager() override;

private:
    struct TEndpoint
    {
        // The server's number; it changes when an endpoint comes back.
        uint32_t Index = 0;
        // Numbered by the manager in order of appearance: stable while running.
        int Number = 0;
        bool IsInput = false;
        bool IsLoopback = false;
        bool IsEnabled = true;
        bool DevicesCreated = false;
        TAlPulseDeviceInfo Info;
        TWASAPIDeviceSettings Settings;
        TRef<TDriverPlaybackDevice> Playback;
        TRef<TDriverRecordDevice> Record;
    };
    struct TEvent
    {
        TAlPulseEvent Kind;
        uint32_t Index;
    };

    void CreateDefaultDevices();
    TEndpoint& AddEndpoint(const TAlPulseDeviceInfo& iInfo, bool iIsInput);
    void CreateDevices(TEndpoint& ioEndpoint);
    TWASAPIDeviceSettings ReadSettings(const TAlPulseDeviceInfo& iInfo, bool iIsInput) const;
    QString Summary(const TEndpoint& iEndpoint) const;
    TEndpoint* FindByName(const std::string& iName, bool iIsInput);
    TEndpoint* FindByIndex(uint32_t iIndex, bool iIsInput);
    void NotifyLoop();
    // The list connection was lost: connects anew and takes up the
    // server's endpoints again (their numbers changed), and has the outputs
    // reopened at once. Notify thread.
    void ReconnectListServer();
    void SubscribeEvents();
    void HandleEvent(const TEvent& iEvent);
    void DebugLog(const QString& iText) const;

    TRef<IPlaybackDeviceList> fPlaybackDevices;
    TRef<IRecordDeviceList> fRecordDevices;
    const TOutputWatchdogTiming fWatchdogTiming;
    // Streams play on fServer's loop thread; lists and notifications use a
    // connection of their own, so they never hold up a stream's callback.
    // Both are made again when the server is lost.
    std::shared_ptr<TAlPulseServer> fServer;
    std::shared_ptr<TPulseServerLink> fStreamServer;
    std::shared_ptr<TAlPulseServer> fListServer;
    std::vector<std::unique_ptr<TEndpoint>> fEndpoints;
    TRef<TDriverPlaybackDevice> fDefaultPlayback;
    TRef<TDriverRecordDevice> fDefaultRecord;
    std::string fDefaultSink;
    std::string fDefaultSource;
    int fHandledEvents = 0;

    std::mutex fEventLock;
    std::deque<TEvent> fEvents;
    std::unique_ptr<TSimpleThread> fNotifyThread;
    // The same thread for its own body: valid until the thread has ended,
    // also while fNotifyThread is being reset.
    TSimpleThread* fNotifyThreadSelf = nullptr;
};
