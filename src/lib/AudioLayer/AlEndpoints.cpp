/*
 * Moves audio out of a mixer channel in three ways: through an output driver's render calls,
 * through a clock-paced loop whose buffer is simply overwritten, and into a WAV file. The endpoint
 * sits between driver and mixer, so a driver gets full blocks, padded with silence, even after the
 * mixer has been detached. Render and control threads meet through atomics and the render guard,
 * not a mutex. The file sink expects Open, then any number of Render calls, then Close, which
 * completes the header and gives the file its final name.
 */
#include "AudioLayer/AlEndpoints.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <iterator>

namespace {

// control side
void PutLE(std::vector<uint8_t>& oBytes, uint32_t iValue, int iSize)
{
    // Lowest byte first whatever the host's byte order: 0x0102 with size 2 gives 02 01.
    for (int i = 0; i < iSize; ++i)
        oBytes.push_back(static_cast<uint8_t>(iValue >> (8 * i)));
}

// control side
void PutTag(std::vector<uint8_t>& oBytes, const char* iTag)
{
    oBytes.insert(oBytes.end(), iTag, iTag + 4);
}

} // namespace

// ---------------------------------------------------------------- endpoint

// control side
TAlEndpoint::TAlEndpoint(TAlRef<TAlChannel> iMixer, std::unique_ptr<TAlOutputDriver> iDriver)
    : fMixer(std::move(iMixer)), fDriver(std::move(iDriver)), fProgress(std::make_shared<TAlEndpointProgress>())
{
}

// control side
bool TAlEndpoint::Start()
{
    std::lock_guard lock(fStartLock);
    // The detached flag is tested too because Stop detaches before it takes this lock; a start
    // that gets in between must fail.
    if (fStopped || fDetached.load(std::memory_order_seq_cst))
        return false;
    fStarted = fDriver->Start(*this);
    return fStarted;
}

// control side
void TAlEndpoint::Stop()
{
    // Done before taking the lock, so the mixer is already out of use while the driver is being
    // stopped.
    Detach();
    std::lock_guard lock(fStartLock);
    fStopped = true;
    if (fStarted)
        fDriver->Stop();
    fStarted = false;
}

// control side
void TAlEndpoint::Detach() noexcept
{
    // The flag goes up before the guard is marked. A render enters the guard before it reads the
    // flag, so it either sees the flag or is one the wait covers.
    fDetached.store(true, std::memory_order_seq_cst);
    TAlChannel::WaitForPassed(fGuard, fGuard.Mark());
}

// render path
uint32_t TAlEndpoint::Render(float* oBuffer, uint32_t iFrames) noexcept
{
    // Must be entered before fDetached is read; the other way round, Detach could return while
    // this render goes on to pull the mixer.
    const TAlRenderScope scope(fGuard);
    // The wall clock of this block's first frame, for plans on wall time.
    using namespace std::chrono;
    const int64_t now = duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
    fProgress->LastRenderNs.store(now, std::memory_order_relaxed);
    const size_t channels = fMixer->Channels();
    uint32_t done = 0;
    if (!fDetached.load(std::memory_order_seq_cst)) {
        // The count is odd while the two stamps change and even once they match, so a reader can
        // spot a torn pair. A plain load and store suffice with a single writer.
        const uint64_t sequence = fStampSequence.load(std::memory_order_relaxed);
        fStampSequence.store(sequence + 1, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_release);
        fStampFrame.store(fMixer->RenderPosition(), std::memory_order_relaxed);
        fStampNs.store(now, std::memory_order_relaxed);
        fStampSequence.store(sequence + 2, std::memory_order_release);
        done = fMixer->Pull(oBuffer, iFrames).Frames;
    }
    // With 2 channels, 480 frames asked and 300 pulled, this clears 360 floats from index 600.
    // Detached, done is 0 and the whole block is cleared.
    if (done < iFrames)
        std::fill_n(oBuffer + size_t(done) * channels, size_t(iFrames - done) * channels, 0.0f);
    // Counts the frames handed to the driver, silence included, so progress goes on after a
    // detach.
    fProgress->Frames.fetch_add(iFrames, std::memory_order_release);
    return iFrames;
}

// control side
bool TAlEndpoint::LastRender(int64_t& oFrame, int64_t& oSteadyNs) const noexcept
{
    for (;;) {
        const uint64_t before = fStampSequence.load(std::memory_order_acquire);
        oFrame = fStampFrame.load(std::memory_order_relaxed);
        oSteadyNs = fStampNs.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        // An odd or changed count means a render was writing, so both values are read again. The
        // frame starts at -1, which gives false before the first stamp.
        if (before % 2 == 0 && fStampSequence.load(std::memory_order_relaxed) == before)
            return oFrame >= 0;
    }
}

// ---------------------------------------------------------------- no sound

// control side
TAlNoSoundDriver::TAlNoSoundDriver(const TAlNoSoundOptions& iOptions) : fOptions(iOptions) {}

