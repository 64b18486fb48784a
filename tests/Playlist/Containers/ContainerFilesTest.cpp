// Containers in the program's own playlist files.

#include "Playlist/Containers/AdContainerPlaylistItem.h"
#include "Playlist/Containers/ContainerPlaylistItem.h"
#include "Playlist/Items/PlaylistItemClasses.h"
#include "Playlist/PlaylistStorageTestSupport.h"
#include "Playlist/Containers/RegionContainerPlaylistItem.h"

#include <gtest/gtest.h>

namespace {

// Passed to the storage environment as a callback that adjusts its constructor table. It takes
// over just the three container constructors, so the other entries in ioConstructors stay as the
// environment set them and NewItem keeps giving the environment's own items.
void AddContainers(TFactoryConstructors& ioConstructors)
{
    // The real constructors go into a scratch table first. Filling ioConstructors directly would
    // let AddPlaylistItemConstructors replace entries that are meant to stay.
    TFactoryConstructors real;
    AddPlaylistItemConstructors(real);
    ioConstructors.ContainerPlaylistItem = real.ContainerPlaylistItem;
    ioConstructors.RegionContainerPlaylistItem = real.RegionContainerPlaylistItem;
    ioConstructors.AdContainerPlaylistItem = real.AdContainerPlaylistItem;
}

} // namespace

TEST(ContainerFilesTest, PlaylistFilesKeepContainersRegionsAndAddresses)
{
    TPlaylistStorageEnvironment environment(AddContainers);
    IFactory& factory = environment.Factory();
    const TRef<IPlaylist> playlist = factory.CreatePlaylist();

    const TRef<IContainerPlaylistItem> container = factory.CreateContainerPlaylistItem();
    container->GetPlaylist()->Add(environment.NewItem(QStringLiteral("a"), 10.0).Get());
    container->GetPlaylist()->Add(environment.NewItem(QStringLiteral("b"), 20.0).Get());
    const TRef<IRegionContainerPlaylistItem> regions = factory.CreateRegionContainerPlaylistItem();
    // Two region contents get different titles, so a load that mixed up the region numbers would
    // show up when content 2 is read back.
    regions->GetContent(1)->Add(environment.NewItem(QStringLiteral("north"), 10.0).Get());
    regions->GetContent(2)->Add(environment.NewItem(QStringLiteral("south"), 12.0).Get());
    regions->SetFiller(environment.NewItem(QStringLiteral("bed"), 30.0).Get());
    const TRef<IAdContainerPlaylistItem> ads = factory.CreateAdContainerPlaylistItem();
    ads->SetAdBlock(2);
    ads->GetPlaylist()->Add(environment.NewItem(QStringLiteral("spot"), 30.0).Get());
    playlist->Add(container.Get());
    playlist->Add(regions.Get());
    playlist->Add(ads.Get());

    // The same playlist is saved once under each extension and loaded into a fresh playlist, so
    // both files have to give the same result.
    for (const char* name : {"containers.kvp", "containers.kvpj"}) {
        SCOPED_TRACE(name);
        const QString file = environment.Path(QString::fromLatin1(name));
        playlist->SaveToFile(file);
        const TRef<IPlaylist> back = factory.CreatePlaylist();
        back->LoadFromFile(file);
        // An ASSERT, because the checks below index items 0 to 2 and would be meaningless with a
        // shorter list.
        ASSERT_EQ(back->GetCount(), 3);
        EXPECT_EQ(TitlesOf(*QueryForced<IContainerPlaylistItem>(back->GetItem(0))->GetPlaylist()),
                  QStringList({"a", "b"}));
        // The sum of the inner items, 10 + 20.
        EXPECT_EQ(back->GetItem(0)->GetDuration(), 30.0);
        const TRef<IRegionContainerPlaylistItem> regionsBack = QueryForced<IRegionContainerPlaylistItem>(back->GetItem(1));
        EXPECT_EQ(TitlesOf(*regionsBack->GetContent(2)), QStringList({"south"}));
        // Stops here if the filler was lost, as the next line dereferences it.
        ASSERT_TRUE(regionsBack->GetFiller());
        EXPECT_EQ(regionsBack->GetFiller()->GetTitle(), QStringLiteral("bed"));
        const TRef<IAdContainerPlaylistItem> adsBack = QueryForced<IAdContainerPlaylistItem>(back->GetItem(2));
        EXPECT_EQ(adsBack->GetAdBlock(), 2);
        EXPECT_EQ(TitlesOf(*adsBack->GetPlaylist()), QStringList({"spot"}));
    }
}
