#pragma once

// Sound servers started by the tests themselves, each in a private temporary
// folder: a PulseAudio daemon with null sinks, a JACK server on its dummy
// driver. A test that cannot start one skips with the reason.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

inline bool WaitUntil(const std::function<bool()>& iCondition, int iTimeoutMs = 10000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(iTimeoutMs);
    while (!iCondition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// A private PulseAudio daemon; PULSE_SERVER points at it while it lives.
class TPrivatePulseServer
{
public:
    // iModules: extra modules loaded at start ("module-null-sink sink_name=a").
    bool Start(const QStringList& iModules, QString& oError)
    {
        if (!fFolder.isValid()) {
            oError = QStringLiteral("no temporary folder");
            return false;
        }
        const QString root = fFolder.path();
        QProcess::execute(QStringLiteral("mkdir"), {QStringLiteral("-p"), root + QStringLiteral("/home"),
                                                    root + QStringLiteral("/run")});
        QProcess::execute(QStringLiteral("chmod"), {QStringLiteral("700"), root + QStringLiteral("/run")});
        fSocket = root + QStringLiteral("/run/native");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/run"));
        env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), root + QStringLiteral("/run/pulse"));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        fProcess.setProcessEnvironment(env);
        fProcess.setProcessChannelMode(QProcess::MergedChannels);
        QStringList arguments{QStringLiteral("--daemonize=no"), QStringLiteral("--system=false"),
                              QStringLiteral("--exit-idle-time=-1"), QStringLiteral("-n"),
                              QStringLiteral("--disallow-exit"), QStringLiteral("--use-pid-file=false"),
                              QStringLiteral("--disable-shm"),
                              QStringLiteral("--load=module-native-protocol-unix socket=") + fSocket};
        for (const QString& module : iModules)
            arguments.append(QStringLiteral("--load=") + module);
        fArguments = arguments;
        return Launch(oError);
    }

    // Kills the daemon by its pid (no goodbye to its clients) and waits
    // until it is gone.
    void Kill()
    {
        if (fProcess.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(fProcess.processId()), SIGKILL);
        fProcess.waitForFinished(10000);
    }

    // Stops the daemon where it is (SIGSTOP) or lets it go on (SIGCONT):
    // it keeps its socket but answers nothing meanwhile.
    void Suspend(bool iSuspend)
    {
        if (fProcess.state() != QProcess::NotRunning)
            ::kill(pid_t(fProcess.processId()), iSuspend ? SIGSTOP : SIGCONT);
    }

    // Starts the daemon again on the same socket with the same modules.
    bool Restart(QString& oError)
    {
        Kill();
        return Launch(oError);
    }

private:
    bool Launch(QString& oError)
    {
        fProcess.start(QStringLiteral("pulseaudio"), fArguments);
        if (!fProcess.waitForStarted(5000)) {
            oError = QStringLiteral("pulseaudio does not start: ") + fProcess.errorString();
            return false;
        }
        qputenv("PULSE_SERVER", (QStringLiteral("unix:") + fSocket).toUtf8());
        if (!WaitUntil([&] { return Pactl({QStringLiteral("info")}) == 0; }, 10000)) {
            oError = QStringLiteral("pulseaudio does not answer: ") + QString::fromUtf8(fProcess.readAll());
            return false;
        }
        return true;
    }

public:
    ~TPrivatePulseServer()
    {
        qunsetenv("PULSE_SERVER");
        if (fProcess.state() != QProcess::NotRunning) {
            ::kill(pid_t(fProcess.processId()), SIGTERM);
            if (!fProcess.waitForFinished(5000))
                fProcess.kill();
            fProcess.waitForFinished(2000);
        }
    }

    // pactl against this server; its exit code.
    static int Pactl(const QStringList& iArguments, QString* oOutput = nullptr)
    {
        QProcess pactl;
        pactl.start(QStringLiteral("pactl"), iArguments);
        pactl.waitForFinished(10000);
        if (oOutput)
            *oOutput = QString::fromUtf8(pactl.readAllStandardOutput()).trimmed();
        return pactl.exitStatus() == QProcess::NormalExit ? pactl.exitCode() : -1;
    }

private:
    QTemporaryDir fFolder;
    QString fSocket;
    QStringList fArguments;
    QProcess fProcess;
};

