/*
 * Tests the path from stored advertising settings and campaign bookings to the spots of an hour's
 * block, and from there into playlists. TAdvertisingDB plays the library: a test fills its
 * configuration, campaigns and titles, the scheduler reads them, and recorded requests show how
 * often it was asked. A scheduler fetches the campaigns once, so tests build a new one after
 * changing the data. Most bookings and slots meet on Wednesday 1 January 2025, 8h, block 2. The
 * second fixture adds a connection to the instance, which the playlist refresh needs to find the
 * database by its ID.
 */
#include "modules/DBAdvertising/DBAdvertisingConfig.h"
#include "modules/DBAdvertising/DBAdvertisingScheduler.h"
#include "modules/DBAdvertising/DBCampaign.h"
#include "modules/DBAdvertising/AdvertisingTestBase.h"
#include "DB/DBItemCache.h"
#include "modules/DBAdvertising/DBAdvertisingModule.h"
#include "modules/DBAdvertising/DBAdvertisingPlaylists.h"

#include "Classes/Config/EnumerationTables.h"
#include "Classes/Fakes/FakeDBAccessBase.h"
#include "Classes/Fakes/FakeDatabases.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/Factory.h"
#include "Classes/Objects/FactoryConstructors.h"
#include "Classes/Objects/ModuleList.h"
#include "DB/DatabaseEnumerationTables.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/StringsAdapter.h"
#include "Foundation/UpdateScope.h"
#include "Playlist/Importers/PlaylistImportSettings.h"
#include "Playlist/Items/PlaylistItemClasses.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playlist/Playlists/PlaylistConstructors.h"

#include <QCryptographicHash>
#include <QHash>
#include <QLocale>
#include <QProcess>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A library holding the items it is given, serving one station's
// configuration and campaigns; it counts what it is asked.
class TAdvertisingDB final : public TFakeDBAccessBase
{
public:
    // Holds the instance without owning it. It must outlive the database, whose items come from
    // the instance's factory.
    explicit TAdvertisingDB(IInstanceData* iInstance) : fInstance(iInstance) {}

    QString GetConfigValue(const QString&, const QString& iDefault) override { return iDefault; }
    QString GetDatabaseUniqueID() override { return QStringLiteral("{DB}"); }
    QString AddPlaylistItem(IPlaylistItem*, const QString&) override { return QString(); }
    TDBOptions GetOptions() override { return Options; }
    TPlaylistVersionInfo GetPlaylistVersionInfo(const QString&, TDateTime, int) override { return {}; }
    TRef<IPlaylist> GetPlaylist(TDateTime, const QString&, int, TPlaylistVersionInfo&) override { return {}; }
    void SavePlaylist(const QString&, TDateTime, int, IPlaylist*) override {}

    TDBOptions Options;

    // AdConfig is served only for S1 and this one name; other requests get the caller's default,
    // as from a library with nothing stored.
    QString GetStationConfigValue(const QString& iStation, const QString& iName, const QString& iDefault) override
    {
        return iStation == QLatin1String("S1") && iName == QLatin1String("AdvertisingConfig") ? AdConfig : iDefault;
    }
    // Records each request as method, URL and station, for example "GET /campaigns S1", so tests
    // can count the fetches. The campaigns are cloned into the reply, so whatever the receiver
    // does to them leaves the test's own objects alone.
    TRef<IPersistentStorage> ProcessRequestForStation(const QString& iMethod, const QString& iURL,
                                                      const QString& iStation, IStrings*, IPersistentStorage*,
                                                      IProgressIndicator*) override
    {
        Requests.append(iMethod + u' ' + iURL + u' ' + iStation);
        const TRef<IPersistentArray> reply = CreatePersistentArray();
        for (const TRef<IPersistentObject>& campaign : Campaigns)
            reply->Add(campaign->Clone());
        return reply;
    }
    // Logs the IDs in the order asked, joined by commas, with a suffix when icons are wanted. IDs
    // that Titles does not know are left out of the reply without an error.
    TRef<IPersistentArray> GetPlaylistItemDataMulti(IStrings* iIDs, bool iWithIcons, IProgressIndicator*) override
    {
        MultiRequests.append(iIDs->Join(QStringLiteral(",")) + (iWithIcons ? QStringLiteral(" with icons") : QString()));
        const TRef<IPersistentArray> result = CreatePersistentArray();
        for (int index = 0; index < iIDs->GetCount(); ++index)
            if (Titles.contains(iIDs->GetItem(index)))
                result->AddObject()->SetString(QStringLiteral("ID"), iIDs->GetItem(index));
        return result;
    }
    TRef<IPlaylistItem> DeserializePlaylistItem(IPersistentObject* iObject) override
    {
        return Item(iObject->FindString(QStringLiteral("ID"), QString()));
    }
    // The ID is recorded before the check, so failed lookups count as requests too. The item cache
    // test depends on seeing how often the database was really asked.
    TRef<IPlaylistItem> CreatePlaylistItem(const QString& iID, bool) override
    {
        ItemRequests.append(iID);
        if (!Titles.contains(iID))
            throw EMessage(QStringLiteral("Item %1 not found").arg(iID));
        return Item(iID);
    }

    QString AdConfig;
    QList<TRef<IPersistentObject>> Campaigns;
    // Doubles as the list of items that exist: removing an ID here makes its spot unresolvable
    // while the campaign still books it.
    QHash<QString, QString> Titles; // item ID -> title
    QStringList Requests;
    QStringList ItemRequests;
    QStringList MultiRequests;

private:
    ~TAdvertisingDB() override = default;

    // Creates a new object on each call. Two items with the same ID are thus never the same object
    // unless the code under test shares them.
    TRef<IPlaylistItem> Item(const QString& iID)
    {
        const TRef<IPlaylistItem> item = fInstance->GetFactory()->CreateDummyPlaylistItem();
        item->SetDatabaseID(iID);
        item->SetTitle(Titles.value(iID));
        return item;
    }

    IInstanceData* fInstance;
};

// A library connection of the instance whose accesses are one advertising database.
class TAdConnection final : public TStubDatabase, public IDBConnection
{
public:
    TAdConnection(IInstanceData* iInstance, QString iUniqueID, TRef<TAdvertisingDB> iAccess)
        : TStubDatabase(iInstance, std::move(iUniqueID))
        , fAccess(std::move(iAccess))
    {
    }

    // The same access is returned each time, so the request lists collect everything done through
    // this connection.
    TRef<IDBAccess> CreateAccess(bool) override { return fAccess; }
    QString GetDefaultStation() override { return QStringLiteral("S1"); }

private:
    ~TAdConnection() override = default;
    TRef<TAdvertisingDB> fAccess;
};

// Builds a date and time to the full hour. As a number it is days plus the fraction of the day:
// 2025-01-01 08h is 45658.3333, and an hour later is 1.0 / 24 more.
TDateTime Slot(int iYear, int iMonth, int iDay, int iHour)
{
    TDateTimeParts parts;
    parts.Year = iYear;
    parts.Month = iMonth;
    parts.Day = iDay;
    parts.Hour = iHour;
    return TDateTime::Encode(parts);
}

class DBAdvertisingTest : public TAdvertisingTestBase
{
protected:
    void SetUp() override
    {
        TAdvertisingTestBase::SetUp();
        fDB = MakeRef<TAdvertisingDB>(&fInstance);
    }

    // The database goes before the base takes the factory away, in the reverse of the order in
    // SetUp.
    void TearDown() override
    {
        fDB = nullptr;
        TAdvertisingTestBase::TearDown();
    }

