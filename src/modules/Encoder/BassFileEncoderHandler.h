#pragma once

// TBassFileEncoderHandler: one recording of a record input into a file, as
// the file recorder tasks make them. It builds the recording pipeline - the
// device's shared record stream data, a stream source playing it into a
// decoding float mixer of the device's rate and channels, that mixer pulled
// by the engine's always-running no-audio mixer (so no sound card is
// needed), the file encoder on the mixer - and starts encoding.
//
// Observers get MSG_ENCODER_DIED (no data) when the encoder ends by itself:
// its limit was reached, or writing failed. Releasing the last reference
// stops the encoder (the file is complete then) and frees the pipeline.

#include "Classes/Objects/UpdateObject.h"
#include "modules/Encoder/BassFileEncoderHandlerIntf.h"
#include "modules/BassAudio/BassHandle.h"

#include <QString>

#include <memory>

class IAudioSink;
class IAudioSource;
class IBassRecordDevice;
class IFileEncoderSettings;
class ILevelInfo;
class TBassEncoderSession;

class TBassFileEncoderHandler : public TUpdateObject, public virtual IBassFileEncoderHandler
{
    KV_CLASS(TBassFileEncoderHandler, TUpdateObject)

public:
    // iLimit in seconds (0: none). Raises when a step fails, after undoing
    // what was built.
    TBassFileEncoderHandler(IInstanceData* iInstance, bool iPaused, double iLimit, IFileEncoderSettings* iSettings,
                            const QString& iFilename, TRef<IBassRecordDevice> iDevice);

    QString GetFilename() const override { return fFilename; }
    qint64 GetStartTS() const override { return fStartTS; }
    double GetDuration() const override;
    TRef<ILevelInfo> GetLevelInfo() const override;

    // What the encoder raised when it ended (empty while none): the file keeps
    // what was written before.
    QString GetError() const;

protected:
    // Stops the encoder, then frees the source and the mixer.
    ~TBassFileEncoderHandler() override;

private:
    void ReleasePipeline() noexcept;

    QString fFilename;
    qint64 fStartTS = 0;
    TRef<ILevelInfo> fLevelInfo;
    TRef<IAudioSink> fNoAudioMixer;
    TBassHandle fMixerChannel = 0;
    TRef<IAudioSink> fAudioSink;
    TRef<IAudioSource> fRecordSource;
    std::unique_ptr<TBassEncoderSession> fEncoder;
    qint64 fEncoderBytesPerSecond = 0;
    QString fError;
};
