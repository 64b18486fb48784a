/*
 * Turns file data into an encoded file or stream, and sets up sessions that encode a playing
 * channel. The settings object keeps format, bitrate and mode and hands them over as a plain
 * command structure. Both ways of encoding file data meet in Encode, which decodes blocks of
 * float, converts them if needed and feeds an encoder process, or writes WAV itself behind a
 * header from WaveHeader. EncodeFileData goes through a temporary file and a rename, while the
 * stream versions pass "-" and receive the bytes in a sink. MustTranscode tells beforehand whether
 * encoding is needed.
 */
#include "modules/BassAudio/Encoding/BassFileEncoder.h"

#include "Classes/Config/ConfigValuesIntf.h"
#include "Classes/FileAccess/KestrovaStreamAdapter.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/ProgressIndicator.h"
#include "Playlist/Sources/FileDataIntf.h"
#include "modules/BassAudio/Sources/BassDecodeStream.h"
#include "modules/BassAudio/Encoding/EncoderProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>
#include <memory>
#include <vector>

KV_DEFINE_CLASS(TBassFileEncoderSettings, [](TClassInfoBuilder<TBassFileEncoderSettings>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("BassFileEncoderSettings")));
    b.Implements<IFileEncoderSettings, IBassFileEncoderSettings>();
    b.Field("fAudioFormat", &TBassFileEncoderSettings::fAudioFormat,
            PersistentEnumAttribute(QStringLiteral("AudioFormat"), QStringLiteral("MP3")));
    b.Field("fBitrate", &TBassFileEncoderSettings::fBitrate,
            PersistentIntegerAttribute(QStringLiteral("Bitrate"), 128));
    b.Field("fMode", &TBassFileEncoderSettings::fMode,
            PersistentEnumAttribute(QStringLiteral("Mode"), QStringLiteral("Stereo")));
    b.Field("fEncoderOptions", &TBassFileEncoderSettings::fEncoderOptions,
            PersistentStringAttribute(QStringLiteral("EncoderOptions"), QString()));
    // Left empty, the extension and the MIME type follow the chosen format, through
    // GetEffectiveExtension and GetEffectiveMimeType.
    b.Field("fFileExtension", &TBassFileEncoderSettings::fFileExtension,
            PersistentStringAttribute(QStringLiteral("FileExtension"), QString()));
    b.Field("fMimeType", &TBassFileEncoderSettings::fMimeType,
            PersistentStringAttribute(QStringLiteral("MimeType"), QString()));
})

KV_DEFINE_CLASS(TBassFileEncoder, [](TClassInfoBuilder<TBassFileEncoder>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("BassFileEncoder")));
    b.Implements<IFileEncoder>();
})

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// Size of one decoded block: 131072 bytes are 32768 floats, or 16384 stereo frames.
constexpr quint32 cBlockBytes = 131072;

struct TFormatInfo
{
    const char* Extension;
    const char* MimeType;
};

// An empty extension, as the custom formats have, makes OutputFilename leave the name as it is.
TFormatInfo FormatInfo(TEncoderFileFormat iFormat)
{
    switch (iFormat) {
    case effMP3:
        return {"mp3", "audio/mpeg"};
    case effMP2:
        return {"mp2", "audio/mpeg"};
    case effOgg:
        return {"ogg", "audio/ogg"};
    case effOpus:
        return {"opus", "audio/opus"};
    case effFLAC:
        return {"flac", "audio/ogg"};
    case effWAV16:
    case effWAV16RF64:
    case effWAV32:
    case effWAV32RF64:
        return {"wav", "audio/x-wav"};
    case effCustom:
        return {"", "application/octet-stream"};
    case effCustom32:
        return {"", ""};
    }
    return {"", ""};
}

// Appends the low iBytes bytes, lowest first: 0x1234 in 2 bytes gives 34 12. Higher bits are
// dropped, so callers cap sizes that do not fit.
void AppendLE(QByteArray& ioBytes, quint64 iValue, int iBytes)
{
    for (int i = 0; i < iBytes; ++i)
        ioBytes.append(char((iValue >> (8 * i)) & 0xFF));
}

TBassFileEncoderSettings& BassSettings(IFileEncoderSettings* iSettings)
{
    // dynamic_cast also gives null for a null pointer, so missing settings raise the same
    // exception as settings of another class.
    auto* settings = dynamic_cast<TBassFileEncoderSettings*>(iSettings);
    if (!settings)
        throw Exception(QStringLiteral("Invalid encoder settings class"));
    return *settings;
}

} // namespace

