// The "db" run mode as a user starts it, on a test X server: the program
// itself (kestrova -mode db) on two SQLite libraries of its configuration,
// one at a time by "-db". The window's caption names the database and the
// current station; the end of the session (SIGTERM) closes the window
// without a question and writes its settings, each database into its own
// "DBMain <ID>" section, read back with Python's configparser.

#include "Classes/Config/IniFileConfiguration.h"
#include "DB/Auth/DBSimpleAuthManager.h"
#include "DB/DBTypes.h"
#include "DB/SQL/SQLConnectionString.h"
#include "DB/Support/TestLibraryDatabase.h"
#include "GUI/Support/X11DragTestSupport.h"
#include "app/RunModeX11Support.h"
#include "KestrovaUnits.h"
#include "Support/ExternalProcess.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <signal.h>

using namespace X11DragTest;

namespace {

const QString cAdminPassword = QStringLiteral("admin-pw");

// Each test gets a fresh X server, root folder and pair of libraries. SetUp writes both into the
// "database" configuration, RunUntilShown runs the program on one of them from start to SIGTERM,
// and ReadPreferences looks at what it left in the configuration folder. TearDown runs after a
// skipped or failed SetUp too, so it checks what was really started.
class DBRunModeX11Test : public testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* tool : {"Xvfb", "xdotool", "python3"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << tool << " is needed";
        // The comma expression registers the tables once per test process, however many tests run
        // SetUp.
        static const bool registered = (RegisterAllEnumerationTables(), true);
        (void)registered;
        fDisplay = StartXvfb(fServer);
        ASSERT_FALSE(fDisplay.isEmpty());
        // xdotool looks at the test's X server.
        fOldDisplay = qgetenv("DISPLAY");
        // Set only after the old value is kept and the server is known to run, since TearDown
        // takes a non-empty fDisplay as the sign that DISPLAY was replaced.
        qputenv("DISPLAY", fDisplay.toLatin1());
        ASSERT_TRUE(QDir(fRoot.path()).mkpath(QStringLiteral("config")));
        const TRef<TIniFileConfiguration> config = MakeRef<TIniFileConfiguration>(ConfigFolder());
        for (int index = 0; index < 2; ++index) {
            auto library = std::make_unique<TTestLibraryDatabase>(seSQLite);
            // The library holds the hash, the configuration below the password itself; both come
            // from cAdminPassword and have to match.
            library->SetConfigValue(DB_ADMIN_PASSWORD_CONFIGKEY,
                                    TDBSimpleAuthManager::HashAdminPassword(cAdminPassword));
            // Clears the table first, so that the library has exactly the stations inserted here
            // and the numbers from 1 on are free.
            library->Execute(QStringLiteral("DELETE FROM stations"));
            // Library 0 gets three stations and library 1 a single one, the two cases the caption
            // has to tell apart. The doubled backslash is C++ escaping: the stored name is
            // News\North.
            if (index == 0)
                library->Execute(QStringLiteral("INSERT INTO stations (idx, name) VALUES (1, 'News\\North'), "
                                                "(2, 'News\\South'), (3, 'Music')"));
            else
                library->Execute(QStringLiteral("INSERT INTO stations (idx, name) VALUES (1, 'Only')"));
            fIDs << library->ConfigValue(QStringLiteral("dbid"));
            const QString section = QStringLiteral("Database%1").arg(index);
            config->WriteString(QStringLiteral("database"), section, QStringLiteral("Type"), QStringLiteral("DBLocalSQL"));
            // For SQLite the Database part of the connection string is the file, which the program
            // opens as a second user beside this test.
            config->WriteString(QStringLiteral("database"), section, QStringLiteral("Filename"),
                                ParseSQLConnectionString(library->ConnectionString()).Database);
            config->WriteString(QStringLiteral("database"), section, QStringLiteral("DatabaseID"), fIDs.last());
            config->WritePassword(QStringLiteral("database"), section, QStringLiteral("AuthPassword"), cAdminPassword);
            config->WriteString(QStringLiteral("database"), section, QStringLiteral("CustomCaption"),
                                QStringLiteral("Library %1").arg(index));
            // The fixture takes the library over, so that it outlives SetUp while the program
            // works on its file. The local pointer is null afterwards, so everything read from it
            // comes before this line.
            fLibraries.push_back(std::move(library));
        }
        // The program is a process of its own and can read only what has reached the files, so
        // this comes before any start.
        config->Flush();
    }

    void TearDown() override
    {
        // Programs go first, while the display they draw on still exists.
        fPrograms.StopAll();
        if (!fDisplay.isEmpty())
            qputenv("DISPLAY", fOldDisplay);
        if (fServer.state() != QProcess::NotRunning) {
            fServer.terminate();
            fServer.waitForFinished();
        }
    }

    QString ConfigFolder() const { return QDir(fRoot.path()).filePath(QStringLiteral("config")); }

