// One week (168 hour slots) of one station generated and saved through the
// Mini Scheduler's run (its dialogs answered in process: every hour of the
// seven days from tomorrow, no preview, no adjusting, no overwrite prompt),
// on SQLite, PostgreSQL and MariaDB side by side. Each hour template holds
// twelve random picks from a folder of 200 songs, so the generator reads
// the library as a real hour does. Goal: under 10 s on each engine.
// Counters: seconds per week, slots per second. PostgreSQL and MariaDB come
// from the tests' fixture (scripts/db-servers.sh start
// build/tests/DB/db-servers); an unreachable one is skipped with the reason.

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "DB/DBAccess.h"
#include "DB/DBTools.h"
#include "DB/GUI/Forms/Scheduling/DBAdminManageTemplatesForm.h"
#include "DB/GUI/Forms/Templates/HourTemplateCommands.h"
#include "DB/GUI/Window/DBMiniScheduler.h"
#include "DB/Support/TestDatabases.h"
#include "DB/Templates/DBTemplate.h"
#include "DB/Templates/DBTemplateItems.h"
#include "Foundation/Exceptions.h"
#include "Foundation/UpdateScope.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "SchedulerBenchFill.h"
#include "modules/DBServer/DBServerTestHost.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void BM_MiniScheduler_OneWeek(benchmark::State& state)
{
    const TTestEngine engine = state.range(0) == 0   ? cTestSQLite
                               : state.range(0) == 1 ? cTestPostgreSQL
                                                     : cTestMariaDB;
    state.SetLabel(engine.Name);
    std::unique_ptr<TTestProgram> program;
    std::unique_ptr<TServedLibrary> served;
    TRef<IDBAccess> access;
    QString station;
    try {
        program = std::make_unique<TTestProgram>();
        served = std::make_unique<TServedLibrary>(*program, engine.Engine);
        access = served->Connection().CreateAccess(false);
        station = access->GetDefaultStation();
        FillSchedulerBenchLibrary(*served, access.Get(), station);
    } catch (const Exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    TDBMiniSchedulerHooks hooks;
    hooks.RandomSeed = 11;
    hooks.RunParameters = SchedulerBenchWeek;
    double seconds = 0;
    int saved = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        try {
            saved = RunMiniScheduler(nullptr, program->Instance(), access.Get(), station, 0, hooks).SavedPlaylists;
        } catch (const Exception& e) {
            state.SkipWithError(e.what());
            return;
        }
        seconds = double(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
    }
    if (saved != 7 * 24)
        state.SkipWithError("the week was not saved whole");
    // What one stored hour holds, so that a week of empty hours does not pass for a fast one.
    TPlaylistVersionInfo version;
    const TRef<IPlaylist> stored = access->GetPlaylist(
        TDateTime::FromDate(QDate::currentDate().addDays(1)) + 10 / 24.0, station, 0, version);
    state.counters["items_per_hour"] = stored ? stored->GetCount() : 0;
    state.counters["seconds_per_week"] = seconds;
    state.counters["slots_per_second"] = seconds > 0 ? saved / seconds : 0;
}
BENCHMARK(BM_MiniScheduler_OneWeek)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
