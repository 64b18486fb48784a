// A week of one station (168 hours from tomorrow) generated and stored two
// ways on the same SQLite library: straight through the playlist generator
// with a forced save per hour, as the generate-playlists action does, and
// through the database window's Playlist tab ("Scheduler" on the shown
// hour: the Mini Scheduler's run, the slot playlist save with fresh
// version stamps and the hour reloaded). Goal: the tab's procedure at most
// 1.2 times the generator's time (counter "ratio"). Then the "Select
// Playlist" week of those 168 filled hours opened and its grid filled:
// goal under 500 ms.

#include "DB/DBAccess.h"
#include "DB/Generator/DBPlaylistGenerator.h"
#include "DB/GUI/Forms/Playlists/DBPlaylistEditor.h"
#include "DB/GUI/Forms/Playlists/DBSelectPlaylistForm.h"
#include "DB/GUI/Forms/Scheduling/DBAdminManageTemplatesForm.h"
#include "DB/GUI/Window/DBMiniScheduler.h"
#include "DB/GUI/Window/DBPlaylistGeneration.h"
#include "Foundation/Exceptions.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "SchedulerBenchFill.h"
#include "modules/DBServer/DBServerTestHost.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Both ways of making the week start from this seed, so their times compare like with like.
constexpr quint32 cSeed = 11;

// One library for all benchmarks of the program, so what one stores the next one finds.
struct TBenchLibrary
{
    std::unique_ptr<TTestProgram> Program;
    std::unique_ptr<TServedLibrary> Served;
    TRef<IDBAccess> Access;
    QString Station;
    // Empty when the library was made; otherwise the reason, with which each benchmark skips
    // itself.
    QString Error;
    // Median of the generator's runs, left here for the tab's "ratio". It stays 0 if that
    // benchmark did not run.
    double GeneratorSeconds = 0;
};

TBenchLibrary& Library()
{
    static TBenchLibrary library = [] {
        TBenchLibrary made;
        try {
            made.Program = std::make_unique<TTestProgram>();
            made.Served = std::make_unique<TServedLibrary>(*made.Program, seSQLite);
            made.Access = made.Served->Connection().CreateAccess(false);
            made.Station = made.Access->GetDefaultStation();
            FillSchedulerBenchLibrary(*made.Served, made.Access.Get(), made.Station);
        } catch (const Exception& e) {
            // The exception is kept as text, so the static is still initialized and the set-up is
            // not tried again by the next benchmark.
            made.Error = e.Message();
        }
        return made;
    }();
    return library;
}

TDateTime Tomorrow() { return TDateTime::FromDate(QDate::currentDate().addDays(1)); }

// Takes a copy, so the caller's runs keep their order. Of 3 values it gives the middle one, of 4
// the third, and 0 if there are none.
double Median(std::vector<double> iValues)
{
    std::sort(iValues.begin(), iValues.end());
    return iValues.empty() ? 0 : iValues[iValues.size() / 2];
}

void BM_GeneratorWeek(benchmark::State& state)
{
    TBenchLibrary& library = Library();
    if (!library.Error.isEmpty()) {
        state.SkipWithError(library.Error.toStdString().c_str());
        return;
    }
    IDBAccess* access = library.Access.Get();
    // Worked out once before the loop, so finding the slots and their templates is not part of the
    // generator's time.
    const TDBSlotAssignmentArray assignments = [&] {
        TDBSchedulerParameters week;
        week.FirstDay = Tomorrow();
        // The last day is included: tomorrow plus 6 makes 7 days, and 7 times 24 hours the 168
        // slots.
        week.LastDay = TDateTime(Tomorrow().Value() + 6);
        week.Hours = AllSchedulerHours();
        return MiniSchedulerAssignments(access, library.Station, 0, MiniSchedulerSlots(week), false);
    }();
    std::vector<double> runs;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // A new generator for each run, made inside the timed part, so its set-up counts. Its slot
        // comes from first(), which needs at least one assignment.
        const TRef<TDBPlaylistGenerator> generator =
            MakeRef<TDBPlaylistGenerator>(library.Program->Instance(), access, library.Station, assignments.first().Slot,
                                          ReadStationSeasons(access, library.Station), QString());
        // Seeded anew each time, so every run starts from the same random state.
        generator->SetRandomSeed(cSeed);
        for (const TDBSlotAssignment& assignment : assignments) {
            const TRef<IPlaylist> playlist = generator->GenerateSinglePlaylist(
                assignment.Templates[0], assignment.Templates[1], assignment.Templates[2], assignment.Slot,
                SubPlaylistTargetDuration(access, 0), nullptr);
            // Saved before the next hour is generated, so the time holds 168 single saves and not
            // one at the end.
            access->SavePlaylist(library.Station, assignment.Slot, 0, playlist.Get());
        }
        // Inside the timed part, so the cost of writing the statistics counts for the generator as
        // well.
        generator->FlushStatistics();
        runs.push_back(double(timer.nsecsElapsed()) / 1e9);
        state.SetIterationTime(runs.back());
    }
    // Has to be set before the tab's benchmark reads it; that one is registered later and so runs
    // later.
    library.GeneratorSeconds = Median(runs);
    state.counters["seconds_per_week"] = library.GeneratorSeconds;
}
BENCHMARK(BM_GeneratorWeek)->Iterations(3)->UseManualTime()->Unit(benchmark::kSecond);

