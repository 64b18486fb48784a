/*
 * Checks how a container item plays, lays out, stores, walks and limits its inner playlist, and
 * compares it with the embedded playlist item where the two differ. Tests fill a container with
 * fake items, call BuildSource, and then read what the environment recorded about the multi source
 * call: titles, regions, purpose and failsafe. Durations and change messages can settle after the
 * call that caused them, so several tests poll with WaitUntil before they compare. The nesting
 * test works on the inner playlists alone, since that is where a forbidden container is refused.
 */
#include "Playlist/Containers/ContainerPlaylistItem.h"

#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/ObjectTestSupport.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/SXMLDocument.h"
#include "Foundation/UpdateScope.h"
#include "Playlist/Items/CommandPlaylistItem.h"
#include "Playlist/Containers/ContainerNesting.h"
#include "Playlist/ContainerTestSupport.h"
#include "Playlist/Containers/EmbeddedPlaylistPlaylistItem.h"
#include "Playlist/Items/ErrorPlaylistItem.h"
#include "Playlist/Items/FilePlaylistItem.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

// The change bits of every change message the item posts.
class TItemChanges
{
public:
    TItemChanges(TFakeInstanceData& iInstance, IPlaylistItem& iItem) : fRecorder(iInstance.Dispatcher()), fItem(iItem)
    {
        // Recording starts here, so changes made while a test sets up its item are not counted.
        // The item is held by reference and has to outlive this object, because the destructor
        // calls it again.
        fItem.AddObserver(fRecorder.Handle());
    }
    // The observer is removed in the destructor body, while fRecorder still exists; the members
    // are destroyed only afterwards.
    ~TItemChanges() { fItem.RemoveObserver(fRecorder.Handle()); }

    // Counts the messages that carry all the bits of iBits, not just some of them. With iBits 6, a
    // message with bits 7 counts and one with bits 2 does not. A message without data reads as 0.
    int CountWith(quint32 iBits) const
    {
        int count = 0;
        for (const TMessageRec& message : fRecorder.MessagesOf(MSG_PLAYLISTITEM_CHANGE))
            count += (message.Data.value(0).toUInt() & iBits) == iBits ? 1 : 0;
        return count;
    }
    int Count() const { return fRecorder.MessagesOf(MSG_PLAYLISTITEM_CHANGE).size(); }

private:
    TPostRecorder fRecorder;
    IPlaylistItem& fItem;
};

// The inner playlist's element (the item's own is "PlaylistItem").
bool HasPlaylistElement(const QString& iXML)
{
    // The character after the name decides: "<Playlist>", "<Playlist/>" and "<Playlist " match,
    // while "<PlaylistItem" does not, because an "I" follows. A plain substring search would find
    // the item's own element as well.
    static const QRegularExpression element(QStringLiteral("<Playlist[ />]"));
    return element.match(iXML).hasMatch();
}

TAudioSourceOptions OptionsOf(const TRef<IAudioSource>& iSource)
{
    return QueryForced<TBaseAudioSource>(iSource)->GetOptions();
}

} // namespace

class ContainerPlaylistItemTest : public testing::Test
{
protected:
    // The test framework makes a new fixture for each test, so recorded calls, log entries and
    // options do not carry over from one test to the next.
    TContainerTestEnvironment fEnvironment;
};

TEST_F(ContainerPlaylistItemTest, AnEmptyContainerHasNoLengthNoRegionsAndCannotPlay)
{
    const TRef<IContainerPlaylistItem> container = fEnvironment.NewContainer();
    EXPECT_EQ(container->GetObjectClassID(), QStringLiteral("Container"));
    EXPECT_EQ(container->GetTitle(), QStringLiteral("Container"));
    EXPECT_EQ(container->GetItemType(), pitContainer);
    EXPECT_EQ(container->GetItemCategory(), picContainer);
    EXPECT_EQ(container->GetInnerFadeDuration(), 2.0);
    EXPECT_TRUE(container->IsCueable());
    EXPECT_TRUE(Supports<IAddablePlaylistItem>(container));
    EXPECT_TRUE(Supports<IContainerLikePlaylistItem>(container));
    EXPECT_EQ(container->GetDuration(), 0.0);
    EXPECT_EQ(container->GetEffectiveCuePosition(ptStartNext), 0.0);
    EXPECT_TRUE(container->GetRegions(0).none());
    EXPECT_EQ(container->GetCachedMultiPlaylist()->GetCount(), 0);
    // Two calls give the same object, so the layout is kept between calls and not made anew for
    // each.
    EXPECT_EQ(container->GetCachedMultiPlaylist(), container->GetCachedMultiPlaylist());
    // An empty inner playlist is left out of the XML altogether, not written as an empty element.
    EXPECT_FALSE(HasPlaylistElement(container->GetXML(false)));
    // A try block in place of EXPECT_THROW, since the message text is checked too. FAIL leaves the
    // test if nothing was thrown.
    try {
        container->BuildSource(apOnAir);
        FAIL() << "an empty container played";
    } catch (const EContainerIsEmpty& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Container is empty."));
    }
}

