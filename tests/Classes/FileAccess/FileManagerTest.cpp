#include "Classes/FileAccess/FileManager.h"

#include "Classes/Config/EnumerationTables.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/FileDataTestSupport.h"
#include "Classes/FTPTestServer.h"
#include "Classes/FileAccess/IdHTTPEx.h"
#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Foundation/EnumHelpers.h"
#include "Classes/ObjectTestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace {

using namespace std::chrono_literals;

class FileManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        BuildEnumerationTables();
        fConfig = MakeRef<TIniFileConfiguration>(fConfigFolder.path());
        fInstance.SetConfig(fConfig.Get());
        fInstance.SetTempFolder(fTemp.path());
    }

    void Set(const QString& iKey, const QString& iValue)
    {
        fConfig->WriteString(QStringLiteral("Kestrova"), QStringLiteral("FileManagement"), iKey, iValue);
    }

    TRef<TFileManager> Manager()
    {
        TRef<TFileManager> manager = MakeInstanceObject<TFileManager>(&fInstance);
        fInstance.SetFileManager(manager.Get());
        return manager;
    }

    QString Path(const QString& iName) const { return fFiles.filePath(iName); }
    int TempFileCount() const { return int(QDir(fTemp.path()).entryList(QDir::Files).size()); }

    QTemporaryDir fConfigFolder;
    QTemporaryDir fFiles;
    QTemporaryDir fTemp;
    TRef<IConfiguration> fConfig;
    TFakeInstanceData fInstance;
};

TEST_F(FileManagerTest, TheCacheIDJoinsNameSizeAndDate)
{
    EXPECT_EQ(TFileManager::MakeCacheID(QStringLiteral("/m/a.mp3"), 4711,
                                        TDateTime::FromQDateTime(QDateTime(QDate(2024, 3, 9), QTime(7, 5, 1)))),
              QStringLiteral("/m/a.mp3_4711_2024-03-09T07:05:01"));
    EXPECT_EQ(TFileManager::MakeCacheID(QStringLiteral("http://h/x"), 0, TDateTime(0)), QStringLiteral("http://h/x_0_"));
}

TEST_F(FileManagerTest, SettingsAreReadOnceWithTheirDefaults)
{
    const TRef<TFileManager> defaults = Manager();
    EXPECT_TRUE(defaults->GetEnabled());
    EXPECT_EQ(defaults->GetOptions(), TFileManagementOptions{fmoCacheNetworkFiles});
    EXPECT_EQ(defaults->GetMemoryFileLimit(), 0);
    EXPECT_TRUE(defaults->GetCacheDir().endsWith(QLatin1Char('/')));

    Set(QStringLiteral("CacheNetworkFiles"), QStringLiteral("off"));
    Set(QStringLiteral("LockFiles"), QStringLiteral("on"));
    Set(QStringLiteral("Enabled"), QStringLiteral("off"));
    Set(QStringLiteral("MemoryFileLimit"), QStringLiteral("512"));
    Set(QStringLiteral("CacheDirectory"), QStringLiteral("/var/cache/k"));
    Set(QStringLiteral("ReplacePathFrom0"), QStringLiteral("/a"));
    Set(QStringLiteral("ReplacePathTo0"), QStringLiteral("/b"));
    Set(QStringLiteral("ReplacePathFrom2"), QStringLiteral("/after/a/gap"));
    const TRef<TFileManager> configured = Manager();
    EXPECT_FALSE(configured->GetEnabled());
    EXPECT_EQ(configured->GetOptions(), TFileManagementOptions{fmoLockFiles});
    EXPECT_EQ(configured->GetMemoryFileLimit(), 512);
    EXPECT_EQ(configured->GetCacheDir(), QStringLiteral("/var/cache/k/"));
    ASSERT_EQ(configured->GetPathReplacements().size(), 1u);
    EXPECT_EQ(configured->GetPathReplacements()[0].ToPath, QStringLiteral("/b"));
    EXPECT_EQ(TEnum<TFileManagementOption>::ToCaption(fmoLockFiles),
              QStringLiteral("Write-protect files during playback"));
}

TEST_F(FileManagerTest, SettersAnnounceOnlyRealChanges)
{
    const TRef<TFileManager> manager = Manager();
    TPostRecorder observer(fInstance.Dispatcher());
    manager->AddObserver(observer.Handle());
    manager->SetMemoryFileLimit(0);
    manager->SetEnabled(true);
    EXPECT_TRUE(observer.Messages().isEmpty());
    manager->SetMemoryFileLimit(64);
    EXPECT_EQ(observer.MessagesOf(MSG_CHANGE).size(), 1);
}

