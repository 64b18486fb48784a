#include "Playlist/Playlists/CalculationInputWrites.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Two objects' addresses; never dereferenced.
const char cObjects[2] = {};
const void* const cA = &cObjects[0];
const void* const cB = &cObjects[1];

void CleanRun(TCalculationInputWrites& ioWrites)
{
    ioWrites.Finished(ioWrites.Take(), true);
}

} // namespace

// What a run may take from the entries after each course of writes and
// runs: only an object written since the last clean run is read afresh, and
// whatever leaves the record in doubt (a write while a run was between
// reading and writing, an unclean or failed run, two runs crossing, more
// writes than it names) has every object read afresh.
TEST(CalculationInputWritesTest, NamesWhatWasWrittenSinceTheLastCleanRun)
{
    struct TCase
    {
        const char* Name;
        std::function<void(TCalculationInputWrites&)> Course;
        bool AKept;
        bool BKept;
    };
    const TCase cases[] = {
        {"nothing kept before the first run", [](TCalculationInputWrites&) {}, false, false},
        {"after a clean run", CleanRun, true, true},
        {"A written after a clean run",
         [](TCalculationInputWrites& ioWrites) {
             CleanRun(ioWrites);
             ioWrites.Note(cA);
         },
         false, true},
        {"A written, then a clean run",
         [](TCalculationInputWrites& ioWrites) {
             CleanRun(ioWrites);
             ioWrites.Note(cA);
             CleanRun(ioWrites);
         },
         true, true},
        {"B written while a run was between reading and writing",
         [](TCalculationInputWrites& ioWrites) {
             CleanRun(ioWrites);
             const TCalculationInputWrites::TSnapshot read = ioWrites.Take();
             ioWrites.Note(cB);
             ioWrites.Finished(read, true);
         },
         false, false},
        {"an unclean run",
         [](TCalculationInputWrites& ioWrites) {
             CleanRun(ioWrites);
             ioWrites.Finished(ioWrites.Take(), false);
         },
         false, false},
        {"a run that failed",
         [](TCalculationInputWrites& ioWrites) {
             CleanRun(ioWrites);
             ioWrites.Forget();
         },
         false, false},
        {"two runs crossing, the earlier reader writing last",
         [](TCalculationInputWrites& ioWrites) {
             CleanRun(ioWrites);
             const TCalculationInputWrites::TSnapshot first = ioWrites.Take();
             const TCalculationInputWrites::TSnapshot second = ioWrites.Take();
             ioWrites.Finished(second, true);
             ioWrites.Finished(first, true);
         },
         false, false},
        {"more objects written than it names",
         [](TCalculationInputWrites& ioWrites) {
             CleanRun(ioWrites);
             static const char others[1000] = {};
             for (const char& other : others)
                 ioWrites.Note(&other);
         },
         false, false},
    };
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.Name);
        TCalculationInputWrites writes;
        row.Course(writes);
        const TCalculationInputWrites::TSnapshot snapshot = writes.Take();
        EXPECT_EQ(snapshot.IsKept(cA), row.AKept);
        EXPECT_EQ(snapshot.IsKept(cB), row.BKept);
    }
}
