#include "modules/BassAudio/Encoding/BassEncoderSession.h"

#include "Foundation/Exceptions.h"
#include "modules/BassAudio/Encoding/BassFileEncoder.h"
#include "modules/BassAudio/Encoding/EncoderProcess.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <cstdio>
#include <future>
#include <vector>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// A second of 48 kHz stereo float; the encoder thread reads every 100 ms.
constexpr uint32_t cTapBytes = 4 * 1024 * 1024;
constexpr uint32_t cReadBytes = 65536;

} // namespace

TBassEncoderSession::TBassEncoderSession(const TEncoderCommandSettings& iSettings, TBassHandle iChannel,
                                         const QString& iFilename, double iLimitSeconds, bool iPaused,
                                         TFileEncoderCallback iCallback)
    : fSettings(iSettings)
    , fChannel(iChannel)
    , fFilename(iFilename)
    , fCallback(std::move(iCallback))
    , fPaused(iPaused)
{
    TAlChannelInfo info;
    if (!AlChannelGetInfo(iChannel, info) || info.Rate == 0 || info.Channels == 0)
        throw Exception(Tr("Error determining stream samplerate for %1").arg(iFilename));
    fRate = info.Rate;
    fChannels = info.Channels;
    const TEncoderCommand probe = BuildEncoderCommand(fSettings, fRate, fChannels, iFilename);
    const bool sixteenBit = probe.Input == TEncoderFeed::Raw16 || probe.Input == TEncoderFeed::Wav16;
    fBytesPerSecond = qint64(fRate) * fChannels * (sixteenBit ? 2 : 4);
    fByteLimit = iLimitSeconds > 0.0 ? quint64(double(fBytesPerSecond) * iLimitSeconds) : 0;
    if (iFilename != QLatin1String("-")) {
        const QFileInfo target(iFilename);
        const QString suffix = target.suffix().isEmpty() ? QString() : u'.' + target.suffix();
        QTemporaryFile file(target.absolutePath() + QStringLiteral("/.") + target.completeBaseName() +
                            QStringLiteral(".part-XXXXXX") + suffix);
        if (!file.open())
            throw EFCreateError(Tr("Cannot create file \"%1\". %2").arg(iFilename, file.errorString()));
        fTemporary = file.fileName();
    }
    fTap = AlChannelSetTap(iChannel, cTapBytes);
    if (fTap == 0)
        throw Exception(Tr("Error starting encoder for %1: %2").arg(iFilename, Tr("the stream cannot be read")));
    auto started = std::make_shared<std::promise<void>>();
    std::future<void> ready = started->get_future();
    fThread = std::thread([this, started] { Run(started); });
    try {
        ready.get();
    } catch (...) {
        fThread.join();
        AlChannelRemoveTap(fChannel, fTap);
        if (!fTemporary.isEmpty())
            QFile::remove(fTemporary);
        throw;
    }
}

TBassEncoderSession::~TBassEncoderSession()
{
    try {
        Stop();
    } catch (const std::exception&) {
    }
}