// ---- TBassFileEncoderSettings ----

TBassFileEncoderSettings::TBassFileEncoderSettings(IInstanceData* iInstance)
    : TBaseConfigObject(iInstance)
{
}

QString TBassFileEncoderSettings::GetEffectiveExtension() const
{
    const QString extension = GetFileExtension();
    return extension.isEmpty() ? QString::fromLatin1(FormatInfo(GetAudioFormat()).Extension) : extension;
}

QString TBassFileEncoderSettings::GetEffectiveMimeType() const
{
    const QString mimeType = GetMimeType();
    return mimeType.isEmpty() ? QString::fromLatin1(FormatInfo(GetAudioFormat()).MimeType) : mimeType;
}

QString TBassFileEncoderSettings::GetSummary() const
{
    const TEncoderFileFormat format = GetAudioFormat();
    const QString mode = EnumTable(EnumTypeInfo<TEncoderStereoMode>()).Caption(int(GetMode()), {});
    // Indexed by the format's value, so effMP3, effMP2, effOgg and effOpus must stay 0 to 3 in
    // this order. Formats after effOpus have no template and show their plain caption.
    const char* templates[] = {"MP3, %1 kbps, %2", "MP2, %1 kbps, %2", "Ogg Vorbis, %1 kbps, %2", "Opus, %1 kbps, %2"};
    if (int(format) <= int(effOpus))
        return Tr(templates[int(format)]).arg(GetBitrate()).arg(mode);
    return EnumTable(EnumTypeInfo<TEncoderFileFormat>()).Caption(int(format), {});
}

TRef<IConfigValues> TBassFileEncoderSettings::GetEmbeddedConfig() const
{
    const TRef<IConfigValues> config = GetConfig();
    // A negative index means there is no such value, and then nothing is deleted.
    const int index = config->IndexOfName(QStringLiteral("Enabled"));
    if (index >= 0)
        config->Delete(index);
    return config;
}

TEncoderCommandSettings TBassFileEncoderSettings::CommandSettings() const
{
    // The four fields are read together and returned by value, so an encoding under way does not
    // see later changes to the settings object.
    return RunInRead([&] { return TEncoderCommandSettings{fAudioFormat, fBitrate, fMode, fEncoderOptions}; });
}

// ---- WAV ----

QByteArray WaveHeader(quint32 iRate, quint32 iChannels, bool iFloat, bool iRF64, quint64 iDataBytes)
{
    // Builds a header of 44 bytes, or 80 for RF64. The length depends on iRF64 alone, and callers
    // rely on that when they write a corrected header over an earlier one. iChannels must not be
    // 0, since the RF64 branch divides by it.
    const quint32 bytesPerSample = iFloat ? 4 : 2;
    QByteArray header;
    // The RIFF size leaves out the first 8 bytes of the file: 44 - 8 = 36 and 80 - 8 = 72, plus
    // the samples.
    const quint64 riffSize = (iRF64 ? 72 : 36) + iDataBytes;
    const bool fits = riffSize <= 0xFFFFFFFFull;
    header.append(iRF64 ? "RF64" : "RIFF");
    // A size that does not fit in 32 bits is written as 0xFFFFFFFF. RF64 has that value here in
    // any case and keeps the real sizes in the ds64 chunk.
    AppendLE(header, iRF64 || !fits ? 0xFFFFFFFFull : riffSize, 4);
    header.append("WAVE");
    if (iRF64) {
        header.append("ds64");
        // 28 is the length of the ds64 body: three 8-byte numbers and the 4-byte count of a table
        // that stays empty.
        AppendLE(header, 28, 4);
        AppendLE(header, riffSize, 8);
        AppendLE(header, iDataBytes, 8);
        // Number of frames: 192000 bytes of 16-bit stereo are 48000.
        AppendLE(header, iDataBytes / (bytesPerSample * iChannels), 8);
        AppendLE(header, 0, 4);
    }
    header.append("fmt ");
    AppendLE(header, 16, 4);
    // Format tag of the samples: 3 is IEEE float, 1 is integer PCM.
    AppendLE(header, iFloat ? 3 : 1, 2);
    AppendLE(header, iChannels, 2);
    AppendLE(header, iRate, 4);
    // Bytes per second, for example 44100 * 2 * 2 = 176400. The cast makes the product 64 bits
    // wide before AppendLE cuts it to 4 bytes.
    AppendLE(header, quint64(iRate) * iChannels * bytesPerSample, 4);
    AppendLE(header, iChannels * bytesPerSample, 2);
    AppendLE(header, bytesPerSample * 8, 2);
    header.append("data");
    // Taking off 36 makes this size and the RIFF size give way at the same point: 4294967259 bytes
    // of samples still fit, one more turns both fields into 0xFFFFFFFF.
    AppendLE(header, iRF64 || iDataBytes > 0xFFFFFFFFull - 36 ? 0xFFFFFFFFull : iDataBytes, 4);
    return header;
}

