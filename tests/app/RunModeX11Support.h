#pragma once

// What the tests of the run modes on a test X server share: finding windows
// by name with xdotool, and the kestrova programs they start.

#include "GUI/Support/X11DragTestSupport.h"

#include <QDeadlineTimer>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QThread>

#include <signal.h>

namespace RunModeX11 {

// The visible windows whose name matches iPattern, waiting up to iTimeout
// for one.
inline QStringList FindWindows(const QString& iPattern, int iTimeout = X11DragTest::cTimeout)
{
    QDeadlineTimer deadline(iTimeout);
    for (;;) {
        const QStringList found = X11DragTest::XDoToolOutput({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                              QStringLiteral("--name"), iPattern})
                                      .split(u'\n', Qt::SkipEmptyParts);
        if (!found.isEmpty() || deadline.hasExpired())
            return found;
        QThread::msleep(100);
    }
}

// The programs a test started: each on the test's X server with the test's
// own runtime folder, so the single-instance sockets of parallel runs never
// meet. They end with the set: SIGTERM first, then killed after 15 s.
class TRunModePrograms
{
public:
    TRunModePrograms() = default;
    TRunModePrograms(const TRunModePrograms&) = delete;
    TRunModePrograms& operator=(const TRunModePrograms&) = delete;
    ~TRunModePrograms() { StopAll(); }

    QProcess* Start(const QString& iDisplay, const QString& iRuntimeFolder, const QStringList& iArguments)
    {
        auto* program = new QProcess;
        fPrograms << program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), iDisplay);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), iRuntimeFolder);
        // Older configurations of the machine's user would be offered for migration first.
        environment.insert(QStringLiteral("XDG_DATA_HOME"), iRuntimeFolder + QStringLiteral("/xdg-data"));
        program->setProcessEnvironment(environment);
        program->setProcessChannelMode(QProcess::MergedChannels);
        program->start(QStringLiteral(KESTROVA_EXECUTABLE), iArguments);
        program->waitForStarted(10000);
        return program;
    }

    void StopAll()
    {
        for (QProcess* program : fPrograms) {
            if (program->state() != QProcess::NotRunning) {
                ::kill(static_cast<pid_t>(program->processId()), SIGTERM);
                if (!program->waitForFinished(15000)) {
                    program->kill();
                    program->waitForFinished();
                }
            }
            delete program;
        }
        fPrograms.clear();
    }

private:
    QList<QProcess*> fPrograms;
};

// Starts openbox on iDisplay and waits until it manages the screen. On a
// loaded machine openbox now and then gives up or hangs on a server still
// settling: such a one is stopped and started again. Empty once it runs,
// else what went wrong.
inline QString StartWindowManager(QProcess& ioProcess, const QString& iDisplay, int iTimeout = 90000)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), iDisplay);
    ioProcess.setProcessEnvironment(environment);
    ioProcess.setProcessChannelMode(QProcess::MergedChannels);
    const auto windowManagerRuns = [&] {
        QProcess check;
        check.setProcessEnvironment(environment);
        check.start(QStringLiteral(KESTROVA_X11_WINDOW_TOOL), {QStringLiteral("wm")});
        return check.waitForFinished(10000) && check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0;
    };
    const QDeadlineTimer deadline(iTimeout);
    QString output;
    int attempts = 0;
    while (!deadline.hasExpired()) {
        ++attempts;
        ioProcess.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        if (!ioProcess.waitForStarted(10000))
            return QStringLiteral("openbox did not start: ") + ioProcess.errorString();
        const QDeadlineTimer attempt(qMin<qint64>(20000, deadline.remainingTime()));
        while (ioProcess.state() == QProcess::Running && !attempt.hasExpired()) {
            if (windowManagerRuns())
                return {};
            QThread::msleep(100);
        }
        output += QString::fromUtf8(ioProcess.readAll());
        if (ioProcess.state() != QProcess::NotRunning) {
            ioProcess.kill();
            ioProcess.waitForFinished(10000);
        }
    }
    return QStringLiteral("no window manager on %1 after %2 attempts: %3").arg(iDisplay).arg(attempts).arg(output);
}

#ifdef KESTROVA_X11_WINDOW_TOOL
// The whole test screen as a PNG (the README's pictures are such grabs).
inline bool GrabScreen(const QString& iDisplay, const QString& iFile)
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), iDisplay);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    tool.setProcessEnvironment(environment);
    tool.start(QStringLiteral(KESTROVA_X11_WINDOW_TOOL), {QStringLiteral("grab"), iFile});
    return tool.waitForFinished(X11DragTest::cTimeout) && tool.exitStatus() == QProcess::NormalExit &&
           tool.exitCode() == 0;
}
#endif

} // namespace RunModeX11
