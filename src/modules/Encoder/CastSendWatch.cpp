/*
 * Derives the bytes that have left the queue from running totals, and reports a time-out once that
 * figure sets no new maximum for the write time-out.
 */
#include "modules/Encoder/CastSendWatch.h"

#include <algorithm>

TCastSendWatch::TVerdict TCastSendWatch::Check(qint64 iLength, qint64 iQueued, TClock::time_point iNow)
{
    fHandedOver += std::max<qint64>(iLength, 0);
    if (iQueued > fMaxQueued)
        return cvQueueOverflow;
    const qint64 left = fHandedOver - iQueued;
    if (!fStarted) {
        // A queue that was there before the watch is no stall yet.
        fStarted = true;
        fMostLeft = left;
        fLastProgress = iNow;
        return cvGoing;
    }
    // With 1000 bytes handed over and 400 queued, 600 have left; after 500 more with 900 queued it
    // is still 600, so the clock runs on. An empty queue always restarts it.
    if (iQueued <= 0 || left > fMostLeft) {
        fMostLeft = std::max(fMostLeft, left);
        fLastProgress = iNow;
        return cvGoing;
    }
    return iNow - fLastProgress >= fWriteTimeout ? cvWriteTimeout : cvGoing;
}
