// The REST server beside nginx while 1,000 idle connections are held: 100
// each from the source addresses 127.0.0.2 ... 127.0.0.11, opened before
// the load and never sending a byte. wrk (4 threads, 100 connections, 5 s,
// from 127.0.0.1) then asks for a small plain-text answer. Counters:
// "requests_per_second", "p99_ms" (wrk's 99th percentile), "errors"
// (non-2xx answers and socket errors) and "idle_held" (idle connections
// still open after the load). Goal for the REST server: >= 50,000
// requests/s with p99 under 5 ms, all 1,000 idle connections held.
//
// nginx (Debian nginx-light) runs from a configuration written into a
// temporary folder: 4 worker processes (the server's 4 I/O threads), no
// access log, keep-alive without a request limit, "return 200" for the path.

#include "Foundation/ProcessLimits.h"
#include "Remotes/REST/SimpleRESTServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace {

// Spread evenly over the source addresses below: 1000 / 10 = 100 connections each.
constexpr int cIdleConnections = 1000;
constexpr int cIdleAddresses = 10;
// The REST handler, the nginx location and the wrk URL all take the path from here; if they
// differed, wrk would measure error answers.
const char* const cPath = "/ping";

// Idle connections from several loopback addresses, closed on destruction.
class TIdleConnections
{
public:
    // Connects one socket after another, blocking. A connection that fails is dropped without a
    // retry, so fHandles may hold fewer than cIdleConnections, and idle_held then shows the
    // shortfall.
    explicit TIdleConnections(quint16 iPort)
    {
        for (int n = 0; n < cIdleConnections; ++n) {
            // Not handed to wrk, whose event loop takes no descriptor above a few hundred.
            const int handle = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in source{};
            source.sin_family = AF_INET;
            // The sum is made in host byte order and converted afterwards, so it changes the last
            // octet: n = 0 gives 2, n = 9 gives 11, n = 10 starts again at 2. The source port
            // stays 0, which lets the kernel pick one.
            source.sin_addr.s_addr = htonl(INADDR_LOOPBACK + 1 + quint32(n % cIdleAddresses));
            sockaddr_in target{};
            target.sin_family = AF_INET;
            target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            target.sin_port = htons(iPort);
            // The order matters: bind must fix the source address before connect, and the short
            // circuit keeps both from running on an invalid handle.
            if (handle < 0 || ::bind(handle, reinterpret_cast<sockaddr*>(&source), sizeof(source)) != 0 ||
                ::connect(handle, reinterpret_cast<sockaddr*>(&target), sizeof(target)) != 0) {
                if (handle >= 0)
                    ::close(handle);
                continue;
            }
            fHandles.push_back(handle);
        }
    }
    ~TIdleConnections()
    {
        for (int handle : fHandles)
            ::close(handle);
    }
    // A copy would close the same descriptors a second time, by when their numbers may belong to
    // other files.
    TIdleConnections(const TIdleConnections&) = delete;
    TIdleConnections& operator=(const TIdleConnections&) = delete;

    // Those the server has not closed: nothing to read, no hang-up.
    int StillOpen() const
    {
        // Asks with a zero timeout, so it only takes a snapshot. A close by the server shows as
        // POLLIN and POLLRDHUP, and errors or hang-ups are reported without being requested. A
        // connection on which the server sent data counts as not open too.
        std::vector<pollfd> polls;
        for (int handle : fHandles)
            polls.push_back(pollfd{handle, POLLIN | POLLRDHUP, 0});
        ::poll(polls.data(), nfds_t(polls.size()), 0);
        int open = 0;
        for (const pollfd& p : polls)
            open += p.revents == 0 ? 1 : 0;
        return open;
    }

private:
    std::vector<int> fHandles;
};

struct TLoad
{
    double RequestsPerSecond = 0;
    double P99Milliseconds = 0;
    double Errors = 0;
};

// Brings wrk's units to one scale: "850us" becomes 0.85, "1.2s" becomes 1200, and "ms" stays as it
// is. An empty value, from a pattern that did not match, gives 0.
double Milliseconds(const QString& iValue, const QString& iUnit)
{
    const double value = iValue.toDouble();
    if (iUnit == QLatin1String("us"))
        return value / 1000;
    if (iUnit == QLatin1String("s"))
        return value * 1000;
    return value;
}

TLoad RunWrk(quint16 iPort)
{
    QProcess wrk;
    wrk.start(QStringLiteral("wrk"), {QStringLiteral("-t4"), QStringLiteral("-c100"), QStringLiteral("-d5s"),
                                      QStringLiteral("--latency"),
                                      QStringLiteral("http://127.0.0.1:%1%2").arg(iPort).arg(QLatin1String(cPath))});
    // Blocks until wrk is done, so the caller's idle connections stay up during the load. The
    // limit of 60 s leaves ample room around the 5 s run.
    wrk.waitForFinished(60000);
    const QString output = QString::fromUtf8(wrk.readAllStandardOutput());
    TLoad load;
    // Without a match the captured text is empty and converts to 0, which triggers the warning
    // further down.
    load.RequestsPerSecond =
        QRegularExpression(QStringLiteral(R"(Requests/sec:\s+([\d.]+))")).match(output).captured(1).toDouble();
    const QRegularExpressionMatch p99 = QRegularExpression(QStringLiteral(R"(99%\s+([\d.]+)(us|ms|s))")).match(output);
    load.P99Milliseconds = Milliseconds(p99.captured(1), p99.captured(2));
    // wrk prints this line only when there were such answers, so a missing line means none.
    const QRegularExpressionMatch non2xx = QRegularExpression(QStringLiteral(R"(Non-2xx or 3xx responses:\s+(\d+))")).match(output);
    load.Errors = non2xx.hasMatch() ? non2xx.captured(1).toDouble() : 0;
    const QRegularExpressionMatch socketErrors = QRegularExpression(
        QStringLiteral(R"(Socket errors: connect (\d+), read (\d+), write (\d+), timeout (\d+))")).match(output);
    // The four groups are added to the non-2xx count: "connect 0, read 3, write 0, timeout 2" adds
    // 5. When wrk reports no socket errors the loop does not run.
    for (int i = 1; socketErrors.hasMatch() && i <= 4; ++i)
        load.Errors += socketErrors.captured(i).toDouble();
    if (load.RequestsPerSecond == 0)
        qWarning("wrk: %s %s", qPrintable(output), wrk.readAllStandardError().constData());
    return load;
}

