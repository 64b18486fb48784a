#pragma once

// Live signals that several players take at once: a sine test tone, pink
// noise and the input of a record device. Every player asks for a client
// stream of its own (a decoding channel of the audio layer) and gives it
// back when done; the generators keep one state per client, so clients never
// share a phase or a filter memory.

#include "Classes/Objects/UpdateObject.h"
#include "modules/BassAudio/AudioEngineIntf.h"
#include "modules/BassAudio/BassHandle.h"

#include <map>
#include <memory>

class IBassAudioModule;

// One client's tone: sin(Position / Period) x Factor.
struct TSineState
{
    float Factor = 1.0f;
    // Samples per radian.
    double Period = 1.0;
    qint64 Position = 0;
};

// One client's noise: Paul Kellet's refined pink filter over white noise.
struct TPinkNoiseState
{
    float Amplitude = 0.0f;
    float buf0 = 0, buf1 = 0, buf2 = 0, buf3 = 0, buf4 = 0, buf5 = 0, buf6 = 0;
    // The white noise's own generator (xorshift), seeded per client.
    quint32 Random = 0x9E3779B9u;
};

// The generators' common part: client streams made by a stream procedure
// over a state of their own, listed by handle.
template <class TState>
class TBassGeneratorStreamData : public TUpdateObject, public virtual IStreamData
{
public:
    using TUpdateObject::TUpdateObject;

    void FreeClientStream(quint32 iHandle) override;
    bool HasDynamicTitle() const override { return false; }
    QString GetDynamicTitle() const override { return QString(); }
    bool IsActive() const override { return true; }

protected:
    // Frees every client stream still listed.
    ~TBassGeneratorStreamData() override;

    // A mono float stream at iSampleRate over iState; raises EBassAudio
    // "BASS_StreamCreate: %s" and lists nothing when it cannot be made.
    quint32 AddClientStream(int iSampleRate, std::unique_ptr<TState> iState, TAlStreamProc iProc);

private:
    std::map<TBassHandle, std::unique_ptr<TState>> fChannels;
};

class TBassSineStreamData : public TBassGeneratorStreamData<TSineState>
{
    KV_CLASS(TBassSineStreamData, TBassGeneratorStreamData<TSineState>)

public:
    // Raises Exception "Invalid frequency" for frequency 0 and "Invalid
    // sample rate" for sample rate 0. Level in dB.
    TBassSineStreamData(IInstanceData* iInstance, int iFrequency, int iLevel, int iSampleRate);

    // "Sine Wave %d Hz".
    QString GetDescription() const override;
    quint32 CreateClientStream() override;

private:
    int fFrequency;
    int fLevel;
    int fSamplerate;
};

class TBassPinkNoiseStreamData : public TBassGeneratorStreamData<TPinkNoiseState>
{
    KV_CLASS(TBassPinkNoiseStreamData, TBassGeneratorStreamData<TPinkNoiseState>)

public:
    // Raises Exception "Invalid sample rate" for sample rate 0. Level in dB.
    TBassPinkNoiseStreamData(IInstanceData* iInstance, int iLevel, int iSampleRate);

    // "Pink Noise".
    QString GetDescription() const override;
    quint32 CreateClientStream() override;

private:
    int fLevel;
    int fSamplerate;
    quint32 fNextSeed = 0x2545F491u;
};

// The signal of a record device; a new listener starts the module's
// recording prebuffer behind live.
class TBassRecordStreamData : public TUpdateObject, public virtual IStreamData
{
    KV_CLASS(TBassRecordStreamData, TUpdateObject)

public:
    // Acquires the device (it starts recording for its clients); raises the
    // device's own error when it cannot.
    TBassRecordStreamData(IInstanceData* iInstance, TRef<IBassRecordDevice> iDevice);

    // The device's display name.
    QString GetDescription() const override;
    quint32 CreateClientStream() override;
    void FreeClientStream(quint32 iHandle) override;
    bool HasDynamicTitle() const override { return false; }
    QString GetDynamicTitle() const override { return QString(); }
    bool IsActive() const override { return true; }

protected:
    // Releases the device only when it was acquired.
    ~TBassRecordStreamData() override;

private:
    TRef<IBassRecordDevice> fDevice;
    bool fSuccess = false;
    TRef<IBassAudioModule> fModule;
};
