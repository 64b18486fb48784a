/*
 * Copies what a channel renders into an encoder or a WAV file without holding up the rendering.
 * The constructor sets a tap on the channel, starts a thread in Run and waits until the output is
 * open. Run then moves blocks from the tap to the output, converting them to 16 bit where the
 * format asks for it, and changes files through SplitFile. Output goes under a temporary name;
 * Stop joins the thread before it renames the file, and Discard removes it instead. Atomics carry
 * pause, stop and silence requests to the thread, while fNotifyLock guards the callbacks and the
 * current filename.
 */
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
#include <thread>
#include <vector>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// A second of 48 kHz stereo float; the encoder thread reads every 100 ms.
constexpr uint32_t cTapBytes = 4 * 1024 * 1024;
// Upper bound of one tap read: 65536 bytes are 16384 floats, or 8192 stereo frames.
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
    // The format is checked before a file, tap or thread exists, so raising here leaves nothing to
    // undo.
    TAlChannelInfo info;
    if (!AlChannelGetInfo(iChannel, info) || info.Rate == 0 || info.Channels == 0)
        throw Exception(Tr("Error determining stream samplerate for %1").arg(iFilename));
    fRate = info.Rate;
    fChannels = info.Channels;
    // This command is built only to learn which sample format the encoder takes. At 48000 Hz
    // stereo that makes 192000 bytes per second for 16 bit and 384000 for float.
    const TEncoderCommand probe = BuildEncoderCommand(fSettings, fRate, fChannels, iFilename);
    const bool sixteenBit = probe.Input == TEncoderFeed::Raw16 || probe.Input == TEncoderFeed::Wav16;
    fBytesPerSecond = qint64(fRate) * fChannels * (sixteenBit ? 2 : 4);
    // The limit counts bytes after conversion, not tap bytes: 10 seconds of 44100 Hz stereo in 16
    // bit are 1764000. Zero stands for no limit.
    fByteLimit = iLimitSeconds > 0.0 ? quint64(double(fBytesPerSecond) * iLimitSeconds) : 0;
    if (iFilename != QLatin1String("-")) {
        const QFileInfo target(iFilename);
        const QString suffix = target.suffix().isEmpty() ? QString() : u'.' + target.suffix();
        QTemporaryFile file(target.absolutePath() + QStringLiteral("/.") + target.completeBaseName() +
                            QStringLiteral(".part-XXXXXX") + suffix);
        if (!file.open())
            throw EFCreateError(Tr("Cannot create file \"%1\". %2").arg(iFilename, file.errorString()));
        // Only the name is kept. QTemporaryFile deletes its file when it goes out of scope, and
        // the thread creates it anew. With "-" as filename fTemporary stays empty, which the rest
        // of the class takes as "callback alone".
        fTemporary = file.fileName();
    }
    // The tap is set before the thread starts, so audio rendered while the encoder is still
    // starting waits in the tap.
    fTap = AlChannelSetTap(iChannel, cTapBytes);
    if (fTap == 0)
        throw Exception(Tr("Error starting encoder for %1: %2").arg(iFilename, Tr("the stream cannot be read")));
    // Run fulfils this promise once the output is open or has failed to open. It is shared because
    // the thread's lambda holds a copy of the pointer.
    auto started = std::make_shared<std::promise<void>>();
    std::future<void> ready = started->get_future();
    fThread = std::thread([this, started] { Run(started); });
    try {
        ready.get();
    } catch (...) {
        // The destructor does not run for an object whose constructor raises, and destroying a
        // joinable std::thread terminates the program. So the thread, the tap and the temporary
        // file are all cleared up here.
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
        // Stop raises a failure of the encoder again, and an exception that leaves a destructor
        // ends the program. After an earlier Stop or Discard this call does nothing.
        Stop();
    } catch (const std::exception&) {
    }
}

namespace {

// A free name beside iTarget (the file itself goes again: some encoders
// refuse to write over an existing file).
QString MakeTemporary(const QString& iTarget)
{
    // "take.wav" becomes ".take.part-XXXXXX.wav" in the same folder, with the X's replaced by
    // random characters. Staying in that folder lets the later rename work without copying, and
    // the suffix stays last.
    const QFileInfo target(iTarget);
    const QString suffix = target.suffix().isEmpty() ? QString() : u'.' + target.suffix();
    QTemporaryFile file(target.absolutePath() + QStringLiteral("/.") + target.completeBaseName() +
                        QStringLiteral(".part-XXXXXX") + suffix);
    if (!file.open())
        throw EFCreateError(Tr("Cannot create file \"%1\". %2").arg(iTarget, file.errorString()));
    return file.fileName();
}

} // namespace

