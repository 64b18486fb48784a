// Storage synchronisation of the access facade on a temporary folder tree:
// marker files, names matched with case ignored, natural order, symbolic
// links, adding and deleting items and the log of an automatic run.

#include "DB/DBAccess.h"

#include "DB/DBImportSettings.h"
#include "DB/Support/TestItemLibrary.h"
#include "Foundation/Exceptions.h"
#include "Foundation/FileTools.h"
#include "Foundation/PersistentStorage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A facade whose storages, files, folders and item operations are tables
// of the test; nothing reaches a back end.
class TSyncTestAccess final : public TDBAccess
{
public:
    explicit TSyncTestAccess(IInstanceData* iInstance)
        : TDBAccess(iInstance, TDBAccessConfig{}, false)
    {
    }

    // Raises so that a path which unexpectedly needs the database fails the test at once.
    TRef<IDBBackend> CreateBackend() override { throw EMessage(QStringLiteral("no back end in this test")); }
    TDBStorageInfoArray GetStorages() override { return Storages; }
    // Counting the calls lets the tests check that a scan fetches the file list once, not once per
    // folder or file.
    TDBStorageFileArray GetStorageFiles(const QString& iStorageID) override
    {
        EXPECT_EQ(iStorageID, QStringLiteral("1"));
        ++FileRequests;
        return Files;
    }
    TDBFolderInfoArray GetFolders() override { return Folders; }
    // Records a success as "name@folder:type". A name that starts with "bad" raises before it is
    // recorded, so it uses up no ID: the first item that succeeds gets 101, whatever failed before
    // it.
    QString AddPlaylistItem(IPlaylistItem* iItem, const QString& iFolder) override
    {
        const QString name = QFileInfo(iItem->AsFile()->GetFilename()).fileName();
        if (name.startsWith(QStringLiteral("bad")))
            throw EMessage(QStringLiteral("cannot read ") + name);
        Added.append(name + u'@' + iFolder + u':' + TEnum<TPlaylistItemType>::ToKey(iItem->GetItemType()));
        return QString::number(100 + Added.size());
    }
    void DeleteStorageSyncItem(const QString& iID) override
    {
        // 13 plays the item that cannot be deleted; it never appears in Deleted.
        if (iID == QStringLiteral("13"))
            throw EMessage(QStringLiteral("in use"));
        Deleted.append(iID);
    }
    // Returns "f1", "f2" and so on, which cannot be mistaken for the numeric IDs of the existing
    // folders. Folders is not extended, so code that needs a new folder again has to remember it
    // itself.
    QString CreateStorageSyncFolder(const QString& iParentID, const QString& iName) override
    {
        Created.append(iParentID + u'/' + iName);
        return QStringLiteral("f%1").arg(Created.size());
    }

    // Joins the arguments and the content into one line with seven fields, so a single comparison
    // covers the whole call. An empty argument shows as two bars in a row.
    TRef<IFilePlaylistItem> UploadFileFromStream(QIODevice& iStream, qint64 iLength, IPlaylistItem* iItem,
                                                 const QString& iStorageID, const QString& iFilename,
                                                 const QString& iFolder, const QString& iReplaceID,
                                                 TDBOverwritePolicy iPolicy, IProgressIndicator*) override
    {
        // The length is 0 although the stream has content, so the content is taken by reading the
        // stream to its end.
        EXPECT_EQ(iLength, 0);
        Uploads.append(QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                           .arg(iStorageID, iFilename, iFolder, iReplaceID, TEnum<TDBOverwritePolicy>::ToKey(iPolicy),
                                QString::fromLatin1(iStream.readAll()),
                                TEnum<TPlaylistItemType>::ToKey(iItem->GetItemType())));
        // A copy gets the new ID, so the item passed in stays as it was and the tests can tell the
        // uploaded item by its "77".
        const TRef<IFilePlaylistItem> result = QueryForced<IFilePlaylistItem>(iItem->Clone().Get());
        result->SetDatabaseID(QStringLiteral("77"));
        return result;
    }

    // The tests change these tables directly, and the overrides return their current state on each
    // call.
    TDBStorageInfoArray Storages;
    TDBStorageFileArray Files;
    QStringList Uploads;
    TDBFolderInfoArray Folders;
    QStringList Added;
    QStringList Deleted;
    QStringList Created;
    int FileRequests = 0;

protected:
    ~TSyncTestAccess() override = default;
};

