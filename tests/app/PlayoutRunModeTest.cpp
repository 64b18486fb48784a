// The playout run mode as a user starts it: the program itself on a
// temporary root folder, stopped by a signal or a text command.

#include "Foundation/FileTools.h"
#include "Playout/PlayoutMainWindow.h"
#include "Support/FreePort.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <thread>

namespace {

// A port nobody listens on at the moment.
// Without a display the run stays headless.
QProcessEnvironment HeadlessEnvironment()
{
    // Starts from the test's own environment, so a variable a test sets before the start, such as
    // XDG_RUNTIME_DIR, reaches the program too.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // Older configurations of the machine's user would be offered for migration first.
    static const QTemporaryDir data;
    // The folder is static: made at the first call, shared by the later runs of this test process
    // and kept until it ends, so it does not vanish under a running playout.
    environment.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
    return environment;
}

// Runs the program as a child process and collects what it prints. The order is Start,
// WaitForOutput, Signal, WaitForExit; the exit code and status mean something only after
// WaitForExit returned true.
class TPlayoutProcess
{
public:
    // iWithMode: "-mode playout"; without it the run mode of the highest priority.
    explicit TPlayoutProcess(const QString& iRootFolder, bool iWithMode = true)
    {
        fProcess.setProgram(QStringLiteral(KESTROVA_EXECUTABLE));
        // With the mode the command line becomes "-mode playout -rootfolder <folder>", without it
        // only the last two.
        QStringList arguments{QStringLiteral("-rootfolder"), iRootFolder};
        if (iWithMode)
            arguments = QStringList{QStringLiteral("-mode"), QStringLiteral("playout")} + arguments;
        fProcess.setArguments(arguments);
        // Errors and normal output arrive in one stream, so Output() shows both when a check
        // fails.
        fProcess.setProcessChannelMode(QProcess::MergedChannels);
        fProcess.setProcessEnvironment(HeadlessEnvironment());
    }
    ~TPlayoutProcess()
    {
        // A failed ASSERT leaves the test while the program still runs. It is killed here, before
        // the fixture removes the root folder.
        if (fProcess.state() != QProcess::NotRunning) {
            fProcess.kill();
            fProcess.waitForFinished(10000);
        }
    }

    // True says that the process exists, not that the playout is up; WaitForOutput(cRunning) tells
    // that.
    bool Start() { fProcess.start(); return fProcess.waitForStarted(10000); }
    // Until the output holds iText; false after 30 s or when the process ended first.
    bool WaitForOutput(const QString& iText)
    {
        // The steady clock keeps the limit right when the system time is changed.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // Searches all output since the start, so a text split over two reads is found and one
        // that came earlier returns at once. The search comes before the state check, so the last
        // output read still counts when the process has ended.
        while (!fOutput.contains(iText)) {
            if (std::chrono::steady_clock::now() > deadline || fProcess.state() == QProcess::NotRunning)
                return false;
            // No event loop runs in these tests, so this wait is what fetches the output. It is
            // short to let the deadline and the process state be checked again.
            fProcess.waitForReadyRead(100);
            fOutput += QString::fromUtf8(fProcess.readAll());
        }
        return true;
    }
    // Reads the remaining output even on a timeout, for the failure message. Call it once per run:
    // waitForFinished returns false for a process already known to have ended.
    bool WaitForExit(int iMilliseconds = 30000)
    {
        const bool finished = fProcess.waitForFinished(iMilliseconds);
        fOutput += QString::fromUtf8(fProcess.readAll());
        return finished;
    }
    // Needs a running process: processId() is 0 otherwise, and kill() with 0 addresses the test's
    // own process group.
    void Signal(int iSignal) const { ::kill(static_cast<pid_t>(fProcess.processId()), iSignal); }
    int ExitCode() const { return fProcess.exitCode(); }
    QProcess::ExitStatus ExitStatus() const { return fProcess.exitStatus(); }
    const QString& Output() const { return fOutput; }

private:
    QProcess fProcess;
    // Everything read so far. Reading removes it from the process, so this is the only copy.
    QString fOutput;
};

// Each test gets an empty root folder with a config folder in it. It writes the configuration
// first, then starts the program on the folder and follows it through its output and its log
// files.
class PlayoutRunModeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fRoot.isValid());
        ASSERT_TRUE(QDir().mkpath(fRoot.filePath(QStringLiteral("config"))));
    }
    // Only a TCP command server on a free port of this machine.
    quint16 ConfigureCommandServer()
    {
        // The port goes into the file and back to the caller, which needs it to connect. It must
        // be called before the program starts.
        const quint16 port = FreePort();
        WriteFileBytes(fRoot.filePath(QStringLiteral("config/remote.ini")),
                       QStringLiteral("[Remote0]\r\nType=TCPServer\r\nBindIP=127.0.0.1\r\nPort=%1\r\n").arg(port).toUtf8());
        return port;
    }
    // Joins all log files of the folder, read afresh at each call, so a caller need not know a
    // file's name. Before the program has made the Log folder the text is empty.
    QString LogText() const
    {
        QString text;
        const QDir folder(fRoot.filePath(QStringLiteral("Log")));
        for (const QString& name : folder.entryList({QStringLiteral("*.log")}, QDir::Files)) {
            QFile file(folder.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(file.readAll());
        }
        return text;
    }
    // Polls the files, not the process: a program that has ended still costs the full 60 s. Text
    // left by an earlier run on the same root folder counts as found.
    bool WaitForLog(const QString& iText) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!LogText().contains(iText)) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }

    QTemporaryDir fRoot;
};

