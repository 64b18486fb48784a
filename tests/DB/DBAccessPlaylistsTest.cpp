// The facade's hour playlists and folders over the SQL back end on SQLite,
// PostgreSQL and MariaDB: loading with the base time, saving with version
// control and the change message another instance receives, attributes,
// folder membership and standard attributes, and the generation and
// advertising jobs through fakes of the generator and the advertising
// module.

#include "DB/BaseSQLDBAccess.h"

#include "Classes/Lists/StandardAttributes.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Objects/InstanceObject.h"
#include "DB/DBExceptions.h"
#include "DB/DBTools.h"
#include "DB/Support/TestItemLibrary.h"
#include "Foundation/PersistentStorage.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

const QString cAdminPassword = QStringLiteral("secret");

// What the generator was asked.
struct TGeneratorCall
{
    // Filled in two steps: Station and Seasons when the access creates the generator, Templates
    // and TargetDuration when the generator runs.
    QString Station;
    QString Seasons;
    // The item, music and transition template IDs in this order, joined by a slash. An empty ID
    // keeps its place, so "7", "8" and none give "7/8/".
    QString Templates;
    double TargetDuration = 0;
};

class TFakeGenerator final : public TRefCounted, public IDBPlaylistGenerator
{
public:
    // iCall stays the caller's and is written during generation, so it has to outlive the
    // generator. In this file it is a member of the access that creates the generator.
    TFakeGenerator(TGeneratorCall* iCall, TRef<IPlaylist> iResult)
        : fCall(iCall)
        , fResult(std::move(iResult))
    {
    }
    // Does no generation: it records the request and hands back the playlist the test prepared.
    // GeneratePlaylist is called without an hour or a progress indicator, so a zero slot and a
    // null indicator are checked here instead of being recorded.
    TRef<IPlaylist> GenerateSinglePlaylist(const QString& iTemplateID, const QString& iMusicTemplateID,
                                           const QString& iTransitionTemplateID, TDateTime iSlot,
                                           double iTargetDuration, IProgressIndicator* iProgress) override
    {
        fCall->Templates = QStringList{iTemplateID, iMusicTemplateID, iTransitionTemplateID}.join(u'/');
        fCall->TargetDuration = iTargetDuration;
        EXPECT_EQ(iSlot.Value(), 0);
        EXPECT_EQ(iProgress, nullptr);
        return fResult;
    }

private:
    // Private because the object is reference counted: it must end with its last reference, not by
    // a delete or on the stack.
    ~TFakeGenerator() override = default;
    TGeneratorCall* fCall;
    TRef<IPlaylist> fResult;
};

// The real SQL access with its outward hooks replaced. Each override notes what it was asked in a
// public member, and the tests read these members after calling the normal facade methods.
class TPlaylistTestAccess final : public TBaseSQLDBAccess
{
    KV_CLASS(TPlaylistTestAccess, TBaseSQLDBAccess)

public:
    using TBaseSQLDBAccess::TBaseSQLDBAccess;
    using TDBAccess::Open;

    // Items as the item layer makes them: from their document, stamped.
    TRef<IPlaylistItem> DeserializePlaylistItem(IPersistentObject* iObject) override
    {
        // The item is built by the instance's factory, so an instance used with this access needs
        // a factory that knows the item classes. SavedPlaylistReachesAnotherInstance therefore
        // shares one factory between its two instances.
        const TRef<IPlaylistItem> item = Instance()->GetFactory()->CreatePlaylistItemFromPersistentObject(iObject);
        item->SetDatabase(GetDatabaseUniqueID());
        return item;
    }

    // One entry per translated item in call order, the direction followed by the title, such as
    // "back Song" while saving. Clear it between steps to look at one step alone.
    QStringList Translations;
    // Its address goes to the fake generator, which writes the second half of the record through
    // it.
    TGeneratorCall Generated;
    // To be set before GeneratePlaylist is called; the fake returns this very object.
    TRef<IPlaylist> GeneratorResult;
    // Per hour (its title's first item), how many containers changed; a
    // hour titled "fail" raises.
    QHash<QString, int> AdvertisingChanges;
    // Hours in the order they were visited, including one that raised.
    QStringList AdvertisingHours;

protected:
    ~TPlaylistTestAccess() override = default;

