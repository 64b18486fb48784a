/*
 * Checks that a hook container turns its inner songs into short excerpts framed by opener,
 * sweepers and closer, and that the automatic variant refreshes its copies only when the items
 * handed in differ. The fixture puts the framing items into the instance's repository and has the
 * factory build the container, which takes copies of the given songs. Reading the layout makes a
 * second set of copies with excerpt cue positions and "[HOOK] " titles, and also fills in the
 * comment. A test that wants framing must call SetRepository before it creates the container.
 */
#include "Playlist/Containers/HookContainerPlaylistItem.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/ObjectTestSupport.h"
#include "Playlist/Items/CommandPlaylistItem.h"
#include "Playlist/ContainerTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

} // namespace

class HookContainerPlaylistItemTest : public testing::Test
{
protected:
    // Runs before fEnvironment is destroyed, so the instance lets go of the framing items while
    // the environment is still whole.
    void TearDown() override
    {
        for (TRepositoryItem item : {riHookOpener, riHookSweeper, riHookCloser})
            fEnvironment.Instance().SetRepositoryItem(item, {});
    }

    TRef<TSourceTestItem> Song(const QString& iTitle)
    {
        // At 200 seconds the song is long enough for the default excerpt, which ends at 71. The
        // music type is set so that the reset to pitUnknown in the layout can be seen.
        const TRef<TSourceTestItem> song = fEnvironment.NewSourceItem(iTitle, 200.0);
        song->SetItemType(pitMusic);
        return song;
    }
    void SetRepository(bool iWithSweeper)
    {
        fEnvironment.Instance().SetRepositoryItem(riHookOpener, fEnvironment.NewSourceItem(QStringLiteral("opener"), 5.0));
        fEnvironment.Instance().SetRepositoryItem(
            riHookSweeper, iWithSweeper ? fEnvironment.NewSourceItem(QStringLiteral("sweeper"), 3.0) : TRef<TSourceTestItem>());
        // Opener and closer are set in either case; only the sweeper is optional, and an empty
        // reference stands for having none.
        fEnvironment.Instance().SetRepositoryItem(riHookCloser, fEnvironment.NewSourceItem(QStringLiteral("closer"), 4.0));
    }
    TRef<IContainerPlaylistItem> HookContainerOf(const QList<TRef<TSourceTestItem>>& iItems)
    {
        const TRef<IPlaylist> items = fEnvironment.Factory().CreatePlaylist();
        for (const TRef<TSourceTestItem>& item : iItems)
            items->Add(item.Get());
        return fEnvironment.Factory().CreateHookContainer(items.Get());
    }

    TContainerTestEnvironment fEnvironment;
};

TEST_F(HookContainerPlaylistItemTest, HooksPlayBetweenOpenerSweepersAndCloserInEitherOrder)
{
    const QList<TRef<TSourceTestItem>> songs = {Song(QStringLiteral("1")), Song(QStringLiteral("2")),
                                                Song(QStringLiteral("3"))};
    SetRepository(true);
    const TRef<IContainerPlaylistItem> withSweeper = HookContainerOf(songs);
    // Changes the repository after the first container exists. That container still shows its
    // sweepers below, so the framing is taken when a container is created, not when its layout is
    // read.
    SetRepository(false);
    const TRef<IContainerPlaylistItem> withoutSweeper = HookContainerOf(songs);

    EXPECT_EQ(withSweeper->GetObjectClassID(), QStringLiteral("HookContainer"));
    EXPECT_EQ(withSweeper->GetTitle(), QStringLiteral("Hook Container"));
    EXPECT_EQ(withSweeper->GetInnerFadeDuration(), 1.0);
    EXPECT_TRUE(withSweeper->GetOptions().Contains(pioNoLogging));
    EXPECT_TRUE(Supports<IHookContainerPlaylistItem>(withSweeper));
    // The inner playlist holds copies of the items handed to the factory.
    EXPECT_NE(withSweeper->GetPlaylist()->GetItem(0).Get(), static_cast<IPlaylistItem*>(songs[0].Get()));

    // Sweepers stand only between two hooks, not next to the opener or closer: three hooks need
    // two sweepers, which makes seven entries.
    EXPECT_EQ(TitlesOf(*withSweeper->GetCachedMultiPlaylist()),
              QStringList({"opener", "[HOOK] 1", "sweeper", "[HOOK] 2", "sweeper", "[HOOK] 3", "closer"}));
    EXPECT_EQ(TitlesOf(*withoutSweeper->GetCachedMultiPlaylist()),
              QStringList({"opener", "[HOOK] 1", "[HOOK] 2", "[HOOK] 3", "closer"}));
    // Nobody has set this comment: laying out the content wrote it, with the plain titles in
    // playing order and a line break after each.
    EXPECT_EQ(withSweeper->GetComment(), QStringLiteral("1\r\n2\r\n3\r\n"));
    // The layout holds copies, never the inner items.
    EXPECT_FALSE(withSweeper->GetCachedMultiPlaylist()->Contains(withSweeper->GetPlaylist()->GetItem(0).Get()));

    fEnvironment.Instance().SetOptions({goReverseHookContainers});
    int errors = 0;
    // GetMultiPlaylist works the layout out again, so the option just switched on takes effect for
    // a container that already exists. Only the hooks and the comment are reversed; opener and
    // closer keep their places.
    EXPECT_EQ(TitlesOf(*withSweeper->GetMultiPlaylist(nullptr, errors)),
              QStringList({"opener", "[HOOK] 3", "sweeper", "[HOOK] 2", "sweeper", "[HOOK] 1", "closer"}));
    EXPECT_EQ(withSweeper->GetComment(), QStringLiteral("3\r\n2\r\n1\r\n"));
    EXPECT_EQ(errors, 0);
}

