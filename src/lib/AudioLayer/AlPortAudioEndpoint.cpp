#include "AudioLayer/AlPortAudioEndpoint.h"

#include "AudioLayer/AlJackEndpoint.h"

#include <alsa/asoundlib.h>
#include <pa_linux_alsa.h>
#include <portaudio.h>

#include <cstdarg>

namespace {

// ALSA writes every probe failure (cards that do not exist, plug-ins of
// other sound systems) to stderr; the layer reports through its calls.
void QuietAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

bool Initialize()
{
    snd_lib_error_set_handler(&QuietAlsaErrors);
    AlQuietJackMessages();
    return Pa_Initialize() == paNoError;
}

} // namespace

TAlPaLibrary::TAlPaLibrary() : fOk(Initialize()) {}

TAlPaLibrary::~TAlPaLibrary()
{
    if (fOk)
        Pa_Terminate();
}

std::vector<TAlPaDeviceInfo> AlPaAlsaDevices()
{
    std::vector<TAlPaDeviceInfo> devices;
    const PaHostApiIndex alsa = Pa_HostApiTypeIdToHostApiIndex(paALSA);
    if (alsa < 0)
        return devices;
    const int count = Pa_GetDeviceCount();
    for (int i = 0; i < count; ++i) {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
        if (!info || info->hostApi != alsa)
            continue;
        TAlPaDeviceInfo device;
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

TAlPaStream::TAlPaStream(int iDevice, uint32_t iLatencyMs) : fDevice(iDevice), fLatencyMs(iLatencyMs) {}

TAlPaStream::~TAlPaStream()
{
    Stop();
}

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
    parameters.suggestedLatency = double(fLatencyMs) / 1000.0;
    PaStream* stream = nullptr;
    PaError error = Pa_OpenStream(&stream, iInput ? &parameters : nullptr, iInput ? nullptr : &parameters,
                                  double(iRate), paFramesPerBufferUnspecified, paNoFlag, iCallback, iUser);
    if (error == paNoError) {
        PaAlsa_EnableRealtimeScheduling(stream, 1);
        error = Pa_StartStream(stream);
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

void TAlPaStream::Stop()
{
    if (!fStream)
        return;
    Pa_StopStream(fStream);
    Pa_CloseStream(fStream);
    fStream = nullptr;
}

// ---------------------------------------------------------------- output

TAlPaOutputDriver::TAlPaOutputDriver(int iDevice, uint32_t iLatencyMs) : fStream(iDevice, iLatencyMs) {}

TAlPaOutputDriver::~TAlPaOutputDriver()
{
    Stop();
}

bool TAlPaOutputDriver::Start(TAlRenderer& iRenderer)
{
    fRenderer = &iRenderer;
    return fStream.Start(false, iRenderer.Channels(), iRenderer.Rate(), &TAlPaOutputDriver::Callback, this);
}

void TAlPaOutputDriver::Stop()
{
    fStream.Stop();
}

int TAlPaOutputDriver::Callback(const void*, void* oOutput, unsigned long iFrames, const PaStreamCallbackTimeInfo*, unsigned long,
                                void* iUser)
{
    static_cast<TAlPaOutputDriver*>(iUser)->fRenderer->Render(static_cast<float*>(oOutput), uint32_t(iFrames));
    return paContinue;
}

// ---------------------------------------------------------------- input

TAlPaInputDriver::TAlPaInputDriver(int iDevice, uint32_t iLatencyMs) : fStream(iDevice, iLatencyMs) {}

TAlPaInputDriver::~TAlPaInputDriver()
{
    Stop();
}

bool TAlPaInputDriver::Start(TAlCaptureBuffer& ioBuffer)
{
    fBuffer = &ioBuffer;
    return fStream.Start(true, ioBuffer.Channels(), ioBuffer.Rate(), &TAlPaInputDriver::Callback, this);
}

void TAlPaInputDriver::Stop()
{
    fStream.Stop();
}

int TAlPaInputDriver::Callback(const void* iInput, void*, unsigned long iFrames, const PaStreamCallbackTimeInfo*, unsigned long,
                               void* iUser)
{
    if (iInput)
        static_cast<TAlPaInputDriver*>(iUser)->fBuffer->Write(static_cast<const float*>(iInput), uint32_t(iFrames));
    return paContinue;
}
