// Item writes and item details through the SQL back end's routes on
// SQLite, PostgreSQL and MariaDB: creating, changing and deleting items,
// their folders, restrictions, campaigns and play history.

#include "DB/Backend/SQLDBBackend.h"

#include "DB/DBExceptions.h"
#include "DB/Support/TestItemLibrary.h"
#include "Foundation/PersistentStorage.h"
#include "Playlist/Items/EnvelopeIntf.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Item, folder, station and region lists go to the routes as arrays of decimal strings, so IDs({1,
// 2}) gives ["1", "2"]. An empty list gives an empty array, not a null reference.
TRef<IPersistentArray> IDs(std::initializer_list<qint32> iIDs)
{
    const TRef<IPersistentArray> array = CreatePersistentArray();
    for (const qint32 id : iIDs)
        array->AddString(QString::number(id));
    return array;
}

// Runs each test once per engine from the parameter list at the end. GoogleTest builds a new
// fixture object for every test, so tests take their IDs from the library's return values and do
// not count on rows or objects left by another test.
class SQLDBBackendItemRoutesTest : public ::testing::TestWithParam<TTestEngine>
{
protected:
    // GetParam() is already valid while the fixture is being constructed, so the library can be
    // set up for the right engine in a member initialiser, with no SetUp() needed.
    TTestItemLibrary fLibrary{GetParam().Engine};

    // Shorthand for one request through the library. Left-out arguments mean no upload document,
    // no parameters and station "1". The station is turned into a QString before the call returns,
    // so a caller may pass constData() of a temporary, which lives until the end of the full
    // expression.
    TRef<IPersistentStorage> Send(const char* iMethod, const QString& iPath, TRef<IPersistentStorage> iUpload = {},
                                  const QStringList& iParameters = {}, const char* iStation = "1")
    {
        return fLibrary.Request(QString::fromLatin1(iMethod), iPath, iParameters, std::move(iUpload),
                                QString::fromLatin1(iStation));
    }
    // The failure's status code (0 for a plain exception) and message.
    static QPair<int, QString> Failure(const std::function<void()>& iCall)
    {
        // Handlers are tried in order: the back end's own exception comes first because only it
        // supplies a status code. A plain Exception is reported with code 0, which lets tests tell
        // a refusal with a status such as 404 from a general failure.
        try {
            iCall();
        } catch (const EDBBackendException& e) {
            return {e.Code(), e.Content()};
        } catch (const Exception& e) {
            return {0, e.Message()};
        }
        // A call that succeeds gives -1, which matches neither 0 nor a status code, so a test
        // expecting a failure cannot pass by accident, whichever half of the pair it compares.
        return {-1, QStringLiteral("no failure")};
    }
    TRef<IPersistentObject> Document(const TRef<IPlaylistItem>& iItem) { return iItem->Save(0); }
    int Count(const QString& iSQL) { return fLibrary.Count(iSQL); }
    QString Text(const QString& iSQL)
    {
        const TRef<ISQLResultSet> rows = fLibrary.Database().Raw().PrepareStatement(iSQL)->ExecuteQueryPrepared();
        return rows->Next() ? (rows->IsNull(1) ? QStringLiteral("<null>") : rows->GetString(1)) : QStringLiteral("<none>");
    }
    // Creates a second station through the route itself and returns the ID from the reply. The
    // reply holds the ID as text; if it were missing, toInt() would turn the empty string into 0.
    qint32 NewStation()
    {
        const QString id = Send("POST", QStringLiteral("/stations"),
                                [] {
                                    const TRef<IPersistentObject> station = CreatePersistentObject();
                                    station->SetString(QStringLiteral("Name"), QStringLiteral("Second"));
                                    return TRef<IPersistentStorage>(station.Get());
                                }())
                               ->AsObject()
                               ->FindString(QStringLiteral("ID"), {});
        return id.toInt();
    }
};

