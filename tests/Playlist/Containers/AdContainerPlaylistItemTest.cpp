/*
 * Tests the two advertising containers, plain and regional, mainly through the interface they
 * share for the advertising address. Most checks run over both kinds in a loop, with the class ID
 * in the trace to tell which one failed. The address is followed through its setters, the XML
 * attributes and the persistent object, each time into a second item made by the factory. Change
 * messages are checked with a recorder that observes the item.
 */
#include "Playlist/Containers/AdContainerPlaylistItem.h"

#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/ObjectTestSupport.h"
#include "Foundation/DateTimeTools.h"
#include "Foundation/SXMLDocument.h"
#include "Playlist/ContainerTestSupport.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// The attribute names of the item's element, sorted.
QStringList AttributesOf(const IPlaylistItem& iItem)
{
    // Cuts the text down to the start tag of the item, so attributes of nested elements are not
    // picked up. For example, <PlaylistItem Class="AdContainer" AdBlock="3"> gives AdBlock and
    // Class. Sorting makes the result independent of the order in which they are written.
    QStringList result;
    static const QRegularExpression attribute(QStringLiteral(" (\\w+)=\""));
    const QString xml = iItem.GetXML(false);
    const QString element = xml.mid(xml.indexOf(QStringLiteral("<PlaylistItem")));
    const QString start = element.left(element.indexOf(u'>'));
    for (const QRegularExpressionMatch& match : attribute.globalMatch(start))
        result.append(match.captured(1));
    result.sort();
    return result;
}

} // namespace

class AdContainerPlaylistItemTest : public testing::Test
{
protected:
    // Makes fresh items on each call, so a test cannot change what another loop sees. The two
    // factory methods return different interfaces, hence the query for the common one.
    QList<TRef<IAdContainer>> BothKinds()
    {
        return {QueryForced<IAdContainer>(fEnvironment.Factory().CreateAdContainerPlaylistItem()),
                QueryForced<IAdContainer>(fEnvironment.Factory().CreateAdRegionContainerPlaylistItem())};
    }

    TContainerTestEnvironment fEnvironment;
};

TEST_F(AdContainerPlaylistItemTest, ANewContainerIsAFailsafeAdvertisingItemWithoutAddress)
{
    for (const TRef<IAdContainer>& ad : BothKinds()) {
        const TRef<IPlaylistItem> item = QueryForced<IPlaylistItem>(ad);
        SCOPED_TRACE(item->GetObjectClassID().toStdString());
        EXPECT_EQ(item->GetTitle(), QStringLiteral("Advertising"));
        EXPECT_EQ(item->GetItemType(), pitAdvertising);
        EXPECT_TRUE(item->GetOptions().Contains(pioFailsafeContainerPlayback));
        // Title, options and address still have their defaults here, and defaults are not written,
        // which leaves the class.
        EXPECT_EQ(AttributesOf(*item), QStringList({"Class"}));
    }
    const TRef<IAdRegionContainerPlaylistItem> regional = fEnvironment.Factory().CreateAdRegionContainerPlaylistItem();
    EXPECT_EQ(regional->GetObjectClassID(), QStringLiteral("AdRegionContainer"));
    EXPECT_EQ(regional->GetAutoFillMethod(), afmSilence);
    EXPECT_EQ(fEnvironment.Factory().CreateAdContainerPlaylistItem()->GetObjectClassID(), QStringLiteral("AdContainer"));
}

TEST_F(AdContainerPlaylistItemTest, TheAddressIsStoredAsAttributesAndReadBack)
{
    for (const TRef<IAdContainer>& ad : BothKinds()) {
        const TRef<IPlaylistItem> item = QueryForced<IPlaylistItem>(ad);
        SCOPED_TRACE(item->GetObjectClassID().toStdString());
        ad->SetAdDatabase(QStringLiteral("{DB-1}"));
        ad->SetAdBlock(3);
        EXPECT_EQ(AttributesOf(*item), QStringList({"AdBlock", "AdDatabase", "Class"}));

        const TRef<IAdContainer> back =
            QueryForced<IAdContainer>(fEnvironment.Factory().CreatePlaylistItemFromXMLString(item->GetXML(false)));
        EXPECT_EQ(back->GetAdDatabase(), QStringLiteral("{DB-1}"));
        EXPECT_EQ(back->GetAdBlock(), 3);
        // Station and slot were not set before saving, so this covers attributes that are absent:
        // they read back as an empty text and 0.
        EXPECT_TRUE(back->GetAdStation().isEmpty());
        EXPECT_EQ(back->GetAdSlot().Value(), 0.0);

        ad->SetAdStation(QStringLiteral("North"));
        ad->SetAdSlot(TDateTime(46000.5));
        // The second round goes through the persistent object instead of XML, now with station and
        // slot set. The saved object is a temporary, which lives until the end of this statement
        // and so through the whole load.
        const TRef<IAdContainer> json = QueryForced<IAdContainer>(
            fEnvironment.Factory().CreatePlaylistItemFromPersistentObject(item->Save(0).Get()));
        EXPECT_EQ(json->GetAdStation(), QStringLiteral("North"));
        EXPECT_EQ(json->GetAdSlot().Value(), 46000.5);
    }
    const TRef<IAdContainerPlaylistItem> plain = fEnvironment.Factory().CreateAdContainerPlaylistItem();
    plain->SetRegionMapping(QStringLiteral("2,2,1"));
    EXPECT_TRUE(plain->GetXML(false).contains(QStringLiteral("RegionMapping=\"2,2,1\"")));
}

TEST_F(AdContainerPlaylistItemTest, SettersCompareAndAnnounceEveryChangeBit)
{
    const TRef<IAdContainerPlaylistItem> ad = fEnvironment.Factory().CreateAdContainerPlaylistItem();
    TPostRecorder recorder(fEnvironment.Instance().Dispatcher());
    ad->AddObserver(recorder.Handle());
    // A new container already has block 0, so setting it again must stay silent.
    ad->SetAdBlock(0);
    EXPECT_TRUE(recorder.Messages().isEmpty());
    ad->SetAdBlock(2);
    ASSERT_EQ(recorder.MessagesOf(MSG_PLAYLISTITEM_CHANGE).size(), 1);
    // The change mask has all 32 bits set, so the message does not say which property changed.
    EXPECT_EQ(recorder.MessagesOf(MSG_PLAYLISTITEM_CHANGE).front().Data.value(0).toUInt(), 0xFFFFFFFFu);
    // The recorder was declared after the item and is destroyed first, so it is taken off the item
    // while both exist.
    ad->RemoveObserver(recorder.Handle());
    // Reached through either interface, the address is the same.
    EXPECT_EQ(QueryForced<IAdContainer>(ad)->GetAdBlock(), ad->GetAdBlock());
}