TEST_F(FileManagerTest, TheMemoryLimitIsInKiB)
{
    Set(QStringLiteral("MemoryFileLimit"), QStringLiteral("100"));
    Set(QStringLiteral("CacheAllFiles"), QStringLiteral("on"));
    const TRef<TFileManager> manager = Manager();
    WriteFile(Path(QStringLiteral("fits.mp3")), RandomBytes(100 * 1024));
    WriteFile(Path(QStringLiteral("larger.mp3")), RandomBytes(100 * 1024 + 1));
    const TRef<IFileData> fits = manager->CreateFileDataForFile(Path(QStringLiteral("fits.mp3")), apOnAir, false);
    const TRef<IFileData> larger = manager->CreateFileDataForFile(Path(QStringLiteral("larger.mp3")), apOnAir, false);
    EXPECT_EQ(fits->GetSummary(), QStringLiteral("Source: %1, target: RAM (cached)").arg(Path(QStringLiteral("fits.mp3"))));
    EXPECT_TRUE(larger->GetSummary().contains(QStringLiteral("target: %1/Kestrova-").arg(fTemp.path())));
    EXPECT_EQ(ReadAll(*fits), RandomBytes(100 * 1024));
    EXPECT_EQ(ReadAll(*larger), RandomBytes(100 * 1024 + 1));
}

TEST_F(FileManagerTest, OneSharedDataPerNameSizeAndTime)
{
    const TRef<TFileManager> manager = Manager();
    const QString name = Path(QStringLiteral("song.mp3"));
    WriteFile(name, RandomBytes(5000));
    const int before = TFileManager::GetCacheEntryCount();
    TRef<IFileData> first = manager->CreateFileDataForFile(name, apOnAir, false);
    const TRef<IFileData> second = manager->CreateFileDataForFile(name, apPFL, false);
    EXPECT_NE(first.Get(), second.Get());
    EXPECT_EQ(TFileManager::GetCacheEntryCount(), before + 1);
    EXPECT_TRUE(TFileManager::GetCacheReport().startsWith(QStringLiteral("File Manager Cache: \r\n\r\nCreated ")));
    EXPECT_TRUE(TFileManager::GetCacheReport().contains(QStringLiteral(" for Source: %1, target: RAM, size 5000, date ").arg(name)));

    // A rewritten file is another version: new data beside the old.
    WriteFile(name, RandomBytes(6000, 2));
    const TRef<IFileData> rewritten = manager->CreateFileDataForFile(name, apOnAir, false);
    EXPECT_EQ(TFileManager::GetCacheEntryCount(), before + 2);
    EXPECT_EQ(rewritten->GetSize(), 6000);
    EXPECT_EQ(second->GetSize(), 5000);

    first = nullptr;
    char byte = 0;
    EXPECT_EQ(second->Read(10, &byte, 1), 1);
    EXPECT_EQ(TFileManager::GetCacheEntryCount(), before + 2);
}

TEST_F(FileManagerTest, TheLastReleaseRemovesTheEntry)
{
    const TRef<TFileManager> manager = Manager();
    const QString name = Path(QStringLiteral("once.mp3"));
    WriteFile(name, RandomBytes(10));
    const int before = TFileManager::GetCacheEntryCount();
    {
        const TRef<IFileData> a = manager->CreateFileDataForFile(name, apOnAir, false);
        const TRef<IFileData> b = manager->CreateFileDataForFile(name, apOnAir, false);
    }
    EXPECT_EQ(TFileManager::GetCacheEntryCount(), before);
    EXPECT_THROW(manager->ReleaseFileData(QStringLiteral("never/issued_1_")), EMessage);
}

TEST_F(FileManagerTest, PathReplacementsApplyInOrderEachToTheLastResult)
{
    const QString x = fFiles.filePath(QStringLiteral("X"));
    const QString y = fFiles.filePath(QStringLiteral("Y"));
    const QString z = fFiles.filePath(QStringLiteral("Z"));
    Set(QStringLiteral("ReplacePathFrom0"), x);
    Set(QStringLiteral("ReplacePathTo0"), y);
    Set(QStringLiteral("ReplacePathFrom1"), y + QStringLiteral("/sub"));
    Set(QStringLiteral("ReplacePathTo1"), z);
    const TRef<TFileManager> manager = Manager();
    WriteFile(y + QStringLiteral("/a.mp3"), "in Y");
    WriteFile(z + QStringLiteral("/b.mp3"), "in Z");
    EXPECT_EQ(ReadAll(*manager->CreateFileDataForFile(x + QStringLiteral("/a.mp3"), apOnAir, false)), "in Y");
    EXPECT_EQ(ReadAll(*manager->CreateFileDataForFile(x + QStringLiteral("/sub/b.mp3"), apOnAir, false)), "in Z");
}

