/*
 * Runs a real icecast2 on a loopback port, feeds its mounts with ffmpeg test tones and queries it
 * over plain HTTP. Start writes a configuration into a temporary folder, launches the server and
 * polls its status page; StartSource then launches an ffmpeg process for a mount and polls the
 * admin mount list until it shows up. Everything blocks with explicit waits, so no event loop is
 * needed. The port, the passwords and the folder are shared by the configuration, the sources and
 * the requests, so Start has to succeed before a source or a query can. Failed starts leave their
 * reason in fLastError.
 */
#include "Support/IcecastServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDevice>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QUuid>

#include <functional>

#include <unistd.h>

namespace {

// iPair: the port after it is free as well (Shoutcast sources use it).
quint16 FreePort(bool iPair)
{
    // Listening on port 0 lets the kernel choose. The probe closes on return, so the port is free
    // but not reserved, which is why Start tries more than once. Zero means none was found.
    for (int attempt = 0; attempt < 20; ++attempt) {
        QTcpServer probe;
        if (!probe.listen(QHostAddress(QHostAddress::LocalHost), 0))
            return 0;
        const quint16 port = probe.serverPort();
        if (!iPair)
            return port;
        QTcpServer next;
        // The first probe is still listening here, so both ports are free at the same moment. The
        // range check matters: 65535 + 1 would wrap to 0 in a quint16, and listening on 0 succeeds
        // on some unrelated port.
        if (port < 65535 && next.listen(QHostAddress(QHostAddress::LocalHost), quint16(port + 1)))
            return port;
    }
    return 0;
}

// Kills rather than asks, then waits up to five seconds so that the process has ended, and its
// port is released, before the caller goes on or deletes the QProcess.
void StopProcess(QProcess& ioProcess)
{
    if (ioProcess.state() == QProcess::NotRunning)
        return;
    ioProcess.kill();
    ioProcess.waitForFinished(5000);
}

// Encodes the reserved characters as well, so a value cannot break up the query: "/live" becomes
// "%2Flive" and "A & B" becomes "A%20%26%20B".
QString PercentEncoded(const QString& iText)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(iText));
}

} // namespace

// Id128 gives 32 hex digits without braces or dashes, so the passwords can go into the XML and the
// ffmpeg URL unescaped. They are made once per object and survive a Restart.
TIcecastServer::TIcecastServer()
    : fSourcePassword(QStringLiteral("source-") + QUuid::createUuid().toString(QUuid::Id128))
    , fAdminPassword(QStringLiteral("admin-") + QUuid::createUuid().toString(QUuid::Id128))
{
}

TIcecastServer::~TIcecastServer()
{
    // keys() returns a copy of the list, so StopSource may remove entries from fSources during the
    // loop.
    for (const QString& mount : fSources.keys())
        StopSource(mount);
    Stop();
}

// Both programs must be on the search path: icecast2 to serve and ffmpeg to feed it.
bool TIcecastServer::IsAvailable()
{
    return !QStandardPaths::findExecutable(QStringLiteral("icecast2")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty();
}

QString TIcecastServer::URL(const QString& iMount) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(fPort).arg(iMount);
}

// Checks every 50 ms and once more after the deadline, so a condition that came true during the
// last sleep still counts. A time-out of 0 gives exactly one check. The condition's own run time
// can carry the wait past the limit.
bool TIcecastServer::WaitFor(const std::function<bool()>& iCondition, int iTimeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < iTimeoutMs) {
        if (iCondition())
            return true;
        QThread::msleep(50);
    }
    return iCondition();
}