TEST_F(ContainerPlaylistItemTest, BuildSourcePlaysTheCueableItemsWithTheLengthsTheirSourcesGive)
{
    const TRef<TSourceTestItem> first = fEnvironment.NewSourceItem(QStringLiteral("A"), 10.0);
    const TRef<TSourceTestItem> second = fEnvironment.NewSourceItem(QStringLiteral("B"), 20.0);
    // The item claims 20 seconds but its source turns out to be 25 long. The build has to write
    // the source's length back to the item, which then makes the container 10 + 25 = 35 instead of
    // 30.
    second->SetSourceDuration(25.0);
    const TRef<IPlaylistItem> command = MakeInstanceObject<TCommandPlaylistItem>(&fEnvironment.Instance());
    const TRef<IPlaylistItem> embedded = MakeInstanceObject<TEmbeddedPlaylistPlaylistItem>(&fEnvironment.Instance());
    // The command and the embedded playlist stand between the two playable items, so the expected
    // titles A and B also show that skipping an item keeps the order of the rest.
    const TRef<IContainerPlaylistItem> container =
        fEnvironment.NewContainer({first.Get(), command.Get(), embedded.Get(), second.Get()});

    const TRef<IAudioSource> source = container->BuildSource(apPFL);
    ASSERT_EQ(fEnvironment.MultiSourceCalls().size(), 1);
    const TMultiSourceCall& call = fEnvironment.MultiSourceCalls().front();
    EXPECT_EQ(call.Item.Get(), static_cast<IPlaylistItem*>(container.Get()));
    EXPECT_EQ(call.Titles, QStringList({"A", "B"}));
    EXPECT_TRUE(call.Regions.all());
    EXPECT_EQ(call.Purpose, apPFL);
    EXPECT_FALSE(call.Failsafe);
    // The purpose given to the container is handed on to the inner items when their sources are
    // opened.
    EXPECT_EQ(second->LastPurpose(), apPFL);
    EXPECT_EQ(second->GetDuration(), 25.0);
    EXPECT_EQ(container->GetDuration(), 35.0);
    EXPECT_FALSE(OptionsOf(source).Contains(asoWarning));

    // Only items that are not cueable: nothing to play.
    const TRef<IContainerPlaylistItem> nothing = fEnvironment.NewContainer({command.Get(), embedded.Get()});
    EXPECT_THROW(nothing->BuildSource(apOnAir), EContainerIsEmpty);
}