TEST_P(SQLDBBackendItemRoutesTest, NewItemsKeepTheirStoragePathAndBadNamesInsertNothing)
{
    // The path carries both parts of the location. The number after /storages/ ends up in the
    // storage column and the rest after /files/ in filename, so this one is stored as 3 and
    // "Jingles/a.wav".
    const TRef<IPlaylistItem> jingle = fLibrary.FileItem(QStringLiteral("Station"), QStringLiteral("Jingle"),
                                                         QStringLiteral("/storages/3/files/Jingles/a.wav"));
    jingle->SetDuration(12.5);
    jingle->GetAttributes()->AddValue(QStringLiteral("Mood"), QStringLiteral("Up"));
    // POST with a single object creates an item and answers with a bare string, the new ID. The
    // type is asserted next, because the rest of the test builds its queries from that string.
    const TRef<IPersistentStorage> reply = Send("POST", QStringLiteral("/items"), Document(jingle));
    ASSERT_EQ(reply->GetType(), ptString);
    const QString id = reply->AsString()->GetValue();
    EXPECT_EQ(Text(QStringLiteral("SELECT storage FROM items WHERE idx=") + id), QStringLiteral("3"));
    EXPECT_EQ(Text(QStringLiteral("SELECT filename FROM items WHERE idx=") + id), QStringLiteral("Jingles/a.wav"));
    EXPECT_EQ(Text(QStringLiteral("SELECT value FROM item_attributes WHERE item=") + id), QStringLiteral("Up"));
    // The document sets no creation time here, so a value in this column has to come from the
    // insert.
    EXPECT_NE(Text(QStringLiteral("SELECT created FROM items WHERE idx=") + id), QStringLiteral("<null>"));

    // Reading does the reverse of the insert: storage 3 and "Jingles/a.wav" are joined again to
    // the full path that was sent.
    const TRef<IPersistentObject> loaded = Send("GET", QStringLiteral("/items/") + id)->AsObject();
    EXPECT_EQ(loaded->FindString(QStringLiteral("Title"), {}), QStringLiteral("Jingle"));
    EXPECT_EQ(loaded->FindString(QStringLiteral("Filename"), {}), QStringLiteral("/storages/3/files/Jingles/a.wav"));
    EXPECT_EQ(loaded->FindNumber(QStringLiteral("Duration"), 0), 12.5);

    // A URL belongs to no storage, so the storage column stays NULL and the whole address is kept
    // as the filename.
    const TRef<IPlaylistItem> url = fLibrary.FileItem(QString(), QStringLiteral("Web"), QStringLiteral("http://x/a.mp3"));
    const QString urlID = Send("POST", QStringLiteral("/items"), Document(url))->AsString()->GetValue();
    EXPECT_EQ(Text(QStringLiteral("SELECT storage FROM items WHERE idx=") + urlID), QStringLiteral("<null>"));
    EXPECT_EQ(Text(QStringLiteral("SELECT filename FROM items WHERE idx=") + urlID), QStringLiteral("http://x/a.mp3"));

    // Counted after the two good inserts. The comparison further down then shows that the refused
    // names left no row behind, not merely that they reported an error.
    const int before = Count(QStringLiteral("SELECT COUNT(*) FROM items"));
    // Each row pairs a filename with the exact message expected for it. Names in which no usable
    // location is recognised give "Invalid location type"; a drive path or a storage path that is
    // empty or leads elsewhere gives "Invalid filename" with the full name repeated.
    const struct
    {
        const char* Filename;
        const char* Message;
    } refused[] = {
        {"C:\\x.wav", "Invalid filename: C:\\x.wav"},
        {"", "Invalid location type"},
        {"dbserver:1:1:a.wav", "Invalid location type"},
        // Nothing may name a file outside its storage.
        {"/storages/3/files/../../etc/passwd", "Invalid filename: /storages/3/files/../../etc/passwd"},
        {"/storages/3/files/a/..\\..\\b.wav", "Invalid filename: /storages/3/files/a/..\\..\\b.wav"},
        {"/storages/3/files//etc/passwd", "Invalid filename: /storages/3/files//etc/passwd"},
        {"/storages/3/files/\\\\server\\share\\a.wav", "Invalid filename: /storages/3/files/\\\\server\\share\\a.wav"},
        {"/storages/3/files/C:\\Windows\\a.wav", "Invalid filename: /storages/3/files/C:\\Windows\\a.wav"},
        {"/storages/3/files/", "Invalid filename: /storages/3/files/"},
    };
    for (const auto& entry : refused) {
        const TRef<IPlaylistItem> item = fLibrary.FileItem(QString(), QStringLiteral("Bad"), QString());
        // The name is set directly on the file item after construction, so the table's text, the
        // empty one included, is what goes into the document.
        item->AsFile()->SetFilename(QString::fromUtf8(entry.Filename));
        const auto failure = Failure([&] { Send("POST", QStringLiteral("/items"), Document(item)); });
        // Only the message is compared. The filename is added to the output because the loop would
        // otherwise not show which row failed.
        EXPECT_EQ(failure.second, QString::fromUtf8(entry.Message)) << entry.Filename;
    }
    // Dots inside a name are no step out of the storage.
    const TRef<IPlaylistItem> dotted =
        fLibrary.FileItem(QString(), QStringLiteral("Dots"), QStringLiteral("/storages/3/files/a..b/..c.wav"));
    // This insert must succeed: ".." counts as a step upwards only when it is a whole path
    // component, and in "a..b" and "..c.wav" it is just part of a name. It accounts for the one
    // extra row in the count below.
    Send("POST", QStringLiteral("/items"), Document(dotted));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM items")), before + 1);
    // Send passes a null upload by default, which the route reports as a failure of its own and
    // does not treat as an empty item.
    EXPECT_EQ(Failure([&] { Send("POST", QStringLiteral("/items")); }).second, QStringLiteral("Missing upload document"));

    // Changing a file item to a name outside its storage is refused as well.
    const TRef<IPlaylistItem> moved = fLibrary.FileItem(QString(), QStringLiteral("Moved"),
                                                        QStringLiteral("/storages/1/files/../x.wav"));
    EXPECT_EQ(Failure([&] { Send("PUT", QStringLiteral("/items/") + id, Document(moved)); }).second,
              QStringLiteral("Invalid filename: /storages/1/files/../x.wav"));
    // The old title shows that the refused change wrote nothing at all, not just that the filename
    // was kept.
    EXPECT_EQ(Text(QStringLiteral("SELECT title FROM items WHERE idx=") + id), QStringLiteral("Jingle"));
}