    // A campaign of S1 for item iItem booked on Wednesday 08h (2025-01-01 is one) in block 2.
    TRef<IPersistentObject> Campaign(const QString& iItem, const QString& iPosition = QStringLiteral("Anywhere"),
                                     int iPriority = 0)
    {
        // Makes the item known to the library as well as booked. A test that wants a missing item
        // therefore has to remove the title after calling this.
        fDB->Titles.insert(iItem, iItem);
        const TRef<IPersistentObject> campaign = CreatePersistentObject();
        campaign->SetString(QStringLiteral("Item"), iItem);
        campaign->SetString(QStringLiteral("Position"), iPosition);
        campaign->SetNumber(QStringLiteral("Priority"), iPriority);
        campaign->CreateArray(QStringLiteral("Stations"))->AddString(QStringLiteral("S1"));
        const TRef<IPersistentObject> entry = campaign->CreateArray(QStringLiteral("Entries"))->AddObject();
        // Weekdays count from Monday as 1, so 3 is Wednesday. Together with hour 8 and block 2
        // this is the booking that fSlot and ConfigureBlock2 are made for.
        entry->SetNumber(QStringLiteral("Weekday"), 3);
        entry->SetNumber(QStringLiteral("Hour"), 8);
        entry->SetNumber(QStringLiteral("Block"), 2);
        return campaign;
    }

    // Lists the top level only: a container appears under its own title, and its content has to be
    // asked for separately.
    static QStringList Titles(IPlaylist& iPlaylist)
    {
        QStringList titles;
        for (int index = 0; index < iPlaylist.GetCount(); ++index)
            titles.append(iPlaylist.GetItem(index)->GetTitle());
        return titles;
    }

    // Block 2 of four, internal, with the given members on top of the defaults.
    void ConfigureBlock2(const QString& iMembers)
    {
        // The members are pasted into the second of four objects, so they must be JSON members
        // without the braces. Passing none leaves block 2 with the load defaults, like its
        // neighbours.
        fDB->AdConfig = QStringLiteral("{\"Blocks\":[{},{%1},{},{}]}").arg(iMembers);
    }

    TRef<TAdvertisingDB> fDB;
    // Falls on weekday 3 at hour 8, the hour booked by Campaign. Changing one without the other
    // leaves the blocks empty.
    const TDateTime fSlot = Slot(2025, 1, 1, 8);
};

} // namespace

TEST_F(DBAdvertisingTest, AnEmptyConfigurationHasFourInternalBlocks)
{
    const TDBAdvertisingConfig config(&fInstance, QString());
    ASSERT_EQ(config.GetBlockCount(), 4);
    EXPECT_EQ(config.GetInternalBlockCount(), 4);
    // Blocks are addressed from 1 to the count, not from 0.
    for (int number = 1; number <= 4; ++number) {
        const TAdBlockInfo& block = config.Block(number);
        EXPECT_EQ(config.GetBlockName(number, false), QStringLiteral("Block %1").arg(number));
        EXPECT_TRUE(block.AlwaysContainer);
        EXPECT_EQ(block.ContainerArtist, QStringLiteral("Advertising"));
        EXPECT_EQ(block.ContainerItemType, pitAdvertising);
        EXPECT_EQ(block.ContainerColor, clNone);
        // Without a setting, a block imports under its own number.
        EXPECT_EQ(block.ImportBlockNumber, number);
    }
    // A name can be asked for a block that does not exist, here 9 of 4, and gives the default
    // name. The second argument puts the number in front.
    EXPECT_EQ(config.GetBlockName(9, true), QStringLiteral("9: Block 9"));
    // Broken text gives the defaults; a document without blocks gives none.
    EXPECT_EQ(TDBAdvertisingConfig(&fInstance, QStringLiteral("{not json")).GetBlockCount(), 4);
    // Three cases to keep apart: unreadable text falls back to the four default blocks, an empty
    // list is respected as no blocks, and for a document lacking the list only a count of zero or
    // less is required.
    EXPECT_EQ(TDBAdvertisingConfig(&fInstance, QStringLiteral("{\"Blocks\":[]}")).GetBlockCount(), 0);
    EXPECT_LE(TDBAdvertisingConfig(&fInstance, QStringLiteral("{}")).GetBlockCount(), 0);
}

TEST_F(DBAdvertisingTest, BlocksLoadTheirImportNumberProjectedTimeAndContainerSettings)
{
    const TDBAdvertisingConfig config(
        &fInstance,
        QStringLiteral("{\"Blocks\":[{\"AliasNumber\":3,\"ImportBlockNumber\":7,\"ProjectedTime\":\"5:00:00\"},"
                       "{\"AliasNumber\":0,\"ImportBlockNumber\":7,\"ProjectedTime\":\"05:30:00\","
                       "\"Name\":\"Morning\",\"ContainerColor\":\"#FF0000\",\"ContainerItemType\":\"Bogus\","
                       "\"ContainerAutoFillMethod\":\"Silence\",\"Source\":2},"
                       "{\"ContainerColor\":\"255\",\"ContainerItemType\":\"Jingle\"}]}"));
    ASSERT_EQ(config.GetBlockCount(), 3);
    // A nonzero AliasNumber wins over ImportBlockNumber, so block 1 gets 3 and not 7. Block 2 has
    // alias 0, which counts as unset, and takes 7; block 3 has neither and takes its own number.
    EXPECT_EQ(config.Block(1).ImportBlockNumber, 3);
    // The time needs two digits for the hour: "5:00:00" is read as no time, while "05:30:00"
    // becomes 5.5 / 24 of a day.
    EXPECT_EQ(config.Block(1).ProjectedTime.Value(), 0.0);
    EXPECT_EQ(config.Block(2).ImportBlockNumber, 7);
    EXPECT_DOUBLE_EQ(config.Block(2).ProjectedTime.Value(), 5.5 / 24);
    EXPECT_EQ(config.Block(3).ImportBlockNumber, 3);
    EXPECT_EQ(config.GetBlockName(2, true), QStringLiteral("2: Morning"));
    // The unknown type "Bogus" falls back to advertising instead of failing the load; a known name
    // such as "Jingle" is taken as it is.
    EXPECT_EQ(config.Block(2).ContainerItemType, pitAdvertising);
    EXPECT_EQ(config.Block(2).ContainerAutoFillMethod, afmSilence);
    EXPECT_EQ(config.Block(3).ContainerItemType, pitJingle);
    // A colour may be stored as plain decimal text as well as in the "#FF0000" form.
    EXPECT_EQ(config.Block(3).ContainerColor, TColor(255));
    // Keys absent on load take the load defaults, not those of a new block.
    EXPECT_TRUE(config.Block(3).ContainerArtist.isEmpty());
    // Block 2 has source 2 and is therefore not internal, which leaves blocks 1 and 3.
    EXPECT_EQ(config.GetInternalBlockCount(), 2);

    // Written and read back, the configuration is the same.
    const TRef<IPersistentObject> saved = config.Save();
    const TRef<IPersistentObject> block2 = saved->FindArrayOrEmpty(QStringLiteral("Blocks"))->GetItem(1)->AsObject();
    // The import number is written under AliasNumber, the key that takes precedence on loading, so
    // block 2 comes back with 7. Index 1 is block 2, since the JSON list counts from 0.
    EXPECT_EQ(block2->FindNumber(QStringLiteral("AliasNumber"), 0), 7);
    EXPECT_EQ(block2->FindString(QStringLiteral("ProjectedTime"), {}), QStringLiteral("05:30:00"));
    EXPECT_EQ(block2->FindString(QStringLiteral("ContainerColor"), {}), QStringLiteral("#FF0000"));
    // The source list is written with its full eight entries although the loaded text had none.
    EXPECT_EQ(saved->FindArrayOrEmpty(QStringLiteral("ImportSources"))->GetCount(), 8);
    const TDBAdvertisingConfig again(&fInstance, config.SaveJSON());
    // Compares two saved texts, so a member that is lost or changed between saving and loading
    // makes them differ.
    EXPECT_EQ(again.SaveJSON(), config.SaveJSON());
}

