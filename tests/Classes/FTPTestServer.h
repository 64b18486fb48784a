#pragma once

// A real FTP server on 127.0.0.1 for the FTP tests: Debian's pyftpdlib run
// by the system's python3, serving one folder read-only to anonymous users
// and to the user "kestrova" with the password "s3cret". Available() is
// false (with the reason in Error()) when pyftpdlib is not installed or the
// port cannot be had; the tests then skip.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

class TFTPTestServer
{
public:
    // iPort 0 takes a free one.
    TFTPTestServer(const QString& iFolder, int iPort = 0)
    {
        static const char* cScript = R"(
import sys, logging
try:
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import FTPHandler
    from pyftpdlib.servers import FTPServer
except ImportError:
    print("missing", flush=True)
    sys.exit(3)
logging.disable(logging.CRITICAL)
authorizer = DummyAuthorizer()
authorizer.add_anonymous(sys.argv[2])
authorizer.add_user("kestrova", "s3cret", sys.argv[2], perm="elr")
handler = FTPHandler
handler.authorizer = authorizer
handler.passive_ports = None
try:
    server = FTPServer(("127.0.0.1", int(sys.argv[1])), handler)
except OSError as e:
    print("bind " + str(e), flush=True)
    sys.exit(4)
print("port %d" % server.socket.getsockname()[1], flush=True)
server.serve_forever(timeout=0.2)
)";
        fProcess.setProgram(QStringLiteral("/usr/bin/python3"));
        fProcess.setArguments({QStringLiteral("-c"), QString::fromLatin1(cScript), QString::number(iPort), iFolder});
        fProcess.setProcessChannelMode(QProcess::SeparateChannels);
        fProcess.start();
        if (!fProcess.waitForStarted(5000)) {
            fError = QStringLiteral("/usr/bin/python3 does not start");
            return;
        }
        fProcess.waitForReadyRead(10000);
        const QByteArray line = fProcess.readLine().trimmed();
        if (line == "missing") {
            fError = QStringLiteral("python3-pyftpdlib is not installed (scripts/packages.txt lists it)");
            return;
        }
        if (!line.startsWith("port ")) {
            fError = QStringLiteral("the FTP server did not start: %1").arg(QString::fromUtf8(line));
            return;
        }
        fPort = line.mid(5).toInt();
    }

    ~TFTPTestServer()
    {
        fProcess.kill();
        fProcess.waitForFinished(5000);
    }

    bool Available() const { return fPort > 0; }
    QString Error() const { return fError; }
    int Port() const { return fPort; }

private:
    QProcess fProcess;
    QString fError;
    int fPort = 0;
};
