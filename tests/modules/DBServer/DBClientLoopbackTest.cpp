// A second program instance uses the served library through a database
// client connection on loopback: search, items, "dbserver:" names resolved
// without credentials and downloaded with them in the header, file dates,
// uploads and deletes, tokens, and the 409 of a playlist saved twice from
// the same version.

#include "modules/DBServer/DBServerTestHost.h"

#include "Classes/Config/ConfigStringList.h"
#include "Classes/Config/ConfigStringListList.h"
#include "Classes/Config/ConfigObjectIntf.h"
#include "Classes/FileAccess/FileManagerIntf.h"
#include "Classes/Instance/ItemRoutines.h"
#include "DB/DBAccess.h"
#include "DB/DBExceptions.h"
#include "DB/DatabaseIntf.h"
#include "DB/Support/TestDatabases.h"
#include "Foundation/MemoryManager.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playlist/Sources/FileDataIntf.h"
#include "modules/DBClient/DBClientDatabase.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

// Bytes made as they are read, more than any upload announces; notes the
// most memory the program held beyond its start while it was read.
class TGeneratedStream final : public QIODevice
{
public:
    // The baseline is sampled here, so memory held before the stream exists does not count against
    // the upload. Build the stream right before the call it measures, or unrelated allocations
    // blur the result.
    explicit TGeneratedStream(qint64 iSize)
        : fLeft(iSize)
        , fBaseline(AllocatedMemoryBytes())
    {
        // QIODevice refuses to read from a device that is not open, so the stream opens itself and
        // callers can pass it on at once.
        open(QIODevice::ReadOnly);
    }
    // A sequential device cannot be seeked, so a reader has to take the bytes in order and go by
    // the announced length instead of asking for a file size.
    bool isSequential() const override { return true; }
    qint64 MostHeldBeyondStart() const { return fMostHeld; }

protected:
    // Each call samples the memory before it hands out more bytes, so the sample includes whatever
    // the reader kept from earlier calls. A peak between two reads goes unseen.
    qint64 readData(char* oData, qint64 iMaxSize) override
    {
        fMostHeld = std::max(fMostHeld, AllocatedMemoryBytes() - fBaseline);
        // The last piece may be shorter than requested: with 10 bytes left and 4096 asked for, 10
        // are delivered. After that the count is 0.
        const qint64 count = std::min(iMaxSize, fLeft);
        std::memset(oData, 'k', size_t(count));
        fLeft -= count;
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    qint64 fLeft;
    const qint64 fBaseline;
    qint64 fMostHeld = 0;
};

// Every test runs against a fresh server and a fresh client program, once per database engine. The
// two talk over HTTP, but the test can also look straight into the server's storage folder to
// check what arrived.
class DBClientLoopbackTest : public ::testing::TestWithParam<TTestEngine>
{
protected:
    // The order matters: the tone is written into the storage folder and entered as an item before
    // the server starts, and Connect needs the port that is known only after Start. A failed
    // ASSERT leaves this method early with fClient still null.
    void SetUp() override
    {
        fServed = std::make_unique<TServedLibrary>(fServerProgram, GetParam().Engine);
        fTone = fServed->StorageFolder() + QStringLiteral("tone.wav");
        ASSERT_TRUE(MakeTone(fTone, 2));
        fItemID = fServed->AddItem(QStringLiteral("tone.wav"), QStringLiteral("Test Tone"));
        fServed->Start();
        ASSERT_NE(fServed->Port(), 0);
        fClient = Connect(amCredentials, TServedLibrary::cManager.Password);
    }

    void TearDown() override
    {
        // The client is null when SetUp stopped at an ASSERT, and then there is no connection to
        // close.
        if (fClient)
            fClient->SetActive(false);
    }

