/*
 * Exercises a playlist that keeps the newest items on top and drops the oldest from the end once a
 * maximum count is passed. Apart from the last test, bins are built on the fixture's instance,
 * filled from temporary lists and judged by titles, durations and update state. The maximum is
 * read from the configuration while the bin is constructed, so a test that configures one has to
 * do so before it calls NewBin. The last test instead lets a TInstanceData create its own bin
 * through a service function.
 */
#include "Playlist/Playlists/RecycleBinPlaylist.h"

#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/Instance/InstanceData.h"
#include "Playlist/PlaylistTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

namespace {

constexpr double cItemDuration = 60.0;

class RecycleBinPlaylistTest : public testing::Test
{
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without its
    // configuration folder.
    void SetUp() override { ASSERT_TRUE(fConfigDir.isValid()); }

    // As the instance makes it: not owning its items.
    TRef<TRecycleBinPlaylist> NewBin()
    {
        return MakeInstanceObject<TRecycleBinPlaylist>(&fEnvironment.Instance(), false);
    }

    // What a playback control hands over: items titled iPrefix0, iPrefix1,
    // ... with their metadata, in a list of their own.
    TRef<TTemporaryPlaylist> NewItems(const QString& iPrefix, int iCount)
    {
        const TRef<TTemporaryPlaylist> items = MakeInstanceObject<TTemporaryPlaylist>(&fEnvironment.Instance(), false);
        items->BeginUpdate();
        for (int index = 0; index < iCount; ++index)
            items->Add(fEnvironment.NewItem(iPrefix + QString::number(index), cItemDuration).Get());
        items->EndUpdate();
        return items;
    }

    // Has to run before NewBin to have an effect on that bin. The returned reference lets a test
    // rewrite the value later in the same configuration object.
    TRef<TIniFileConfiguration> UseConfiguredMaxSize(qint32 iValue)
    {
        const TRef<TIniFileConfiguration> config = MakeRef<TIniFileConfiguration>(fConfigDir.path());
        WriteMaxSize(*config, iValue);
        fEnvironment.Instance().SetConfig(config.Get());
        return config;
    }

    static void WriteMaxSize(TIniFileConfiguration& iConfig, qint32 iValue)
    {
        iConfig.WriteInteger(QStringLiteral("Kestrova"), QStringLiteral("Options"), QStringLiteral("RecycleBinSize"),
                             iValue);
    }

