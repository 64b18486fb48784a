/*
 * Each server class does its whole setup in the constructor and returns at the first step that
 * fails, leaving a reason in its error text and the started flag false, so a test asks Available()
 * before it uses the port or the connection string. The calls block, for up to a minute for a
 * single program. PostgreSQL is controlled through pg_ctl and can be stopped and started again
 * within a test, with a flag as the only record of its state. MariaDB runs as a direct child
 * process for the life of its object. The shared helpers find a port, run a program and poll for a
 * condition.
 */
#pragma once

// Throw-away database servers for tests: a PostgreSQL cluster (initdb and
// pg_ctl) and a MariaDB instance (mariadb-install-db and mariadbd), each in
// a temporary folder of its own and listening on a free port of 127.0.0.1
// only, stopped and removed when the object goes. Both servers refuse to
// run as root: as root, PostgreSQL runs as the system user "postgres" and
// MariaDB with --user=root (its own switch for that).
//
// Available() is false when the server binaries are missing (MissingBinaries()
// true: tests skip) or the server did not start (Error() tells why: tests fail).

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>

namespace DatabaseServersDetail {

// A port the system has just given out and taken back: free for the server to take.
inline int FreeLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    // The port stays 0 from the zero initialisation, which tells the system to choose one;
    // getsockname then reads back which it chose. A result of 0 means that one of these calls
    // failed.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// Runs a program to its end; false (with its output in oOutput) when it fails.
inline bool RunToEnd(const QString& iProgram, const QStringList& iArguments, QString& oOutput, int iTimeoutMs = 60000)
{
    QProcess process;
    // Error text goes into the same output, so a caller can append oOutput to its message and show
    // why the program failed.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(iProgram, iArguments);
    if (!process.waitForStarted(10000)) {
        oOutput = iProgram + QStringLiteral(" does not start");
        return false;
    }
    const bool finished = process.waitForFinished(iTimeoutMs);
    oOutput = QString::fromLocal8Bit(process.readAll());
    // What the program wrote up to the time limit is already in oOutput. The second wait lets the
    // killed process end before the QProcess is destroyed.
    if (!finished) {
        process.kill();
        process.waitForFinished(5000);
        oOutput += QStringLiteral(" (timed out)");
        return false;
    }
    // The exit code means something only after a normal exit, so a crash counts as a failure
    // whatever the code is.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Checks every 100 ms and once more at the end, so a limit of 0 still gives one check. Only the
// pauses count towards iTimeoutMs: with 30000 there are up to 300 pauses, and the time spent
// inside iReady comes on top.
inline bool WaitUntil(const std::function<bool()>& iReady, int iTimeoutMs)
{
    for (int waited = 0; waited < iTimeoutMs; waited += 100) {
        if (iReady())
            return true;
        QThread::msleep(100);
    }
    return iReady();
}

} // namespace DatabaseServersDetail

// Stop and StartServer may be called in turn on one cluster; data folder, port and user stay the
// same, so a client can reconnect with the same connection string.
class TTestPostgreSQLServer
{
public:
    TTestPostgreSQLServer()
    {
        using namespace DatabaseServersDetail;
        const QString bin = QStringLiteral("/usr/lib/postgresql/15/bin/");
        if (!QFileInfo::exists(bin + QStringLiteral("initdb")) || !QFileInfo::exists(bin + QStringLiteral("pg_ctl"))) {
            fMissing = true;
            fError = QStringLiteral("PostgreSQL 15 is not installed (package postgresql, see scripts/packages.txt)");
            return;
        }
        if (!fFolder.isValid()) {
            fError = QStringLiteral("no temporary folder");
            return;
        }
        fDataFolder = fFolder.filePath(QStringLiteral("data"));
        QDir().mkpath(fDataFolder);
        if (::geteuid() == 0) {
            const passwd* user = ::getpwnam("postgres");
            if (!user) {
                fError = QStringLiteral("running as root, but there is no system user postgres to run the server");
                return;
            }
            // Both folders were made by root and must change hands: the data folder for initdb,
            // and the outer one because the server puts its socket and log there and a
            // QTemporaryDir is open to its owner only.
            for (const QString& path : {fFolder.path(), fDataFolder})
                if (::chown(QFile::encodeName(path).constData(), user->pw_uid, user->pw_gid) != 0) {
                    fError = QStringLiteral("cannot hand %1 to the user postgres").arg(path);
                    return;
                }
            // These go before the program in Run. The "--" ends runuser's own options, so that a
            // following -D or -o reaches the PostgreSQL tool.
            fRunAs = {QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--")};
        }
        QString output;
        // -U makes "kestrova" the superuser of the cluster, and trust lets it in without a
        // password, which ConnectionString() relies on. --no-sync skips flushing to disk, which a
        // throw-away cluster can do without.
        if (!Run(bin + QStringLiteral("initdb"),
                 {QStringLiteral("-D"), fDataFolder, QStringLiteral("-U"), QStringLiteral("kestrova"),
                  QStringLiteral("--auth=trust"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                  QStringLiteral("--no-sync")},
                 output)) {
            fError = QStringLiteral("initdb failed: ") + output;
            return;
        }
        // Chosen once and kept, so that a restart listens on the same port. If the first start
        // fails, it goes back to 0.
        fPort = FreeLoopbackPort();
        if (!StartServer())
            fPort = 0;
    }

    // Stops the server before the members are destroyed, since fFolder then deletes the files the
    // server works on.
    ~TTestPostgreSQLServer() { Stop(); }

    // Stops the server at once (its clients' connections break) and starts
    // it again on the same port.
    void Stop()
    {
        // Makes a second Stop harmless, and also the destructor after a setup that failed before
        // the start.
        if (!fStarted)
            return;
        QString output;
        // The immediate mode skips an orderly shutdown, so the next start recovers from the
        // write-ahead log. -w makes pg_ctl wait for the end of the server, so the port is free
        // again afterwards.
        Run(QStringLiteral("/usr/lib/postgresql/15/bin/pg_ctl"),
            {QStringLiteral("-D"), fDataFolder, QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("-w"),
             QStringLiteral("stop")},
            output);
        fStarted = false;
    }
    bool StartServer()
    {
        if (fStarted)
            return true;
        // pg_ctl passes this on to the server as one string. -k puts the Unix socket into the
        // temporary folder, as the default folder may be closed to the current user. fsync=off
        // saves time and still survives Stop, because only the server's processes end and the
        // system keeps the pages they wrote.
        const QString options = QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off")
                                    .arg(fPort)
                                    .arg(fFolder.path());
        QString output;
        // -w returns only once the server accepts connections, so no separate polling is needed
        // here.
        if (!Run(QStringLiteral("/usr/lib/postgresql/15/bin/pg_ctl"),
                 {QStringLiteral("-D"), fDataFolder, QStringLiteral("-o"), options, QStringLiteral("-l"),
                  fFolder.filePath(QStringLiteral("server.log")), QStringLiteral("-w"), QStringLiteral("start")},
                 output)) {
            fError = QStringLiteral("pg_ctl start failed: ") + output;
            return false;
        }
        fStarted = true;
        return true;
    }

    // False again between Stop and the next successful StartServer.
    bool Available() const { return fStarted; }
    bool MissingBinaries() const { return fMissing; }
    QString Error() const { return fError; }
    int Port() const { return fPort; }
    // Of the database "postgres", user "kestrova" (trusted, no password).
    QString ConnectionString() const
    {
        return QStringLiteral("DriverID=PG;Server=127.0.0.1;Port=%1;Database=postgres;User_Name=kestrova").arg(fPort);
    }

private:
    bool Run(const QString& iProgram, const QStringList& iArguments, QString& oOutput)
    {
        // An empty fRunAs means the tests do not run as root, and the program starts directly.
        // Otherwise runuser gets the user switch, the program and its arguments, in that order.
        if (fRunAs.isEmpty())
            return DatabaseServersDetail::RunToEnd(iProgram, iArguments, oOutput);
        return DatabaseServersDetail::RunToEnd(QStringLiteral("/usr/sbin/runuser"), fRunAs + QStringList{iProgram} + iArguments,
                                               oOutput);
    }

    // Declared first and so destroyed last; its destructor removes the whole cluster.
    QTemporaryDir fFolder;
    QString fDataFolder;
    QStringList fRunAs;
    QString fError;
    bool fMissing = false;
    bool fStarted = false;
    int fPort = 0;
};

class TTestMariaDBServer
{
public:
    TTestMariaDBServer()
    {
        using namespace DatabaseServersDetail;
        const QString install = QStringLiteral("/usr/bin/mariadb-install-db");
        const QString server = QStringLiteral("/usr/sbin/mariadbd");
        const QString client = QStringLiteral("/usr/bin/mariadb");
        // The client is needed as well: the constructor uses it to see when the server answers and
        // to create the database.
        if (!QFileInfo::exists(install) || !QFileInfo::exists(server) || !QFileInfo::exists(client)) {
            fMissing = true;
            fError = QStringLiteral("MariaDB is not installed (package mariadb-server, see scripts/packages.txt)");
            return;
        }
        if (!fFolder.isValid()) {
            fError = QStringLiteral("no temporary folder");
            return;
        }
        const QString data = fFolder.filePath(QStringLiteral("data"));
        fSocket = fFolder.filePath(QStringLiteral("mariadb.sock"));
        QStringList userSwitch;
        if (::geteuid() == 0)
            userSwitch = {QStringLiteral("--user=root")};
        QString output;
        // --no-defaults has to be the first option; it keeps the machine's own MariaDB settings
        // out. The normal method gives root an empty password, so the client below can log in as
        // root whichever system user runs the tests.
        if (!RunToEnd(install,
                      QStringList{QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + data,
                                  QStringLiteral("--auth-root-authentication-method=normal"),
                                  QStringLiteral("--skip-test-db")} +
                          userSwitch,
                      output)) {
            fError = QStringLiteral("mariadb-install-db failed: ") + output;
            return;
        }
        fPort = FreeLoopbackPort();
        fProcess.setProgram(server);
        fProcess.setArguments(QStringList{QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + data,
                                          QStringLiteral("--port=%1").arg(fPort),
                                          QStringLiteral("--bind-address=127.0.0.1"),
                                          QStringLiteral("--socket=") + fSocket,
                                          QStringLiteral("--pid-file=") + fFolder.filePath(QStringLiteral("mariadb.pid")),
                                          QStringLiteral("--skip-log-bin"), QStringLiteral("--innodb-flush-log-at-trx-commit=0"),
                                          QStringLiteral("--character-set-server=utf8mb4")} +
                              userSwitch);
        fProcess.setProcessChannelMode(QProcess::MergedChannels);
        fProcess.start();
        if (!fProcess.waitForStarted(10000)) {
            fError = QStringLiteral("mariadbd does not start");
            return;
        }
        // A running process does not yet accept queries, so a SELECT over the socket has to
        // succeed before the setup goes on. Each try may take up to 5 s.
        const bool ready = WaitUntil(
            [&] {
                QString ignored;
                return fProcess.state() == QProcess::Running &&
                       RunToEnd(client, {QStringLiteral("--no-defaults"), QStringLiteral("-S"), fSocket,
                                         QStringLiteral("-uroot"), QStringLiteral("-e"), QStringLiteral("SELECT 1")},
                                ignored, 5000);
            },
            30000);
        if (!ready) {
            fError = QStringLiteral("mariadbd did not come up: ") + QString::fromLocal8Bit(fProcess.readAll());
            return;
        }
        if (!RunToEnd(client,
                      {QStringLiteral("--no-defaults"), QStringLiteral("-S"), fSocket, QStringLiteral("-uroot"),
                       QStringLiteral("-e"),
                       QStringLiteral("CREATE DATABASE logtest CHARACTER SET utf8mb4; "
                                      "CREATE USER 'kestrova'@'127.0.0.1' IDENTIFIED BY 'k3strova'; "
                                      "GRANT ALL ON logtest.* TO 'kestrova'@'127.0.0.1';")},
                      output)) {
            fError = QStringLiteral("cannot create the test database: ") + output;
            return;
        }
        // Set only after the last step, so a server that runs without its test database does not
        // count as available.
        fStarted = true;
    }

    ~TTestMariaDBServer()
    {
        // Asks the process and not fStarted, because a setup that failed after the launch leaves a
        // running server that must be stopped too.
        if (fProcess.state() == QProcess::NotRunning)
            return;
        // Asks for an orderly shutdown and allows 15 s for it before killing. Either way the
        // server should be gone before fFolder deletes its data.
        fProcess.terminate();
        if (!fProcess.waitForFinished(15000)) {
            fProcess.kill();
            fProcess.waitForFinished(5000);
        }
    }

    bool Available() const { return fStarted; }
    bool MissingBinaries() const { return fMissing; }
    QString Error() const { return fError; }
    int Port() const { return fPort; }
    // Of the database "logtest", user "kestrova" over TCP.
    QString ConnectionString() const
    {
        // User, password and database must match the statements the constructor runs.
        return QStringLiteral("DriverID=MySQL;Server=127.0.0.1;Port=%1;Database=logtest;User_Name=kestrova;Password=k3strova")
            .arg(fPort);
    }

private:
    QTemporaryDir fFolder;
    QString fSocket;
    // Declared after fFolder, so it is destroyed before the folder is removed.
    QProcess fProcess;
    QString fError;
    bool fMissing = false;
    bool fStarted = false;
    int fPort = 0;
};