    // The client instance's database list holds one client connection.
    TRef<TDBClientDatabase> Connect(TDBAuthenticationMethod iMethod, const QString& iSecret)
    {
        const TRef<IConfigValues> section = MakeRef<TConfigStringList>();
        section->WriteString(QStringLiteral("Type"), QStringLiteral("DBClient"));
        section->WriteString(QStringLiteral("Host"), QStringLiteral("127.0.0.1"));
        section->WriteInteger(QStringLiteral("Port"), fServed->Port());
        section->WriteString(QStringLiteral("DatabaseID"), fServed->DatabaseID());
        section->WriteString(QStringLiteral("AuthMethod"), iMethod == amToken ? QStringLiteral("Token") : QStringLiteral("Credentials"));
        section->WriteString(QStringLiteral("AuthUser"), TServedLibrary::cManager.Name);
        // The secret goes under a different key for each method, matching the AuthMethod written
        // above. The user name is written for tokens too.
        section->WritePassword(iMethod == amToken ? QStringLiteral("AuthToken") : QStringLiteral("AuthPassword"), iSecret);
        const TRef<IConfigValuesList> list = MakeRef<TConfigStringListList>();
        list->Add(section);
        IDatabaseList* databases = fClientProgram.Instance()->GetDatabases();
        // GetItem(0) counts on SetConfig leaving the new section as the first entry, also when a
        // test connects a second time.
        QueryForced<IConfigObjectList>(databases)->SetConfig(list.Get());
        const TRef<TDBClientDatabase> client = QueryForced<TDBClientDatabase>(databases->GetItem(0).Get());
        // A refused sign-in leaves this function as an exception, so the caller gets no client.
        // The token test relies on that for its wrong password.
        client->ConnectSync(iMethod, TServedLibrary::cManager.Name, iSecret);
        return client;
    }

    // With a database ID of X, "tone.wav" becomes "dbserver:X:1:tone.wav". The 1 is the storage
    // ID, the same one that stands in "/storages/1/files/" in the server's URLs.
    QString Name(const QString& iRelative) const
    {
        return QStringLiteral("dbserver:%1:1:%2").arg(fServed->DatabaseID(), iRelative);
    }

    // Members are destroyed in reverse order: the client goes first, then the served library, then
    // the programs they run in. Keep both programs declared ahead of the rest.
    TTestProgram fServerProgram;
    TTestProgram fClientProgram;
    std::unique_ptr<TServedLibrary> fServed;
    // The tone lies inside the storage folder, so it is both the served file and the source the
    // upload test sends.
    QString fTone;
    QString fItemID;
    TRef<TDBClientDatabase> fClient;
};

TEST_P(DBClientLoopbackTest, SearchItemsAndFilesOfTheServedLibrary)
{
    const TRef<IPlaylist> found = fClient->SearchItems(QStringLiteral("Test"));
    ASSERT_EQ(found->GetCount(), 1);
    const TRef<IFilePlaylistItem> item = Query<IFilePlaylistItem>(found->GetItem(0));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->GetFilename(), Name(QStringLiteral("tone.wav")));
    EXPECT_EQ(item->GetDatabase(), fClient->GetUniqueID());
    EXPECT_EQ(fClient->CreatePlaylistItem(fItemID)->GetTitle(), QStringLiteral("Test Tone"));

    // Resolved for a purpose: the server's URL with the quality, no credentials.
    QString url;
    // No quality mapping is set at this point, so the on-air purpose falls back to "default". The
    // mapping set below changes the voice for apVT to "low".
    ASSERT_TRUE(ResolveDBServerURL(fClientProgram.Instance(), item->GetFilename(), apOnAir, url));
    EXPECT_EQ(url, fServed->URL(QStringLiteral("/api/v1/storages/1/files/tone.wav?quality=default")));
    TAudioQualityMapping mapping;
    mapping[apVT] = aqLow;
    fClient->SetAudioQualityMapping(mapping);
    ASSERT_TRUE(ResolveDBServerURL(fClientProgram.Instance(), item->GetFilename(), apVT, url));
    EXPECT_TRUE(url.endsWith(QStringLiteral("?quality=low"))) << url.toStdString();
    // A name with another database's ID is not this client's to resolve, so the call reports
    // false.
    EXPECT_FALSE(fClient->ResolveDBUrl(QStringLiteral("dbserver:other:1:tone.wav"), apOnAir, url, true));

