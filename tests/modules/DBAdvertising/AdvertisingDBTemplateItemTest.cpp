// The advertising kind of hour-template item and the model of its editor page.

#include "modules/DBAdvertising/AdvertisingDBTemplateItem.h"
#include "modules/DBAdvertising/DBAdvertisingModule.h"

#include "modules/DBAdvertising/AdvertisingTestBase.h"
#include "Classes/Config/EnumerationTables.h"
#include "Classes/Fakes/FakeDBAccessBase.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/Factory.h"
#include "Classes/Objects/FactoryConstructors.h"
#include "Classes/Objects/Module.h"
#include "DB/DatabaseEnumerationTables.h"
#include "DB/Templates/DBTemplate.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/SXMLDocument.h"
#include "Playlist/Items/PlaylistItemClasses.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playlist/Playlists/PlaylistConstructors.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A library whose station "S1" has the advertising configuration it is given.
class TAdConfigDB final : public TFakeDBAccessBase
{
public:
    QString GetConfigValue(const QString&, const QString& iDefault) override { return iDefault; }
    QString GetDatabaseUniqueID() override { return QStringLiteral("{DB}"); }
    QString AddPlaylistItem(IPlaylistItem*, const QString&) override { return QString(); }
    TDBOptions GetOptions() override { return {}; }
    TPlaylistVersionInfo GetPlaylistVersionInfo(const QString&, TDateTime, int) override { return {}; }
    TRef<IPlaylist> GetPlaylist(TDateTime, const QString&, int, TPlaylistVersionInfo&) override { return {}; }
    void SavePlaylist(const QString&, TDateTime, int, IPlaylist*) override {}
    // Answers the configuration only for the pair S1 and AdvertisingConfig. Another station or
    // name gets the caller's own default back, so asking for the wrong key shows up as a page full
    // of default names.
    QString GetStationConfigValue(const QString& iStation, const QString& iName, const QString& iDefault) override
    {
        return iStation == QLatin1String("S1") && iName == QLatin1String("AdvertisingConfig") ? AdConfig : iDefault;
    }

    // Read afresh on each call, so a test can change the text and have the page pick it up at its
    // next PageCreate.
    QString AdConfig;

private:
    // Private, so the object can live only behind a TRef from MakeRef and not on the stack or
    // under a plain delete.
    ~TAdConfigDB() override = default;
};

class AdvertisingDBTemplateItemTest : public TAdvertisingTestBase
{
protected:
    // The base has to run first because it creates fFactory. The template classes are then
    // registered and provided on that factory, without which the tests could not create
    // "Advertising" items by class ID.
    void SetUp() override
    {
        TAdvertisingTestBase::SetUp();
        RegisterDBTemplateClasses(*fFactory);
        // As the advertising module provides it.
        for (const TClass templateClass : AdvertisingTemplateItemClasses())
            ProvideClass(fFactory.get(), templateClass, 0);
    }

    void TearDown() override
    {
        TAdvertisingTestBase::TearDown();
    }

    // Wraps one item element in a DBTemplate document, parses it as an hour and hands out the
    // hour's first item. QueryForced is used because the tests need the advertising interface; the
    // returned reference is the item's own, as the hour is released on return.
    TRef<IAdvertisingDBTemplateItem> Load(const QString& iXML)
    {
        const TRef<IDBTemplate> hour =
            ParseDBTemplateXML(&fInstance, QStringLiteral("<DBTemplate>%1</DBTemplate>").arg(iXML));
        return QueryForced<IAdvertisingDBTemplateItem>(hour->GetItem(0));
    }

};

} // namespace