TEST_F(HookContainerPlaylistItemTest, TheHookPositionsComeFromTheItemOrTheDefaults)
{
    struct TCase
    {
        const char* Name;
        // Zero means that the position is not set on the song.
        double HookIn, HookFade, HookOut;
        double CueIn, FadeOut, CueOut, FadeIn;
    };
    // The hook starts at hook-in, or at 60 without one, and then the other two positions are
    // ignored too, as the sixth row shows. A missing fade is one second before a given hook-out
    // (45 gives 44), otherwise ten seconds after the start (30 gives 40). A missing hook-out is
    // one second after the fade (42 gives 43). The fade-in lies half a second before the start but
    // not below 0: 0.2 - 0.5 becomes 0.
    const TCase cases[] = {
        {"no hook positions", 0, 0, 0, 60, 70, 71, 59.5},
        {"hook-in alone", 30, 0, 0, 30, 40, 41, 29.5},
        {"hook-in and hook-out", 30, 0, 45, 30, 44, 45, 29.5},
        {"hook-in and hook fade", 30, 42, 0, 30, 42, 43, 29.5},
        {"all three", 30, 42, 47, 30, 42, 47, 29.5},
        {"no hook-in", 0, 42, 45, 60, 70, 71, 59.5},
        // The fade-in would lie before the start of the file.
        {"hook-in near the start", 0.2, 0, 0, 0.2, 10.2, 11.2, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TRef<TSourceTestItem> song = Song(QStringLiteral("Song"));
        song->SetCuePosition(ptHookIn, c.HookIn);
        song->SetCuePosition(ptHookFade, c.HookFade);
        song->SetCuePosition(ptHookOut, c.HookOut);
        // Database, ID and padding are given values here because the checks below expect them to
        // be empty in the hook; with defaults those checks would prove nothing.
        song->SetDatabase(QStringLiteral("db"));
        song->SetDatabaseID(QStringLiteral("42"));
        song->SetPadding(1.5);
        const TRef<IContainerPlaylistItem> container = HookContainerOf({song});
        const TRef<IMultiPlaylist> layout = container->GetCachedMultiPlaylist();
        // No repository items are set in this test, so the hook is the only entry and sits at
        // index 0.
        ASSERT_EQ(layout->GetCount(), 1);
        const TRef<IPlaylistItem> hook = layout->GetItem(0);
        EXPECT_EQ(hook->GetTitle(), QStringLiteral("[HOOK] Song"));
        // The positions come from sums such as 0.2 + 10, so they are compared with a small
        // rounding tolerance.
        EXPECT_DOUBLE_EQ(hook->GetCuePosition(ptCueIn), c.CueIn);
        EXPECT_DOUBLE_EQ(hook->GetCuePosition(ptFadeOut), c.FadeOut);
        EXPECT_DOUBLE_EQ(hook->GetCuePosition(ptCueOut), c.CueOut);
        EXPECT_DOUBLE_EQ(hook->GetCuePosition(ptFadeIn), c.FadeIn);
        EXPECT_EQ(hook->GetCuePosition(ptHookIn), 0.0);
        EXPECT_EQ(hook->GetItemType(), pitUnknown);
        EXPECT_TRUE(hook->GetDatabase().isEmpty());
        EXPECT_TRUE(hook->GetDatabaseID().isEmpty());
        EXPECT_EQ(hook->GetPadding(), 0.0);
        // The inner item keeps what it had.
        const TRef<IPlaylistItem> inner = container->GetPlaylist()->GetItem(0);
        EXPECT_EQ(inner->GetTitle(), QStringLiteral("Song"));
        EXPECT_EQ(inner->GetCuePosition(ptHookIn), c.HookIn);
        EXPECT_EQ(inner->GetDatabaseID(), QStringLiteral("42"));
    }
}

TEST_F(HookContainerPlaylistItemTest, AnItemThatCannotBeCuedFailsTheLayoutButIsLeftOutOfThePlay)
{
    const TRef<TSourceTestItem> song = Song(QStringLiteral("Song"));
    const TRef<IContainerPlaylistItem> container = HookContainerOf({song});
    const TRef<IPlaylistItem> command = MakeInstanceObject<TCommandPlaylistItem>(&fEnvironment.Instance());
    command->SetTitle(QStringLiteral("Cmd"));
    // Added directly to the inner playlist, which accepts it; the command is rejected only when a
    // layout is asked for.
    container->GetPlaylist()->Add(command.Get());
    try {
        int errors = 0;
        container->GetMultiPlaylist(nullptr, errors);
        FAIL() << "a command was hooked";
    } catch (const EMessage& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("The item Cmd is not cueable for this operation."));
    }
    // Playing is more lenient than laying out: the command is skipped, and no failsafe option is
    // needed for that.
    container->BuildSource(apOnAir);
    EXPECT_EQ(fEnvironment.MultiSourceCalls().back().Titles, QStringList({"[HOOK] Song"}));
    // The inner item itself was opened, the hook plays its copy.
    EXPECT_EQ(QueryForced<TSourceTestItem>(container->GetPlaylist()->GetItem(0))->BuildCount(), 1);

    // Without items or framing there is nothing to play.
    EXPECT_THROW(HookContainerOf({})->BuildSource(apOnAir), EContainerIsEmpty);
    // The framing alone is enough to play: with opener and closer set, a container without songs
    // is no longer empty.
    SetRepository(false);
    HookContainerOf({})->BuildSource(apOnAir);
    EXPECT_EQ(fEnvironment.MultiSourceCalls().back().Titles, QStringList({"opener", "closer"}));
}