    // Only records the call. The file names of the item stay as they are, so what is stored and
    // loaded is not changed by a translation.
    void TranslatePlaylistItemFilenames(IPlaylistItem* iItem, bool iForward) override
    {
        Translations.append((iForward ? QStringLiteral("forward ") : QStringLiteral("back ")) + iItem->GetTitle());
    }
    TRef<IDBPlaylistGenerator> CreatePlaylistGenerator(const QString& iStation,
                                                       const TDBSeasonConfigArray& iSeasons) override
    {
        // Seasons takes the first season without a check, so a test that generates must first
        // store at least one season configuration for the station.
        Generated.Station = iStation;
        Generated.Seasons = iSeasons[0].Name;
        return MakeRef<TFakeGenerator>(&Generated, GeneratorResult);
    }
    // Stands in for the advertising module: the playlist is not touched, and the result alone
    // decides what AutoUpdateAdvertising does next. It reports 3 inspected containers and the
    // changes listed for the hour's title, which is 0 for a title without an entry.
    TAdvertisingUpdateResult UpdatePlaylistAdvertising(IPlaylist* iPlaylist) override
    {
        const QString title = iPlaylist->GetCount() > 0 ? iPlaylist->GetItem(0)->GetTitle() : QString();
        // Noted before the possible exception, so that the failing hour appears in the list too.
        AdvertisingHours.append(title);
        if (title == QLatin1String("fail"))
            throw EMessage(QStringLiteral("advertising failed"));
        return TAdvertisingUpdateResult{3, AdvertisingChanges.value(title), {}};
    }
};

// Runs each test once per engine. The fixture, and with it the library, is built anew for every
// test, so IDs and versions do not carry over from one test to the next.
class DBAccessPlaylistsTest : public ::testing::TestWithParam<TTestEngine>
{
protected:
    // The "dbid" value is the one a change message later names as its Database. The registration
    // lets the factory make standard attributes by interface ID, which the folder test depends on.
    DBAccessPlaylistsTest()
    {
        fLibrary.Database().SetConfigValue(QStringLiteral("dbid"), QStringLiteral("lib1"));
        fLibrary.Environment().Instance().GetFactory()->RegisterClass(
            IStandardAttribute::InterfaceID(), TInstanceObject::CreateAdapter(ClassOf<TStandardAttribute>()), 0);
    }

    // Opens one more access on the same database. The instance is a parameter so that two accesses
    // can belong to different instances, each with its own network handler, and still share their
    // rows.
    TRef<TPlaylistTestAccess> NewAccess(TFakeInstanceData& iInstance)
    {
        TSQLDBBackendSettings settings;
        settings.ServerType = fLibrary.ServerType();
        settings.AuthData = TDBAuthData::NewCredentials(DB_ADMIN_USER, cAdminPassword);
        TDBAccessConfig config;
        config.DatabaseCaption = QStringLiteral("Library");
        // The station used when a test passes an empty one: GeneratePlaylist with an empty station
        // reaches the generator as "1". Rows the tests insert directly carry station 1 for the
        // same reason.
        config.DefaultStation = QStringLiteral("1");
        const TRef<TPlaylistTestAccess> access = MakeInstanceObject<TPlaylistTestAccess>(
            &iInstance, false, settings, fLibrary.Database().ConnectionString(), config);
        // TDBAccess::Open is callable here only through the using declaration in
        // TPlaylistTestAccess.
        access->Open();
        return access;
    }
    TFakeInstanceData& Instance() { return fLibrary.Environment().Instance(); }

    TRef<IPlaylist> NewPlaylist() { return Instance().GetFactory()->CreatePlaylist(); }
    // Makes one item per title, in the order given. The title is what the tests recognise an item
    // by after it has been saved and loaded again.
    TRef<IPlaylist> Titled(const QStringList& iTitles)
    {
        const TRef<IPlaylist> playlist = NewPlaylist();
        for (const QString& title : iTitles) {
            const TRef<IPlaylistItem> item = fLibrary.NewItem("Break");
            item->SetTitle(title);
            playlist->Add(item.Get());
        }
        return playlist;
    }
    // A time in March 2024: Slot(5, 14) is 2024-03-05T14:00:00. The minute is there for tests that
    // pass a time inside an hour instead of its start.
    static TDateTime Slot(int iDay, int iHour, int iMinute = 0)
    {
        return TDateTime::Encode(TDateTimeParts{2024, 3, iDay, iHour, iMinute, 0, 0});
    }

