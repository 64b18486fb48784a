/*
 * Checks how a news container turns its content and its role items (opener, music bed, bumpers,
 * closer) into one timed layout. The tests fill the content through NewNews, set roles with
 * SetItem, and compare the layout from LayoutOf as short "title@offset" texts made by EntriesOf.
 * Cue points on the items decide where the roles and the content start. The last tests save, load
 * and clone the container and check which roles come back.
 */
#include "Playlist/Containers/NewsContainerPlaylistItem.h"

#include "Foundation/PersistentStorage.h"
#include "Foundation/SXMLDocument.h"
#include "Playlist/ContainerTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

class NewsContainerPlaylistItemTest : public testing::Test
{
protected:
    NewsContainerPlaylistItemTest()
    {
        // Registered for the whole fixture, ahead of the tests that save, load and clone.
        ProvideClass(&fEnvironment.Factory(), ClassOf<TNewsContainerPlaylistItem>(), 0);
    }

    // Takes raw pointers, mostly from temporary references made in the call itself. Those
    // temporaries last until the caller's full expression ends, so the pointers hold while the
    // loop adds the items.
    TRef<TNewsContainerPlaylistItem> NewNews(std::initializer_list<IPlaylistItem*> iContent)
    {
        const TRef<TNewsContainerPlaylistItem> news = MakeInstanceObject<TNewsContainerPlaylistItem>(&fEnvironment.Instance());
        for (IPlaylistItem* item : iContent)
            news->GetContent()->Add(item);
        return news;
    }

    TRef<TSourceTestItem> Item(const QString& iTitle, double iDuration)
    {
        return fEnvironment.NewSourceItem(iTitle, iDuration);
    }

    // The error count is dropped here, so a test that cares about it has to call GetMultiPlaylist
    // itself.
    static TRef<IMultiPlaylist> LayoutOf(INewsContainerPlaylistItem& iNews, IPlaylist* iBlacklist = nullptr)
    {
        int errors = 0;
        return iNews.GetMultiPlaylist(iBlacklist, errors);
    }

    // "title@offset" per entry.
    static QStringList EntriesOf(const IMultiPlaylist& iLayout)
    {
        QStringList result;
        for (int index = 0; index < iLayout.GetCount(); ++index) {
            // The number is written in its shortest form, so 60.0 gives "60" and -1.5 gives
            // "-1.5". Expected texts have to be written the same way.
            result.append(QStringLiteral("%1@%2").arg(iLayout.GetItem(index)->GetTitle()).arg(
                iLayout.GetMultiPlaylistMetadata(index)->GetOffset()));
        }
        return result;
    }

    // Returns the first entry with the title, or an empty reference if there is none. A bumper can
    // occur several times in a layout, and only its first place would be found.
    static TRef<IPlaylistItem> EntryTitled(const IMultiPlaylist& iLayout, const QString& iTitle)
    {
        for (int index = 0; index < iLayout.GetCount(); ++index) {
            if (iLayout.GetItem(index)->GetTitle() == iTitle)
                return iLayout.GetItem(index);
        }
        return {};
    }

    TContainerTestEnvironment fEnvironment;
};

TEST_F(NewsContainerPlaylistItemTest, ANewItemIsNewsWithoutContent)
{
    const TRef<TNewsContainerPlaylistItem> news = NewNews({});
    EXPECT_EQ(news->GetTitle(), QStringLiteral("News"));
    EXPECT_EQ(news->GetItemType(), pitNews);
    EXPECT_EQ(news->GetSummary(), QStringLiteral("News Container (News)"));
    EXPECT_TRUE(news->IsContentEmpty(false));
    EXPECT_THROW(news->BuildSource(apOnAir), EContainerIsEmpty);
    // Role items do not count as content.
    news->SetItem(ncirOpener, Item(QStringLiteral("Opener"), 5.0).Get());
    EXPECT_TRUE(news->IsContentEmpty(false));
}

TEST_F(NewsContainerPlaylistItemTest, BumpersGoBetweenContentItemsOnly)
{
    const TRef<TNewsContainerPlaylistItem> news =
        NewNews({Item("A", 60.0).Get(), Item("B", 60.0).Get(), Item("C", 60.0).Get()});
    // One bumper item serves both gaps. A ends at 60, the bumper runs to 65, B to 125, the second
    // bumper to 130 and C to 190. Nothing is put before A or after C, which gives 3 * 60 + 2 * 5 =
    // 190.
    news->SetItem(ncirBumper, Item(QStringLiteral("Bump"), 5.0).Get());
    EXPECT_EQ(EntriesOf(*LayoutOf(*news)), (QStringList{"A@0", "Bump@60", "B@65", "Bump@125", "C@130"}));
    // Content changes reach the item on its queue.
    EXPECT_TRUE(WaitUntil([&] { return news->GetDuration() == 190.0; })) << news->GetDuration();
}