// ---- TBassFileEncoder ----

TBassFileEncoder::TBassFileEncoder(IInstanceData* iInstance)
    : TInstanceObject(iInstance)
{
}

QString TBassFileEncoder::OutputFilename(const QString& iFilename, const QString& iEffectiveExtension)
{
    // A name that has a suffix keeps it, whatever the format: with MP3 chosen, "song" becomes
    // "song.mp3" but "song.wav" stays. Whatever follows the last dot counts as a suffix.
    if (!QFileInfo(iFilename).suffix().isEmpty() || iEffectiveExtension.isEmpty())
        return iFilename;
    return iFilename + u'.' + iEffectiveExtension;
}

bool TBassFileEncoder::MustTranscode(IFileEncoderSettings* iSettings, IFileData* iData, TTranscodeCondition iCondition)
{
    // The two fixed answers come first, so the file is opened only when its contents decide.
    if (iCondition == tcNever)
        return false;
    if (iCondition == tcAlways)
        return true;
    const TEncoderCommandSettings settings = BassSettings(iSettings).CommandSettings();
    // What a custom command produces is not known here, so there is nothing to compare the source
    // with.
    if (settings.Format == effCustom)
        return true;
    TBassDecodeStream stream(iData, false, QStringLiteral("BASS_StreamCreateFileUser"));
    const quint32 channels = stream.Info().Channels;
    // Mono needs exactly one channel and the other modes exactly two, so a file with six channels
    // is encoded anew even if its codec fits.
    if ((settings.Mode == esmMono && channels != 1) || (settings.Mode != esmMono && channels != 2))
        return true;
    const QString codec = stream.Codec();
    const QString container = stream.Container();
    // Only the codec and, for some formats, the container are compared. Bitrate plays no part: a
    // 320 kbps MP3 passes for a setting of 128.
    switch (settings.Format) {
    case effMP3:
        return codec != QLatin1String("mp3");
    case effMP2:
        return codec != QLatin1String("mp2");
    case effOgg:
        // The container counts as well, since Vorbis audio can also sit in files that are not Ogg.
        return !(container == QLatin1String("ogg") && codec == QLatin1String("vorbis"));
    case effOpus:
        return codec != QLatin1String("opus");
    case effFLAC:
        return codec != QLatin1String("flac");
    case effWAV16:
    case effWAV16RF64:
        // The prefix takes in signed integer samples of any width, so a 24-bit WAV file passes
        // too, while float samples do not.
        return !(container == QLatin1String("wav") && codec.startsWith(QLatin1String("pcm_s")));
    case effWAV32:
    case effWAV32RF64:
        return !(container == QLatin1String("wav") && codec.startsWith(QLatin1String("pcm_f")));
    default:
        return false;
    }
}

