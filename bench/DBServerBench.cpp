// The database server beside nginx, driven by wrk over loopback:
// - a 100 MB storage file downloaded (one connection, and eight), against
//   nginx serving the same folder: "ratio" is ours over nginx's bytes/s
//   (goal >= 0.8);
// - 1 MiB byte ranges at 64 connections: "ratio" of requests/s (goal >= 0.5);
// - GET /api/v1/items of 100 summary rows with a bearer token at 16
//   connections, on SQLite and PostgreSQL: "requests_per_second" (goal >=
//   1000; "in_process_16_threads_per_second" is the same request forwarded
//   by 16 threads without HTTP) and "p50_over_in_process_ms", wrk's median
//   at one connection less the median of the same request forwarded in
//   process through a fresh access as the server does it (goal <= 1 ms);
// - a 3-hour WAV transcoded to MP3 at 128 kbit/s: "first_chunk_s" (goal < 1)
//   and "ratio" of the whole transfer's time over ffmpeg converting the same
//   file alone (goal <= 1.25).
// PostgreSQL comes from the tests' fixture (scripts/db-servers.sh start
// build/tests/DB/db-servers); without it that case is skipped.

#include "modules/DBServer/DBServerTestHost.h"

#include "DB/DBAccess.h"
#include "DB/Backend/DBBackendIntf.h"
#include "DB/Support/TestDatabases.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Support/ExternalProcess.h"
#include "Support/NginxServer.h"
#include "modules/BassAudio/Encoding/FileEncoderIntf.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <memory>
#include <vector>

namespace {

// A value stays or becomes 0 if its line is not found in wrk's output, so a wrk that failed to run
// shows up as zeros.
struct TWrkResult
{
    double RequestsPerSecond = 0;
    double BytesPerSecond = 0;
    double MedianMs = 0;
    double Errors = 0;
};

// wrk counts in steps of 1024, so "1.50MB" is 1.5 * 1024 * 1024 = 1,572,864 bytes. The first
// letter decides; a plain "B" matches none and the number is returned as it is.
double Scaled(const QString& iNumber, const QString& iUnit)
{
    const double value = iNumber.toDouble();
    if (iUnit.startsWith(u'G'))
        return value * 1024 * 1024 * 1024;
    if (iUnit.startsWith(u'M'))
        return value * 1024 * 1024;
    if (iUnit.startsWith(u'K') || iUnit.startsWith(u'k'))
        return value * 1024;
    return value;
}

// "850us" becomes 0.85 and "1.20s" becomes 1200; "ms" needs no change and falls through.
double Milliseconds(const QString& iNumber, const QString& iUnit)
{
    const double value = iNumber.toDouble();
    if (iUnit == QLatin1String("us"))
        return value / 1000;
    if (iUnit == QLatin1String("s"))
        return value * 1000;
    return value;
}

TWrkResult RunWrk(int iThreads, int iConnections, int iSeconds, const QString& iURL, const QStringList& iHeaders = {})
{
    // --latency makes wrk print the table of percentiles. Without it the search for the 50% line
    // finds nothing and the median would be 0.
    QStringList arguments{QStringLiteral("-t%1").arg(iThreads), QStringLiteral("-c%1").arg(iConnections),
                          QStringLiteral("-d%1s").arg(iSeconds), QStringLiteral("--latency")};
    for (const QString& header : iHeaders)
        arguments += {QStringLiteral("-H"), header};
    arguments.append(iURL);
    // The limit is the measuring time plus 30 s, in milliseconds: 35,000 for a run of 5 s.
    const TProcessResult run = RunExternal(QStringLiteral("wrk"), arguments, {}, (iSeconds + 30) * 1000);
    const QString output = QString::fromUtf8(run.Output);
    TWrkResult result;
    result.RequestsPerSecond =
        QRegularExpression(QStringLiteral(R"(Requests/sec:\s+([\d.]+))")).match(output).captured(1).toDouble();
    const QRegularExpressionMatch transfer =
        QRegularExpression(QStringLiteral(R"(Transfer/sec:\s+([\d.]+)(\w+))")).match(output);
    result.BytesPerSecond = Scaled(transfer.captured(1), transfer.captured(2));
    const QRegularExpressionMatch median = QRegularExpression(QStringLiteral(R"(50%\s+([\d.]+)(\w+))")).match(output);
    result.MedianMs = Milliseconds(median.captured(1), median.captured(2));
    const QRegularExpressionMatch errors =
        QRegularExpression(QStringLiteral(R"(Non-2xx or 3xx responses:\s+(\d+))")).match(output);
    // wrk prints this line only if there were such answers, so a missing line means none.
    result.Errors = errors.hasMatch() ? errors.captured(1).toDouble() : 0;
    return result;
}

QString LoadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(u' ', 0, 2) : QString();
}