// Builds a real folder tree in a temporary directory next to the access's made-up tables, so that
// scans work on actual files while the known items are freely chosen.
class DBAccessStoragesTest : public ::testing::Test
{
protected:
    DBAccessStoragesTest()
    {
        RegisterDatabaseEnumerationTables();
        // A scan picks files by these registered extensions; "notes.txt" in the first test is left
        // out for want of one.
        fEnvironment.Instance().GetFactory()->RegisterAudioFileExtension(QStringLiteral("mp3"));
        fEnvironment.Instance().GetFactory()->RegisterAudioFileExtension(QStringLiteral("wav"));
        fAccess = MakeInstanceObject<TSyncTestAccess>(&fEnvironment.Instance());
        // The storage is a subfolder of the temporary directory, not the directory itself. That
        // leaves room beside it for files that are outside the storage yet still removed after the
        // test.
        fRoot = QDir(fFolder.path()).filePath(QStringLiteral("storage"));
        QDir().mkpath(fRoot);
        fAccess->Storages = {TDBStorageInfo{QStringLiteral("1"), QStringLiteral("Main"), {}, fRoot + u'/', {}, {}}};
        // Music (4) lies at the top and Rock (5) inside it, which gives the folder tests one
        // existing level to match against.
        fAccess->Folders = {TDBFolderInfo{QStringLiteral("4"), QStringLiteral("root"), QStringLiteral("Music"), false, 0},
                            TDBFolderInfo{QStringLiteral("5"), QStringLiteral("4"), QStringLiteral("Rock"), false, 0}};
    }

    // Creates the parent folders first, so a test can name a deep path without preparing it.
    void Touch(const QString& iRelative, const QByteArray& iBytes = {})
    {
        const QString path = fRoot + u'/' + iRelative;
        QDir().mkpath(QFileInfo(path).path());
        WriteFileBytes(path, iBytes);
    }
    // Turns items into "name" or "name=ID". New files have no ID yet, missing ones carry the ID of
    // their library item, so one list comparison checks both.
    static QStringList Names(const TDBSyncItemArray& iItems)
    {
        QStringList names;
        for (const TDBSyncItem& item : iItems)
            names.append(item.ID.isEmpty() ? item.Filename : item.Filename + u'=' + item.ID);
        return names;
    }
    void Scan(TDBSyncItemArray& oNew, TDBSyncItemArray& oMissing) { fAccess->ScanStorage(QStringLiteral("1"), oNew, oMissing, nullptr); }

    TItemTestEnvironment fEnvironment;
    QTemporaryDir fFolder;
    QString fRoot;
    // Declared last and therefore destroyed first, while the environment it was made with still
    // exists.
    TRef<TSyncTestAccess> fAccess;
};

TEST_F(DBAccessStoragesTest, ScanFindsNewAndMissingFilesInNaturalOrder)
{
    // 10 is created before 9, and plain text order would also put it first; natural order compares
    // the digits as numbers and lists 9 before 10.
    Touch(QStringLiteral("Track10.mp3"));
    Touch(QStringLiteral("Track9.mp3"));
    Touch(QStringLiteral("Known.MP3"));
    Touch(QStringLiteral("notes.txt"));
    // This file and the two folders after it hold names with a registered extension but are system
    // leftovers, so none of them may show up as new.
    Touch(QStringLiteral("._Track1.mp3"));
    Touch(QStringLiteral("$RECYCLE.BIN/gone.mp3"));
    Touch(QStringLiteral(".AppleDouble/x.mp3"));
    Touch(QStringLiteral("Sub/Deep/a.wav"));
    // The library knows "known.mp3" while the disk has "Known.MP3". If case counted, the same file
    // would be reported twice, once as new and once as missing.
    fAccess->Files = {{QStringLiteral("11"), QStringLiteral("known.mp3")},
                      {QStringLiteral("12"), QStringLiteral("Old\\Lost10.mp3")},
                      {QStringLiteral("13"), QStringLiteral("Old\\Lost9.mp3")}};
    TDBSyncItemArray newFiles;
    TDBSyncItemArray missing;
    Scan(newFiles, missing);
    // A name that differs only in case is found, not new.
    EXPECT_EQ(Names(newFiles), (QStringList{"Sub\\Deep\\a.wav", "Track9.mp3", "Track10.mp3"}));
    // Natural order again, now against the order of the table: 13 comes before 12 because Lost9
    // precedes Lost10. Library names use backslashes, whatever the disk uses.
    EXPECT_EQ(Names(missing), (QStringList{"Old\\Lost9.mp3=13", "Old\\Lost10.mp3=12"}));
    EXPECT_EQ(fAccess->FileRequests, 1);
}

