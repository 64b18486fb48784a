#pragma once

// Sound cards through PortAudio's ALSA host API: the devices it lists, and
// callback streams that render the attached mixer (output) or write into a
// capture buffer (input) on PortAudio's real-time thread.

#include "AudioLayer/AlCapture.h"
#include "AudioLayer/AudioEndpoint.h"

#include <string>
#include <vector>

struct PaStreamCallbackTimeInfo;

struct TAlPaDeviceInfo {
    int Index = -1; // PortAudio's device index
    std::string Name;
    int MaxOutputChannels = 0;
    int MaxInputChannels = 0;
    double DefaultRate = 0;
};

// Keeps PortAudio initialised while it lives (the library counts).
class TAlPaLibrary {
public:
    TAlPaLibrary();
    ~TAlPaLibrary();
    TAlPaLibrary(const TAlPaLibrary&) = delete;
    TAlPaLibrary& operator=(const TAlPaLibrary&) = delete;
    bool IsOk() const noexcept { return fOk; }

private:
    bool fOk = false;
};

// The ALSA devices PortAudio lists, in its order. Needs a live TAlPaLibrary.
std::vector<TAlPaDeviceInfo> AlPaAlsaDevices();

// PortAudio's stream callback.
using TAlPaCallback = int (*)(const void* iInput, void* oOutput, unsigned long iFrames,
                              const PaStreamCallbackTimeInfo* iTime, unsigned long iFlags, void* iUser);

// One callback stream on a device, opened, started and stopped the same way
// for output and input.
class TAlPaStream {
public:
    TAlPaStream(int iDevice, uint32_t iLatencyMs);
    ~TAlPaStream();
    TAlPaStream(const TAlPaStream&) = delete;
    TAlPaStream& operator=(const TAlPaStream&) = delete;

    bool Start(bool iInput, uint32_t iChannels, uint32_t iRate, TAlPaCallback iCallback, void* iUser);
    // Returns once the callback has finished.
    void Stop();
    const std::string& Error() const noexcept { return fError; }

private:
    TAlPaLibrary fLibrary;
    const int fDevice;
    const uint32_t fLatencyMs;
    void* fStream = nullptr;
    std::string fError;
};

class TAlPaOutputDriver : public TAlOutputDriver {
public:
    TAlPaOutputDriver(int iDevice, uint32_t iLatencyMs);
    ~TAlPaOutputDriver() override;

    bool Start(TAlRenderer& iRenderer) override;
    void Stop() override;
    const std::string& Error() const noexcept { return fStream.Error(); }

private:
    static int Callback(const void* iInput, void* oOutput, unsigned long iFrames, const PaStreamCallbackTimeInfo* iTime,
                        unsigned long iFlags, void* iUser);

    TAlRenderer* fRenderer = nullptr;
    TAlPaStream fStream;
};

class TAlPaInputDriver : public TAlInputDriver {
public:
    TAlPaInputDriver(int iDevice, uint32_t iLatencyMs);
    ~TAlPaInputDriver() override;

    bool Start(TAlCaptureBuffer& ioBuffer) override;
    void Stop() override;
    const std::string& Error() const noexcept { return fStream.Error(); }

private:
    static int Callback(const void* iInput, void* oOutput, unsigned long iFrames, const PaStreamCallbackTimeInfo* iTime,
                        unsigned long iFlags, void* iUser);

    TAlCaptureBuffer* fBuffer = nullptr;
    TAlPaStream fStream;
};