// Returns the path of the written file, or an empty string when it cannot be written, which Start
// treats as a failure. fPort and fShoutcastMount must be set before the call.
QString TIcecastServer::WriteConfig()
{
    const QString root = fFolder->path();
    QDir().mkpath(root + QStringLiteral("/log"));
    // The server runs as "nobody" when started by root: it must reach its
    // folder and write its logs.
    QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                    | QFileDevice::ReadOther | QFileDevice::ExeOther | QFileDevice::ReadGroup
                                    | QFileDevice::ExeGroup);
    // QFileDevice keeps one hex digit for each of owner, user, group and others, so 0x7777 is
    // read, write and execute for all four.
    QFile::setPermissions(root + QStringLiteral("/log"), QFileDevice::Permissions(0x7777));
    // Only a process started as root can change to another user, so the element is left out
    // otherwise.
    const bool runsAsRoot = geteuid() == 0;
    const QString changeOwner = runsAsRoot ? QStringLiteral("<changeowner><user>nobody</user><group>nogroup</group>"
                                                           "</changeowner>")
                                          : QString();
    // The arg calls fill the lowest numbers still open: the passwords take %1 and %2, the port %3,
    // then the folder, the owner change and the Shoutcast mount %4 to %6. Renumbering a
    // placeholder means reordering these calls. Unused options become empty text.
    const QString config = QStringLiteral(R"(<icecast>
  <location>Test</location>
  <admin>test@localhost</admin>
  <limits>
    <clients>100</clients>
    <sources>10</sources>
    <queue-size>524288</queue-size>
    <client-timeout>30</client-timeout>
    <header-timeout>15</header-timeout>
    <source-timeout>3</source-timeout>
    <burst-size>65535</burst-size>
  </limits>
  <authentication>
    <source-password>%1</source-password>
    <relay-password>%1</relay-password>
    <admin-user>admin</admin-user>
    <admin-password>%2</admin-password>
  </authentication>
  <hostname>127.0.0.1</hostname>
  <listen-socket>
    <port>%3</port>
    <bind-address>127.0.0.1</bind-address>
    %6
  </listen-socket>
  <fileserve>1</fileserve>
  <paths>
    <basedir>/usr/share/icecast2</basedir>
    <logdir>%4/log</logdir>
    <webroot>/usr/share/icecast2/web</webroot>
    <adminroot>/usr/share/icecast2/admin</adminroot>
  </paths>
  <logging>
    <accesslog>access.log</accesslog>
    <errorlog>error.log</errorlog>
    <loglevel>3</loglevel>
  </logging>
  <security>
    <chroot>0</chroot>
    %5
  </security>
</icecast>
)")
                               .arg(SourcePassword(), AdminPassword())
                               .arg(fPort)
                               .arg(root, changeOwner,
                                    fShoutcastMount.isEmpty()
                                        ? QString()
                                        : QStringLiteral("<shoutcast-mount>%1</shoutcast-mount>").arg(fShoutcastMount));
    const QString path = root + QStringLiteral("/icecast.xml");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(config.toUtf8()) < 0)
        return QString();
    file.close();
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther
                                    | QFileDevice::ReadGroup);
    return path;
}

// Makes a new temporary folder on each call, so the logs of an earlier run are gone after a
// Restart. Up to five launches are tried, each with its own configuration and process.
bool TIcecastServer::Start()
{
    fFolder = std::make_unique<QTemporaryDir>();
    if (!fFolder->isValid()) {
        fLastError = QStringLiteral("no temporary folder");
        return false;
    }
    for (int attempt = 0; attempt < 5; ++attempt) {
        // A fixed port, set by Restart, is kept for all five attempts; otherwise each attempt
        // picks a new one. A Shoutcast mount also needs the port after it.
        fPort = fFixedPort != 0 ? fFixedPort : FreePort(!fShoutcastMount.isEmpty());
        const QString config = WriteConfig();
        if (fPort == 0 || config.isEmpty()) {
            fLastError = QStringLiteral("no port or configuration");
            return false;
        }
        fServer = std::make_unique<QProcess>();
        fServer->setProcessChannelMode(QProcess::MergedChannels);
        fServer->start(QStringLiteral("icecast2"), {QStringLiteral("-c"), config});
        if (!fServer->waitForStarted(5000)) {
            fLastError = QStringLiteral("icecast2 does not start");
            return false;
        }
        // Without an event loop only a wait notices that the server ended
        // (its port taken, say).
        int status = 0;
        // The wait ends either with status 200 or because the server has exited, so the status is
        // tested again to tell the two apart.
        if (WaitFor(
                [&] {
                    Get(QStringLiteral("/status-json.xsl"), false, &status);
                    return status == 200 || fServer->state() == QProcess::NotRunning
                        || fServer->waitForFinished(0);
                },
                10000)
            && status == 200)
            return true;
        // Gives a server that is ending a moment to finish, so its last output is in the error
        // text. One that still runs but never answered is killed below, before the next attempt
        // replaces fServer.
        fServer->waitForFinished(100);
        fLastError = QString::fromLocal8Bit(fServer->readAll());
        StopProcess(*fServer);
        // Another program may have taken the port meanwhile: try another.
    }
    return false;
}