TEST_F(DBAdvertisingTest, SetBlockCountKeepsBlocksAndGivesNewOnesTheirDefaults)
{
    TDBAdvertisingConfig config(&fInstance, QString());
    // Blocks is indexed by block number here: entry 2 is what Block(2) returns, in contrast to the
    // JSON list, where block 2 has index 1.
    config.Blocks[2].Name = QStringLiteral("Kept");
    config.SetBlockCount(6);
    ASSERT_EQ(config.GetBlockCount(), 6);
    EXPECT_EQ(config.Block(2).Name, QStringLiteral("Kept"));
    EXPECT_EQ(config.Block(5).ImportBlockNumber, 5);
    EXPECT_EQ(config.Block(6).ImportBlockNumber, 6);
    config.Blocks[3].Name = QStringLiteral("Dropped");
    // Shrinking to 2 must really discard block 3. If its data stayed behind, growing again would
    // bring the name "Dropped" back instead of a new block with the defaults.
    config.SetBlockCount(2);
    config.SetBlockCount(4);
    EXPECT_TRUE(config.Block(3).Name.isEmpty());
    EXPECT_EQ(config.Block(3).ContainerArtist, QStringLiteral("Advertising"));
    // A count far beyond the limit has to be refused with an exception before anything of that
    // size is set up.
    EXPECT_THROW(config.SetBlockCount(1 << 30), EArgumentOutOfRangeException);
}

TEST_F(DBAdvertisingTest, CampaignEntriesCarryWeekdaysOrCalendarDays)
{
    // Each entry tests one limit. Weekday 1 to 7 books a weekly hour; 45658 lies outside that and
    // is read as a calendar day, and so is 0. Hour 24, block 129 and the text "junk" are dropped,
    // while weekday 7, hour 23, block 128 is the highest valid booking.
    const TRef<IPersistentObject> document = JSONToPersistentStorage(QStringLiteral(
        "{\"Item\":\"7\",\"Position\":\"End\",\"Priority\":3,\"Reminder\":\"8\","
        "\"NotBefore\":\"2025-01-01T08:00:00.500\",\"NotAfter\":\"2025-13-01T00:00:00\",\"Enabled\":false,"
        "\"Stations\":[\"S1\",\"S2\"],\"Regions\":[0,3,256,-1,255],\"Entries\":["
        "{\"Weekday\":3,\"Hour\":24,\"Block\":1},{\"Weekday\":45658,\"Hour\":8,\"Block\":2},"
        "{\"Weekday\":0,\"Hour\":1,\"Block\":1},{\"Weekday\":2,\"Hour\":5,\"Block\":129},"
        "{\"Weekday\":7,\"Hour\":23,\"Block\":128},\"junk\"]}"))->AsObject();
    TDBCampaign campaign;
    campaign.Load(*document);
    EXPECT_EQ(campaign.Item, QStringLiteral("7"));
    EXPECT_EQ(campaign.Position, cpEnd);
    EXPECT_EQ(campaign.Priority, 3);
    EXPECT_FALSE(campaign.Enabled);
    // The start carries a time with fractions of a second and still has to be read, giving a value
    // after midnight of day 45658.
    EXPECT_GT(campaign.NotBefore.Value(), 45658.0);
    // Month 13 makes the date invalid, and an invalid date is read as 0, the value of no date.
    EXPECT_EQ(campaign.NotAfter.Value(), 0.0);
    EXPECT_EQ(campaign.Stations->GetCount(), 2);
    // Regions run from 1 to 255: of 0, 3, 256, -1 and 255 only 3 and 255 remain.
    EXPECT_EQ(ByteSetToStr(campaign.Regions), QStringLiteral("3, 255"));
    EXPECT_TRUE(campaign.HasEntry(7, 23, 128));
    EXPECT_FALSE(campaign.HasEntry(3, 24, 1));
    // Asking outside the range, here weekday 8, is answered with false, as is hour 24 above.
    EXPECT_FALSE(campaign.HasEntry(8, 0, 1));
    // Only the two entries with day numbers appear here, in the order of the document; the weekly
    // ones are kept apart and answered by HasEntry.
    const QList<TDBCampaignExtEntry> expected = {{TDateTime(45658), 8, 2}, {TDateTime(0), 1, 1}};
    EXPECT_EQ(campaign.GetExtEntries(), expected);
    EXPECT_TRUE(campaign.HasExtEntry(8, 2, TDateTime(45658)));
    EXPECT_FALSE(campaign.HasExtEntry(8, 3, TDateTime(45658)));

    // Saved and loaded, everything comes back; without the item, no item.
    TDBCampaign copy;
    copy.Assign(campaign);
    // Comparing the saved texts covers all stored members at once, including the sets and lists
    // that Assign has to copy.
    EXPECT_EQ(copy.Save(true)->AsJSon(false, true), campaign.Save(true)->AsJSon(false, true));
    TDBCampaign withoutItem;
    // Saving with false leaves the item out but keeps the bookings, so the loaded copy has an
    // empty item and still knows its entry for weekday 7.
    withoutItem.Load(*campaign.Save(false));
    EXPECT_TRUE(withoutItem.Item.isEmpty());
    EXPECT_TRUE(withoutItem.HasEntry(7, 23, 128));
}

TEST_F(DBAdvertisingTest, TheItemCacheAsksTheDatabaseOncePerID)
{
    fDB->Titles.insert(QStringLiteral("5"), QStringLiteral("Spot"));
    TDBItemCache cache(&fInstance, fDB.Get());
    const TRef<IPlaylistItem> first = cache.CreatePlaylistItem(QStringLiteral("5"));
    const TRef<IPlaylistItem> second = cache.CreatePlaylistItem(QStringLiteral("5"));
    // The cache must give out separate objects for the same ID, or changing one spot would change
    // the other, yet the database is asked only once.
    EXPECT_NE(first.Get(), second.Get());
    EXPECT_EQ(second->GetTitle(), QStringLiteral("Spot"));
    EXPECT_EQ(fDB->ItemRequests, QStringList{QStringLiteral("5")});

    // With no handler set, an unknown ID is reported by an exception. Once the handler below is
    // set, CreatePlaylistItemEx reports through it instead.
    EXPECT_THROW(cache.CreatePlaylistItem(QStringLiteral("404")), EMessage);
    QStringList reported;
    // The handler gets the ID and the message and may put a substitute into oItem, which the
    // caller of CreatePlaylistItemEx then receives.
    cache.SetOnInvalidItem([&](const QString& iID, const QString& iMessage, TRef<IPlaylistItem>& oItem) {
        reported.append(iID + u':' + iMessage);
        oItem = fFactory->CreateDummyPlaylistItem();
    });
    TRef<IPlaylistItem> standIn;
    // False says that the item is not the requested one, even though standIn is filled. Callers
    // have to look at the result and not just at the reference.
    EXPECT_FALSE(cache.CreatePlaylistItemEx(QStringLiteral("404"), standIn));
    EXPECT_TRUE(standIn);
    EXPECT_FALSE(cache.CreatePlaylistItemEx(QStringLiteral("404"), standIn));
    EXPECT_EQ(reported.size(), 2) << "not cached: asked again";
}

// The campaigns' items come with the campaigns in one request, with their
// icons as a request for one item gives them; every spot is a copy of its own.
TEST_F(DBAdvertisingTest, TheCampaignsItemsComeInOneRequest)
{
    // Booked as b, a but requested as "a,b", so the request does not follow the order of the
    // campaigns.
    fDB->Campaigns = {Campaign("b"), Campaign("a")};
    ConfigureBlock2(QStringLiteral("\"AlwaysContainer\":false"));
    TDBAdvertisingScheduler scheduler(&fInstance, fDB.Get(), QStringLiteral("S1"));
    const TRef<IPlaylist> first = scheduler.GetAdBlock(2, fSlot);
    const TRef<IPlaylist> second = scheduler.GetAdBlock(2, fSlot);
    ASSERT_EQ(first->GetCount(), 2);
    ASSERT_EQ(second->GetCount(), 2);
    // Both blocks come from the same scheduler and the same fetched data, but each build gets its
    // own item objects.
    EXPECT_NE(first->GetItem(0).Get(), second->GetItem(0).Get());
    EXPECT_EQ(fDB->MultiRequests.join(u'|').toStdString(), "a,b with icons");
    // An entry here would mean that a spot was fetched singly after all.
    EXPECT_TRUE(fDB->ItemRequests.isEmpty()) << fDB->ItemRequests.join(u' ').toStdString();
}

