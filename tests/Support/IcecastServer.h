#pragma once

// A real Icecast 2 server for tests, on 127.0.0.1 at a free port, with its
// configuration, logs and web files in a temporary folder; sources are fed
// by ffmpeg in real time (-re). As root the server drops to "nobody" (it
// refuses to run as root). Everything it started goes with the object.
//
//   TIcecastServer server;
//   ASSERT_TRUE(server.Start()) << server.LastError();
//   ASSERT_TRUE(server.StartSource("/live.mp3"));
//   server.SetTitle("/live.mp3", "Artist - Song");
//   server.ListenerCount("/live.mp3");

#include <QByteArray>
#include <QMap>
#include <QString>

#include <functional>
#include <memory>

class QProcess;
class QTemporaryDir;

class TIcecastServer
{
public:
    TIcecastServer();
    ~TIcecastServer();
    TIcecastServer(const TIcecastServer&) = delete;
    TIcecastServer& operator=(const TIcecastServer&) = delete;

    // Whether the icecast2 and ffmpeg programs are there.
    static bool IsAvailable();

    // Before Start: the listen socket also takes Shoutcast version 1
    // sources (on the port + 1) for iMount.
    void SetShoutcastMount(const QString& iMount) { fShoutcastMount = iMount; }
    // Starts the server and waits until it answers (at most 10 s).
    bool Start();
    void Stop();
    // Stops the server and starts it again on the same port.
    bool Restart();
    bool IsRunning() const;
    quint16 Port() const { return fPort; }
    // "http://127.0.0.1:<port><iMount>".
    QString URL(const QString& iMount) const;
    // Each server has passwords of its own: a test meeting another test's
    // server on its port (taken meanwhile) is refused instead of using it.
    QString SourcePassword() const { return fSourcePassword; }
    QString AdminPassword() const { return fAdminPassword; }
    // What went wrong last, with the server's or ffmpeg's output.
    QString LastError() const { return fLastError; }

    // Feeds iMount with an MP3 sine tone (ffmpeg -re) and waits until the
    // server lists the mount (at most 10 s); a server that died meanwhile
    // is started again on its port.
    bool StartSource(const QString& iMount, int iFrequency = 1000, int iSampleRate = 44100);
    // Kills the feed; the server then drops the mount and its listeners.
    void StopSource(const QString& iMount);
    // Sets the mount's in-band title (ICY "StreamTitle") through the admin interface.
    bool SetTitle(const QString& iMount, const QString& iTitle);
    // Listeners connected to iMount now; -1 when the server does not answer.
    int ListenerCount(const QString& iMount);
    // Whether the server lists iMount.
    bool HasMount(const QString& iMount);

    // One GET to the server (with the admin's login when iAdmin); the body,
    // empty on failure.
    QByteArray Get(const QString& iPathAndQuery, bool iAdmin, int* oStatus = nullptr);

private:
    bool TryStartSource(const QString& iMount, int iFrequency, int iSampleRate);
    bool WaitFor(const std::function<bool()>& iCondition, int iTimeoutMs);
    QString WriteConfig();

    std::unique_ptr<QTemporaryDir> fFolder;
    std::unique_ptr<QProcess> fServer;
    QMap<QString, QProcess*> fSources;
    quint16 fPort = 0;
    quint16 fFixedPort = 0;
    QString fShoutcastMount;
    QString fLastError;
    const QString fSourcePassword;
    const QString fAdminPassword;
};