TEST_F(HookContainerPlaylistItemTest, TheLayoutNeverOverwritesTheUsersComment)
{
    const TRef<IContainerPlaylistItem> container = HookContainerOf({Song(QStringLiteral("a"))});
    // The result is not used; the call is made because laying out the content is what writes the
    // comment.
    container->GetCachedMultiPlaylist();
    EXPECT_EQ(container->GetComment(), QStringLiteral("a\r\n"));
    container->GetPlaylist()->Add(Song(QStringLiteral("b")).Get());
    // The new layout follows the change of the inner list with a delay, so the comment is polled.
    EXPECT_TRUE(WaitUntil([&] { return container->GetComment() == QStringLiteral("a\r\nb\r\n"); }));

    container->SetComment(QStringLiteral("my note"));
    container->GetPlaylist()->Add(Song(QStringLiteral("c")).Get());
    // Waits until the layout has taken in the third song. Checking the comment earlier could pass
    // simply because the layout had not yet had its chance to overwrite it.
    EXPECT_TRUE(WaitUntil([&] { return container->GetCachedMultiPlaylist()->GetCount() == 3; }));
    EXPECT_EQ(container->GetComment(), QStringLiteral("my note"));
    const TRef<IPlaylistItem> loaded = fEnvironment.Factory().CreatePlaylistItemFromXMLString(container->GetXML(false));
    EXPECT_EQ(loaded->GetComment(), QStringLiteral("my note"));
}