// Kept beside the figures because other work on the machine would slow down server and client
// alike.
void ReportLoad(benchmark::State& state)
{
    state.counters["load_1min"] = LoadAverage().section(u' ', 0, 0).toDouble();
}

// One server of a SQLite library with a 100 MB file and a 3-hour WAV, nginx
// beside it on the storage folder; made on first use.
struct TBenchBed
{
    // The order of the members matters: the library needs the program, and nginx the library's
    // storage folder, so that both servers hand out the same file.
    TBenchBed()
        : Served(Program, seSQLite)
        , Nginx(Served.StorageFolder())
    {
        QFile big(Served.StorageFolder() + QStringLiteral("big.bin"));
        if (big.open(QIODevice::WriteOnly)) {
            QByteArray block(1024 * 1024, '\0');
            // The low byte of i * 7: 0, 7, 14 and so on, with i = 37 giving 259 and so 3. The
            // pattern repeats every 256 bytes.
            for (int i = 0; i < block.size(); ++i)
                block[i] = char(i * 7);
            // 100 blocks of 1 MiB make 104,857,600 bytes.
            for (int i = 0; i < 100; ++i)
                big.write(block);
        }
        // The token is fetched over HTTP, so the server must be running first.
        Served.Start();
        Token = TokenOf(Served);
    }

    // Logs in as the manager with a form post, which is what curl sends for -d. A reply that is
    // not JSON or has no token gives an empty string. Static, so that a benchmark with a library
    // of its own can use it too.
    static QString TokenOf(TServedLibrary& iServed)
    {
        const TCurlReply reply = RunCurl(
            {QStringLiteral("-d"), QStringLiteral("grant_type=password"), QStringLiteral("-d"),
             QStringLiteral("username=") + TServedLibrary::cManager.Name, QStringLiteral("-d"),
             QStringLiteral("password=") + TServedLibrary::cManager.Password, iServed.URL(QStringLiteral("/auth/token"))});
        return QJsonDocument::fromJson(reply.Body).object().value(QStringLiteral("access_token")).toString();
    }

    QString Bearer() const { return QStringLiteral("Authorization: Bearer ") + Token; }

    TTestProgram Program;
    TServedLibrary Served;
    TTestNginxServer Nginx;
    QString Token;
};

// Made on first use, gone before main returns (its server's threads must
// not outlive the program's statics).
std::unique_ptr<TBenchBed> gBed;

TBenchBed& Bed()
{
    if (!gBed)
        gBed = std::make_unique<TBenchBed>();
    return *gBed;
}

void BM_DBServer_Download100MB(benchmark::State& state)
{
    TBenchBed& bed = Bed();
    const int connections = int(state.range(0));
    TWrkResult ours;
    TWrkResult nginx;
    for (auto _ : state) {
        // wrk refuses to run with fewer connections than threads, so one connection gets one
        // thread and eight get four. The two servers are measured one after the other and do not
        // compete for the processor.
        nginx = RunWrk(std::min(connections, 4), connections, 5, bed.Nginx.URL(QStringLiteral("/big.bin")));
        ours = RunWrk(std::min(connections, 4), connections, 5,
                      bed.Served.URL(QStringLiteral("/api/v1/storages/1/files/big.bin")), {bed.Bearer()});
    }
    state.counters["ours_MB_per_s"] = ours.BytesPerSecond / 1e6;
    state.counters["nginx_MB_per_s"] = nginx.BytesPerSecond / 1e6;
    // 800 MB/s against nginx's 1000 gives 0.8. If nginx gave no figure, the ratio is 0 instead of
    // a division by zero.
    state.counters["ratio"] = nginx.BytesPerSecond > 0 ? ours.BytesPerSecond / nginx.BytesPerSecond : 0;
    state.counters["errors"] = ours.Errors;
    ReportLoad(state);
}
// One iteration is enough, as wrk itself repeats the request for 5 s. The figures are in the
// counters; the benchmark's own time is just that of the two wrk runs.
BENCHMARK(BM_DBServer_Download100MB)->Arg(1)->Arg(8)->Iterations(1)->Unit(benchmark::kSecond);