// A private JACK server on the dummy driver; JACK_DEFAULT_SERVER names it
// while it lives. JACK servers share one registry in shared memory, and one
// starting or stopping beside another can make a client's open fail, so the
// tests' servers (run in parallel processes) take turns through a file lock.
class TPrivateJackServer
{
public:
    bool Start(int iPlayback, int iCapture, int iPeriod, QString& oError)
    {
        fTurn = ::open("/tmp/kestrova-jack-tests.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fTurn < 0 || ::flock(fTurn, LOCK_EX) != 0) {
            oError = QStringLiteral("the JACK tests' lock file cannot be taken");
            return false;
        }
        fName = QStringLiteral("kestrova%1").arg(QCoreApplicationPid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("JACK_NO_AUDIO_RESERVATION"), QStringLiteral("1"));
        fProcess.setProcessEnvironment(env);
        fProcess.setProcessChannelMode(QProcess::MergedChannels);
        fArguments = {QStringLiteral("--no-realtime"), QStringLiteral("-n"), fName, QStringLiteral("-d"),
                      QStringLiteral("dummy"), QStringLiteral("-r"), QStringLiteral("48000"), QStringLiteral("-p"),
                      QString::number(iPeriod), QStringLiteral("-P"), QString::number(iPlayback),
                      QStringLiteral("-C"), QString::number(iCapture)};
        return Launch(oError);
    }

    // Ends the server (SIGTERM: it shuts down and tells its clients) and
    // waits until it is gone.
    void Shutdown()
    {
        if (fProcess.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(fProcess.processId()), SIGTERM);
        if (!fProcess.waitForFinished(10000))
            fProcess.kill();
        fProcess.waitForFinished(5000);
    }

    // The same server again.
    bool Restart(QString& oError)
    {
        Shutdown();
        return Launch(oError);
    }

private:
    bool Launch(QString& oError)
    {
        fProcess.start(QStringLiteral("jackd"), fArguments);
        if (!fProcess.waitForStarted(5000)) {
            oError = QStringLiteral("jackd does not start: ") + fProcess.errorString();
            return false;
        }
        qputenv("JACK_DEFAULT_SERVER", fName.toUtf8());
        qputenv("JACK_NO_START_SERVER", "1");
        if (!WaitUntil([&] { return fProcess.state() != QProcess::Running || Ready(); }, 10000)
            || fProcess.state() != QProcess::Running) {
            oError = QStringLiteral("jackd does not run: ") + QString::fromUtf8(fProcess.readAll());
            return false;
        }
        return true;
    }

public:
    ~TPrivateJackServer()
    {
        qunsetenv("JACK_DEFAULT_SERVER");
        qunsetenv("JACK_NO_START_SERVER");
        if (fProcess.state() != QProcess::NotRunning) {
            ::kill(pid_t(fProcess.processId()), SIGTERM);
            if (!fProcess.waitForFinished(5000))
                fProcess.kill();
            fProcess.waitForFinished(2000);
        }
        if (fTurn >= 0)
            ::close(fTurn); // releases the lock
    }

private:
    static qint64 QCoreApplicationPid() { return qint64(::getpid()); }
    bool Ready()
    {
        fOutput += fProcess.readAll();
        // jackd prints the driver's start; a client can connect a moment later.
        QProcess probe;
        probe.start(QStringLiteral("jack_lsp"), {QStringLiteral("-s"), fName});
        probe.waitForFinished(5000);
        return probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0
            && probe.readAllStandardOutput().contains("system:playback_1");
    }

    QString fName;
    QStringList fArguments;
    QByteArray fOutput;
    QProcess fProcess;
    int fTurn = -1;
};
