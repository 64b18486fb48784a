/*
 * Runs two small Python servers as child processes and collects what their clients sent. Each
 * script binds port 0, so the system picks a free port, and prints it as "port N" before anything
 * else; after that its standard output carries one JSON object per line. The shared base class
 * starts the process and hands the objects to OnRecord, which appends them to a list. A test makes
 * the server, lets the code under test talk to it, then calls the matching wait method to read the
 * list.
 */
#pragma once

// The servers the script function tests talk to on 127.0.0.1: an HTTP
// server (Python's http.server) that records GET, POST and PUT requests and
// answers "<METHOD> OK" (a request to /slow is answered only after two
// seconds), and an FTP server (pyftpdlib, Debian's python3-pyftpdlib) that
// serves a folder read-only to anonymous users and records every login.

#include "Support/PythonHTTPReceiver.h"
#include "Support/PythonTestServer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <utility>

using TScriptHTTPRequest = TReceivedHTTPRequest;

class TScriptHTTPServer : public TPythonTestServer
{
public:
    TScriptHTTPServer()
    {
        // The watching thread ends the process once its parent has gone, so a crashed test run
        // leaves no server behind. A request is written out and flushed before the delay and the
        // reply, so a client that has its answer can count on the record having been sent, and a
        // /slow request can be seen while it is still pending. Bodies travel as base64 because
        // JSON can't carry raw bytes. A path starting with /big gets 100000 bytes of "x" in place
        // of the usual answer. HTTP/1.1 keeps the connection open, so Content-Length tells the
        // client where the reply ends.
        static const char* cScript = R"(
import base64, json, os, sys, threading, time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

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
        if self.path.startswith("/slow"):
            time.sleep(2)
        reply = (self.command + " OK").encode("ascii")
        if self.path.startswith("/big"):
            reply = b"x" * 100000
        self.send_response(200)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)
    do_GET = record
    do_POST = record
    do_PUT = record

server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print("port %d" % server.server_address[1], flush=True)
server.serve_forever(poll_interval=0.2)
)";
        QByteArray line;
        // An error already set by Start is kept; the general message with the line read is used
        // only when there is none.
        if (!Start(cScript, {}, line) && Error().isEmpty())
            Fail(QStringLiteral("the HTTP server did not start: %1").arg(QString::fromUtf8(line)));
    }

    QString BaseURL() const { return QStringLiteral("http://127.0.0.1:%1").arg(Port()); }

    // iCount is the total since the server started, not the number of new requests: after two
    // recorded ones, waiting for one more takes a count of 3. The list can come back longer, or
    // shorter after a timeout, so check its size before indexing.
    QList<TScriptHTTPRequest> WaitForRequests(int iCount, int iTimeoutMs = 15000)
    {
        ReadRecordsUntil([&] { return fRequests.size() >= iCount; }, iTimeoutMs);
        return fRequests;
    }

private:
    void OnRecord(const QJsonObject& iEntry) override { fRequests.append(RecordedHTTPRequest(iEntry)); }

    QList<TScriptHTTPRequest> fRequests;
};

struct TFTPLogin
{
    QString User;
    QString Password;
};

class TScriptFTPServer : public TPythonTestServer
{
public:
    explicit TScriptFTPServer(const QString& iFolder)
    {
        // The login is written out before the base class decides on it, so refused logins are
        // recorded too. The folder arrives as the first program argument. Logging is turned off,
        // which keeps the library's messages out of the error output quoted below.
        static const char* cScript = R"(
import json, os, sys, threading, time, logging
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

parent = os.getppid()
def watch_parent():
    while os.getppid() == parent:
        time.sleep(0.5)
    os._exit(0)
threading.Thread(target=watch_parent, daemon=True).start()
logging.disable(logging.CRITICAL)

class Recording(DummyAuthorizer):
    def validate_authentication(self, username, password, handler):
        sys.stdout.write(json.dumps({"user": username, "password": password}) + "\n")
        sys.stdout.flush()
        return DummyAuthorizer.validate_authentication(self, username, password, handler)

authorizer = Recording()
authorizer.add_anonymous(sys.argv[1])
class Handler(FTPHandler):
    pass
Handler.authorizer = authorizer
Handler.passive_ports = None
server = FTPServer(("127.0.0.1", 0), Handler)
print("port %d" % server.socket.getsockname()[1], flush=True)
server.serve_forever(timeout=0.2)
)";
        QByteArray line;
        // The error output is added because a missing pyftpdlib shows up there, as Python's import
        // error, and not in the line read.
        if (!Start(cScript, {iFolder}, line) && Error().isEmpty())
            Fail(QStringLiteral("pyftpdlib did not start: %1 %2")
                     .arg(QString::fromUtf8(line), QString::fromUtf8(ReadStandardError())));
    }

    // Counts from the server's start and may return fewer entries after a timeout, as
    // WaitForRequests does.
    QList<TFTPLogin> WaitForLogins(int iCount, int iTimeoutMs = 15000)
    {
        ReadRecordsUntil([&] { return fLogins.size() >= iCount; }, iTimeoutMs);
        return fLogins;
    }

private:
    void OnRecord(const QJsonObject& iEntry) override
    {
        fLogins.append({iEntry.value(QStringLiteral("user")).toString(), iEntry.value(QStringLiteral("password")).toString()});
    }

    QList<TFTPLogin> fLogins;
};