void BM_DBServer_Ranges1MiB64Connections(benchmark::State& state)
{
    TBenchBed& bed = Bed();
    // Both ends of a byte range are included: 2097151 - 1048576 + 1 = 1,048,576 bytes, the second
    // MiB of the file.
    const QString range = QStringLiteral("Range: bytes=1048576-2097151");
    TWrkResult ours;
    TWrkResult nginx;
    for (auto _ : state) {
        nginx = RunWrk(4, 64, 5, bed.Nginx.URL(QStringLiteral("/big.bin")), {range});
        ours = RunWrk(4, 64, 5, bed.Served.URL(QStringLiteral("/api/v1/storages/1/files/big.bin")),
                      {range, bed.Bearer()});
    }
    state.counters["ours_requests_per_s"] = ours.RequestsPerSecond;
    state.counters["nginx_requests_per_s"] = nginx.RequestsPerSecond;
    // Every answer should have the same size here, so requests are compared and not bytes.
    state.counters["ratio"] = nginx.RequestsPerSecond > 0 ? ours.RequestsPerSecond / nginx.RequestsPerSecond : 0;
    state.counters["errors"] = ours.Errors;
    ReportLoad(state);
}
BENCHMARK(BM_DBServer_Ranges1MiB64Connections)->Iterations(1)->Unit(benchmark::kSecond);

// 100 items in a folder of a library on iEngine; the folder's ID.
QString FillFolder(TServedLibrary& iServed)
{
    const TRef<TDBAccess> access = QueryForced<TDBAccess>(iServed.Connection().CreateAccess(false).Get());
    const QString folder = access->CreateFolder(QStringLiteral("Bench"), QStringLiteral("root"));
    for (int index = 0; index < 100; ++index) {
        // The items get paths in the storage folder; no files are written there by this function.
        const TRef<IPlaylistItem> item = iServed.Instance()->GetFactory()->CreateFilePlaylistItem(
            iServed.StorageFolder() + QStringLiteral("song%1.mp3").arg(index), TFileImportTasks());
        item->SetTitle(QStringLiteral("Song %1").arg(index));
        // Ten artists with ten songs each: items 3, 13 and 23 all get "Artist 3".
        item->SetArtist(QStringLiteral("Artist %1").arg(index % 10));
        access->AddPlaylistItem(item.Get(), folder);
    }
    return folder;
}