TEST_P(SQLDBBackendItemRoutesTest, ReadingAndChangingItems)
{
    const qint32 first = fLibrary.AddFile(QStringLiteral("A"), QStringLiteral("One"));
    const qint32 second = fLibrary.AddFile(QStringLiteral("B"), QStringLiteral("Two"));
    // The item exists, so the failure comes from the externalid parameter alone. It is a plain
    // exception, hence code 0 in place of a status.
    EXPECT_EQ(Failure([&] { Send("GET", QStringLiteral("/items/%1").arg(first), {}, {"externalid=X"}); }),
              qMakePair(0, QStringLiteral("Protocol error, please upgrade client")));
    EXPECT_EQ(Failure([&] { Send("GET", QStringLiteral("/items/99999")); }).first, 404);
    // A path with an empty ID is answered like one with an unknown ID.
    EXPECT_EQ(Failure([&] { Send("GET", QStringLiteral("/items/")); }).first, 404);

    const TRef<IPlaylistItem> changed = fLibrary.FileItem(QStringLiteral("A"), QStringLiteral("One again"));
    Send("PUT", QStringLiteral("/items/%1").arg(first), Document(changed));
    EXPECT_EQ(Text(QStringLiteral("SELECT title FROM items WHERE idx=%1").arg(first)), QStringLiteral("One again"));
    EXPECT_EQ(Failure([&] { Send("PUT", QStringLiteral("/items/99999"), Document(changed)); }).first, 404);

    // Many at once; a document whose ID is no number undoes them all.
    const TRef<IPersistentArray> documents = CreatePersistentArray();
    // In an array each document names its target in DatabaseID, so POST changes existing items
    // here, whereas a single object without an array creates a new one.
    for (const auto& [id, title] : {std::pair{first, "First"}, std::pair{second, "Second"}}) {
        const TRef<IPersistentObject> document = Document(fLibrary.FileItem(QStringLiteral("A"), QString::fromLatin1(title)));
        document->SetString(QStringLiteral("DatabaseID"), QString::number(id));
        documents->Add(TRef<IPersistentStorage>(document.Get()));
    }
    Send("POST", QStringLiteral("/items"), documents);
    EXPECT_EQ(Text(QStringLiteral("SELECT title FROM items WHERE idx=%1").arg(second)), QStringLiteral("Second"));
    const TRef<IPersistentObject> broken = Document(fLibrary.FileItem(QStringLiteral("A"), QStringLiteral("Broken")));
    broken->SetString(QStringLiteral("DatabaseID"), QStringLiteral("abc"));
    const TRef<IPersistentObject> fine = Document(fLibrary.FileItem(QStringLiteral("A"), QStringLiteral("Kept?")));
    fine->SetString(QStringLiteral("DatabaseID"), QString::number(first));
    const TRef<IPersistentArray> mixed = CreatePersistentArray();
    // The valid document goes in before the broken one. If changes were kept as they were made,
    // "Kept?" would remain on the first item; finding "First" afterwards shows that the whole
    // batch is one unit.
    mixed->Add(TRef<IPersistentStorage>(fine.Get()));
    mixed->Add(TRef<IPersistentStorage>(broken.Get()));
    EXPECT_EQ(Failure([&] { Send("POST", QStringLiteral("/items"), mixed); }).first, 0);
    EXPECT_EQ(Text(QStringLiteral("SELECT title FROM items WHERE idx=%1").arg(first)), QStringLiteral("First"));
}

