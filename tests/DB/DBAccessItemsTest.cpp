// The facade's item operations over a real SQL back end on SQLite: file
// names mapped between storage form and local names, items read, added,
// changed and deleted, and the upload policies with the library behind
// them (numbered names, replacing, replace IDs, external IDs).

#include "DB/BaseSQLDBAccess.h"

#include "DB/DBExceptions.h"
#include "DB/Support/TestItemLibrary.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/StringsAdapter.h"
#include "Foundation/UpdateScope.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playlist/Items/EnvelopeIntf.h"
#include "Playlist/Items/PlaylistItemIntf.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Counts every request by "METHOD path".
class TCountingAccess final : public TBaseSQLDBAccess
{
    KV_CLASS(TCountingAccess, TBaseSQLDBAccess)

public:
    using TBaseSQLDBAccess::TBaseSQLDBAccess;
    using TDBAccess::Open;

    // Notes the request before passing it on, so one that fails is listed too. Tests use the list
    // to show that an operation was answered without any request.
    TRef<IPersistentStorage> ProcessRequestForStation(const QString& iMethod, const QString& iURL,
                                                      const QString& iStation, IStrings* iParameters,
                                                      IPersistentStorage* iUploadDocument,
                                                      IProgressIndicator* iProgressIndicator) override
    {
        Requests.append(iMethod + u' ' + iURL);
        return TBaseSQLDBAccess::ProcessRequestForStation(iMethod, iURL, iStation, iParameters, iUploadDocument,
                                                          iProgressIndicator);
    }

    QStringList Requests;

protected:
    ~TCountingAccess() override = default;
};

KV_DEFINE_CLASS(TCountingAccess, [](TClassInfoBuilder<TCountingAccess>&) {})

class DBAccessItemsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fRoot.isValid());
        fStorage = fRoot.filePath(QStringLiteral("storage"));
        ASSERT_TRUE(QDir().mkpath(fStorage));
        auto& db = fLibrary.Database();
        // This ID comes back in the items' database name, "KestrovaDB:abc".
        db.SetConfigValue(QStringLiteral("dbid"), QStringLiteral("abc"));
        const TRef<ISQLPreparedStatement> update =
            db.Raw().PrepareStatement(QStringLiteral("UPDATE storages SET defaultLocation=:location WHERE idx=:idx"));
        // Storage 1 points to a real temporary directory, so uploads can write there. Storage 3
        // has a Windows location that is used only for mapping names. UPDATE changes existing rows
        // only, so the library must already contain both storages.
        for (const auto& [id, location] : {std::pair{1, fStorage}, std::pair{3, QStringLiteral("D:\\Music\\")}}) {
            update->SetStringByName(QStringLiteral("location"), location);
            update->SetIntByName(QStringLiteral("idx"), id);
            update->ExecuteUpdatePrepared();
        }
    }

    // Each call opens a new access on the same database, so a test can check that something works
    // without what an earlier access has loaded.
    TRef<TCountingAccess> Access(TDBOptions iOptions = {})
    {
        TDBAccessConfig config;
        config.DefaultStation = QStringLiteral("1");
        config.Options = iOptions;
        config.BackupLocations = MakeRef<TStringsAdapter>();
        // The number before "=" is the storage the location belongs to. Only storage 3 has a
        // backup and a cache location, so items in storage 1 get neither name.
        config.BackupLocations->Add(QStringLiteral("3=E:\\Backup"));
        config.CacheLocations = MakeRef<TStringsAdapter>();
        config.CacheLocations->Add(QStringLiteral("3=/cache/three"));
        TSQLDBBackendSettings settings;
        settings.ServerType = fLibrary.ServerType();
        settings.AuthData = TDBAuthData::NewCredentials(DB_ADMIN_USER, QStringLiteral("secret"));
        const TRef<TCountingAccess> access = MakeInstanceObject<TCountingAccess>(
            &fLibrary.Environment().Instance(), false, settings, fLibrary.Database().ConnectionString(), config);
        access->Open();
        // Drops whatever Open() asked for, so a test sees only the requests it caused itself.
        access->Requests.clear();
        return access;
    }

    // Only builds an item with a name inside storage 1; no file is created. The upload tests pass
    // an empty relative name, because there the target comes from Upload's iFilename.
    TRef<IPlaylistItem> LocalFile(const QString& iTitle, const QString& iRelative)
    {
        return fLibrary.FileItem(QStringLiteral("Artist"), iTitle, fStorage + u'/' + iRelative);
    }

    // Sends five bytes of content to station "1". The folder and the replace ID are left empty
    // unless a test sets them, and the stream lives only for the duration of the call.
    TRef<IFilePlaylistItem> Upload(TCountingAccess& iAccess, IPlaylistItem* iItem, const QString& iFilename,
                                   TDBOverwritePolicy iPolicy, const QString& iFolder = {},
                                   const QString& iReplaceID = {})
    {
        QBuffer stream;
        stream.setData(QByteArray("audio"));
        stream.open(QIODevice::ReadOnly);
        return iAccess.UploadFileFromStream(stream, 0, iItem, QStringLiteral("1"), iFilename, iFolder, iReplaceID,
                                            iPolicy, nullptr);
    }

    // Turns a missing exception into the text "no failure", so a call that wrongly succeeds shows
    // up as a differing message. Exceptions that don't derive from Exception pass through.
    static QString MessageOf(const std::function<void()>& iCall)
    {
        try {
            iCall();
        } catch (const Exception& e) {
            return e.Message();
        }
        return QStringLiteral("no failure");
    }

    QString Text(const QString& iSQL)
    {
        const TRef<ISQLResultSet> rows = fLibrary.Database().Raw().PrepareStatement(iSQL)->ExecuteQueryPrepared();
        return rows->Next() ? (rows->IsNull(1) ? QStringLiteral("<null>") : rows->GetString(1)) : QStringLiteral("<none>");
    }

    TTestItemLibrary fLibrary{seSQLite};
    // Deleted with its contents when the fixture is destroyed, including the files the uploads
    // wrote.
    QTemporaryDir fRoot;
    QString fStorage;
};

