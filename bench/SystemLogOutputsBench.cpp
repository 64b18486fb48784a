// 1,000 system log entries a second for 5 s through a persistent system log
// with a file output and a syslog output (to a datagram socket the
// benchmark reads). Goals: no entry lost (lost_file and lost_syslog are 0)
// and Log under 10 us at the 99th percentile for its caller, since the
// daily file and the outputs work on their own threads. The counters give
// the median and p99 of the calls and how long the outputs needed to catch
// up after the last one.

#include "Classes/Config/ConfigStringList.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Foundation/TickCount.h"
#include "logging/LoggingEnumerationTables.h"
#include "logging/SystemLog.h"
#include "logging/SystemLogInterfaces.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int cEntriesPerSecond = 1000;
constexpr int cSeconds = 5;

// Counts the datagrams arriving at a socket of its own until stopped.
class TDatagramCounter
{
public:
    explicit TDatagramCounter(const QString& iPath)
    {
        const QByteArray path = QFile::encodeName(iPath);
        fSocket = ::socket(AF_UNIX, SOCK_DGRAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        ::bind(fSocket, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        // A large buffer, so a burst waits in the socket rather than failing.
        const int size = 4 * 1024 * 1024;
        ::setsockopt(fSocket, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
        timeval timeout{0, 100000};
        ::setsockopt(fSocket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        fThread = std::thread([this] {
            char buffer[65536];
            while (!fStop.load())
                if (::recv(fSocket, buffer, sizeof buffer, 0) > 0)
                    ++fCount;
        });
    }
    ~TDatagramCounter()
    {
        fStop = true;
        fThread.join();
        ::close(fSocket);
    }
    qint64 Count() const { return fCount.load(); }

private:
    int fSocket = -1;
    std::atomic<bool> fStop{false};
    std::atomic<qint64> fCount{0};
    std::thread fThread;
};

qint64 LinesIn(const QString& iFolder)
{
    qint64 lines = 0;
    for (const QString& name : QDir(iFolder).entryList({QStringLiteral("SystemLog-*.log")}, QDir::Files)) {
        QFile file(QDir(iFolder).filePath(name));
        if (file.open(QIODevice::ReadOnly))
            lines += file.readAll().count('\n');
    }
    return lines;
}

// Logs cEntriesPerSecond entries a second for cSeconds and sets the
// "median_us" and "p99_us" counters from the time each Log call took;
// returns the entries sent.
qint64 LogAtPace(benchmark::State& iState, TSystemLog* iLog)
{
    std::vector<double> times;
    times.reserve(cEntriesPerSecond * cSeconds);
    qint64 sent = 0;
    for (auto _ : iState) {
        const auto start = std::chrono::steady_clock::now();
        for (int n = 0; n < cEntriesPerSecond * cSeconds; ++n) {
            const auto before = std::chrono::steady_clock::now();
            iLog->Log(lcInfo, QStringLiteral("Benchmark entry"));
            times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - before).count());
            ++sent;
            std::this_thread::sleep_until(start + std::chrono::microseconds(1000000 / cEntriesPerSecond * sent));
        }
    }
    std::sort(times.begin(), times.end());
    iState.counters["median_us"] = times[times.size() / 2];
    iState.counters["p99_us"] = times[times.size() * 99 / 100];
    return sent;
}

void BM_SystemLogOutputsAt1000EntriesPerSecond(benchmark::State& iState)
{
    RegisterLoggingEnumerationTables();
    InitializeSharedMessageDispatchers();
    {
        QTemporaryDir folder;
        const QString outputFolder = folder.filePath(QStringLiteral("out"));
        TDatagramCounter syslog(folder.filePath(QStringLiteral("syslog")));
        TFakeInstanceData instance;
        instance.SetRootFolder(folder.path() + u'/');
        const TRef<TSystemLog> log = MakeInstanceObject<TSystemLog>(&instance, TSystemLogConfig{true, {}});
        const TRef<TFileSystemLogInterface> file = MakeInstanceObject<TFileSystemLogInterface>(&instance);
        file->SetConfig(MakeRef<TConfigStringList>(QStringList{"OutputFolder=" + outputFolder}).Get());
        const TRef<TEventLogSystemLogInterface> events = MakeInstanceObject<TEventLogSystemLogInterface>(&instance);
        events->SetConfig(
            MakeRef<TConfigStringList>(QStringList{"SyslogSocket=" + folder.filePath(QStringLiteral("syslog"))}).Get());
        log->GetLogInterfaces()->Add(file.Get());
        log->GetLogInterfaces()->Add(events.Get());

        const qint64 sent = LogAtPace(iState, log.Get());

        const quint64 drainStart = TickCount64();
        while (TickCount64() - drainStart < 60000 && (LinesIn(outputFolder) < sent || syslog.Count() < sent))
            QThread::msleep(50);
        iState.counters["drain_s"] = static_cast<double>(TickCount64() - drainStart) / 1000.0;
        iState.counters["entries"] = static_cast<double>(sent);
        iState.counters["lost_file"] = static_cast<double>(sent - LinesIn(outputFolder));
        iState.counters["lost_syslog"] = static_cast<double>(sent - syslog.Count());
        log->GetLogInterfaces()->Clear();
    }
    FinalizeSharedMessageDispatchers();
}

BENCHMARK(BM_SystemLogOutputsAt1000EntriesPerSecond)->Iterations(1)->Unit(benchmark::kMillisecond);

// The baseline at the same pace: a log in memory only (no worker, no
// outputs), so the machine's own scheduling noise shows beside the goal.
void BM_SystemLogInMemoryAt1000EntriesPerSecond(benchmark::State& iState)
{
    RegisterLoggingEnumerationTables();
    InitializeSharedMessageDispatchers();
    {
        QTemporaryDir folder;
        TFakeInstanceData instance;
        instance.SetRootFolder(folder.path() + u'/');
        const TRef<TSystemLog> log = MakeInstanceObject<TSystemLog>(&instance, TSystemLogConfig{false, {}});
        LogAtPace(iState, log.Get());
    }
    FinalizeSharedMessageDispatchers();
}

BENCHMARK(BM_SystemLogInMemoryAt1000EntriesPerSecond)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