TEST_F(NewsContainerPlaylistItemTest, AContainerInTheContentGetsTheContainerBumperBetweenItsItems)
{
    // The inner container is not an entry of its own: its items X and Y are laid out directly. The
    // 2 s sting goes into the gap between them and moves Y from 20 to 22.
    const TRef<IContainerPlaylistItem> container = fEnvironment.NewContainer({Item("X", 20.0).Get(), Item("Y", 20.0).Get()});
    const TRef<TNewsContainerPlaylistItem> news = NewNews({container.Get()});
    EXPECT_EQ(EntriesOf(*LayoutOf(*news)), (QStringList{"X@0", "Y@20"}));
    news->SetItem(ncirContainerContentBumper, Item(QStringLiteral("Sting"), 2.0).Get());
    EXPECT_EQ(EntriesOf(*LayoutOf(*news)), (QStringList{"X@0", "Sting@20", "Y@22"}));
}

TEST_F(NewsContainerPlaylistItemTest, TheOpenerComesAheadOfTheContentWithItsCueInBeforeTheStart)
{
    const TRef<TNewsContainerPlaylistItem> news = NewNews({Item("A", 60.0).Get()});
    const TRef<TSourceTestItem> opener = Item(QStringLiteral("Opener"), 11.5);
    // The opener is placed at -1.5 so that its cue-in falls on 0. From there it plays 11.5 - 1.5 =
    // 10 s, so A starts at 10 and the closer at 10 + 60 = 70.
    opener->SetCuePosition(ptCueIn, 1.5);
    news->SetItem(ncirOpener, opener.Get());
    news->SetItem(ncirCloser, Item(QStringLiteral("Closer"), 4.0).Get());
    EXPECT_EQ(EntriesOf(*LayoutOf(*news)), (QStringList{"Opener@-1.5", "A@10", "Closer@70"}));
}

TEST_F(NewsContainerPlaylistItemTest, TheMusicBedRunsUnderTheContentAndFadesWhenItEnds)
{
    const TRef<TNewsContainerPlaylistItem> news = NewNews({Item("A", 30.0).Get(), Item("B", 30.0).Get()});
    const TRef<TSourceTestItem> bed = Item(QStringLiteral("Bed"), 300.0);
    // The cue-in of 2 s puts the bed at -2, so that it is heard from 0 on, together with A.
    bed->SetCuePosition(ptCueIn, 2.0);
    bed->SetCuePosition(ptCueOut, 200.0);
    news->SetItem(ncirMusicBed, bed.Get());

    TRef<IMultiPlaylist> layout = LayoutOf(*news);
    EXPECT_EQ(EntriesOf(*layout), (QStringList{"Bed@-2", "A@0", "B@30"}));
    const TRef<IPlaylistItem> placed = EntryTitled(*layout, QStringLiteral("Bed"));
    // Cue points count in the bed's own time. The content ends at 60 on the time line and the bed
    // started at -2, so the fade begins at 60 + 2 = 62. The cue-out at 200 is cleared in the
    // placed copy, which leaves the fade to end the bed.
    EXPECT_DOUBLE_EQ(placed->GetCuePosition(ptFadeOut), 62.0);
    EXPECT_DOUBLE_EQ(placed->GetCuePosition(ptCueOut), 0.0);
    // The bed itself is not changed by the layout.
    EXPECT_DOUBLE_EQ(bed->GetCuePosition(ptCueOut), 200.0);
    EXPECT_DOUBLE_EQ(bed->GetCuePosition(ptFadeOut), 0.0);

    // With a start-next point the content waits for it.
    bed->SetCuePosition(ptStartNext, 10.0);
    layout = LayoutOf(*news);
    EXPECT_EQ(EntriesOf(*layout), (QStringList{"Bed@-2", "A@8", "B@38"}));
    EXPECT_DOUBLE_EQ(EntryTitled(*layout, QStringLiteral("Bed"))->GetCuePosition(ptFadeOut), 70.0);
}