TEST_F(ContainerPlaylistItemTest, FailsafeLeavesAnItemThatCannotOpenOutAndLogsIt)
{
    const TRef<TSourceTestItem> first = fEnvironment.NewSourceItem(QStringLiteral("A"), 10.0);
    const TRef<TSourceTestItem> broken = fEnvironment.NewSourceItem(QStringLiteral("B"), 10.0);
    const TRef<TSourceTestItem> third = fEnvironment.NewSourceItem(QStringLiteral("C"), 10.0);
    // From here on, opening this item throws "cannot open B".
    broken->SetFails(true);
    const TRef<IContainerPlaylistItem> container = fEnvironment.NewContainer({first.Get(), broken.Get(), third.Get()});

    // Without failsafe the item's error reaches the caller and nothing is played.
    try {
        container->BuildSource(apOnAir);
        FAIL() << "the failure was swallowed";
    } catch (const EMessage& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("cannot open B"));
    }
    // The inner items are opened before the multi source is made, so a failing item leaves no
    // recorded call behind.
    EXPECT_TRUE(fEnvironment.MultiSourceCalls().isEmpty());

    struct TCase
    {
        const char* Name;
        bool ItemOption;
        bool GlobalOption;
    };
    // Either option is enough on its own. Each pass sets both the item's and the global options,
    // so the first pass leaves nothing switched on for the second.
    for (const TCase& c : {TCase{"item option", true, false}, TCase{"global option", false, true}}) {
        SCOPED_TRACE(c.Name);
        // The log and the call list keep growing across the passes. Their sizes are noted before
        // the build, so that only what this build adds is looked at.
        const int logged = fEnvironment.Instance().SystemLog().Entries().size();
        TPlaylistItemOptions options;
        if (c.ItemOption)
            options.Include(pioFailsafeContainerPlayback);
        container->SetOptions(options);
        fEnvironment.Instance().SetOptions(c.GlobalOption ? TGlobalOptions{goFailsafeContainers} : TGlobalOptions{});
        const int calls = fEnvironment.MultiSourceCalls().size();

        const TRef<IAudioSource> source = container->BuildSource(apOnAir);
        ASSERT_EQ(fEnvironment.MultiSourceCalls().size(), calls + 1);
        EXPECT_EQ(fEnvironment.MultiSourceCalls().back().Titles, QStringList({"A", "C"}));
        EXPECT_TRUE(fEnvironment.MultiSourceCalls().back().Failsafe);
        // An item dropped by failsafe is reported in the log alone; the source is not marked with
        // asoWarning, unlike the case of an error item.
        EXPECT_FALSE(OptionsOf(source).Contains(asoWarning));
        QStringList warnings;
        for (const TFakeLogEntry& entry : fEnvironment.Instance().SystemLog().Entries().mid(logged)) {
            if (entry.Category == lcWarning)
                warnings.append(entry.Message);
        }
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_EQ(warnings.front(), QStringLiteral("Error opening %1: cannot open B").arg(broken->GetSummary()));
    }
}

TEST_F(ContainerPlaylistItemTest, AnErrorItemIsLeftOutAndMarksTheSource)
{
    const TRef<TSourceTestItem> item = fEnvironment.NewSourceItem(QStringLiteral("A"), 10.0);
    const TRef<IPlaylistItem> error =
        MakeInstanceObject<TErrorPlaylistItem>(&fEnvironment.Instance(), QStringLiteral("missing"));
    // No failsafe option is set here. An error item does not make the build throw as a failing
    // source does: it is skipped, and the warning option on the source tells the caller that
    // something is missing.
    const TRef<IContainerPlaylistItem> container = fEnvironment.NewContainer({item.Get(), error.Get()});
    const TRef<IAudioSource> source = container->BuildSource(apOnAir);
    EXPECT_EQ(fEnvironment.MultiSourceCalls().back().Titles, QStringList({"A"}));
    EXPECT_TRUE(OptionsOf(source).Contains(asoWarning));
}

