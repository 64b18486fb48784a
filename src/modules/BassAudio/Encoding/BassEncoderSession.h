#pragma once

// An encoder on a stream that its caller plays or pulls (recorders,
// mixdown): what the stream renders is copied off through a tap and
// encoded on the session's own thread, so the render path never waits for
// the encoder.

#include "modules/BassAudio/BassHandle.h"
#include "modules/BassAudio/Encoding/EncoderCommand.h"
#include "modules/BassAudio/Encoding/FileEncoderIntf.h"

#include <QString>

#include <atomic>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

class TBassEncoderSession
{
public:
    // Encodes iChannel into iFilename ("-": only to iCallback), at most
    // iLimitSeconds of audio (0: no limit); paused sessions drop what the
    // channel renders until resumed. Raises Exception when the channel's
    // format cannot be read ("Error determining stream samplerate for %s")
    // or the encoder does not start.
    TBassEncoderSession(const TEncoderCommandSettings& iSettings, TBassHandle iChannel, const QString& iFilename,
                        double iLimitSeconds, bool iPaused, TFileEncoderCallback iCallback);
    // Stops without raising.
    ~TBassEncoderSession();
    TBassEncoderSession(const TBassEncoderSession&) = delete;
    TBassEncoderSession& operator=(const TBassEncoderSession&) = delete;

    void SetPaused(bool iValue) { fPaused = iValue; }
    // For a caller that pulls the stream itself faster than real time: waits
    // until the tap can take iBytes more (the encoder has read enough), at
    // most iTimeoutMs; false on timeout or when the encoder has failed.
    bool WaitForRoom(qint64 iBytes, int iTimeoutMs);
    // Bytes of audio the tap had to drop because the encoder fell behind.
    quint64 GetDroppedBytes() const;
    // iSeconds of digital silence go into the encoder before what comes next
    // (also while paused).
    void WriteSilence(double iSeconds)
    {
        if (iSeconds > 0.0)
            fPendingSilenceFrames += quint64(iSeconds * double(fRate) + 0.5);
    }
    // Bytes of one second of what the encoder is fed.
    qint64 GetBytesPerSecond() const { return fBytesPerSecond; }
    // Bytes fed to the encoder so far (any thread).
    quint64 GetBytesFed() const { return fWritten.load(); }
    // Called once on the session's thread with cEnded when the encoder ended
    // by itself: its limit was reached, or writing failed (a full disk, a
    // removed folder, an encoder that died). Set before the audio starts.
    static constexpr int cEnded = 1;
    void SetNotify(std::function<void(int)> iNotify)
    {
        const std::lock_guard lock(fNotifyLock);
        fNotify = std::move(iNotify);
    }
    // Splits the recording into files of iSeconds of audio each (0: one
    // file), none of the audio lost or doubled at a split: the full file is
    // completed, iNextFilename (on the session's thread) names the next
    // one, which is opened at once, and iOnSplit hears of both names. A
    // failure to open the next file ends the encoder as a write failure does.
    void SetSplit(double iSeconds, std::function<QString()> iNextFilename,
                  std::function<void(const QString& iDone, const QString& iNext)> iOnSplit)
    {
        {
            const std::lock_guard lock(fNotifyLock);
            fNextFilename = std::move(iNextFilename);
            fOnSplit = std::move(iOnSplit);
        }
        // Whole frames: a split never cuts a frame.
        const quint64 frames = iSeconds > 0.0 ? quint64(iSeconds * double(fRate) + 0.5) : 0;
        fSplitBytes = fRate > 0 ? frames * quint64(fBytesPerSecond / fRate) : 0;
    }
    // The file being written now (the session's thread changes it at a split).
    QString GetFilename() const
    {
        const std::lock_guard lock(fNotifyLock);
        return fFilename;
    }
    // Encodes what the tap still holds, ends the encoder and completes the
    // file (written under a temporary name, renamed now); a file a split
    // opened that got no audio is removed instead (DiscardedEmptyFile). After a failure
    // while encoding the file keeps what was written before it (a WAV
    // file's header counts those samples) and the failure is raised.
    void Stop();
    // After Stop: the last file was opened by a split and got no audio, so
    // it was removed (GetFilename names it still).
    bool DiscardedEmptyFile() const { return fDiscardedEmptyFile; }
    // Ends the encoder and removes what it wrote; the target stays as it
    // was. Raises nothing.
    void Discard();

private:
    bool EndReading();
    void Run(std::shared_ptr<std::promise<void>> iStarted);

    TEncoderCommandSettings fSettings;
    TBassHandle fChannel;
    TBassHandle fTap = 0;
    QString fFilename;
    QString fTemporary;
    TFileEncoderCallback fCallback;
    quint32 fRate = 0;
    quint32 fChannels = 0;
    qint64 fBytesPerSecond = 0;
    quint64 fByteLimit = 0;
    std::atomic<bool> fPaused;
    std::atomic<quint64> fWritten{0};
    std::atomic<quint64> fPendingSilenceFrames{0};
    struct TOutput;
    template <class F, class O, class S>
    std::unique_ptr<TOutput> SplitFile(std::unique_ptr<TOutput> iDone, F& iFinish, O& iOpen, S& iStart);

    mutable std::mutex fNotifyLock;
    std::function<void(int)> fNotify;
    std::function<QString()> fNextFilename;
    std::function<void(const QString&, const QString&)> fOnSplit;
    std::atomic<quint64> fSplitBytes{0};
    std::atomic<bool> fStopping{false};
    std::atomic<bool> fFailed{false};
    bool fStopped = false;
    // Written by the session's thread before it ends, read after the join.
    bool fEmptyAfterSplit = false;
    bool fDiscardedEmptyFile = false;
    std::exception_ptr fError;
    std::thread fThread;
};
