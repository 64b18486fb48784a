/*
 * Everything happens in the constructor, which blocks its caller: it writes a configuration into
 * the object's temporary folder, launches nginx on it and then connects to the port until a
 * connection succeeds. Each early return leaves a reason in the error text and the started flag
 * false, so a test checks that flag before it uses the port or a URL. The destructor ends the
 * process, and the temporary folder goes after it.
 */
#pragma once

// nginx serving a folder on a free port of 127.0.0.1, as a reference peer
// for file downloads (its byte ranges, its throughput). It runs in the
// foreground with a configuration and temporary folders of its own and
// stops when the object goes. Available() is false when nginx is missing
// (package nginx-light) or did not start; Error() says why.

#include "Support/DatabaseServers.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

class TTestNginxServer
{
public:
    explicit TTestNginxServer(const QString& iRoot)
    {
        const QString program = QStringLiteral("/usr/sbin/nginx");
        if (!QFile::exists(program)) {
            fError = QStringLiteral("nginx is not installed (package nginx-light, see scripts/packages.txt)");
            return;
        }
        fPort = DatabaseServersDetail::FreeLoopbackPort();
        const QString dir = fDir.path();
        // With "daemon off" and "master_process off" the process started below is the one that
        // serves, so ending it ends the server. Paths under %1 keep its files in the temporary
        // folder; arg() replaces every %1 in one call.
        const QString config = QStringLiteral(
            "daemon off; master_process off; worker_processes 1; pid %1/nginx.pid; error_log %1/error.log;\n"
            "events { worker_connections 4096; }\n"
            "http {\n"
            "  access_log off; sendfile on; tcp_nopush on; keepalive_requests 1000000;\n"
            "  client_body_temp_path %1/body; proxy_temp_path %1/proxy; fastcgi_temp_path %1/fastcgi;\n"
            "  uwsgi_temp_path %1/uwsgi; scgi_temp_path %1/scgi;\n"
            "  types { audio/x-wav wav; audio/mpeg mp3; } default_type application/octet-stream;\n"
            "  server { listen 127.0.0.1:%2; root %3; location / { } }\n"
            "}\n")
                                   .arg(dir)
                                   .arg(fPort)
                                   .arg(iRoot);
        QFile file(dir + QStringLiteral("/nginx.conf"));
        if (!file.open(QIODevice::WriteOnly) || file.write(config.toUtf8()) < 0) {
            fError = QStringLiteral("cannot write the configuration");
            return;
        }
        // Closing flushes QFile's buffer, so nginx finds the whole text when it opens the file.
        file.close();
        fProcess.setProcessChannelMode(QProcess::MergedChannels);
        fProcess.start(program, {QStringLiteral("-p"), dir, QStringLiteral("-e"), dir + QStringLiteral("/error.log"),
                                 QStringLiteral("-c"), dir + QStringLiteral("/nginx.conf")});
        if (!fProcess.waitForStarted(10000)) {
            fError = QStringLiteral("nginx does not start");
            return;
        }
        // Only the pauses are counted: 20000 / 50 gives up to 400 tries, and time spent connecting
        // comes on top.
        for (int waited = 0; waited < 20000; waited += 50) {
            QTcpSocket probe;
            probe.connectToHost(QStringLiteral("127.0.0.1"), quint16(fPort));
            if (probe.waitForConnected(200)) {
                fStarted = true;
                return;
            }
            if (fProcess.state() == QProcess::NotRunning)
                break;
            QThread::msleep(50);
        }
        fError = QStringLiteral("nginx did not listen: ") + QString::fromLocal8Bit(fProcess.readAll());
    }

    ~TTestNginxServer()
    {
        if (fProcess.state() != QProcess::NotRunning) {
            fProcess.terminate();
            if (!fProcess.waitForFinished(10000)) {
                fProcess.kill();
                fProcess.waitForFinished(5000);
            }
        }
    }

    TTestNginxServer(const TTestNginxServer&) = delete;
    TTestNginxServer& operator=(const TTestNginxServer&) = delete;

    bool Available() const { return fStarted; }
    QString Error() const { return fError; }
    int Port() const { return fPort; }
    QString URL(const QString& iPath) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(fPort).arg(iPath); }

private:
    // Declared before fProcess and therefore destroyed after it.
    QTemporaryDir fDir;
    QProcess fProcess;
    QString fError;
    int fPort = 0;
    // Set only by a successful connection and not cleared if nginx ends later.
    bool fStarted = false;
};
