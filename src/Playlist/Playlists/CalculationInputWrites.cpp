/*
 * Records, under one mutex, the addresses of objects written since the last clean run. A run calls
 * Take before it reads and searches the copy without holding the lock; Finished then compares both
 * counters with that copy to decide whether the next list may start empty.
 */
#include "Playlist/Playlists/CalculationInputWrites.h"

#include <algorithm>

bool TCalculationInputWrites::TSnapshot::IsKept(const void* iObject) const
{
    return !fAll && !std::binary_search(fWritten.begin(), fWritten.end(), iObject);
}

void TCalculationInputWrites::Note(const void* iObject)
{
    const std::lock_guard lock(fLock);
    ++fWrites;
    if (fAll)
        return;
    if (std::find(fWritten.begin(), fWritten.end(), iObject) != fWritten.end())
        return;
    // With 256 objects listed, a write to a 257th drops the list, and IsKept is false for every
    // object until a clean run.
    if (fWritten.size() >= cMaxWritten) {
        fAll = true;
        fWritten.clear();
        return;
    }
    fWritten.push_back(iObject);
}

TCalculationInputWrites::TSnapshot TCalculationInputWrites::Take() const
{
    TSnapshot snapshot;
    const std::lock_guard lock(fLock);
    snapshot.fWrites = fWrites;
    snapshot.fRuns = fRuns;
    snapshot.fAll = fAll;
    snapshot.fWritten = fWritten;
    // IsKept searches by bisection and needs this order; fWritten itself stays in order of
    // writing.
    std::sort(snapshot.fWritten.begin(), snapshot.fWritten.end());
    return snapshot;
}

void TCalculationInputWrites::Finished(const TSnapshot& iRead, bool iClean)
{
    const std::lock_guard lock(fLock);
    // A write after the reading, or another run's writing in between, leaves
    // entries that may differ from their metadata in ways no list names.
    const bool clean = iClean && fWrites == iRead.fWrites && fRuns == iRead.fRuns;
    ++fRuns;
    fAll = !clean;
    fWritten.clear();
}

void TCalculationInputWrites::Forget()
{
    const std::lock_guard lock(fLock);
    ++fRuns;
    fAll = true;
    fWritten.clear();
}