TEST_F(ContainerPlaylistItemTest, NestedContainersAreLaidOutDeeperAndEveryItemOpensOncePerBuild)
{
    // outer: A, middle[B, inner[C]], D
    const TRef<TSourceTestItem> a = fEnvironment.NewSourceItem(QStringLiteral("A"), 10.0);
    const TRef<TSourceTestItem> b = fEnvironment.NewSourceItem(QStringLiteral("B"), 20.0);
    const TRef<TSourceTestItem> c = fEnvironment.NewSourceItem(QStringLiteral("C"), 30.0);
    const TRef<TSourceTestItem> d = fEnvironment.NewSourceItem(QStringLiteral("D"), 5.0);
    const TRef<IContainerPlaylistItem> inner = fEnvironment.NewContainer({c.Get()});
    const TRef<IContainerPlaylistItem> middle = fEnvironment.NewContainer({b.Get(), inner.Get()});
    const TRef<IContainerPlaylistItem> outer = fEnvironment.NewContainer({a.Get(), middle.Get(), d.Get()});
    // The lengths have to travel up through two containers: middle is 20 + 30 = 50 and outer is 10
    // + 50 + 5 = 65. The offsets below are right only once both have arrived, hence the wait.
    ASSERT_TRUE(WaitUntil([&] { return middle->GetDuration() == 50.0 && outer->GetDuration() == 65.0; }));

    const TRef<IMultiPlaylist> layout = outer->GetCachedMultiPlaylist();
    // The containers themselves do not appear in the layout; their contents take their place, in
    // order.
    ASSERT_EQ(TitlesOf(*layout), QStringList({"A", "B", "C", "D"}));
    // Each expanded container's entries come one level below the list that holds it.
    const QList<int> levels = {0, 1, 1, 0};
    // Each offset is the previous one plus the previous item's length: A at 0, B at 0 + 10, C at
    // 10 + 20 and D at 30 + 30. In the levels, C is two containers deep and still has level 1, as
    // B does.
    const QList<double> offsets = {0.0, 10.0, 30.0, 60.0};
    for (int index = 0; index < layout->GetCount(); ++index) {
        EXPECT_EQ(layout->GetMultiPlaylistMetadata(index)->GetLevel(), levels[index]) << index;
        EXPECT_EQ(layout->GetMultiPlaylistMetadata(index)->GetOffset(), offsets[index]) << index;
    }

    outer->BuildSource(apOnAir);
    // C belongs to the layouts of inner, middle and outer, yet one build of outer must open it a
    // single time, with the nested builds sharing what is already open.
    for (const TRef<TSourceTestItem>& item : {a, b, c, d})
        EXPECT_EQ(item->BuildCount(), 1) << item->GetTitle().toStdString();
    // The nested containers were built inside the outer build, each once.
    EXPECT_EQ(fEnvironment.MultiSourceCalls().size(), 3);
    // The outer call is recorded last, because the nested containers finish their own builds
    // within it.
    EXPECT_EQ(fEnvironment.MultiSourceCalls().back().Titles, QStringList({"A", "B", "C", "D"}));

    // A nested item the outer build leaves out is still part of the nested
    // layout when the nested container plays without it.
    b->SetFails(true);
    // Both containers need the option. It lets middle play without B, and outer then has no
    // failure of its own to deal with.
    outer->SetOptions({pioFailsafeContainerPlayback});
    middle->SetOptions({pioFailsafeContainerPlayback});
    const int logged = fEnvironment.Instance().SystemLog().Entries().size();
    outer->BuildSource(apOnAir);
    EXPECT_EQ(fEnvironment.MultiSourceCalls().back().Titles, QStringList({"A", "B", "C", "D"}));
    // The failure of B is logged once although two containers have it in their layouts.
    EXPECT_EQ(fEnvironment.Instance().SystemLog().Entries().size(), logged + 1);
    // The failed attempt counts as well: one from the first build and one from this.
    EXPECT_EQ(b->BuildCount(), 2);
}

TEST_F(ContainerPlaylistItemTest, ABatchOfInnerChangesRebuildsAContainerOnceButAnEmbeddedPlaylistEachTime)
{
    const TRef<IContainerPlaylistItem> container = fEnvironment.NewContainer();
    const TRef<IContainerLikePlaylistItem> embedded =
        MakeInstanceObject<TEmbeddedPlaylistPlaylistItem>(&fEnvironment.Instance());
    struct TCase
    {
        const char* Name;
        IPlaylistItem* Item;
        IPlaylist* Inner;
        int Rebuilds;
    };
    // The raw pointers in the table stay valid because container and embedded are held by
    // references outside the loop.
    for (const TCase& c : {TCase{"container", container.Get(), container->GetPlaylist().Get(), 1},
                           TCase{"embedded playlist", embedded.Get(), embedded->GetPlaylist().Get(), 10}}) {
        SCOPED_TRACE(c.Name);
        // Observes before the lock is taken, so that no message of the batch is missed.
        TItemChanges changes(fEnvironment.Instance(), *c.Item);
        {
            // The messages wait while the item is locked, then arrive as one batch.
            const TUpdateScope hold(*c.Item);
            for (int index = 0; index < 10; ++index)
                c.Inner->Add(fEnvironment.NewItem(QStringLiteral("I%1").arg(index), 6.0).Get());
        }
        // Waits for the least number of rebuilds, then gives surplus ones 100 ms to turn up. The
        // wait alone would be met by too many rebuilds, and the exact comparison made at once
        // could miss late ones.
        ASSERT_TRUE(WaitUntil([&] { return changes.CountWith(cdPIContent) >= c.Rebuilds; }));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(changes.CountWith(cdPIContent), c.Rebuilds);
        // Ten items of 6 seconds. Both kinds end with the same length, however often they were
        // rebuilt on the way.
        EXPECT_EQ(c.Item->GetDuration(), 60.0);
    }
}

