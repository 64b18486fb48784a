#pragma once

// Output endpoints: something that pulls a mixer at its own pace. The
// no-sound endpoint and the file sink are built in; a device backend
// (ALSA, PulseAudio, JACK) implements TAlOutputDriver and is attached with
// AlEndpointCreate.

#include "AudioLayer/AudioLayer.h"

#include <memory>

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
    virtual uint32_t Render(float* oBuffer, uint32_t iFrames) noexcept = 0;
    virtual uint32_t Rate() const noexcept = 0;
    virtual uint32_t Channels() const noexcept = 0;
};

class TAlOutputDriver {
public:
    virtual ~TAlOutputDriver() = default;
    // Starts pulling iRenderer on the driver's own thread; false on failure
    // (the driver sets no layer error; AlEndpointCreate reports aleDriver).
    virtual bool Start(TAlRenderer& iRenderer) = 0;
    // Stops pulling; no Render call runs after it returns. Start and Stop
    // are called with the layer lock held: the pulling thread must not wait
    // for any layer call.
    virtual void Stop() = 0;
    // What lies between a render and the listener now (the device's and
    // the server's buffers), microseconds; 0 when the driver cannot tell.
    // Called on the control side, never from the render.
    virtual uint64_t OutputLatencyUs() const { return 0; }
};

// Attaches a driver to a mixer and starts it. The endpoint lives until
// AlEndpointFree or until the mixer is freed.
TAlHandle AlEndpointCreate(TAlHandle iMixer, std::unique_ptr<TAlOutputDriver> iDriver);
bool AlEndpointFree(TAlHandle iEndpoint);