TEST_F(HookContainerPlaylistItemTest, TheAutomaticContainerCopiesOnlyAChangedHandIn)
{
    const TRef<IAutoHookContainerPlaylistItem> container = QueryForced<IAutoHookContainerPlaylistItem>(
        fEnvironment.Factory().CreateObjectByClassID(IPlaylistItem::InterfaceID(), QStringLiteral("AutoHookContainer")));
    EXPECT_EQ(container->GetTitle(), QStringLiteral("Automatic Hook Container"));
    EXPECT_TRUE(Supports<IHookContainerPlaylistItem>(container));
    EXPECT_EQ(container->GetCount(), 3);
    // The default count of 3 is not written to the XML; a different one is, as the check after
    // SetCount(5) shows.
    EXPECT_FALSE(container->GetXML(false).contains(QStringLiteral("<Count>")));
    container->SetCount(3);
    // Taken after setting the same count again. The second read shows that asking for the state
    // does not change it, which the comparisons below rely on.
    const qint32 state = container->GetUpdateState();
    EXPECT_EQ(container->GetUpdateState(), state);
    container->SetCount(5);
    EXPECT_NE(container->GetUpdateState(), state);
    EXPECT_TRUE(container->GetXML(false).contains(QStringLiteral("<Count>5</Count>")));

    const TRef<TSourceTestItem> a = Song(QStringLiteral("a"));
    const TRef<TSourceTestItem> b = Song(QStringLiteral("b"));
    const TRef<IPlaylist> upcoming = fEnvironment.Factory().CreatePlaylist();
    upcoming->Add(a.Get());
    upcoming->Add(b.Get());
    container->SetCurrentItems(upcoming.Get());
    const TRef<IPlaylistItem> firstCopy = container->GetPlaylist()->GetItem(0);
    EXPECT_EQ(TitlesOf(*container->GetPlaylist()), QStringList({"a", "b"}));
    EXPECT_NE(firstCopy.Get(), static_cast<IPlaylistItem*>(a.Get()));

    // The same objects again: nothing changes. The copies may still be
    // taking up what their items announced on other threads: wait until
    // the container is quiet first.
    qint32 handedIn = container->GetUpdateState();
    for (int round = 0; round < 50; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const qint32 now = container->GetUpdateState();
        if (now == handedIn)
            break;
        handedIn = now;
    }
    container->SetCurrentItems(upcoming.Get());
    // Compares the object, not its title: the copy from the first hand-in must still be in the
    // list.
    EXPECT_EQ(container->GetPlaylist()->GetItem(0), firstCopy);
    EXPECT_EQ(container->GetUpdateState(), handedIn);

    // Another order, or an equal copy in place of an item, replaces the copies.
    upcoming->Move(1, 0);
    container->SetCurrentItems(upcoming.Get());
    EXPECT_EQ(TitlesOf(*container->GetPlaylist()), QStringList({"b", "a"}));
    upcoming->Delete(0);
    // The clone has the same title and takes the same place as the song it replaces, so only the
    // object differs. The hand-in is thus compared by object identity and not by content.
    upcoming->Insert(0, QueryForced<IPlaylistItem>(b->Clone()).Get());
    // Keeping a reference to the old copy also keeps its address in use, so the new copy cannot
    // land on it and look unchanged.
    const TRef<IPlaylistItem> before = container->GetPlaylist()->GetItem(0);
    container->SetCurrentItems(upcoming.Get());
    EXPECT_NE(container->GetPlaylist()->GetItem(0), before);
}

TEST_F(HookContainerPlaylistItemTest, TheMarkerIsANonPlayableDummy)
{
    const TRef<IPlaylistItem> marker = QueryForced<IPlaylistItem>(fEnvironment.Factory().CreateObjectByClassID(
        IPlaylistItem::InterfaceID(), QStringLiteral("AutoHookContainerMarker")));
    // The marker is recognised by its interface; as a dummy item it takes a place in a list but
    // cannot be played.
    EXPECT_TRUE(Supports<IAutoHookContainerMarkerPlaylistItem>(marker));
    EXPECT_EQ(marker->GetItemType(), pitDummy);
    EXPECT_EQ(marker->GetTitle(), QStringLiteral("Automatic Hook Container Marker"));
    EXPECT_FALSE(marker->IsPlayable());
    EXPECT_EQ(marker->GetItemCategory(), picOther);
}