    // The file manager downloads it; the client's header authorises it.
    const TRef<IFileData> data =
        fClientProgram.Instance()->GetFileManager()->CreateFileDataForFile(item->GetFilename(), apOnAir, false);
    const qint64 size = QFileInfo(fTone).size();
    // The download may still be under way when the file data object comes back, so the test waits
    // for the last byte before it reads and compares.
    data->WaitForPosition(size);
    QByteArray bytes(int(size), '\0');
    EXPECT_EQ(data->Read(0, bytes.data(), qint32(size)), size);
    QFile tone(fTone);
    ASSERT_TRUE(tone.open(QIODevice::ReadOnly));
    EXPECT_EQ(bytes, tone.readAll());
    // Without it the server asks for a log-in.
    EXPECT_EQ(RunCurl({url}).Status, 401);

    TDateTime date;
    ASSERT_TRUE(fClient->GetFileDate(item->GetFilename(), date));
    // Whole seconds are compared because the server sends the date without fractions, while the
    // file system may keep them.
    EXPECT_EQ(date.ToQDateTime().toSecsSinceEpoch(), QFileInfo(fTone).lastModified().toSecsSinceEpoch());
    EXPECT_FALSE(fClient->GetFileDate(Name(QStringLiteral("missing.wav")), date));
}

TEST_P(DBClientLoopbackTest, UploadAndDeleteGoThroughTheServer)
{
    const TRef<TDBAccess> access = QueryForced<TDBAccess>(fClient->CreateAccess(false).Get());
    const TRef<IPlaylistItem> item =
        fClientProgram.Instance()->GetFactory()->CreateFilePlaylistItem(fTone, TFileImportTasks());
    item->SetTitle(QStringLiteral("From the client"));
    // The returned item describes the file as the server stored it: its name is a "dbserver:"
    // name, no longer the local path that was uploaded.
    const TRef<IFilePlaylistItem> uploaded = access->UploadFile(fTone, item.Get(), QStringLiteral("1"),
                                                                QStringLiteral("client/up.wav"), QString(), QString(),
                                                                opRename, nullptr);
    ASSERT_TRUE(uploaded);
    EXPECT_EQ(uploaded->GetFilename(), Name(QStringLiteral("client/up.wav")));
    EXPECT_FALSE(uploaded->GetDatabaseID().isEmpty());
    const QString stored = fServed->StorageFolder() + QStringLiteral("client/up.wav");
    EXPECT_EQ(QFileInfo(stored).size(), QFileInfo(fTone).size());

    access->DeleteFile(uploaded->GetFilename());
    EXPECT_FALSE(QFileInfo::exists(stored));
    // The file is already gone, so the server's refusal has to reach the caller as an exception
    // and not pass silently.
    EXPECT_THROW(access->DeleteFile(uploaded->GetFilename()), EDBBackendException);
}

