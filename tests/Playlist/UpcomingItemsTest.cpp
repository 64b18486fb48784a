/*
 * Checks which items GetUpcomingItems returns for a given item, with fakes standing in for a
 * running playout. The fakes lead from the instance's module list to a playout module, from there
 * to its engine, and from the engine to a playback control that hands back the playlist the test
 * filled. The same kind of call is made before and after the modules are attached, so the
 * difference comes from the playout alone.
 */
#include "Classes/ItemRoutines.h"

#include "Classes/Module.h"
#include "Classes/ModuleList.h"
#include "Playlist/PlaylistTestSupport.h"
#include "Playout/PlayoutEngineIntf.h"

#include <gtest/gtest.h>

namespace {

// A playback control whose next items are a playlist the test fills.
class TFakePlaybackControl final : public TRefCounted, public IPlaybackControl, public IPlayoutEngine
{
public:
    explicit TFakePlaybackControl(TRef<IPlaylist> iNext) : fNext(std::move(iNext)) {}

    // Both arguments are ignored, so leaving out earlier items and unwanted types is up to
    // GetUpcomingItems itself.
    TRef<IPlaylist> GetNextItems(IPlaylistItem*, TPlaylistItemTypes) override { return fNext; }
    int GetPlaybackControlCount() const override { return 1; }
    TRef<IPlaybackControl> GetPlaybackControl(int) const override
    {
        // Engine and control are one object. The cast is needed because a const method hands out a
        // non-const reference to it.
        return TRef<IPlaybackControl>(const_cast<TFakePlaybackControl*>(this));
    }

private:
    ~TFakePlaybackControl() override = default;

    TRef<IPlaylist> fNext;
};

class TFakePlayoutModule final : public TModule, public virtual IPlayoutModule
{
public:
    TFakePlayoutModule(IInstanceData* iInstance, TRef<IPlayoutEngine> iEngine)
        : TModule(iInstance), fEngine(std::move(iEngine))
    {
    }
    TRef<IPlayoutEngine> GetEngine() const override { return fEngine; }

private:
    ~TFakePlayoutModule() override = default;

    TRef<IPlayoutEngine> fEngine;
};

class UpcomingItemsTest : public ::testing::Test
{
protected:
    TRef<TTestTimingItem> NewItem(const QString& iTitle, TPlaylistItemType iType)
    {
        TRef<TTestTimingItem> item = fEnvironment.NewItem(iTitle, 60.0);
        item->SetItemType(iType);
        return item;
    }

    static QStringList Titles(const IPlaylist& iPlaylist)
    {
        QStringList result;
        for (int index = 0; index < iPlaylist.GetCount(); ++index)
            result.append(iPlaylist.GetItem(index)->GetTitle());
        return result;
    }

    TPlaylistTestEnvironment fEnvironment;
};

TEST_F(UpcomingItemsTest, TheItemComesFirstThenTheIncludedTypesAfterItWithTheirStartTimes)
{
    const TRef<TTestTimingItem> current = NewItem(QStringLiteral("Now"), pitMusic);
    const TRef<IPlaylist> next = fEnvironment.Factory().CreatePlaylist();
    // The adding order gives the indexes used below: Before 0, Now 1, Jingle 2, Song 3, News 4.
    for (const TRef<TTestTimingItem>& item :
         {NewItem(QStringLiteral("Before"), pitMusic), current, NewItem(QStringLiteral("Jingle"), pitJingle),
          NewItem(QStringLiteral("Song"), pitMusic), NewItem(QStringLiteral("News"), pitNews)})
        next->Add(item.Get());

    // Without a playout only the item itself.
    EXPECT_EQ(Titles(*GetUpcomingItems(&fEnvironment.Instance(), current.Get(), {pitMusic})), QStringList{"Now"});

    const TRef<TModuleList> modules = MakeRef<TModuleList>();
    modules->Add(MakeInstanceObject<TFakePlayoutModule>(&fEnvironment.Instance(),
                                                        MakeRef<TFakePlaybackControl>(next))
                     .Get());
    fEnvironment.Instance().SetModules(modules.Get());

    // Before is left out because it precedes the item, Jingle because its type is not asked for.
    const TRef<IPlaylist> upcoming = GetUpcomingItems(&fEnvironment.Instance(), current.Get(), {pitMusic, pitNews});
    EXPECT_EQ(Titles(*upcoming), (QStringList{"Now", "Song", "News"}));
    // Result index 1 is Song, which is index 3 in the source list. The start time must be the one
    // from there, not one recalculated in the shorter result.
    EXPECT_EQ(upcoming->GetMetadata(1)->GetStartTime(sttCalculated), next->GetStartTime(3, sttCalculated));
    EXPECT_EQ(upcoming->GetMetadata(2)->GetStartTime(sttCalculated), next->GetStartTime(4, sttCalculated));
    // Before, Now and Jingle take 60 s each, so Song starts at 3 * 60 = 180 s.
    EXPECT_DOUBLE_EQ(DateTimeToSeconds(next->GetStartTime(3, sttCalculated)), 180.0);

    // An item that is not coming up has no upcoming items.
    const TRef<TTestTimingItem> elsewhere = NewItem(QStringLiteral("Elsewhere"), pitMusic);
    EXPECT_EQ(Titles(*GetUpcomingItems(&fEnvironment.Instance(), elsewhere.Get(), {pitMusic})),
              QStringList{"Elsewhere"});
    // The environment outlives this test body, so the list is detached while the local reference
    // still holds it.
    fEnvironment.Instance().SetModules(nullptr);
}

} // namespace
