// The "dbserver" run mode as a user starts it, on a test X server: the
// program itself (kestrova -mode dbserver) over two SQLite libraries with a
// reader each,
// driven with xdotool, asked with curl, its dbserver.ini read by Python's
// configparser; trayer is the notification area, openbox the window manager.

#include "Classes/Config/IniFileConfiguration.h"
#include "DB/Auth/DBSimpleAuthManager.h"
#include "DB/DBTypes.h"
#include "DB/Auth/DBPermissions.h"
#include "DB/SQL/SQLConnectionString.h"
#include "DB/Support/TestLibraryDatabase.h"
#include "GUI/Support/X11DragTestSupport.h"
#include "app/RunModeX11Support.h"
#include "KestrovaUnits.h"
#include "Support/ExternalProcess.h"
#include "Support/FreePort.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>

using namespace X11DragTest;

namespace {

const QString cAdminPassword = QStringLiteral("admin-pw");
// Stored by SetUp as the "Shutdown" password and typed by the test that closes the window.
const QString cExitPassword = QStringLiteral("exit-pw");
const QString cReader = QStringLiteral("reader");
const QString cReaderPassword = QStringLiteral("reader-pw");

// A new library with a reader of its own; the file and the database ID.
struct TLibrary
{
    // Members are initialised in the order of declaration, and File and ID read from Database, so
    // it has to stay first.
    TTestLibraryDatabase Database{seSQLite};
    QString File = ParseSQLConnectionString(Database.ConnectionString()).Database;
    QString ID = Database.ConfigValue(QStringLiteral("dbid"));

    // Needs the enumeration tables registered, because the permissions are turned into text here.
    // The fixture therefore creates its libraries in SetUp and not as plain members, which would
    // be built earlier.
    TLibrary()
    {
        Database.SetConfigValue(DB_ADMIN_PASSWORD_CONFIGKEY, TDBSimpleAuthManager::HashAdminPassword(cAdminPassword));
        const TRef<TDBPermissions> permissions = MakeRef<TDBPermissions>();
        permissions->SetUserLevel(dbulReadOnly);
        Database.AddUser(cReader, cReaderPassword, permissions->AsString());
    }
};

QString XDo(const QStringList& iArgs) { return XDoToolOutput(iArgs); }

using RunModeX11::FindWindows;

// Counts a minimised window as gone, since the search finds visible ones. It searches at least
// once, so a window that is already away gives true without a wait; false means it was still there
// after cTimeout.
bool WaitUntilGone(const QString& iPattern)
{
    QDeadlineTimer deadline(cTimeout);
    while (!FindWindows(iPattern, 0).isEmpty())
        if (deadline.hasExpired())
            return false;
        else
            QThread::msleep(100);
    return true;
}

// Focuses the first visible window named exactly iName and presses the keys.
bool Answer(const QString& iName, const QStringList& iKeys)
{
    // Both anchors matter: without them "KestrovaDB Server" would also match the main window
    // "KestrovaDB Server - First library", and the keys meant for a message box would go there.
    const QStringList windows = FindWindows(u'^' + QRegularExpression::escape(iName) + u'$');
    if (windows.isEmpty())
        return false;
    // Activation is a request to a window manager, which some tests run without; the direct focus
    // call after it covers those. Neither result is checked, as WaitForFocus decides.
    XDo({QStringLiteral("windowactivate"), QStringLiteral("--sync"), windows.first()});
    XDo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), windows.first()});
    // The keys below are sent without a window and reach whatever has the focus, so nothing is
    // pressed until the right window has it.
    if (!WaitForFocus(iName))
        return false;
    // A leading "=" marks text to type: "=wrong" types wrong, while "Return" or "alt+y" is pressed
    // as a key. True as the result means that the keys were sent, not that the program took them.
    for (const QString& key : iKeys)
        RunExternal(QStringLiteral("xdotool"),
                    key.startsWith(u'=') ? QStringList{QStringLiteral("type"), key.mid(1)}
                                         : QStringList{QStringLiteral("key"), key});
    return true;
}