TEST_F(DBAccessItemsTest, FileNamesMapBothWaysOnlyInsideTheirStorage)
{
    const TRef<TCountingAccess> access = Access();
    // Forward mapping works on the storages loaded before.
    EXPECT_EQ(access->AdjustSingleFilenameForward(QStringLiteral("/storages/3/files/Rock/a.mp3")), QString());
    // Loads the storages; without this call the forward cases below would give empty names for
    // storages 1 and 3 as well.
    access->GetStorages();
    // Both expected results start from Name; the backward one is not computed from the forward
    // one.
    const struct
    {
        QString Name;
        QString Forward;
        QString Backward;
    } cases[] = {
        {QStringLiteral("/storages/3/files/Rock/a.mp3"), QStringLiteral("D:\\Music\\Rock\\a.mp3"),
         QStringLiteral("/storages/3/files/Rock/a.mp3")},
        // Only the location is matched without letter case.
        {QStringLiteral("d:\\music\\rock\\a.mp3"), QStringLiteral("d:\\music\\rock\\a.mp3"),
         QStringLiteral("/storages/3/files/rock/a.mp3")},
        {QStringLiteral("/storages/1/files/Pop/b.mp3"), fStorage + QStringLiteral("/Pop/b.mp3"),
         QStringLiteral("/storages/1/files/Pop/b.mp3")},
        {fStorage + QStringLiteral("/Pop/b.mp3"), fStorage + QStringLiteral("/Pop/b.mp3"),
         QStringLiteral("/storages/1/files/Pop/b.mp3")},
        // Outside every storage, unchanged both ways.
        {QStringLiteral("/home/me/c.mp3"), QStringLiteral("/home/me/c.mp3"), QStringLiteral("/home/me/c.mp3")},
        {QStringLiteral("D:\\Musical\\c.mp3"), QStringLiteral("D:\\Musical\\c.mp3"), QStringLiteral("D:\\Musical\\c.mp3")},
        {QStringLiteral("http://x/c.mp3"), QStringLiteral("http://x/c.mp3"), QStringLiteral("http://x/c.mp3")},
        // Names that would lead out of their storage map to nothing.
        {QStringLiteral("D:\\Music\\..\\Secret\\c.mp3"), QStringLiteral("D:\\Music\\..\\Secret\\c.mp3"),
         QStringLiteral("D:\\Music\\..\\Secret\\c.mp3")},
        {QStringLiteral("/storages/3/files/../../c.mp3"), QString(), QStringLiteral("/storages/3/files/../../c.mp3")},
        {QStringLiteral("/storages/3/files//etc/c.mp3"), QString(), QStringLiteral("/storages/3/files//etc/c.mp3")},
        {QStringLiteral("/storages/7/files/c.mp3"), QString(), QStringLiteral("/storages/7/files/c.mp3")},
    };
    for (const auto& entry : cases) {
        // A name in storage form that can't be resolved gives an empty string: an unknown storage
        // such as 7, a ".." in the path, or a rest that starts with a slash. Names in any other
        // form come back as they are.
        EXPECT_EQ(access->AdjustSingleFilenameForward(entry.Name), entry.Forward) << entry.Name.toStdString();
        // Backward never gives an empty name here: what can't be mapped stays unchanged.
        // "D:\Musical\c.mp3" shows that the location must end at a separator, since its first
        // letters equal those of "D:\Music". The location may be stored with a closing separator,
        // as in storage 3, or without one, as in storage 1.
        EXPECT_EQ(access->AdjustSingleFilenameBackward(entry.Name), entry.Backward) << entry.Name.toStdString();
    }

    // Whole items: backup and cache names come from their locations.
    const TRef<IPlaylistItem> item = fLibrary.FileItem(QString(), QStringLiteral("a"),
                                                       QStringLiteral("/storages/3/files/Rock/a.mp3"));
    // Changes the item in place. The part after the storage, "Rock/a.mp3", is appended to each
    // location with that location's own kind of separator: backslashes for "E:\Backup", slashes
    // for "/cache/three".
    access->TranslateFilenamesForward(item.Get());
    EXPECT_EQ(item->AsFile()->GetFilename(), QStringLiteral("D:\\Music\\Rock\\a.mp3"));
    EXPECT_EQ(item->AsFile()->GetBackupFilename(), QStringLiteral("E:\\Backup\\Rock\\a.mp3"));
    EXPECT_EQ(item->AsFile()->GetCacheFilename(), QStringLiteral("/cache/three/Rock/a.mp3"));
    // Maps the main name back and clears the backup and cache names, which depend on the local
    // configuration and can be derived again.
    access->TranslateFilenamesBackwards(item.Get());
    EXPECT_EQ(item->AsFile()->GetFilename(), QStringLiteral("/storages/3/files/Rock/a.mp3"));
    EXPECT_EQ(item->AsFile()->GetBackupFilename(), QString());
    EXPECT_EQ(item->AsFile()->GetCacheFilename(), QString());
    const TRef<IPlaylistItem> other =
        fLibrary.FileItem(QString(), QStringLiteral("b"), QStringLiteral("/storages/1/files/b.mp3"));
    access->TranslateFilenamesForward(other.Get());
    EXPECT_EQ(other->AsFile()->GetFilename(), fStorage + QStringLiteral("/b.mp3"));
    // No backup location is set for storage 1, so the name stays empty instead of falling back to
    // another storage's.
    EXPECT_EQ(other->AsFile()->GetBackupFilename(), QString());

    // A file outside every storage is looked up without a request.
    access->Requests.clear();
    // The name has no storage form, so no stored item can match it and the answer is null at once.
    EXPECT_FALSE(access->ReverseLookup(QStringLiteral("/home/me/c.mp3")));
    EXPECT_TRUE(access->Requests.isEmpty());
}