    TTestItemLibrary fLibrary{GetParam().Engine};
};

TEST_P(DBAccessPlaylistsTest, SavedPlaylistReachesAnotherInstance)
{
    // Two instances on one library; the network hands A's messages to B.
    TFakeInstanceData& first = Instance();
    TFakeInstanceData second;
    // The fixture registers its classes with the first instance's factory only; sharing it lets
    // the second instance make the same objects.
    second.SetFactory(first.GetFactory());
    QList<TMessageRec> received;
    // Keeps the messages instead of sending them. The handler refers to the local list, so the
    // list has to live as long as saves can still announce changes.
    first.SetNetworkMessageHandler([&](const QString& iName, IPersistentObject* iData) {
        TMessageRec message;
        message.MessageType = MSG_NETWORKMSG;
        // Delivered as its text, as the network carries it.
        const TRef<IPersistentStorage> copy = JSONToPersistentStorage(iData->AsJSon(false, false));
        // The order is name, sender, body; the checks below read the name at 0 and the body at 2.
        // The variant holds a counted reference, which keeps the copy alive after the handler
        // returns.
        message.Data = {iName, QStringLiteral("A"), QVariant::fromValue(TRef<IInterface>(copy.Get()))};
        received.append(message);
    });
    const TRef<TPlaylistTestAccess> writer = NewAccess(first);
    const TRef<TPlaylistTestAccess> reader = NewAccess(second);
    const TDateTime slot = Slot(5, 14);

    // Loaded before anything is saved: an hour without rows is an empty playlist with an empty
    // version, not an error. This empty version later serves as the outdated one.
    TPlaylistVersionInfo readerVersion;
    EXPECT_EQ(reader->GetPlaylist(slot, QString(), 0, readerVersion)->GetCount(), 0);
    EXPECT_TRUE(readerVersion.Version.isEmpty());

    TPlaylistVersionInfo version;
    version.EditUser = QStringLiteral("ann");
    // The empty version matches an hour that was never saved, so the save passes and writes the
    // new version "1" back into the same variable, leaving the user in place.
    writer->SavePlaylistEx(QString(), slot, 0, Titled({QStringLiteral("News")}).Get(), version, false);
    EXPECT_EQ(version.Version, QStringLiteral("1"));
    EXPECT_EQ(version.EditUser, QStringLiteral("ann"));
    ASSERT_EQ(received.size(), 1);
    const TMessageRec& message = received.first();
    EXPECT_EQ(message.Data.at(0).toString(), QStringLiteral("DB_PLAYLIST_CHANGE"));
    EXPECT_TRUE(IsPlaylistChangeMessage(message, reader->GetDatabaseID(), 0, slot));
    // The reader still holds the empty version while the hour is now at "1", so the message tells
    // it to reload.
    EXPECT_TRUE(IsPlaylistChangeWithOtherVersion(message, reader->GetDatabaseID(), 0, readerVersion, slot));
    const TRef<IPersistentObject> body = Query<IPersistentObject>(message.Data.at(2).value<TRef<IInterface>>().Get());
    EXPECT_EQ(body->FindString(QStringLiteral("Slot"), {}), QStringLiteral("2024-03-05T14:00:00"));
    EXPECT_EQ(body->FindString(QStringLiteral("Database"), {}), QStringLiteral("lib1"));

    // B reloads and has A's version; B's save over its old version is refused
    // and announces nothing.
    TPlaylistVersionInfo stale = readerVersion;
    // GetPlaylist overwrites the version passed in, which is why the old one is copied to another
    // variable first.
    const TRef<IPlaylist> reloaded = reader->GetPlaylist(slot, QString(), 0, readerVersion);
    EXPECT_EQ(readerVersion.Version, QStringLiteral("1"));
    ASSERT_EQ(reloaded->GetCount(), 1);
    EXPECT_EQ(reloaded->GetItem(0)->GetTitle(), QStringLiteral("News"));
    EXPECT_EQ(reloaded->GetBaseTime(), slot);
    int announcedByReader = 0;
    // Installed before the refused save, so that an announcement made in spite of the conflict
    // would be counted.
    second.SetNetworkMessageHandler([&](const QString&, IPersistentObject*) { ++announcedByReader; });
    try {
        reader->SavePlaylistEx(QString(), slot, 0, reloaded.Get(), stale, false);
        ADD_FAILURE() << "no conflict";
    } catch (const EDBBackendException& e) {
        // 409 is the HTTP status for a conflict, used here as the exception's code.
        EXPECT_EQ(e.Code(), 409);
    }
    EXPECT_EQ(announcedByReader, 0);
    // The same playlist again, this time with the version just loaded: the hour moves from "1" to
    // "2" and exactly one message goes out.
    reader->SavePlaylistEx(QString(), slot, 0, reloaded.Get(), readerVersion, false);
    EXPECT_EQ(readerVersion.Version, QStringLiteral("2"));
    EXPECT_EQ(announcedByReader, 1);
    // SavePlaylist forces.
    writer->SavePlaylist(QString(), slot, 0, Titled({QStringLiteral("Forced")}).Get());
    // The writer never loaded "2", yet its save went through and counted on to "3".
    EXPECT_EQ(writer->GetPlaylistVersionInfo(QString(), slot, 0).Version, QStringLiteral("3"));
    // Both are the writer's own saves. The reader's save went to the handler of the second
    // instance.
    EXPECT_EQ(received.size(), 2);
}

