// The advertising module's side of the program: the script procedures, the
// scheduler the playlist generator reaches through the module list, and the
// refresh's refusal of a database that is not a library connection.

#include "modules/DBAdvertising/Bindings/DBAdvertisingScriptPlugin.h"
#include "modules/DBAdvertising/DBAdvertisingModule.h"
#include "modules/DBAdvertising/DBAdvertisingPlaylists.h"

#include "modules/DBAdvertising/AdvertisingTestBase.h"
#include "Classes/Config/EnumerationTables.h"
#include "Classes/Fakes/FakeDBAccessBase.h"
#include "Classes/Fakes/FakeDatabases.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Fakes/FakeSystemLog.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/Factory.h"
#include "Classes/Objects/FactoryConstructors.h"
#include "Classes/Objects/Module.h"
#include "Classes/Objects/ModuleList.h"
#include "DB/DatabaseEnumerationTables.h"
#include "Foundation/PersistentStorage.h"
#include "Playlist/Items/PlaylistItemClasses.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistConstructors.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "scripting/KestrovaScript.h"

#include <memory>

#include <gtest/gtest.h>

namespace {

// One station "S1" whose block 2 holds the spots of the campaigns named in Spots.
class TScriptAdDB final : public TFakeDBAccessBase
{
public:
    // Keeps the plain instance pointer without owning it; the instance must outlive this object,
    // because items are created through its factory.
    explicit TScriptAdDB(IInstanceData* iInstance) : fInstance(iInstance) {}

    QString GetConfigValue(const QString&, const QString& iDefault) override { return iDefault; }
    QString GetDatabaseUniqueID() override { return QStringLiteral("{DB}"); }
    QString AddPlaylistItem(IPlaylistItem*, const QString&) override { return {}; }
    TDBOptions GetOptions() override { return Options; }
    TPlaylistVersionInfo GetPlaylistVersionInfo(const QString&, TDateTime, int) override { return {}; }
    TRef<IPlaylist> GetPlaylist(TDateTime, const QString&, int, TPlaylistVersionInfo&) override { return {}; }
    void SavePlaylist(const QString&, TDateTime, int, IPlaylist*) override {}
    // Two blocks with no members of their own, so block 2 exists with load defaults and block 5
    // does not. The generator test relies on both.
    QString GetStationConfigValue(const QString& iStation, const QString& iName, const QString& iDefault) override
    {
        return iStation == QLatin1String("S1") && iName == QLatin1String("AdvertisingConfig")
                   ? QStringLiteral("{\"Blocks\":[{},{}]}")
                   : iDefault;
    }
    // Ignores the method, URL and station and answers with one campaign per entry of Spots. The
    // single booking, weekday 3, hour 8, block 2, matches the slot of Wednesday8, so each listed
    // spot is due in that slot.
    TRef<IPersistentStorage> ProcessRequestForStation(const QString&, const QString&, const QString&, IStrings*,
                                                      IPersistentStorage*, IProgressIndicator*) override
    {
        const TRef<IPersistentArray> reply = CreatePersistentArray();
        for (const QString& spot : Spots) {
            const TRef<IPersistentObject> campaign = reply->AddObject();
            campaign->SetString(QStringLiteral("Item"), spot);
            campaign->CreateArray(QStringLiteral("Stations"))->AddString(QStringLiteral("S1"));
            const TRef<IPersistentObject> entry = campaign->CreateArray(QStringLiteral("Entries"))->AddObject();
            entry->SetNumber(QStringLiteral("Weekday"), 3);
            entry->SetNumber(QStringLiteral("Hour"), 8);
            entry->SetNumber(QStringLiteral("Block"), 2);
        }
        return reply;
    }
    // An item in Missing is silently left out of the bulk reply, with no error. The caller has to
    // notice the gap itself; asking for the same item singly throws.
    TRef<IPersistentArray> GetPlaylistItemDataMulti(IStrings* iIDs, bool, IProgressIndicator*) override
    {
        const TRef<IPersistentArray> result = CreatePersistentArray();
        for (int index = 0; index < iIDs->GetCount(); ++index)
            if (Spots.contains(iIDs->GetItem(index)) && !Missing.contains(iIDs->GetItem(index)))
                result->AddObject()->SetString(QStringLiteral("ID"), iIDs->GetItem(index));
        return result;
    }
    TRef<IPlaylistItem> DeserializePlaylistItem(IPersistentObject* iObject) override
    {
        return Item(iObject->FindString(QStringLiteral("ID"), QString()));
    }
    // The single request fails for an ID that is not booked or is marked missing, and its message
    // names the ID.
    TRef<IPlaylistItem> CreatePlaylistItem(const QString& iID, bool) override
    {
        if (!Spots.contains(iID) || Missing.contains(iID))
            throw EMessage(QStringLiteral("Item %1 not found").arg(iID));
        return Item(iID);
    }