TEST_F(DBAccessItemsTest, ItemsAreAddedReadChangedAndDeletedWithLocalNames)
{
    const TRef<TCountingAccess> access = Access();
    QStringList ids;
    for (int i = 1; i <= 5; ++i)
        ids.append(access->AddPlaylistItem(LocalFile(QStringLiteral("Item %1").arg(i), QStringLiteral("Rock/%1.mp3").arg(i)).Get(),
                                           QStringLiteral("unsorted")));
    // The folder name "unsorted" causes no folder request, whereas the numeric folder further down
    // ends up as a row in item_folders.
    EXPECT_EQ(access->Requests.filter(QStringLiteral("/folders/")), QStringList());
    // The table starts empty, so the items get the IDs 1 to 5, and the rest of the test uses those
    // numbers directly.
    EXPECT_EQ(ids, (QStringList{"1", "2", "3", "4", "5"}));
    // The table holds the name relative to its storage, without the local directory and without
    // the "/storages/1/files/" prefix.
    EXPECT_EQ(Text(QStringLiteral("SELECT filename FROM items WHERE idx=3")), QStringLiteral("Rock/3.mp3"));

    const qint32 folder = fLibrary.AddFolder(QStringLiteral("F"));
    const QString filed = access->AddPlaylistItem(LocalFile(QStringLiteral("Filed"), QStringLiteral("f.mp3")).Get(),
                                                  QString::number(folder));
    EXPECT_EQ(Text(QStringLiteral("SELECT folder FROM item_folders WHERE item=") + filed), QString::number(folder));

    // 5, 3 and the missing 9: the documents of 5 and 3 in that order.
    const TRef<IStrings> wanted = MakeRef<TStringsAdapter>();
    // The result follows the order of the request: the missing 9 is left out without an error, and
    // 3, asked for twice, comes back twice.
    for (const char* id : {"5", "3", "9", "3"})
        wanted->Add(QString::fromLatin1(id));
    EXPECT_EQ(TTestItemLibrary::IDsOf(access->GetPlaylistItemDataMulti(wanted.Get(), false, nullptr)),
              (QStringList{"5", "3", "3"}));
    access->Requests.clear();
    // An empty list is answered with an empty result and no request.
    EXPECT_EQ(access->GetPlaylistItemDataMulti(MakeRef<TStringsAdapter>().Get(), false, nullptr)->GetCount(), 0);
    EXPECT_TRUE(access->Requests.isEmpty());

    // The second argument tells how the ID is read: false for a database ID, true for an external
    // ID.
    const TRef<IPlaylistItem> three = access->CreatePlaylistItem(QStringLiteral("3"), false);
    EXPECT_EQ(three->GetTitle(), QStringLiteral("Item 3"));
    EXPECT_EQ(three->GetDatabase(), QStringLiteral("KestrovaDB:abc"));
    EXPECT_EQ(three->AsFile()->GetFilename(), fStorage + QStringLiteral("/Rock/3.mp3"));
    EXPECT_EQ(access->ReverseLookup(fStorage + QStringLiteral("/Rock/4.mp3"))->GetDatabaseID(), QStringLiteral("4"));
    // This name lies inside a storage but belongs to no item; the result is null, not an
    // exception.
    EXPECT_FALSE(access->ReverseLookup(fStorage + QStringLiteral("/Rock/none.mp3")));

    // External IDs.
    three->SetExternalID(QStringLiteral("EXT3"));
    three->SetTitle(QStringLiteral("Three"));
    // The setters change only the object in memory; this call writes it. The item still carries
    // its local file name, which must be mapped back, or the row would lose its relative name
    // "Rock/3.mp3".
    access->UpdatePlaylistItem(three.Get());
    EXPECT_EQ(Text(QStringLiteral("SELECT filename FROM items WHERE idx=3")), QStringLiteral("Rock/3.mp3"));
    EXPECT_EQ(access->CreatePlaylistItem(QStringLiteral("EXT3"), true)->GetTitle(), QStringLiteral("Three"));
    EXPECT_EQ(MessageOf([&] { access->CreatePlaylistItem(QString(), true); }),
              QStringLiteral("External ID must not be empty"));
    // Written out instead of using MessageOf because the code 404 is checked along with the
    // message.
    try {
        access->CreatePlaylistItem(QStringLiteral("NOPE"), true);
        ADD_FAILURE() << "an unknown external ID was found";
    } catch (const EDBBackendException& e) {
        EXPECT_EQ(e.Code(), 404);
        EXPECT_EQ(e.Message(), QStringLiteral("External ID NOPE not found"));
    }
    EXPECT_EQ(access->LookupByID(QStringLiteral("3"))->GetTitle(), QStringLiteral("Three"));
    // With this option LookupByID takes its argument as an external ID, while the access above
    // reads it as a database ID.
    EXPECT_EQ(Access(TDBOptions{dboUseExternalIDs})->LookupByID(QStringLiteral("EXT3"))->GetTitle(),
              QStringLiteral("Three"));

    // Temporary playlists of items, and many items changed at once.
    const TRef<IPlaylist> playlist = access->CreatePlaylistItemMulti(wanted.Get(), false, nullptr);
    // The list still holds 5, 3, 9 and 3, so the playlist has item 5 at position 0 and item 3 at
    // both positions 1 and 2.
    ASSERT_EQ(playlist->GetCount(), 3);
    EXPECT_EQ(playlist->GetItem(0)->GetTitle(), QStringLiteral("Item 5"));
    EXPECT_EQ(playlist->GetItem(1)->AsFile()->GetFilename(), fStorage + QStringLiteral("/Rock/3.mp3"));
    {
        // The block ends the update scope before the playlist is handed over for saving.
        const TUpdateScope update(*playlist);
        playlist->GetItem(0)->SetTitle(QStringLiteral("Five"));
        playlist->GetItem(1)->SetTitle(QStringLiteral("Three again"));
    }
    // Positions 1 and 2 both stand for database item 3 but now have different titles; the checks
    // after the save read item 5 only.
    access->UpdatePlaylistItems(playlist.Get(), nullptr);
    EXPECT_EQ(Text(QStringLiteral("SELECT title FROM items WHERE idx=5")), QStringLiteral("Five"));
    EXPECT_EQ(Text(QStringLiteral("SELECT filename FROM items WHERE idx=5")), QStringLiteral("Rock/5.mp3"));
    // The five numbered items and "Filed" make six; nothing has been deleted yet.
    EXPECT_EQ(access->CreatePlaylistItemAll(false, nullptr)->GetCount(), 6);
    three->SetTitle(QStringLiteral("Three"));
    access->UpdatePlaylistItem(three.Get());

    // Deleting gives the local name of the file, also to a new access.
    EXPECT_EQ(Access()->DeletePlaylistItem(QStringLiteral("4")), fStorage + QStringLiteral("/Rock/4.mp3"));
    EXPECT_EQ(Text(QStringLiteral("SELECT COUNT(*) FROM items WHERE idx=4")), QStringLiteral("0"));
    const TRef<IPlaylistItem> web = fLibrary.FileItem(QString(), QStringLiteral("Web"), QStringLiteral("http://x/w.mp3"));
    // A web address belongs to no storage, so it is stored and returned unchanged.
    EXPECT_EQ(access->DeletePlaylistItem(access->AddPlaylistItem(web.Get(), QString())), QStringLiteral("http://x/w.mp3"));
}