    QTemporaryDir fConfigDir;
    TPlaylistTestEnvironment fEnvironment;
};

TEST_F(RecycleBinPlaylistTest, NewItemsGoOnTopAndTheOldestFallOff)
{
    const TRef<TRecycleBinPlaylist> bin = NewBin();
    EXPECT_EQ(bin->GetMaxSize(), 100);
    bin->Append(NewItems(QStringLiteral("old"), 95).Get(), true);
    ASSERT_EQ(bin->GetCount(), 95);
    // Taken after the bin is filled, so that the comparison below counts the insertion alone.
    const qint32 stateBefore = bin->GetUpdateState();

    const TRef<TTemporaryPlaylist> removed = NewItems(QStringLiteral("new"), 10);
    // The state is set on the source list's metadata; finding it in the bin later shows that the
    // metadata travels with the item.
    removed->GetMetadata(0)->SetState(pisPlayed);
    // 95 old items and 10 new ones make 105, so the last five, old90 to old94, have to go.
    bin->InsertList(0, removed.Get(), true);

    const QStringList titles = TitlesOf(*bin);
    ASSERT_EQ(titles.size(), 100);
    EXPECT_EQ(titles.first(), QStringLiteral("new0"));
    EXPECT_EQ(titles[9], QStringLiteral("new9"));
    EXPECT_EQ(titles[10], QStringLiteral("old0"));
    EXPECT_EQ(titles.last(), QStringLiteral("old89"));
    EXPECT_EQ(bin->GetMetadata(0)->GetState(), pisPlayed);
    // The insertion and the trimming were one change, and the times are
    // those of the items kept.
    EXPECT_EQ(bin->GetUpdateState(), stateBefore + 1);
    EXPECT_DOUBLE_EQ(bin->GetDuration(), 100 * cItemDuration);
}

TEST_F(RecycleBinPlaylistTest, NoMaximumKeepsEverything)
{
    // Zero and negative values both mean no limit. 150 items exceed the default of 100, so a bin
    // that fell back to the default would fail here.
    for (const qint32 maxSize : {0, -5}) {
        SCOPED_TRACE(maxSize);
        const TRef<TRecycleBinPlaylist> bin = NewBin();
        bin->SetMaxSize(maxSize);
        bin->Append(NewItems(QStringLiteral("i"), 150).Get(), true);
        EXPECT_EQ(bin->GetCount(), 150);
    }
}

TEST_F(RecycleBinPlaylistTest, LoweringTheMaximumTrimsAtOnce)
{
    const TRef<TRecycleBinPlaylist> bin = NewBin();
    bin->Append(NewItems(QStringLiteral("i"), 100).Get(), true);
    // Trimming keeps the front of the list: of i0 to i99 the items i0 to i19 stay.
    bin->SetMaxSize(20);
    const QStringList titles = TitlesOf(*bin);
    ASSERT_EQ(titles.size(), 20);
    EXPECT_EQ(titles.last(), QStringLiteral("i19"));
    EXPECT_DOUBLE_EQ(bin->GetDuration(), 20 * cItemDuration);

    const qint32 state = bin->GetUpdateState();
    // Setting the value it already has must not count as a change.
    bin->SetMaxSize(20);
    EXPECT_EQ(bin->GetUpdateState(), state);
}

TEST_F(RecycleBinPlaylistTest, TheConfiguredMaximumIsReadWhenTheBinIsCreated)
{
    const TRef<TIniFileConfiguration> config = UseConfiguredMaxSize(3);
    const TRef<TRecycleBinPlaylist> bin = NewBin();
    // The existing bin keeps its 3, while a bin created after this write reads 7 from the same
    // configuration.
    WriteMaxSize(*config, 7);
    EXPECT_EQ(bin->GetMaxSize(), 3);
    EXPECT_EQ(NewBin()->GetMaxSize(), 7);
    // With the configuration gone the bin still cuts five items to three, so the limit is held by
    // the bin itself.
    fEnvironment.Instance().SetConfig(nullptr);

    bin->Append(NewItems(QStringLiteral("i"), 5).Get(), true);
    EXPECT_EQ(TitlesOf(*bin), (QStringList{QStringLiteral("i0"), QStringLiteral("i1"), QStringLiteral("i2")}));
}

// The instance has a bin only when the program gives it the constructor.
TEST_F(RecycleBinPlaylistTest, TheInstanceMakesItsBinThroughItsServices)
{
    RegisterInstanceEnumerations();
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // The instance is told only its root folder and finds the configuration in the folder "config"
    // below it.
    ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("config")));
    const TRef<TIniFileConfiguration> config = MakeRef<TIniFileConfiguration>(root.path() + "/config");
    WriteMaxSize(*config, 2);
    // Writes the value to disk, because the instances below are not handed this configuration
    // object.
    config->Flush();
    TInstanceSettings settings;
    settings.RootFolder = root.path();

    TInstanceServices services;
    const TRef<TInstanceData> withoutBin = MakeRef<TInstanceData>(settings, services);
    EXPECT_EQ(withoutBin->GetRecycleBin(), nullptr);
    withoutBin->Finalize();

    services.RecycleBin = [](IInstanceData* iInstance) -> TRef<IRecycleBinPlaylist> {
        return MakeInstanceObject<TRecycleBinPlaylist>(iInstance, false);
    };
    const TRef<TInstanceData> instance = MakeRef<TInstanceData>(settings, services);
    IRecycleBinPlaylist* bin = instance->GetRecycleBin();
    ASSERT_NE(bin, nullptr);
    EXPECT_EQ(bin->GetMaxSize(), 2);
    EXPECT_EQ(bin->GetCount(), 0);
    // Finalizing gives up the bin, so the raw pointer taken above is not to be used after this.
    instance->Finalize();
    EXPECT_EQ(instance->GetRecycleBin(), nullptr);
}

} // namespace