    QStringList Spots;   // booked in block 2
    QStringList Missing; // booked, but not in the library
    TDBOptions Options;

private:
    ~TScriptAdDB() override = default;
    // The ID doubles as the title, so a test can tell from the titles which spots ended up in a
    // container.
    TRef<IPlaylistItem> Item(const QString& iID)
    {
        const TRef<IPlaylistItem> item = fInstance->GetFactory()->CreateDummyPlaylistItem();
        item->SetDatabaseID(iID);
        item->SetTitle(iID);
        return item;
    }
    IInstanceData* fInstance;
};

// Implements IDBConnection on top of the stub database. That interface is what sets it apart from
// the bare TStubDatabase that the refresh refuses in the last test, even under the same ID.
class TScriptAdConnection final : public TStubDatabase, public IDBConnection
{
public:
    TScriptAdConnection(IInstanceData* iInstance, TRef<TScriptAdDB> iAccess)
        : TStubDatabase(iInstance, QStringLiteral("{DB}"))
        , fAccess(std::move(iAccess))
    {
    }
    // Hands out the same access each time, so changes a test makes to Spots, Missing or Options
    // reach the next refresh.
    TRef<IDBAccess> CreateAccess(bool) override { return fAccess; }
    QString GetDefaultStation() override { return QStringLiteral("S1"); }

private:
    ~TScriptAdConnection() override = default;
    TRef<TScriptAdDB> fAccess;
};

// 1 January 2025 is a Wednesday, which is weekday 3 when Monday counts as 1. With hour 8 it meets
// the booking that TScriptAdDB puts in each campaign.
TDateTime Wednesday8()
{
    TDateTimeParts parts;
    parts.Year = 2025;
    parts.Month = 1;
    parts.Day = 1;
    parts.Hour = 8;
    return TDateTime::Encode(parts);
}

class DBAdvertisingScriptPluginTest : public TAdvertisingTestBase
{
protected:
    // The base creates the factory first. The database is then made and wrapped in a connection
    // before the list is given to the instance, so a refresh can find "{DB}" from the start of
    // each test.
    void SetUp() override
    {
        TAdvertisingTestBase::SetUp();
        fInstance.SetSystemLog(&fLog);
        fDB = MakeRef<TScriptAdDB>(&fInstance);
        fDatabases.Add(MakeInstanceObject<TScriptAdConnection>(&fInstance, fDB));
        fInstance.SetDatabases(&fDatabases);
    }
    // The instance lets go of the list and the log before they are destroyed with the fixture. The
    // base comes last, since it takes the factory away.
    void TearDown() override
    {
        fInstance.SetDatabases(nullptr);
        fInstance.SetSystemLog(nullptr);
        fDB = nullptr;
        TAdvertisingTestBase::TearDown();
    }

    // A playlist with one stale container of block 2 and a song.
    TRef<IPlaylist> StalePlaylist()
    {
        // The four settings below tell the refresh which block to rebuild: database, station, slot
        // and block number. The item "old" is booked nowhere, so it survives only if the container
        // is left alone.
        const TRef<IAdContainerPlaylistItem> container = fFactory->CreateAdContainerPlaylistItem();
        container->SetAdDatabase(QStringLiteral("{DB}"));
        container->SetAdStation(QStringLiteral("S1"));
        container->SetAdSlot(Wednesday8());
        container->SetAdBlock(2);
        const TRef<IPlaylistItem> old = fFactory->CreateDummyPlaylistItem();
        old->SetTitle(QStringLiteral("old"));
        container->GetPlaylist()->Add(old.Get());
        const TRef<IPlaylist> playlist = fFactory->CreatePlaylist();
        playlist->Add(QueryForced<IPlaylistItem>(container.Get()).Get());
        const TRef<IPlaylistItem> song = fFactory->CreateDummyPlaylistItem();
        song->SetTitle(QStringLiteral("song"));
        playlist->Add(song.Get());
        return playlist;
    }

