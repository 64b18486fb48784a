#pragma once

// Encoding decoded audio into files and streams: the settings that choose
// the format and the encoder that runs it.

#include "Classes/Config/ConfigObjectIntf.h"
#include "Classes/Objects/UpdateObject.h"
#include "modules/BassAudio/Encoding/FileEncoderTypes.h"

#include <QByteArray>
#include <QString>

#include <functional>

class IConfigValues;
class IFileData;
class IProgressIndicator;
class IWritableStream;

class IFileEncoderSettings : public virtual IBaseConfigObject
{
    KV_INTERFACE_ID("{6B0F3C2E-8A41-4D97-B5E3-2C9D7A61F048}")
public:
    virtual TEncoderFileFormat GetAudioFormat() const = 0;
    virtual void SetAudioFormat(TEncoderFileFormat iValue) = 0;
    // kbit/s.
    virtual qint32 GetBitrate() const = 0;
    virtual void SetBitrate(qint32 iValue) = 0;
    virtual TEncoderStereoMode GetMode() const = 0;
    virtual void SetMode(TEncoderStereoMode iValue) = 0;
    // Extra options of the encoder program, or the whole command of the custom formats.
    virtual QString GetEncoderOptions() const = 0;
    virtual void SetEncoderOptions(const QString& iValue) = 0;
    // Without the dot; empty: the format's.
    virtual QString GetFileExtension() const = 0;
    virtual void SetFileExtension(const QString& iValue) = 0;
    virtual QString GetMimeType() const = 0;
    virtual void SetMimeType(const QString& iValue) = 0;
    virtual QString GetEffectiveExtension() const = 0;
    virtual QString GetEffectiveMimeType() const = 0;
    virtual QString GetSummary() const = 0;
    // Switches to 16-bit linear PCM.
    virtual void PreferLinear() = 0;
    // The settings for embedding in another object's configuration.
    virtual TRef<IConfigValues> GetEmbeddedConfig() const = 0;

protected:
    ~IFileEncoderSettings() override = default;
};

// The settings the audio engine's encoder takes.
class IBassFileEncoderSettings : public virtual IFileEncoderSettings
{
    KV_INTERFACE_ID("{0D6A9E47-3B1C-4F28-9E05-7A4C2B8D13F6}")
protected:
    ~IBassFileEncoderSettings() override = default;
};

// Receives every block the encoder puts out.
using TFileEncoderCallback = std::function<void(const char* iBuffer, qint64 iLength)>;

class IFileEncoder : public virtual IInterface
{
    KV_INTERFACE_ID("{A2E5C7D1-94B3-4F60-8D1E-5B7C0A39E6F2}")
public:
    virtual bool MustTranscode(IFileEncoderSettings* iSettings, IFileData* iData, TTranscodeCondition iCondition) = 0;
    // Appends "." and the effective extension to a name without one.
    virtual void EncodeFileData(IFileEncoderSettings* iSettings, IFileData* iData, QString& ioFilename,
                                IProgressIndicator* iProgress) = 0;
    virtual void EncodeFileDataToStream(IFileEncoderSettings* iSettings, IFileData* iData, IWritableStream* iStream,
                                        IProgressIndicator* iProgress) = 0;
    virtual void EncodeFileDataToStreamWithCallback(IFileEncoderSettings* iSettings, IFileData* iData,
                                                    IProgressIndicator* iProgress,
                                                    const TFileEncoderCallback& iCallback,
                                                    IWritableStream* iStream) = 0;

protected:
    ~IFileEncoder() override = default;
};