TEST_P(DBAccessPlaylistsTest, LoadAndSaveSteps)
{
    const TRef<TPlaylistTestAccess> access = NewAccess(Instance());
    const qint32 song = fLibrary.AddFile(QStringLiteral("A"), QStringLiteral("Song"));
    const TRef<IPlaylist> playlist = Titled({QStringLiteral("Break")});
    const TRef<IPlaylistItem> own = fLibrary.Load({song}).value(song).Item;
    // With this stamp the song counts as an item of the library being saved to, so its row keeps
    // the reference to the item.
    own->SetDatabase(access->GetDatabaseUniqueID());
    playlist->Add(own.Get());
    // An item of another library keeps no reference into it.
    const TRef<IPlaylistItem> foreign = QueryForced<IPlaylistItem>(own->Clone().Get());
    // The clone still carries the song's database ID. Only the database name shows that this
    // number means nothing here; without looking at it, the save would link the row to the local
    // song.
    foreign->SetDatabase(QStringLiteral("KestrovaDB:other"));
    foreign->SetTitle(QStringLiteral("Foreign"));
    playlist->Add(foreign.Get());

    // Half past, on purpose: loading and the attributes below have to find the hour that starts at
    // 14:00.
    const TDateTime slot = Slot(5, 14, 30);
    access->SavePlaylist(QString(), slot, 2, playlist.Get());
    // The reference is dropped from what is stored, not from the caller's item, which can go on
    // being used after the save.
    EXPECT_EQ(foreign->GetDatabaseID(), QString::number(song));
    // Two of the three rows have no item: the break, which is no library item, and the foreign
    // one. Only the song's row keeps its reference.
    EXPECT_EQ(fLibrary.Count(QStringLiteral("SELECT COUNT(*) FROM playlist WHERE subplaylist=2 AND item IS NULL")), 2);
    EXPECT_EQ(access->Translations,
              (QStringList{QStringLiteral("back Break"), QStringLiteral("back Song"), QStringLiteral("back Foreign")}));

    // Emptied so that the count further down covers the loading alone.
    access->Translations.clear();
    TPlaylistVersionInfo version;
    const TRef<IPlaylist> loaded = access->GetPlaylist(slot, QString(), 2, version);
    ASSERT_EQ(loaded->GetCount(), 3);
    EXPECT_EQ(loaded->GetItem(1)->GetDatabase(), access->GetDatabaseUniqueID());
    // The foreign item comes back without a database, while the song before it is again marked as
    // belonging to this one.
    EXPECT_TRUE(loaded->GetItem(2)->GetDatabase().isEmpty());
    // Only the main playlist gets a base time. Subplaylist 2 stays at zero, while subplaylist 0 of
    // the same slot, loaded below, gets 14:30 cut down to 14:00.
    EXPECT_EQ(loaded->GetBaseTime().Value(), 0);
    EXPECT_EQ(access->Translations.size(), 3);
    EXPECT_EQ(version.Version, QStringLiteral("1"));
    EXPECT_EQ(access->GetPlaylist(slot, QString(), 0, version)->GetBaseTime(), Slot(5, 14));

    const TRef<IStrings> attributes = MakeRef<TStringsAdapter>();
    attributes->Add(QStringLiteral("Show=Morning"));
    // The value contains an equals sign itself: only the first one separates name and value, so
    // Host reads back as "Ann = Bob".
    attributes->Add(QStringLiteral("Host=Ann = Bob"));
    access->SavePlaylistAttributes(QString(), slot, attributes.Get());
    // Saved with 14:30 and read with 14:00, because attributes belong to the hour.
    const TRef<IStrings> read = access->GetPlaylistAttributes(QString(), Slot(5, 14));
    EXPECT_EQ(read->GetValue(QStringLiteral("Show")), QStringLiteral("Morning"));
    EXPECT_EQ(read->GetValue(QStringLiteral("Host")), QStringLiteral("Ann = Bob"));
}

