// The two Nexus run modes as a user starts them, on a test X server: the
// program itself (kestrova -mode nexusimporter / nexuseditor) against the
// mock Nexus server, its dialogs answered with xdotool; a message shows in
// a box and on standard output.

#include "Classes/Config/IniFileConfiguration.h"
#include "GUI/Support/X11DragTestSupport.h"
#include "app/RunModeX11Support.h"
#include "Support/ExternalProcess.h"
#include "modules/Nexus/MockNexusServer.h"
#include "modules/Nexus/NexusRequests.h"

#include <QDir>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>

using namespace X11DragTest;

namespace {

QString XDo(const QStringList& iArgs) { return XDoToolOutput(iArgs); }

using RunModeX11::FindWindows;

// Brings the window whose whole title is iName to the front. The name is escaped and anchored, so
// "Nexus Editor" does not match a longer title that contains it. False when no such window came or
// it did not get the focus.
bool Focus(const QString& iName)
{
    const QStringList windows = FindWindows(u'^' + QRegularExpression::escape(iName) + u'$');
    if (windows.isEmpty())
        return false;
    // Activation asks the window manager, windowfocus sets the X input focus directly. With --sync
    // xdotool returns only after the change took place.
    XDo({QStringLiteral("windowactivate"), QStringLiteral("--sync"), windows.first()});
    XDo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), windows.first()});
    return WaitForFocus(iName);
}

// The key goes to whatever window holds the focus, so nothing is sent unless Focus succeeded. True
// means the key was sent, not that the window acted on it.
bool Press(const QString& iName, const QString& iKey)
{
    if (!Focus(iName))
        return false;
    RunExternal(QStringLiteral("xdotool"), {QStringLiteral("key"), iKey});
    return true;
}

// Closes the message box titled iName once it shows; false when none came.
bool CloseMessage(const QString& iName)
{
    return Press(iName, QStringLiteral("Return"));
}