TEST_F(DBAccessStoragesTest, MarkerFilesExcludeAndInclude)
{
    // This marker shuts out its folder and everything below, so neither a.mp3 nor Below/b.mp3 is
    // found.
    Touch(QStringLiteral("Excluded/Kestrova-exclude.txt"));
    Touch(QStringLiteral("Excluded/a.mp3"));
    Touch(QStringLiteral("Excluded/Below/b.mp3"));
    // The "this" marker covers only its own folder: c.mp3 is skipped, but the scan still goes down
    // and finds Below/d.mp3.
    Touch(QStringLiteral("This/Kestrova-exclude-this.txt"));
    Touch(QStringLiteral("This/c.mp3"));
    Touch(QStringLiteral("This/Below/d.mp3"));
    // Windows line ends and blank lines must not become patterns, and case is ignored, so *.MP3
    // lets a.mp3 in. Folder names are matched as well: Jingles fits no pattern and is not entered.
    Touch(QStringLiteral("Only/Kestrova-include.txt"), "\r\n*.MP3\r\n\r\n");
    Touch(QStringLiteral("Only/a.mp3"));
    Touch(QStringLiteral("Only/b.wav"));
    Touch(QStringLiteral("Only/Jingles/e.mp3"));
    // The patterns hold for their folder only.
    Touch(QStringLiteral("All/Kestrova-include.txt"), "*.*\n");
    // "*.*" matches the folder name Inner too, although it has no dot. Inside Inner the pattern no
    // longer counts.
    Touch(QStringLiteral("All/Inner/f.wav"));
    // "t?ack*" lets track1.wav in but not trick.wav, whose third letter is an i. The second line
    // admits the folder Subfolder, and g.wav in it is found without fitting either pattern; Other
    // fits neither line and stays out.
    Touch(QStringLiteral("Mask/Kestrova-include.txt"), "t?ack*\nSubfolder\n");
    Touch(QStringLiteral("Mask/track1.wav"));
    Touch(QStringLiteral("Mask/trick.wav"));
    Touch(QStringLiteral("Mask/Subfolder/g.wav"));
    Touch(QStringLiteral("Mask/Other/h.wav"));
    TDBSyncItemArray newFiles;
    TDBSyncItemArray missing;
    Scan(newFiles, missing);
    EXPECT_EQ(Names(newFiles), (QStringList{"All\\Inner\\f.wav", "Mask\\Subfolder\\g.wav", "Mask\\track1.wav",
                                            "Only\\a.mp3", "This\\Below\\d.mp3"}));
    EXPECT_TRUE(missing.isEmpty());
}

TEST_F(DBAccessStoragesTest, AMarkerFileIsReadOnlyUpToItsCap)
{
    // The first pattern takes 6 bytes and the spaces fill the whole cap, so the line with b.mp3
    // begins beyond the limit and is never read. As a result b.mp3 is not included, and the cut
    // line of spaces adds no pattern.
    QByteArray marker = "a.mp3\n";
    marker += QByteArray(TDBAccess::cMaxMarkerFileSize, ' ');
    marker += "\nb.mp3\n";
    Touch(QStringLiteral("Kestrova-include.txt"), marker);
    Touch(QStringLiteral("a.mp3"));
    Touch(QStringLiteral("b.mp3"));
    TDBSyncItemArray newFiles;
    TDBSyncItemArray missing;
    Scan(newFiles, missing);
    EXPECT_EQ(Names(newFiles), (QStringList{"a.mp3"}));
}