TEST_P(SQLDBBackendItemRoutesTest, SetTypeAndLeavingAllFolders)
{
    const qint32 a = fLibrary.AddFile(QStringLiteral("A"), QStringLiteral("A"));
    const qint32 b = fLibrary.AddFile(QStringLiteral("B"), QStringLiteral("B"));
    const qint32 c = fLibrary.AddFile(QStringLiteral("C"), QStringLiteral("C"));
    // Every item gets an old timestamp before the request, so a value after 2021 can only come
    // from the route. Without this the items, which have just been created, would pass the check
    // even if updated were never touched.
    fLibrary.Database().Execute(QStringLiteral("UPDATE items SET updated='2020-01-01 00:00:00'"));
    Send("POST", QStringLiteral("/items"), IDs({a, b}), {QStringLiteral("settype=Music")});
    // Both conditions must hold for exactly two rows, a and b. Item c was not in the list and
    // keeps its NULL type.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM items WHERE type='Music' AND updated>'2021-01-01 00:00:00'")), 2);
    EXPECT_EQ(Text(QStringLiteral("SELECT type FROM items WHERE idx=%1").arg(c)), QStringLiteral("<null>"));
    // An unknown type name is not an error. It clears the type: item a goes from Music back to
    // NULL.
    Send("POST", QStringLiteral("/items"), IDs({a}), {QStringLiteral("settype=NoSuchType")});
    EXPECT_EQ(Text(QStringLiteral("SELECT type FROM items WHERE idx=%1").arg(a)), QStringLiteral("<null>"));

    const qint32 folder = fLibrary.AddFolder(QStringLiteral("F"));
    const qint32 other = fLibrary.AddFolder(QStringLiteral("G"));
    fLibrary.Link(a, folder);
    fLibrary.Link(a, other);
    fLibrary.Link(c, folder);
    // The parameter is a bare flag without a value. Item a is in two folders and loses both links,
    // while c stays in the folder they shared, so the deletion goes by item and not by folder.
    Send("POST", QStringLiteral("/items"), IDs({a}), {QStringLiteral("deletefromallfolders")});
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM item_folders WHERE item=%1").arg(a)), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM item_folders WHERE item=%1").arg(c)), 1);
}

TEST_P(SQLDBBackendItemRoutesTest, DeletingAnItemRemovesEveryTraceButOtherCampaigns)
{
    const qint32 doomed = fLibrary.AddFile(QStringLiteral("A"), QStringLiteral("Doomed"));
    const qint32 spot = fLibrary.AddFile(QStringLiteral("B"), QStringLiteral("Spot"));
    const qint32 container = fLibrary.AddFile(QStringLiteral("C"), QStringLiteral("Container"));
    const qint32 folder = fLibrary.AddFolder(QStringLiteral("F"));
    // From here on the doomed item gets rows in many dependent tables, so that the checks after
    // the deletion have something to find if one of them were forgotten.
    fLibrary.Link(doomed, folder);
    auto& db = fLibrary.Database();
    const QString d = QString::number(doomed);
    db.Execute(QStringLiteral("INSERT INTO item_attributes (item, name, value) VALUES (%1, 'X', 'Y')").arg(d));
    db.Execute(QStringLiteral("INSERT INTO item_restrictions (item, station, hours) VALUES (%1, 1, 'x')").arg(d));
    db.Execute(QStringLiteral("INSERT INTO playlist (station, subplaylist, slot, pos, item) VALUES (1, 0, "
                              "'2026-01-05 10:00:00', 0, %1)")
                   .arg(d));
    db.Execute(QStringLiteral("INSERT INTO playlistlog (starttime, station, studio, item) VALUES ('2026-01-05 "
                              "10:00:00', 1, 'S', %1)")
                   .arg(d));
    // Here the doomed item is the content of another item, so its ID is in subitem and not in
    // item. That is why this table gets a check of its own after the deletion.
    db.Execute(QStringLiteral("INSERT INTO item_containercontent (item, pos, subitem) VALUES (%1, 0, %2)")
                   .arg(container)
                   .arg(d));
    const TRef<IPersistentArray> campaigns = CreatePersistentArray();
    {
        const TRef<IPersistentObject> campaign = campaigns->AddObject();
        campaign->SetString(QStringLiteral("Description"), QStringLiteral("Own"));
        // Stations, regions and entries are kept in separate tables, so a campaign with one of
        // each fills all three along with item_campaigns.
        campaign->SetArray(QStringLiteral("Stations"), IDs({1}));
        campaign->SetArray(QStringLiteral("Regions"), IDs({2}));
        campaign->CreateArray(QStringLiteral("Entries"))->AddObject()->SetNumber(QStringLiteral("Hour"), 7);
    }
    Send("PUT", QStringLiteral("/items/%1/campaigns").arg(doomed), campaigns);
    const TRef<IPersistentArray> spotCampaigns = CreatePersistentArray();
    // A reminder is a reference from another item's campaign to the doomed item. Deleting must
    // clear the reference but keep the campaign, since that belongs to the spot.
    spotCampaigns->AddObject()->SetString(QStringLiteral("Reminder"), d);
    Send("PUT", QStringLiteral("/items/%1/campaigns").arg(spot), spotCampaigns);
    // Makes sure the reminder was really stored. Without this, the later check for NULL could pass
    // simply because nothing had been written.
    EXPECT_EQ(Text(QStringLiteral("SELECT reminder FROM item_campaigns WHERE item=%1").arg(spot)), d);

    // DELETE answers with the item it removed, so the back end has to have the item's data before
    // the row is gone.
    const TRef<IPersistentStorage> reply = Send("DELETE", QStringLiteral("/items/") + d);
    EXPECT_EQ(reply->AsObject()->FindString(QStringLiteral("Title"), {}), QStringLiteral("Doomed"));
    EXPECT_EQ(reply->AsObject()->FindString(QStringLiteral("Filename"), {}), QStringLiteral("/storages/1/files/Doomed.mp3"));
    // Both placeholders are filled by one arg() call, so the table name and the ID are put in
    // together. The table name is added to the output to show which one still has rows.
    for (const char* table : {"item_folders", "item_attributes", "item_cuemarkers", "item_restrictions", "playlist",
                              "playlistlog", "item_campaigns", "item_campaign_stations", "item_campaign_regions",
                              "item_campaign_entries", "item_icons"})
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE item=%2").arg(QLatin1String(table), d)), 0) << table;
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM item_containercontent WHERE subitem=") + d), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM items WHERE idx=") + d), 0);
    // The spot's campaign stays, without its reminder.
    EXPECT_EQ(Text(QStringLiteral("SELECT reminder FROM item_campaigns WHERE item=%1").arg(spot)), QStringLiteral("<null>"));
    // A second deletion finds no item and fails with 404; it does not succeed silently.
    EXPECT_EQ(Failure([&] { Send("DELETE", QStringLiteral("/items/") + d); }).first, 404);
}

