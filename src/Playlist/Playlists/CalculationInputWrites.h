#pragma once

// Which of a playlist's own objects (its items, or its metadata) had
// something the time calculation reads of them written by anyone but the
// calculation since the last run that wrote its results cleanly: of an item
// every change that advances its update state, of a metadata a change of its
// state, start times, status flags or calculated durations. The calculation
// keeps what it read (and wrote) of each entry in the entry and reads afresh
// only the objects named here, so a run after one edit walks the entries
// instead of touching every item and metadata. Too many writes at once, an
// unclean run or two runs crossing each other name them all.

#include <QtGlobal>

#include <mutex>
#include <vector>

class TCalculationInputWrites
{
public:
    // What a run saw when it began reading.
    class TSnapshot
    {
    public:
        // Whether the entry's kept values may be read for this object.
        bool IsKept(const void* iObject) const;

    private:
        friend class TCalculationInputWrites;
        quint64 fWrites = 0;
        quint64 fRuns = 0;
        bool fAll = true;
        // Sorted.
        std::vector<const void*> fWritten;
    };

    // By the object, for each such write; any thread.
    void Note(const void* iObject);
    // When a run begins reading.
    TSnapshot Take() const;
    // When a run that read at iRead has written its results. iClean: every
    // entry's kept values now equal its metadata's, as far as the run knows
    // (nothing but its own in-place writes since it read).
    void Finished(const TSnapshot& iRead, bool iClean);
    // A run that found the kept values unusable from here on.
    void Forget();

private:
    // Beyond this many, every object counts as written.
    static constexpr size_t cMaxWritten = 256;

    mutable std::mutex fLock;
    quint64 fWrites = 0;
    quint64 fRuns = 0;
    // Nothing is kept before the first clean run.
    bool fAll = true;
    std::vector<const void*> fWritten;
};