    // Runs the window on one database until its caption shows, then ends the session.
    QString RunUntilShown(const QString& iDatabaseID, const QString& iCaption, const QString& iScreenshot = {})
    {
        QProcess* program = fPrograms.Start(fDisplay, fRuntime.path(),
                                            {QStringLiteral("-mode"), QStringLiteral("db"), QStringLiteral("-rootfolder"),
                                             fRoot.path(), QStringLiteral("-db"), iDatabaseID});
        // The name is searched as a regular expression, so each backslash is doubled: News\North
        // becomes News\\North. The closing $ refuses a caption that goes on, such as a station
        // behind "Library 1", while the open start lets a prefix through. Other special characters
        // are not escaped, so iCaption must not rely on them being literal.
        const QStringList windows = RunModeX11::FindWindows(QString(iCaption).replace(u"\\"_qs, u"\\\\"_qs) + u"$"_qs, 120000);
        // Asks the window for its name instead of returning iCaption, so the caller compares what
        // is really shown; an empty result means no window came within two minutes.
        QString found = windows.isEmpty() ? QString() : XDoToolOutput({QStringLiteral("getwindowname"), windows.first()}).trimmed();
        if (!found.isEmpty() && !iScreenshot.isEmpty()) {
            // Only the picture waits for the first paint; nothing is judged by it.
            QThread::msleep(1500);
            EXPECT_TRUE(RunModeX11::GrabScreen(fDisplay, iScreenshot));
        }
        // Collected before the signal, since the windows are gone once the program ends.
        QStringList seen;
        if (found.isEmpty())
            for (const QString& window : RunModeX11::FindWindows(QStringLiteral("."), 1000))
                seen << XDoToolOutput({QStringLiteral("getwindowname"), window}).trimmed();
        ::kill(static_cast<pid_t>(program->processId()), SIGTERM);
        // waitForFinished also returns false for a process that had already ended, so the state
        // decides in that case.
        const bool ended = program->waitForFinished(120000) || program->state() == QProcess::NotRunning;
        EXPECT_TRUE(ended) << "SIGTERM closes without asking";
        if (found.isEmpty())
            ADD_FAILURE() << "no window " << iCaption.toStdString() << " among " << seen.join(u'|').toStdString() << ":\n"
                          << program->readAll().toStdString();
        return found;
    }

    // Each "section key" as configparser reads it from the preferences file.
    QStringList ReadPreferences(const QStringList& iKeys) const
    {
        const TProcessResult result = RunExternal(
            QStringLiteral("python3"),
            QStringList{QStringLiteral("-c"),
                        QStringLiteral("import configparser,sys\n"
                                       "c = configparser.ConfigParser(interpolation=None)\n"
                                       "c.optionxform = str\n"
                                       "c.read(sys.argv[1], encoding='utf-8-sig')\n"
                                       "for a in sys.argv[2:]:\n"
                                       "    s, k = a.rsplit('|', 1)\n"
                                       "    print(c.get(s, k, fallback='<none>'))\n"),
                        QDir(ConfigFolder()).filePath(QStringLiteral("preferences.ini"))} +
                iKeys,
            {}, 60000);
        // Drops the empty piece behind the last line break; a key with an empty value would give
        // no entry either.
        return QString::fromUtf8(result.Output).split(u'\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir fRoot;
    QTemporaryDir fRuntime;
    QProcess fServer;
    QString fDisplay;
    QByteArray fOldDisplay;
    // In the order of the sections: fIDs[0] belongs to Database0, with three stations.
    QStringList fIDs;
    std::vector<std::unique_ptr<TTestLibraryDatabase>> fLibraries;
    // Declared last and so destroyed first, before the libraries, the server and the folders.
    RunModeX11::TRunModePrograms fPrograms;
};

// The two runs follow each other on one root folder, so both write the same preferences file. It
// is read only after the second run, which shows that the later session left the first one's
// section in place.
TEST_F(DBRunModeX11Test, TheCaptionNamesTheStationOnlyWithSeveralAndEachDatabaseKeepsItsSettings)
{
    // The instance's name (if any) stands in front of the caption.
    EXPECT_TRUE(RunUntilShown(fIDs[0], QStringLiteral("KestrovaDB - Library 0 - News\\North"),
                              QStringLiteral(KESTROVA_SCREENSHOT_DATABASE))
                    .endsWith(QStringLiteral("KestrovaDB - Library 0 - News\\North")));
    EXPECT_TRUE(RunUntilShown(fIDs[1], QStringLiteral("KestrovaDB - Library 1")).endsWith(QStringLiteral("KestrovaDB - Library 1")))
        << "one station: no station in the caption";
    const QStringList values = ReadPreferences({QStringLiteral("DBMain %1|FilterMode").arg(fIDs[0]),
                                                QStringLiteral("DBMain %1|FilterMode").arg(fIDs[1])});
    EXPECT_EQ(values, (QStringList{"Search", "Search"}))
        << "two sections written at the end of the session; config holds "
        << QDir(ConfigFolder()).entryList(QDir::Files).join(u' ').toStdString();
}

} // namespace