void TBassFileEncoder::Encode(const TEncoderCommandSettings& iSettings, IFileData* iData, IProgressIndicator* iProgress,
                              const QString& iOutput, const std::function<void(const QByteArray&)>& iSink,
                              IWritableStream* iSeekableTarget)
{
    TRef<IProgressIndicator> progress(iProgress);
    if (!progress)
        progress = MakeRef<TDummyProgressIndicator>();
    TBassDecodeStream stream(iData, true, QStringLiteral("BASS_StreamCreateFileUser"));
    const quint32 rate = stream.Info().Rate;
    const quint32 channels = stream.Info().Channels;
    const TEncoderCommand command = BuildEncoderCommand(iSettings, rate, channels, iOutput);
    const bool wave = command.Input == TEncoderFeed::Wav16 || command.Input == TEncoderFeed::Wav32;
    // Decoded audio is float throughout; these two feeds take 16-bit samples, so their blocks are
    // converted in the loop.
    const bool sixteenBit = command.Input == TEncoderFeed::Raw16 || command.Input == TEncoderFeed::Wav16;

    std::unique_ptr<TEncoderProcess> process;
    std::unique_ptr<QFile> waveFile;
    // Encoded bytes go to iSink unless WAV is written to a file; then put becomes the file writer
    // below and iSink is not used.
    std::function<void(const QByteArray&)> put = iSink;
    if (wave && iOutput != QLatin1String("-")) {
        waveFile = std::make_unique<QFile>(iOutput);
        if (!waveFile->open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw Exception(Tr("Error starting encoder for %1: %2").arg(iOutput, waveFile->errorString()));
        put = [&](const QByteArray& iBytes) {
            if (waveFile->write(iBytes) != iBytes.size())
                throw EInOutError(Tr("Error writing %1: %2").arg(iOutput, waveFile->errorString()));
        };
    }
    if (!wave) {
        try {
            process = std::make_unique<TEncoderProcess>(command.Arguments, put);
        } catch (const Exception& e) {
            // For these two formats the message carries the whole command line and suggests that
            // the program is missing; other formats pass the original exception on. value(0) gives
            // an empty string if the list is empty.
            if (iSettings.Format == effMP3 || iSettings.Format == effOgg)
                throw Exception(Tr("Error starting encoder process %1: %2")
                                    .arg(command.Arguments.join(u' '),
                                         Tr("%1 missing?").arg(command.Arguments.value(0))));
            throw;
        }
    }
    // The length is in bytes of float. For stereo, 3840000 bytes are 480000 frames, which make
    // 1920000 bytes as 16 bit.
    const quint64 frames = quint64(stream.Length()) / 4 / channels;
    const quint64 dataBytes = frames * channels * (sixteenBit ? 2 : 4);
    // The header goes out before a single sample is decoded, so its size is only the decoder's
    // forecast. A target that cannot seek keeps it.
    if (wave)
        put(WaveHeader(rate, channels, !sixteenBit, command.RF64, dataBytes));

    // Progress is counted in decoded float bytes, the unit of stream.Length(), and not in the
    // bytes fed to the encoder.
    const TRef<IProgressIndicatorAccess> access = progress->StartProgressWithCount(stream.Length(), rmPercent);
    TRef<ISimpleProgressIndicatorAccess> simple;
    Supports<ISimpleProgressIndicatorAccess>(access.Get(), simple);
    std::vector<float> buffer(cBlockBytes / 4);
    std::vector<qint16> pcm16;
    qint64 decoded = 0;
    quint64 written = 0;
    for (;;) {
        const qint64 bytes = stream.Read(buffer.data(), cBlockBytes);
        if (bytes <= 0)
            break;
        decoded += bytes;
        const size_t samples = size_t(bytes) / 4;
        const char* data = reinterpret_cast<const char*>(buffer.data());
        qint64 length = bytes;
        if (sixteenBit) {
            FloatToPcm16(buffer.data(), samples, pcm16);
            data = reinterpret_cast<const char*>(pcm16.data());
            length = qint64(samples * 2);
        }
        // Counts converted bytes without the header, so that it can be compared with dataBytes at
        // the end.
        written += quint64(length);
        // The process hands its output to put by itself. WAV samples are the output already and go
        // there directly, as a view of the buffer that is valid only during the call.
        if (process)
            process->Write(data, length);
        else
            put(QByteArray::fromRawData(data, qsizetype(length)));
        if (simple)
            simple->SetPosition(decoded);
    }
    if (process)
        process->Finish();
    if (wave && written != dataBytes) {
        // The decoder's length was off: the header is rewritten where the target can seek.
        const QByteArray header = WaveHeader(rate, channels, !sixteenBit, command.RF64, written);
        if (waveFile) {
            // The new header is exactly as long as the old one, so it covers it and leaves the
            // samples in place.
            waveFile->seek(0);
            waveFile->write(header);
        } else if (iSeekableTarget) {
            // The caller's stream need not have started at 0, so the header's place is counted
            // back from the end: 1144 - 1000 bytes of samples - 44 of header = 100. Afterwards the
            // position returns to the end, where the caller expects it.
            const qint64 end = iSeekableTarget->Seek(0, soCurrent);
            iSeekableTarget->Seek(end - qint64(written) - header.size(), soBeginning);
            iSeekableTarget->Write(header.constData(), qint32(header.size()));
            iSeekableTarget->Seek(end, soBeginning);
        }
    }
    // QFile buffers its writes, so a full disk may show only at the flush. The error state is
    // tested as well, because the header rewrite above does not look at its results.
    if (waveFile && (!waveFile->flush() || waveFile->error() != QFileDevice::NoError))
        throw EInOutError(Tr("Error writing %1: %2").arg(iOutput, waveFile->errorString()));
}

void TBassFileEncoder::EncodeFileDataToStreamWithCallback(IFileEncoderSettings* iSettings, IFileData* iData,
                                                          IProgressIndicator* iProgress,
                                                          const TFileEncoderCallback& iCallback,
                                                          IWritableStream* iStream)
{
    const TEncoderCommandSettings settings = BassSettings(iSettings).CommandSettings();
    const auto sink = [&](const QByteArray& iBytes) {
        // A short write raises and so stops the encoding, and the callback then does not see that
        // block. Either target may be missing: a null stream or an empty callback is skipped.
        if (iStream && iStream->Write(iBytes.constData(), qint32(iBytes.size())) != iBytes.size())
            throw EInOutError(Tr("Error writing encoded data"));
        if (iCallback)
            iCallback(iBytes.constData(), iBytes.size());
    };
    // "-" makes Encode send everything through the sink. The stream is passed a second time only
    // so that a WAV header can be corrected in it.
    Encode(settings, iData, iProgress, QStringLiteral("-"), sink, iStream);
}

void TBassFileEncoder::EncodeFileDataToStream(IFileEncoderSettings* iSettings, IFileData* iData,
                                              IWritableStream* iStream, IProgressIndicator* iProgress)
{
    EncodeFileDataToStreamWithCallback(iSettings, iData, iProgress, {}, iStream);
}

std::unique_ptr<TBassEncoderSession> TBassFileEncoder::SetupEncoder(IFileEncoderSettings* iSettings,
                                                                    TBassHandle iChannel, QString& ioFilename,
                                                                    double iLimitSeconds, bool iPaused,
                                                                    TFileEncoderCallback iCallback)
{
    TBassFileEncoderSettings& settings = BassSettings(iSettings);
    // The caller gets the name with its extension back through ioFilename. "-" is left out because
    // it would turn into "-.mp3" and no longer mean "callback only".
    if (ioFilename != QLatin1String("-"))
        ioFilename = OutputFilename(ioFilename, settings.GetEffectiveExtension());
    auto session = std::make_unique<TBassEncoderSession>(settings.CommandSettings(), iChannel, ioFilename,
                                                         iLimitSeconds, iPaused, std::move(iCallback));
    // Holds the rate of the session set up last; if the constructor raises, the earlier value
    // stays. The session itself belongs to the caller.
    fBytesPerSecond = qint32(session->GetBytesPerSecond());
    return session;
}

void TBassFileEncoder::EncodeFileData(IFileEncoderSettings* iSettings, IFileData* iData, QString& ioFilename,
                                      IProgressIndicator* iProgress)
{
    TBassFileEncoderSettings& settings = BassSettings(iSettings);
    ioFilename = OutputFilename(ioFilename, settings.GetEffectiveExtension());
    const QFileInfo target(ioFilename);
    // A free name beside the target: the encoders refuse or truncate existing files.
    QString temporary;
    {
        // The extension stays last: some programs pick the format by it.
        const QString suffix = target.suffix().isEmpty() ? QString() : u'.' + target.suffix();
        QTemporaryFile file(target.absolutePath() + QStringLiteral("/.") + target.completeBaseName() +
                            QStringLiteral(".part-XXXXXX") + suffix);
        if (!file.open())
            throw EFCreateError(Tr("Cannot create file \"%1\". %2").arg(ioFilename, file.errorString()));
        // The name is read while the file still exists; the end of this block deletes the file and
        // leaves the name free for the encoder.
        temporary = file.fileName();
    }
    try {
        // Sink and stream stay empty, since the output goes straight into the temporary file.
        Encode(settings.CommandSettings(), iData, iProgress, temporary, {}, nullptr);
        // An encoder can end without an error and still leave no file, which would otherwise
        // surface only as a failed rename.
        if (!QFileInfo::exists(temporary))
            throw Exception(Tr("Error starting encoder for %1: %2").arg(ioFilename, Tr("no output")));
        // An existing target stays as it was until this point, so a failed encoding does not cost
        // the user the old file. QFile::rename would refuse a name already in use.
        if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(ioFilename).constData()) != 0)
            throw EFCreateError(Tr("Cannot create file \"%1\".").arg(ioFilename));
    } catch (...) {
        // Covers a failure of Encode, a missing output and a failed rename alike; removing a file
        // that was never made does no harm.
        QFile::remove(temporary);
        throw;
    }
}