TEST_F(FileManagerTest, NamesItCannotServeRaise)
{
    const TRef<TFileManager> manager = Manager();
    struct TRow
    {
        const char* Name;
        QString File;
        QString Message;
    };
    const TRow rows[] = {
        {"empty", QString(), QStringLiteral("No filename given")},
        {"memory", QStringLiteral("ram:1234"), QStringLiteral("Cannot access RAM data from here.")},
        {"other protocol", QStringLiteral("gopher://127.0.0.1/x.mp3"), QStringLiteral("Invalid protocol: gopher")},
        {"no database", QStringLiteral("dbserver:7"), QStringLiteral("Cannot resolve URL: dbserver:7")},
    };
    const int before = TFileManager::GetCacheEntryCount();
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        try {
            manager->CreateFileDataForFile(row.File, apOnAir, false);
            ADD_FAILURE() << "no error raised";
        } catch (const EMessage& e) {
            EXPECT_EQ(e.Message(), row.Message);
        }
    }
    EXPECT_THROW(manager->CreateFileDataForFile(Path(QStringLiteral("missing.mp3")), apOnAir, false), EFOpenError);
    EXPECT_EQ(TFileManager::GetCacheEntryCount(), before);
}

TEST_F(FileManagerTest, ARewriteIsReportedOnceAfterOneStableInterval)
{
    const TRef<TFileManager> manager = Manager();
    manager->SetMonitorInterval(150);
    const QString name = Path(QStringLiteral("watched.wav"));
    WriteFile(name, RandomBytes(1000));
    const TRef<IFileData> data = manager->CreateFileDataForFile(name, apOnAir, true);
    TPostRecorder observer(fInstance.Dispatcher());
    QueryForced<IObservable>(data.Get())->AddObserver(observer.Handle());
    // A monitored file is copied to a temporary file, not read in place.
    EXPECT_TRUE(data->GetSummary().contains(fTemp.path()));

    std::this_thread::sleep_for(400ms);
    EXPECT_TRUE(observer.MessagesOf(MSG_FILEDATA_FILECHANGE).isEmpty());
    WriteFile(name, RandomBytes(2000, 3));
    const QDateTime written = QFileInfo(name).lastModified();
    ASSERT_TRUE(observer.WaitForCount(1));
    std::this_thread::sleep_for(600ms);
    const QList<TMessageRec> changes = observer.MessagesOf(MSG_FILEDATA_FILECHANGE);
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0].Data.value(0).toString(), name);
    EXPECT_EQ(changes[0].Data.value(1).toLongLong(), 2000);
    EXPECT_DOUBLE_EQ(changes[0].Data.value(2).toDouble(), TDateTime::FromQDateTime(written).Value());
}

TEST_F(FileManagerTest, ADeletedWatchedFileIsReportedAtTheNextCheck)
{
    const TRef<TFileManager> manager = Manager();
    manager->SetMonitorInterval(100);
    const QString name = Path(QStringLiteral("gone.wav"));
    WriteFile(name, RandomBytes(1000));
    const TRef<IFileData> data = manager->CreateFileDataForFile(name, apOnAir, true);
    TPostRecorder observer(fInstance.Dispatcher());
    QueryForced<IObservable>(data.Get())->AddObserver(observer.Handle());
    ASSERT_TRUE(QFile::remove(name));
    ASSERT_TRUE(observer.WaitForCount(1));
    const TMessageRec change = observer.Messages()[0];
    EXPECT_EQ(change.MessageType, MSG_FILEDATA_FILECHANGE);
    EXPECT_EQ(change.Data.value(1).toLongLong(), 0);
}

