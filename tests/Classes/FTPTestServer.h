#pragma once

// A real FTP server on 127.0.0.1 for the FTP tests: Debian's pyftpdlib run
// by the system's python3, serving one folder read-only to anonymous users
// and to the user "kestrova" with the password "s3cret". Available() is
// false (with the reason in Error()) when pyftpdlib is not installed or the
// port cannot be had; the tests then skip.

#include "Support/PythonTestServer.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class TFTPTestServer : public TPythonTestServer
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
        QByteArray line;
        if (Start(cScript, {QString::number(iPort), iFolder}, line) || !Error().isEmpty())
            return;
        if (line == "missing")
            Fail(QStringLiteral("python3-pyftpdlib is not installed (scripts/packages.txt lists it)"));
        else
            Fail(QStringLiteral("the FTP server did not start: %1").arg(QString::fromUtf8(line)));
    }
};