// control side
TAlNoSoundDriver::~TAlNoSoundDriver()
{
    Stop();
}

// render path
uint64_t TAlNoSoundDriver::Now() const noexcept
{
    if (fOptions.Clock)
        return fOptions.Clock(fOptions.ClockUser);
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// control side
bool TAlNoSoundDriver::Start(TAlRenderer& iRenderer)
{
    fRenderer = &iRenderer;
    // 100 ms at 44100 Hz gives 4410 frames; at least one frame is kept so that PullOnce can always
    // advance.
    const size_t bufferFrames = std::max<size_t>(1, size_t(fOptions.BufferMs) * iRenderer.Rate() / 1000);
    fBuffer.assign(bufferFrames * iRenderer.Channels(), 0.0f);
    fStartMs = Now();
    fPulled = 0;
    if (fOptions.OwnThread) {
        fStop = false;
        fThread = std::thread(&TAlNoSoundDriver::Run, this);
    }
    return true;
}

// control side
void TAlNoSoundDriver::Stop()
{
    // Nothing to join without an own thread or after an earlier stop, so the destructor may call
    // this again.
    if (!fThread.joinable())
        return;
    {
        // Set under the lock so that Run cannot test the flag, miss the notify and then sleep out
        // its interval.
        std::lock_guard lock(fLock);
        fStop = true;
    }
    fWake.notify_all();
    fThread.join();
}

// render path
int64_t TAlNoSoundDriver::PullOnce() noexcept
{
    const uint32_t rate = fRenderer->Rate();
    // Worked out from the start time rather than the last step, so rounding does not add up: at
    // 44100 Hz, 1, 2 and 3 ms give 44, 88 and 132 frames.
    const int64_t target = static_cast<int64_t>((Now() - fStartMs) * rate / 1000);
    const int64_t bufferFrames = static_cast<int64_t>(fBuffer.size() / fRenderer->Channels());
    // What exceeds one buffer stays owed: 10000 frames behind with a buffer of 4410 takes steps of
    // 4410, 4410 and 1180.
    int64_t wanted = std::min(target - fPulled, bufferFrames);
    if (wanted <= 0)
        return 0;
    fRenderer->Render(fBuffer.data(), static_cast<uint32_t>(wanted));
    fPulled += wanted;
    return wanted;
}

// control side
void TAlNoSoundDriver::Run()
{
    std::unique_lock lock(fLock);
    while (!fStop) {
        // Released during the pull so that Stop can set its flag meanwhile; its join still waits
        // for the pull to end.
        lock.unlock();
        PullOnce();
        lock.lock();
        // control side
        fWake.wait_for(lock, std::chrono::milliseconds(fOptions.UpdateIntervalMs), [this] { return fStop; });
    }
}

// ---------------------------------------------------------------- file sink

namespace {

// A sample as 16-bit PCM, rounded to nearest even as lrint does, without
// its library call: adding 1.5 * 2^23 leaves the rounded integer in the
// low bits of the mantissa (exact for anything below 2^22).
// control side
inline int16_t Pcm16(float iSample) noexcept
{
    // Clamped to [-1, 1] on the magnitude's bits (a NaN as silence): integer
    // selects, so the loop over a block vectorises where float comparisons
    // would branch.
    const uint32_t bits = std::bit_cast<uint32_t>(iSample);
    uint32_t magnitude = bits & 0x7FFFFFFFu;
    // Without the sign, float bits order like the values, so an integer minimum clamps to 1.0
    // (0x3F800000), infinity included. Patterns above infinity are NaNs.
    magnitude = magnitude > 0x7F800000u ? 0u : std::min(magnitude, 0x3F800000u);
    const float scaled = std::bit_cast<float>(magnitude | (bits & 0x80000000u)) * 32767.0f;
    // 0x4B400000 is the bit pattern of 12582912.0f, so subtracting it leaves the integer. 0.5
    // scales to 16383.5 and gives 16384; -1.0 gives -32767.
    return static_cast<int16_t>(std::bit_cast<int32_t>(scaled + 12582912.0f) - 0x4B400000);
}

} // namespace

// control side
TAlFileSink::TAlFileSink(TAlRef<TAlChannel> iChannel, std::string iPath, TAlSampleFormat iFormat)
    : fChannel(std::move(iChannel)), fPath(std::move(iPath)), fPartPath(fPath + ".part"), fFormat(iFormat),
      fBuffer(size_t(kAlBlockFrames) * fChannel->Channels())
{
}

// control side
TAlFileSink::~TAlFileSink()
{
    // The writer works on fFile, so it goes before the file is closed. A file still open here
    // never reached Close, and its partial file is deleted.
    fWriter.reset();
    if (fFile) {
        std::fclose(fFile);
        std::remove(fPartPath.c_str());
    }
}

// control side
TAlError TAlFileSink::Open()
{
    fFile = std::fopen(fPartPath.c_str(), "wb");
    if (!fFile)
        return aleCreate;
    // Written with zero frames to take up its space; Close overwrites it with the real counts at
    // the same size.
    if (!WriteHeader())
        return aleCreate;
    // An offline render writes hundreds of megabytes a few kilobytes a
    // block: they go out a megabyte a time, on the writer's thread.
    fWriter = std::make_unique<TAlFileWriter>(fFile, fBuffer.size() * sizeof(float));
    return aleOk;
}

// control side
bool TAlFileSink::WriteHeader()
{
    const uint32_t channels = fChannel->Channels();
    const uint32_t bytesPerSample = fFormat == alsfFloat32 ? 4 : 2;
    const uint64_t dataBytes64 = fFrames * channels * bytesPerSample;
    // The 64 bytes held back keep the RIFF size below, up to 50 more, from wrapping past 32 bits.
    const uint32_t dataBytes = static_cast<uint32_t>(std::min<uint64_t>(dataBytes64, 0xFFFFFFFFu - 64));
    const bool isFloat = fFormat == alsfFloat32;
    std::vector<uint8_t> header;
    PutTag(header, "RIFF");
    // The bytes after this field besides the data: 4 for WAVE, 24 for fmt and 8 for the data
    // header make 36; float adds 2 to fmt and 12 for fact.
    PutLE(header, (isFloat ? 50 : 36) + dataBytes, 4);
    PutTag(header, "WAVE");
    PutTag(header, "fmt ");
    PutLE(header, isFloat ? 18 : 16, 4);
    PutLE(header, isFloat ? 3 : 1, 2);
    PutLE(header, channels, 2);
    PutLE(header, fChannel->Rate(), 4);
    PutLE(header, fChannel->Rate() * channels * bytesPerSample, 4);
    PutLE(header, channels * bytesPerSample, 2);
    PutLE(header, bytesPerSample * 8, 2);
    if (isFloat) {
        // Non-PCM formats carry an extension size and a sample count.
        PutLE(header, 0, 2);
        PutTag(header, "fact");
        PutLE(header, 4, 4);
        PutLE(header, static_cast<uint32_t>(std::min<uint64_t>(fFrames, 0xFFFFFFFFu)), 4);
    }
    PutTag(header, "data");
    PutLE(header, dataBytes, 4);
    // Returns to the end so that the samples follow the header when it is first written.
    return std::fseek(fFile, 0, SEEK_SET) == 0 && std::fwrite(header.data(), 1, header.size(), fFile) == header.size()
        && std::fseek(fFile, 0, SEEK_END) == 0;
}

// control side
int64_t TAlFileSink::Render(int64_t iFrames)
{
    if (!fFile)
        return -1;
    TAlOfflineRenderScope offline;
    const uint32_t channels = fChannel->Channels();
    int64_t done = 0;
    while (done < iFrames) {
        const uint32_t wanted = static_cast<uint32_t>(std::min<int64_t>(kAlBlockFrames, iFrames - done));
        const TAlRenderResult result = fChannel->Pull(fBuffer.data(), wanted);
        const size_t samples = size_t(result.Frames) * channels;
        const size_t bytes = samples * (fFormat == alsfFloat32 ? sizeof(float) : sizeof(int16_t));
        uint8_t* out = fWriter->Reserve(bytes);
        if (!out)
            return -1;
        if (fFormat == alsfFloat32) {
            std::memcpy(out, fBuffer.data(), bytes);
        } else {
            // Holds a full stereo block in one pass; a full block of 6 channels takes three.
            int16_t pcm[kAlBlockFrames * 2];
            // Converted a stretch at a time into an aligned scratch: the
            // writer's piece may sit at any byte.
            for (size_t first = 0; first < samples; first += std::size(pcm)) {
                const size_t count = std::min(std::size(pcm), samples - first);
                for (size_t i = 0; i < count; ++i)
                    pcm[i] = Pcm16(fBuffer[first + i]);
                std::memcpy(out + first * sizeof(int16_t), pcm, count * sizeof(int16_t));
            }
        }
        fWriter->Commit(bytes);
        fFrames += result.Frames;
        done += result.Frames;
        // Stopping on zero frames keeps a channel that delivers nothing from looping here forever;
        // the caller sees a count below iFrames.
        if (result.Ended || result.Frames == 0)
            break;
    }
    return done;
}

// control side
TAlError TAlFileSink::Close()
{
    if (!fFile)
        return aleHandle;
    // Queued samples must be in the file before WriteHeader seeks in the same FILE.
    const bool written = fWriter->Finish();
    fWriter.reset();
    const bool ok = written && WriteHeader() && std::fflush(fFile) == 0;
    const bool closed = std::fclose(fFile) == 0;
    fFile = nullptr;
    // The final path gets its file by this rename, after everything is written and closed; on any
    // failure the partial file is removed instead.
    if (!ok || !closed || std::rename(fPartPath.c_str(), fPath.c_str()) != 0) {
        std::remove(fPartPath.c_str());
        return aleCreate;
    }
    return aleOk;
}
