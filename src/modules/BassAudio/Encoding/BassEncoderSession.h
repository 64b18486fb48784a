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
#include <future>
#include <memory>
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
    // Bytes of one second of what the encoder is fed.
    qint64 GetBytesPerSecond() const { return fBytesPerSecond; }
    // Encodes what the tap still holds, ends the encoder and completes the
    // file (written under a temporary name, renamed now). Raises what went
    // wrong while encoding.
    void Stop();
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
    std::atomic<bool> fStopping{false};
    std::atomic<bool> fFailed{false};
    bool fStopped = false;
    std::exception_ptr fError;
    std::thread fThread;
};