// A recording of any length goes out as it is read: the announced slice
// of the stream, never a copy of it in memory.
TEST_P(DBClientLoopbackTest, AnUploadStreamsTheAnnouncedSliceOfItsStream)
{
    constexpr qint64 cAnnounced = 256 * 1024 * 1024;
    const TRef<TDBAccess> access = QueryForced<TDBAccess>(fClient->CreateAccess(false).Get());
    const TRef<IPlaylistItem> item =
        fClientProgram.Instance()->GetFactory()->CreateFilePlaylistItem(QStringLiteral("long.raw"), TFileImportTasks());
    // The stream holds 257 MiB while 256 are announced. An upload that read to the end of the
    // stream would store 1 MiB too much and fail the size check.
    TGeneratedStream stream(cAnnounced + 1024 * 1024);
    const TRef<IFilePlaylistItem> uploaded =
        access->UploadFileFromStream(stream, cAnnounced, item.Get(), QStringLiteral("1"), QStringLiteral("long.raw"),
                                     QString(), QString(), opRename, nullptr);
    ASSERT_TRUE(uploaded);
    EXPECT_EQ(QFileInfo(fServed->StorageFolder() + QStringLiteral("long.raw")).size(), cAnnounced);
    // The limit is 64 MiB, a quarter of the upload: roomy enough for transfer buffers, yet far
    // below what a full copy would take.
    EXPECT_LT(stream.MostHeldBeyondStart(), cAnnounced / 4);
}

TEST_P(DBClientLoopbackTest, ASaveFromAnOlderVersionMeetsAConflict)
{
    const TRef<IDBAccess> first = fClient->CreateAccess(false);
    const TRef<IDBAccess> second = fClient->CreateAccess(false);
    const TDateTime slot = TDateTime::FromQDateTime(QDateTime(QDate(2030, 5, 6), QTime(14, 0)));
    TPlaylistVersionInfo firstVersion;
    TPlaylistVersionInfo secondVersion;
    const TRef<IPlaylist> playlist = first->GetPlaylist(slot, QStringLiteral("1"), 0, firstVersion);
    // Both accesses read the slot before either one saves, so they start from the same version.
    // Reading after the first save would give the second access the new version and no conflict.
    second->GetPlaylist(slot, QStringLiteral("1"), 0, secondVersion);
    playlist->Add(fClient->CreatePlaylistItem(fItemID).Get());
    // The last check of this test expects firstVersion to hold the version stored by this save.
    QueryForced<TDBAccess>(first.Get())->SavePlaylistEx(QStringLiteral("1"), slot, 0, playlist.Get(), firstVersion, false);
    try {
        QueryForced<TDBAccess>(second.Get())
            ->SavePlaylistEx(QStringLiteral("1"), slot, 0, playlist.Get(), secondVersion, false);
        ADD_FAILURE() << "the second save went through";
    } catch (const EDBBackendException& e) {
        EXPECT_EQ(e.Code(), 409) << e.Message().toStdString();
    }
    TPlaylistVersionInfo stored;
    EXPECT_EQ(second->GetPlaylist(slot, QStringLiteral("1"), 0, stored)->GetCount(), 1);
    // Both saves carry the same playlist of one item, so the count above cannot tell which one was
    // stored. The version can.
    EXPECT_EQ(stored.Version, firstVersion.Version);
}

TEST_P(DBClientLoopbackTest, ATokenSignsInAndWrongCredentialsDoNot)
{
    QString token;
    QString refresh;
    fClient->CreateAuthClient()->RequestToken(TServedLibrary::cManager.Name, TServedLibrary::cManager.Password, token,
                                             refresh);
    ASSERT_FALSE(token.isEmpty());
    EXPECT_FALSE(refresh.isEmpty());
    // The password connection is closed before Connect gives the database list a new
    // configuration. From here on TearDown closes the token connection.
    fClient->SetActive(false);
    fClient = Connect(amToken, token);
    EXPECT_EQ(fClient->CreatePlaylistItem(fItemID)->GetTitle(), QStringLiteral("Test Tone"));
    try {
        Connect(amCredentials, QStringLiteral("not-the-password"));
        ADD_FAILURE() << "signed in with a wrong password";
    } catch (const Exception& e) {
        // The error text may end up on screen or in a log, so it must not repeat the password that
        // was tried.
        EXPECT_FALSE(e.Message().contains(QStringLiteral("not-the-password")));
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, DBClientLoopbackTest, ::testing::Values(cTestSQLite, cTestPostgreSQL),
                         TTestEngineName());

} // namespace
