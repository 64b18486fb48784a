#pragma once

// A server on 127.0.0.1 that answers the way a broken or hostile peer does,
// for the tests of the clients that talk to streaming servers. It runs as a
// Python script (see PythonTestServer.h) in one of these modes:
//
//   garbage   every connection: the request is read, a few bytes of garbage
//             (varied per connection: random bytes, a status line cut off,
//             an audio answer whose body is noise) are sent, and the
//             server closes.
//   icy       every connection gets an ICY answer with the given icy-metaint
//             text, the first one the given file as fast as the client
//             takes it, and then one byte every two seconds (never long
//             enough apart for a read time-out) until the client goes.
//   proxy     the first iGarbageCount connections are answered as in
//             "garbage" but with no line end at all; later ones are passed
//             through to iTarget.
//   slowadmin every connection is passed through to iTarget, but a request
//             for "/admin/metadata" is held until a request for
//             "/kv-release" arrives (or 20 s pass).
//
// It reports {"open": n} whenever the number of connections it holds
// changes, {"held": true} when it holds an admin request and
// {"released": "asked"|"timeout"} when it lets it go.

#include "Support/PythonTestServer.h"

#include <QJsonObject>
#include <QTcpSocket>

#include <atomic>

class THostileServer : public TPythonTestServer
{
public:
    // iArgument: the icy-metaint text (icy), the target port (proxy, slowadmin).
    bool Start(const QString& iMode, const QString& iArgument = QString(), const QString& iFile = QString(),
               int iGarbageCount = 0)
    {
        QByteArray first;
        const QStringList arguments{iMode, iArgument.isEmpty() ? QStringLiteral("-") : iArgument,
                                    iFile.isEmpty() ? QStringLiteral("-") : iFile, QString::number(iGarbageCount)};
        if (!TPythonTestServer::Start(cScript, arguments, first)) {
            Fail(QStringLiteral("hostile server did not start: %1 %2")
                     .arg(QString::fromUtf8(first), QString::fromUtf8(ReadStandardError())));
            return false;
        }
        return true;
    }

    QString URL(const QString& iPath = QStringLiteral("/stream.mp3")) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(Port()).arg(iPath);
    }

    // The connections it holds now, as last reported.
    int Open(int iWaitMs = 0)
    {
        ReadRecordsAfter(iWaitMs);
        return fOpen;
    }
    int Accepted()
    {
        ReadRecordsAfter(0);
        return fAccepted;
    }
    bool Held()
    {
        ReadRecordsAfter(0);
        return fHeld;
    }
    // "" while an admin request is held, "asked" or "timeout" once it went on.
    QString Released()
    {
        ReadRecordsAfter(0);
        return fReleased;
    }
    // Lets a held admin request go on (slowadmin).
    void Release() const
    {
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(Port()));
        if (!socket.waitForConnected(5000))
            return;
        socket.write("GET /kv-release HTTP/1.0\r\n\r\n");
        socket.waitForBytesWritten(5000);
        socket.waitForDisconnected(5000);
    }

protected:
    void OnRecord(const QJsonObject& iRecord) override
    {
        if (iRecord.contains(QStringLiteral("open"))) {
            const int open = iRecord.value(QStringLiteral("open")).toInt();
            if (open > fOpen)
                ++fAccepted;
            fOpen = open;
        }
        if (iRecord.contains(QStringLiteral("held")))
            fHeld = true;
        if (iRecord.contains(QStringLiteral("released")))
            fReleased = iRecord.value(QStringLiteral("released")).toString();
    }

private:
    static constexpr const char* cScript = R"PY(
import json, random, socket, sys, threading, time
mode, argument, path, garbage_count = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
data = open(path, 'rb').read() if path != '-' else b''
server = socket.socket()
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(('127.0.0.1', 0))
server.listen(64)
print('port %d' % server.getsockname()[1], flush=True)
lock = threading.Lock()
state = {'open': 0, 'count': 0}
release = threading.Event()
def say(record):
    with lock:
        print(json.dumps(record), flush=True)
def opened(delta):
    with lock:
        state['open'] += delta
        print(json.dumps({'open': state['open']}), flush=True)
def read_head(client):
    head = b''
    client.settimeout(5)
    while b'\r\n\r\n' not in head and len(head) < 65536:
        chunk = client.recv(4096)
        if not chunk:
            break
        head += chunk
    client.settimeout(None)
    return head
def garbage(number):
    rnd = random.Random(number)
    kind = number % 3
    if kind == 0:
        return bytes(rnd.randrange(256) for _ in range(rnd.randint(1, 600)))
    if kind == 1:
        return b'HTTP/1.0 200 OK\r\nContent-Ty'
    return (b'HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\n\r\n'
            + rnd.randbytes(rnd.randint(100, 3000000)))
def pipe(source, target):
    try:
        while True:
            chunk = source.recv(65536)
            if not chunk:
                break
            target.sendall(chunk)
    except OSError:
        pass
    for s in (source, target):
        try:
            s.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
def forward(client, head):
    upstream = socket.create_connection(('127.0.0.1', int(argument)))
    upstream.sendall(head)
    back = threading.Thread(target=pipe, args=(upstream, client), daemon=True)
    back.start()
    pipe(client, upstream)
    back.join()
    upstream.close()
def serve(client, number):
    opened(1)
    try:
        if mode == 'garbage':
            read_head(client)
            client.sendall(garbage(number))
        elif mode == 'icy':
            read_head(client)
            client.sendall(b'ICY 200 OK\r\nicy-name: hostile\r\nicy-metaint: ' + argument.encode()
                           + b'\r\nContent-Type: audio/mpeg\r\n\r\n')
            if number == 1:
                client.sendall(data)
            while True:
                time.sleep(2)
                client.sendall(b'\xff')
        elif mode == 'proxy':
            head = read_head(client)
            if number <= garbage_count:
                client.sendall(b'\x00\x17 not an answer at all')
            else:
                forward(client, head)
        elif mode == 'slowadmin':
            head = read_head(client)
            if head.startswith(b'GET /kv-release'):
                release.set()
                client.sendall(b'HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n')
            else:
                if b'/admin/metadata' in head.split(b'\r\n', 1)[0]:
                    say({'held': True})
                    asked = release.wait(20)
                    say({'released': 'asked' if asked else 'timeout'})
                forward(client, head)
    except OSError:
        pass
    finally:
        try:
            client.close()
        finally:
            opened(-1)
while True:
    client, _ = server.accept()
    state['count'] += 1
    threading.Thread(target=serve, args=(client, state['count']), daemon=True).start()
)PY";

    int fOpen = 0;
    int fAccepted = 0;
    bool fHeld = false;
    QString fReleased;
};