void BM_DBServer_ForwardedItems16Connections(benchmark::State& state)
{
    // Argument 0 runs on SQLite, 1 on PostgreSQL. Each run has a program and library of its own
    // and leaves the shared bed alone.
    const TTestEngine engine = state.range(0) == 0 ? cTestSQLite : cTestPostgreSQL;
    std::unique_ptr<TTestProgram> program;
    std::unique_ptr<TServedLibrary> served;
    try {
        program = std::make_unique<TTestProgram>();
        served = std::make_unique<TServedLibrary>(*program, engine.Engine);
    } catch (const Exception& e) {
        // An engine that cannot be reached ends here as a skipped case with the reason, and the
        // other case still runs.
        state.SkipWithError(e.what());
        return;
    }
    const QString folder = FillFolder(*served);
    served->Start();
    const QString token = TBenchBed::TokenOf(*served);
    // Used both as the query of the URL and, split at "&", as the parameters of the request in
    // process, so all the ways ask for the same thing.
    const QString query = QStringLiteral("return=summary&sorted=false&folder=") + folder;

    // The same request in process: a fresh access for the token, then the back end.
    std::vector<double> inProcess;
    // 300 requests one after the other, each with its own access inside the time, so the cost of
    // checking the token counts here as it does over HTTP.
    for (int index = 0; index < 300; ++index) {
        QElapsedTimer timer;
        timer.start();
        const TRef<IDBAccess> access =
            served->Slot().CreateRequestAccess(QStringLiteral("$$$BEARER$$$"), token, QStringLiteral("127.0.0.1"));
        TDBRequest request;
        request.Method = QStringLiteral("GET");
        request.Document = QStringLiteral("/items");
        request.Station = QStringLiteral("1");
        request.Parameters = MakeRef<TStringsAdapter>(query.split(u'&'));
        const TRef<IPersistentStorage> reply = served->Slot().ForwardRequest(access.Get(), request);
        benchmark::DoNotOptimize(reply);
        inProcess.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(inProcess.begin(), inProcess.end());
    // Index 150 of the 300 sorted times.
    const double inProcessMedian = inProcess[inProcess.size() / 2];

    // The same at 16 threads for 3 s: what the library gives without HTTP.
    std::atomic<int> parallelDone{0};
    {
        QElapsedTimer clock;
        // Started before the first thread; after that the threads only read it, so they need no
        // lock for it.
        clock.start();
        std::vector<std::thread> threads;
        for (int thread = 0; thread < 16; ++thread)
            threads.emplace_back([&] {
                // A request begun just before the 3 s are over is still finished and counted.
                while (clock.elapsed() < 3000) {
                    const TRef<IDBAccess> access = served->Slot().CreateRequestAccess(
                        QStringLiteral("$$$BEARER$$$"), token, QStringLiteral("127.0.0.1"));
                    TDBRequest request;
                    request.Method = QStringLiteral("GET");
                    request.Document = QStringLiteral("/items");
                    request.Station = QStringLiteral("1");
                    request.Parameters = MakeRef<TStringsAdapter>(query.split(u'&'));
                    benchmark::DoNotOptimize(served->Slot().ForwardRequest(access.Get(), request));
                    ++parallelDone;
                }
            });
        // The threads use the clock and other locals by reference, so they must end before this
        // block does.
        for (std::thread& thread : threads)
            thread.join();
    }

    TWrkResult ours;
    TWrkResult single;
    for (auto _ : state) {
        ours = RunWrk(4, 16, 5, served->URL(QStringLiteral("/api/v1/items?") + query),
                      {QStringLiteral("Authorization: Bearer ") + token});
        // A second run with one connection: at 16 the median also holds the time a request waits
        // for the others, which would hide what HTTP itself adds.
        single = RunWrk(1, 1, 3, served->URL(QStringLiteral("/api/v1/items?") + query),
                        {QStringLiteral("Authorization: Bearer ") + token});
    }
    state.counters["requests_per_second"] = ours.RequestsPerSecond;
    state.counters["p50_ms"] = ours.MedianMs;
    state.counters["one_connection_p50_ms"] = single.MedianMs;
    state.counters["in_process_p50_ms"] = inProcessMedian;
    // One request at a time over HTTP against the same request in process.
    state.counters["p50_over_in_process_ms"] = single.MedianMs - inProcessMedian;
    // The count of all 16 threads over their 3 s: 6,000 requests give 2,000 per second.
    state.counters["in_process_16_threads_per_second"] = parallelDone.load() / 3.0;
    state.counters["errors"] = ours.Errors;
    ReportLoad(state);
    served->Stop();
}
BENCHMARK(BM_DBServer_ForwardedItems16Connections)
    ->ArgName("postgresql")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

void BM_DBServer_Transcode3HourWAV(benchmark::State& state)
{
    TBenchBed& bed = Bed();
    const QString source = bed.Served.StorageFolder() + QStringLiteral("long.wav");
    // 3 * 3600 is 10,800 seconds of sound. Made before the timed part, and only if the shared bed
    // does not have the file yet.
    if (!QFile::exists(source) && !MakeTone(source, 3 * 3600)) {
        state.SkipWithError("sox could not make the WAV");
        return;
    }
    TDBServerTranscodeSettings high = bed.Served.Slot().GetTranscodeSettings(apHigh);
    high.Enabled = true;
    high.CacheFolder.clear();
    high.FileEncoderSettings->SetAudioFormat(effMP3);
    high.FileEncoderSettings->SetBitrate(128);
    // The changed settings are handed back before the first request, as the URL below asks for
    // this quality.
    bed.Served.Slot().SetTranscodeSettings(apHigh, high);
    double firstChunk = 0;
    double total = 0;
    double alone = 0;
    for (auto _ : state) {
        // The sound goes to /dev/null, so the output is just the two times of -w in seconds, such
        // as "0.412 95.300": until the first byte, and for the whole transfer.
        const TProcessResult curl = RunExternal(
            QStringLiteral("curl"),
            {QStringLiteral("-sS"), QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-w"),
             QStringLiteral("%{time_starttransfer} %{time_total}"), QStringLiteral("-H"), bed.Bearer(),
             bed.Served.URL(QStringLiteral("/api/v1/storages/1/files/long.wav?quality=high"))},
            {}, 3600000);
        const QStringList times = QString::fromLatin1(curl.Output).split(u' ');
        // value() gives an empty text for a missing part, so a curl that failed leads to 0 and not
        // to an access past the list's end.
        firstChunk = times.value(0).toDouble();
        total = times.value(1).toDouble();
        QElapsedTimer timer;
        timer.start();
        // Started after curl has ended, so ffmpeg has the machine to itself. The format must be
        // named with -f, as /dev/null has no file ending to tell it from.
        RunExternal(QStringLiteral("ffmpeg"),
                    {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-i"), source,
                     QStringLiteral("-codec:a"), QStringLiteral("libmp3lame"), QStringLiteral("-b:a"),
                     QStringLiteral("128k"), QStringLiteral("-f"), QStringLiteral("mp3"), QStringLiteral("/dev/null")},
                    {}, 3600000);
        alone = double(timer.elapsed()) / 1000;
    }
    state.counters["first_chunk_s"] = firstChunk;
    state.counters["total_s"] = total;
    state.counters["ffmpeg_alone_s"] = alone;
    // 120 s for the transfer against 100 s for ffmpeg gives 1.2, within the goal.
    state.counters["ratio"] = alone > 0 ? total / alone : 0;
    ReportLoad(state);
}
BENCHMARK(BM_DBServer_Transcode3HourWAV)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    // Set before the QApplication is made, which reads it, so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Ends the shared server and nginx while the application still exists.
    gBed.reset();
    return 0;
}