void BM_PlaylistTabWeek(benchmark::State& state)
{
    TBenchLibrary& library = Library();
    if (!library.Error.isEmpty()) {
        state.SkipWithError(library.Error.toStdString().c_str());
        return;
    }
    TDBPlaylistEditor editor(library.Program->Instance(), library.Access.Get(), library.Station);
    // The scheduler works on the hour the editor shows, so one must be loaded first. This first
    // load is not timed.
    editor.LoadSlot(Tomorrow(), 0, true);
    TDBPlaylistGenerationTarget target;
    target.Instance = library.Program->Instance();
    target.Database = library.Access.Get();
    // The target holds plain pointers to editor and database, so both must live as long as it is
    // used.
    target.Editor = &editor;
    target.RandomSeed = cSeed;
    target.Scheduler.RunParameters = SchedulerBenchWeek;
    std::vector<double> runs;
    int saved = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        try {
            saved = RunSchedulerForShownHour(target).SavedPlaylists;
        } catch (const Exception& e) {
            // After SkipWithError the loop must be left; the return also passes over the counters,
            // which would have no full set of runs.
            state.SkipWithError(e.Message().toStdString().c_str());
            return;
        }
        runs.push_back(double(timer.nsecsElapsed()) / 1e9);
        state.SetIterationTime(runs.back());
    }
    // saved holds the count of the last run, and 7 * 24 is 168 hours. A smaller count means a fast
    // time for less work, so the result is marked as an error.
    if (saved != 7 * 24)
        state.SkipWithError("the week was not saved whole");
    const double seconds = Median(runs);
    state.counters["seconds_per_week"] = seconds;
    state.counters["items_shown_hour"] = editor.Content()->GetCount();
    // Left out if the generator was not measured in this process, for instance under a benchmark
    // filter. 12 s against 10 s gives 1.2, just at the goal.
    if (library.GeneratorSeconds > 0)
        state.counters["ratio"] = seconds / library.GeneratorSeconds;
}
BENCHMARK(BM_PlaylistTabWeek)->Iterations(3)->UseManualTime()->Unit(benchmark::kSecond);

// Reads the hours that the benchmarks before it stored in the shared library, so it depends on
// their having run.
void BM_SelectPlaylistWeek(benchmark::State& state)
{
    TBenchLibrary& library = Library();
    if (!library.Error.isEmpty()) {
        state.SkipWithError(library.Error.toStdString().c_str());
        return;
    }
    int filled = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // The form is made anew each time, so the figure covers its construction and the loading
        // of the week. It is destroyed after the time is set.
        TDBSelectPlaylistForm form(nullptr, Tomorrow(), 0, library.Station, library.Access.Get(), nullptr,
                                   library.Program->Instance());
        form.LoadWeek(Tomorrow());
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        // Counted anew in each iteration and after the time is set, so the 168 look-ups do not add
        // to the figure.
        filled = 0;
        for (int day = 0; day < 7; ++day)
            for (int hour = 0; hour < 24; ++hour)
                filled += form.Data(day, hour).Count > 0 ? 1 : 0;
    }
    if (filled != 7 * 24)
        state.SkipWithError("the week is not filled");
    state.counters["filled_hours"] = filled;
}
BENCHMARK(BM_SelectPlaylistWeek)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The library goes before the application.
    TBenchLibrary& library = Library();
    // The static itself lives until after main, when the application is gone, so its parts are
    // released here by hand, in the reverse order of their making.
    library.Access = {};
    library.Served.reset();
    library.Program.reset();
    return 0;
}
