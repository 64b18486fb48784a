#pragma once

// JACK clients: a client of the running JACK server (never started by us)
// with output ports connected to the server's playback ports and input
// ports connected to its capture ports. The process callback renders the
// attached mixer straight into the output ports and writes the input ports
// into a capture buffer; it never locks, allocates or does I/O.

#include "AudioLayer/AlCapture.h"
#include "AudioLayer/AudioEndpoint.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct _jack_client;
struct _jack_port;

// The JACK library prints its own errors (no server running, ...) to
// stderr; the layer reports through its calls instead. Called before any
// JACK use, PortAudio's probing of its JACK host included.
void AlQuietJackMessages() noexcept;

class TAlJackClient {
public:
    // The server of JACK_DEFAULT_SERVER (or the default one); null with
    // oError set when none runs.
    static std::shared_ptr<TAlJackClient> Open(const std::string& iClientName, std::string& oError);
    ~TAlJackClient();
    TAlJackClient(const TAlJackClient&) = delete;
    TAlJackClient& operator=(const TAlJackClient&) = delete;

    uint32_t Rate() const noexcept;
    uint32_t BufferFrames() const noexcept;
    // The server's physical ports: its playback ports (iPlayback) or its
    // capture ports, in the server's order.
    std::vector<std::string> PhysicalPorts(bool iPlayback) const;

    // Registers one output port per playback target and one input port per
    // capture source; connected on activation. Not while active.
    bool Setup(const std::vector<std::string>& iPlaybackTargets, const std::vector<std::string>& iCaptureSources);
    // Where the input ports go; not while active.
    void SetCapture(TAlCaptureBuffer* ioBuffer) noexcept { fCapture = ioBuffer; }
    // Starts processing; iRenderer (may be null) feeds the output ports.
    bool Activate(TAlRenderer* iRenderer);
    // No callback runs after it returns.
    void Deactivate();
    bool IsActive() const noexcept { return fActive; }
    uint64_t Xruns() const noexcept { return fXruns.load(std::memory_order_relaxed); }
    uint64_t Cycles() const noexcept { return fCycles.load(std::memory_order_relaxed); }
    // Whether the server runs our process thread with real-time scheduling.
    bool IsRealtime() const noexcept;
    // The server shut down or threw the client out (its shutdown callback):
    // no callback runs any more; open a new client. Read without a lock.
    bool ServerGone() const noexcept { return fServerGone.load(std::memory_order_acquire); }

private:
    TAlJackClient() = default;
    static int ProcessCallback(uint32_t iFrames, void* iUser);
    static int BufferSizeCallback(uint32_t iFrames, void* iUser);
    static int XrunCallback(void* iUser);
    static void ShutdownCallback(void* iUser);
    void Process(uint32_t iFrames) noexcept;

    _jack_client* fClient = nullptr;
    std::vector<_jack_port*> fOutputs;
    std::vector<_jack_port*> fInputs;
    std::vector<std::string> fPlaybackTargets;
    std::vector<std::string> fCaptureSources;
    std::vector<float> fRenderBuffer;
    std::vector<float> fCaptureBuffer;
    // Read by the process callback once per cycle.
    std::atomic<TAlRenderer*> fRenderer{nullptr};
    TAlCaptureBuffer* fCapture = nullptr;
    // Process callbacks running now. After the server's shutdown the
    // library's process thread may still be in its last cycle, which
    // jack_deactivate can no longer wait for.
    std::atomic<uint32_t> fInProcess{0};
    // Set by Deactivate: cycles leave the renderer and the capture alone.
    std::atomic<bool> fStopping{false};
    bool fActive = false;
    std::atomic<uint64_t> fXruns{0};
    std::atomic<uint64_t> fCycles{0};
    std::atomic<bool> fServerGone{false};
};

// The endpoint side of a client: starting it activates the client with the
// endpoint's renderer.
class TAlJackOutputDriver : public TAlOutputDriver {
public:
    explicit TAlJackOutputDriver(std::shared_ptr<TAlJackClient> iClient) : fClient(std::move(iClient)) {}
    ~TAlJackOutputDriver() override { Stop(); }

    bool Start(TAlRenderer& iRenderer) override { return fClient->Activate(&iRenderer); }
    void Stop() override { fClient->Deactivate(); }
    bool Failed() const noexcept override { return fClient->ServerGone(); }
    std::string FailureReason() const override { return "the JACK server shut down"; }
    TAlJackClient& Client() const noexcept { return *fClient; }

private:
    std::shared_ptr<TAlJackClient> fClient;
};
