/*
 * Runs one client of a JACK server and moves audio between its ports and the layer's interleaved
 * buffers. Open creates the client with its callbacks, Setup registers the ports and sizes the
 * buffers, Activate publishes the renderer and connects the ports, and Deactivate withdraws the
 * renderer and ends the cycles. While active, JACK's thread drives Process, which renders, spreads
 * the frames over the output ports and then gathers the input ports for the capture. The two sides
 * exchange the renderer, the stop flag and the counters through atomics; the port lists and
 * fCapture are plain members and must stay unchanged while active.
 */
#include "AudioLayer/AlJackEndpoint.h"

#include <jack/jack.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

// control side
void QuietJackMessage(const char*) {}

} // namespace

// control side
void AlQuietJackMessages() noexcept
{
    static std::once_flag quiet;
    // control side
    std::call_once(quiet, [] {
        jack_set_error_function(&QuietJackMessage);
        jack_set_info_function(&QuietJackMessage);
    });
}

// control side
std::shared_ptr<TAlJackClient> TAlJackClient::Open(const std::string& iClientName, std::string& oError)
{
    std::shared_ptr<TAlJackClient> client(new TAlJackClient);
    // Must precede jack_client_open, which is the call that prints when no server runs.
    AlQuietJackMessages();
    jack_status_t status{};
    client->fClient = jack_client_open(iClientName.c_str(), JackNoStartServer, &status);
    if (!client->fClient) {
        // The status is a set of bits, so the server failure is tested with a mask, not by
        // equality.
        oError = (status & JackServerFailed) ? "no JACK server is running" : "cannot open a JACK client";
        return nullptr;
    }
    // The callbacks get a plain pointer that owns nothing, so the object has to outlive them: the
    // destructor deactivates and closes the client before the members go. JACK wants callbacks
    // installed while the client is inactive.
    jack_set_process_callback(client->fClient, &TAlJackClient::ProcessCallback, client.get());
    jack_set_buffer_size_callback(client->fClient, &TAlJackClient::BufferSizeCallback, client.get());
    jack_set_xrun_callback(client->fClient, &TAlJackClient::XrunCallback, client.get());
    jack_on_shutdown(client->fClient, &TAlJackClient::ShutdownCallback, client.get());
    return client;
}

// control side
TAlJackClient::~TAlJackClient()
{
    // Also correct after a failed open: fActive is false then, so this returns at once, and
    // fClient is null.
    Deactivate();
    if (fClient)
        jack_client_close(fClient);
}

// control side
uint32_t TAlJackClient::Rate() const noexcept
{
    return jack_get_sample_rate(fClient);
}

// control side
uint32_t TAlJackClient::BufferFrames() const noexcept
{
    return jack_get_buffer_size(fClient);
}

// control side
bool TAlJackClient::IsRealtime() const noexcept
{
    return jack_is_realtime(fClient) != 0;
}

// control side
std::vector<std::string> TAlJackClient::PhysicalPorts(bool iPlayback) const
{
    std::vector<std::string> names;
    // The server's playback ports take audio in; its capture ports give it out.
    const unsigned long flags = JackPortIsPhysical | (iPlayback ? JackPortIsInput : JackPortIsOutput);
    const char** ports = jack_get_ports(fClient, nullptr, JACK_DEFAULT_AUDIO_TYPE, flags);
    if (!ports)
        return names;
    for (const char** port = ports; *port; ++port)
        names.emplace_back(*port);
    jack_free(ports);
    return names;
}