TEST_F(DBAccessItemsTest, UploadPoliciesWithTheLibrary)
{
    const TRef<TCountingAccess> access = Access();
    // Rename: a second file of the same name gets " (1)" and its own item.
    const TRef<IFilePlaylistItem> first =
        Upload(*access, LocalFile(QStringLiteral("Song"), QString()).Get(), QStringLiteral("rock/song.mp3"), opRename);
    EXPECT_EQ(first->GetFilename(), fStorage + QStringLiteral("/rock/song.mp3"));
    const TRef<IFilePlaylistItem> second =
        Upload(*access, LocalFile(QStringLiteral("Song"), QString()).Get(), QStringLiteral("rock/song.mp3"), opRename);
    // The number goes before the extension, and the item's row gets the new name as well, so both
    // files keep an item of their own.
    EXPECT_EQ(second->GetFilename(), fStorage + QStringLiteral("/rock/song (1).mp3"));
    EXPECT_NE(second->GetDatabaseID(), first->GetDatabaseID());
    EXPECT_EQ(Text(QStringLiteral("SELECT filename FROM items WHERE idx=") + second->GetDatabaseID()),
              QStringLiteral("rock/song (1).mp3"));

    // Replace: the stored item keeps its duration when told so, takes the
    // new cue positions and loses its volume envelope.
    {
        // Gives the stored item values that differ from those of the new one: a duration of 100
        // against 200, no changed cue position, and an envelope with one point. The checks after
        // the replacement can then tell which side each value came from.
        const TRef<IPlaylistItem> stored = access->CreatePlaylistItem(first->GetDatabaseID(), false);
        stored->SetDuration(100);
        // This option is what keeps the duration at 100 when the new item brings 200.
        stored->SetOptions(TPlaylistItemOptions{pioDontUpdateDuration});
        stored->GetVolumeEnvelope()->AddPoint(1, 0.5, QString());
        access->UpdatePlaylistItem(stored.Get());
    }
    const TRef<IPlaylistItem> newer = LocalFile(QStringLiteral("Newer"), QString());
    newer->SetDuration(200);
    newer->SetCuePosition(ptCueIn, 1.5);
    const TRef<IFilePlaylistItem> replaced = Upload(*access, newer.Get(), QStringLiteral("rock/song.mp3"), opReplace);
    // Replacing reuses the existing item, so references to its ID stay valid.
    EXPECT_EQ(replaced->GetDatabaseID(), first->GetDatabaseID());
    const TRef<IPlaylistItem> reread = access->CreatePlaylistItem(first->GetDatabaseID(), false);
    EXPECT_EQ(reread->GetDuration(), 100);
    EXPECT_EQ(reread->GetCuePosition(ptCueIn), 1.5);
    EXPECT_EQ(reread->GetVolumeEnvelope()->GetCount(), 0);
    // The title stays "Song" although the new item is called "Newer": replacing the file does not
    // take over the new item's title.
    EXPECT_EQ(reread->GetTitle(), QStringLiteral("Song"));

    // Replace IDs: only a dummy or error item, only by renaming.
    EXPECT_EQ(MessageOf([&] {
                  // The target is the ordinary file item from the second upload, so it is refused
                  // even though the policy is the right one.
                  Upload(*access, newer.Get(), QStringLiteral("x.mp3"), opRename, {}, second->GetDatabaseID());
              }),
              QStringLiteral("In \"replace ID\" mode, target must by a Dummy or Error item."));
    const TRef<IPlaylistItem> dummy = fLibrary.NewItem("Dummy");
    dummy->SetTitle(QStringLiteral("Placeholder"));
    const QString dummyID = access->AddPlaylistItem(dummy.Get(), QString());
    // Now the target is a dummy but the policy is wrong. Each refusal breaks just one of the two
    // conditions.
    EXPECT_EQ(MessageOf([&] { Upload(*access, newer.Get(), QStringLiteral("x.mp3"), opReplace, {}, dummyID); }),
              QStringLiteral("In \"replace ID\" mode, only the \"rename\" policy is currently supported."));
    // Both refused uploads were meant for x.mp3, so this shows that neither left a file behind. A
    // leftover would also make the next upload take the name "x (1).mp3".
    EXPECT_FALSE(QFileInfo::exists(fStorage + QStringLiteral("/x.mp3")));
    const TRef<IFilePlaylistItem> filled =
        Upload(*access, newer.Get(), QStringLiteral("x.mp3"), opRename, {}, dummyID);
    EXPECT_EQ(filled->GetDatabaseID(), dummyID);
    // The dummy becomes a file item under its old ID, so its type in the table changes as well.
    EXPECT_EQ(Text(QStringLiteral("SELECT xmltype FROM items WHERE idx=") + dummyID), QStringLiteral("File"));
    EXPECT_EQ(Text(QStringLiteral("SELECT filename FROM items WHERE idx=") + dummyID), QStringLiteral("x.mp3"));

    // External IDs: an error item is replaced and moved into the folder,
    // an ordinary item with that ID refuses the upload.
    const qint32 oldFolder = fLibrary.AddFolder(QStringLiteral("Old"));
    const qint32 newFolder = fLibrary.AddFolder(QStringLiteral("New"));
    const TRef<IPlaylistItem> error = fLibrary.NewItem("Error");
    error->SetExternalID(QStringLiteral("EXT1"));
    const QString errorID = access->AddPlaylistItem(error.Get(), QString::number(oldFolder));
    const TRef<IPlaylistItem> delivered = LocalFile(QStringLiteral("Delivered"), QString());
    // No replace ID is passed this time; the error item is found through the external ID both
    // items share.
    delivered->SetExternalID(QStringLiteral("EXT1"));
    const TRef<IFilePlaylistItem> stored =
        Upload(*access, delivered.Get(), QStringLiteral("ads/spot.mp3"), opRename, QString::number(newFolder));
    EXPECT_EQ(stored->GetDatabaseID(), errorID);
    EXPECT_EQ(Text(QStringLiteral("SELECT title FROM items WHERE idx=") + errorID), QStringLiteral("Delivered"));
    // One row in total, and below it names the new folder: the item was moved, not added to a
    // second folder.
    EXPECT_EQ(Text(QStringLiteral("SELECT COUNT(*) FROM item_folders WHERE item=") + errorID), QStringLiteral("1"));
    EXPECT_EQ(Text(QStringLiteral("SELECT folder FROM item_folders WHERE item=") + errorID), QString::number(newFolder));
    const TRef<IPlaylistItem> again = LocalFile(QStringLiteral("Again"), QString());
    again->SetExternalID(QStringLiteral("EXT1"));
    // The target file name is new, so the refusal comes from the external ID alone. EXT1 now
    // belongs to an ordinary file item, because the upload before this one replaced the error
    // item.
    EXPECT_EQ(MessageOf([&] { Upload(*access, again.Get(), QStringLiteral("ads/other.mp3"), opRename); }),
              QStringLiteral("Item with External ID already exists in database: EXT1 (ID %1)").arg(errorID));
}

} // namespace

