// A server with a transfer handler: handlers off the I/O threads, chunked
// replies that reach the client as they are written, files with one byte
// range, multipart bodies spooled under their own cap, a client that stops
// reading, and keep-alive after a transfer.

#include "Remotes/REST/RESTFileReply.h"
#include "Remotes/REST/RESTTransfer.h"
#include "Remotes/REST/SimpleRESTServer.h"

#include "Support/ExternalProcess.h"
#include "Support/SocketClientScript.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;

// A latch the handlers wait on with a deadline.
class TGate
{
public:
    // The flag changes under the lock, so a waiter cannot miss the wake-up between its check and
    // its sleep. The gate never closes again.
    void Open()
    {
        std::lock_guard lock(fLock);
        fOpen = true;
        fChanged.notify_all();
    }
    // Returns true at once if the gate is already open, and false if the time ran out first.
    bool Wait(std::chrono::milliseconds iTimeout = 20s)
    {
        std::unique_lock lock(fLock);
        return fChanged.wait_for(lock, iTimeout, [this] { return fOpen; });
    }

private:
    std::mutex fLock;
    std::condition_variable fChanged;
    bool fOpen = false;
};

// Runs a real server on a free loopback port and talks to it with Python or curl as separate
// processes. Handlers run on the server's threads, so what they share with the test goes through
// the gate, the mutex or atomics.
class RESTTransferTest : public ::testing::Test
{
protected:
    // Wraps the test's handler so that /release and /ping work in each test: /release opens fGate
    // for handlers that wait on it, and /ping answers at once. Other paths go to iHandler.
    void Start(std::function<void(TRESTTransfer&)> iHandler, TSimpleRESTServerSettings iSettings = {})
    {
        TSimpleRESTHandlers handlers;
        handlers.Transfer = [this, iHandler](TRESTTransfer& ioTransfer) {
            if (ioTransfer.Request().Document == QLatin1String("/release")) {
                fGate.Open();
                ioTransfer.Reply(200, QString(), QStringLiteral("text/plain"), "released");
                return;
            }
            if (ioTransfer.Request().Document == QLatin1String("/ping")) {
                ioTransfer.Reply(200, QString(), QStringLiteral("text/plain"), "pong");
                return;
            }
            iHandler(ioTransfer);
        };
        handlers.LogRequest = [this](const QString& iLine) {
            std::lock_guard lock(fLock);
            fLog.append(iLine);
        };
        // Errors and requests land in one list, so Log() shows both.
        handlers.LogError = handlers.LogRequest;
        fServer = std::make_unique<TSimpleRESTServer>(std::move(handlers));
        // Port, address and spool folder are set over whatever the caller passed; tests choose
        // limits and timeouts only.
        iSettings.Port = 0;
        iSettings.BindAddresses = {QHostAddress(QHostAddress::LocalHost)};
        iSettings.SpoolFolder = fFolder.path();
        fServer->Start(iSettings);
    }

    // Handlers that capture a test's locals must end before the locals do:
    // the guard, made after them, stops the server (which waits for every
    // transfer) when the test leaves, even through a failed assertion.
    [[nodiscard]] auto StopServerAtScopeEnd()
    {
        // Dropping the returned guard would stop the server on the spot, hence nodiscard.
        return qScopeGuard([this] { fServer.reset(); });
    }

    // The script is three pieces joined: the shared socket helpers, read_reply and the test's own
    // lines. The port is passed as the first argument. read_reply needs a Content-Length header,
    // so it does not suit chunked replies.
    TProcessResult Client(const QString& iScript, int iTimeoutMs = 40000)
    {
        // read_reply: the status line and the body of one reply with a length.
        static const QString cReadReply = QStringLiteral(R"(
def read_reply(s):
    s.settimeout(10)
    data = b''
    while b'\r\n\r\n' not in data:
        data += s.recv(4096)
    head, body = data.split(b'\r\n\r\n', 1)
    length = int([l for l in head.split(b'\r\n') if l.lower().startswith(b'content-length')][0].split(b':')[1])
    while len(body) < length:
        body += s.recv(4096)
    return head.split(b'\r\n')[0].decode(), body.decode()
)");
        return RunPython(cSocketClientScript + cReadReply + iScript, {QString::number(fServer->HTTPPort())},
                         iTimeoutMs);
    }