// Only the start of the line, as the rest varies. "Kestrova playout is already running on " does
// not contain it, so a refused start cannot pass for a running one.
const QString cRunning = QStringLiteral("Kestrova playout running on ");

TEST_F(PlayoutRunModeTest, StartsHeadlessAndStopsCleanlyOnSIGTERM)
{
    ConfigureCommandServer();
    TPlayoutProcess playout(fRoot.path());
    ASSERT_TRUE(playout.Start());
    ASSERT_TRUE(playout.WaitForOutput(cRunning)) << playout.Output().toStdString();
    // The persistent daily system log.
    EXPECT_TRUE(WaitForLog(QStringLiteral("Starting Engine..."))) << LogText().toStdString();
    EXPECT_TRUE(WaitForLog(QStringLiteral("Playout running on")));

    // Sent after the running message, so the signal meets a playout that is up and not one still
    // starting.
    playout.Signal(SIGTERM);
    ASSERT_TRUE(playout.WaitForExit()) << playout.Output().toStdString();
    // A process that SIGTERM itself kills is reported as CrashExit. NormalExit with code 0
    // therefore shows that the program handled the signal and left by itself.
    EXPECT_EQ(playout.ExitStatus(), QProcess::NormalExit);
    EXPECT_EQ(playout.ExitCode(), 0) << playout.Output().toStdString();
    // The lock went with the process: a new start on the folder runs.
    TPlayoutProcess again(fRoot.path());
    ASSERT_TRUE(again.Start());
    ASSERT_TRUE(again.WaitForOutput(cRunning)) << again.Output().toStdString();
    // The second run also covers the other stop signal, SIGINT.
    again.Signal(SIGINT);
    ASSERT_TRUE(again.WaitForExit());
    EXPECT_EQ(again.ExitCode(), 0);
}