TEST_F(DBAccessStoragesTest, LinksOutOfTheStorageAreNotFollowedAndLoopsEnd)
{
    // Lies beside the storage folder, so a link to it leads out of the storage.
    const QString outside = QDir(fFolder.path()).filePath(QStringLiteral("outside"));
    QDir().mkpath(outside);
    WriteFileBytes(outside + QStringLiteral("/secret.mp3"), {});
    Touch(QStringLiteral("Inner/in.mp3"));
    // One link to a folder and one to a file, as the two could be handled differently; neither
    // target may be listed.
    ASSERT_TRUE(QFile::link(outside, fRoot + QStringLiteral("/Out")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/secret.mp3"), fRoot + QStringLiteral("/linked.mp3")));
    // A loop back to the storage itself and a link to a file inside it.
    ASSERT_TRUE(QFile::link(fRoot, fRoot + QStringLiteral("/Inner/Loop")));
    // The target lies inside the storage, so the link is listed as a file of its own beside
    // in.mp3. The loop made just before would lead back to the root again and again, yet in.mp3
    // must appear once.
    ASSERT_TRUE(QFile::link(fRoot + QStringLiteral("/Inner/in.mp3"), fRoot + QStringLiteral("/alias.mp3")));
    TDBSyncItemArray newFiles;
    TDBSyncItemArray missing;
    Scan(newFiles, missing);
    EXPECT_EQ(Names(newFiles), (QStringList{"alias.mp3", "Inner\\in.mp3"}));
}

TEST_F(DBAccessStoragesTest, ScanFailures)
{
    TDBSyncItemArray newFiles;
    TDBSyncItemArray missing;
    try {
        // The ID is looked up among the storages before any folder is read.
        fAccess->ScanStorage(QStringLiteral("9"), newFiles, missing, nullptr);
        ADD_FAILURE() << "an unknown storage was scanned";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid storage ID"));
    }
    // A location on a database server is no folder this process can walk, so the scan has to
    // refuse it and not treat it as an empty storage.
    fAccess->Storages[0].Location = QStringLiteral("dbserver:1:1:");
    try {
        Scan(newFiles, missing);
        ADD_FAILURE() << "a remote storage was scanned";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Cannot handle storage location: dbserver:1:1:"));
    }
}

TEST_F(DBAccessStoragesTest, AnUnreachableStorageFailsTheScanInsteadOfListingEveryItemMissing)
{
    // Known items whose files would all count as missing if the scan went on.
    fAccess->Files = {{QStringLiteral("11"), QStringLiteral("a.mp3")}, {QStringLiteral("12"), QStringLiteral("b.mp3")}};
    Touch(QStringLiteral("plain.txt"));
    // Three ways a location can fail to be a folder: it does not exist, it lies below a file, or
    // it is a file itself.
    const struct
    {
        const char* Case;
        QString Location;
    } cases[] = {
        {"missing folder", fRoot + QStringLiteral("/unmounted/")},
        {"below a regular file", fRoot + QStringLiteral("/plain.txt/sub/")},
        {"a regular file", fRoot + QStringLiteral("/plain.txt/")},
    };
    for (const auto& c : cases) {
        fAccess->Storages[0].Location = c.Location;
        // Starts with a leftover entry to show that the scan empties its output lists even when it
        // then fails.
        TDBSyncItemArray newFiles{{{}, QStringLiteral("stale"), {}}};
        TDBSyncItemArray missing;
        try {
            Scan(newFiles, missing);
            ADD_FAILURE() << c.Case << ": scanned";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("The storage folder "))) << c.Case << e.Message().toStdString();
            EXPECT_TRUE(e.Message().endsWith(QStringLiteral(" is not reachable."))) << c.Case;
        }
        // The point of the test: an automatic run deletes the items reported missing, so a storage
        // that is merely not mounted must not produce any.
        EXPECT_TRUE(missing.isEmpty()) << c.Case;
        EXPECT_TRUE(newFiles.isEmpty()) << c.Case;
    }
}

TEST_F(DBAccessStoragesTest, AFailedAddIsRecordedAndTheNextFileIsAdded)
{
    // The array is both input and result: each entry receives either an ID or an error message.
    TDBSyncItemArray items = {{{}, QStringLiteral("bad.mp3"), {}}, {{}, QStringLiteral("good.mp3"), {}}};
    TDBSyncSettings settings;
    settings.Folder = QStringLiteral("5");
    settings.ItemType = pitJingle;
    QStringList called;
    // The callback runs once per file in order, after failures too. Its own exception on the first
    // file must not keep the second from being added.
    fAccess->AddStorageItemsWithCallback(
        QStringLiteral("1"), items, nullptr,
        [&](TDBSyncItem& iItem) {
            called.append(iItem.Filename);
            throw EMessage(QStringLiteral("a failing callback is swallowed"));
        },
        settings);
    EXPECT_EQ(called, (QStringList{"bad.mp3", "good.mp3"}));
    EXPECT_EQ(items[0].ErrorMessage, QStringLiteral("cannot read bad.mp3"));
    EXPECT_TRUE(items[0].ID.isEmpty());
    // 101 and not 102, since the failed file was never recorded.
    EXPECT_EQ(items[1].ID, QStringLiteral("101"));
    EXPECT_TRUE(items[1].ErrorMessage.isEmpty());
    EXPECT_EQ(fAccess->Added, (QStringList{"good.mp3@5:Jingle"}));
}