    TProcessResult Curl(const QStringList& iArguments)
    {
        // curl gives up after 30 seconds, before the 40 second limit on the process, so a stalled
        // transfer ends with curl's own error text.
        return RunExternal(QStringLiteral("curl"),
                           QStringList{QStringLiteral("-sS"), QStringLiteral("--max-time"), QStringLiteral("30")} +
                               iArguments,
                           {}, 40000);
    }

    QString URL(const QString& iPath) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(fServer->HTTPPort()).arg(iPath);
    }

    QStringList Log()
    {
        std::lock_guard lock(fLock);
        return fLog;
    }

    // The server is declared last and so destroyed first, while the gate, the log and the folder
    // its handlers use still exist.
    QTemporaryDir fFolder;
    TGate fGate;
    std::mutex fLock;
    QStringList fLog;
    std::unique_ptr<TSimpleRESTServer> fServer;
};

TEST_F(RESTTransferTest, ChunksReachTheClientWhileTheHandlerStillProduces)
{
    Start([this](TRESTTransfer& ioTransfer) {
        // A length of -1 means the size is not known up front, and the reply goes out chunked.
        ioTransfer.BeginReply(200, QString(), {{"Content-Type", "text/plain"}}, -1);
        ioTransfer.WriteBody(QByteArray("abcdefghijklmnopqrstuvwxyz"));
        // Only a client that got the first chunk releases the rest.
        if (!fGate.Wait())
            return;
        ioTransfer.WriteBody(QByteArray("end"));
        ioTransfer.EndReply();
    });
    // The client asks for /release on a second connection only after the whole first chunk has
    // arrived. A server that held the chunk back would leave both sides waiting: the client fails
    // after 15 seconds, before the handler's 20 second gate runs out.
    const TProcessResult client = Client(QStringLiteral(R"(
s = connect()
s.sendall(b'GET /stream HTTP/1.1\r\nHost: x\r\n\r\n')
s.settimeout(15)
data = b''
while b'abcdefghijklmnopqrstuvwxyz\r\n' not in data:
    data += s.recv(4096)
r = connect()
r.sendall(b'GET /release HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n')
r.recv(4096)
while not data.endswith(b'0\r\n\r\n'):
    data += s.recv(4096)
print(data.decode())
)"));
    ASSERT_EQ(client.ExitCode, 0) << client.Errors.toStdString();
    const QString reply = QString::fromLatin1(client.Output);
    EXPECT_TRUE(reply.contains(QStringLiteral("Transfer-Encoding: chunked"))) << reply.toStdString();
    // Chunk sizes are hexadecimal: the alphabet's 26 bytes are announced as 1A, "end" as 3, and
    // the 0 chunk closes the body.
    EXPECT_TRUE(reply.contains(QStringLiteral("\r\n\r\n1A\r\nabcdefghijklmnopqrstuvwxyz\r\n3\r\nend\r\n0\r\n\r\n")))
        << reply.toStdString();
}

// Work handed to the pool faster than its idle threads wake: every piece
// starts, none waits behind the ones that block (each round has one more
// piece than the pool has threads, all of them idle).
TEST(RESTTransferPoolTest, WorkNeverWaitsBehindBlockedWorkWhileThePoolHasRoom)
{
    TRESTTransferPool pool(16, 60000);
    for (int round = 0; round < 6; ++round) {
        // One piece more than there are threads: even with each thread taking a piece, the pool
        // has to add another thread for the last one.
        const int pieces = pool.ThreadCount() + 1;
        std::atomic<int> started{0};
        std::atomic<int> finished{0};
        TGate release;
        for (int piece = 0; piece < pieces; ++piece)
            pool.Run([&] {
                ++started;
                release.Wait(30s);
                ++finished;
            });
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (started < pieces && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        EXPECT_EQ(started, pieces) << "round " << round;
        release.Open();
        // The pieces refer to this round's locals, so the round must not end before they have
        // finished.
        while (finished < started && std::chrono::steady_clock::now() < deadline + 30s)
            std::this_thread::sleep_for(1ms);
        ASSERT_EQ(finished, started);
        // Every thread back waiting before the next round.
        std::this_thread::sleep_for(20ms);
    }
}

TEST_F(RESTTransferTest, BlockedHandlersLeaveTheIOThreadsFree)
{
    std::atomic<int> waiting{0};
    // Made after the counter the handler refers to, so the server stops before the counter goes.
    const auto stop = StopServerAtScopeEnd();
    Start([&](TRESTTransfer& ioTransfer) {
        ++waiting;
        const bool released = fGate.Wait();
        // A handler whose wait ran out answers "timeout", which lowers the count of "done" lines
        // checked below.
        ioTransfer.Reply(200, QString(), QStringLiteral("text/plain"), released ? "done" : "timeout");
    });
    // Twice as many blocked requests as I/O threads, then one that must be answered meanwhile.
    const TProcessResult client = Client(QStringLiteral(R"(
blocked = []
for n in range(%1):
    s = connect()
    s.sendall(b'GET /block HTTP/1.1\r\nHost: x\r\n\r\n')
    blocked.append(s)
p = connect()
p.sendall(b'GET /ping HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n')
print(read_reply(p)[0])
r = connect()
r.sendall(b'GET /release HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n')
read_reply(r)
for s in blocked:
    print(read_reply(s)[1])
)").arg(2 * cRESTIOThreads));
    ASSERT_EQ(client.ExitCode, 0) << client.Errors.toStdString();
    const QStringList lines = QString::fromLatin1(client.Output).split(u'\n', Qt::SkipEmptyParts);
    // One status line from /ping, then one body for each blocked request.
    ASSERT_EQ(lines.size(), 1 + 2 * cRESTIOThreads);
    EXPECT_EQ(lines[0], QStringLiteral("HTTP/1.1 200 OK"));
    EXPECT_EQ(lines.count(QStringLiteral("done")), 2 * cRESTIOThreads);
}

TEST_F(RESTTransferTest, FilesGoOutWholeOrInOneRange)
{
    const QString file = fFolder.filePath(QStringLiteral("data.bin"));
    QByteArray content;
    // The repeating alphabet makes a range that starts a byte too early or too late differ from
    // the expected slice.
    for (int i = 0; i < 1000; ++i)
        content += char('a' + i % 26);
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
    }
    const auto stop = StopServerAtScopeEnd();
    Start([&](TRESTTransfer& ioTransfer) { ReplyRESTFile(ioTransfer, file); });
    // A null Range sends no such header, and a null ContentRange means the reply must not have
    // one.
    struct TCase
    {
        const char* Range;
        const char* Status;
        const char* ContentRange;
        qint64 Start;
        qint64 Length;
    };
    // For 1000 bytes, "bytes=-10" means the last ten, so 990 to 999. A start at 2000 lies past the
    // end and is refused with the total size, while two ranges in one request are refused without
    // a Content-Range.
    const TCase cases[] = {
        {nullptr, "200", nullptr, 0, 1000},
        {"bytes=0-99", "206", "bytes 0-99/1000", 0, 100},
        {"bytes=-10", "206", "bytes 990-999/1000", 990, 10},
        {"bytes=2000-", "416", "bytes */1000", 0, 0},
        {"bytes=0-1,5-6", "416", nullptr, 0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Range ? c.Range : "no range");
        // "-D -" writes the reply's head to standard output ahead of the body, so one output holds
        // both.
        QStringList arguments{QStringLiteral("-D"), QStringLiteral("-"), URL(QStringLiteral("/data.bin"))};
        if (c.Range)
            arguments += {QStringLiteral("-H"), QStringLiteral("Range: ") + QLatin1String(c.Range)};
        const TProcessResult curl = Curl(arguments);
        ASSERT_EQ(curl.ExitCode, 0) << curl.Errors.toStdString();
        const qsizetype end = curl.Output.indexOf("\r\n\r\n");
        ASSERT_GT(end, 0);
        const QString header = QString::fromLatin1(curl.Output.left(end));
        EXPECT_TRUE(header.startsWith(QStringLiteral("HTTP/1.1 ") + QLatin1String(c.Status))) << header.toStdString();
        if (c.ContentRange)
            EXPECT_TRUE(header.contains(QStringLiteral("Content-Range: ") + QLatin1String(c.ContentRange)))
                << header.toStdString();
        else
            EXPECT_FALSE(header.contains(QStringLiteral("Content-Range")));
        // The body starts four bytes after the blank line's position. For the refused ranges the
        // expected slice has length 0, so the body must be empty.
        EXPECT_EQ(curl.Output.mid(end + 4), content.mid(c.Start, c.Length));
    }
}

TEST_F(RESTTransferTest, MultipartBodiesAreSpooledUnderTheirOwnCap)
{
    TSimpleRESTServerSettings settings;
    // The cap of 1 MiB lies between the two files: 512 KiB passes and 2 MiB is answered with 413.
    settings.MaxUploadSize = 1024 * 1024;
    Start(
        [](TRESTTransfer& ioTransfer) {
            const TRESTTransferRequest& request = ioTransfer.Request();
            // SpooledBody is set when the body went to a file; otherwise the bytes are in Body.
            // The answer names the place and the size.
            const QByteArray answer = request.SpooledBody
                                          ? "spooled " + QByteArray::number(request.SpooledBody->size())
                                          : "memory " + QByteArray::number(request.Body.size());
            ioTransfer.Reply(200, QString(), QStringLiteral("text/plain"), answer);
        },
        settings);
    // The file object closes when the lambda returns, so the content is written out before curl
    // reads it.
    const auto make = [&](const char* iName, qint64 iSize) {
        const QString path = fFolder.filePath(QLatin1String(iName));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(iSize, 'x'));
        return path;
    };
    const QString small = make("small.bin", 512 * 1024);
    const QString large = make("large.bin", 2 * 1024 * 1024);
    const QString cases[][2] = {
        {QStringLiteral("file=@") + small, QStringLiteral("200")},
        {QStringLiteral("file=@") + large, QStringLiteral("413")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0].toStdString());
        // The body is thrown away and just the status code is printed, which makes the output
        // directly comparable.
        const TProcessResult curl =
            Curl({QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-w"), QStringLiteral("%{http_code}"),
                  QStringLiteral("-F"), c[0], URL(QStringLiteral("/up"))});
        EXPECT_EQ(QString::fromLatin1(curl.Output), c[1]) << curl.Errors.toStdString();
    }
    // A body that is no form stays in memory under the body limit.
    const TProcessResult plain = Curl({QStringLiteral("--data-binary"), QStringLiteral("@") + small,
                                       QStringLiteral("-H"), QStringLiteral("Content-Type: application/octet-stream"),
                                       URL(QStringLiteral("/up"))});
    EXPECT_EQ(plain.Output, "memory " + QByteArray::number(512 * 1024));
    const TProcessResult form = Curl({QStringLiteral("-F"), QStringLiteral("file=@") + small, URL(QStringLiteral("/up"))});
    EXPECT_TRUE(form.Output.startsWith("spooled ")) << form.Output.toStdString();
    // The text after "spooled " (8 characters) is the size. It exceeds the file's 524288 bytes
    // because the spooled body still has the form's boundaries and part headers.
    EXPECT_GT(form.Output.mid(8).toLongLong(), 512 * 1024);
}