// control side
bool TAlJackClient::Setup(const std::vector<std::string>& iPlaybackTargets,
                          const std::vector<std::string>& iCaptureSources)
{
    if (fActive)
        return false;
    // Names count from 1, so two targets give out_1 and out_2. Activate pairs port i with target
    // i, which is why both lists keep the same order.
    for (size_t i = 0; i < iPlaybackTargets.size(); ++i) {
        const std::string name = "out_" + std::to_string(i + 1);
        jack_port_t* port = jack_port_register(fClient, name.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        if (!port)
            return false;
        fOutputs.push_back(port);
    }
    for (size_t i = 0; i < iCaptureSources.size(); ++i) {
        const std::string name = "in_" + std::to_string(i + 1);
        jack_port_t* port = jack_port_register(fClient, name.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        if (!port)
            return false;
        fInputs.push_back(port);
    }
    fPlaybackTargets = iPlaybackTargets;
    fCaptureSources = iCaptureSources;
    // The buffers depend on the port counts as well as on the cycle size, so they are sized once
    // the ports exist: 1024 frames for two outputs take 2048 floats.
    BufferSizeCallback(BufferFrames(), this);
    return true;
}

// control side
bool TAlJackClient::Activate(TAlRenderer* iRenderer)
{
    if (fActive)
        return false;
    // Stored before jack_activate because the first cycle may run before that call returns.
    fRenderer.store(iRenderer, std::memory_order_seq_cst);
    fStopping.store(false, std::memory_order_seq_cst);
    if (jack_activate(fClient) != 0) {
        fRenderer.store(nullptr, std::memory_order_seq_cst);
        return false;
    }
    fActive = true;
    // Connections need an active client.
    for (size_t i = 0; i < fOutputs.size(); ++i)
        jack_connect(fClient, jack_port_name(fOutputs[i]), fPlaybackTargets[i].c_str());
    // jack_connect takes the source first, so the server's port comes before ours here, the
    // reverse of the outputs.
    for (size_t i = 0; i < fInputs.size(); ++i)
        jack_connect(fClient, fCaptureSources[i].c_str(), jack_port_name(fInputs[i]));
    return true;
}

// control side
void TAlJackClient::Deactivate()
{
    if (!fActive)
        return;
    // Process raises fInProcess before it reads this flag. With sequentially consistent order,
    // either a cycle sees the flag and leaves the renderer alone, or the wait below sees that
    // cycle's count.
    fStopping.store(true, std::memory_order_seq_cst);
    fRenderer.store(nullptr, std::memory_order_seq_cst);
    if (!ServerGone()) {
        // Returns once the process callback is no longer running.
        jack_deactivate(fClient);
    } else {
        // The server dropped the client, perhaps from another thread of the
        // library while a cycle runs: that cycle may still use the renderer
        // and the capture buffer. A cycle that starts now uses neither.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        // Limited to two seconds, so a cycle that does not return cannot hang the control side.
        while (fInProcess.load(std::memory_order_seq_cst) != 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    fActive = false;
}

// render path
int TAlJackClient::ProcessCallback(uint32_t iFrames, void* iUser)
{
    static_cast<TAlJackClient*>(iUser)->Process(iFrames);
    return 0;
}

// control side
int TAlJackClient::BufferSizeCallback(uint32_t iFrames, void* iUser)
{
    // JACK calls this outside the process cycle, before the new size is used.
    auto* self = static_cast<TAlJackClient*>(iUser);
    self->fRenderBuffer.assign(size_t(iFrames) * std::max<size_t>(1, self->fOutputs.size()), 0.0f);
    self->fCaptureBuffer.assign(size_t(iFrames) * std::max<size_t>(1, self->fInputs.size()), 0.0f);
    return 0;
}

// control side
int TAlJackClient::XrunCallback(void* iUser)
{
    static_cast<TAlJackClient*>(iUser)->fXruns.fetch_add(1, std::memory_order_relaxed);
    return 0;
}

// control side
void TAlJackClient::ShutdownCallback(void* iUser)
{
    // May run on any thread of the library, even inside a signal handler:
    // it only marks the client.
    static_cast<TAlJackClient*>(iUser)->fServerGone.store(true, std::memory_order_release);
}

// render path
void TAlJackClient::Process(uint32_t iFrames) noexcept
{
    // Counted before anything shared is read and taken back as the last step, which is what the
    // wait in Deactivate relies on.
    fInProcess.fetch_add(1, std::memory_order_seq_cst);
    const bool stopping = fStopping.load(std::memory_order_seq_cst);
    TAlRenderer* const renderer = stopping ? nullptr : fRenderer.load(std::memory_order_seq_cst);
    fCycles.fetch_add(1, std::memory_order_relaxed);
    const size_t outputs = fOutputs.size();
    if (outputs > 0) {
        // A cycle larger than the buffer is not rendered at all; its outputs get silence rather
        // than a write past the end.
        const bool fits = fRenderBuffer.size() >= size_t(iFrames) * outputs;
        if (renderer && fits)
            renderer->Render(fRenderBuffer.data(), iFrames);
        for (size_t c = 0; c < outputs; ++c) {
            auto* out = static_cast<float*>(jack_port_get_buffer(fOutputs[c], iFrames));
            if (!renderer || !fits) {
                // A port's buffer is not cleared by JACK, so silence has to be written out.
                std::memset(out, 0, sizeof(float) * iFrames);
                continue;
            }
            // Takes one channel out of the interleaved frames: with two outputs, frame 5 of the
            // second port is sample 5 * 2 + 1 = 11.
            for (uint32_t f = 0; f < iFrames; ++f)
                out[f] = fRenderBuffer[size_t(f) * outputs + c];
        }
    }
    const size_t inputs = fInputs.size();
    if (!stopping && inputs > 0 && fCapture && fCaptureBuffer.size() >= size_t(iFrames) * inputs) {
        for (size_t c = 0; c < inputs; ++c) {
            const auto* in = static_cast<const float*>(jack_port_get_buffer(fInputs[c], iFrames));
            for (uint32_t f = 0; f < iFrames; ++f)
                fCaptureBuffer[size_t(f) * inputs + c] = in[f];
        }
        fCapture->Write(fCaptureBuffer.data(), iFrames);
    }
    fInProcess.fetch_sub(1, std::memory_order_seq_cst);
}
