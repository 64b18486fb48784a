#pragma once

// A server on 127.0.0.1 that answers the way a broken or hostile peer does,
// for the tests of the clients that talk to streaming servers. It runs as a
// Python script (see PythonTestServer.h) in one of these modes:
//
//   garbage   every connection: the request is read, something broken is
//             sent, and the server closes. What is sent goes round six
//             kinds, one per request: random bytes; a head cut off inside;
//             an audio answer whose body is noise; an audio answer with
//             the start of the given file (noise without one), cut off; a
//             redirect, whose request gets a close without a byte; an ICY
//             answer with a metadata block whose length runs past the data.
//   icy       every connection gets an ICY answer with the given icy-metaint
//             text, the first one the given file as fast as the client
//             takes it, and then one byte every two seconds (never long
//             enough apart for a read time-out) until the client goes.
//   icytitles every connection gets an ICY stream with icy-metaint 16000:
//             the file looped at about its bit rate (128 kbit/s), a block
//             after every 16000 bytes titled "Song 1", "Song 2" and so on.
//             With a number as the argument, the first connection's block
//             of that number has a length byte that runs past the data,
//             and the server closes there.
//   proxy     the first iGarbageCount connections are answered as in
//             "garbage" but with no line end at all; later ones are passed
//             through to iTarget.
//   slowadmin every connection is passed through to iTarget, but a request
//             for "/admin/metadata" is held until a request for
//             "/kv-release" arrives (or 20 s pass).
//   stall     every connection is passed through to iTarget; the first
//             iGarbageCount source requests (PUT or SOURCE with a login;
//             libshout's probe has none) stop being read after 16 KB from the
//             client (their receive buffer is small, so the client's
//             sends soon stop going out) and stay open, whatever the
//             target does.
//
// It reports {"open": n} whenever the number of connections it holds
// changes, {"held": true} when it holds an admin request and
// {"released": "asked"|"timeout"} when it lets it go, {"stalled": n} when it
// stops reading connection n.

#include "Support/PythonTestServer.h"

#include <QJsonObject>
#include <QTcpSocket>

#include <atomic>

class THostileServer : public TPythonTestServer
{
public:
    // iArgument: the icy-metaint text (icy), the cut block (icytitles), the
    // target port (proxy, slowadmin, stall).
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
    // The connections it has stopped reading (stall).
    int Stalled()
    {
        ReadRecordsAfter(0);
        return fStalled;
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
        if (iRecord.contains(QStringLiteral("stalled")))
            ++fStalled;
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
if mode == 'stall':
    server.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
server.bind(('127.0.0.1', 0))
server.listen(64)
print('port %d' % server.getsockname()[1], flush=True)
lock = threading.Lock()
state = {'open': 0, 'count': 0, 'first': 0, 'sources': 0}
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
    kind = number % 6
    audio_head = b'HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\n\r\n'
    if kind == 0:
        return bytes(rnd.randrange(256) for _ in range(rnd.randint(1, 600)))
    if kind == 1:
        return b'HTTP/1.0 200 OK\r\nContent-Ty'
    if kind == 2:
        return audio_head + rnd.randbytes(rnd.randint(100, 3000000))
    if kind == 3:
        return audio_head + (data[:rnd.randint(2000, 6000)] if data else rnd.randbytes(4000))
    if kind == 4:
        return b'HTTP/1.1 302 Found\r\nLocation: /after-redirect\r\nContent-Length: 0\r\n\r\n'
    start = data[:16] if len(data) >= 16 else rnd.randbytes(16)
    return b'ICY 200 OK\r\nicy-metaint: 16\r\nContent-Type: audio/mpeg\r\n\r\n' + start + b"\xffStreamTitle='cut"
def icy_titles(client, number):
    read_head(client)
    interval = 16000
    client.sendall(b'ICY 200 OK\r\nicy-name: hostile\r\nicy-metaint: 16000\r\nContent-Type: audio/mpeg\r\n\r\n')
    cut = int(argument) if argument != '-' else -1
    rate = 20000
    start = time.time()
    sent = 0
    position = 0
    block = 0
    while True:
        chunk = b''
        while len(chunk) < interval:
            take = data[position:position + interval - len(chunk)]
            chunk += take
            position = (position + len(take)) % len(data)
        client.sendall(chunk)
        sent += len(chunk)
        block += 1
        if number == 1 and block == cut:
            client.sendall(b"\xffStreamTitle='cut")
            return
        text = ("StreamTitle='Song %d';" % block).encode()
        text += b'\0' * ((16 - len(text) % 16) % 16)
        client.sendall(bytes([len(text) // 16]) + text)
        ahead = (sent - 65536) / rate - (time.time() - start)
        if ahead > 0:
            time.sleep(ahead)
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
def stall(client, head, number):
    upstream = socket.create_connection(('127.0.0.1', int(argument)))
    upstream.sendall(head)
    def answers():
        try:
            while True:
                chunk = upstream.recv(65536)
                if not chunk:
                    return
                client.sendall(chunk)
        except OSError:
            pass
    threading.Thread(target=answers, daemon=True).start()
    passed = 0
    while passed < 16384:
        chunk = client.recv(4096)
        if not chunk:
            return
        upstream.sendall(chunk)
        passed += len(chunk)
    say({'stalled': number})
    while True:
        time.sleep(1)
def serve(client, number):
    opened(1)
    try:
        if mode == 'garbage':
            head = read_head(client)
            if b' /after-redirect ' not in head.split(b'\r\n', 1)[0]:
                with lock:
                    state['first'] += 1
                    first = state['first']
                client.sendall(garbage(first))
        elif mode == 'icytitles':
            icy_titles(client, number)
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
        elif mode == 'stall':
            head = read_head(client)
            with lock:
                source = (head.startswith((b'PUT ', b'SOURCE ')) and b'\r\nAuthorization:' in head
                          and state['sources'] < garbage_count)
                if source:
                    state['sources'] += 1
            if source:
                stall(client, head, number)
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
    int fStalled = 0;
    bool fHeld = false;
    QString fReleased;
};