void Report(benchmark::State& ioState, const TLoad& iLoad, const TIdleConnections& iIdle)
{
    ioState.counters["requests_per_second"] = iLoad.RequestsPerSecond;
    ioState.counters["p99_ms"] = iLoad.P99Milliseconds;
    ioState.counters["errors"] = iLoad.Errors;
    // Polled at this point, after wrk has finished, so it counts the connections that outlasted
    // the load.
    ioState.counters["idle_held"] = iIdle.StillOpen();
}

void BM_RESTServerWithIdleConnections(benchmark::State& state)
{
    // The server runs in this process, so each idle connection takes two descriptors here, one per
    // end: about 2000, before wrk's 100 are added.
    RaiseOpenFileLimit();
    TSimpleRESTHandlers handlers;
    handlers.RawUnauthenticated = [](const TSimpleRESTRequestContext& iContext, TRawRESTResponse& oResponse) {
        if (iContext.Document != QLatin1String(cPath))
            return;
        oResponse.ResponseNo = 200;
        oResponse.ContentType = QStringLiteral("text/plain");
        oResponse.Data = "ok";
        oResponse.Handled = true;
    };
    TSimpleRESTServer server(handlers);
    TSimpleRESTServerSettings settings;
    // Port 0 lets the system choose; the real number is read from HTTPPort() after Start.
    settings.Port = 0;
    settings.BindAddresses = {QHostAddress(QHostAddress::LocalHost)};
    server.Start(settings);
    for (auto _ : state) {
        // Declared before the load and destroyed at the end of the body, so the connections span
        // both the wrk run and the count in Report.
        const TIdleConnections idle(server.HTTPPort());
        const TLoad load = RunWrk(server.HTTPPort());
        Report(state, load, idle);
    }
    server.Stop();
}
BENCHMARK(BM_RESTServerWithIdleConnections)->Iterations(1)->Unit(benchmark::kSecond);

// Binds to port 0, reads back the number the kernel chose and releases it. nginx needs this
// because its configuration must name the port before it starts.
quint16 FreePort()
{
    const int handle = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ::bind(handle, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::getsockname(handle, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(handle);
    return ntohs(address.sin_port);
}

// Tests only that a TCP connection is accepted; no request is sent.
bool Answers(quint16 iPort)
{
    const int handle = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    target.sin_port = htons(iPort);
    const bool connected = ::connect(handle, reinterpret_cast<sockaddr*>(&target), sizeof(target)) == 0;
    ::close(handle);
    return connected;
}

void BM_NginxWithIdleConnections(benchmark::State& state)
{
    RaiseOpenFileLimit();
    QTemporaryDir folder;
    const quint16 port = FreePort();
    // "daemon off" keeps nginx the direct child of QProcess, so terminate() below reaches it. The
    // pid file, error log and temporary paths all lie in the folder, so the system's own nginx
    // directories are not needed for them. Each arg() call replaces every occurrence of its
    // marker, which is why one folder.path() serves all the %1.
    const QString config = QStringLiteral(R"(
worker_processes 4;
daemon off;
pid %1/nginx.pid;
error_log %1/error.log;
worker_rlimit_nofile 20000;
events { worker_connections 8192; }
http {
    access_log off;
    keepalive_timeout 30s;
    keepalive_requests 1000000;
    client_body_temp_path %1/body;
    proxy_temp_path %1/proxy;
    fastcgi_temp_path %1/fastcgi;
    uwsgi_temp_path %1/uwsgi;
    scgi_temp_path %1/scgi;
    server {
        listen 127.0.0.1:%2;
        location = %3 { default_type text/plain; return 200 "ok"; }
    }
}
)")
                               .arg(folder.path())
                               .arg(port)
                               .arg(QLatin1String(cPath));
    QFile file(folder.filePath(QStringLiteral("nginx.conf")));
    file.open(QIODevice::WriteOnly);
    file.write(config.toUtf8());
    // Closing flushes the text to disk before nginx reads it.
    file.close();
    QProcess nginx;
    nginx.setProcessChannelMode(QProcess::ForwardedChannels);
    nginx.start(QStringLiteral("nginx"), {QStringLiteral("-p"), folder.path(), QStringLiteral("-c"), file.fileName()});
    // Waits for nginx to listen: up to 500 tries 10 ms apart, about 5 s, ending at the first
    // accepted connection.
    for (int attempt = 0; attempt < 500 && !Answers(port); ++attempt)
        QThread::msleep(10);
    for (auto _ : state) {
        const TIdleConnections idle(port);
        const TLoad load = RunWrk(port);
        Report(state, load, idle);
    }
    nginx.terminate();
    // Waits for the exit, so that nginx is not still using the folder when QTemporaryDir removes
    // it.
    nginx.waitForFinished(10000);
}
// One iteration already contains a 5 s load, so the library is kept from repeating it to reach its
// own minimum time.
BENCHMARK(BM_NginxWithIdleConnections)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