// Throws the body away and has curl print just the status code, signing in as the reader. When
// nobody listens on the port curl prints 000, which becomes 0, so 0 stands for "no answer".
int CurlStatus(quint16 iPort)
{
    const TProcessResult result = RunExternal(
        QStringLiteral("curl"),
        {QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-w"),
         QStringLiteral("%{http_code}"), QStringLiteral("-u"), cReader + u':' + cReaderPassword,
         QStringLiteral("http://127.0.0.1:%1/api/v1/capabilities").arg(iPort)},
        {}, 30000);
    return result.Output.toInt();
}

// The status once the server answers: its window may show a moment before
// the slot listens.
int CurlStatusOnceServing(quint16 iPort)
{
    QDeadlineTimer deadline(cTimeout);
    int status = CurlStatus(iPort);
    // Only 0 is tried again. A refusal such as 401 is an answer and comes back at once, so the
    // caller's comparison fails with the real status instead of a timeout.
    while (status == 0 && !deadline.hasExpired()) {
        QThread::msleep(100);
        status = CurlStatus(iPort);
    }
    return status;
}

// Each test has two libraries, both enabled for serving, each on its own port. Start launches the
// program on the shared root folder, Answer and FindWindows work its windows, CurlStatus asks its
// ports, and ReadServerSection reads what it saved. All programs of a test use the same root and
// runtime folders, so that a later start can meet an earlier one.
class DBServerRunModeX11Test : public testing::Test
{
protected:
    void SetUp() override
    {
        // trayer is not in this list, because a single test needs it and checks for it itself.
        for (const char* tool : {"Xvfb", "xdotool", "python3", "curl", "openbox"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << tool << " is needed";
        // The permissions' tables, which the program builds at its start.
        static const bool registered = (RegisterAllEnumerationTables(), true);
        (void)registered;
        fDisplay = StartXvfb(fServer);
        ASSERT_FALSE(fDisplay.isEmpty());
        fOldDisplay = qgetenv("DISPLAY");
        qputenv("DISPLAY", fDisplay.toLatin1());
        ASSERT_TRUE(QDir(fRoot.path()).mkpath(QStringLiteral("config")));
        // Has to follow the registration above, which the constructor of TLibrary relies on.
        fFirst = std::make_unique<TLibrary>();
        fSecond = std::make_unique<TLibrary>();
        fFirstID = fFirst->ID;
        fSecondID = fSecond->ID;
        ASSERT_FALSE(fFirstID.isEmpty());
        // The IDs name the sections of dbserver.ini and are the values of "-db"; two equal ones
        // would make the libraries indistinguishable.
        ASSERT_NE(fFirstID, fSecondID);
        fFirstPort = FreePort();
        // Asks again until the number differs, since one test has both servers running at the same
        // time.
        do
            fSecondPort = FreePort();
        while (fSecondPort == fFirstPort);

        TRef<TIniFileConfiguration> config = MakeRef<TIniFileConfiguration>(fRoot.filePath(QStringLiteral("config")));
        int index = 0;
        // The order counts: the first library becomes Database0 and the second Database1, and the
        // selection dialog's test reaches the second with one Down.
        for (const auto& [id, file, caption, port] :
             {std::tuple{fFirstID, fFirst->File, QStringLiteral("First library"), fFirstPort},
              std::tuple{fSecondID, fSecond->File, QStringLiteral("Second library"), fSecondPort}}) {
            const QString section = QStringLiteral("Database%1").arg(index++);
            config->WriteString(QStringLiteral("database"), section, QStringLiteral("Type"), QStringLiteral("DBLocalSQL"));
            config->WriteString(QStringLiteral("database"), section, QStringLiteral("Filename"), file);
            config->WriteString(QStringLiteral("database"), section, QStringLiteral("DatabaseID"), id);
            config->WriteString(QStringLiteral("database"), section, QStringLiteral("CustomCaption"), caption);
            config->WritePassword(QStringLiteral("database"), section, QStringLiteral("AuthPassword"), cAdminPassword);
            // The server's settings hang on the database ID, not on the index used above.
            // ServerMode is left out on purpose, as its later presence shows that the program has
            // written the section.
            const QString server = QStringLiteral("Database KestrovaDB:") + id;
            config->WriteOnOff(QStringLiteral("dbserver"), server, QStringLiteral("Enabled"), true);
            config->WriteInteger(QStringLiteral("dbserver"), server, QStringLiteral("Port"), port);
        }
        config->WritePassword(QStringLiteral("passwords"), QStringLiteral("Passwords"), QStringLiteral("Shutdown"),
                              cExitPassword);
        config->Flush();
    }

    void TearDown() override
    {
        // The programs stop before the helpers and the X server they depend on.
        fPrograms.StopAll();
        for (QProcess* helper : {&fTray, &fWindowManager})
            if (helper->state() != QProcess::NotRunning) {
                helper->kill();
                helper->waitForFinished();
            }
        if (fServer.state() == QProcess::NotRunning)
            return;
        qputenv("DISPLAY", fOldDisplay);
        fServer.terminate();
        fServer.waitForFinished();
    }

    // Empty once the window manager runs, else what went wrong.
    std::string StartWindowManager() { return RunModeX11::StartWindowManager(fWindowManager, fDisplay).toStdString(); }

    // The mode and the root folder are put in front, so a test passes just the arguments it is
    // about. A test of the database GUI replaces the mode with "db".
    QProcess* Start(const QStringList& iArguments, const QString& iMode = QStringLiteral("dbserver"))
    {
        return fPrograms.Start(fDisplay, fRuntime.path(),
                               QStringList{QStringLiteral("-mode"), iMode, QStringLiteral("-rootfolder"), fRoot.path()} +
                                   iArguments);
    }

    // What the program printed, after it ended or within a second.
    static QString Output(QProcess* iProgram)
    {
        // Used in failure messages, which gtest evaluates only when a check fails, so a passing
        // test doesn't spend this second. The number in the text is the QProcess state: 0 not
        // running, 1 starting, 2 running.
        iProgram->waitForFinished(1000);
        return QStringLiteral("[state %1] ").arg(int(iProgram->state())) + QString::fromUtf8(iProgram->readAll());
    }

    QString ReadServerSection(const QString& iID) const
    {
        // Unlike a lookup with a fallback, a missing section or key makes the script fail. The
        // error text is then returned in place of the values, so the comparison in the test prints
        // the reason. With port 5000 the good result reads "on HTTP 5000".
        const TProcessResult result = RunPython(
            QStringLiteral("import configparser, sys\n"
                           "c = configparser.ConfigParser(interpolation=None)\n"
                           "c.optionxform = str\n"
                           "c.read(sys.argv[1], encoding='utf-8-sig')\n"
                           "s = c[sys.argv[2]]\n"
                           "print(s['Enabled'], s['ServerMode'], s['Port'])\n"),
            {fRoot.filePath(QStringLiteral("config/dbserver.ini")), QStringLiteral("Database KestrovaDB:") + iID});
        return result.ExitCode == 0 ? QString::fromUtf8(result.Output).trimmed() : QString::fromUtf8(result.Errors);
    }

    QTemporaryDir fRoot;
    QTemporaryDir fRuntime;
    QProcess fServer;
    QProcess fWindowManager;
    QProcess fTray;
    RunModeX11::TRunModePrograms fPrograms;
    QString fDisplay;
    QByteArray fOldDisplay;
    std::unique_ptr<TLibrary> fFirst;
    std::unique_ptr<TLibrary> fSecond;
    QString fFirstID;
    QString fSecondID;
    quint16 fFirstPort = 0;
    quint16 fSecondPort = 0;
};

TEST_F(DBServerRunModeX11Test, AnUnknownDatabaseFindsNoConnection)
{
    // No section has this ID. The program reports it in a box with the plain title, and after
    // Return it has to end by itself with exit code 0.
    QProcess* program = Start({QStringLiteral("-db"), QStringLiteral("nope")});
    ASSERT_TRUE(Answer(QStringLiteral("KestrovaDB Server"), {QStringLiteral("Return")}));
    ASSERT_TRUE(program->waitForFinished(cTimeout));
    EXPECT_EQ(program->exitCode(), 0) << Output(program).toStdString();
    EXPECT_EQ(CurlStatus(fFirstPort), 0);
}

TEST_F(DBServerRunModeX11Test, OneWindowServesEachChosenDatabase)
{
    // Minimising goes through a window manager, so one has to run before the program's window
    // appears.
    ASSERT_EQ(StartWindowManager(), "");
    QProcess* first = Start({});
    // Without "-db" the program asks which database to serve; Down moves from the first entry to
    // the second.
    ASSERT_TRUE(Answer(QStringLiteral("Select Database"), {QStringLiteral("Down"), QStringLiteral("Return")}));
    const QStringList windows = FindWindows(QStringLiteral("^KestrovaDB Server - Second library$"));
    ASSERT_EQ(windows.size(), 1) << Output(first).toStdString();
    EXPECT_EQ(CurlStatusOnceServing(fSecondPort), 200);
    // Asked after the other port has answered, so that the 0 can't come from a program still
    // starting.
    EXPECT_EQ(CurlStatus(fFirstPort), 0) << "only the chosen database is served";

    // A second start for the same database brings the first window back.
    XDo({QStringLiteral("windowminimize"), QStringLiteral("--sync"), windows.first()});
    ASSERT_TRUE(WaitUntilGone(QStringLiteral("^KestrovaDB Server - Second library$")));
    QProcess* again = Start({QStringLiteral("-db"), fSecondID});
    ASSERT_TRUE(again->waitForFinished(cTimeout));
    EXPECT_TRUE(again->readAll().contains("already runs"));
    // The lists hold window IDs, so equality means that the very same window is back, not a new
    // one with the same caption.
    EXPECT_EQ(FindWindows(QStringLiteral("^KestrovaDB Server - Second library$")), windows);

    // Another database gets a window of its own.
    Start({QStringLiteral("-db"), fFirstID});
    EXPECT_EQ(FindWindows(QStringLiteral("^KestrovaDB Server - First library$")).size(), 1);
    EXPECT_EQ(CurlStatusOnceServing(fFirstPort), 200);
    // The first program must survive both later starts.
    EXPECT_EQ(first->state(), QProcess::Running);
}

TEST_F(DBServerRunModeX11Test, ExitWantsTheQuestionAndThePassword)
{
    ASSERT_EQ(StartWindowManager(), "");
    QProcess* program = Start({QStringLiteral("-db"), fFirstID});
    const QStringList windows = FindWindows(QStringLiteral("^KestrovaDB Server - First library$"));
    ASSERT_EQ(windows.size(), 1) << Output(program).toStdString();
    // Asks the window to close as a user would, which brings up the questions; SIGTERM would skip
    // them.
    ASSERT_EQ(RunExternal(QStringLiteral(KESTROVA_X11_WINDOW_TOOL), {QStringLiteral("close"), windows.first()}).ExitCode, 0);
    ASSERT_TRUE(Answer(QStringLiteral("KestrovaDB Server"), {QStringLiteral("alt+y")}));
    // The wrong password must lead through the error box back to the password dialog. Each Answer
    // waits for its window by exact title, so the steps can't overtake each other.
    ASSERT_TRUE(Answer(QStringLiteral("Enter Password"), {QStringLiteral("=wrong"), QStringLiteral("Return")}));
    ASSERT_TRUE(Answer(QStringLiteral("Invalid Password"), {QStringLiteral("Return")}));
    ASSERT_TRUE(Answer(QStringLiteral("Enter Password"), {u'=' + cExitPassword, QStringLiteral("Return")}));
    ASSERT_TRUE(program->waitForFinished(cTimeout)) << "the right password lets it close";
    // With the program gone, its port must be closed too.
    EXPECT_EQ(CurlStatus(fFirstPort), 0);
}

TEST_F(DBServerRunModeX11Test, SIGTERMClosesWithoutQuestionsAndKeepsTheSettings)
{
    QProcess* program = Start({QStringLiteral("-db"), fFirstID});
    ASSERT_EQ(FindWindows(QStringLiteral("^KestrovaDB Server - First library$")).size(), 1)
        << Output(program).toStdString() << XDo({QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral(".")}).toStdString();
    // Waits until the server answers, so that the signal meets a session in full operation and not
    // a program still starting.
    ASSERT_EQ(CurlStatusOnceServing(fFirstPort), 200) << Output(program).toStdString();
    ::kill(static_cast<pid_t>(program->processId()), SIGTERM);
    // Nobody answers a dialog here, so any question would hold the program until this wait fails.
    ASSERT_TRUE(program->waitForFinished(cTimeout));
    // A process that SIGTERM kills outright is reported as CrashExit; a normal exit shows that the
    // program handled the signal and closed in order.
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program->exitCode(), 0);
    // ServerMode was not in the file before: the program wrote the section on its way out.
    EXPECT_EQ(ReadServerSection(fFirstID), QStringLiteral("on HTTP %1").arg(fFirstPort));
}

TEST_F(DBServerRunModeX11Test, MinimisedTheServerWaitsInTheNotificationArea)
{
    if (QStandardPaths::findExecutable(QStringLiteral("trayer")).isEmpty())
        GTEST_SKIP() << "trayer is needed";
    ASSERT_EQ(StartWindowManager(), "");
    fTray.start(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                                           QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("pixel"),
                                           QStringLiteral("--width"), QStringLiteral("64"), QStringLiteral("--height"),
                                           QStringLiteral("32")});
    ASSERT_TRUE(fTray.waitForStarted(cTimeout));
    // trayer owns the tray selection once its window is there.
    ASSERT_FALSE(FindWindows(QStringLiteral("^panel$")).isEmpty());
    // Started only now, so that a notification area is there from the program's beginning.
    QProcess* program = Start({QStringLiteral("-db"), fFirstID});
    const QStringList windows = FindWindows(QStringLiteral("^KestrovaDB Server - First library$"));
    ASSERT_EQ(windows.size(), 1) << Output(program).toStdString();