TEST_F(DBAdvertisingTest, CandidatesFollowTheDateRangeUnlessACalendarDayBooksThem)
{
    TAdBlockInfo block;
    TDBCampaign ext;
    ext.Item = QStringLiteral("ext");
    ext.Stations->Add(QStringLiteral("S1"));
    // The range ended before the slot, and yet this campaign is expected in the result: a booking
    // for a calendar day is not subject to the range.
    ext.NotAfter = Slot(2024, 12, 31, 0);
    // Cuts the time off, 45658.3333 to 45658, because such an entry holds the day as a date and
    // the hour as a separate number.
    ext.SetExtEntries({{TDateTime(std::trunc(fSlot.Value())), 8, 2}});
    TDBCampaign endsNow;
    endsNow.Item = QStringLiteral("endsNow");
    endsNow.Stations->Add(QStringLiteral("S1"));
    endsNow.SetEntry(3, 8, 2, true);
    // The end is exclusive: a campaign whose NotAfter equals the slot no longer airs in it.
    endsNow.NotAfter = fSlot;
    TDBCampaign startsNow;
    startsNow.Item = QStringLiteral("startsNow");
    startsNow.Stations->Add(QStringLiteral("S1"));
    startsNow.SetEntry(3, 8, 2, true);
    // The start is inclusive: a campaign whose NotBefore equals the slot already airs. With the
    // case above, one campaign can follow another at the same moment without both being on air.
    startsNow.NotBefore = fSlot;
    TDBCampaign otherStation;
    otherStation.Item = QStringLiteral("other");
    otherStation.Stations->Add(QStringLiteral("S2"));
    otherStation.SetEntry(3, 8, 2, true);
    TAdScheduleResult result;
    // Called without a scheduler object or database: the campaigns, station and slot passed in are
    // all it gets. Spots for a block without regions are put into list 0.
    TDBAdvertisingScheduler::ScheduleBlock(block, QStringLiteral("S1"), {&ext, &endsNow, &startsNow, &otherStation},
                                           fSlot, 2, result);
    QStringList ids;
    for (const TAdScheduleResultItem& item : result.Items[0])
        ids.append(item.ID);
    // Sorted because the order of equal spots depends on the slot key, which is not the subject
    // here.
    ids.sort();
    EXPECT_EQ(ids, (QStringList{QStringLiteral("ext"), QStringLiteral("startsNow")}));
    // Another block of the same hour books nothing.
    TDBAdvertisingScheduler::ScheduleBlock(block, QStringLiteral("S1"), {&ext, &startsNow}, fSlot, 3, result);
    // The same result object is used again, so this also shows that a new schedule clears the
    // spots of the previous one.
    EXPECT_TRUE(result.Items[0].empty());
}

TEST_F(DBAdvertisingTest, SpotsComeInPositionPriorityAndSlotKeyOrder)
{
    // Listed in a mixed order on purpose, so that the expected order cannot come from the list
    // itself. Position decides first, then the lower priority number: any1 stands before any5.
    fDB->Campaigns = {Campaign("end", "End"), Campaign("any5", "Anywhere", 5), Campaign("begin", "Beginning"),
                      Campaign("any1", "Anywhere", 1)};
    ConfigureBlock2(QStringLiteral("\"AlwaysContainer\":false"));
    TDBAdvertisingScheduler scheduler(&fInstance, fDB.Get(), QStringLiteral("S1"));
    EXPECT_EQ(Titles(*scheduler.GetAdBlock(2, fSlot)),
              (QStringList{"begin", "any1", "any5", "end"}));

    // Equal spots: by the MD5 of the slot number and the item ID, the same
    // number on every computer.
    QStringList equal = {"a1", "b2", "c3", "d4", "e5", "f6"};
    fDB->Campaigns.clear();
    for (const QString& id : equal)
        fDB->Campaigns.append(Campaign(id));
    // Keeps the current default locale so that it can be put back after the block is built; it is
    // shared by the whole process and would otherwise affect later tests.
    const QLocale locale;
    // German writes 45658,3333333333 with a comma. If the key used the default locale, its MD5
    // values and so the order would change.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TDBAdvertisingScheduler again(&fInstance, fDB.Get(), QStringLiteral("S1"));
    const QStringList order = Titles(*again.GetAdBlock(2, fSlot));
    QLocale::setDefault(locale);
    // Python works out the order independently of the tested code, by sorting on the hex digest.
    // The test therefore needs python3 in the search path.
    QStringList arguments = {QStringLiteral("-c"),
                             QStringLiteral("import hashlib,sys\n"
                                            "ids=sys.argv[1:]\n"
                                            "ids.sort(key=lambda i: hashlib.md5(('45658.3333333333 '+i).encode()).hexdigest())\n"
                                            "print(' '.join(ids))")};
    arguments += equal;
    QProcess python;
    python.start(QStringLiteral("python3"), arguments);
    ASSERT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(order.join(u' '), QString::fromUtf8(python.readAllStandardOutput()).trimmed());
    // Fixes the exact key: the slot number with ten decimals, one space, the item ID, hashed as
    // MD5 and written in hex. Any change to this text reorders equal spots.
    EXPECT_EQ(TDBAdvertisingScheduler::SlotOrderKey(fSlot, QStringLiteral("a1")),
              QString::fromLatin1(QCryptographicHash::hash("45658.3333333333 a1", QCryptographicHash::Md5).toHex()));
    EXPECT_EQ(fDB->Requests.size(), 2) << "one campaign request per scheduler";
}

TEST_F(DBAdvertisingTest, RegionsSplitTheBlockOnlyWhereCampaignsDiffer)
{
    TAdBlockInfo block;
    // Two regions, so the result uses list 0 for a block without a split and lists 1 and 2 for the
    // regions.
    block.RegionCount = 2;
    TDBCampaign a;
    a.Item = QStringLiteral("A");
    a.Stations->Add(QStringLiteral("S1"));
    a.SetEntry(3, 8, 2, true);
    TDBCampaign b;
    b.Item = QStringLiteral("B");
    b.Reminder = QStringLiteral("R");
    b.Stations->Add(QStringLiteral("S1"));
    b.SetEntry(3, 8, 2, true);
    // Only B names a region. That difference between the campaigns is what makes the block split.
    b.Regions.set(1);
    TAdScheduleResult result;
    TDBAdvertisingScheduler::ScheduleBlock(block, QStringLiteral("S1"), {&a, &b}, fSlot, 2, result);
    ASSERT_TRUE(result.IsRegionalized);
    // Once split, list 0 is empty and the content is in the region lists. A names no region and is
    // in neither list, so region 2 has nothing.
    EXPECT_TRUE(result.Items[0].empty());
    ASSERT_EQ(result.Items[1].size(), 2u);
    EXPECT_EQ(result.Items[1][0].ID, QStringLiteral("B"));
    EXPECT_EQ(result.Items[1][1].ID, QStringLiteral("R")) << "reminders after the spots";
    EXPECT_TRUE(result.Items[2].empty());
    b.Regions.set(2);
    TDBAdvertisingScheduler::ScheduleBlock(block, QStringLiteral("S1"), {&a, &b}, fSlot, 2, result);
    // B now covers both regions, so they no longer differ and the split is dropped. List 0 then
    // holds A, B and the reminder R, three in all.
    EXPECT_FALSE(result.IsRegionalized);
    EXPECT_EQ(result.Items[0].size(), 3u);

    // Through GetAdBlock: a regional container with a list per region.
    fDB->Campaigns = {Campaign("A"), Campaign("B")};
    // The region is added to the stored campaign before the scheduler is created, because the
    // scheduler works on the campaigns as it fetched them.
    fDB->Campaigns[1]->CreateArray(QStringLiteral("Regions"))->AddNumber(1);
    ConfigureBlock2(QStringLiteral("\"RegionCount\":2,\"ContainerAutoFillMethod\":\"Silence\""));
    TDBAdvertisingScheduler scheduler(&fInstance, fDB.Get(), QStringLiteral("S1"));
    const TRef<IPlaylist> playlist = scheduler.GetAdBlock(2, fSlot);
    ASSERT_EQ(playlist->GetCount(), 1);
    const TRef<IAdRegionContainerPlaylistItem> container =
        Query<IAdRegionContainerPlaylistItem>(playlist->GetItem(0).Get());
    ASSERT_TRUE(container);
    // The same outcome as above, now seen in the finished item: region 1 plays B and region 2 is
    // empty. The container still carries block and station, which a later refresh needs.
    EXPECT_EQ(Titles(*container->GetContent(1)), QStringList{"B"});
    EXPECT_EQ(container->GetContent(2)->GetCount(), 0);
    EXPECT_EQ(container->GetAutoFillMethod(), afmSilence);
    EXPECT_EQ(container->GetAdBlock(), 2);
    EXPECT_EQ(container->GetAdStation(), QStringLiteral("S1"));
}