TEST_F(ContainerPlaylistItemTest, StartNextDefaultsToTheEndOfTheLaidOutContent)
{
    const TRef<TSourceTestItem> a = fEnvironment.NewSourceItem(QStringLiteral("A"), 10.0);
    const TRef<TSourceTestItem> b = fEnvironment.NewSourceItem(QStringLiteral("B"), 20.0);
    // B starts at 10 in the layout and has its own start-next position at 15, so the container's
    // default is 10 + 15 = 25, not its full length of 30.
    b->SetCuePosition(ptStartNext, 15.0);
    const TRef<IContainerPlaylistItem> container = fEnvironment.NewContainer({a.Get(), b.Get()});
    ASSERT_TRUE(WaitUntil([&] { return container->GetDuration() == 30.0; }));
    EXPECT_EQ(container->GetEffectiveCuePosition(ptStartNext), 25.0);
    // A position set on the container itself wins over the one worked out from its content.
    container->SetCuePosition(ptStartNext, 5.0);
    EXPECT_EQ(container->GetEffectiveCuePosition(ptStartNext), 5.0);
}

TEST_F(ContainerPlaylistItemTest, InnerFadeDurationIsCompareAndSet)
{
    const TRef<IContainerPlaylistItem> container = fEnvironment.NewContainer();
    TItemChanges changes(fEnvironment.Instance(), *container);
    // 2.0 is the value a new container already has, so setting it again must post no message.
    container->SetInnerFadeDuration(2.0);
    EXPECT_EQ(changes.Count(), 0);
    container->SetInnerFadeDuration(3.5);
    // The mask has all 32 bits set, so this counts only a message that announces a change of
    // everything.
    EXPECT_EQ(changes.CountWith(0xFFFFFFFF), 1);
    EXPECT_EQ(container->GetInnerFadeDuration(), 3.5);
    EXPECT_TRUE(container->GetXML(false).contains(QStringLiteral("<InnerFadeDuration>")));
}

TEST_F(ContainerPlaylistItemTest, StoredFormsKeepTheInnerItemsAndOnlyTheEmbeddedPlaylistKeepsTheirMetadata)
{
    const auto fileItem = [&](const QString& iName) {
        const TRef<TFilePlaylistItem> item = MakeInstanceObject<TFilePlaylistItem>(&fEnvironment.Instance());
        item->SetTitle(iName);
        item->SetFilename(QStringLiteral("/audio/%1.mp3").arg(iName));
        return item;
    };
    const TRef<IContainerPlaylistItem> container = fEnvironment.NewContainer({fileItem("a").Get(), fileItem("b").Get()});
    const TRef<IContainerLikePlaylistItem> embedded =
        MakeInstanceObject<TEmbeddedPlaylistPlaylistItem>(&fEnvironment.Instance());
    embedded->GetPlaylist()->Add(fileItem("a").Get());
    embedded->GetPlaylist()->Add(fileItem("b").Get());

    const QString containerXML = container->GetXML(false);
    EXPECT_TRUE(HasPlaylistElement(containerXML));
    // The leading space limits the search to an attribute named exactly ID; a name that merely
    // ends in those letters is not found.
    EXPECT_FALSE(containerXML.contains(QStringLiteral(" ID=")));
    // With the content part filtered out, the item is still written but its inner playlist is not.
    EXPECT_FALSE(HasPlaylistElement(container->GetFilteredXML(pidContainerContent)));
    EXPECT_TRUE(embedded->GetXML(false).contains(QStringLiteral(" ID=")));

    // Each kind goes through both stored forms, XML and the persistent object. The class ID is
    // compared as well as the titles, because both kinds hold a playlist and could otherwise be
    // mistaken for each other.
    for (IContainerLikePlaylistItem* original : {QueryForced<IContainerLikePlaylistItem>(container).Get(), embedded.Get()}) {
        const TRef<IPlaylistItem> fromXML = fEnvironment.Factory().CreatePlaylistItemFromXMLString(original->GetXML(false));
        const TRef<IPlaylistItem> fromJSON =
            fEnvironment.Factory().CreatePlaylistItemFromPersistentObject(original->Save(0).Get());
        for (const TRef<IPlaylistItem>& copy : {fromXML, fromJSON}) {
            EXPECT_EQ(copy->GetObjectClassID(), original->GetObjectClassID());
            EXPECT_EQ(TitlesOf(*QueryForced<IContainerLikePlaylistItem>(copy)->GetPlaylist()), QStringList({"a", "b"}));
        }
    }
    // The container's duration is worked out again by the load.
    const TRef<TSourceTestItem> timed = fEnvironment.NewSourceItem(QStringLiteral("T"), 42.0);
    const TRef<IContainerPlaylistItem> timedContainer = fEnvironment.NewContainer({timed.Get()});
    const TRef<IPlaylistItem> loaded = fEnvironment.Factory().CreatePlaylistItemFromXMLString(timedContainer->GetXML(false));
    // Read straight after the load without WaitUntil, so the length has to be ready when the
    // factory call returns.
    EXPECT_EQ(loaded->GetDuration(), 42.0);
}