void TBassEncoderSession::Run(std::shared_ptr<std::promise<void>> iStarted)
{
    const QString output = fTemporary.isEmpty() ? QStringLiteral("-") : fTemporary;
    const TEncoderCommand command = BuildEncoderCommand(fSettings, fRate, fChannels, output);
    const bool wave = command.Input == TEncoderFeed::Wav16 || command.Input == TEncoderFeed::Wav32;
    const bool sixteenBit = command.Input == TEncoderFeed::Raw16 || command.Input == TEncoderFeed::Wav16;
    std::unique_ptr<TEncoderProcess> process;
    std::unique_ptr<QFile> waveFile;
    const auto deliver = [this](const QByteArray& iBytes) {
        if (fCallback)
            fCallback(iBytes.constData(), iBytes.size());
    };
    quint64 written = 0;
    bool endedByItself = false;
    try {
        if (wave) {
            if (!fTemporary.isEmpty()) {
                waveFile = std::make_unique<QFile>(fTemporary);
                if (!waveFile->open(QIODevice::WriteOnly | QIODevice::Truncate))
                    throw Exception(Tr("Error starting encoder for %1: %2").arg(fFilename, waveFile->errorString()));
            }
        } else {
            // Made on this thread: the child's pipes belong to it.
            process = std::make_unique<TEncoderProcess>(command.Arguments, deliver);
        }
        const auto put = [&](const char* iData, qint64 iLength) {
            if (process) {
                process->Write(iData, iLength);
                return;
            }
            const QByteArray bytes = QByteArray::fromRawData(iData, qsizetype(iLength));
            if (waveFile && waveFile->write(bytes) != bytes.size())
                throw EInOutError(Tr("Error writing %1: %2").arg(fFilename, waveFile->errorString()));
            deliver(bytes);
        };
        // Sizes unknown yet: the header is completed at the end where the file can seek.
        if (wave) {
            const QByteArray header = WaveHeader(fRate, fChannels, !sixteenBit, command.RF64, 0xFFFFFFFFull);
            put(header.constData(), header.size());
        }
        iStarted->set_value();
        iStarted.reset();

        std::vector<float> buffer(cReadBytes / 4);
        std::vector<qint16> pcm16;
        for (;;) {
            // Stopping takes what the tap holds now and ends: a source that
            // keeps playing would otherwise never leave it empty.
            const bool stopping = fStopping;
            const int64_t bytes = AlTapRead(fTap, buffer.data(), cReadBytes, stopping ? 0 : 100);
            if (bytes < 0)
                break;
            if (bytes == 0) {
                if (stopping)
                    break;
                continue;
            }
            if (fPaused)
                continue;
            const size_t samples = size_t(bytes) / 4;
            const char* data = reinterpret_cast<const char*>(buffer.data());
            qint64 length = bytes;
            if (sixteenBit) {
                FloatToPcm16(buffer.data(), samples, pcm16);
                data = reinterpret_cast<const char*>(pcm16.data());
                length = qint64(samples * 2);
            }
            if (fByteLimit > 0)
                length = qint64(std::min<quint64>(quint64(length), fByteLimit - written));
            put(data, length);
            written += quint64(length);
            fWritten = written;
            // The limit ends the encoder: the file is complete now.
            if (fByteLimit > 0 && written >= fByteLimit) {
                endedByItself = true;
                break;
            }
        }
        if (process)
            process->Finish();
        if (waveFile) {
            const QByteArray header = WaveHeader(fRate, fChannels, !sixteenBit, command.RF64, written);
            if (!waveFile->seek(0) || waveFile->write(header) != header.size() || !waveFile->flush())
                throw EInOutError(Tr("Error writing %1: %2").arg(fFilename, waveFile->errorString()));
            waveFile->close();
        }
    } catch (...) {
        if (iStarted) {
            iStarted->set_exception(std::current_exception());
            return;
        }
        fError = std::current_exception();
        endedByItself = true;
        // What was written stays readable: the encoder ends its stream, a
        // WAV header counts the samples that reached the file.
        try {
            if (process)
                process->Finish();
        } catch (const std::exception&) {
        }
        if (waveFile && waveFile->isOpen()) {
            const qint64 headerBytes = WaveHeader(fRate, fChannels, !sixteenBit, command.RF64, 0).size();
            const quint64 onDisk = quint64(std::max<qint64>(0, waveFile->size() - headerBytes));
            const QByteArray header =
                WaveHeader(fRate, fChannels, !sixteenBit, command.RF64, std::min(written, onDisk - onDisk % (fChannels * (sixteenBit ? 2 : 4))));
            waveFile->seek(0);
            waveFile->write(header);
            waveFile->flush();
            waveFile->close();
        }
    }
    if (endedByItself && !fStopping) {
        const std::lock_guard lock(fNotifyLock);
        if (fNotify)
            fNotify(cEnded);
    }
}

void TBassEncoderSession::Stop()
{
    if (fStopped)
        return;
    fStopped = true;
    fStopping = true;
    if (fThread.joinable())
        fThread.join();
    AlChannelRemoveTap(fChannel, fTap);
    if (fTemporary.isEmpty()) {
        if (fError)
            std::rethrow_exception(fError);
        return;
    }
    const QFileInfo temporary(fTemporary);
    // A failure keeps what was recorded before it, when anything was.
    if (!temporary.exists() || (fError && temporary.size() == 0)) {
        QFile::remove(fTemporary);
        if (fError)
            std::rethrow_exception(fError);
        throw Exception(Tr("Error starting encoder for %1: %2").arg(fFilename, Tr("no output")));
    }
    if (std::rename(QFile::encodeName(fTemporary).constData(), QFile::encodeName(fFilename).constData()) != 0) {
        if (!fError)
            QFile::remove(fTemporary);
        throw EFCreateError(Tr("Cannot create file \"%1\".").arg(fFilename));
    }
    if (fError)
        std::rethrow_exception(fError);
}