TEST_P(DBAccessPlaylistsTest, FoldersAndTheirAttributes)
{
    const TRef<TPlaylistTestAccess> access = NewAccess(Instance());
    EXPECT_TRUE(access->GetFolders().isEmpty());
    // CreateFolder returns the new folder's ID, which then serves as the parent of the next. An
    // empty parent puts the folder at the top level.
    const QString top = access->CreateFolder(QStringLiteral("Music"), QString());
    const QString child = access->CreateFolder(QStringLiteral("Rock"), top);
    const QString other = access->CreateFolder(QStringLiteral("Other"), QString());
    ASSERT_EQ(access->GetFolders().size(), 3);

    const qint32 song = fLibrary.AddFile(QStringLiteral("A"), QStringLiteral("Song"));
    // Adding keeps earlier memberships, so the song ends up in two folders with two rows.
    access->AddItemToFolder(QString::number(song), child);
    access->AddItemToFolder(QString::number(song), other);
    EXPECT_EQ(fLibrary.Count(QStringLiteral("SELECT COUNT(*) FROM item_folders WHERE item=%1").arg(song)), 2);
    const TRef<IPlaylist> content = access->GetFolderContent(child);
    ASSERT_EQ(content->GetCount(), 1);
    EXPECT_EQ(content->GetItem(0)->GetTitle(), QStringLiteral("Song"));
    // Moving, unlike adding, replaces every membership: both rows go and one for the top folder
    // remains. The emptying that follows therefore leaves the table without rows.
    access->MoveItemToFolder(QString::number(song), top);
    EXPECT_EQ(fLibrary.Count(QStringLiteral("SELECT COUNT(*) FROM item_folders WHERE item=%1").arg(song)), 1);
    access->DeleteAllItemsFromFolder(top);
    EXPECT_EQ(fLibrary.Count(QStringLiteral("SELECT COUNT(*) FROM item_folders")), 0);

    // The top folder's attributes, then the child's; a broken value adds nothing.
    const auto setAttributes = [&](const QString& iFolder, const QString& iJSON) {
        // Written straight to the table, past the access, so that even a value that is not valid
        // JSON can be stored.
        const TRef<ISQLPreparedStatement> insert = fLibrary.Database().Raw().PrepareStatement(QStringLiteral(
            "INSERT INTO folder_config (station, folder, name, value) VALUES (1, :folder, 'StandardAttributes', :value)"));
        insert->SetIntByName(QStringLiteral("folder"), iFolder.toInt());
        insert->SetStringByName(QStringLiteral("value"), iJSON);
        insert->ExecuteUpdatePrepared();
    };
    // The child repeats "Tempo" in lower case. Names are compared with case ignored and the parent
    // comes first, so the merged list keeps the parent's spelling and gains only "Era".
    setAttributes(top, QStringLiteral(R"({"Items":[{"Name":"Mood"},{"Name":"Tempo"}]})"));
    setAttributes(child, QStringLiteral(R"({"Items":[{"Name":"tempo"},{"Name":"Era"}]})"));
    setAttributes(other, QStringLiteral("{broken"));
    // The access cannot know of rows inserted behind its back; without this it could answer from
    // folder configuration it read earlier.
    access->InvalidateConfigCache(TDBAccessCachedConfigParts{ccpFolderConfig});
    EXPECT_EQ(access->GetFolderStandardAttributes(child)->GetNames()->GetCommaText(), QStringLiteral("Mood,Tempo,Era"));
    EXPECT_EQ(access->GetFolderStandardAttributes(other)->GetCount(), 0);
    // "root" stands for the level above the top folders and has no attributes to inherit.
    EXPECT_EQ(access->GetFolderStandardAttributes(QStringLiteral("root"))->GetCount(), 0);
}

