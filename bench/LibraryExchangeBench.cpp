// The library's own CSV format on SQLite, PostgreSQL and MariaDB side by
// side: the export by IDs of a generated library (1,000,000 items unless
// KESTROVA_EXCHANGE_BENCH_ITEMS says otherwise), fetched 100 IDs a request,
// and the import of 100,000 lines (KESTROVA_EXCHANGE_BENCH_LINES) matched
// by ID, each line changing the comment. Counters: items/s and lines/s.
// The servers are those of scripts/db-servers.sh (KESTROVA_DB_SERVERS_FILE);
// an engine that cannot be reached is skipped with the reason.

#include "DB/Exchange/CSVLibraryExchange.h"
#include "DB/Exchange/LibraryExchangeFixture.h"
#include "DB/Support/TestDatabases.h"
#include "LibraryBenchFill.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include <memory>

KV_DEFINE_CLASS(TExchangeAccess, [](TClassInfoBuilder<TExchangeAccess>&) {})

namespace {

// Unset, non-numeric, zero and negative values all fall back to the default, so the callers can
// rely on a count of at least 1.
int EnvCount(const char* iName, int iDefault)
{
    bool isNumber = false;
    const int value = qEnvironmentVariableIntValue(iName, &isNumber);
    return isNumber && value > 0 ? value : iDefault;
}

// The benchmark argument indexes this table and gLibraries alike: 0 is SQLite, 1 PostgreSQL, 2
// MariaDB. Both arrays and the loop in EngineArguments have to keep the same length and order.
const TTestEngine cEngines[] = {cTestSQLite, cTestPostgreSQL, cTestMariaDB};

// One generated library per engine, kept for both cases.
struct TEngineLibrary
{
    std::unique_ptr<TLibraryExchangeFixture> Fixture;
    QStringList IDs;
};

// Let go in main, before the engines' own statics go.
TEngineLibrary gLibraries[3];

// Builds the library on the first call for an engine and hands back the same one afterwards, so
// the costly fill happens once per engine. If creating the fixture throws, Fixture stays null and
// the exception reaches the calling case, which skips that engine; the next case tries again.
TEngineLibrary& LibraryOf(int iEngine)
{
    TEngineLibrary& library = gLibraries[iEngine];
    if (!library.Fixture) {
        library.Fixture = std::make_unique<TLibraryExchangeFixture>(cEngines[iEngine].Engine);
        ISQLConnection& connection = *library.Fixture->fLibrary.Backend().GetConnection();
        ExecuteBenchSQL(connection, QStringLiteral("DELETE FROM storages"));
        FillGeneratedLibrary(connection, library.Fixture->fLibrary.ServerType(),
                             EnvCount("KESTROVA_EXCHANGE_BENCH_ITEMS", 1000000));
        // The fixed order makes the import case take the same leading IDs on each run over the
        // same library.
        const TRef<ISQLResultSet> rows = connection.PrepareStatement(QStringLiteral("SELECT idx FROM items ORDER BY idx"))
                                             ->ExecuteQueryPrepared();
        while (rows->Next())
            library.IDs << rows->GetString(1);
    }
    return library;
}

void BM_CSVExportByIDs(benchmark::State& ioState)
{
    try {
        // The library may be built here, ahead of the timed loop, so the fill does not count in
        // the figures.
        TEngineLibrary& library = LibraryOf(int(ioState.range(0)));
        const TRef<IStrings> ids = MakeRef<TStringsAdapter>(library.IDs);
        const TRef<IStrings> settings = MakeRef<TStringsAdapter>();
        settings->SetValue(QStringLiteral("Filename"), library.Fixture->Path(QStringLiteral("export.csv")));
        double seconds = 0;
        for (auto _ : ioState) {
            QElapsedTimer timer;
            timer.start();
            MakeInstanceObject<TCSVDBExporter>(&library.Fixture->Instance())
                ->ExportItemsByID(library.Fixture->fAccess.Get(), ids.Get(), nullptr, settings.Get());
            seconds += timer.nsecsElapsed() / 1e9;
        }
        // The rate covers all iterations: 1,000,000 items exported once in 40 s give 25,000
        // items/s.
        ioState.counters["items/s"] = library.IDs.size() * double(ioState.iterations()) / seconds;
    } catch (const std::exception& e) {
        // An exception ends only this engine's case; the remaining ones still run.
        ioState.SkipWithError(e.what());
    }
}

void BM_CSVImportByID(benchmark::State& ioState)
{
    try {
        TEngineLibrary& library = LibraryOf(int(ioState.range(0)));
        // Capped at the IDs there are: with 100,000 lines wanted and 30,000 items generated,
        // 30,000 lines are written and counted.
        const int lines = std::min(EnvCount("KESTROVA_EXCHANGE_BENCH_LINES", 100000), int(library.IDs.size()));
        QByteArray text("ID,Comment\r\n");
        // The comment holds a comma, so it has to be quoted to stay one field; index 7 gives
        // "changed, 7", which differs from line to line.
        for (int index = 0; index < lines; ++index)
            text += library.IDs[index].toUtf8() + ",\"changed, " + QByteArray::number(index) + "\"\r\n";
        library.Fixture->WriteText(QStringLiteral("import.csv"), text);
        double seconds = 0;
        qsizetype reported = 0;
        for (auto _ : ioState) {
            QElapsedTimer timer;
            timer.start();
            const auto reports = library.Fixture->Import(*MakeInstanceObject<TCSVDBImporter>(&library.Fixture->Instance()),
                                                         QStringLiteral("import.csv"));
            seconds += timer.nsecsElapsed() / 1e9;
            reported = reports.Modified.size();
        }
        ioState.counters["lines/s"] = lines * double(ioState.iterations()) / seconds;
        // Shown beside the rate so that an import that matched few lines does not pass for a fast
        // one. It is the figure of the last iteration.
        ioState.counters["modified"] = double(reported);
    } catch (const std::exception& e) {
        ioState.SkipWithError(e.what());
    }
}

void EngineArguments(benchmark::internal::Benchmark* ioBenchmark)
{
    ioBenchmark->ArgName("engine");
    for (int engine = 0; engine < 3; ++engine)
        ioBenchmark->Arg(engine);
    // One iteration, because the import file is written once before the loop: a second pass would
    // bring comments that the first had already stored.
    ioBenchmark->Iterations(1)->Unit(benchmark::kSecond);
}

// Cases run in the order they are registered, so the export reads each library before the import
// changes its comments.
BENCHMARK(BM_CSVExportByIDs)->Apply(EngineArguments);
BENCHMARK(BM_CSVImportByID)->Apply(EngineArguments);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Assigning an empty value destroys the fixture while main is still running. An engine that
    // was skipped or filtered out holds a null fixture, for which this does nothing.
    for (TEngineLibrary& library : gLibraries)
        library = {};
    return 0;
}