TEST_P(SQLDBBackendItemRoutesTest, RestrictionsBelongToTheRequestsStation)
{
    const qint32 item = fLibrary.AddFile(QStringLiteral("A"), QStringLiteral("A"));
    const qint32 second = NewStation();
    const QString path = QStringLiteral("/items/%1/restrictions").arg(item);
    // An item without restrictions gives an empty object and no error, so clients need not handle
    // a 404 here.
    EXPECT_EQ(Send("GET", path)->AsObject()->GetCount(), 0);
    const TRef<IPersistentObject> restrictions = CreatePersistentObject();
    restrictions->SetString(QStringLiteral("Hours"), QString(168, u'1'));
    // Times are kept to the whole second: the .500 sent here is gone when the value is read back
    // as 06:00:00.
    restrictions->SetString(QStringLiteral("NotBefore"), QStringLiteral("2026-01-01T06:00:00.500"));
    // An empty limit means no limit. The value is left out of the reply entirely and is not
    // returned as an empty string.
    restrictions->SetString(QStringLiteral("NotAfter"), QString());
    Send("PUT", path, restrictions);
    const TRef<IPersistentObject> other = CreatePersistentObject();
    other->SetString(QStringLiteral("NotAfter"), QStringLiteral("2027-02-03T04:05:06"));
    // The same path with another station writes a separate row. The reads that follow check both
    // directions: neither station sees values that only the other one set.
    Send("PUT", path, other, {}, QString::number(second).toLatin1().constData());

    const TRef<IPersistentObject> read = Send("GET", path)->AsObject();
    EXPECT_EQ(read->FindString(QStringLiteral("Hours"), {}), QString(168, u'1'));
    EXPECT_EQ(read->FindString(QStringLiteral("NotBefore"), {}), QStringLiteral("2026-01-01T06:00:00"));
    EXPECT_FALSE(read->FindValue(QStringLiteral("NotAfter")));
    const TRef<IPersistentObject> readOther =
        Send("GET", path, {}, {}, QString::number(second).toLatin1().constData())->AsObject();
    EXPECT_EQ(readOther->FindString(QStringLiteral("NotAfter"), {}), QStringLiteral("2027-02-03T04:05:06"));
    EXPECT_FALSE(readOther->FindValue(QStringLiteral("Hours")));

    // An empty object removes this station's row and inserts nothing.
    Send("PUT", path, CreatePersistentObject());
    // The one row left is the second station's, so clearing the restrictions for station 1 does
    // not touch those of others.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM item_restrictions WHERE item=%1").arg(item)), 1);
    EXPECT_EQ(Send("GET", path)->AsObject()->GetCount(), 0);
}