TEST_F(DBAdvertisingTest, OpenerInlinersAndCloserFrameTheSpotsAndAContainerWrapsThem)
{
    fDB->Campaigns = {Campaign("s1", "Beginning"), Campaign("s2"), Campaign("s3", "End")};
    // Opener, inliner and closer are ordinary library items, so they need titles here just like
    // the spots.
    for (const char* id : {"O", "I", "C"})
        fDB->Titles.insert(QString::fromLatin1(id), QString::fromLatin1(id));
    ConfigureBlock2(QStringLiteral("\"Opener\":\"O\",\"Inliner\":\"I\",\"Closer\":\"C\",\"AlwaysContainer\":false"));
    {
        TDBAdvertisingScheduler scheduler(&fInstance, fDB.Get(), QStringLiteral("S1"));
        // The inliner stands only between two spots: three spots give two of them, and none next
        // to the opener or closer.
        EXPECT_EQ(Titles(*scheduler.GetAdBlock(2, fSlot)), (QStringList{"O", "s1", "I", "s2", "I", "s3", "C"}));
        // Another hour books nothing: no opener and closer without spots.
        EXPECT_EQ(scheduler.GetAdBlock(2, fSlot + 1.0 / 24)->GetCount(), 0);
        // Block numbers start at 1, so 0 is refused just like 5, which lies beyond the four
        // configured blocks.
        EXPECT_THROW(scheduler.GetAdBlock(0, fSlot), EMessage);
        try {
            scheduler.GetAdBlock(5, fSlot);
            ADD_FAILURE();
        } catch (const EMessage& error) {
            EXPECT_EQ(error.Message(), QStringLiteral("Advertising block 5 is not defined"));
        }
    }
    // With the container: one item titled after the block, holding the frame.
    ConfigureBlock2(QStringLiteral("\"Opener\":\"O\",\"ContainerArtist\":\"Ads\""));
    // A new scheduler for the new settings. AlwaysContainer is no longer switched off, so the
    // block comes back wrapped.
    TDBAdvertisingScheduler scheduler(&fInstance, fDB.Get(), QStringLiteral("S1"));
    const TRef<IPlaylist> playlist = scheduler.GetAdBlock(2, fSlot);
    ASSERT_EQ(playlist->GetCount(), 1);
    const TRef<IPlaylistItem> item = playlist->GetItem(0);
    // No container title is configured, so the block's own name is used.
    EXPECT_EQ(item->GetTitle(), QStringLiteral("Block 2"));
    EXPECT_EQ(item->GetArtist(), QStringLiteral("Ads"));
    EXPECT_EQ(item->GetItemType(), pitAdvertising);
    const TRef<IAdContainerPlaylistItem> container = Query<IAdContainerPlaylistItem>(item.Get());
    ASSERT_TRUE(container);
    // The opener is inside the container, not in front of it. Inliner and closer are gone because
    // the configuration was replaced as a whole.
    EXPECT_EQ(Titles(*container->GetPlaylist()), (QStringList{"O", "s1", "s2", "s3"}));
    EXPECT_EQ(container->GetAdDatabase(), QStringLiteral("{DB}"));
    // An empty block still gets its (empty) container.
    const TRef<IPlaylist> empty = scheduler.GetAdBlock(2, fSlot + 1.0 / 24);
    ASSERT_EQ(empty->GetCount(), 1);
    // Keeping the empty container leaves a place in the playlist that a later refresh can fill. No
    // opener is put in although one is configured.
    EXPECT_EQ(Query<IAdContainerPlaylistItem>(empty->GetItem(0).Get())->GetPlaylist()->GetCount(), 0);
}

TEST_F(DBAdvertisingTest, UnresolvableSpotsAndFailingSourcesBecomeErrorItems)
{
    fDB->Campaigns = {Campaign("good"), Campaign("gone")};
    // Has to come after Campaign, which enters the title. The spot stays booked but can no longer
    // be resolved.
    fDB->Titles.remove(QStringLiteral("gone"));
    fDB->AdConfig = QStringLiteral("{\"Blocks\":[{\"Source\":3,\"AlwaysContainer\":false},"
                                   "{\"AlwaysContainer\":false}]}");
    TDBAdvertisingScheduler scheduler(&fInstance, fDB.Get(), QStringLiteral("S1"));
    QStringList log;
    // Set before the first block is built, so the message about the missing item is caught.
    scheduler.SetOnLog([&](const QString& iMessage) { log.append(iMessage); });
    const TRef<IPlaylist> block2 = scheduler.GetAdBlock(2, fSlot);
    ASSERT_EQ(block2->GetCount(), 2);
    // The two spots are equal in position and priority, so the slot key decides which comes first;
    // the test looks for the error item instead of assuming a place.
    const int errorIndex = block2->GetItem(0)->GetTitle() == QLatin1String("good") ? 1 : 0;
    EXPECT_TRUE(Supports<IErrorPlaylistItem>(block2->GetItem(errorIndex).Get()));
    // The error item takes the place of the spot and shows the message as its title, so the gap is
    // visible in the playlist while the good spot still airs.
    EXPECT_EQ(block2->GetItem(errorIndex)->GetTitle(), QStringLiteral("Item gone not found"));
    EXPECT_EQ(log, QStringList{QStringLiteral("Error: Item gone not found")});
    // Import source 3 has no settings that deliver anything: an error item, no exception.
    const TRef<IPlaylist> block1 = scheduler.GetAdBlock(1, fSlot);
    ASSERT_EQ(block1->GetCount(), 1);
    EXPECT_TRUE(Supports<IErrorPlaylistItem>(block1->GetItem(0).Get()));
}