    // Expects the container as the first item, as StalePlaylist builds it. If that item is no
    // advertising container, the query gives null, the loop does not start and the list is empty.
    static QStringList ContainerTitles(IPlaylist& iPlaylist)
    {
        QStringList titles;
        const TRef<IAdContainerPlaylistItem> container = Query<IAdContainerPlaylistItem>(iPlaylist.GetItem(0).Get());
        for (int index = 0; container && index < container->GetPlaylist()->GetCount(); ++index)
            titles.append(container->GetPlaylist()->GetItem(index)->GetTitle());
        return titles;
    }

    // Provides the plugin class to the factory before compiling, so the script can use its
    // procedures, then runs the text with iPlaylist as its playlist. The output pieces are joined
    // in the order written, and the tests compare the joined text.
    QString Run(IPlaylist* iPlaylist, const QString& iText)
    {
        ProvideClass(fFactory.get(), ClassOf<TDBAdvertisingScriptPlugin>(), 0);
        TKestrovaScript script(&fInstance, iPlaylist);
        script.SetText(iText);
        QString output;
        script.SetOutput([&](const QString& iLine) { output += iLine; });
        script.Compile();
        script.Execute();
        return output;
    }

    TFakeSystemLog fLog;
    TFakeDatabaseList fDatabases;
    TRef<TScriptAdDB> fDB;
};

} // namespace

TEST_F(DBAdvertisingScriptPluginTest, UpdateAdvertisingLogsWhatItDid)
{
    fDB->Spots = {QStringLiteral("s1"), QStringLiteral("s2")};
    const TRef<IPlaylist> playlist = StalePlaylist();
    Run(playlist.Get(), QStringLiteral("begin\n  UpdateAdvertising(CurrentPlaylist);\nend."));
    EXPECT_EQ(ContainerTitles(*playlist).size(), 2);
    EXPECT_FALSE(ContainerTitles(*playlist).contains(QStringLiteral("old")));
    ASSERT_FALSE(fLog.Entries().isEmpty());
    // The counts are the last thing logged. The playlist holds one container, whose "old" gave way
    // to s1 and s2, hence one inspected and one changed.
    EXPECT_EQ(fLog.Entries().last(),
              (TFakeLogEntry{lcInfo, QStringLiteral("Advertising containers inspected: 1, changed: 1")}));

    // A block with errors under refuse-on-error: its lines are logged as errors.
    fDB->Options = {dboUpdateAdvertisingRefuseOnError};
    // Books a third spot that the library cannot deliver. With the refuse option set, that one
    // failure must keep the whole block from being replaced, including the two good spots.
    fDB->Spots.append(QStringLiteral("gone"));
    fDB->Missing = {QStringLiteral("gone")};
    const TRef<IPlaylist> refused = StalePlaylist();
    // Remembers the log's length so that only the entries of the second run are examined, not the
    // success logged by the first.
    const qsizetype before = fLog.Entries().size();
    Run(refused.Get(), QStringLiteral("begin\n  UpdateAdvertising(CurrentPlaylist);\nend."));
    const QList<TFakeLogEntry> entries = fLog.Entries().mid(before);
    // Refusal leaves the old content as it was; the container is neither emptied nor partly
    // filled.
    EXPECT_EQ(ContainerTitles(*refused), QStringList{"old"});
    ASSERT_GE(entries.size(), 2);
    EXPECT_EQ(entries.last(), (TFakeLogEntry{lcInfo, QStringLiteral("Advertising containers inspected: 1, changed: 0")}));
    // The refusal stands directly before the closing counts, hence the index size minus two. The
    // assertion above makes sure that this index exists.
    const TFakeLogEntry& refusal = entries.at(entries.size() - 2);
    EXPECT_EQ(refusal.Category, lcError);
    // Only the end of the message is compared, so the text in front of the block number may change
    // without breaking the test.
    EXPECT_TRUE(refusal.Message.endsWith(QStringLiteral(", block 2 has errors, refusing to update")))
        << refusal.Message.toStdString();
}