// One output file (or the callback alone) of a session.
struct TBassEncoderSession::TOutput
{
    // At most one of Process and WaveFile is set. Both are null when WAV data goes to the callback
    // alone.
    std::unique_ptr<TEncoderProcess> Process;
    std::unique_ptr<QFile> WaveFile;
    // Audio bytes fed to this one output, without the WAV header; it starts at zero again after a
    // split, unlike the total in Run.
    quint64 Written = 0;
};

// Body of the session's thread. A failure before the output is open goes to the constructor
// through iStarted; a later one is kept in fError until Stop raises it.
void TBassEncoderSession::Run(std::shared_ptr<std::promise<void>> iStarted)
{
    const TEncoderCommand probe = BuildEncoderCommand(fSettings, fRate, fChannels, QStringLiteral("-"));
    const bool wave = probe.Input == TEncoderFeed::Wav16 || probe.Input == TEncoderFeed::Wav32;
    const bool sixteenBit = probe.Input == TEncoderFeed::Raw16 || probe.Input == TEncoderFeed::Wav16;
    const quint64 frameBytes = quint64(fChannels) * (sixteenBit ? 2 : 4);
    const auto deliver = [this](const QByteArray& iBytes) {
        if (fCallback)
            fCallback(iBytes.constData(), iBytes.size());
    };
    // Starts writing into iTemporary (empty: the callback alone).
    const auto open = [&](const QString& iTemporary) {
        auto output = std::make_unique<TOutput>();
        const QString target = iTemporary.isEmpty() ? QStringLiteral("-") : iTemporary;
        const TEncoderCommand command = BuildEncoderCommand(fSettings, fRate, fChannels, target);
        if (wave) {
            if (!iTemporary.isEmpty()) {
                output->WaveFile = std::make_unique<QFile>(iTemporary);
                if (!output->WaveFile->open(QIODevice::WriteOnly | QIODevice::Truncate))
                    throw Exception(Tr("Error starting encoder for %1: %2").arg(fFilename, output->WaveFile->errorString()));
            }
        } else {
            // Made on this thread: the child's pipes belong to it.
            output->Process = std::make_unique<TEncoderProcess>(command.Arguments, deliver);
        }
        return output;
    };
    // A process returns its encoded bytes through deliver by itself. WAV has no process: the
    // samples are already the output and go to the file and the callback alike. fromRawData does
    // not copy, so the bytes are valid only during the call.
    const auto put = [&](TOutput& ioOutput, const char* iData, qint64 iLength) {
        if (ioOutput.Process) {
            ioOutput.Process->Write(iData, iLength);
            return;
        }
        const QByteArray bytes = QByteArray::fromRawData(iData, qsizetype(iLength));
        if (ioOutput.WaveFile && ioOutput.WaveFile->write(bytes) != bytes.size())
            throw EInOutError(Tr("Error writing %1: %2").arg(fFilename, ioOutput.WaveFile->errorString()));
        deliver(bytes);
    };
    // Sizes unknown yet: the header is completed at the end where the file can seek.
    const auto start = [&](TOutput& ioOutput) {
        if (wave) {
            // The size here is a placeholder. The header's length does not depend on it, so finish
            // can write the real header over this one without moving any samples.
            const QByteArray header = WaveHeader(fRate, fChannels, !sixteenBit, probe.RF64, 0xFFFFFFFFull);
            put(ioOutput, header.constData(), header.size());
        }
    };
    const auto finish = [&](TOutput& ioOutput) {
        if (ioOutput.Process)
            ioOutput.Process->Finish();
        if (ioOutput.WaveFile) {
            // Only the file gets the corrected header; the callback keeps the placeholder it was
            // given at the start.
            const QByteArray header = WaveHeader(fRate, fChannels, !sixteenBit, probe.RF64, ioOutput.Written);
            if (!ioOutput.WaveFile->seek(0) || ioOutput.WaveFile->write(header) != header.size() ||
                !ioOutput.WaveFile->flush())
                throw EInOutError(Tr("Error writing %1: %2").arg(fFilename, ioOutput.WaveFile->errorString()));
            ioOutput.WaveFile->close();
        }
    };
    // After a failure: what reached the file stays readable.
    const auto salvage = [&](TOutput& ioOutput) {
        // The failure that led here is already in fError, so a second one from Finish is dropped.
        try {
            if (ioOutput.Process)
                ioOutput.Process->Finish();
        } catch (const std::exception&) {
        }
        if (ioOutput.WaveFile && ioOutput.WaveFile->isOpen()) {
            const qint64 headerBytes = WaveHeader(fRate, fChannels, !sixteenBit, probe.RF64, 0).size();
            const quint64 onDisk = quint64(std::max<qint64>(0, ioOutput.WaveFile->size() - headerBytes));
            // The header may count only whole frames that are on disk: with 4-byte frames and 1003
            // bytes after the header, 1000 are counted. Written caps this, because a block whose
            // write failed was not added to it.
            const quint64 samples = std::min(ioOutput.Written, onDisk - onDisk % frameBytes);
            const QByteArray header = WaveHeader(fRate, fChannels, !sixteenBit, probe.RF64, samples);
            ioOutput.WaveFile->seek(0);
            ioOutput.WaveFile->write(header);
            ioOutput.WaveFile->flush();
            ioOutput.WaveFile->close();
        }
    };

    std::unique_ptr<TOutput> output;
    // Total over all files of the session, compared with the limit; output->Written counts the
    // current file only.
    quint64 written = 0;
    bool endedByItself = false;
    bool split = false;
    try {
        output = open(fTemporary);
        start(*output);
        // This wakes the constructor. Dropping the pointer afterwards tells the catch block below
        // that startup is over, since a promise can be fulfilled only once.
        iStarted->set_value();
        iStarted.reset();

        std::vector<float> buffer(cReadBytes / 4);
        std::vector<qint16> pcm16;
        auto lastFileCheck = std::chrono::steady_clock::now();
        for (;;) {
            // A file whose folder was removed still takes writes, into
            // nothing: noticed within a second, it ends the encoder as a
            // failed write does, so the recorder can start a new file.
            if (const auto now = std::chrono::steady_clock::now(); now - lastFileCheck >= std::chrono::seconds(1)) {
                lastFileCheck = now;
                if (!fTemporary.isEmpty() && !QFileInfo::exists(fTemporary))
                    throw EInOutError(Tr("Error writing %1: %2").arg(fFilename, Tr("the file or its folder was removed")));
            }
            // Stopping takes what the tap holds now and ends: a source that
            // keeps playing would otherwise never leave it empty.
            const bool stopping = fStopping;
            // exchange takes the request and clears it in one step, so silence asked for meanwhile
            // is kept for the next round. It comes before the pause test and therefore reaches a
            // paused session too.
            if (const quint64 frames = fPendingSilenceFrames.exchange(0)) {
                // Zero bytes are silence in 16 bit and in float alike. One second at 48000 Hz
                // stereo in 16 bit is 48000 * 4 = 192000 bytes.
                const QByteArray silence(qsizetype(frames * frameBytes), '\0');
                put(*output, silence.constData(), silence.size());
                output->Written += quint64(silence.size());
                written += quint64(silence.size());
                fWritten = written;
            }
            // What the tap has now; a short read waits a batch time (the
            // render path wakes nobody, and the tap's own wait polls every
            // millisecond).
            const int64_t bytes = AlTapRead(fTap, buffer.data(), cReadBytes, 0);
            // A negative result leaves the loop without raising, so the output is still finished
            // as usual.
            if (bytes < 0)
                break;
            // Fewer than 16384 bytes count as a short read. Without the pause the thread would
            // spin on a nearly empty tap; when stopping there is no reason to wait.
            if (bytes < int64_t(cReadBytes) / 4 && !stopping)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            // stopping was sampled before the read, so an empty tap here was still empty after the
            // stop was asked for, and nothing rendered earlier is left behind.
            if (bytes == 0) {
                if (stopping)
                    break;
                continue;
            }
            // Paused audio is read and thrown away, which keeps the tap from filling up. The test
            // follows the one for an empty tap, so a paused session can still end.
            if (fPaused)
                continue;
            const size_t samples = size_t(bytes) / 4;
            const char* data = reinterpret_cast<const char*>(buffer.data());
            qint64 length = bytes;
            // Conversion halves the size: 65536 bytes of float are 16384 samples and 32768 bytes
            // of 16 bit. All counters below use the converted length.
            if (sixteenBit) {
                FloatToPcm16(buffer.data(), samples, pcm16);
                data = reinterpret_cast<const char*>(pcm16.data());
                length = qint64(samples * 2);
            }
            if (fByteLimit > 0)
                length = qint64(std::min<quint64>(quint64(length), fByteLimit - written));
            // Every byte goes to exactly one file: at a split the block is cut
            // where the file is full and the rest starts the next one.
            const quint64 splitBytes = fSplitBytes.load();
            while (length > 0) {
                qint64 part = length;
                if (splitBytes > 0)
                    part = qint64(std::min<quint64>(quint64(length), splitBytes - output->Written));
                put(*output, data, part);
                output->Written += quint64(part);
                written += quint64(part);
                fWritten = written;
                data += part;
                length -= part;
                if (splitBytes > 0 && output->Written >= splitBytes && !fTemporary.isEmpty()) {
                    // output is null while SplitFile runs. If that raises, the catch block finds
                    // no output to salvage, which is why it tests the pointer.
                    output = SplitFile(std::move(output), finish, open, start);
                    split = true;
                }
            }
            // The limit ends the encoder: the file is complete now.
            if (fByteLimit > 0 && written >= fByteLimit) {
                endedByItself = true;
                break;
            }
        }
        // Finishing stays inside the try, so a failure while the file is being completed is kept
        // for Stop like a failed write.
        finish(*output);
        // A recording that ended right at a split leaves no empty file behind.
        fEmptyAfterSplit = split && output->Written == 0;
    } catch (...) {
        // Set first, so a caller in WaitForRoom gives up instead of waiting for room that no
        // longer comes.
        fFailed = true;
        // The promise is still open, so the constructor is waiting and raises this itself. No
        // notification follows, because the caller never got a session.
        if (iStarted) {
            iStarted->set_exception(std::current_exception());
            return;
        }
        fError = std::current_exception();
        endedByItself = true;
        if (output)
            salvage(*output);
    }
    if (endedByItself && !fStopping) {
        const std::lock_guard lock(fNotifyLock);
        // The callback runs with fNotifyLock held and on this thread. It must not call
        // GetFilename, SetNotify or SetSplit, which take the same lock, nor Stop, which would join
        // its own thread.
        if (fNotify)
            fNotify(cEnded);
    }
}