// Equal spots of one slot come in the order of the MD5 of the slot's number
// text and the item ID, as Python's hashlib orders them: the same each time
// the slot is built, on every computer (here under a German locale, whose
// decimal separator is a comma), and another order in another slot.
TEST_F(DBAdvertisingTest, EqualSpotsFollowTheSlotKeyWhateverTheLocale)
{
    const QStringList ids = {"101", "102", "103", "104", "105", "106", "107", "108"};
    // Owns the campaigns, while booked holds plain pointers to them. The pointers stay valid when
    // this vector grows, since only the unique_ptrs move and not the campaigns.
    std::vector<std::unique_ptr<TDBCampaign>> campaigns;
    std::vector<const TDBCampaign*> booked;
    for (const QString& id : ids) {
        auto campaign = std::make_unique<TDBCampaign>();
        campaign->Item = id;
        campaign->Stations->Add(QStringLiteral("S1"));
        campaign->SetEntry(3, 8, 2, true);
        // The second booking, at hour 0, is there for the midnight slot below, whose number has no
        // fraction.
        campaign->SetEntry(3, 0, 2, true);
        // The pointer has to be taken before the move in the next line, which leaves campaign
        // empty.
        booked.push_back(campaign.get());
        campaigns.push_back(std::move(campaign));
    }
    // Takes the slot as ready text, so the expected number format is written out in the test and
    // not produced by the code it checks.
    const auto pythonOrder = [&](const QString& iSlotText) {
        QStringList arguments = {QStringLiteral("-c"),
                                 QStringLiteral("import hashlib,sys\n"
                                                "slot=sys.argv[1]\n"
                                                "ids=sys.argv[2:]\n"
                                                "ids.sort(key=lambda i: hashlib.md5((slot+' '+i).encode()).hexdigest())\n"
                                                "print(' '.join(ids))"),
                                 iSlotText};
        arguments += ids;
        QProcess python;
        python.start(QStringLiteral("python3"), arguments);
        EXPECT_TRUE(python.waitForFinished(30000));
        return QString::fromUtf8(python.readAllStandardOutput()).trimmed();
    };
    const QLocale locale;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Goes straight to ScheduleBlock with a default block and no database, so the order depends on
    // nothing but the campaigns and the slot.
    const auto order = [&](TDateTime iSlot) {
        TAdScheduleResult result;
        TDBAdvertisingScheduler::ScheduleBlock(TAdBlockInfo(), QStringLiteral("S1"), booked, iSlot, 2, result);
        QStringList spots;
        for (const TAdScheduleResultItem& item : result.Items[0])
            spots.append(item.ID);
        return spots.join(u' ');
    };
    const QString first = order(fSlot);
    const QString again = order(fSlot);
    // Seven days on is 45665, again a Wednesday, so the weekly booking applies and only the key
    // differs.
    const QString nextWeek = order(Slot(2025, 1, 8, 8));
    const QString midnight = order(Slot(2025, 1, 1, 0));
    // All four orders were computed under the German locale. The old default is restored before
    // the checks.
    QLocale::setDefault(locale);
    EXPECT_EQ(first, again);
    EXPECT_EQ(first, pythonOrder(QStringLiteral("45658.3333333333")));
    EXPECT_EQ(nextWeek, pythonOrder(QStringLiteral("45665.3333333333")));
    EXPECT_EQ(midnight, pythonOrder(QStringLiteral("45658"))) << "a whole number has no decimal point";
    // With the same spots and priorities, another slot gives another order, so the same campaign
    // does not come first each week.
    EXPECT_NE(first, nextWeek);
}

TEST_F(DBAdvertisingTest, ContainersTakeTheBlocksTitleTypeAndFiller)
{
    fDB->Campaigns = {Campaign("s1"), Campaign("s2")};
    // Books s2 for region 2 only. The first configuration sets no region count, so this has no
    // effect there; the second has two regions and splits.
    fDB->Campaigns[1]->CreateArray(QStringLiteral("Regions"))->AddNumber(2);
    fDB->Titles.insert(QStringLiteral("F"), QStringLiteral("Filler"));
    // A plain block in a container of its own title and type.
    ConfigureBlock2(QStringLiteral("\"ContainerTitle\":\"Ad break\",\"ContainerItemType\":\"Sponsorship\""));
    {
        TDBAdvertisingScheduler scheduler(&fInstance, fDB.Get(), QStringLiteral("S1"));
        const TRef<IPlaylist> playlist = scheduler.GetAdBlock(2, fSlot);
        ASSERT_EQ(playlist->GetCount(), 1);
        EXPECT_EQ(playlist->GetItem(0)->GetTitle(), QStringLiteral("Ad break"));
        // The configured type replaces the advertising default, just as the title replaces "Block
        // 2".
        EXPECT_EQ(playlist->GetItem(0)->GetItemType(), pitSponsorship);
        const TRef<IAdContainerPlaylistItem> container = Query<IAdContainerPlaylistItem>(playlist->GetItem(0).Get());
        ASSERT_TRUE(container);
        EXPECT_EQ(container->GetPlaylist()->GetCount(), 2) << "both air without regions";
    }
    // Regions that differ: the region container is the block's one item,
    // never wrapped again, with the filler of the configuration.
    ConfigureBlock2(QStringLiteral("\"RegionCount\":2,\"ContainerFiller\":\"F\",\"ContainerTitle\":\"Regional\""));
    TDBAdvertisingScheduler scheduler(&fInstance, fDB.Get(), QStringLiteral("S1"));
    const TRef<IPlaylist> playlist = scheduler.GetAdBlock(2, fSlot);
    ASSERT_EQ(playlist->GetCount(), 1);
    const TRef<IAdRegionContainerPlaylistItem> regional =
        Query<IAdRegionContainerPlaylistItem>(playlist->GetItem(0).Get());
    ASSERT_TRUE(regional);
    // The region container is not an ordinary advertising container as well, so code that handles
    // only the latter would pass over it.
    EXPECT_FALSE(Supports<IAdContainerPlaylistItem>(playlist->GetItem(0).Get()));
    EXPECT_EQ(playlist->GetItem(0)->GetTitle(), QStringLiteral("Regional"));
    EXPECT_TRUE(Titles(*regional->GetContent(1)).isEmpty()) << "s1 has no regions, s2 airs in region 2 only";
    EXPECT_EQ(Titles(*regional->GetContent(2)), QStringList{"s2"});
    // The filler is configured by ID and has to arrive as a resolved item, whose title shows that
    // it came from the library.
    ASSERT_TRUE(regional->GetFiller());
    EXPECT_EQ(regional->GetFiller()->GetTitle(), QStringLiteral("Filler"));
}

namespace {

class AdvertisingInPlaylistsTest : public DBAdvertisingTest
{
protected:
    void SetUp() override
    {
        DBAdvertisingTest::SetUp();
        // The connection's ID is the "{DB}" that the containers carry; the refresh finds the
        // database by this match. It shares fDB, so the tests can still change the data
        // afterwards.
        fConnection = MakeInstanceObject<TAdConnection>(&fInstance, QStringLiteral("{DB}"), fDB);
        fDatabases.Add(fConnection);
        fInstance.SetDatabases(&fDatabases);
        fDB->Campaigns = {Campaign("s1"), Campaign("s2")};
        ConfigureBlock2(QString());
    }

    // Takes the list away from the instance first, then drops the connection and only then runs
    // the base, which releases the database and the factory.
    void TearDown() override
    {
        fInstance.SetDatabases(nullptr);
        fConnection = nullptr;
        DBAdvertisingTest::TearDown();
    }

    // Builds a container as an earlier generation would have left it: slot fSlot, the given origin
    // and old content. The titles are also entered into the library, so old items differ from new
    // ones by their booking and not by being unknown.
    TRef<IAdContainerPlaylistItem> AdContainer(const QString& iDatabase, const QString& iStation, int iBlock,
                                               const QStringList& iContent)
    {
        const TRef<IAdContainerPlaylistItem> container = fFactory->CreateAdContainerPlaylistItem();
        container->SetAdDatabase(iDatabase);
        container->SetAdStation(iStation);
        container->SetAdSlot(fSlot);
        container->SetAdBlock(iBlock);
        for (const QString& title : iContent) {
            fDB->Titles.insert(title, title);
            const TRef<IPlaylistItem> item = fFactory->CreateDummyPlaylistItem();
            item->SetDatabaseID(title);
            item->SetTitle(title);
            container->GetPlaylist()->Add(item.Get());
        }
        return container;
    }

    TFakeDatabaseList fDatabases;
    TRef<TAdConnection> fConnection;
};

} // namespace