TEST_F(DBAdvertisingScriptPluginTest, UpdateAdvertisingExHandsBackTheCountsAndLogsNothing)
{
    // Prints inspected/changed/errors and then, if there are errors, the last one. The script
    // reads the error list itself, which shows that all three results come back through its
    // variables.
    const QString script = QStringLiteral("var inspected, changed: integer; errors: IStrings;\n"
                                          "begin\n"
                                          "  UpdateAdvertisingEx(CurrentPlaylist, inspected, changed, errors);\n"
                                          "  WriteLn(IntToStr(inspected) + '/' + IntToStr(changed) + '/' +\n"
                                          "          IntToStr(errors.GetCount));\n"
                                          "  if errors.GetCount > 0 then WriteLn(errors.GetItem(errors.GetCount - 1));\n"
                                          "end.");
    fDB->Spots = {QStringLiteral("s1")};
    const TRef<IPlaylist> playlist = StalePlaylist();
    const qsizetype before = fLog.Entries().size();
    // One container inspected, one changed, no errors. With a single spot booked, the order of the
    // content is fixed and can be compared exactly.
    EXPECT_EQ(Run(playlist.Get(), script).trimmed(), QStringLiteral("1/1/0"));
    EXPECT_EQ(ContainerTitles(*playlist), QStringList{"s1"});

    fDB->Options = {dboUpdateAdvertisingRefuseOnError};
    fDB->Spots.append(QStringLiteral("gone"));
    fDB->Missing = {QStringLiteral("gone")};
    const TRef<IPlaylist> refused = StalePlaylist();
    const QString output = Run(refused.Get(), script);
    // One container inspected, none changed and two error lines, of which the last is the refusal.
    // The block is still counted as inspected although nothing was replaced.
    EXPECT_TRUE(output.startsWith(QStringLiteral("1/0/2"))) << output.toStdString();
    EXPECT_TRUE(output.trimmed().endsWith(QStringLiteral(", block 2 has errors, refusing to update")))
        << output.toStdString();
    EXPECT_EQ(ContainerTitles(*refused), QStringList{"old"});
    // Measured over both runs: unlike UpdateAdvertising, this variant writes neither the counts
    // nor the errors to the log and leaves reporting to the script.
    EXPECT_EQ(fLog.Entries().size(), before);
}

TEST_F(DBAdvertisingScriptPluginTest, TheGeneratorReachesTheSchedulerThroughTheModule)
{
    fDB->Spots = {QStringLiteral("s1"), QStringLiteral("s2")};
    const TRef<TModuleList> modules = MakeRef<TModuleList>();
    modules->Add(MakeInstanceObject<TDBAdvertisingModule>(&fInstance).Get());
    // The generator's way in: it asks the module list for an interface and need not know the
    // module's class. Without the module added above there would be nothing to find.
    const TRef<IAdBlockSchedulerFactory> factory = modules->Find<IAdBlockSchedulerFactory>(false);
    ASSERT_TRUE(factory);
    QStringList decisions;
    // The callback holds decisions by reference, so the list is declared before the scheduler and
    // outlives it.
    const TRef<IAdBlockScheduler> scheduler = factory->CreateAdBlockScheduler(
        fDB.Get(), QStringLiteral("S1"), [&](const QString& iMessage) { decisions.append(iMessage); });
    const TRef<IPlaylist> block = scheduler->GetAdBlock(2, Wednesday8());
    // The block comes back as one item, a container, and the two spots are inside it. Counting the
    // items of the playlist therefore does not count the spots.
    ASSERT_EQ(block->GetCount(), 1);
    const TRef<IAdContainerPlaylistItem> container = Query<IAdContainerPlaylistItem>(block->GetItem(0).Get());
    ASSERT_TRUE(container);
    EXPECT_EQ(container->GetPlaylist()->GetCount(), 2);
    // Only two blocks are configured, so block 5 is an error and not an empty block.
    EXPECT_THROW(scheduler->GetAdBlock(5, Wednesday8()), EMessage);
}

TEST_F(DBAdvertisingScriptPluginTest, ADatabaseThatIsNoLibraryConnectionIsRefused)
{
    TFakeDatabaseList others;
    // The ID equals that of the container's database, so the lookup finds an entry and the refusal
    // is about its type. An unknown ID would give a different message.
    others.Add(MakeInstanceObject<TStubDatabase>(&fInstance, QStringLiteral("{DB}")));
    fInstance.SetDatabases(&others);
    const TRef<IPlaylist> playlist = StalePlaylist();
    try {
        UpdatePlaylistAdvertising(&fInstance, playlist.Get(), nullptr);
        // Reached only if no exception came, which makes a silent acceptance fail the test. The
        // catch then checks the exact message, and the content is compared afterwards to show that
        // nothing was touched.
        ADD_FAILURE();
    } catch (const EMessage& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Invalid database type"));
    }
    EXPECT_EQ(ContainerTitles(*playlist), QStringList{"old"});
}
