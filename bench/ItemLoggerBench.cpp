// What the caller of StartLog pays for one played item (the ticket's start
// and, on release, its stop) while file, XML, SQLite and HTTP outputs are
// active: the goal is under 20 us at the 99th percentile, whatever the
// outputs do, since they work on their own queues. The counters give the
// median and p99 of the 10,000 start/stop pairs and the time the outputs
// needed to catch up afterwards.

#include "Actions/ActionList.h"
#include "Classes/Config/ConfigStringList.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/FileAccess/HTTPTaskPool.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/Factory.h"
#include "DB/SQL/SQLConnection.h"
#include "Foundation/TickCount.h"
#include "Playlist/Items/PlaylistItemClasses.h"
#include "Playlist/Items/PlaylistItemMetadata.h"
#include "Playlist/Playlists/PlaylistConstructors.h"
#include "Support/DatabaseServers.h"
#include "Support/PythonHTTPReceiver.h"
#include "logging/Database/DatabaseLogInterface.h"
#include "logging/FileLogInterface.h"
#include "logging/HTTPLogInterfaces.h"
#include "logging/Logger.h"
#include "logging/LoggingEnumerationTables.h"
#include "logging/XMLLogInterface.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace {

void BM_StartLogAndReleaseWithOutputs(benchmark::State& iState)
{
    RegisterLoggingEnumerationTables();
    RegisterPlaylistItemEnumerations();
    RegisterPlaylistItemMetadataEnumerations();
    // Paired with FinalizeSharedMessageDispatchers at the end. The inner block makes sure that the
    // logger, its outputs and the instance are gone before the dispatchers are.
    InitializeSharedMessageDispatchers();
    {
        QTemporaryDir folder;
        TPythonHTTPReceiver receiver;
        TFakeInstanceData instance;
        TFactoryConstructors constructors;
        AddPlaylistItemConstructors(constructors);
        constructors.ActionList = [](IInstanceData* iInstance) -> TRef<IActionList> {
            return MakeInstanceObject<TActionList>(iInstance);
        };
        AddPlaylistConstructors(constructors);
        TFactory factory(&instance, constructors);
        // The instance is given the address of a local object, so the pointer is cleared again
        // before the block ends; the factory, declared later, is destroyed before the instance.
        instance.SetFactory(&factory);
        instance.SetOnAir(true);

        const QString database = folder.filePath(QStringLiteral("log.db"));
        // The table has to exist before the database output is activated, since its statement
        // inserts into it.
        CreateSQLConnection(QStringLiteral("DriverID=SQLite;Database=") + database)
            ->PrepareStatement(QStringLiteral("CREATE TABLE plays (title TEXT, at TEXT)"))
            ->ExecuteUpdatePrepared();

        const TRef<TLogger> logger = MakeInstanceObject<TLogger>(&instance);
        instance.SetLogger(logger.Get());
        const TRef<ILogInterfaceList> outputs = logger->GetLogInterfaces();
        const auto add = [&](TRef<TBaseLogInterface> iOutput, const QStringList& iConfig) {
            // The common scope is put in front of each output's own settings. With both OnStart
            // and OnStop every played item makes two events, which the expected row count below
            // relies on.
            iOutput->SetConfig(MakeRef<TConfigStringList>(QStringList{"Scope=OnStart,OnStop"} + iConfig).Get());
            outputs->Add(iOutput.Get());
        };
        add(MakeInstanceObject<TFileLogInterface>(&instance),
            {"Filename=" + folder.filePath(QStringLiteral("plays.log")), "Format=%h:%m:%s %b"});
        add(MakeInstanceObject<TXMLLogInterface>(&instance),
            {"Filename=" + folder.filePath(QStringLiteral("now.xml")), "XMLTemplate=<now><title>%b</title></now>"});
        add(MakeInstanceObject<TDatabaseLogInterface>(&instance),
            {"URL=DriverID=SQLite;Database=" + database, "Statement=INSERT INTO plays VALUES (%b, %g)"});
        // The HTTP output joins only if the Python receiver could be started. Without it the
        // benchmark still runs, with the other three outputs.
        if (receiver.Available())
            add(MakeInstanceObject<THTTPGetLogInterface>(&instance),
                {"BaseURL=" + receiver.BaseURL() + "/np", "Param0=title", "Value0=%b"});
        // Activated only once all outputs are configured and in the list.
        outputs->SetActive(true);

        const TRef<IPlaylistItem> item = factory.CreateDummyPlaylistItem();
        item->SetTitle(QStringLiteral("Benchmark"));
        std::vector<double> times;
        // Room for all passes up front, so that the vector never has to move its contents during
        // the loop. It matches the fixed iteration count of the registration.
        times.reserve(10000);
        for (auto _ : iState) {
            const auto start = std::chrono::steady_clock::now();
            {
                // The ticket is released at the closing brace of this inner block, so the stop
                // event falls before the second clock reading and is part of the measured pair.
                const TRef<ILoggingTicket> ticket = logger->StartLog(item.Get(), 0, false);
                benchmark::DoNotOptimize(ticket.Get());
            }
            times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        }
        // Sorting turns the percentiles into plain index lookups: with 10,000 values the median is
        // at index 5000 and p99 at index 9900.
        std::sort(times.begin(), times.end());
        iState.counters["median_us"] = times[times.size() / 2];
        iState.counters["p99_us"] = times[times.size() * 99 / 100];

        // How long the outputs take to work through what was queued.
        const quint64 drainStart = TickCount64();
        // A start row and a stop row for each pair, so 10,000 pairs must leave 20,000 rows.
        const qint64 expected = 2 * static_cast<qint64>(times.size());
        bool drained = false;
        while (!drained && TickCount64() - drainStart < 120000) {
            // The database output is the one that is watched; the file, XML and HTTP outputs have
            // no part in this wait. Each look uses a connection of its own and counts the rows
            // that are in the table by then.
            const TRef<ISQLResultSet> rows = CreateSQLConnection(QStringLiteral("DriverID=SQLite;Database=") + database)
                                                 ->PrepareStatement(QStringLiteral("SELECT COUNT(*) FROM plays"))
                                                 ->ExecuteQueryPrepared();
            // At least, not exactly, the expected number ends the wait. The pause after a failed
            // look means the drain time can be some 100 ms too long.
            drained = rows->Next() && rows->GetInt(1) >= expected;
            if (!drained)
                QThread::msleep(100);
        }
        // The time until the SQL rows of every event were written (at most 120 s).
        iState.counters["drain_s"] = static_cast<double>(TickCount64() - drainStart) / 1000.0;
        // With 0 here, drain_s is just the time at which the wait was given up, not the time the
        // output needed.
        iState.counters["drained"] = drained ? 1 : 0;
        // Outputs stop first, then the HTTP tasks they use, and last the instance lets go of the
        // logger and factory while both are still alive.
        outputs->SetActive(false);
        THTTPTaskPool::Shutdown();
        instance.SetLogger(nullptr);
        instance.SetFactory(nullptr);
    }
    FinalizeSharedMessageDispatchers();
}