TEST_F(ContainerPlaylistItemTest, ErrorTextsListTheInnerItemsThatHaveErrors)
{
    const auto failing = [&](const QString& iTitle) {
        const TRef<TTestTimingItem> item = fEnvironment.NewItem(iTitle, 5.0);
        item->SetErrorText(QStringLiteral("broken"));
        return item;
    };
    const TRef<TTestTimingItem> a = failing(QStringLiteral("a"));
    const TRef<TTestTimingItem> b = failing(QStringLiteral("b"));
    const TRef<IContainerPlaylistItem> container = fEnvironment.NewContainer({a.Get(), b.Get()});
    const TRef<IContainerLikePlaylistItem> embedded =
        MakeInstanceObject<TEmbeddedPlaylistPlaylistItem>(&fEnvironment.Instance());
    // The same two item objects go into both lists, so the two error texts can differ only in how
    // they are put together.
    embedded->GetPlaylist()->Add(a.Get());
    embedded->GetPlaylist()->Add(b.Get());
    const QString first = QStringLiteral("%1: broken").arg(a->GetSummary());
    const QString second = QStringLiteral("%1: broken").arg(b->GetSummary());
    // The container ends each entry with a line break, the last one included, while the embedded
    // playlist puts ", " between entries and nothing after the last.
    EXPECT_EQ(container->ErrorCheck(), first + QStringLiteral("\r\n") + second + QStringLiteral("\r\n"));
    EXPECT_EQ(embedded->ErrorCheck(), first + QStringLiteral(", ") + second);
    // Inner errors make the embedded playlist refuse to play as a whole, by throwing from
    // BuildSource.
    EXPECT_FALSE(embedded->IsPlayable());
    EXPECT_THROW(embedded->BuildSource(apOnAir), EMessage);
}

TEST_F(ContainerPlaylistItemTest, WalksReachNestedItemsWithTheirEnclosingItems)
{
    const TRef<TTestTimingItem> deep = fEnvironment.NewItem(QStringLiteral("deep"), 5.0);
    const TRef<IContainerPlaylistItem> inner = fEnvironment.NewContainer({deep.Get()});
    const TRef<IContainerPlaylistItem> outer = fEnvironment.NewContainer({inner.Get()});
    QList<int> pathLengths;
    QStringList titles;
    TSetOfByte regions;
    // Sets the bits of all regions, so the walk is not narrowed to some of them.
    regions.set();
    outer->TraverseEx(
        [&](IPlaylist*, int, IPlaylistItem* iItem, const TPlaylistItemPath& iPath, int&) {
            titles.append(iItem->GetTitle());
            pathLengths.append(iPath.size());
        },
        nullptr, regions, true, {});
    EXPECT_EQ(titles, QStringList({"Container", "Container", "deep"}));
    // The path holds the items around the visited one, without the item itself: none for outer,
    // which is visited first, then outer for inner, and outer and inner for deep.
    EXPECT_EQ(pathLengths, QList<int>({0, 1, 2}));
}