TEST_F(FileManagerTest, FTPDownloadsBeforeTheCallReturnsAndDeletesItsCopyAtTheLastRelease)
{
    QTemporaryDir served;
    const QByteArray bytes = RandomBytes(300000, 9);
    WriteFile(served.filePath(QStringLiteral("sub dir/take 1.mp3")), bytes);
    TFTPTestServer server(served.path());
    if (!server.Available())
        GTEST_SKIP() << "No FTP server: " << server.Error().toStdString();
    const TRef<TFileManager> manager = Manager();
    const QString anonymous = QStringLiteral("ftp://127.0.0.1:%1/sub%20dir/take%201.mp3").arg(server.Port());
    const QString withUser = QStringLiteral("ftp://kestrova:s3cret@127.0.0.1:%1/sub%20dir/take%201.mp3").arg(server.Port());
    {
        const TRef<IFileData> first = manager->CreateFileDataForFile(anonymous, apOnAir, false);
        EXPECT_EQ(TempFileCount(), 1);
        EXPECT_EQ(first->GetSize(), bytes.size());
        const TRef<IFileData> shared = manager->CreateFileDataForFile(anonymous, apOnAir, false);
        EXPECT_EQ(TempFileCount(), 1);
        const TRef<IFileData> logged = manager->CreateFileDataForFile(withUser, apOnAir, false);
        EXPECT_EQ(TempFileCount(), 2);
        EXPECT_EQ(ReadAll(*shared), bytes);
        EXPECT_EQ(ReadAll(*logged), bytes);
        EXPECT_EQ(logged->GetSummary(), QStringLiteral("StreamFileData (cached)"));
        EXPECT_FALSE(TFileManager::GetCacheReport().contains(QStringLiteral("s3cret")));
    }
    EXPECT_EQ(TempFileCount(), 0);

    // The one-call download: anonymous with empty user and password; a
    // failed one leaves no file behind.
    const QString local = fFiles.filePath(QStringLiteral("fetched.mp3"));
    DownloadFTPFile(nullptr, QStringLiteral("127.0.0.1"), QString::number(server.Port()),
                    QStringLiteral("/sub dir/take 1.mp3"), local, QString(), QString());
    QFile fetched(local);
    ASSERT_TRUE(fetched.open(QIODevice::ReadOnly));
    EXPECT_EQ(fetched.readAll(), bytes);
    const QString missing = fFiles.filePath(QStringLiteral("missing.mp3"));
    EXPECT_THROW(DownloadFTPFile(nullptr, QStringLiteral("127.0.0.1"), QString::number(server.Port()),
                                 QStringLiteral("/nothing.mp3"), missing, QString(), QString()),
                 EIdTransferError);
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_THROW(DownloadFTPFile(nullptr, QStringLiteral("127.0.0.1"), QStringLiteral("70000"),
                                 QStringLiteral("/x"), missing, QString(), QString()),
                 EArgumentOutOfRangeException);

    const QString wrong = QStringLiteral("ftp://kestrova:wrong@127.0.0.1:%1/sub%20dir/take%201.mp3").arg(server.Port());
    try {
        manager->CreateFileDataForFile(wrong, apOnAir, false);
        FAIL() << "no error raised";
    } catch (const Exception& e) {
        EXPECT_FALSE(e.Message().contains(QStringLiteral("wrong"))) << e.what();
    }
    EXPECT_EQ(TempFileCount(), 0);
}

TEST_F(FileManagerTest, AnFTPURLWithoutPortUsesPort21)
{
    QTemporaryDir served;
    WriteFile(served.filePath(QStringLiteral("a.mp3")), "twenty-one");
    TFTPTestServer server(served.path(), 21);
    if (!server.Available())
        GTEST_SKIP() << "No FTP server on port 21: " << server.Error().toStdString();
    const TRef<TFileManager> manager = Manager();
    EXPECT_EQ(ReadAll(*manager->CreateFileDataForFile(QStringLiteral("ftp://127.0.0.1/a.mp3"), apOnAir, false)),
              "twenty-one");
    // A port that is no number is 21 as well.
    QBuffer target;
    target.open(QIODevice::WriteOnly);
    DownloadFTPFile(nullptr, QStringLiteral("127.0.0.1"), QStringLiteral("abc"), QStringLiteral("/a.mp3"), &target,
                    QString(), QString());
    EXPECT_EQ(target.data(), "twenty-one");
}

TEST_F(FileManagerTest, AStalledServerBlocksNoOtherFileOpen)
{
    // Accepts and never says a word.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    const int port = ntohs(address.sin_port);

    const TRef<TFileManager> manager = Manager();
    auto stalled = std::async(std::launch::async, [&] {
        try {
            manager->CreateFileDataForFile(QStringLiteral("ftp://127.0.0.1:%1/x.mp3").arg(port), apOnAir, false);
        } catch (const Exception&) {
        }
    });
    std::this_thread::sleep_for(300ms);
    const QString name = Path(QStringLiteral("onair.mp3"));
    WriteFile(name, RandomBytes(100));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(manager->CreateFileDataForFile(name, apOnAir, false)->GetSize(), 100);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    // The FTP client gives up at its response time-out.
    EXPECT_EQ(stalled.wait_for(30s), std::future_status::ready);
    close(listener);
}

} // namespace