TEST_P(SQLDBBackendItemRoutesTest, CampaignsAreReplacedWhole)
{
    const qint32 item = fLibrary.AddFile(QStringLiteral("A"), QStringLiteral("Spot"));
    const qint32 reminder = fLibrary.AddFile(QStringLiteral("A"), QStringLiteral("Reminder"));
    const QString path = QStringLiteral("/items/%1/campaigns").arg(item);
    const TRef<IPersistentArray> two = CreatePersistentArray();
    {
        const TRef<IPersistentObject> campaign = two->AddObject();
        campaign->SetString(QStringLiteral("Description"), QStringLiteral("Spring"));
        campaign->SetString(QStringLiteral("Position"), QStringLiteral("First"));
        campaign->SetNumber(QStringLiteral("Priority"), 3);
        campaign->SetString(QStringLiteral("Reminder"), QString::number(reminder));
        campaign->SetString(QStringLiteral("NotBefore"), QStringLiteral("2026-03-01T00:00:00"));
        campaign->SetBoolean(QStringLiteral("Enabled"), false);
        // The same station twice must give one row, as the count of item_campaign_stations checks
        // below.
        campaign->SetArray(QStringLiteral("Stations"), IDs({1, 1}));
        const TRef<IPersistentArray> regions = campaign->CreateArray(QStringLiteral("Regions"));
        // Region IDs are added as numbers here, while the deletion test sends them as strings
        // through IDs(); the route takes both.
        regions->AddNumber(2);
        regions->AddNumber(5);
        const TRef<IPersistentArray> entries = campaign->CreateArray(QStringLiteral("Entries"));
        const TRef<IPersistentObject> entry = entries->AddObject();
        entry->SetNumber(QStringLiteral("Weekday"), 1);
        entry->SetNumber(QStringLiteral("Hour"), 8);
        entry->SetNumber(QStringLiteral("Block"), 2);
        // The second entry gives only an hour, so weekday and block may be left out.
        entries->AddObject()->SetNumber(QStringLiteral("Hour"), 9);
        two->AddObject()->SetString(QStringLiteral("Description"), QStringLiteral("Summer"));
    }
    Send("PUT", path, two);
    // Campaigns are numbered from 1 by their place in the array: "Spring" becomes 1 and "Summer"
    // becomes 2.
    EXPECT_EQ(Text(QStringLiteral("SELECT description FROM item_campaigns WHERE item=%1 AND campaign=1").arg(item)),
              QStringLiteral("Spring"));
    EXPECT_EQ(Text(QStringLiteral("SELECT description FROM item_campaigns WHERE item=%1 AND campaign=2").arg(item)),
              QStringLiteral("Summer"));
    // "Summer" says nothing about Enabled, and a campaign without that value is stored as enabled.
    EXPECT_EQ(Text(QStringLiteral("SELECT enabled FROM item_campaigns WHERE item=%1 AND campaign=2").arg(item)),
              QStringLiteral("1"));
    // "Summer" has no child rows, so these counts come from "Spring" alone: one station after
    // removing the duplicate, two regions and two entries.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM item_campaign_stations WHERE item=%1").arg(item)), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM item_campaign_regions WHERE item=%1").arg(item)), 2);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM item_campaign_entries WHERE item=%1").arg(item)), 2);

    const TRef<IPersistentArray> read = Send("GET", path)->AsArray();
    ASSERT_EQ(read->GetCount(), 2);
    TRef<IPersistentObject> spring;
    // The campaigns are looked up by description, so the test does not depend on the order in
    // which the reply lists them.
    for (int i = 0; i < 2; ++i)
        if (read->GetItem(i)->AsObject()->FindString(QStringLiteral("Description"), {}) == QLatin1String("Spring"))
            spring = read->GetItem(i)->AsObject();
    ASSERT_TRUE(spring);
    EXPECT_EQ(spring->FindString(QStringLiteral("Position"), {}), QStringLiteral("First"));
    EXPECT_EQ(spring->FindInteger(QStringLiteral("Priority"), 0), 3);
    EXPECT_EQ(spring->FindString(QStringLiteral("Reminder"), {}), QString::number(reminder));
    EXPECT_EQ(spring->FindString(QStringLiteral("NotBefore"), {}), QStringLiteral("2026-03-01T00:00:00"));
    // The default passed is true, so a reply that dropped the value would fail here; only a stored
    // false passes.
    EXPECT_FALSE(spring->FindBoolean(QStringLiteral("Enabled"), true));

    // A second PUT with one element leaves only campaign 1.
    const TRef<IPersistentArray> one = CreatePersistentArray();
    one->AddObject()->SetString(QStringLiteral("Description"), QStringLiteral("Autumn"));
    Send("PUT", path, one);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM item_campaigns WHERE item=%1").arg(item)), 1);
    EXPECT_EQ(Text(QStringLiteral("SELECT description FROM item_campaigns WHERE item=%1 AND campaign=1").arg(item)),
              QStringLiteral("Autumn"));
    // The new campaign has no entries, so any row found here would be left over from the old
    // campaign 1. Replacing must clear the child tables as well as item_campaigns.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM item_campaign_entries WHERE item=%1").arg(item)), 0);

    // A priority past 32 bits fails and changes nothing.
    const TRef<IPersistentArray> huge = CreatePersistentArray();
    // 5e9 is held exactly by a double but is above 2147483647, the largest signed 32-bit value, so
    // it can be sent but not stored as a priority.
    huge->AddObject()->SetNumber(QStringLiteral("Priority"), 5e9);
    EXPECT_EQ(Failure([&] { Send("PUT", path, huge); }).first, 0);
    // Replacing means that old campaigns are removed too. "Autumn" still being there shows that a
    // failure part way leaves the earlier state in place.
    EXPECT_EQ(Text(QStringLiteral("SELECT description FROM item_campaigns WHERE item=%1").arg(item)),
              QStringLiteral("Autumn"));
    // Anything but an array only deletes.
    Send("PUT", path, CreatePersistentObject());
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM item_campaigns WHERE item=%1").arg(item)), 0);
}

