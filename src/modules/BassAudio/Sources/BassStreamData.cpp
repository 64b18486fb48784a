/*
 * Makes the client streams for a sine tone, pink noise and a record device. The generators hand
 * AddClientStream a fresh state and a render procedure; the stream then pulls samples through that
 * procedure, which touches nothing but its state. fChannels owns the states by stream handle and
 * is changed inside RunInUpdate, and a stream must be freed before its state. The record variant
 * keeps no list and passes creating and freeing on to the device.
 */
#include "BassStreamData.h"

#include "Foundation/Exceptions.h"
#include "Foundation/LevelTools.h"
#include "modules/BassAudio/Devices/AudioDeviceIntf.h"
#include "modules/BassAudio/BassAudioModuleIntf.h"
#include "modules/BassAudio/BassErrors.h"
#include "modules/BassAudio/BassTools.h"

#include <cmath>
#include <numbers>

namespace {

// Render path: only the client's own state.
// render path
uint32_t SineStreamProc(TAlHandle, float* oBuffer, uint32_t iFrames, void* iUser)
{
    auto& state = *static_cast<TSineState*>(iUser);
    for (uint32_t k = 0; k < iFrames; ++k) {
        // The phase comes from the absolute sample position, not from a running sum, so rounding
        // errors do not add up over a long tone.
        oBuffer[k] = static_cast<float>(std::sin(double(state.Position) / state.Period)) * state.Factor;
        ++state.Position;
    }
    return iFrames;
}

// render path
float NextUniform(quint32& ioState)
{
    // The three shifts permute the non-zero 32-bit values. Zero would map to itself and give a
    // constant output, so the seed must never be 0.
    ioState ^= ioState << 13;
    ioState ^= ioState >> 17;
    ioState ^= ioState << 5;
    // Dropping 8 bits leaves 24, which a float holds exactly. The result runs from 0 up to but not
    // including 1.
    return float(ioState >> 8) / float(1u << 24);
}

// render path
uint32_t PinkNoiseStreamProc(TAlHandle, float* oBuffer, uint32_t iFrames, void* iUser)
{
    auto& s = *static_cast<TPinkNoiseState*>(iUser);
    for (uint32_t k = 0; k < iFrames; ++k) {
        // Stretches the range to -1 up to but not including 1, so the noise is centred on zero.
        const float white = NextUniform(s.Random) * 2.0f - 1.0f;
        s.buf0 = 0.99886f * s.buf0 + white * 0.0555179f;
        s.buf1 = 0.99332f * s.buf1 + white * 0.0750759f;
        s.buf2 = 0.96900f * s.buf2 + white * 0.1538520f;
        s.buf3 = 0.86650f * s.buf3 + white * 0.3104856f;
        s.buf4 = 0.55000f * s.buf4 + white * 0.5329522f;
        s.buf5 = -0.7616f * s.buf5 - white * 0.0168980f;
        oBuffer[k] = (s.buf0 + s.buf1 + s.buf2 + s.buf3 + s.buf4 + s.buf5 + s.buf6 + white * 0.5362f) * s.Amplitude;
        // Set after the sum, so each output uses the white sample of the step before; moving this
        // line up would change the filter.
        s.buf6 = white * 0.115926f;
    }
    return iFrames;
}

// control side
void CheckSampleRate(int iSampleRate)
{
    if (iSampleRate <= 0)
        throw Exception(QStringLiteral("Invalid sample rate"));
}

} // namespace

// ---- TBassGeneratorStreamData ----

// control side
template <class TState>
TBassGeneratorStreamData<TState>::~TBassGeneratorStreamData()
{
    // The streams are freed while fChannels still holds their states; the map itself is destroyed
    // only after this body.
    for (const auto& [handle, state] : fChannels)
        AlStreamFree(handle);
}

// control side
template <class TState>
quint32 TBassGeneratorStreamData<TState>::AddClientStream(int iSampleRate, std::unique_ptr<TState> iState,
                                                          TAlStreamProc iProc)
{
    // The stream keeps the raw state pointer. It stays valid when the unique_ptr moves into the
    // map, because the state on the heap does not move.
    const TBassHandle handle =
        AlStreamCreate(uint32_t(iSampleRate), 1, kAlSampleFloat | kAlStreamDecode, iProc, iState.get());
    // On failure this raises before the map is touched, and iState deletes the state while the
    // stack unwinds.
    BassCheck(QStringLiteral("BASS_StreamCreate"), handle != 0);
    // control side
    RunInUpdate([&] { fChannels.emplace(handle, std::move(iState)); });
    return handle;
}

