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

} // namespace RunModeX11
