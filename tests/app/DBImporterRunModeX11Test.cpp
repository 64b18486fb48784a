// The "dbimporter" run mode as a user starts it, on a test X server: the
// program itself (kestrova -mode dbimporter) signed in to a second program
// serving a SQLite library (kestrova -mode dbserver) on loopback. Files are
// written into the watched folder by dd in slow blocks; the importer's log
// file, the watched folder and the server's storage tell what happened.

#include "Classes/Config/IniFileConfiguration.h"
#include "DB/Auth/DBPermissions.h"
#include "DB/Auth/DBSimpleAuthManager.h"
#include "DB/DBTypes.h"
#include "DB/SQL/SQLConnectionString.h"
#include "DB/Support/TestLibraryDatabase.h"
#include "GUI/Support/X11DragTestSupport.h"
#include "app/RunModeX11Support.h"
#include "KestrovaUnits.h"
#include "Support/ExternalProcess.h"
#include "Support/FreePort.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <signal.h>

using namespace X11DragTest;

namespace {

const QString cAdminPassword = QStringLiteral("admin-pw");
const QString cManager = QStringLiteral("importer");
const QString cManagerPassword = QStringLiteral("importer-pw");

// Prepares a library with one manager account and one storage, plus a separate root folder with
// configuration for each of the two programs. The programs share nothing but the port, the
// library's ID and the account, so the importer reaches the library through the server alone.
class DBImporterRunModeX11Test : public testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* tool : {"Xvfb", "python3", "curl", "dd", "sox"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << tool << " is needed";
        // The static makes the registration run once per process, however many tests use this
        // fixture; the comma expression merely gives it a value to store.
        static const bool registered = (RegisterAllEnumerationTables(), true);
        (void)registered;
        fDisplay = StartXvfb(fServer);
        ASSERT_FALSE(fDisplay.isEmpty());

        fLibrary = std::make_unique<TTestLibraryDatabase>(seSQLite);
        fID = fLibrary->ConfigValue(QStringLiteral("dbid"));
        // The library holds the hash of the admin password, while the server's configuration below
        // gets the password itself to sign in with.
        fLibrary->SetConfigValue(DB_ADMIN_PASSWORD_CONFIGKEY, TDBSimpleAuthManager::HashAdminPassword(cAdminPassword));
        const TRef<TDBPermissions> permissions = MakeRef<TDBPermissions>();
        permissions->SetUserLevel(dbulManager);
        permissions->SetGeneralPermissions({gpDownloadFiles, gpDeleteFiles});
        fLibrary->AddUser(cManager, cManagerPassword, permissions->AsString());
        // Index 1 is what ImportSettingsStorage names in the importer's configuration, so uploads
        // land in fStorage, where the test looks for them.
        fLibrary->Execute(QStringLiteral("INSERT INTO storages (idx, name, description, defaultLocation) VALUES "
                                         "(1, 'Music', 'Import target', '%1/')")
                              .arg(fStorage.path()));
        fPort = FreePort();