TEST_F(NewsContainerPlaylistItemTest, ContentTransitionsAndBlacklistedRolesAreLeftOut)
{
    const TRef<TSourceTestItem> first = Item("A", 60.0);
    // Either point would bring B forward if it were heeded, to 20 or to 30. B is expected at 60,
    // after the full length of A, and the item itself must keep its points.
    first->SetCuePosition(ptStartNext, 20.0);
    first->SetCuePosition(ptCueOut, 30.0);
    const TRef<TNewsContainerPlaylistItem> news = NewNews({first.Get(), Item("B", 60.0).Get()});
    const TRef<TSourceTestItem> closer = Item(QStringLiteral("Closer"), 4.0);
    news->SetItem(ncirCloser, closer.Get());
    EXPECT_EQ(EntriesOf(*LayoutOf(*news)), (QStringList{"A@0", "B@60", "Closer@120"}));
    EXPECT_DOUBLE_EQ(first->GetCuePosition(ptStartNext), 20.0);

    const TRef<IPlaylist> blacklist = fEnvironment.Factory().CreateTemporaryPlaylist();
    // The blacklist holds the very item that was set as closer. Leaving out the role does not move
    // the content.
    blacklist->Add(closer.Get());
    EXPECT_EQ(EntriesOf(*LayoutOf(*news, blacklist.Get())), (QStringList{"A@0", "B@60"}));
}

TEST_F(NewsContainerPlaylistItemTest, RoleItemsSurviveXMLJSONAndClone)
{
    const TRef<TNewsContainerPlaylistItem> empty = NewNews({});
    // An empty container still writes its list of roles. Both spellings of an empty element are
    // accepted, as they mean the same in XML.
    EXPECT_TRUE(empty->GetXML(false).contains(QStringLiteral("<Items/>")) ||
                empty->GetXML(false).contains(QStringLiteral("<Items></Items>")))
        << empty->GetXML(false).toStdString();
    TRef<IPersistentArray> array;
    // ASSERT is needed because the next check uses the array that this call fills in.
    ASSERT_TRUE(empty->Save(0)->FindArray(QStringLiteral("Items"), array));
    EXPECT_EQ(array->GetCount(), 0);

    const TRef<TNewsContainerPlaylistItem> news = NewNews({Item("A", 60.0).Get()});
    news->SetItem(ncirMusicBed, Item(QStringLiteral("Bed"), 100.0).Get());
    news->SetItem(ncirCloser, Item(QStringLiteral("Closer"), 4.0).Get());

    const TRef<TNewsContainerPlaylistItem> fromXML = NewNews({});
    fromXML->LoadFromXML(news->GetXMLDoc()->GetDocumentElement().Get());
    const TRef<TNewsContainerPlaylistItem> fromJSON = NewNews({});
    fromJSON->Load(news->Save(0).Get());
    const TRef<INewsContainerPlaylistItem> clone = QueryForced<INewsContainerPlaylistItem>(news->Clone());
    // A braced list in a range-for needs a single element type, hence the casts. The three copies
    // must pass the same checks: equal titles, role items that are objects of their own, and an
    // opener that stays unset.
    for (INewsContainerPlaylistItem* copy :
         {static_cast<INewsContainerPlaylistItem*>(fromXML.Get()), static_cast<INewsContainerPlaylistItem*>(fromJSON.Get()),
          clone.Get()}) {
        EXPECT_EQ(TitlesOf(*copy->GetContent()), QStringList{"A"});
        ASSERT_TRUE(copy->GetItem(ncirMusicBed));
        EXPECT_EQ(copy->GetItem(ncirMusicBed)->GetTitle(), QStringLiteral("Bed"));
        EXPECT_NE(copy->GetItem(ncirMusicBed).Get(), news->GetItem(ncirMusicBed).Get());
        EXPECT_EQ(copy->GetItem(ncirCloser)->GetTitle(), QStringLiteral("Closer"));
        EXPECT_FALSE(copy->GetItem(ncirOpener));
    }
}

TEST_F(NewsContainerPlaylistItemTest, UnknownRoleKeysAreSkippedWhenLoading)
{
    const TRef<TNewsContainerPlaylistItem> news = NewNews({});
    news->SetItem(ncirBumper, Item(QStringLiteral("Bump"), 5.0).Get());
    const TRef<IPersistentObject> stored = news->Save(0);
    TRef<IPersistentArray> items;
    ASSERT_TRUE(stored->FindArray(QStringLiteral("Items"), items));
    // The bumper's entry gets a role key that names no role. The entry added after it has a known
    // key but no item data. Loading must get past both without failing and leave the roles unset.
    items->GetItem(0)->AsObject()->SetString(QStringLiteral("Role"), QStringLiteral("Sweeper"));
    items->AddObject()->SetString(QStringLiteral("Role"), QStringLiteral("Opener"));

    const TRef<TNewsContainerPlaylistItem> loaded = NewNews({});
    loaded->Load(stored.Get());
    for (const TNewsContainerItemRole role : {ncirOpener, ncirMusicBed, ncirBumper, ncirContainerContentBumper, ncirCloser})
        EXPECT_FALSE(loaded->GetItem(role)) << NewsContainerItemRoleKey(role).toStdString();
}

} // namespace
