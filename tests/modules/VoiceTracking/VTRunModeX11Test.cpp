// The "vt" run mode as a speaker starts it, on a test X server: the program
// itself (kestrova -mode vt show.kvp) on the no-audio device, its recorder
// driven with xdotool's keys through RECORD START, RECORD STOP and SAVE. The
// result beside the given file is read back by the program's own reader.

#include "VTTestSupport.h"

// Built where the program is built beside the tests (not under the thread
// sanitizer, which checks this binary's own threads).
#ifdef KESTROVA_EXECUTABLE

#include "Foundation/FileTools.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "app/RunModeX11Support.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace X11DragTest;

namespace {

class VTRunModeX11Test : public VTTestBase
{
protected:
    void SetUp() override
    {
        VTTestBase::SetUp();
        for (const char* tool : {"Xvfb", "xdotool", "openbox", "sox"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << tool << " is needed";
        fDisplay = StartXvfb(fServer);
        ASSERT_FALSE(fDisplay.isEmpty());
        fOldDisplay = qgetenv("DISPLAY");
        qputenv("DISPLAY", fDisplay.toLatin1());
        const QString failure = RunModeX11::StartWindowManager(fWindowManager, fDisplay);
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        ASSERT_TRUE(QDir(fRoot.path()).mkpath(QStringLiteral("config")));
    }

    void TearDown() override
    {
        fPrograms.StopAll();
        for (QProcess* process : {&fWindowManager, &fServer})
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(10000))
                    process->kill();
                process->waitForFinished();
            }
        if (!fDisplay.isEmpty())
            qputenv("DISPLAY", fOldDisplay);
        VTTestBase::TearDown();
    }

    QProcess* StartMode(const QStringList& iArguments)
    {
        return fPrograms.Start(fDisplay, fRuntime.path(),
                               QStringList{QStringLiteral("-mode"), QStringLiteral("vt"), QStringLiteral("-rootfolder"),
                                           fRoot.path()} +
                                   iArguments);
    }

    // Waits for the program's end; its exit code, -1 when it does not end.
    static int ExitCode(QProcess* iProgram)
    {
        if (!iProgram->waitForFinished(120000) && iProgram->state() != QProcess::NotRunning)
            return -1;
        return iProgram->exitStatus() == QProcess::NormalExit ? iProgram->exitCode() : -1;
    }

    QTemporaryDir fRoot;
    QTemporaryDir fRuntime;
    QProcess fServer;
    QProcess fWindowManager;
    QString fDisplay;
    QByteArray fOldDisplay;
    RunModeX11::TRunModePrograms fPrograms;
};

TEST_F(VTRunModeX11Test, RecordStopAndSaveWriteTheVoiceTrackBesideTheGivenFile)
{
    QString items;
    for (const auto& [title, seconds] : {std::pair{"Song A", 12}, std::pair{"Song B", 8}}) {
        const QString file = MakeTone(QString::fromLatin1(title).replace(u' ', u'_') + QStringLiteral(".wav"), seconds, 440, -12);
        items += QStringLiteral("<PlaylistItem Class=\"File\"><Title>%1</Title><Filename>%2</Filename>"
                                "<Duration>%3</Duration></PlaylistItem>")
                     .arg(QString::fromLatin1(title), file)
                     .arg(seconds);
    }
    const QString show = QDir(fRoot.path()).filePath(QStringLiteral("show.kvp"));
    const QByteArray given = (QStringLiteral("<?xml version=\"1.0\"?>\n<Playlist>") + items + QStringLiteral("</Playlist>")).toUtf8();
    WriteFileBytes(show, given);

    QProcess* program = StartMode({show});
    const QStringList windows = RunModeX11::FindWindows(QStringLiteral("Voice Track Recorder$"), 120000);
    ASSERT_FALSE(windows.isEmpty()) << program->readAll().toStdString();
    const QString name = XDoToolOutput({QStringLiteral("getwindowname"), windows.first()});
    RunExternal(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), windows.first()});
    ASSERT_TRUE(WaitForFocus(name)) << name.toStdString();
    // The keyboard starts on RECORD START and follows the steps: Space
    // presses RECORD START, RECORD STOP, then SAVE (one take: no question).
    for (int press = 0; press < 3; ++press)
        RunExternal(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("space")});
    EXPECT_EQ(ExitCode(program), 1) << "saved; the program said:\n" << program->readAll().toStdString();

    EXPECT_EQ(ReadFileBytes(show), given) << "the given file is never written";
    const TRef<IPlaylist> saved = fFactory->CreatePlaylistFromFile(show + QStringLiteral("-vt.kvp"));
    ASSERT_EQ(saved->GetCount(), 3);
    EXPECT_EQ(saved->GetItem(0)->GetTitle(), QStringLiteral("Song A"));
    EXPECT_GT(saved->GetItem(0)->GetCuePosition(ptStartNext), 0.0) << "A hands over where the recording started";
    EXPECT_EQ(saved->GetItem(1)->GetItemType(), pitVoice);
    EXPECT_EQ(saved->GetItem(2)->GetTitle(), QStringLiteral("Song B"));
    const TRef<IFilePlaylistItem> voice = Query<IFilePlaylistItem>(saved->GetItem(1));
    ASSERT_TRUE(voice);
    EXPECT_TRUE(QFileInfo(voice->GetFilename()).fileName().startsWith(QStringLiteral("VoiceTrack-{")))
        << voice->GetFilename().toStdString();
    EXPECT_TRUE(QFileInfo::exists(voice->GetFilename()));
}

TEST_F(VTRunModeX11Test, AWrongArgumentCountShowsTheUsage)
{
    QProcess* program = StartMode({});
    QString output;
    QDeadlineTimer deadline(120000);
    while (!output.contains(QStringLiteral("Usage: -mode vt <playlist filename>")) && !deadline.hasExpired() &&
           program->state() != QProcess::NotRunning) {
        program->waitForReadyRead(100);
        output += QString::fromUtf8(program->readAll());
    }
    ASSERT_TRUE(output.contains(QStringLiteral("Usage: -mode vt <playlist filename>"))) << output.toStdString();
    // The same text in a message box, closed with Return.
    ASSERT_TRUE(AnswerQuestion(QStringLiteral("Return")));
    EXPECT_EQ(ExitCode(program), 0);
    EXPECT_TRUE(QDir(fRoot.path()).entryList({QStringLiteral("*-vt.kvp")}, QDir::Files).isEmpty());
}

} // namespace

#endif
