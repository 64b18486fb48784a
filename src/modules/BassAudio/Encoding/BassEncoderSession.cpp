#include "modules/BassAudio/Encoding/BassEncoderSession.h"

#include "Foundation/Exceptions.h"
#include "modules/BassAudio/Encoding/BassFileEncoder.h"
#include "modules/BassAudio/Encoding/EncoderProcess.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <chrono>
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
            const int64_t bytes = AlTapRead(fTap, buffer.data(), cReadBytes, 100);
            if (bytes < 0)
                break;
            if (bytes == 0) {
                if (fStopping)
                    break;
                continue;
            }
            if (fPaused || (fByteLimit > 0 && written >= fByteLimit))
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
        fFailed = true;
        if (iStarted)
            iStarted->set_exception(std::current_exception());
        else
            fError = std::current_exception();
    }
}

bool TBassEncoderSession::WaitForRoom(qint64 iBytes, int iTimeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(iTimeoutMs);
    const qint64 wanted = std::min<qint64>(iBytes, cTapBytes);
    for (;;) {
        if (fFailed)
            return false;
        const int64_t free = AlTapGetFree(fTap);
        if (free < 0)
            return false;
        if (free >= wanted)
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

quint64 TBassEncoderSession::GetDroppedBytes() const
{
    return AlTapDropped(fTap);
}

// Ends the reader thread and takes the tap off; false when already done.
bool TBassEncoderSession::EndReading()
{
    if (fStopped)
        return false;
    fStopped = true;
    fStopping = true;
    if (fThread.joinable())
        fThread.join();
    AlChannelRemoveTap(fChannel, fTap);
    return true;
}

void TBassEncoderSession::Discard()
{
    if (!EndReading())
        return;
    if (!fTemporary.isEmpty())
        QFile::remove(fTemporary);
}

void TBassEncoderSession::Stop()
{
    if (!EndReading())
        return;
    if (fTemporary.isEmpty()) {
        if (fError)
            std::rethrow_exception(fError);
        return;
    }
    if (fError || !QFileInfo::exists(fTemporary)) {
        QFile::remove(fTemporary);
        if (fError)
            std::rethrow_exception(fError);
        throw Exception(Tr("Error starting encoder for %1: %2").arg(fFilename, Tr("no output")));
    }
    if (std::rename(QFile::encodeName(fTemporary).constData(), QFile::encodeName(fFilename).constData()) != 0) {
        QFile::remove(fTemporary);
        throw EFCreateError(Tr("Cannot create file \"%1\".").arg(fFilename));
    }
}