TEST_F(DBAccessStoragesTest, PreservingTheFolderStructureCreatesMissingFolders)
{
    // The first two paths differ in the case of "rock" and both need the folder New, which does
    // not exist yet.
    TDBSyncItemArray items = {{{}, QStringLiteral("rock\\New\\a.mp3"), {}},
                              {{}, QStringLiteral("Rock\\New\\b.mp3"), {}},
                              {{}, QStringLiteral("top.mp3"), {}}};
    TDBSyncSettings settings;
    settings.Folder = QStringLiteral("4");
    settings.PreserveFolderStructure = true;
    fAccess->AddStorageItems(QStringLiteral("1"), items, nullptr, settings);
    // Rock exists (case ignored); New is made once, below it.
    EXPECT_EQ(fAccess->Created, (QStringList{"5/New"}));
    // Both files land in "f1", so the folder made for the first was reused for the second although
    // GetFolders does not list it. A file without a subfolder goes to the target folder 4 itself.
    EXPECT_EQ(fAccess->Added, (QStringList{"a.mp3@f1:Unknown", "b.mp3@f1:Unknown", "top.mp3@4:Unknown"}));

    // Neither the unsorted area nor an empty target is a folder in which a structure could be
    // built, so both are refused before a file is added.
    for (const char* target : {"unsorted", ""}) {
        settings.Folder = QString::fromLatin1(target);
        try {
            fAccess->AddStorageItems(QStringLiteral("1"), items, nullptr, settings);
            ADD_FAILURE() << "the structure was preserved in Unsorted";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Preserving the folder structure does not work")));
        }
    }
    settings.PreserveFolderStructure = false;
    settings.Folder = QStringLiteral("77");
    // A target folder that does not exist is refused up front: the count below is still 3, so none
    // of the items was added.
    EXPECT_THROW(fAccess->AddStorageItems(QStringLiteral("1"), items, nullptr, settings), EMessage);
    EXPECT_EQ(fAccess->Added.size(), 3);
}

TEST_F(DBAccessStoragesTest, AutoSyncAddsDeletesAndLogs)
{
    Touch(QStringLiteral("new.mp3"));
    Touch(QStringLiteral("bad.mp3"));
    // Both files are known but not on disk, so each scan reports them missing; 13 is the one whose
    // deletion raises.
    fAccess->Files = {{QStringLiteral("12"), QStringLiteral("gone.mp3")}, {QStringLiteral("13"), QStringLiteral("held.mp3")}};
    TDBSyncSettings settings;
    settings.Folder = QStringLiteral("unsorted");
    TFakeSystemLog& log = fEnvironment.Instance().SystemLog();

    // Neither: only a scan.
    fAccess->AutoSyncStorage(QStringLiteral("1"), settings, false, false);
    EXPECT_TRUE(fAccess->Added.isEmpty());
    EXPECT_TRUE(fAccess->Deleted.isEmpty());
    EXPECT_EQ(fAccess->FileRequests, 1);

    // Deletion alone: 12 goes, and the error on 13 is logged without ending the run. The new files
    // on disk are left for later.
    fAccess->AutoSyncStorage(QStringLiteral("1"), settings, false, true);
    EXPECT_TRUE(fAccess->Added.isEmpty());
    EXPECT_EQ(fAccess->Deleted, (QStringList{"12"}));

    // Adding alone: bad.mp3 fails, new.mp3 still follows. The missing items are found again but
    // left alone, so no further deletion lines are logged.
    fAccess->AutoSyncStorage(QStringLiteral("1"), settings, true, false);
    EXPECT_EQ(fAccess->Added, (QStringList{"new.mp3@unsorted:Unknown"}));
    QStringList messages;
    // Covers all three runs. The first one, which only scanned, wrote nothing, and errors are
    // logged in the information category like successes.
    for (const TFakeLogEntry& entry : log.Entries()) {
        EXPECT_EQ(entry.Category, lcInfo);
        messages.append(entry.Message);
    }
    EXPECT_EQ(messages, (QStringList{"Synchronize: Deleted item: gone.mp3 (12)",
                                     "Synchronize: Error deleting held.mp3 (13): in use",
                                     "Synchronize: Error adding bad.mp3: cannot read bad.mp3",
                                     "Synchronize: Added new item: new.mp3 (101)"}));
}

