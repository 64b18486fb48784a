#pragma once

// The PulseAudio sound server (also PipeWire's PulseAudio service) through
// libpulse: one connection per server on its own threaded main loop, the
// server's sinks and sources with hot-plug events, and playback and record
// streams in shared mode. A stream without a device name plays on the
// server's default sink and is moved by the server when the default
// changes, without stopping.

#include "AudioLayer/AlCapture.h"
#include "AudioLayer/AudioEndpoint.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct pa_context;
struct pa_stream;
struct pa_threaded_mainloop;

struct TAlPulseDeviceInfo {
    uint32_t Index = 0;
    std::string Name;        // the server's stable name, e.g. "alsa_output.usb-..."
    std::string Description; // what users see
    uint32_t Rate = 0;
    uint32_t Channels = 0;
    bool IsMonitor = false;  // a source that captures what a sink plays
};

enum TAlPulseEvent : int {
    alpeSinkNew,
    alpeSinkRemoved,
    alpeSourceNew,
    alpeSourceRemoved,
    alpeServerChanged, // the default sink or source may have changed
};
// Called on the server's loop thread: must return quickly and must not call
// back into the server object.
using TAlPulseEventProc = std::function<void(TAlPulseEvent iEvent, uint32_t iIndex)>;

class TAlPulseServer {
public:
    // iServer empty: the default server (PULSE_SERVER, then the user's).
    // Null with oError set when no server answers; no server is spawned.
    static std::shared_ptr<TAlPulseServer> Connect(const std::string& iServer, const std::string& iClientName,
                                                   std::string& oError);
    ~TAlPulseServer();
    TAlPulseServer(const TAlPulseServer&) = delete;
    TAlPulseServer& operator=(const TAlPulseServer&) = delete;

    std::vector<TAlPulseDeviceInfo> Sinks();
    std::vector<TAlPulseDeviceInfo> Sources();
    bool SinkByIndex(uint32_t iIndex, TAlPulseDeviceInfo& oInfo);
    bool SourceByIndex(uint32_t iIndex, TAlPulseDeviceInfo& oInfo);
    std::string DefaultSinkName();
    std::string DefaultSourceName();
    // Subscribes to sink, source and server changes.
    void SetEventProc(TAlPulseEventProc iProc);
    bool IsConnected() const;
    // The connection was lost (the server died or dropped us): read without
    // a lock. A lost connection stays lost; connect anew.
    bool ConnectionLost() const noexcept { return fLost.load(std::memory_order_acquire); }
    // Whether the loop thread got real-time scheduling (asked once at connect).
    bool RealtimeGranted() const noexcept { return fRealtime.load(std::memory_order_acquire) == 1; }

    pa_threaded_mainloop* Loop() const noexcept { return fLoop; }
    pa_context* Context() const noexcept { return fContext; }

private:
    TAlPulseServer() = default;
    static void StateCallback(pa_context* iContext, void* iUser);
    static void SubscribeCallback(pa_context* iContext, int iEvent, uint32_t iIndex, void* iUser);
    static void RealtimeOnce(pa_threaded_mainloop* iLoop, void* iUser);
    void Disconnect();

    pa_threaded_mainloop* fLoop = nullptr;
    pa_context* fContext = nullptr;
    std::mutex fEventLock;
    TAlPulseEventProc fEventProc;
    std::atomic<int> fRealtime{-1};
    std::atomic<bool> fLost{false};
};

struct TAlPulseStreamOptions {
    std::string Device;   // empty: the server's default, followed when it changes
    std::string Name = "Kestrova";
    uint32_t LatencyMs = 50;
};

class TAlPulseOutputDriver : public TAlOutputDriver {
public:
    TAlPulseOutputDriver(std::shared_ptr<TAlPulseServer> iServer, TAlPulseStreamOptions iOptions);
    ~TAlPulseOutputDriver() override;

    // Renders in the server's write callback, straight into the server's buffer.
    bool Start(TAlRenderer& iRenderer) override;
    void Stop() override;

    uint64_t Underflows() const noexcept { return fUnderflows.load(std::memory_order_relaxed); }
    uint64_t FramesWritten() const noexcept { return fFramesWritten.load(std::memory_order_relaxed); }
    // The stream died (its sink went away) or the server connection was lost.
    bool Failed() const noexcept override
    {
        return fFailed.load(std::memory_order_acquire) || fServer->ConnectionLost();
    }
    std::string FailureReason() const override;
    // The sink the stream plays on now; UINT32_MAX when unknown.
    uint32_t SinkIndex() const;
    // What the server holds between our write and the speaker, microseconds.
    uint64_t LatencyUs() const;
    uint64_t OutputLatencyUs() const override { return LatencyUs(); }
    const std::string& Error() const noexcept { return fError; }

private:
    static void StateCallback(pa_stream* iStream, void* iUser);
    static void WriteCallback(pa_stream* iStream, size_t iBytes, void* iUser);
    static void UnderflowCallback(pa_stream* iStream, void* iUser);

    std::shared_ptr<TAlPulseServer> fServer;
    const TAlPulseStreamOptions fOptions;
    TAlRenderer* fRenderer = nullptr;
    pa_stream* fStream = nullptr;
    uint32_t fFrameBytes = 0;
    std::atomic<uint64_t> fUnderflows{0};
    std::atomic<uint64_t> fFramesWritten{0};
    std::atomic<bool> fFailed{false};
    std::string fError;
};

class TAlPulseInputDriver : public TAlInputDriver {
public:
    TAlPulseInputDriver(std::shared_ptr<TAlPulseServer> iServer, TAlPulseStreamOptions iOptions);
    ~TAlPulseInputDriver() override;

    bool Start(TAlCaptureBuffer& ioBuffer) override;
    void Stop() override;
    bool Failed() const noexcept override
    {
        return fFailed.load(std::memory_order_acquire) || fServer->ConnectionLost();
    }
    std::string FailureReason() const override;
    const std::string& Error() const noexcept { return fError; }

private:
    static void StateCallback(pa_stream* iStream, void* iUser);
    static void ReadCallback(pa_stream* iStream, size_t iBytes, void* iUser);

    std::shared_ptr<TAlPulseServer> fServer;
    const TAlPulseStreamOptions fOptions;
    TAlCaptureBuffer* fBuffer = nullptr;
    pa_stream* fStream = nullptr;
    std::atomic<bool> fFailed{false};
    std::string fError;
};