TEST_F(RESTTransferTest, AClientThatStopsReadingEndsItsConnectionAndTheWriterGoesOn)
{
    TSimpleRESTServerSettings settings;
    settings.BodyTimeoutMs = 500;
    // -1 means the handler has not finished, -2 that it finished without a failure, and 0 or more
    // is the number of blocks accepted before the first failed write.
    std::atomic<int> failedAfter{-1};
    TGate finished;
    const auto stop = StopServerAtScopeEnd();
    Start(
        [&](TRESTTransfer& ioTransfer) {
            ioTransfer.BeginReply(200, QString(), {{"Content-Type", "application/octet-stream"}}, -1);
            const QByteArray block(1024 * 1024, 'x');
            int blocks = 0;
            // 256 blocks of 1 MiB are meant to be far more than the buffers on the way can hold,
            // so the loop should end through a failed write and not through its count.
            for (; blocks < 256 && ioTransfer.WriteBody(block); ++blocks) {
            }
            // Writes after the failure cost nothing and fail at once.
            for (int more = 0; more < 1000; ++more)
                ioTransfer.WriteBody(block);
            failedAfter = ioTransfer.Failed() ? blocks : -2;
            finished.Open();
        },
        settings);
    // The client opens its own socket because the small receive buffer has to be set before
    // connecting. It then sleeps for 3 seconds without reading, six times the 500 ms limit.
    const TProcessResult client = Client(QStringLiteral(R"(
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
s.connect(('127.0.0.1', port))
s.sendall(b'GET /stall HTTP/1.1\r\nHost: x\r\n\r\n')
time.sleep(3)
)"));
    ASSERT_EQ(client.ExitCode, 0) << client.Errors.toStdString();
    // The handler may still be writing when the client is gone, so its result is read only after
    // the gate opens.
    ASSERT_TRUE(finished.Wait());
    EXPECT_GE(failedAfter.load(), 0);
    // 256 would mean that each block was accepted and the stalled client was never noticed.
    EXPECT_LT(failedAfter.load(), 256);
}

TEST_F(RESTTransferTest, AConnectionCarriesRequestsAfterATransferAndErrorsAreAnswered)
{
    // Each path ends the handler in a different way: a REST exception brings its own code, reason
    // and body, another message becomes a 500 with its text as the body, and returning without a
    // reply gives a 404.
    Start([](TRESTTransfer& ioTransfer) {
        const QString document = ioTransfer.Request().Document;
        if (document == QLatin1String("/refused"))
            throw ERESTException(409, QStringLiteral("Conflict here"), QStringLiteral("stored version differs"));
        if (document == QLatin1String("/broken"))
            throw EMessage(QStringLiteral("something broke"));
        if (document == QLatin1String("/silent"))
            return;
        ioTransfer.Reply(200, QString(), QStringLiteral("text/plain"),
                         ioTransfer.Request().ParameterLines.join(u'|').toUtf8());
    });
    // The requests share one connection, so a reply with a wrong length or a connection closed
    // after an error would spoil the next request. The last echo shows that it still works after
    // three failures.
    const TProcessResult client = Client(QStringLiteral(R"(
s = connect()
def ask(path):
    s.sendall(b'GET ' + path + b' HTTP/1.1\r\nHost: x\r\n\r\n')
    print(' '.join(read_reply(s)))
ask(b'/echo?a=1+2&date&b=%3D&c=')
ask(b'/refused')
ask(b'/broken')
ask(b'/silent')
ask(b'/echo?last')
)"));
    ASSERT_EQ(client.ExitCode, 0) << client.Errors.toStdString();
    // The parameters arrive decoded: "a=1+2" becomes "a=1 2" and "b=%3D" becomes "b==". A name
    // without a value stays bare, as in "date", while "c=" keeps its equals sign.
    EXPECT_EQ(QString::fromLatin1(client.Output).split(u'\n', Qt::SkipEmptyParts),
              (QStringList{QStringLiteral("HTTP/1.1 200 OK a=1 2|date|b==|c="),
                           QStringLiteral("HTTP/1.1 409 Conflict here stored version differs"),
                           QStringLiteral("HTTP/1.1 500 Internal Server Error something broke"),
                           QStringLiteral("HTTP/1.1 404 Not found The requested resource was not found"),
                           QStringLiteral("HTTP/1.1 200 OK last")}));
    EXPECT_TRUE(Log().contains(QStringLiteral("something broke")));
}

} // namespace