TEST_F(DBAccessStoragesTest, FilesAreDeletedOnlyInsideAStorage)
{
    Touch(QStringLiteral("a.mp3"));
    const QString outside = QDir(fFolder.path()).filePath(QStringLiteral("outside.mp3"));
    WriteFileBytes(outside, {});
    TDateTime date;
    // A file that cannot be found makes GetFileDate return false instead of raising, as the next
    // lines show.
    EXPECT_TRUE(fAccess->GetFileDate(fRoot + QStringLiteral("/a.mp3"), date));
    EXPECT_GT(date.Value(), 0);
    EXPECT_FALSE(fAccess->GetFileDate(fRoot + QStringLiteral("/none.mp3"), date));
    // A web address, a database server path and an empty name are no local files. They are refused
    // with the name in the message before the disk is touched.
    for (const QString& name : {QStringLiteral("http://host/a.mp3"), QStringLiteral("dbserver:1:1:a.mp3"), QString()}) {
        try {
            fAccess->DeleteFile(name);
            ADD_FAILURE() << name.toStdString();
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Cannot access %1 from here").arg(name));
        }
    }
    // ".." does not lead out of the storage.
    EXPECT_THROW(fAccess->DeleteFile(fRoot + QStringLiteral("/../outside.mp3")), EMessage);
    // The exception alone would not prove that the file survived.
    EXPECT_TRUE(QFile::exists(outside));
    // Nor does a linked folder.
    ASSERT_TRUE(QFile::link(fFolder.path(), fRoot + QStringLiteral("/Up")));
    // As text this path lies inside the storage; only resolving the link shows that it ends in the
    // parent folder. A check on the path's beginning would not be enough.
    EXPECT_THROW(fAccess->DeleteFile(fRoot + QStringLiteral("/Up/outside.mp3")), EMessage);
    EXPECT_TRUE(QFile::exists(outside));
    fAccess->DeleteFile(fRoot + QStringLiteral("/a.mp3"));
    EXPECT_FALSE(QFile::exists(fRoot + QStringLiteral("/a.mp3")));
    // Deleting the same file again raises, so a caller learns that nothing was deleted.
    EXPECT_THROW(fAccess->DeleteFile(fRoot + QStringLiteral("/a.mp3")), EMessage);
}

TEST_F(DBAccessStoragesTest, ImportUploadsUnderTheImportSettings)
{
    const QString local = QDir(fFolder.path()).filePath(QStringLiteral("incoming/Song.mp3"));
    QDir().mkpath(QFileInfo(local).path());
    WriteFileBytes(local, "audio");
    const TRef<TDBImportSettings> settings = MakeInstanceObject<TDBImportSettings>(&fEnvironment.Instance());
    settings->SetStorage(QStringLiteral("1"));
    // Put in front of the file name with a slash, giving "Inbox/Song.mp3".
    settings->SetStorageSubfolder(QStringLiteral("Inbox"));
    settings->SetItemType(pitJingle);
    settings->SetOverwritePolicy(opReplace);
    // No item is passed, so the import makes one itself and takes its type from the settings. "5"
    // is the target folder and "9" the item to replace.
    const TRef<IFilePlaylistItem> imported =
        fAccess->ImportFile(local, nullptr, QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("9"), settings.Get(),
                            nullptr);
    ASSERT_TRUE(imported);
    // The ID the upload assigned, so ImportFile returns the uploaded item and not the one it built
    // from the local file.
    EXPECT_EQ(imported->GetDatabaseID(), QStringLiteral("77"));
    // Without a subfolder the name has to be "Song.mp3", with no slash in front.
    settings->SetStorageSubfolder(QString());
    settings->SetItemType(pitUnknown);
    fAccess->ImportFile(local, nullptr, QStringLiteral("1"), QString(), QString(), settings.Get(), nullptr);
    // The three bars in the second line are the empty folder and the empty replacement ID.
    EXPECT_EQ(fAccess->Uploads, (QStringList{"1|Inbox/Song.mp3|5|9|Replace|audio|Jingle",
                                             "1|Song.mp3|||Replace|audio|Unknown"}));
    // A file that cannot be read is not uploaded.
    EXPECT_THROW(fAccess->UploadFile(local + QStringLiteral(".missing"), imported.Get(), QStringLiteral("1"),
                                     QStringLiteral("x.mp3"), QString(), QString(), opRename, nullptr),
                 EFOpenError);
    // Still the two imports: opening the local file failed before the stream upload was reached,
    // so no half-made item can result.
    EXPECT_EQ(fAccess->Uploads.size(), 2);
}

} // namespace