TEST_F(DBAccessItemsTest, HourPlaylistsStoreStorageNamesAndReadBackLocalOnes)
{
    const TRef<TCountingAccess> access = Access();
    const TRef<IPlaylist> playlist = fLibrary.Environment().Instance().GetFactory()->CreatePlaylist();
    playlist->Add(LocalFile(QStringLiteral("Inside"), QStringLiteral("Hour/a.mp3")).Get());
    // Lies outside every storage, so it has no storage form and must come through saving and
    // loading unchanged.
    playlist->Add(fLibrary.FileItem(QStringLiteral("Artist"), QStringLiteral("Outside"), QStringLiteral("/elsewhere/b.mp3")).Get());
    const TDateTime slot = TDateTime::Encode(TDateTimeParts{2024, 3, 5, 14, 0, 0, 0});
    access->SavePlaylist(QStringLiteral("1"), slot, 0, playlist.Get());

    // Reads the saved document directly, because GetPlaylist would already have turned the names
    // back into local ones.
    const QString stored = Text(QStringLiteral("SELECT xmldata FROM playlist WHERE pos=0"));
    EXPECT_TRUE(stored.contains(QStringLiteral("/storages/1/files/Hour/a.mp3"))) << stored.toStdString();
    // The local directory must not appear anywhere in the document, or the playlist would work
    // only where the storage has that same location.
    EXPECT_FALSE(stored.contains(fStorage)) << stored.toStdString();
    // The names are mapped for storing without touching the playlist passed in, so the caller can
    // go on using its local files.
    EXPECT_EQ(playlist->GetItem(0)->AsFile()->GetFilename(), fStorage + QStringLiteral("/Hour/a.mp3"))
        << "the caller's playlist keeps its names";

    TPlaylistVersionInfo version;
    // The slot comes before the station here, the other way round than in SavePlaylist.
    const TRef<IPlaylist> loaded = access->GetPlaylist(slot, QStringLiteral("1"), 0, version);
    // Stops the test before the items are read if one of the two is missing.
    ASSERT_EQ(loaded->GetCount(), 2);
    EXPECT_EQ(loaded->GetItem(0)->AsFile()->GetFilename(), fStorage + QStringLiteral("/Hour/a.mp3"));
    EXPECT_EQ(loaded->GetItem(1)->AsFile()->GetFilename(), QStringLiteral("/elsewhere/b.mp3"));
}
