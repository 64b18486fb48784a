#pragma once

// Endpoints that pull a mixer: any output driver, the clock-paced no-sound
// driver, and the WAV file sink.

#include "AudioLayer/AlChannel.h"
#include "AudioLayer/AlFileWriter.h"
#include "AudioLayer/AudioEndpoint.h"

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

class TAlEndpoint : public TAlObject, public TAlRenderer {
public:
    TAlEndpoint(TAlRef<TAlChannel> iMixer, std::unique_ptr<TAlOutputDriver> iDriver);

    // Start and Stop run without the layer lock and never at once; a start
    // after the stop fails.
    bool Start();
    // Detaches, then stops the driver.
    void Stop();
    // From now on renders leave the mixer alone (silence); returns once a
    // render that may still pull it is done. Not from inside a render.
    void Detach() noexcept;
    // control side
    TAlOutputDriver* Driver() const noexcept { return fDriver.get(); }
    // control side
    TAlChannel* Mixer() const noexcept { return fMixer.Get(); }
    // control side
    const std::shared_ptr<TAlEndpointProgress>& Progress() const noexcept { return fProgress; }

    uint32_t Render(float* oBuffer, uint32_t iFrames) noexcept override;
    // render path
    uint32_t Rate() const noexcept override { return fMixer->Rate(); }
    // render path
    uint32_t Channels() const noexcept override { return fMixer->Channels(); }
    // Where the last render began: the mixer's frame and the steady clock
    // then (ns); false before the first render.
    bool LastRender(int64_t& oFrame, int64_t& oSteadyNs) const noexcept;

private:
    TAlRef<TAlChannel> fMixer;
    std::unique_ptr<TAlOutputDriver> fDriver;
    std::shared_ptr<TAlEndpointProgress> fProgress;
    TAlRenderGuard fGuard;
    std::atomic<bool> fDetached{false};
    std::mutex fStartLock;
    bool fStarted = false; // start lock
    bool fStopped = false; // start lock
    // Written by the one render thread, read through the sequence count.
    std::atomic<uint64_t> fStampSequence{0};
    std::atomic<int64_t> fStampFrame{-1};
    std::atomic<int64_t> fStampNs{0};
};

// Pulls as much audio as the clock has advanced, at most one buffer a time.
class TAlNoSoundDriver : public TAlOutputDriver {
public:
    explicit TAlNoSoundDriver(const TAlNoSoundOptions& iOptions);
    ~TAlNoSoundDriver() override;

    bool Start(TAlRenderer& iRenderer) override;
    void Stop() override;
    // One step; returns the frames pulled.
    int64_t PullOnce() noexcept;
    // control side
    bool OwnThread() const noexcept { return fOptions.OwnThread; }

private:
    uint64_t Now() const noexcept;
    void Run();

    TAlNoSoundOptions fOptions;
    TAlRenderer* fRenderer = nullptr;
    std::vector<float> fBuffer;
    uint64_t fStartMs = 0;
    int64_t fPulled = 0;
    std::thread fThread;
    std::mutex fLock;
    std::condition_variable fWake;
    bool fStop = false;
};

class TAlFileSink : public TAlObject {
public:
    TAlFileSink(TAlRef<TAlChannel> iChannel, std::string iPath, TAlSampleFormat iFormat);
    ~TAlFileSink() override;

    TAlError Open();
    int64_t Render(int64_t iFrames);
    TAlError Close();
    // control side
    TAlChannel* Channel() const noexcept { return fChannel.Get(); }

private:
    bool WriteHeader();

    TAlRef<TAlChannel> fChannel;
    const std::string fPath;
    const std::string fPartPath;
    const TAlSampleFormat fFormat;
    std::FILE* fFile = nullptr;
    // The data's writes, off the rendering thread (made with the file).
    std::unique_ptr<TAlFileWriter> fWriter;
    uint64_t fFrames = 0;
    std::vector<float> fBuffer;
};