    XDo({QStringLiteral("windowminimize"), QStringLiteral("--sync"), windows.first()});
    ASSERT_TRUE(WaitUntilGone(QStringLiteral("^KestrovaDB Server - First library$")));
    // The icon sits in trayer's panel at the top right; a click brings the window back.
    QDeadlineTimer deadline(cTimeout);
    QStringList restored;
    // The icon may not have docked by the first click, so the click is repeated, with up to a
    // second for the window to appear each time. The loop ends once it is back, and no further
    // click follows.
    while (restored.isEmpty() && !deadline.hasExpired()) {
        // The height 16 is the middle of the 32 pixel panel. The horizontal position has to fall
        // into its 64 pixels at the right edge, so it must change along with the panel's size or
        // the width of the test screen.
        XDo({QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("1008"), QStringLiteral("16")});
        XDo({QStringLiteral("click"), QStringLiteral("1")});
        restored = FindWindows(QStringLiteral("^KestrovaDB Server - First library$"), 1000);
    }
    EXPECT_EQ(restored, windows);
    EXPECT_EQ(program->state(), QProcess::Running);
}

// The stand-alone database GUI signs in the same way: from the flags, or
// through the login dialog, which stays after a failed sign-in.
TEST_F(DBServerRunModeX11Test, TheDatabaseGUISignsInFromTheFlagsOrTheLoginDialog)
{
    // Database, user and password all come from the flags, so the window must appear without any
    // dialog. This program stays open during the second half of the test.
    QProcess* flags = Start({QStringLiteral("-db"), fSecondID, QStringLiteral("-U"), cReader, QStringLiteral("-P"),
                             cReaderPassword},
                            QStringLiteral("db"));
    // The instance's name (the host's by default) stands in front of the database window's caption.
    EXPECT_EQ(FindWindows(QStringLiteral("KestrovaDB - Second library$")).size(), 1) << Output(flags).toStdString();

    QProcess* dialog = Start({}, QStringLiteral("db"));
    // The first Tab moves on to the user name, where ctrl+a selects what is filled in, so that
    // typing replaces it. The second Tab leads to the password.
    ASSERT_TRUE(Answer(QStringLiteral("Kestrova Database Login"),
                       {QStringLiteral("Tab"), QStringLiteral("ctrl+a"), u'=' + cReader, QStringLiteral("Tab"),
                        QStringLiteral("=wrong"), QStringLiteral("Return")}))
        << Output(dialog).toStdString();
    // The exact title is needed here as well: the database window of the first program also has
    // "KestrovaDB" in its caption.
    ASSERT_TRUE(Answer(QStringLiteral("KestrovaDB"), {QStringLiteral("Return")})) << "Connection to database failed";
    ASSERT_TRUE(Answer(QStringLiteral("Kestrova Database Login"), {QStringLiteral("Escape")}))
        << "the dialog again after the error";
    ASSERT_TRUE(dialog->waitForFinished(cTimeout));
    EXPECT_EQ(dialog->exitCode(), 0);
    // The dialog's program has ended, so there is nothing to wait for; the window still open
    // belongs to the second library and doesn't match.
    EXPECT_TRUE(FindWindows(QStringLiteral("KestrovaDB - First library$"), 0).isEmpty());
}

} // namespace
