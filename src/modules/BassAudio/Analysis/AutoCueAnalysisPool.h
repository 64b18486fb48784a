#pragma once

// The automatic cue points of loaded file items, found by a process-wide
// pool of workers instead of the thread that loads them: a load returns
// with playable items, and their cue in, fade out and cue out follow when
// the worker has decoded the file. Work is done in the order it came (a
// list's playing order) but for items asked for first (about to play).
// Items sharing a file are decoded once; each result is kept for the file
// as it is (path, size, modification time and the detection settings), so
// the next load of an unchanged file takes it without decoding.
//
// The pool keeps no item alive: each item holds its ticket
// (IPendingItemWorkHolder) and cancels it when it goes. A result is set
// inside an update of the item, only for markers that still have the
// value they had when the item was queued (a marker the user set
// meanwhile stays). StopAutoCueAnalysis (the audio module's Finalize)
// ends the workers and drops what still waits.

#include "Foundation/CuePositionTypes.h"
#include "Foundation/Interface.h"
#include "modules/BassAudio/Analysis/BassAutoCueEngine.h"

#include <QList>
#include <QString>

#include <optional>

class IFilePlaylistItem;
class IPlaylistItem;

// What one file's detection gave, as kept by the pool.
struct TAutoCueFileResult
{
    TAutoCueSearch Search;
    TAutoCueResult Result;
};

struct TAutoCueAnalysisCounts
{
    // Files decoded (successfully or not).
    quint64 Decoded = 0;
    // Items whose markers were set from a decode or from the kept results.
    quint64 Applied = 0;
    // Items that went before their result was set.
    quint64 Dropped = 0;
    // Items waiting now.
    int Waiting = 0;
};

class TAutoCueAnalysisPool
{
public:
    static TAutoCueAnalysisPool& Instance();

    // The key of a local file as it is now (empty when it cannot be read):
    // the search settings, path, size and modification time.
    static QString FileKey(const QString& iFilename, const TAutoCueSearch& iSearch);
    // The kept result of a key.
    std::optional<TAutoCueResult> Cached(const QString& iKey) const;
    // iItem waits for the file of iKey; iTypes are the markers it wants.
    // False when the item cannot hold a ticket (nothing queued then).
    bool Queue(const QString& iKey, const TAutoCueSearch& iSearch, IFilePlaylistItem* iItem, TCuePositionTypes iTypes,
               bool iSaveKMD);
    // Their waiting work goes first, in the given order.
    void Hurry(const QList<IPlaylistItem*>& iItems);
    bool Pending() const;
    // Ends the workers (a decode in progress is waited for) and drops
    // what waits; the pool starts again on the next Queue.
    void Stop();
    // True when nothing waits or runs any more within iMs.
    bool WaitUntilIdle(int iMs) const;
    TAutoCueAnalysisCounts Counts() const;
    // Forgets the kept results (tests and benchmarks).
    void ForgetResults();
    // While held, the workers take no new work (tests and benchmarks line
    // the work up first).
    void SetHeld(bool iHeld);
    // The workers made from now on (default: half the cores, 1 to 4).
    void SetWorkerCount(int iCount);
    int WorkerCount() const;

    // Sets the markers of iTypes from iResult on iItem, each only while it
    // still has its value in iBefore (indexed as cAutoCueMarkers); the
    // caller holds the item's update.
    static void Apply(IFilePlaylistItem& iItem, TCuePositionTypes iTypes, const TAutoCueSearch& iSearch,
                      const TAutoCueResult& iResult, const std::array<double, 3>* iBefore);

    // The markers the detection finds: cue in, fade out, cue out.
    static constexpr std::array<TCuePositionType, 3> cAutoCueMarkers{ptCueIn, ptFadeOut, ptCueOut};

    TAutoCueAnalysisPool(const TAutoCueAnalysisPool&) = delete;
    TAutoCueAnalysisPool& operator=(const TAutoCueAnalysisPool&) = delete;

private:
    TAutoCueAnalysisPool();
    ~TAutoCueAnalysisPool();

    struct TState;
    TState* const fState;
};

// Ends the pool's work (see TAutoCueAnalysisPool::Stop).
void StopAutoCueAnalysis();