// Gives each test its own root folder, X server, window manager and mock server. A test calls
// Configure first, then Start, answers the windows by title, and compares what the server
// received.
class NexusRunModesX11Test : public testing::Test
{
protected:
    void SetUp() override
    {
        // Checked before any process starts, so a machine without one of the tools skips the test
        // instead of failing halfway.
        for (const char* tool : {"Xvfb", "xdotool", "python3", "sox", "openbox"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << tool << " is needed";
        REQUIRE_MOCK_NEXUS(fServer);
        // An empty display name means that the X server did not come up.
        fDisplay = StartXvfb(fXServer);
        ASSERT_FALSE(fDisplay.isEmpty());
        // xdotool, xclip and the window manager work on the test's display.
        fOldDisplay = qgetenv("DISPLAY");
        qputenv("DISPLAY", fDisplay.toLatin1());
        // Focus needs the window manager running on the display.
        ASSERT_EQ(RunModeX11::StartWindowManager(fWindowManager, fDisplay), QString());
        ASSERT_TRUE(QDir(fRoot.path()).mkpath(QStringLiteral("config")));
        ASSERT_TRUE(QDir(fRoot.path()).mkpath(QStringLiteral("audio/sub")));
        // Three one-second tones. The server's scenario below already holds sub/known.wav, which
        // leaves one.wav and two.wav for the importer.
        for (const char* name : {"audio/one.wav", "audio/two.wav", "audio/sub/known.wav"}) {
            const TProcessResult sox = RunExternal(
                QStringLiteral("sox"), {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("8000"),
                                        fRoot.filePath(QString::fromLatin1(name)), QStringLiteral("synth"),
                                        QStringLiteral("1"), QStringLiteral("sine"), QStringLiteral("440")});
            ASSERT_EQ(sox.ExitCode, 0);
        }
        // Song 42 has an artist (field 102) and a title (103), song 7 only a file name (50),
        // relative to the audio folder. The numbers must agree with the fixed fields that
        // Configure writes.
        fServer.SetScenario({{"songs", QJsonObject{{"42", QJsonObject{{"fields", QJsonObject{{"102", "Artist"},
                                                                                                {"103", "Forty-two"}}}}},
                                                   {"7", QJsonObject{{"fields", QJsonObject{{"50", "sub/known.wav"}}}}}}}});
    }

    void TearDown() override
    {
        // The programs go first, then the window manager, and the X server they all draw on last.
        fPrograms.StopAll();
        for (QProcess* helper : {&fWindowManager, &fXServer})
            if (helper->state() != QProcess::NotRunning) {
                helper->terminate();
                // terminate() only asks. A helper that has not ended after 5 s is killed, and the
                // second wait collects it, so that no QProcess is destroyed while its process
                // runs.
                if (!helper->waitForFinished(5000)) {
                    helper->kill();
                    helper->waitForFinished();
                }
            }
    }

    // Connections FM1 (with the audio folder) and, when asked, FM2.
    void Configure(bool iTwo)
    {
        const TRef<TIniFileConfiguration> config =
            MakeRef<TIniFileConfiguration>(fRoot.filePath(QStringLiteral("config")));
        const QString category = QStringLiteral("MusicMaster");
        // Index 0 becomes section NexusBackend0 with the ID FM1, index 1 NexusBackend1 with FM2.
        // Both point to the same server and audio folder.
        for (int i = 0; i < (iTwo ? 2 : 1); ++i) {
            const QString section = QStringLiteral("NexusBackend%1").arg(i);
            config->WriteString(category, section, QStringLiteral("Type"), QStringLiteral("NexusBackend"));
            config->WriteString(category, section, QStringLiteral("URL"), fServer.URL());
            config->WriteString(category, section, QStringLiteral("Default_ID"), QStringLiteral("FM%1").arg(i + 1));
            config->WriteString(category, section, QStringLiteral("AudioPath"), fRoot.filePath(QStringLiteral("audio")));
            // Each pair gives one entry, for example Default_FixedField_Artist=102.
            for (const auto& [key, id] : {std::pair{"Artist", 102}, std::pair{"Title", 103}, std::pair{"ID", 101},
                                          std::pair{"Duration", 12}, std::pair{"Filename", 50}})
                config->WriteInteger(category, section, QStringLiteral("Default_FixedField_") + QString::fromLatin1(key), id);
        }
        // The settings must be on disk before Start, as the program reads them in a process of its
        // own.
        config->Flush();
    }

    QProcess* Start(const QString& iMode, const QStringList& iArguments)
    {
        // The test's arguments come last, so a list that ends in "-database" leaves that flag
        // without a value at the end of the command line.
        return fPrograms.Start(fDisplay, fRuntime.path(),
                               QStringList{QStringLiteral("-mode"), iMode, QStringLiteral("-rootfolder"), fRoot.path()} +
                                   iArguments);
    }

    static QString Output(QProcess* iProgram)
    {
        // Gives the program up to a second to end; one that still runs yields what it has written
        // so far. Reading takes the text out of the process, so a second call returns only what
        // came after.
        iProgram->waitForFinished(1000);
        return QString::fromUtf8(iProgram->readAll());
    }

    // The folders are declared first and so destroyed last, after the server and the processes
    // that use them.
    QTemporaryDir fRoot;
    QTemporaryDir fRuntime;
    TMockNexusServer fServer;
    QProcess fXServer;
    QProcess fWindowManager;
    RunModeX11::TRunModePrograms fPrograms;
    QString fDisplay;
    QByteArray fOldDisplay;
};

TEST_F(NexusRunModesX11Test, TheImporterAddsTheFilesTheServerDoesNotKnow)
{
    Configure(false);
    QProcess* program = Start(QStringLiteral("nexusimporter"), {QStringLiteral("-database"), QStringLiteral("FM1")});
    // Every unknown file is offered, all selected: OK imports them.
    ASSERT_TRUE(Press(QStringLiteral("Select Items"), QStringLiteral("Return"))) << Output(program).toStdString();
    // The result box is answered before the wait for the exit, since the mode ends only after its
    // message.
    ASSERT_TRUE(CloseMessage(QStringLiteral("Nexus Importer")));
    ASSERT_TRUE(program->waitForFinished(cTimeout));
    EXPECT_TRUE(program->readAll().contains("2 files imported."));
    const QList<TNexusServerRequest> requests = fServer.Requests();
    // One query for the known songs, then one importSongs for each of the two files.
    EXPECT_EQ(Commands(requests), (QStringList{"getSongsByQuery", "importSongs", "importSongs"}));
    QStringList names;
    // Field 50 is the one Configure sets as Filename. It holds the path below the audio folder, so
    // audio/one.wav arrives as "one.wav", and sub/known.wav must not turn up at all.
    for (const TNexusServerRequest& request : requests) {
        EXPECT_TRUE(request.WellFormed);
        if (request.Command == QStringLiteral("importSongs"))
            names.append(RequestDocument(request)
                             ->GetDocumentElement()
                             ->SelectNode(QStringLiteral("contents/songList/song/field[@id='50']"))
                             ->GetNodeText());
    }
    EXPECT_EQ(names, (QStringList{"one.wav", "two.wav"}));
}

TEST_F(NexusRunModesX11Test, TheEditorWritesTheEditedSongBack)
{
    Configure(false);
    QProcess* program =
        Start(QStringLiteral("nexuseditor"), {QStringLiteral("-database"), QStringLiteral("FM1"), QStringLiteral("-songid"),
                                              QStringLiteral("42")});
    // The dialog is titled with the song's title and artist.
    ASSERT_TRUE(Press(QStringLiteral("Forty-two - Artist"), QStringLiteral("Return"))) << Output(program).toStdString();
    ASSERT_TRUE(program->waitForFinished(cTimeout));
    const QList<TNexusServerRequest> requests = fServer.Requests();
    // Asserted, not just expected, because requests[1] is read below: the first request loads the
    // song, the second writes it.
    ASSERT_EQ(Commands(requests), (QStringList{"getSongInfo", "updateSongs"})) << Output(program).toStdString();
    EXPECT_TRUE(requests[1].WellFormed);
    const TRef<ISXMLNode> song =
        RequestDocument(requests[1])->GetDocumentElement()->SelectNode(QStringLiteral("contents/songList/song"));
    // Return accepts the dialog without a change, so the song must come back with the ID and title
    // that the scenario gave it.
    EXPECT_EQ(song->GetAttribute(QStringLiteral("songId")), QStringLiteral("42"));
    EXPECT_EQ(song->SelectNode(QStringLiteral("field[@id='103']"))->GetNodeText(), QStringLiteral("Forty-two"));
}

TEST_F(NexusRunModesX11Test, TheEditorsMessagesEndTheMode)
{
    Configure(true);
    // The arguments of one start and the message that must end it.
    struct TCase
    {
        QStringList Arguments;
        QString Message;
    };
    // Song 41 is not in the scenario, the second case names no song, and the third has the
    // -database flag with nothing after it.
    for (const TCase& c : {TCase{{"-database", "FM1", "-songid", "41"}, "Invalid song ID: 41"},
                           TCase{{"-database", "FM1"}, "Song ID was not specified."},
                           TCase{{"-songid", "42", "-database"}, "Database was not specified."}}) {
        QProcess* program = Start(QStringLiteral("nexuseditor"), c.Arguments);
        // The box has the same title in all three cases, so the message itself is checked on the
        // standard output.
        EXPECT_TRUE(CloseMessage(QStringLiteral("Nexus Editor"))) << c.Message.toStdString();
        EXPECT_TRUE(program->waitForFinished(cTimeout));
        const QString output = Output(program);
        EXPECT_TRUE(output.contains(c.Message)) << c.Message.toStdString() << " / " << output.toStdString();
    }
    // Looks at the requests of all three runs together: none of them may have written a song.
    EXPECT_FALSE(Commands(fServer.Requests()).contains(QStringLiteral("updateSongs")));
}

} // namespace