// Completes the full file, gives it its real name and opens the next one. It is a template because
// it takes the local lambdas of Run.
template <class F, class O, class S>
std::unique_ptr<TBassEncoderSession::TOutput> TBassEncoderSession::SplitFile(std::unique_ptr<TOutput> iDone, F& iFinish,
                                                                            O& iOpen, S& iStart)
{
    // The output is finished and closed before the rename, so the final name only ever shows a
    // complete file.
    iFinish(*iDone);
    iDone.reset();
    const QString done = fFilename;
    if (std::rename(QFile::encodeName(fTemporary).constData(), QFile::encodeName(done).constData()) != 0)
        throw EFCreateError(Tr("Cannot create file \"%1\".").arg(done));
    std::function<QString()> next;
    std::function<void(const QString&, const QString&)> split;
    {
        // The callbacks are copied under the lock and called outside it, so they may call
        // GetFilename or SetSplit themselves.
        const std::lock_guard lock(fNotifyLock);
        next = fNextFilename;
        split = fOnSplit;
    }
    const QString nextName = next ? next() : QString();
    // The same name again would in the end replace the file just completed. That file already has
    // its final name and stays when this raises.
    if (nextName.isEmpty() || nextName == done)
        throw EFCreateError(Tr("Cannot create file \"%1\".").arg(nextName));
    // The next file exists (under its temporary name) before the old one is reported.
    {
        const std::lock_guard lock(fNotifyLock);
        fFilename = nextName;
    }
    // The old temporary name no longer exists after the rename. Cleared first, it cannot mislead
    // Stop if MakeTemporary raises.
    fTemporary.clear();
    fTemporary = MakeTemporary(nextName);
    std::unique_ptr<TOutput> output = iOpen(fTemporary);
    iStart(*output);
    if (split)
        split(done, nextName);
    return output;
}