TEST_P(SQLDBBackendItemRoutesTest, FoldersOfAnItemAndSmartFoldersRefused)
{
    const qint32 item = fLibrary.AddFile(QStringLiteral("A"), QStringLiteral("A"));
    const qint32 first = fLibrary.AddFolder(QStringLiteral("F"));
    const qint32 second = fLibrary.AddFolder(QStringLiteral("G"));
    const qint32 smart = fLibrary.AddFolder(QStringLiteral("Smart"));
    // A folder counts as smart through its SmartFolderConfig row in folder_config, not through
    // anything in the folder itself. The row is for station 1, the one Send uses by default.
    fLibrary.Database().Execute(QStringLiteral("INSERT INTO folder_config (station, folder, name, value) VALUES (1, %1, "
                                               "'SmartFolderConfig', 'x')")
                                    .arg(smart));
    fLibrary.Link(item, first);
    const QString path = QStringLiteral("/items/%1/folders").arg(item);
    // The item is already in the first folder. The PUT gives the complete new list, so it must add
    // the second link without failing on, or doubling, the existing one.
    Send("PUT", path, IDs({second, first}));
    // The list comes back in ascending order of ID, whatever order was sent, so the expected pair
    // is built with qMin and qMax.
    EXPECT_EQ(TTestItemLibrary::IDsOf(Send("GET", path)),
              (QStringList{QString::number(qMin(first, second)), QString::number(qMax(first, second))}));
    // One smart folder in the list refuses the whole request, even though the other folder would
    // be allowed.
    EXPECT_EQ(Failure([&] { Send("PUT", path, IDs({first, smart})); }),
              qMakePair(400, QStringLiteral("Cannot manually manage items in Smart Folders")));
    // Had the refused list been applied in part, the link to the second folder would be gone. Two
    // folders remain, so the check comes before any lasting change.
    EXPECT_EQ(TTestItemLibrary::IDsOf(Send("GET", path)).size(), 2);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM item_folders WHERE folder=%1").arg(smart)), 0);
}

TEST_P(SQLDBBackendItemRoutesTest, HistoryOfTheStationWithTheRemoteRowCap)
{
    const qint32 item = fLibrary.AddFile(QStringLiteral("A"), QStringLiteral("A"));
    auto& db = fLibrary.Database();
    // The three plays are inserted as 11:00, 10:00 and 12:00, so a reply in insertion order would
    // fail. Only this row fills the optional columns.
    db.Execute(QStringLiteral("INSERT INTO playlistlog (starttime, station, studio, item, uniqueid, duration, info, "
                              "listeners_start, listeners_stop) VALUES ('2026-01-05 11:00:00', 1, 'B', %1, 'p2', 180.5, "
                              "'i', 4, 7)")
                   .arg(item));
    db.Execute(QStringLiteral("INSERT INTO playlistlog (starttime, station, studio, item, uniqueid) VALUES ('2026-01-05 "
                              "10:00:00', 1, 'A', %1, 'p1')")
                   .arg(item));
    db.Execute(QStringLiteral("INSERT INTO playlistlog (starttime, station, studio, item, uniqueid) VALUES ('2026-01-05 "
                              "12:00:00', 1, 'C', %1, 'p3')")
                   .arg(item));
    const QString path = QStringLiteral("/items/%1/history").arg(item);
    const TRef<IPersistentArray> history = Send("GET", path)->AsArray();
    ASSERT_EQ(history->GetCount(), 3);
    // The earliest play comes first although it was inserted second. Its duration and info are
    // unset, and such values are left out of the reply.
    const TRef<IPersistentObject> first = history->GetItem(0)->AsObject();
    EXPECT_EQ(first->FindString(QStringLiteral("Time"), {}), QStringLiteral("2026-01-05T10:00:00"));
    EXPECT_EQ(first->FindString(QStringLiteral("PlaybackID"), {}), QStringLiteral("p1"));
    EXPECT_FALSE(first->FindValue(QStringLiteral("Duration")));
    EXPECT_FALSE(first->FindValue(QStringLiteral("Info")));
    // Listener counts are treated differently from duration and info: an unset one is reported as
    // 0. The default of -1 tells a present 0 from a missing value.
    EXPECT_EQ(first->FindInteger(QStringLiteral("ListenersStop"), -1), 0);
    const TRef<IPersistentObject> second = history->GetItem(1)->AsObject();
    EXPECT_EQ(second->FindString(QStringLiteral("Studio"), {}), QStringLiteral("B"));
    EXPECT_EQ(second->FindNumber(QStringLiteral("Duration"), 0), 180.5);
    EXPECT_EQ(second->FindString(QStringLiteral("Info"), {}), QStringLiteral("i"));
    EXPECT_EQ(second->FindInteger(QStringLiteral("ListenersStart"), 0), 4);
    // The plays were logged for station 1, so another station gets an empty array and not a
    // failure.
    EXPECT_EQ(Send("GET", path, {}, {}, "2")->AsArray()->GetCount(), 0);

    // A remote request gets no more rows than the cap of item lists.
    TSQLDBBackendSettings settings;
    // One row fewer than the item has in its history, so the cap is exceeded by the smallest
    // possible amount.
    settings.RemoteRowLimit = 2;
    const TRef<TSQLDBBackend> limited = fLibrary.NewBackend(settings);
    // The request is filled in by hand because Send has no way to mark a request as remote or to
    // use a back end with other settings.
    TDBRequest request;
    request.Method = QStringLiteral("GET");
    request.Document = path;
    request.Station = QStringLiteral("1");
    request.Remote = true;
    try {
        limited->ProcessRequest(request, nullptr);
        // Reached only if no exception was thrown. ADD_FAILURE records the failure and lets the
        // test go on to the local request.
        ADD_FAILURE() << "the cap let 3 rows through";
    } catch (const EDBBackendException& e) {
        // Going over the cap refuses the request with 413; the history is not cut off silently
        // after two rows.
        EXPECT_EQ(e.Code(), 413);
    }
    // The same request, no longer remote, gets all three rows from the same back end, so the limit
    // applies to remote callers only.
    request.Remote = false;
    EXPECT_EQ(limited->ProcessRequest(request, nullptr)->AsArray()->GetCount(), 3);
}