// A fixed count instead of a minimum time, so that percentiles and the backlog to drain refer to
// the same number of pairs in each run.
BENCHMARK(BM_StartLogAndReleaseWithOutputs)->Iterations(10000)->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

// One start event every 10 ms for 10 s into a PostgreSQL output (each event
// opens its own connection, as the output does by design): the counters give
// the most events waiting at any of the once-a-second looks and the number
// still waiting when the last one was sent, which must not grow.
void BM_PostgreSQLOutputAt100EventsPerSecond(benchmark::State& iState)
{
    RegisterLoggingEnumerationTables();
    RegisterPlaylistItemEnumerations();
    RegisterPlaylistItemMetadataEnumerations();
    InitializeSharedMessageDispatchers();
    {
        TTestPostgreSQLServer server;
        if (!server.Available()) {
            // Without a server the benchmark is reported as skipped. This return bypasses the end
            // of the function, so the dispatchers are finalized here as well.
            iState.SkipWithError(server.Error().toStdString().c_str());
            FinalizeSharedMessageDispatchers();
            return;
        }
        TFakeInstanceData instance;
        TFactoryConstructors constructors;
        AddPlaylistItemConstructors(constructors);
        constructors.ActionList = [](IInstanceData* iInstance) -> TRef<IActionList> {
            return MakeInstanceObject<TActionList>(iInstance);
        };
        AddPlaylistConstructors(constructors);
        TFactory factory(&instance, constructors);
        instance.SetFactory(&factory);
        instance.SetOnAir(true);
        CreateSQLConnection(server.ConnectionString())
            ->PrepareStatement(QStringLiteral("CREATE TABLE plays (title TEXT, id TEXT)"))
            ->ExecuteUpdatePrepared();
        // Opens a new connection for each count and gives 0 if the query yields no row. Sent
        // events minus this number are those not yet written.
        const auto rowCount = [&] {
            const TRef<ISQLResultSet> rows = CreateSQLConnection(server.ConnectionString())
                                                 ->PrepareStatement(QStringLiteral("SELECT COUNT(*) FROM plays"))
                                                 ->ExecuteQueryPrepared();
            return rows->Next() ? rows->GetInt(1) : 0;
        };

        const TRef<TLogger> logger = MakeInstanceObject<TLogger>(&instance);
        const TRef<TDatabaseLogInterface> output = MakeInstanceObject<TDatabaseLogInterface>(&instance);
        output->SetConfig(MakeRef<TConfigStringList>(
                              QStringList{"URL=" + server.ConnectionString(),
                                          "Statement=INSERT INTO plays (title, id) VALUES (%b, %g)"})
                              .Get());
        logger->GetLogInterfaces()->Add(output.Get());
        logger->GetLogInterfaces()->SetActive(true);
        const TRef<IPlaylistItem> item = factory.CreateDummyPlaylistItem();
        item->SetTitle(QStringLiteral("Benchmark"));

        qint64 sent = 0;
        qint64 worstBacklog = 0;
        for (auto _ : iState) {
            const auto start = std::chrono::steady_clock::now();
            for (int second = 0; second < 10; ++second) {
                for (int tick = 0; tick < 100; ++tick) {
                    TLoggingEvent event;
                    event.Scope = lsoOnStart;
                    event.Item = item;
                    event.OnAir = true;
                    // A running number from 0 to 999, so each row can be traced to its event
                    // through the id column.
                    event.UniqueID = QString::number(sent);
                    // Hands the event straight to the logger without a ticket, so there is no stop
                    // event and one row is expected per event.
                    logger->ForwardEvent(event);
                    ++sent;
                    // Each deadline is counted from the common start, so delays do not add up:
                    // event 250 is due at 2,500 ms however long the earlier ones took. If the loop
                    // is late, the call returns at once until it has caught up. Since sent is not
                    // reset, this schedule holds for a single iteration only.
                    std::this_thread::sleep_until(start + std::chrono::milliseconds(10 * sent));
                }
                // Looked at after every 100 events. With 300 sent and 290 rows present the backlog
                // is 10; the maximum over the ten looks is kept. The time this query takes is made
                // up by the deadlines above.
                worstBacklog = std::max(worstBacklog, sent - rowCount());
            }
        }
        iState.counters["events"] = static_cast<double>(sent);
        iState.counters["worst_backlog"] = static_cast<double>(worstBacklog);
        // Counted right after the last event, with no time allowed for catching up and before the
        // outputs are deactivated.
        iState.counters["final_backlog"] = static_cast<double>(sent - rowCount());
        logger->GetLogInterfaces()->SetActive(false);
        instance.SetFactory(nullptr);
    }
    FinalizeSharedMessageDispatchers();
}

// One iteration is the whole ten-second run, and the pacing inside depends on there being just
// one.
BENCHMARK(BM_PostgreSQLOutputAt100EventsPerSecond)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