// Keeps the port, so URLs handed out earlier still point at the server. The fixed port is cleared
// whatever the result, and a later plain Start chooses freely again. Sources are not started again
// here.
bool TIcecastServer::Restart()
{
    fFixedPort = fPort;
    Stop();
    const bool started = Start();
    fFixedPort = 0;
    return started;
}

// fPort and the folder stay as they are, so Restart can reuse the port.
void TIcecastServer::Stop()
{
    if (fServer)
        StopProcess(*fServer);
    fServer.reset();
}

// Reports the state QProcess last noticed. Without an event loop an exit may not show yet, so
// callers that need certainty also call waitForFinished(0).
bool TIcecastServer::IsRunning() const
{
    return fServer && fServer->state() == QProcess::Running;
}

bool TIcecastServer::StartSource(const QString& iMount, int iFrequency, int iSampleRate)
{
    // icecast2 now and then dies of a segmentation fault soon after it
    // started on a busy machine: it is started again on its port.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (TryStartSource(iMount, iFrequency, iSampleRate))
            return true;
        // With the server still up, the failure lies with the source itself and a restart would
        // not help.
        if (IsRunning() && !fServer->waitForFinished(0))
            return false;
        // Saved because Start, called through Restart, overwrites fLastError.
        const QString error = fLastError;
        if (!Restart()) {
            fLastError = error + QStringLiteral("; no restart: ") + fLastError;
            return false;
        }
    }
    return false;
}