        for (const QString& root : {fServerRoot.path(), fImporterRoot.path()})
            ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("config")));
        const TRef<TIniFileConfiguration> server =
            MakeRef<TIniFileConfiguration>(QDir(fServerRoot.path()).filePath(QStringLiteral("config")));
        const QString section = QStringLiteral("Database0");
        server->WriteString(QStringLiteral("database"), section, QStringLiteral("Type"), QStringLiteral("DBLocalSQL"));
        server->WriteString(QStringLiteral("database"), section, QStringLiteral("Filename"),
                            ParseSQLConnectionString(fLibrary->ConnectionString()).Database);
        server->WriteString(QStringLiteral("database"), section, QStringLiteral("DatabaseID"), fID);
        server->WritePassword(QStringLiteral("database"), section, QStringLiteral("AuthPassword"), cAdminPassword);
        const QString slot = QStringLiteral("Database KestrovaDB:") + fID;
        server->WriteOnOff(QStringLiteral("dbserver"), slot, QStringLiteral("Enabled"), true);
        server->WriteInteger(QStringLiteral("dbserver"), slot, QStringLiteral("Port"), fPort);
        // Flushed before any program starts, because the programs are separate processes and know
        // only what is on disk.
        server->Flush();

        const TRef<TIniFileConfiguration> importer =
            MakeRef<TIniFileConfiguration>(QDir(fImporterRoot.path()).filePath(QStringLiteral("config")));
        // The same section name as in the server's root, but another kind of database: the server
        // opens the SQLite file, the importer connects to the server's port as the manager.
        importer->WriteString(QStringLiteral("database"), section, QStringLiteral("Type"), QStringLiteral("DBClient"));
        importer->WriteString(QStringLiteral("database"), section, QStringLiteral("Host"), QStringLiteral("127.0.0.1"));
        importer->WriteInteger(QStringLiteral("database"), section, QStringLiteral("Port"), fPort);
        importer->WriteString(QStringLiteral("database"), section, QStringLiteral("DatabaseID"), fID);
        importer->WriteString(QStringLiteral("database"), section, QStringLiteral("AuthUser"), cManager);
        importer->WritePassword(QStringLiteral("database"), section, QStringLiteral("AuthPassword"), cManagerPassword);
        // The section name is built from the library's ID, so the folder settings belong to this
        // library.
        const QString folder = fID + QStringLiteral("_Folder0");
        importer->WriteOnOff(QStringLiteral("dbimporter"), folder, QStringLiteral("Enabled"), true);
        importer->WriteString(QStringLiteral("dbimporter"), folder, QStringLiteral("Folder"), fWatched.path());
        importer->WriteString(QStringLiteral("dbimporter"), folder, QStringLiteral("ImportTasks"),
                              QStringLiteral("Duration"));
        importer->WriteString(QStringLiteral("dbimporter"), folder, QStringLiteral("Options"), QStringLiteral("-"));
        importer->WriteOnOff(QStringLiteral("dbimporter"), folder, QStringLiteral("ImportSettingsOverride"), true);
        importer->WriteString(QStringLiteral("dbimporter"), folder, QStringLiteral("ImportSettingsStorage"),
                              QStringLiteral("1"));
        importer->WriteString(QStringLiteral("dbimporter"), QStringLiteral("Options"), QStringLiteral("Logfile"),
                              LogFile());
        importer->Flush();
    }

    void TearDown() override
    {
        // The programs are clients of the X server and are stopped before it.
        fPrograms.StopAll();
        if (fServer.state() != QProcess::NotRunning) {
            fServer.terminate();
            fServer.waitForFinished();
        }
    }

    QString LogFile() const { return QDir(fImporterRoot.path()).filePath(QStringLiteral("importer.log")); }
    QString Watched(const QString& iName) const { return fWatched.filePath(iName); }

    // The process stays in the care of fPrograms, which TearDown stops; callers use the pointer to
    // read output and send signals, and do not delete it.
    QProcess* Start(const QString& iMode, const QString& iRoot)
    {
        return fPrograms.Start(fDisplay, fRuntime.path(),
                               {QStringLiteral("-mode"), iMode, QStringLiteral("-rootfolder"), iRoot});
    }

    // The HTTP status of a signed-in request, or 0 while nothing answers: curl then prints 000,
    // which converts to 0. Because the request carries the manager's name and password, a 200
    // shows that the account works too, not just that the port is open.
    int ServerStatus() const
    {
        const TProcessResult result = RunExternal(
            QStringLiteral("curl"),
            {QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-w"),
             QStringLiteral("%{http_code}"), QStringLiteral("-u"), cManager + u':' + cManagerPassword,
             QStringLiteral("http://127.0.0.1:%1/api/v1/capabilities").arg(fPort)},
            {}, 30000);
        return result.Output.toInt();
    }

    // Empty while the log does not exist yet, so that callers can poll before the importer has
    // written anything.
    QStringList LogLines() const
    {
        QFile file(LogFile());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    // Waits until a log line holds iPart; the index of the first such line or -1.
    int WaitForLog(const QString& iPart, int iTimeoutMs)
    {
        // The log is searched before the deadline is checked, so a timeout of 0 means one look
        // without waiting. Each round reads the whole file again, and the index counts non-empty
        // lines from its start, so two results can be compared for order.
        QDeadlineTimer deadline(iTimeoutMs);
        for (;;) {
            const QStringList lines = LogLines();
            for (int index = 0; index < lines.size(); ++index)
                if (lines[index].contains(iPart))
                    return index;
            if (deadline.hasExpired())
                return -1;
            QThread::msleep(100);
        }
    }

    QTemporaryDir fServerRoot;
    QTemporaryDir fImporterRoot;
    QTemporaryDir fRuntime;
    QTemporaryDir fStorage;
    QTemporaryDir fWatched;
    // Finished files wait here, outside the watched folder, so that the importer sees only the
    // copy that grows.
    QTemporaryDir fSources;
    QProcess fServer;
    RunModeX11::TRunModePrograms fPrograms;
    QString fDisplay;
    std::unique_ptr<TTestLibraryDatabase> fLibrary;
    QString fID;
    quint16 fPort = 0;
};

