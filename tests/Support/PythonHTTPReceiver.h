#pragma once

// An HTTP receiver on 127.0.0.1 built on Python's http.server (Debian's
// python3), or an HTTPS one when given a certificate and its key: it answers every GET and POST with "200 OK" and records the
// request, one JSON line per request on its standard output (method, target
// with query, headers, body in Base64). Tests wait for the requests with
// WaitForRequests. Available() is false, with the reason in Error(), when
// python3 does not start.

#include "Support/PythonTestServer.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <utility>

struct TReceivedHTTPRequest
{
    QString Method;
    // Path and query as sent.
    QByteArray Target;
    QList<std::pair<QString, QString>> Headers;
    QByteArray Body;

    QString Header(const QString& iName) const
    {
        for (const auto& [name, value] : Headers)
            if (name.compare(iName, Qt::CaseInsensitive) == 0)
                return value;
        return {};
    }
};

// A request as the Python servers of the tests record it (one JSON line).
inline TReceivedHTTPRequest RecordedHTTPRequest(const QJsonObject& iEntry)
{
    TReceivedHTTPRequest request;
    request.Method = iEntry.value(QStringLiteral("method")).toString();
    request.Target = iEntry.value(QStringLiteral("target")).toString().toUtf8();
    for (const auto header : iEntry.value(QStringLiteral("headers")).toArray()) {
        const QJsonArray pair = header.toArray();
        request.Headers.append({pair.at(0).toString(), pair.at(1).toString()});
    }
    request.Body = QByteArray::fromBase64(iEntry.value(QStringLiteral("body")).toString().toLatin1());
    return request;
}

class TPythonHTTPReceiver : public TPythonTestServer
{
public:
    // With iCertificate and iKey (PEM files) it speaks HTTPS.
    explicit TPythonHTTPReceiver(const QString& iCertificate = {}, const QString& iKey = {})
        : fScheme(iCertificate.isEmpty() ? QStringLiteral("http") : QStringLiteral("https"))
    {
        static const char* cScript = R"(
import base64, json, os, ssl, sys, threading, time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

# Ends with the test that started it, also when that test is killed.
parent = os.getppid()
def watch_parent():
    while os.getppid() == parent:
        time.sleep(0.5)
    os._exit(0)
threading.Thread(target=watch_parent, daemon=True).start()

class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def log_message(self, *args):
        pass
    def record(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length > 0 else b""
        entry = {"method": self.command, "target": self.path,
                 "headers": [[k, v] for k, v in self.headers.items()],
                 "body": base64.b64encode(body).decode("ascii")}
        sys.stdout.write(json.dumps(entry) + "\n")
        sys.stdout.flush()
        reply = b"OK"
        self.send_response(200)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)
    do_GET = record
    do_POST = record

server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
if len(sys.argv) > 2:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[1], sys.argv[2])
    server.socket = context.wrap_socket(server.socket, server_side=True)
print("port %d" % server.server_address[1], flush=True)
server.serve_forever(poll_interval=0.2)
)";
        QStringList arguments;
        if (!iCertificate.isEmpty())
            arguments << iCertificate << iKey;
        QByteArray line;
        if (!Start(cScript, arguments, line) && Error().isEmpty())
            Fail(QStringLiteral("the HTTP receiver did not start: %1").arg(QString::fromUtf8(line)));
    }

    QString BaseURL() const { return QStringLiteral("%1://127.0.0.1:%2").arg(fScheme).arg(Port()); }

    // Every request recorded so far once at least iCount arrived, or what
    // arrived when iTimeoutMs passed.
    QList<TReceivedHTTPRequest> WaitForRequests(int iCount, int iTimeoutMs = 10000)
    {
        ReadRecordsUntil([&] { return fRequests.size() >= iCount; }, iTimeoutMs);
        return fRequests;
    }

    // Waits iMs and returns what arrived: for tests that expect nothing.
    QList<TReceivedHTTPRequest> RequestsAfter(int iMs)
    {
        ReadRecordsAfter(iMs);
        return fRequests;
    }

private:
    void OnRecord(const QJsonObject& iEntry) override { fRequests.append(RecordedHTTPRequest(iEntry)); }

    QString fScheme;
    QList<TReceivedHTTPRequest> fRequests;
};