bool TIcecastServer::TryStartSource(const QString& iMount, int iFrequency, int iSampleRate)
{
    // Frees a previous source of this mount first. Otherwise the insert below would overwrite its
    // pointer and leave that process running with no owner.
    StopSource(iMount);
    auto* process = new QProcess;
    process->setProcessChannelMode(QProcess::MergedChannels);
    // The mount follows the port directly, so it must begin with a slash: port 8000 and "/live"
    // end the URL in ":8000/live".
    const QString target =
        QStringLiteral("icecast://source:%1@127.0.0.1:%2%3").arg(SourcePassword()).arg(fPort).arg(iMount);
    // The -re option paces the generated tone at its real speed; without it ffmpeg would encode
    // the endless input as fast as it could.
    process->start(QStringLiteral("ffmpeg"),
                   {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                    QStringLiteral("-re"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                    QStringLiteral("sine=frequency=%1:sample_rate=%2").arg(iFrequency).arg(iSampleRate),
                    QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-c:a"), QStringLiteral("libmp3lame"),
                    QStringLiteral("-b:a"), QStringLiteral("128k"), QStringLiteral("-content_type"),
                    QStringLiteral("audio/mpeg"), QStringLiteral("-f"), QStringLiteral("mp3"), target});
    // Registered before the start is checked, so a process that fails is still owned and is freed
    // by the next StopSource for the mount or by the destructor.
    fSources.insert(iMount, process);
    if (!process->waitForStarted(5000)) {
        fLastError = QStringLiteral("ffmpeg does not start");
        return false;
    }
    // One answer that shows the mount is enough: asking again could meet a
    // server too busy to answer in time and fail a source that is there.
    bool mounted = false;
    WaitFor(
        [&] {
            mounted = HasMount(iMount);
            // Without an event loop only a wait notices that ffmpeg ended.
            return mounted || process->state() == QProcess::NotRunning || process->waitForFinished(0);
        },
        10000);
    if (mounted)
        return true;
    // Lets an ffmpeg that is ending finish, so that its error output can be read into the message.
    process->waitForFinished(100);
    fLastError = QStringLiteral("mount %1 not listed: %2").arg(iMount, QString::fromLocal8Bit(process->readAll()));
    if (!fServer || fServer->state() == QProcess::NotRunning || fServer->waitForFinished(0))
        fLastError += QStringLiteral("; the server ended (%1 %2): %3")
                          .arg(fServer && fServer->exitStatus() == QProcess::CrashExit ? QStringLiteral("crash")
                                                                                      : QStringLiteral("exit"))
                          .arg(fServer ? fServer->exitCode() : -1)
                          .arg(fServer ? QString::fromLocal8Bit(fServer->readAll()) : QString());
    // Only the last 2000 bytes of the log are added, where the lines about the failure are
    // likeliest to be.
    QFile errorLog(fFolder ? fFolder->path() + QStringLiteral("/log/error.log") : QString());
    if (fFolder && errorLog.open(QIODevice::ReadOnly))
        fLastError += QStringLiteral("; server log: ") + QString::fromLocal8Bit(errorLog.readAll().right(2000));
    return false;
}

void TIcecastServer::StopSource(const QString& iMount)
{
    // take removes the entry and returns it, or null for an unknown mount, so stopping a mount
    // twice does nothing the second time.
    QProcess* process = fSources.take(iMount);
    if (!process)
        return;
    StopProcess(*process);
    delete process;
}

// The charset parameter tells the server that the encoded title bytes are UTF-8. True means only
// that the request was answered with 200.
bool TIcecastServer::SetTitle(const QString& iMount, const QString& iTitle)
{
    int status = 0;
    Get(QStringLiteral("/admin/metadata?mount=%1&mode=updinfo&charset=UTF-8&song=%2")
            .arg(PercentEncoded(iMount), PercentEncoded(iTitle)),
        true, &status);
    return status == 200;
}

// Returns -1 when the request fails or the answer has no count, so 0 really means a mount without
// listeners.
int TIcecastServer::ListenerCount(const QString& iMount)
{
    int status = 0;
    const QByteArray body =
        Get(QStringLiteral("/admin/listclients?mount=%1").arg(PercentEncoded(iMount)), true, &status);
    if (status != 200)
        return -1;
    static const QRegularExpression cListeners(QStringLiteral("<Listeners>(\\d+)</Listeners>"));
    const QRegularExpressionMatch match = cListeners.match(QString::fromUtf8(body));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

bool TIcecastServer::HasMount(const QString& iMount)
{
    int status = 0;
    const QByteArray body = Get(QStringLiteral("/admin/listmounts"), true, &status);
    // The closing quote is part of the search, so "/live" does not match a mount called "/live2".
    // False can also mean that the server did not answer.
    return status == 200 && body.contains(QStringLiteral("mount=\"%1\"").arg(iMount).toUtf8());
}

// Sends one HTTP/1.0 request on its own connection, which the server closes when done, so the body
// needs no length or chunk handling. The path goes out as given and must be encoded already. A
// failed request returns an empty body and leaves the status at 0.
QByteArray TIcecastServer::Get(const QString& iPathAndQuery, bool iAdmin, int* oStatus)
{
    if (oStatus)
        *oStatus = 0;
    QTcpSocket socket;
    socket.connectToHost(QHostAddress(QHostAddress::LocalHost), fPort);
    if (!socket.waitForConnected(2000))
        return {};
    QByteArray request = "GET " + iPathAndQuery.toUtf8() + " HTTP/1.0\r\nHost: 127.0.0.1\r\n";
    if (iAdmin)
        request += "Authorization: Basic " + ("admin:" + AdminPassword().toUtf8()).toBase64() + "\r\n";
    request += "\r\n";
    socket.write(request);
    socket.waitForBytesWritten(2000);
    QByteArray response;
    QElapsedTimer timer;
    timer.start();
    // Reads in waits of at most 500 ms until the server closes or about five seconds have passed;
    // after a time-out, whatever has arrived is still parsed.
    while (socket.state() == QAbstractSocket::ConnectedState && timer.elapsed() < 5000) {
        if (socket.waitForReadyRead(500))
            response += socket.readAll();
    }
    // Data can still sit in the socket's buffer once the connection has closed and the loop has
    // ended.
    response += socket.readAll();
    const qsizetype headerEnd = response.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return {};
    static const QRegularExpression cStatus(QStringLiteral("^HTTP/1\\.[01] (\\d{3})"));
    const QRegularExpressionMatch match = cStatus.match(QString::fromLatin1(response.left(headerEnd)));
    // "HTTP/1.0 200 OK" gives 200; a head that does not match leaves the 0 set at the top.
    if (oStatus && match.hasMatch())
        *oStatus = match.captured(1).toInt();
    // Skips the four bytes of the blank line that ends the head.
    return response.mid(headerEnd + 4);
}