TEST_F(ContainerPlaylistItemTest, AContainerNeverEndsUpInsideItselfAndNestingIsCapped)
{
    const TRef<IContainerPlaylistItem> outer = fEnvironment.NewContainer();
    const TRef<IContainerPlaylistItem> inner = fEnvironment.NewContainer();
    // Once inner is in outer, adding outer to inner would close a loop. The check must therefore
    // look at the containers around the target list, not only at the item being added.
    outer->GetPlaylist()->Add(inner.Get());
    EXPECT_THROW(outer->GetPlaylist()->Add(outer.Get()), EContainerNesting);
    EXPECT_THROW(inner->GetPlaylist()->Add(outer.Get()), EContainerNesting);
    // A paste or copy of a list holding the container is refused the same way.
    const TRef<IPlaylist> pasted = fEnvironment.Factory().CreatePlaylist();
    // A plain playlist may hold outer, since it belongs to no container. The loop would arise only
    // when its items are copied into inner.
    pasted->Add(outer.Get());
    EXPECT_THROW(inner->GetPlaylist()->Assign(pasted.Get()), EContainerNesting);
    // A refused Assign leaves the target list without items.
    EXPECT_EQ(inner->GetPlaylist()->GetCount(), 0);

    // Built from the inside out, the 33rd level is refused.
    TRef<IContainerPlaylistItem> chain = fEnvironment.NewContainer();
    // Starts at 2 because the container made above is level 1. After the loop the chain is exactly
    // cMaxContainerNesting deep, so one more container around it is too many.
    for (int depth = 2; depth <= cMaxContainerNesting; ++depth)
        chain = fEnvironment.NewContainer({chain.Get()});
    const TRef<IContainerPlaylistItem> tooDeep = fEnvironment.NewContainer();
    EXPECT_THROW(tooDeep->GetPlaylist()->Add(chain.Get()), EContainerNesting);

    // Built from the outside in, the 33rd level is refused as well, and a
    // container leaving its holder frees its place.
    const TRef<IContainerPlaylistItem> top = fEnvironment.NewContainer();
    TRef<IContainerPlaylistItem> deepest = top;
    // Here each new container goes in at the bottom and is itself empty. The limit can be noticed
    // only by counting the holders above the list, where the case before had to count the levels
    // below the added item.
    for (int depth = 2; depth <= cMaxContainerNesting; ++depth) {
        const TRef<IContainerPlaylistItem> next = fEnvironment.NewContainer();
        deepest->GetPlaylist()->Add(next.Get());
        deepest = next;
    }
    const TRef<IContainerPlaylistItem> last = fEnvironment.NewContainer();
    EXPECT_THROW(deepest->GetPlaylist()->Add(last.Get()), EContainerNesting);
    // Walking and copying must still work at the greatest allowed depth.
    EXPECT_NO_THROW(top->Traverse([](IPlaylistItem*) {}, true));
    EXPECT_NO_THROW(top->Clone());
    // Clearing top takes at least one level away from above deepest, so the container refused a
    // moment ago now fits.
    top->GetPlaylist()->Clear();
    EXPECT_NO_THROW(deepest->GetPlaylist()->Add(last.Get()));
}

// The item-kind table's categories: the region containers are no
// "Container" kind, though they hold items.
TEST_F(ContainerPlaylistItemTest, EachContainerKindReportsItsCategory)
{
    IFactory& factory = fEnvironment.Factory();
    // The ad variants follow their base kind: the ad container reports picContainer like the plain
    // one, and the ad region container reports picOther like the region container.
    const struct
    {
        TRef<IPlaylistItem> Item;
        TPlaylistItemCategory Category;
    } rows[] = {
        {factory.CreateContainerPlaylistItem(), picContainer},
        {factory.CreateAdContainerPlaylistItem(), picContainer},
        {factory.CreateRegionContainerPlaylistItem(), picOther},
        {factory.CreateAdRegionContainerPlaylistItem(), picOther},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Item->GetObjectClassID().toStdString());
        EXPECT_EQ(row.Item->GetItemCategory(), row.Category);
    }
}
