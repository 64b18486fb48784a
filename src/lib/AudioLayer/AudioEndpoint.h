#pragma once

// Output endpoints: something that pulls a mixer at its own pace. The
// no-sound endpoint and the file sink are built in; a device backend
// (ALSA, PulseAudio, JACK) implements TAlOutputDriver and is attached with
// AlEndpointCreate.

#include "AudioLayer/AudioLayer.h"

#include <atomic>
#include <memory>
#include <string>

// Handed to a driver: renders the attached mixer. This is the one entry
// point through which every output pulls audio (the no-sound endpoint, the
// engine's no-audio device, device backends); it stays as it is. Render is
// real-time safe (no lock, allocation or I/O; it never takes the layer
// lock), may be called with any frame count, and is called from one driver
// thread at a time, between the driver's Start and the return of its Stop.
class TAlRenderer {
public:
    virtual ~TAlRenderer() = default;
    // Fills iFrames frames of interleaved float samples (silence where the
    // mixer has nothing) and returns iFrames.
    // render path
    virtual uint32_t Render(float* oBuffer, uint32_t iFrames) noexcept = 0;
    // render path
    virtual uint32_t Rate() const noexcept = 0;
    // render path
    virtual uint32_t Channels() const noexcept = 0;
};

class TAlOutputDriver {
public:
    virtual ~TAlOutputDriver() = default;
    // Starts pulling iRenderer on the driver's own thread; false on failure
    // (the driver sets no layer error; AlEndpointCreate reports aleDriver).
    virtual bool Start(TAlRenderer& iRenderer) = 0;
    // Stops pulling; no Render call runs after it returns. Start and Stop
    // are called without the layer lock (a device that hangs holds up only
    // its caller), never both at once.
    virtual void Stop() = 0;
    // Whether the device gave up (its stream died, its server went away):
    // read from any thread without a lock. Such a driver renders no more.
    virtual bool Failed() const noexcept { return false; }
    // Why it failed, for the log; only once Failed() is true.
    virtual std::string FailureReason() const { return "the device failed"; }
    // What lies between a render and the listener now (the device's and
    // the server's buffers), microseconds; 0 when the driver cannot tell.
    // Called on the control side, never from the render.
    virtual uint64_t OutputLatencyUs() const { return 0; }
};

// What an endpoint has rendered: written by its render, read by anyone
// without a lock (an output's watchdog, a clock).
struct TAlEndpointProgress {
    // Frames rendered since the endpoint started.
    std::atomic<uint64_t> Frames{0};
    // Steady clock (nanoseconds) at the start of the last render; 0 before.
    std::atomic<int64_t> LastRenderNs{0};
};

// Attaches a driver to a mixer and starts it (the driver's start runs
// outside the layer lock). The endpoint lives until AlEndpointFree or until
// the mixer is freed.
TAlHandle AlEndpointCreate(TAlHandle iMixer, std::unique_ptr<TAlOutputDriver> iDriver);
// Takes the mixer from the endpoint at once (a render in progress is
// waited for; later renders of the driver give silence), then stops the
// driver outside the layer lock, so another consumer may take the mixer
// even while a stuck driver's stop still runs.
bool AlEndpointFree(TAlHandle iEndpoint);
// The endpoint's progress, to read without a lock for as long as it is
// held; null (aleHandle) for no endpoint.
std::shared_ptr<const TAlEndpointProgress> AlEndpointGetProgress(TAlHandle iEndpoint);