// Three tones made by sox in the first playlist's default content and a
// scheduled event a few seconds after the start that switches automation
// on and plays; the players play on the no-audio device.
TEST_F(PlayoutRunModeTest, PlaysAPlaylistOfTonesStartedByAnEventAndStopsOnSIGTERM)
{
    ConfigureCommandServer();
    QString items;
    // Tones 1 to 3 last a second each and sound at 440, 550 and 660 Hz (330 + 110 * tone).
    for (int tone = 1; tone <= 3; ++tone) {
        const QString file = fRoot.filePath(QStringLiteral("tone%1.wav").arg(tone));
        ASSERT_EQ(QProcess::execute(QStringLiteral("sox"), {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"),
                                                            QStringLiteral("-c"), QStringLiteral("2"), file,
                                                            QStringLiteral("synth"), QStringLiteral("1"),
                                                            QStringLiteral("sine"), QString::number(330 + 110 * tone)}),
                  0);
        items += QStringLiteral("<PlaylistItem Class=\"File\"><Title>Tone %1</Title><Filename>%2</Filename>"
                                "<Duration>1</Duration></PlaylistItem>")
                     .arg(tone)
                     .arg(file);
    }
    // The items stand in the file in the order of the loop, which is the order the log is checked
    // for below.
    WriteFileBytes(fRoot.filePath(QStringLiteral("config/default0.kvp")),
                   (QStringLiteral("<?xml version=\"1.0\"?>\n<Playlist>") + items + QStringLiteral("</Playlist>")).toUtf8());
    // Six seconds leave room for writing the files and starting the program. The event holds whole
    // seconds only: a start computed as 12:00:09.700 is written as second 9.
    const QDateTime start = QDateTime::currentDateTime().addSecs(6);
    const QString when = QStringLiteral("<Year>%1</Year><Month>%2</Month><Day>%3</Day><Hour>%4</Hour><Minute>%5</Minute>"
                                        "<Second>%6</Second>")
                             .arg(start.date().year())
                             .arg(start.date().month())
                             .arg(start.date().day())
                             .arg(start.time().hour())
                             .arg(start.time().minute())
                             .arg(start.time().second());
    // The description "Start" is the name that the log line "Executing event Start" is searched
    // for.
    WriteFileBytes(fRoot.filePath(QStringLiteral("config/events.kve")),
                   (QStringLiteral("<EventList><Event>") + when +
                    QStringLiteral("<Description>Start</Description><RunInAssist>true</RunInAssist><ActionList><Action Class=\"AutomationOn\"/>"
                                   "<Action Class=\"AutomationPlay\"/></ActionList></Event></EventList>"))
                       .toUtf8());

    TPlayoutProcess playout(fRoot.path());
    ASSERT_TRUE(playout.Start());
    ASSERT_TRUE(playout.WaitForOutput(cRunning)) << playout.Output().toStdString();
    // Once the time has passed the checks below would fail for a reason that has nothing to do
    // with the event, so the test stops here.
    ASSERT_LT(QDateTime::currentDateTime(), start) << "the start took too long for the event";
    EXPECT_TRUE(WaitForLog(QStringLiteral("Executing event Start"))) << LogText().toStdString();
    // Each item's start and stop in the system log, in playlist order.
    for (int tone = 1; tone <= 3; ++tone) {
        // The file's path tells the three items apart. When the last stop is logged, the starts
        // compared below are in the log as well.
        EXPECT_TRUE(WaitForLog(QStringLiteral("Stop: %1 (").arg(fRoot.filePath(QStringLiteral("tone%1.wav").arg(tone)))))
            << LogText().toStdString();
    }
    // One copy of the text for all three searches, so that the positions can be compared.
    const QString log = LogText();
    const qsizetype first = log.indexOf(QStringLiteral("Start: ") + fRoot.filePath(QStringLiteral("tone1.wav")));
    const qsizetype second = log.indexOf(QStringLiteral("Start: ") + fRoot.filePath(QStringLiteral("tone2.wav")));
    const qsizetype third = log.indexOf(QStringLiteral("Start: ") + fRoot.filePath(QStringLiteral("tone3.wav")));
    // A missing line gives -1. As first must be at least 0 and the others greater still, this also
    // proves that all three lines exist.
    EXPECT_TRUE(first >= 0 && first < second && second < third);

    playout.Signal(SIGTERM);
    ASSERT_TRUE(playout.WaitForExit()) << playout.Output().toStdString();
    EXPECT_EQ(playout.ExitStatus(), QProcess::NormalExit);
    EXPECT_EQ(playout.ExitCode(), 0) << playout.Output().toStdString();
    // The process has ended and writes no more, so one look at the log is enough.
    EXPECT_TRUE(LogText().contains(QStringLiteral("Playout stopped")));
}

TEST_F(PlayoutRunModeTest, TheQuitCommandEndsThePlayout)
{
    // This test keeps the port, because it talks to the command server itself.
    const quint16 port = ConfigureCommandServer();
    TPlayoutProcess playout(fRoot.path());
    ASSERT_TRUE(playout.Start());
    ASSERT_TRUE(playout.WaitForOutput(cRunning)) << playout.Output().toStdString();
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(client.waitForConnected(10000));
    client.write("QUIT\r\n");
    // write() only fills a buffer. Without an event loop this wait is what sends the command.
    ASSERT_TRUE(client.waitForBytesWritten(10000));
    ASSERT_TRUE(playout.WaitForExit()) << playout.Output().toStdString();
    EXPECT_EQ(playout.ExitCode(), 0);
}

