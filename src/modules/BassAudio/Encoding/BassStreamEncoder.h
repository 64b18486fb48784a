#pragma once

// An encoder stage fed from a channel: what the channel renders is copied
// off through a tap, converted to 16-bit PCM and written to an outside
// encoder program on the stage's own thread; every block the program puts
// out goes to the output. The render path never waits for the encoder or
// the output: when they fall behind, the tap drops audio (a slow listener
// or server never slows the bus).

#include "modules/BassAudio/BassHandle.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <thread>

class TBassStreamEncoder
{
public:
    // Why the stage ended by itself: the encoder program ended or failed,
    // the output failed, the output's peer took nothing for too long, or
    // more waited for the peer than the output allows.
    static constexpr int cNotifyEncoderDied = 1;
    static constexpr int cNotifyOutputDied = 2;
    static constexpr int cNotifyWriteTimeout = 0x10000;
    static constexpr int cNotifyQueueOverflow = 0x10001;
    // The output's answer that it took the bytes.
    static constexpr int cOutputTaken = 0;

    // Takes the encoded bytes; cOutputTaken, or the status that ends the
    // stage (cNotifyOutputDied, cNotifyWriteTimeout, cNotifyQueueOverflow).
    using TOutput = std::function<int(const char* iData, qint64 iLength)>;
    // Called on the stage's thread when it ends by itself, with its status.
    using TNotify = std::function<void(int iStatus)>;

    // Starts iArguments (no shell) on iChannel's audio. Raises Exception
    // "Error starting encoding process \"%s\": %s" (with "%s missing?" when
    // the program is not found), iCommandLine naming the command.
    TBassStreamEncoder(const QStringList& iArguments, const QString& iCommandLine, TBassHandle iChannel,
                       TOutput iOutput, TNotify iNotify);
    // Stops; the program is ended and reaped.
    ~TBassStreamEncoder();
    TBassStreamEncoder(const TBassStreamEncoder&) = delete;
    TBassStreamEncoder& operator=(const TBassStreamEncoder&) = delete;

    // The program runs and the output takes its data.
    bool IsActive() const { return fActive.load(); }
    // Bytes handed to the output so far.
    qint64 GetOutputBytes() const { return fOutputBytes.load(); }
    // Ends the stage; waits for its thread. Not from the output or notify callback.
    void Stop();

    // Whether the program named first in iArguments can be started.
    static bool ProgramExists(const QStringList& iArguments);

private:
    void Run(std::shared_ptr<std::promise<void>> iStarted);

    QStringList fArguments;
    TBassHandle fChannel;
    TBassHandle fTap = 0;
    TOutput fOutput;
    TNotify fNotify;
    quint32 fChannels = 0;
    std::atomic<bool> fActive{false};
    std::atomic<bool> fStopping{false};
    std::atomic<qint64> fOutputBytes{0};
    bool fStopped = false;
    std::thread fThread;
};