TEST_P(DBAccessPlaylistsTest, GenerationAndAdvertisingGoThroughTheirInterfaces)
{
    const TRef<TPlaylistTestAccess> access = NewAccess(Instance());
    // Gives the station the season that CreatePlaylistGenerator reads at index 0.
    fLibrary.Database().Execute(QStringLiteral(
        "INSERT INTO station_config (station, name, value) VALUES (1, 'SeasonConfig1', '{\"Name\":\"Summer\"}')"));
    access->GeneratorResult = Titled({QStringLiteral("Generated")});
    const TRef<IPlaylist> generated =
        access->GeneratePlaylist(QString(), QStringLiteral("7"), QStringLiteral("8"), QString(), 3600);
    EXPECT_EQ(generated->GetItem(0)->GetTitle(), QStringLiteral("Generated"));
    EXPECT_EQ(access->Generated.Station, QStringLiteral("1"));
    EXPECT_EQ(access->Generated.Seasons, QStringLiteral("Summer"));
    // The trailing slash is the empty transition template, passed on as empty.
    EXPECT_EQ(access->Generated.Templates, QStringLiteral("7/8/"));
    EXPECT_EQ(access->Generated.TargetDuration, 3600);

    // Four hours: the first changes, the second does not, the third fails.
    const QStringList titles{QStringLiteral("h10"), QStringLiteral("h11"), QStringLiteral("fail"),
                             QStringLiteral("h13")};
    // Saves the hours from 10 to 13, each with one item whose title later selects the outcome. All
    // of them start at version "1".
    for (int i = 0; i < titles.size(); ++i)
        access->SavePlaylist(QString(), Slot(6, 10 + i), 0, Titled({titles[i]}).Get());
    // Only h10 gets an entry; h11 falls back to 0 changes.
    access->AdvertisingChanges.insert(QStringLiteral("h10"), 2);
    // A count of zero hours visits none, which has to hold before the real run, since the list of
    // visited hours is not cleared in between.
    access->AutoUpdateAdvertising(QString(), 0, Slot(6, 10), 0);
    EXPECT_TRUE(access->AdvertisingHours.isEmpty());
    // Remembers where the log stood, so that only entries of the coming run are looked at.
    const qsizetype logged = Instance().SystemLog().Entries().size();
    // The exception of the third hour reaches the caller and ends the run, so h13 is never
    // visited. What was done for the hours before it stays.
    EXPECT_THROW(access->AutoUpdateAdvertising(QString(), 0, Slot(6, 10), 4), EMessage);
    EXPECT_EQ(access->AdvertisingHours, titles.mid(0, 3));
    // An hour is saved again only if containers changed: h10 with 2 changes goes to "2", h11 with
    // none stays at "1" and causes no needless change message.
    EXPECT_EQ(access->GetPlaylistVersionInfo(QString(), Slot(6, 10), 0).Version, QStringLiteral("2"));
    EXPECT_EQ(access->GetPlaylistVersionInfo(QString(), Slot(6, 11), 0).Version, QStringLiteral("1"));
    QStringList lines;
    for (const TFakeLogEntry& entry : Instance().SystemLog().Entries().mid(logged))
        if (entry.Category == lcInfo)
            lines.append(entry.Message);
    // One line each for h10 and h11; the hour that raised leaves no information line.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(": Advertising containers inspected: 3, changed: 2"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(": Advertising containers inspected: 3, changed: 0")));
}

INSTANTIATE_TEST_SUITE_P(Engines, DBAccessPlaylistsTest,
                         ::testing::Values(cTestSQLite, cTestPostgreSQL, cTestMariaDB), TTestEngineName());

} // namespace

// Completes the KV_CLASS declaration. It stands at file level after the anonymous namespace, and
// the empty builder function registers nothing further.
KV_DEFINE_CLASS(TPlaylistTestAccess, [](TClassInfoBuilder<TPlaylistTestAccess>&) {})
