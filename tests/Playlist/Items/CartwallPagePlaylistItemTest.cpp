/*
 * Checks the playlist item that stands for a cartwall page: its defaults, its file name through
 * XML and its creation by the item factory. Items are made by class name or by the factory
 * function, then queried for the page interface to reach the file name.
 */
#include "Playlist/Items/CartwallPagePlaylistItem.h"

#include "Classes/Objects/FactoryIntf.h"
#include "Playlist/PlaylistItemTestSupport.h"

#include <gtest/gtest.h>

namespace {

// A new fixture, and with it a new environment, is made for each test.
class CartwallPagePlaylistItemTest : public ::testing::Test
{
protected:
    TItemTestEnvironment fEnvironment;
};

} // namespace

TEST_F(CartwallPagePlaylistItemTest, NewItemIsAPageWithoutAudio)
{
    const TRef<IPlaylistItem> item = fEnvironment.Create(QStringLiteral("CartwallPage"));
    const TRef<ICartwallPagePlaylistItem> page = QueryForced<ICartwallPagePlaylistItem>(item);
    EXPECT_EQ(item->GetTitle(), QStringLiteral("Cartwall Page"));
    EXPECT_EQ(item->GetSummary(), QStringLiteral("Cartwall Page (Cartwall Page)"));
    EXPECT_EQ(item->GetItemType(), pitCartwallPage);
    // The capabilities are an empty set, in line with the item being neither playable nor cueable.
    EXPECT_EQ(item->GetCapabilities(), TPlaylistItemCapabilities());
    EXPECT_FALSE(item->IsPlayable());
    EXPECT_FALSE(item->IsCueable());
    EXPECT_EQ(page->GetFilename(), QString());
    EXPECT_TRUE(Supports<IAddablePlaylistItem>(item.Get()));
    EXPECT_TRUE(Supports<IDBAddablePlaylistItem>(item.Get()));
    // An empty file name is not written.
    EXPECT_FALSE(item->GetXML(false).contains(QStringLiteral("Filename")));
}

TEST_F(CartwallPagePlaylistItemTest, FileNameIsStoredAndReadBack)
{
    const TRef<IPlaylistItem> item = fEnvironment.Create(QStringLiteral("CartwallPage"));
    // The ampersand and angle brackets must be escaped in XML, so a name written raw would not
    // survive the round trip.
    QueryForced<ICartwallPagePlaylistItem>(item)->SetFilename(QStringLiteral("/pages/Jingles & <Idents>.kcp"));
    const TRef<IPlaylistItem> loaded = fEnvironment.FromXML(item->GetXML(false));
    EXPECT_EQ(QueryForced<ICartwallPagePlaylistItem>(loaded)->GetFilename(),
              QStringLiteral("/pages/Jingles & <Idents>.kcp"));
    EXPECT_EQ(loaded->GetItemType(), pitCartwallPage);
}

TEST_F(CartwallPagePlaylistItemTest, FactoryMakesItForAPageFileWithItsTitle)
{
    // The title passed here must replace the default title Cartwall Page.
    const TRef<IPlaylistItem> item = FakeItemFactoryConstructors().CartwallPagePlaylistItem(
        &fEnvironment.Instance(), QStringLiteral("/pages/a.kcp"), QStringLiteral("Morning"));
    EXPECT_EQ(item->GetTitle(), QStringLiteral("Morning"));
    EXPECT_EQ(QueryForced<ICartwallPagePlaylistItem>(item)->GetFilename(), QStringLiteral("/pages/a.kcp"));
}