TEST_F(AdvertisingInPlaylistsTest, ContainersAnywhereGetTheirBlockAnewAndTheirHolderIsMarked)
{
    const TRef<IPlaylist> playlist = fFactory->CreatePlaylist();
    // A playlist without containers is no error and gives a count of zero.
    EXPECT_EQ(UpdatePlaylistAdvertising(&fInstance, playlist.Get(), nullptr).Inspected, 0);

    const TRef<IAdContainerPlaylistItem> stale = AdContainer("{DB}", "S1", 2, {"old"});
    const TRef<IAdContainerPlaylistItem> current = AdContainer("{DB}", "", 2, {});
    const TRef<IAdContainerPlaylistItem> nested = AdContainer("{DB}", "S1", 2, {"old"});
    const TRef<IContainerPlaylistItem> holder = fFactory->CreateContainerPlaylistItem();
    // Puts the third container one level down, to show that the search enters containers and does
    // not stop at the top level.
    holder->GetPlaylist()->Add(QueryForced<IPlaylistItem>(nested.Get()).Get());
    playlist->Add(QueryForced<IPlaylistItem>(stale.Get()).Get());
    playlist->Add(QueryForced<IPlaylistItem>(holder.Get()).Get());
    // The block as the scheduler builds it now: unchanged content.
    {
        TDBAdvertisingScheduler scheduler(&fInstance, fDB.Get(), QStringLiteral("S1"));
        // Fills this container with copies of what the scheduler would deliver, so that the
        // refresh finds nothing to change in it.
        current->GetPlaylist()->AssignCopy(
            Query<IAdContainerPlaylistItem>(scheduler.GetAdBlock(2, fSlot)->GetItem(0).Get())->GetPlaylist().Get());
    }
    playlist->Add(QueryForced<IPlaylistItem>(current.Get()).Get());
    // The scheduler above has already fetched the campaigns. Clearing the list leaves only the
    // requests of the refresh for the count at the end.
    fDB->Requests.clear();

    const TAdvertisingUpdateResult result = UpdatePlaylistAdvertising(&fInstance, playlist.Get(), nullptr);
    EXPECT_EQ(result.Inspected, 3);
    // The stale container and the nested one are changed; the third is inspected but already up to
    // date, so it counts only as inspected.
    EXPECT_EQ(result.Changed, 2);
    EXPECT_TRUE(result.Errors.isEmpty());
    EXPECT_EQ(Titles(*stale->GetPlaylist()).size(), 2);
    EXPECT_FALSE(Titles(*stale->GetPlaylist()).contains(QStringLiteral("old")));
    EXPECT_FALSE(Titles(*nested->GetPlaylist()).contains(QStringLiteral("old")));
    // The changed content lies inside the holder, so the holder is marked as customized. The two
    // containers at the top level are not marked, whether changed or not.
    EXPECT_TRUE(QueryForced<IPlaylistItem>(holder.Get())->GetCustomized());
    EXPECT_FALSE(QueryForced<IPlaylistItem>(stale.Get())->GetCustomized()) << "a top-level container has no holder";
    EXPECT_FALSE(QueryForced<IPlaylistItem>(current.Get())->GetCustomized());
    // One scheduler for the database and station S1 (the empty station is the default one).
    EXPECT_EQ(fDB->Requests, QStringList{QStringLiteral("GET /campaigns S1")});
}

TEST_F(AdvertisingInPlaylistsTest, ContainersOfUnknownDatabasesNeedADefaultOne)
{
    const TRef<IPlaylist> playlist = fFactory->CreatePlaylist();
    // "{OTHER}" matches no database of the instance, and no database offers itself as the default
    // yet, so the refresh has to stop with an error.
    playlist->Add(QueryForced<IPlaylistItem>(AdContainer("{OTHER}", "S1", 2, {"old"}).Get()).Get());
    try {
        UpdatePlaylistAdvertising(&fInstance, playlist.Get(), nullptr);
        ADD_FAILURE();
    } catch (const EMessage& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Unknown database: {OTHER}"));
    }
    fDB->Options = {dboUpdateAdvertisingDefault};
    // With the option set, the known database takes over the container of the unknown one, and the
    // block is rebuilt from its campaigns.
    EXPECT_EQ(UpdatePlaylistAdvertising(&fInstance, playlist.Get(), nullptr).Changed, 1);

    const TRef<IPlaylist> anonymous = fFactory->CreatePlaylist();
    anonymous->Add(QueryForced<IPlaylistItem>(AdContainer("", "S1", 2, {}).Get()).Get());
    EXPECT_THROW(UpdatePlaylistAdvertising(&fInstance, anonymous.Get(), nullptr), EMessage);
}

TEST_F(AdvertisingInPlaylistsTest, ABlockWithErrorsIsRefusedWhenTheDatabaseSaysSo)
{
    fDB->Campaigns.append(Campaign("gone"));
    // Campaign has just entered the title; removing it leaves a booked spot that cannot be
    // resolved and turns into an error item.
    fDB->Titles.remove(QStringLiteral("gone"));
    fDB->Options = {dboUpdateAdvertisingRefuseOnError};
    const TRef<IAdContainerPlaylistItem> container = AdContainer("{DB}", "S1", 2, {"old"});
    const TRef<IPlaylist> playlist = fFactory->CreatePlaylist();
    playlist->Add(QueryForced<IPlaylistItem>(container.Get()).Get());
    const TAdvertisingUpdateResult result = UpdatePlaylistAdvertising(&fInstance, playlist.Get(), nullptr);
    EXPECT_EQ(result.Inspected, 1);
    // The block is counted as inspected but not as changed. The spots s1 and s2 could be resolved,
    // yet they are not put in either: the block is replaced whole or not at all.
    EXPECT_EQ(result.Changed, 0);
    ASSERT_FALSE(result.Errors.isEmpty());
    EXPECT_TRUE(result.Errors.last().endsWith(QStringLiteral(", block 2 has errors, refusing to update")))
        << result.Errors.join(u'|').toStdString();
    EXPECT_EQ(Titles(*container->GetPlaylist()), QStringList{"old"});
}

TEST_F(AdvertisingInPlaylistsTest, ARegionalBlockClearsTheRegionsItNoLongerFills)
{
    // Only s2 names a region, so the block splits and its new content is for region 1 alone.
    fDB->Campaigns[1]->CreateArray(QStringLiteral("Regions"))->AddNumber(1);
    ConfigureBlock2(QStringLiteral("\"RegionCount\":3"));
    const TRef<IAdRegionContainerPlaylistItem> container = fFactory->CreateAdRegionContainerPlaylistItem();
    container->SetAdDatabase(QStringLiteral("{DB}"));
    container->SetAdStation(QStringLiteral("S1"));
    container->SetAdSlot(fSlot);
    container->SetAdBlock(2);
    const TRef<IPlaylistItem> old = fFactory->CreateDummyPlaylistItem();
    old->SetTitle(QStringLiteral("old"));
    // Region 3 gets content that the new block does not have. A refresh that only wrote the filled
    // regions would leave this item on air.
    container->GetContent(3)->Add(old.Get());
    const TRef<IPlaylist> playlist = fFactory->CreatePlaylist();
    playlist->Add(QueryForced<IPlaylistItem>(container.Get()).Get());
    EXPECT_EQ(UpdatePlaylistAdvertising(&fInstance, playlist.Get(), nullptr).Changed, 1);
    EXPECT_EQ(Titles(*container->GetContent(1)), QStringList{"s2"});
    // Both outcomes are accepted: the region has no list any more, or it has an empty one.
    EXPECT_FALSE(container->HasContent(3) && container->GetContent(3)->GetCount() > 0);
}