bool TBassEncoderSession::WaitForRoom(qint64 iBytes, int iTimeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(iTimeoutMs);
    // A request larger than the whole tap could never be met, so it counts as met when the tap is
    // empty.
    const qint64 wanted = std::min<qint64>(iBytes, cTapBytes);
    for (;;) {
        if (fFailed)
            return false;
        const int64_t free = AlTapGetFree(fTap);
        if (free < 0)
            return false;
        if (free >= wanted)
            return true;
        // The deadline is tested after the free space, so a timeout of 0 still gets one real
        // check.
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
    // The order matters: the flag lets the thread finish, the join waits for its last read, and
    // only then can the tap go. fStopped is a plain bool, so Stop and Discard belong on one
    // thread.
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
    // Only the current temporary file goes. Files completed by earlier splits keep their names.
    if (!fTemporary.isEmpty())
        QFile::remove(fTemporary);
}

void TBassEncoderSession::Stop()
{
    // A failure is raised once at most: a second Stop returns here without a word.
    if (!EndReading())
        return;
    // There is no file to complete: either the output went to the callback alone, or a split could
    // not make its next temporary file.
    if (fTemporary.isEmpty()) {
        if (fError)
            std::rethrow_exception(fError);
        return;
    }
    if (fEmptyAfterSplit && !fError) {
        QFile::remove(fTemporary);
        fTemporary.clear();
        fDiscardedEmptyFile = true;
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
    // The rename comes before the failure is raised, so a recording cut short is already under its
    // final name when the caller hears of the error.
    if (std::rename(QFile::encodeName(fTemporary).constData(), QFile::encodeName(fFilename).constData()) != 0) {
        if (!fError)
            QFile::remove(fTemporary);
        throw EFCreateError(Tr("Cannot create file \"%1\".").arg(fFilename));
    }
    if (fError)
        std::rethrow_exception(fError);
}