// The first process keeps the root folder; the second must end by itself, with exit code 0,
// because being refused is not an error.
TEST_F(PlayoutRunModeTest, ASecondProcessOnTheSameRootFolderTellsTheFirstAndExits)
{
    ConfigureCommandServer();
    TPlayoutProcess first(fRoot.path());
    ASSERT_TRUE(first.Start());
    ASSERT_TRUE(first.WaitForOutput(cRunning)) << first.Output().toStdString();

    TPlayoutProcess second(fRoot.path());
    ASSERT_TRUE(second.Start());
    ASSERT_TRUE(second.WaitForExit()) << second.Output().toStdString();
    EXPECT_EQ(second.ExitCode(), 0);
    EXPECT_TRUE(second.Output().contains(QStringLiteral("Kestrova playout is already running on ")))
        << second.Output().toStdString();
    EXPECT_FALSE(second.Output().contains(cRunning));
    // The running playout logs this line when it is sent the raise request, as the socket test
    // below shows, so it proves that the second process reached the first.
    EXPECT_TRUE(WaitForLog(QStringLiteral("Another playout process on this root folder was refused")));

    // Another root folder starts normally beside it.
    QTemporaryDir otherRoot;
    ASSERT_TRUE(otherRoot.isValid());
    ASSERT_TRUE(QDir().mkpath(otherRoot.filePath(QStringLiteral("config"))));
    // This remote.ini names no remote. Without the file the folder would be a fresh one and get
    // the network remotes, as the next test shows.
    WriteFileBytes(otherRoot.filePath(QStringLiteral("config/remote.ini")), "[Other]\r\n");
    TPlayoutProcess other(otherRoot.path());
    ASSERT_TRUE(other.Start());
    ASSERT_TRUE(other.WaitForOutput(cRunning)) << other.Output().toStdString();
    other.Signal(SIGTERM);
    first.Signal(SIGTERM);
    ASSERT_TRUE(other.WaitForExit());
    ASSERT_TRUE(first.WaitForExit());
    EXPECT_EQ(first.ExitCode(), 0);
}

// ConfigureCommandServer is left out on purpose: a root folder without a remote.ini is what makes
// it fresh.
TEST_F(PlayoutRunModeTest, AFreshRootFolderGetsTheNetworkRemotesOnThisMachineOnly)
{
    TPlayoutProcess playout(fRoot.path());
    ASSERT_TRUE(playout.Start());
    ASSERT_TRUE(playout.WaitForOutput(cRunning)) << playout.Output().toStdString();
    playout.Signal(SIGTERM);
    ASSERT_TRUE(playout.WaitForExit());
    EXPECT_EQ(playout.ExitCode(), 0);
    // Written by the end at the latest.
    const QString remotes = QString::fromUtf8(ReadFileBytes(fRoot.filePath(QStringLiteral("config/remote.ini"))));
    EXPECT_TRUE(remotes.contains(QStringLiteral("Type=TCPServer"))) << remotes.toStdString();
    EXPECT_TRUE(remotes.contains(QStringLiteral("Type=REST"))) << remotes.toStdString();
    // Two remotes and two loopback addresses: one each for TCPServer and REST.
    EXPECT_EQ(remotes.count(QStringLiteral("BindIP=127.0.0.1")), 2) << remotes.toStdString();
}

TEST_F(PlayoutRunModeTest, WithoutAModeThePlayoutRuns)
{
    ConfigureCommandServer();
    // Passing false drops "-mode playout", so the program has to choose the mode.
    TPlayoutProcess playout(fRoot.path(), false);
    ASSERT_TRUE(playout.Start());
    ASSERT_TRUE(playout.WaitForOutput(cRunning)) << playout.Output().toStdString();
    playout.Signal(SIGTERM);
    ASSERT_TRUE(playout.WaitForExit());
    EXPECT_EQ(playout.ExitCode(), 0);
}

// Mode names are case-sensitive: "playout" exists, "Playout" does not. The test uses QProcess
// directly because TPlayoutProcess can pass only the valid name.
TEST_F(PlayoutRunModeTest, AnUnknownModeEndsWithTheModeMessage)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setProcessEnvironment(HeadlessEnvironment());
    process.start(QStringLiteral(KESTROVA_EXECUTABLE),
                  {QStringLiteral("-mode"), QStringLiteral("Playout"), QStringLiteral("-rootfolder"), fRoot.path()});
    // The program must end without a signal, and with 1, unlike the 0 of a refused second start.
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_TRUE(process.readAll().contains("Mode \"Playout\" is not available in this version or edition."));
}