TEST_F(AdvertisingDBTemplateItemTest, StoresItsBlockWithinTheStationsLimit)
{
    // The module names the class among those it provides.
    bool provided = false;
    // Looks through the class attributes of the module for one that names the template item. The
    // flag is only ever or-ed, so other provided classes and their order do not matter.
    for (const ProvidesClassAttribute* attribute :
         ClassOf<TDBAdvertisingModule>()->Attributes<ProvidesClassAttribute>())
        provided = provided || attribute->FactoryClassType() == ClassOf<TAdvertisingDBTemplateItem>();
    EXPECT_TRUE(provided);

    const TRef<IAdvertisingDBTemplateItem> item = QueryForced<IAdvertisingDBTemplateItem>(
        fFactory->CreateObjectByClassID(IDBTemplateItem::InterfaceID(), QStringLiteral("Advertising")));
    // A new item starts at block 1, and the XML leaves out that default: no Block attribute is
    // written until the number differs, as with 128 below.
    EXPECT_EQ(item->GetBlock(), 1);
    EXPECT_EQ(item->GetXML(false), QStringLiteral("<DBTemplateItem Class=\"Advertising\"/>"));
    EXPECT_EQ(item->GetObjectClassColor(), QStringLiteral("TemplateItemAdvertising"));
    item->SetBlock(128);
    EXPECT_EQ(item->GetXML(false), QStringLiteral("<DBTemplateItem Class=\"Advertising\" Block=\"128\"/>"));
    // The JSON form carries the block as a number with a decimal part, so the expected text has
    // 128.0 where the XML has 128.
    EXPECT_EQ(item->Save(0)->AsJSon(false, false), QStringLiteral("{\"Block\":128.0,\"Class\":\"Advertising\"}"));

    // Loading clamps to 1..128 instead of failing: 0 is raised to 1, 200 is lowered to 128, and 64
    // passes unchanged.
    EXPECT_EQ(Load(QStringLiteral("<DBTemplateItem Class=\"Advertising\" Block=\"0\"/>"))->GetBlock(), 1);
    EXPECT_EQ(Load(QStringLiteral("<DBTemplateItem Class=\"Advertising\" Block=\"200\"/>"))->GetBlock(), 128);
    EXPECT_EQ(Load(QStringLiteral("<DBTemplateItem Class=\"Advertising\" Block=\"64\"/>"))->GetBlock(), 64);
}

TEST_F(AdvertisingDBTemplateItemTest, PageListsEveryBlockAndClampsTheSelection)
{
    const TRef<TAdConfigDB> database = MakeRef<TAdConfigDB>();
    // Two blocks configured, the second without a name.
    database->AdConfig = QStringLiteral("{\"Blocks\":[{\"Name\":\"Morning\"},{}]}");
    TEditDBTemplateData data;
    data.Database = TRef<IDBAccess>(database.Get());
    data.Station = QStringLiteral("S1");
    const TRef<TAdvertisingDBTemplateItemConfigPage> page = MakeRef<TAdvertisingDBTemplateItemConfigPage>(&fInstance);
    page->PageCreate(data);
    // The list covers all 128 bookable blocks although only two are configured. A block without a
    // name, configured or not, is shown under the default name made from its number.
    ASSERT_EQ(page->BlockEntries().size(), 128);
    EXPECT_EQ(page->BlockEntries().at(0), QStringLiteral("1: Morning"));
    EXPECT_EQ(page->BlockEntries().at(1), QStringLiteral("2: Block 2"));
    EXPECT_EQ(page->BlockEntries().at(127), QStringLiteral("128: Block 128"));

    // Block numbers start at 1 and list indexes at 0, so block 5 is index 4. Numbers outside the
    // range go to the nearest end: 0 gives index 0 and 200 gives index 127.
    EXPECT_EQ(page->IndexForBlock(0), 0);
    EXPECT_EQ(page->IndexForBlock(1), 0);
    EXPECT_EQ(page->IndexForBlock(5), 4);
    EXPECT_EQ(page->IndexForBlock(200), 127);

    const TRef<IAdvertisingDBTemplateItem> item = QueryForced<IAdvertisingDBTemplateItem>(
        fFactory->CreateObjectByClassID(IDBTemplateItem::InterfaceID(), QStringLiteral("Advertising")));
    item->SetBlock(200);
    page->PageLoad(item.Get());
    EXPECT_EQ(page->SelectedIndex(), 127);
    // Saving goes the other way: index 9 has to come back as block 10. A missing plus one would
    // show here.
    page->SetSelectedIndex(9);
    page->PageSave(item.Get());
    EXPECT_EQ(item->GetBlock(), 10);

    // A broken configuration gives the defaults; the list still has 128 blocks.
    database->AdConfig = QStringLiteral("{broken");
    // PageCreate has to replace the earlier list, not add to it: the size stays 128 and entry 0
    // loses the name "Morning".
    page->PageCreate(data);
    EXPECT_EQ(page->BlockEntries().size(), 128);
    EXPECT_EQ(page->BlockEntries().at(0), QStringLiteral("1: Block 1"));
}
