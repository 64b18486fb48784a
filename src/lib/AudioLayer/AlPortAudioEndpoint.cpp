/*
 * Opens PortAudio streams on ALSA devices and passes each callback block straight to a renderer or
 * a capture buffer. The output and input drivers differ in direction and callback; both leave
 * opening, starting and closing to a shared stream object. That object holds its own library
 * reference, so PortAudio stays initialised until its stream is closed. Control calls set the
 * target pointer before the stream starts, since PortAudio's thread reads it without a lock. A
 * failed start leaves no open stream, just an error text.
 */
#include "AudioLayer/AlPortAudioEndpoint.h"

#include "AudioLayer/AlJackEndpoint.h"

#include <alsa/asoundlib.h>
#include <pa_linux_alsa.h>
#include <portaudio.h>

#include <cstdarg>

namespace {

// ALSA writes every probe failure (cards that do not exist, plug-ins of
// other sound systems) to stderr; the layer reports through its calls.
// control side
void QuietAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

// control side
bool Initialize()
{
    // Both message hooks go in before Pa_Initialize, because the probing that would print to
    // stderr happens inside it.
    snd_lib_error_set_handler(&QuietAlsaErrors);
    AlQuietJackMessages();
    return Pa_Initialize() == paNoError;
}

} // namespace

// control side
TAlPaLibrary::TAlPaLibrary() : fOk(Initialize()) {}

// control side
TAlPaLibrary::~TAlPaLibrary()
{
    // PortAudio wants one Pa_Terminate for each successful Pa_Initialize; a failed one must not be
    // paired.
    if (fOk)
        Pa_Terminate();
}

// control side
std::vector<TAlPaDeviceInfo> AlPaAlsaDevices()
{
    std::vector<TAlPaDeviceInfo> devices;
    // A negative value is an error code, for instance when PortAudio was built without ALSA or is
    // not initialised; the list is then empty.
    const PaHostApiIndex alsa = Pa_HostApiTypeIdToHostApiIndex(paALSA);
    if (alsa < 0)
        return devices;
    const int count = Pa_GetDeviceCount();
    for (int i = 0; i < count; ++i) {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
        if (!info || info->hostApi != alsa)
            continue;
        TAlPaDeviceInfo device;
        // The index counts devices of all host APIs, so the listed values can have gaps (say 0, 1,
        // 4). It is the number a stream expects, not a position in this vector.
        device.Index = i;
        device.Name = info->name ? info->name : "";
        device.MaxOutputChannels = info->maxOutputChannels;
        device.MaxInputChannels = info->maxInputChannels;
        device.DefaultRate = info->defaultSampleRate;
        devices.push_back(std::move(device));
    }
    return devices;
}

// ---------------------------------------------------------------- stream

// control side
TAlPaStream::TAlPaStream(int iDevice, uint32_t iLatencyMs) : fDevice(iDevice), fLatencyMs(iLatencyMs) {}

// control side
TAlPaStream::~TAlPaStream()
{
    Stop();
}

// control side
bool TAlPaStream::Start(bool iInput, uint32_t iChannels, uint32_t iRate, TAlPaCallback iCallback, void* iUser)
{
    if (!fLibrary.IsOk()) {
        fError = "PortAudio is not available";
        return false;
    }
    PaStreamParameters parameters{};
    parameters.device = fDevice;
    parameters.channelCount = int(iChannels);
    parameters.sampleFormat = paFloat32;
    // PortAudio takes seconds: 20 ms becomes 0.02.
    parameters.suggestedLatency = double(fLatencyMs) / 1000.0;
    PaStream* stream = nullptr;
    // One direction is null, which makes the stream output-only or input-only. With an unspecified
    // buffer size the frame count may change from call to call, so the callbacks use the count
    // they are given.
    PaError error = Pa_OpenStream(&stream, iInput ? &parameters : nullptr, iInput ? nullptr : &parameters,
                                  double(iRate), paFramesPerBufferUnspecified, paNoFlag, iCallback, iUser);
    if (error == paNoError) {
        // Has to come between open and start, as the setting is applied when the callback thread
        // is created.
        PaAlsa_EnableRealtimeScheduling(stream, 1);
        error = Pa_StartStream(stream);
        // fStream is not set yet, so Stop would not close this stream.
        if (error != paNoError)
            Pa_CloseStream(stream);
    }
    if (error != paNoError) {
        fError = Pa_GetErrorText(error);
        return false;
    }
    fStream = stream;
    return true;
}

// control side
void TAlPaStream::Stop()
{
    if (!fStream)
        return;
    Pa_StopStream(fStream);
    Pa_CloseStream(fStream);
    fStream = nullptr;
}

// ---------------------------------------------------------------- output

// control side
TAlPaOutputDriver::TAlPaOutputDriver(int iDevice, uint32_t iLatencyMs) : fStream(iDevice, iLatencyMs) {}

// control side
TAlPaOutputDriver::~TAlPaOutputDriver()
{
    Stop();
}

// control side
bool TAlPaOutputDriver::Start(TAlRenderer& iRenderer)
{
    // Set first: the callback may run before Start returns.
    fRenderer = &iRenderer;
    return fStream.Start(false, iRenderer.Channels(), iRenderer.Rate(), &TAlPaOutputDriver::Callback, this);
}

// control side
void TAlPaOutputDriver::Stop()
{
    fStream.Stop();
}

// render path
int TAlPaOutputDriver::Callback(const void*, void* oOutput, unsigned long iFrames, const PaStreamCallbackTimeInfo*, unsigned long,
                                void* iUser)
{
    static_cast<TAlPaOutputDriver*>(iUser)->fRenderer->Render(static_cast<float*>(oOutput), uint32_t(iFrames));
    return paContinue;
}

// ---------------------------------------------------------------- input

// control side
TAlPaInputDriver::TAlPaInputDriver(int iDevice, uint32_t iLatencyMs) : fStream(iDevice, iLatencyMs) {}

// control side
TAlPaInputDriver::~TAlPaInputDriver()
{
    Stop();
}

// control side
bool TAlPaInputDriver::Start(TAlCaptureBuffer& ioBuffer)
{
    fBuffer = &ioBuffer;
    return fStream.Start(true, ioBuffer.Channels(), ioBuffer.Rate(), &TAlPaInputDriver::Callback, this);
}

// control side
void TAlPaInputDriver::Stop()
{
    fStream.Stop();
}

// render path
int TAlPaInputDriver::Callback(const void* iInput, void*, unsigned long iFrames, const PaStreamCallbackTimeInfo*, unsigned long,
                               void* iUser)
{
    // A block without input data is skipped and the stream goes on.
    if (iInput)
        static_cast<TAlPaInputDriver*>(iUser)->fBuffer->Write(static_cast<const float*>(iInput), uint32_t(iFrames));
    return paContinue;
}
