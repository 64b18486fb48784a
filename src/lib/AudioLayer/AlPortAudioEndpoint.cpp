#include "AudioLayer/AlPortAudioEndpoint.h"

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

// ---------------------------------------------------------------- output

TAlPaOutputDriver::TAlPaOutputDriver(int iDevice, uint32_t iLatencyMs) : fDevice(iDevice), fLatencyMs(iLatencyMs) {}

TAlPaOutputDriver::~TAlPaOutputDriver()
{
    Stop();
}

bool TAlPaOutputDriver::Start(TAlRenderer& iRenderer)
{
    if (!fLibrary.IsOk()) {
        fError = "PortAudio is not available";
        return false;
    }
    fRenderer = &iRenderer;
    PaStreamParameters output{};
    output.device = fDevice;
    output.channelCount = int(iRenderer.Channels());
    output.sampleFormat = paFloat32;
    output.suggestedLatency = double(fLatencyMs) / 1000.0;
    PaStream* stream = nullptr;
    PaError error = Pa_OpenStream(&stream, nullptr, &output, double(iRenderer.Rate()), paFramesPerBufferUnspecified,
                                  paNoFlag, &TAlPaOutputDriver::Callback, this);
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

void TAlPaOutputDriver::Stop()
{
    if (!fStream)
        return;
    // Returns once the callback has finished.
    Pa_StopStream(fStream);
    Pa_CloseStream(fStream);
    fStream = nullptr;
}

int TAlPaOutputDriver::Callback(const void*, void* oOutput, unsigned long iFrames, const PaStreamCallbackTimeInfo*, unsigned long,
                                void* iUser)
{
    static_cast<TAlPaOutputDriver*>(iUser)->fRenderer->Render(static_cast<float*>(oOutput), uint32_t(iFrames));
    return paContinue;
}

// ---------------------------------------------------------------- input

TAlPaInputDriver::TAlPaInputDriver(int iDevice, uint32_t iLatencyMs) : fDevice(iDevice), fLatencyMs(iLatencyMs) {}

TAlPaInputDriver::~TAlPaInputDriver()
{
    Stop();
}

bool TAlPaInputDriver::Start(TAlCaptureBuffer& ioBuffer)
{
    if (!fLibrary.IsOk()) {
        fError = "PortAudio is not available";
        return false;
    }
    fBuffer = &ioBuffer;
    PaStreamParameters input{};
    input.device = fDevice;
    input.channelCount = int(ioBuffer.Channels());
    input.sampleFormat = paFloat32;
    input.suggestedLatency = double(fLatencyMs) / 1000.0;
    PaStream* stream = nullptr;
    PaError error = Pa_OpenStream(&stream, &input, nullptr, double(ioBuffer.Rate()), paFramesPerBufferUnspecified,
                                  paNoFlag, &TAlPaInputDriver::Callback, this);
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

void TAlPaInputDriver::Stop()
{
    if (!fStream)
        return;
    Pa_StopStream(fStream);
    Pa_CloseStream(fStream);
    fStream = nullptr;
}

int TAlPaInputDriver::Callback(const void* iInput, void*, unsigned long iFrames, const PaStreamCallbackTimeInfo*, unsigned long,
                               void* iUser)
{
    if (iInput)
        static_cast<TAlPaInputDriver*>(iUser)->fBuffer->Write(static_cast<const float*>(iInput), uint32_t(iFrames));
    return paContinue;
}
