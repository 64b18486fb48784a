#pragma once

// Watches the send queue of a non-blocking cast: tells a server that takes
// nothing any more (write time-out) from one that takes the stream too
// slowly (the queue outgrows its limit). The cast hands its encoded blocks
// to the network library, which keeps what the socket does not take yet.

#include <QtGlobal>

#include <chrono>

class TCastSendWatch
{
public:
    using TClock = std::chrono::steady_clock;

    enum TVerdict
    {
        cvGoing,
        cvWriteTimeout,
        cvQueueOverflow
    };

    TCastSendWatch(qint64 iMaxQueued, TClock::duration iWriteTimeout)
        : fMaxQueued(iMaxQueued), fWriteTimeout(iWriteTimeout)
    {
    }

    // After a send of iLength bytes that left iQueued bytes waiting, at iNow.
    TVerdict Check(qint64 iLength, qint64 iQueued, TClock::time_point iNow);

private:
    qint64 fMaxQueued;
    TClock::duration fWriteTimeout;
    bool fStarted = false;
    // Bytes handed over so far, and the most that had left the queue. The
    // network library's format layer holds back a part of a frame or page
    // before it queues it, so what has left swings by up to a page while
    // the server takes nothing: only a new most counts as the server's.
    qint64 fHandedOver = 0;
    qint64 fMostLeft = 0;
    TClock::time_point fLastProgress;
};