TEST_P(SQLDBBackendItemRoutesTest, MarkupInItemTextsIsKeptAsText)
{
    // Holds a complete document type with an entity and a reference to it. If it were ever read as
    // XML and not as text, "&e;" would turn into "boom" or the load would fail.
    const QString markup = QStringLiteral("<!DOCTYPE t [<!ENTITY e \"boom\">]>&e;<x/>");
    const TRef<IPlaylistItem> item = fLibrary.FileItem(QStringLiteral("A"), markup);
    item->SetComment(QStringLiteral("&e; ]]> <![CDATA[x]]>"));
    // The tag of an envelope point is an attribute in the item's XML, so this puts the markup
    // there as well as in the title. That the item loads again shows that such text inside a value
    // is not mistaken for a declaration.
    item->GetVolumeEnvelope()->AddPoint(1, 0.5, markup);
    const QString id = Send("POST", QStringLiteral("/items"), Document(item))->AsString()->GetValue();
    const TRef<IPersistentObject> loaded = Send("GET", QStringLiteral("/items/") + id)->AsObject();
    EXPECT_EQ(loaded->FindString(QStringLiteral("Title"), {}), markup);
    EXPECT_EQ(loaded->FindString(QStringLiteral("Comment"), {}), QStringLiteral("&e; ]]> <![CDATA[x]]>"));

    // Item XML with a document type of its own is not parsed: the parser
    // would expand its entities in attribute values.
    fLibrary.Database().Execute(
        QStringLiteral("UPDATE items SET xmldata='<?xml version=\"1.0\"?><!-- c --><!DOCTYPE PlaylistItem [<!ENTITY e "
                       "\"boom\">]><PlaylistItem Class=\"File\"><VolumeEnvelope><EnvelopePoint Position=\"1.000\" "
                       "Value=\"0.5\" Tag=\"&e;\"/></VolumeEnvelope></PlaylistItem>' WHERE idx=")
        + id);
    // The stored XML has an XML declaration and a comment before the DOCTYPE, so the refusal must
    // also work when the DOCTYPE is not at the very start. The message names the item, so the row
    // concerned can be found.
    const auto failure = Failure([&] { Send("GET", QStringLiteral("/items/") + id); });
    EXPECT_EQ(failure.second, QStringLiteral("Unable to restore item %1: Document type declarations are not accepted "
                                             "in item XML")
                                  .arg(id));
}

// Without this the parameterised tests would have no engines to run on. TTestEngineName supplies
// the suffix that tells the engines apart in test names.
INSTANTIATE_TEST_SUITE_P(Engines, SQLDBBackendItemRoutesTest,
                         ::testing::Values(cTestSQLite, cTestPostgreSQL, cTestMariaDB), TTestEngineName());

} // namespace
