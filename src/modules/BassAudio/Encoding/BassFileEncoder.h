#pragma once

// The file encoder and its settings: decoded audio into MP3, MP2, Ogg
// Vorbis, Opus and Ogg FLAC through the outside encoder programs (each a
// child process fed raw PCM), or into WAV and RF64 by our own writer.

#include "Classes/Config/ConfigObject.h"
#include "Classes/Objects/InstanceObject.h"
#include "modules/BassAudio/Encoding/BassEncoderSession.h"
#include "modules/BassAudio/Encoding/BassFileEncoderIntf.h"
#include "modules/BassAudio/Encoding/EncoderCommand.h"
#include "modules/BassAudio/Encoding/FileEncoderIntf.h"

#include <QByteArray>

#include <atomic>
#include <memory>

class TBassFileEncoderSettings : public TBaseConfigObject, public virtual IBassFileEncoderSettings
{
    KV_CLASS(TBassFileEncoderSettings, TBaseConfigObject)

public:
    explicit TBassFileEncoderSettings(IInstanceData* iInstance);

    TEncoderFileFormat GetAudioFormat() const override { return LockedRead(fAudioFormat); }
    void SetAudioFormat(TEncoderFileFormat iValue) override { LockedWrite(fAudioFormat, iValue); }
    qint32 GetBitrate() const override { return LockedRead(fBitrate); }
    void SetBitrate(qint32 iValue) override { LockedWrite(fBitrate, iValue); }
    TEncoderStereoMode GetMode() const override { return LockedRead(fMode); }
    void SetMode(TEncoderStereoMode iValue) override { LockedWrite(fMode, iValue); }
    QString GetEncoderOptions() const override { return LockedRead(fEncoderOptions); }
    void SetEncoderOptions(const QString& iValue) override { LockedWrite(fEncoderOptions, iValue); }
    QString GetFileExtension() const override { return LockedRead(fFileExtension); }
    void SetFileExtension(const QString& iValue) override { LockedWrite(fFileExtension, iValue); }
    QString GetMimeType() const override { return LockedRead(fMimeType); }
    void SetMimeType(const QString& iValue) override { LockedWrite(fMimeType, iValue); }
    QString GetEffectiveExtension() const override;
    QString GetEffectiveMimeType() const override;
    QString GetSummary() const override;
    void PreferLinear() override { SetAudioFormat(effWAV16); }
    TRef<IConfigValues> GetEmbeddedConfig() const override;

    TEncoderCommandSettings CommandSettings() const;

protected:
    ~TBassFileEncoderSettings() override = default;

private:
    TEncoderFileFormat fAudioFormat = effMP3;
    qint32 fBitrate = 128;
    TEncoderStereoMode fMode = esmStereo;
    QString fEncoderOptions;
    QString fFileExtension;
    QString fMimeType;
};

// The 44-byte (RIFF) or 80-byte (RF64) header of iDataBytes of samples.
QByteArray WaveHeader(quint32 iRate, quint32 iChannels, bool iFloat, bool iRF64, quint64 iDataBytes);

class TBassFileEncoder : public TInstanceObject, public virtual IBassFileEncoder
{
    KV_CLASS(TBassFileEncoder, TInstanceObject)

public:
    explicit TBassFileEncoder(IInstanceData* iInstance);

    bool MustTranscode(IFileEncoderSettings* iSettings, IFileData* iData, TTranscodeCondition iCondition) override;
    // Written under a temporary name in the target's folder and renamed
    // over the target when complete; nothing is left on failure.
    void EncodeFileData(IFileEncoderSettings* iSettings, IFileData* iData, QString& ioFilename,
                        IProgressIndicator* iProgress) override;
    void EncodeFileDataToStream(IFileEncoderSettings* iSettings, IFileData* iData, IWritableStream* iStream,
                                IProgressIndicator* iProgress) override;
    void EncodeFileDataToStreamWithCallback(IFileEncoderSettings* iSettings, IFileData* iData,
                                            IProgressIndicator* iProgress, const TFileEncoderCallback& iCallback,
                                            IWritableStream* iStream) override;

    // An encoder on a stream the caller plays or pulls; ioFilename ("-" for
    // the callback alone) gets the effective extension when it has none.
    // Raises "Invalid encoder settings class" for settings of another kind.
    std::unique_ptr<TBassEncoderSession> SetupEncoder(IFileEncoderSettings* iSettings, TBassHandle iChannel,
                                                      QString& ioFilename, double iLimitSeconds, bool iPaused,
                                                      TFileEncoderCallback iCallback) override;
    qint32 GetBytesPerSecond() const override { return fBytesPerSecond.load(); }

    // The name an output gets: iFilename with "." and the effective extension
    // when it has no extension and the settings name one.
    static QString OutputFilename(const QString& iFilename, const QString& iEffectiveExtension);

protected:
    ~TBassFileEncoder() override = default;

private:
    std::atomic<qint32> fBytesPerSecond{0};
    // Encodes into the program's output "-" (to iSink) or a file name.
    void Encode(const TEncoderCommandSettings& iSettings, IFileData* iData, IProgressIndicator* iProgress,
                const QString& iOutput, const std::function<void(const QByteArray&)>& iSink,
                IWritableStream* iSeekableTarget);
};