TEST_F(AdvertisingInPlaylistsTest, InsertAdvertisingPutsTheMissingBlocksAtTheirProjectedTimes)
{
    fDB->Campaigns = {Campaign("s1")};
    fDB->AdConfig = QStringLiteral("{\"Blocks\":[{\"ProjectedTime\":\"00:45:00\"},{\"ProjectedTime\":\"00:15:00\"},"
                                   "{\"ProjectedTime\":\"00:50:00\"}]}");
    const TRef<IPlaylist> playlist = fFactory->CreatePlaylist();
    // The projected times count from here, and with three songs of 20 minutes the items start at
    // minutes 0, 20 and 40.
    playlist->SetBaseTime(fSlot);
    for (int index = 0; index < 3; ++index) {
        const TRef<IPlaylistItem> song = fFactory->CreateDummyPlaylistItem();
        song->SetTitle(QStringLiteral("song%1").arg(index));
        song->SetDuration(20 * 60);
        playlist->Add(song.Get());
    }
    // Block 3 of this slot is there; block 1 of another slot does not count.
    const TRef<IAdContainerPlaylistItem> present = AdContainer("{DB}", "S1", 3, {});
    // An own title tells this container from a newly inserted one, which would be called "Block
    // 3".
    QueryForced<IPlaylistItem>(present.Get())->SetTitle(QStringLiteral("present3"));
    playlist->Add(QueryForced<IPlaylistItem>(present.Get()).Get());
    const TRef<IAdContainerPlaylistItem> otherSlot = AdContainer("{DB}", "S1", 1, {});
    // An hour later, so this container belongs to another slot, and block 1 still has to be
    // inserted for fSlot.
    otherSlot->SetAdSlot(fSlot + 1.0 / 24);
    QueryForced<IPlaylistItem>(otherSlot.Get())->SetTitle(QStringLiteral("other1"));
    playlist->Add(QueryForced<IPlaylistItem>(otherSlot.Get()).Get());

    InsertAdvertising(&fInstance, playlist.Get(), fDB.Get(), QStringLiteral("S1"), fSlot);
    // Minute 15 falls within song0, so block 2 follows it; minute 45 falls within song2, so block
    // 1 follows that. Playing songs are not split, and the times decide the places, not the block
    // numbers.
    EXPECT_EQ(Titles(*playlist),
              (QStringList{"song0", "Block 2", "song1", "song2", "Block 1", "present3", "other1"}));

    // A block that is not a container: nothing is inserted.
    fDB->AdConfig = QStringLiteral("{\"Blocks\":[{\"AlwaysContainer\":false}]}");
    // Taken before the failing call, to show that the exception comes before the playlist is
    // touched.
    const int count = playlist->GetCount();
    EXPECT_THROW(InsertAdvertising(&fInstance, playlist.Get(), fDB.Get(), QStringLiteral("S1"), fSlot), EMessage);
    EXPECT_EQ(playlist->GetCount(), count);
}

TEST_F(AdvertisingInPlaylistsTest, TheProgramsAdvertisingRefreshGoesThroughTheModule)
{
    const TRef<IPlaylist> playlist = fFactory->CreatePlaylist();
    playlist->Add(QueryForced<IPlaylistItem>(AdContainer("{DB}", "S1", 2, {"old"}).Get()).Get());
    const TRef<TModuleList> modules = MakeRef<TModuleList>();
    fInstance.SetModules(modules.Get());
    // The list is there but empty, and the refresh then does nothing and reports zero instead of
    // failing.
    EXPECT_EQ(UpdateAdvertising(&fInstance, playlist.Get()).Inspected, 0) << "no module, no refresh";
    modules->Add(MakeInstanceObject<TDBAdvertisingModule>(&fInstance).Get());
    EXPECT_EQ(UpdateAdvertising(&fInstance, playlist.Get()).Changed, 1);
    // The module list is local to this test, so the instance has to let go of it before the test
    // ends.
    fInstance.SetModules(nullptr);
}

TEST_F(DBAdvertisingTest, StoredValuesOutsideTheBlockRegionAndSourceRangesAreDroppedAsRead)
{
    struct TCase
    {
        const char* Block;
        int Source;
        int RegionCount;
    };
    // The first case holds the highest valid values, 8 and 255, and the second the next ones
    // above. Negative values and 1e12, which does not fit an int, also become 0, so the range has
    // to be checked before the number is converted.
    const TCase cases[] = {
        {"{\"Source\":8,\"RegionCount\":255}", 8, 255},
        {"{\"Source\":9,\"RegionCount\":256}", 0, 0},
        {"{\"Source\":-1,\"RegionCount\":-1}", 0, 0},
        {"{\"Source\":1e12,\"RegionCount\":1e12}", 0, 0},
    };
    for (const TCase& test : cases) {
        const TDBAdvertisingConfig config(&fInstance,
                                          QStringLiteral("{\"Blocks\":[%1]}").arg(QLatin1String(test.Block)));
        ASSERT_EQ(config.GetBlockCount(), 1) << test.Block;
        EXPECT_EQ(config.Block(1).Source, test.Source) << test.Block;
        EXPECT_EQ(config.Block(1).RegionCount, test.RegionCount) << test.Block;
    }

    // Campaigns book at most 128 blocks: a longer list keeps the first 128.
    QStringList blocks;
    for (int number = 1; number <= 200; ++number)
        blocks.append(QStringLiteral("{\"Name\":\"B%1\"}").arg(number));
    const TDBAdvertisingConfig config(&fInstance,
                                      QStringLiteral("{\"Blocks\":[%1]}").arg(blocks.join(QLatin1Char(','))));
    ASSERT_EQ(config.GetBlockCount(), MAX_DB_AD_BLOCK);
    // Block 128 still has the name it had in the list, so the surplus is cut from the end and the
    // numbering does not shift.
    EXPECT_EQ(config.Block(MAX_DB_AD_BLOCK).Name, QStringLiteral("B128"));
    TDBAdvertisingConfig counted(&fInstance, QString());
    // Loading a list that is too long shortens it, but setting the count in code to 129 is refused
    // with an exception.
    EXPECT_THROW(counted.SetBlockCount(MAX_DB_AD_BLOCK + 1), EArgumentOutOfRangeException);
}

TEST_F(DBAdvertisingTest, TheIndentedExportIsValidForJqAndItsEditsReadBack)
{
    TDBAdvertisingConfig config(&fInstance, QString());
    // The quotes need escaping in JSON and the accented letter needs more than one byte in UTF-8,
    // so both would suffer from a faulty export.
    config.Blocks[2].Name = QStringLiteral("Morning \"news\" \u00e9");
    config.Blocks[3].ContainerColor = TColor(0x00FF8040);
    // UTF-8 is what jq reads and writes, so the way back below decodes with fromUtf8 too.
    const QByteArray exported = config.Save()->AsJSon(true, true).toUtf8();

    QProcess jq;
    // Edits two blocks by their place in the JSON list: .Blocks[0] is block 1 and .Blocks[1] is
    // block 2. The test needs jq in the search path.
    jq.start(QStringLiteral("jq"), {QStringLiteral("-c"),
                                    QStringLiteral(".Blocks[0].Name = \"Edited\" | .Blocks[1].RegionCount = 12")});
    ASSERT_TRUE(jq.waitForStarted(30000));
    jq.write(exported);
    // Tells jq that the input is complete. With the channel left open it would go on waiting for
    // more, and waitForFinished would time out.
    jq.closeWriteChannel();
    ASSERT_TRUE(jq.waitForFinished(30000));
    // jq ends with an error code on invalid JSON, so this line is the actual check of the export;
    // its message goes into the failure text.
    ASSERT_EQ(jq.exitCode(), 0) << jq.readAllStandardError().toStdString();

    const TDBAdvertisingConfig edited(&fInstance, QString::fromUtf8(jq.readAllStandardOutput()));
    ASSERT_EQ(edited.GetBlockCount(), 4);
    EXPECT_EQ(edited.Block(1).Name, QStringLiteral("Edited"));
    // The name was not edited, so it has to come through jq unchanged, quotes and accent included,
    // next to the edited region count of the same block.
    EXPECT_EQ(edited.Block(2).Name, config.Block(2).Name);
    EXPECT_EQ(edited.Block(2).RegionCount, 12);
    EXPECT_EQ(edited.Block(3).ContainerColor, config.Block(3).ContainerColor);
    // A block without a colour must still have none after the round trip, and not black or some
    // other number.
    EXPECT_EQ(edited.Block(4).ContainerColor, clNone);
}