// Writes a stereo 16-bit sine tone at 44100 Hz, which makes 176400 bytes of samples per second.
// False when sox fails.
bool Tone(const QString& iFilename, double iSeconds)
{
    return RunExternal(QStringLiteral("sox"),
                       {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"), QStringLiteral("-c"),
                        QStringLiteral("2"), QStringLiteral("-b"), QStringLiteral("16"), iFilename,
                        QStringLiteral("synth"), QString::number(iSeconds), QStringLiteral("sine"),
                        QStringLiteral("440")},
                       {}, 60000)
               .ExitCode == 0;
}

TEST_F(DBImporterRunModeX11Test, SlowlyWrittenFilesSettleAreUploadedInNaturalOrderAndLeaveWithTheirSidecars)
{
    QProcess* server = Start(QStringLiteral("dbserver"), fServerRoot.path());
    QDeadlineTimer serving(cTimeout);
    // The importer is started only once the server answers, so its first sign-in does not depend
    // on how fast the server comes up.
    while (ServerStatus() != 200 && !serving.hasExpired())
        QThread::msleep(200);
    ASSERT_EQ(ServerStatus(), 200) << QString::fromUtf8(server->readAll()).toStdString();

    // track10 is created first and also sorts first as plain text, since "1" comes before "2".
    // Only an order that compares the numbers uploads track2 before it.
    ASSERT_TRUE(Tone(Watched(QStringLiteral("track10.wav")), 0.5));
    ASSERT_TRUE(Tone(Watched(QStringLiteral("track2.wav")), 0.5));
    ASSERT_TRUE(QDir(fWatched.path()).mkdir(QStringLiteral("sub")));
    ASSERT_TRUE(Tone(Watched(QStringLiteral("sub/track1.wav")), 0.5));
    // Covers both ways of naming a sidecar: the extension added to the full file name, and the
    // extension in place of .wav. notes.doc shares neither form and has to stay behind.
    const QStringList sidecars{QStringLiteral("slow.wav.kmd"), QStringLiteral("slow.wav.pfmd"),
                               QStringLiteral("slow.dbe"),     QStringLiteral("slow.dbx"),
                               QStringLiteral("slow.xml"),     QStringLiteral("slow.txt")};
    for (const QString& name : sidecars + QStringList{QStringLiteral("notes.doc")}) {
        QFile file(Watched(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    const QString source = fSources.filePath(QStringLiteral("slow.wav"));
    ASSERT_TRUE(Tone(source, 3.0));
    const qint64 size = QFileInfo(source).size();
    constexpr int cBlocks = 3;
    // Rounded up so that three blocks cover the whole file. With 529244 bytes, a plain division
    // gives 176414 and would drop two bytes; 176415 makes the last block just one byte short.
    const qint64 block = size / cBlocks + 1;

    QProcess* importer = Start(QStringLiteral("dbimporter"), fImporterRoot.path());
    // Shows that the importer is already scanning before the first block of slow.wav appears.
    ASSERT_GE(WaitForLog(QStringLiteral("track2.wav: discovered"), 60000), 0)
        << QString::fromUtf8(importer->readAll()).toStdString();

    // One block per scan period and a bit: every scan sees the file grow.
    for (int index = 0; index < cBlocks; ++index) {
        // skip and seek both count in blocks of bs bytes, so each run copies one block to the same
        // offset it has in the source: with blocks of 176415 bytes, index 1 starts at byte 176415
        // in both files. notrunc keeps dd from cutting what is already there.
        const TProcessResult dd = RunExternal(
            QStringLiteral("dd"),
            {QStringLiteral("if=") + source, QStringLiteral("of=") + Watched(QStringLiteral("slow.wav")),
             QStringLiteral("bs=%1").arg(block), QStringLiteral("count=1"), QStringLiteral("skip=%1").arg(index),
             QStringLiteral("seek=%1").arg(index), QStringLiteral("conv=notrunc"), QStringLiteral("status=none")},
            {}, 30000);
        ASSERT_EQ(dd.ExitCode, 0) << dd.Errors.toStdString();
        // No pause after the last block, so the timer below starts right when the file is
        // complete.
        if (index + 1 < cBlocks)
            QThread::msleep(6000);
    }
    QElapsedTimer sinceLastBlock;
    sinceLastBlock.start();
    ASSERT_GE(WaitForLog(QStringLiteral("slow.wav: ready"), 60000), 0) << LogLines().join(u'\n').toStdString();
    // Had the importer taken the file too early, "ready" would be in the log already and the
    // elapsed time would be close to zero.
    EXPECT_GE(sinceLastBlock.elapsed(), 10000 - 1000) << "settled for ten seconds (give or take the scan's start)";
    ASSERT_GE(WaitForLog(QStringLiteral("slow.wav: done, ID: "), 60000), 0) << LogLines().join(u'\n').toStdString();

    const QStringList lines = LogLines();
    // Seen growing at least once: a scan slowed down by a loaded machine may
    // take in two blocks at a time.
    EXPECT_GE(lines.filter(QStringLiteral("slow.wav: changed")).size(), 1) << lines.join(u'\n').toStdString();
    // With a timeout of 0 these just look up positions in the log. If track10 were missing, its -1
    // would fail the comparison as well, because track2 is known to be at least 0.
    const int track2 = WaitForLog(QStringLiteral("track2.wav: done"), 0);
    const int track10 = WaitForLog(QStringLiteral("track10.wav: done"), 0);
    ASSERT_GE(track2, 0);
    EXPECT_LT(track2, track10);
    // The search cannot hit track10.wav by mistake, since there a "0" follows "track1" and not the
    // dot.
    EXPECT_TRUE(lines.filter(QStringLiteral("track1.wav")).isEmpty()) << "subfolders are not entered";
    EXPECT_TRUE(QFileInfo::exists(Watched(QStringLiteral("sub/track1.wav"))));
    EXPECT_FALSE(QFileInfo::exists(Watched(QStringLiteral("slow.wav"))));
    for (const QString& name : sidecars)
        EXPECT_FALSE(QFileInfo::exists(Watched(name))) << name.toStdString();
    EXPECT_TRUE(QFileInfo::exists(Watched(QStringLiteral("notes.doc"))));
    // The size is compared with the source because a file taken while still growing would exist in
    // the storage too, only shorter.
    EXPECT_EQ(QFileInfo(fStorage.filePath(QStringLiteral("slow.wav"))).size(), size) << "uploaded whole";
    EXPECT_TRUE(QFileInfo::exists(fStorage.filePath(QStringLiteral("track2.wav"))));

    // The end of the session closes the window without a question.
    ::kill(static_cast<pid_t>(importer->processId()), SIGTERM);
    EXPECT_TRUE(importer->waitForFinished(cTimeout));
}

} // namespace