TEST_F(PlayoutRunModeTest, ACrashLeavesABugReportWithABacktrace)
{
    ConfigureCommandServer();
    TPlayoutProcess playout(fRoot.path());
    ASSERT_TRUE(playout.Start());
    ASSERT_TRUE(playout.WaitForOutput(cRunning)) << playout.Output().toStdString();
    playout.Signal(SIGSEGV);
    ASSERT_TRUE(playout.WaitForExit());
    // The report must not hide the crash: after writing it the process still has to die of a
    // signal, which QProcess reports as CrashExit.
    EXPECT_EQ(playout.ExitStatus(), QProcess::CrashExit);
    const QString report = QString::fromUtf8(ReadFileBytes(fRoot.filePath(QStringLiteral("bugreport.txt"))));
    EXPECT_TRUE(report.contains(QStringLiteral("Exception: SIGSEGV"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("ProgramVersion: v"))) << report.toStdString();
    const qsizetype backtrace = report.indexOf(QStringLiteral("Backtrace:\n"));
    ASSERT_GE(backtrace, 0) << report.toStdString();
    // Cuts out the text from "Backtrace:" up to the "[audio]" section and splits it into its
    // non-empty lines. The heading is one of them, so 4 lines mean at least three frames.
    const QStringList frames = report.mid(backtrace).section(QStringLiteral("\n[audio]"), 0, 0).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_GE(frames.size(), 4) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("[audio]\nPlayback Assignment:"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("[filemanager]"))) << report.toStdString();
    EXPECT_TRUE(QFile(fRoot.filePath(QStringLiteral("bugreport.txt"))).permissions().testFlag(QFileDevice::ReadOwner));
    EXPECT_FALSE(QFile(fRoot.filePath(QStringLiteral("bugreport.txt"))).permissions().testFlag(QFileDevice::ReadOther))
        << "the report is the user's only";
}

// Sends requests straight to the local socket that a second start uses, and checks where the
// socket lies, who may open it and which request has an effect.
TEST_F(PlayoutRunModeTest, TheSingleInstanceSocketIsTheUsersAndTakesOnlyTheRaiseRequest)
{
    ConfigureCommandServer();
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    // The XDG base directory specification wants the runtime folder open to its owner only.
    QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    // Set before the socket path is computed and before the program starts, so that both use this
    // folder: the test through its own environment, the program through the copy it gets.
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    const QString socketPath = PlayoutSingleInstanceSocket(fRoot.path() + QStringLiteral("/"));
    TPlayoutProcess playout(fRoot.path());
    ASSERT_TRUE(playout.Start());
    ASSERT_TRUE(playout.WaitForOutput(cRunning)) << playout.Output().toStdString();
    // The program has its own copy of the environment and socketPath is already fixed, so the old
    // value can come back for the following tests.
    qputenv("XDG_RUNTIME_DIR", oldRuntime);

    EXPECT_TRUE(socketPath.startsWith(runtime.path() + QStringLiteral("/"))) << socketPath.toStdString();
    const QFileInfo socket(socketPath);
    ASSERT_TRUE(socket.exists()) << socketPath.toStdString();
    EXPECT_FALSE(socket.permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                                         QFileDevice::WriteOther))
        << "user-only";

    // Each request needs a new connection, since the server ends it after one. It may have done so
    // while the bytes were being sent; then waitForDisconnected would return false, which is why
    // the state is checked first.
    const auto send = [&](const QByteArray& iRequest) {
        QLocalSocket client;
        client.connectToServer(socketPath);
        ASSERT_TRUE(client.waitForConnected(10000));
        client.write(iRequest);
        ASSERT_TRUE(client.waitForBytesWritten(10000));
        // The server ends the connection after one request.
        EXPECT_TRUE(client.state() == QLocalSocket::UnconnectedState || client.waitForDisconnected(10000));
    };
    // The first three must have no effect. "raise" goes last: each send waits for the end of its
    // connection, so when the log line for "raise" appears the others have been dealt with and a
    // count of 1 is conclusive.
    send("QUIT\n");
    send("PLAYLIST 1 LOAD /etc/passwd\n");
    send("RESTORE\n");
    send("raise\n");
    EXPECT_TRUE(WaitForLog(QStringLiteral("Another playout process on this root folder was refused")));
    EXPECT_EQ(LogText().count(QStringLiteral("Another playout process on this root folder was refused")), 1)
        << "only the raise request is taken";
    // That the signal finds a playout to stop and the exit code is 0 shows that the QUIT sent to
    // this socket was not obeyed, unlike the one on the command server.
    playout.Signal(SIGTERM);
    ASSERT_TRUE(playout.WaitForExit());
    EXPECT_EQ(playout.ExitCode(), 0) << "no request ended the playout";
}

} // namespace