// control side
template <class TState>
void TBassGeneratorStreamData<TState>::FreeClientStream(quint32 iHandle)
{
    // control side
    RunInUpdate([&] {
        // An unknown handle, or one already freed, is ignored, so no stream is freed twice.
        const auto entry = fChannels.find(iHandle);
        if (entry == fChannels.end())
            return;
        // The stream goes before its state.
        AlStreamFree(iHandle);
        fChannels.erase(entry);
    });
}

// The member definitions live in this source file, so every state type in use needs its
// instantiation here.
template class TBassGeneratorStreamData<TSineState>;
template class TBassGeneratorStreamData<TPinkNoiseState>;

// ---- TBassSineStreamData ----

// control side
KV_DEFINE_CLASS(TBassSineStreamData, [](TClassInfoBuilder<TBassSineStreamData>&) {})

// control side
TBassSineStreamData::TBassSineStreamData(IInstanceData* iInstance, int iFrequency, int iLevel, int iSampleRate)
    : TBassGeneratorStreamData(iInstance), fFrequency(iFrequency), fLevel(iLevel), fSamplerate(iSampleRate)
{
    // The frequency is a divisor in CreateClientStream; zero and negative values are refused.
    if (iFrequency <= 0)
        throw Exception(QStringLiteral("Invalid frequency"));
    CheckSampleRate(iSampleRate);
}

// control side
QString TBassSineStreamData::GetDescription() const
{
    return QStringLiteral("Sine Wave %1 Hz").arg(fFrequency);
}

// control side
quint32 TBassSineStreamData::CreateClientStream()
{
    auto state = std::make_unique<TSineState>();
    state->Factor = DBToLinear(float(fLevel));
    // Samples per radian: 48000 Hz and a 1000 Hz tone give 48 / 6.283, about 7.64. After 48
    // samples the sine argument has grown by 2 pi, one full cycle.
    state->Period = double(fSamplerate) / double(fFrequency) / (2.0 * std::numbers::pi);
    return AddClientStream(fSamplerate, std::move(state), &SineStreamProc);
}

// ---- TBassPinkNoiseStreamData ----

// control side
KV_DEFINE_CLASS(TBassPinkNoiseStreamData, [](TClassInfoBuilder<TBassPinkNoiseStreamData>&) {})

// control side
TBassPinkNoiseStreamData::TBassPinkNoiseStreamData(IInstanceData* iInstance, int iLevel, int iSampleRate)
    : TBassGeneratorStreamData(iInstance), fLevel(iLevel), fSamplerate(iSampleRate)
{
    CheckSampleRate(iSampleRate);
}

// control side
QString TBassPinkNoiseStreamData::GetDescription() const
{
    return QStringLiteral("Pink Noise");
}

// control side
quint32 TBassPinkNoiseStreamData::CreateClientStream()
{
    auto state = std::make_unique<TPinkNoiseState>();
    state->Amplitude = DBToLinear(float(fLevel)) * 0.129f;
    // control side
    RunInUpdate([&] {
        // Each client its own noise.
        fNextSeed = fNextSeed * 1664525u + 1013904223u;
        // The set low bit keeps the seed from being 0, which NextUniform could not leave. The
        // update block keeps two callers from drawing the same fNextSeed.
        state->Random = fNextSeed | 1u;
    });
    return AddClientStream(fSamplerate, std::move(state), &PinkNoiseStreamProc);
}

// ---- TBassRecordStreamData ----

// control side
KV_DEFINE_CLASS(TBassRecordStreamData, [](TClassInfoBuilder<TBassRecordStreamData>&) {})

// control side
TBassRecordStreamData::TBassRecordStreamData(IInstanceData* iInstance, TRef<IBassRecordDevice> iDevice)
    : TUpdateObject(iInstance), fDevice(std::move(iDevice)), fModule(GetBassAudioModule(iInstance))
{
    fDevice->AcquireDevice();
    // Set only after AcquireDevice has returned, so the destructor's release is paired with a
    // successful acquire.
    fSuccess = true;
}

// control side
TBassRecordStreamData::~TBassRecordStreamData()
{
    if (fSuccess)
        fDevice->ReleaseDevice();
}

// control side
QString TBassRecordStreamData::GetDescription() const
{
    const TRef<IAudioDevice> device = Query<IAudioDevice>(fDevice.Get());
    // A device that does not offer IAudioDevice yields an empty description.
    return device ? device->GetDisplayName() : QString();
}

// control side
quint32 TBassRecordStreamData::CreateClientStream()
{
    const quint32 handle = fDevice->CreateClientStream();
    // The prebuffer is applied to the new handle before the caller gets it, so playback cannot
    // start ahead of it.
    PrebufferSplitStream(handle, fModule->GetDefaultRecordingPrebufferLength());
    return handle;
}

// control side
void TBassRecordStreamData::FreeClientStream(quint32 iHandle)
{
    fDevice->FreeClientStream(iHandle);
}
