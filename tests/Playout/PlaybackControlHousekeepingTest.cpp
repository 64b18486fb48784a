#include "Playout/PlaybackControlTestSupport.h"

#include "Playlist/Containers/EmbeddedPlaylistPlaylistItem.h"
#include "Playlist/Containers/HookContainerPlaylistItem.h"
#include "Playlist/Formats/PlaylistStorageClasses.h"
#include "Playlist/Items/PlaylistItemClasses.h"
#include "Playout/PlaylistContentIntf.h"
#include "Foundation/FileTools.h"

#include <QFile>
#include <QScopeGuard>
#include <QSet>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace {

using PlaybackControlHousekeepingTest = PlaybackControlTestBase;

// Records the items of its class made on the thread named by sRecordOn
// (the rules' copies on the control's thread are not recorded); with
// sHoldFirst, the first one recorded is also held here, as another part of
// the program may hold an item.
class TRecordedFakeItem : public TFakePlaylistItem
{
    KV_CLASS(TRecordedFakeItem, TFakePlaylistItem)

public:
    explicit TRecordedFakeItem(IInstanceData* iInstance) : TFakePlaylistItem(iInstance)
    {
        if (std::this_thread::get_id() != sRecordOn.load())
            return;
        IPlaylistItem* self = this;
        sMade.append(self);
        if (sHoldFirst && !sHeld)
            sHeld = TRef<IPlaylistItem>(self);
    }

    static inline std::atomic<std::thread::id> sRecordOn;
    // Touched by the recording thread alone.
    static inline QList<const IPlaylistItem*> sMade;
    static inline bool sHoldFirst = false;
    static inline TRef<IPlaylistItem> sHeld;

protected:
    ~TRecordedFakeItem() override = default;
};

} // namespace

KV_DEFINE_CLASS(TRecordedFakeItem, [](TClassInfoBuilder<TRecordedFakeItem>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("RecordedFakeItem")));
})

TEST_F(PlaybackControlHousekeepingTest, HistoryBeyondTheMaximumIsRemovedIntoTheRecycleBin)
{
    TPlaybackControl& control = MakeControl();
    Add(control, {Plain("p1"), Plain("p2"), Plain("p3"), Plain("p4"), Plain("p5"), Plain("next")});
    {
        const TUpdateScope<TPlaybackControl> update(control);
        for (int index = 0; index < 5; ++index)
            SetState(control, index, pisPlayed);
    }
    Rules(control);
    EXPECT_EQ(Titles(control), QStringList({"p3", "p4", "p5", "next"}));
    // Handed over at the end of the loop, newest removal first.
    EXPECT_EQ(Titles(*fRecycleBin), QStringList({"p1", "p2"}));

    // Clearing the whole list leaves the recycle bin alone.
    Command(control, QStringLiteral("PLAYLIST 1 CLEAR"));
    EXPECT_EQ(control.GetCount(), 0);
    EXPECT_EQ(Titles(*fRecycleBin), QStringList({"p1", "p2"}));
}

TEST_F(PlaybackControlHousekeepingTest, DeletedItemsReachTheTopOfTheRecycleBinOnlyWithTheOption)
{
    TPlaybackControl& control = MakeControl();
    fRecycleBin->Add(Plain("old").Get());
    Add(control, {Plain("a"), Plain("b"), Plain("c"), Plain("d")});
    {
        const TUpdateScope<TPlaybackControl> update(control);
        control.Delete(0);
        control.Delete(0);
        control.Delete(0);
        // Nothing is handed over before the quiet end of the loop.
        EXPECT_EQ(fRecycleBin->GetCount(), 1);
    }
    Rules(control);
    EXPECT_EQ(Titles(*fRecycleBin), QStringList({"a", "b", "c", "old"}));

    control.SetOptions(TPlaybackControlOptions(control.GetOptions()).Exclude(plcoUseRecycleBin));
    control.Delete(0);
    Rules(control);
    EXPECT_EQ(fRecycleBin->GetCount(), 4);
}

TEST_F(PlaybackControlHousekeepingTest, CleanUpAtTheTopStopsAtTheFirstPendingItem)
{
    Configure(QStringLiteral("MaxHistoryCount"), 0);
    TPlaybackControl& control = MakeControl();
    Add(control, {Plain("played1"), Plain("pending"), Plain("played2"), Plain("last")});
    {
        const TUpdateScope<TPlaybackControl> update(control);
        SetState(control, 0, pisPlayed);
        SetState(control, 2, pisSkipped);
    }
    Rules(control);
    EXPECT_EQ(Titles(control), QStringList({"pending", "played2", "last"}));

    control.SetOptions(TPlaybackControlOptions(control.GetOptions()).Exclude(plcoCleanUpHistoryTop));
    Rules(control);
    EXPECT_EQ(Titles(control), QStringList({"pending", "last"}));
}

TEST_F(PlaybackControlHousekeepingTest, AnHoursHistoryStaysWhileAnItemOfItsSlotIsStillToPlay)
{
    Configure(QStringLiteral("MaxHistoryCount"), 0);
    ConfigureOption(plcoCleanUpHistoryEndOfHour, true);
    TPlaybackControl& control = MakeControl();
    const QString ten = QStringLiteral("2026-12-31T10:00:00");
    const QString eleven = QStringLiteral("2026-12-31T11:00:00");
    Add(control, {Plain("10a", ten), Plain("10b", ten), Plain("10c", ten), Plain("11a", eleven)});
    {
        const TUpdateScope<TPlaybackControl> update(control);
        SetState(control, 0, pisPlayed);
        SetState(control, 1, pisPlayed);
    }
    Rules(control);
    // The second played item of the hour is no reason to let the first go.
    EXPECT_EQ(Titles(control), QStringList({"10a", "10b", "10c", "11a"}));

    SetState(control, 2, pisPlayed);
    Rules(control);
    EXPECT_EQ(Titles(control), QStringList({"11a"}));
}

TEST_F(PlaybackControlHousekeepingTest, RepeatModeTurnsThePlayedItemsPendingAgainInTheirOrder)
{
    ConfigureOption(plcoRepeatMode, true);
    TPlaybackControl& control = MakeControl();
    Add(control, {Plain("a"), Plain("b"), Plain("c")});
    SetState(control, 0, pisPlayed);
    Rules(control);
    EXPECT_EQ(Titles(control), QStringList({"b", "c", "a"}));
    {
        const TUpdateScope<TPlaybackControl> update(control);
        SetState(control, 0, pisPlayed);
        SetState(control, 1, pisSkipped);
        SetState(control, 2, pisPlayed);
    }
    Rules(control);
    EXPECT_EQ(Titles(control), QStringList({"b", "c", "a"}));
    for (int index = 0; index < 3; ++index)
        EXPECT_EQ(State(control, index), pisNormal);
    // Nothing of it went to history or the recycle bin.
    EXPECT_EQ(fRecycleBin->GetCount(), 0);
}

TEST_F(PlaybackControlHousekeepingTest, TheNextPlayerAndThePrerollsFollowThePendingItems)
{
    TPlaybackControl& control = MakeControl();
    const TRef<TPrerollTestItem> first = Tone("A");
    const TRef<TPrerollTestItem> last = Tone("C");
    last->SetPreroll(2.0);
    // A non-cueable item between them: A hands over to it, not to C.
    const TRef<TFakePlaylistItem> between = MakeInstanceObject<TFakePlaylistItem>(
        &fInstance, TPlaylistItemCapabilities{picPlayable});
    between->SetTitle(QStringLiteral("B"));
    Add(control, {first, between, last});
    ASSERT_TRUE(WaitFor([&] {
        return control.Player(0)->GetState() == psLoaded && control.Player(1)->GetState() != psLoading;
    }));
    control.Invalidate();
    Rules(control);
    EXPECT_EQ(Held(control, 0), QStringLiteral("A"));
    EXPECT_TRUE(control.Player(0)->GetIsNext());
    EXPECT_FALSE(control.Player(1)->GetIsNext());
    EXPECT_EQ(control.Player(0)->GetNextItemPreroll(), 0.0);

    // Without B, A hands over at C's preroll.
    control.Delete(1);
    Rules(control);
    EXPECT_EQ(control.Player(0)->GetNextItemPreroll(), 2.0);
}

TEST_F(PlaybackControlHousekeepingTest, TheNextItemsListStopsAtTheLoggingLimit)
{
    fConfig->WriteInteger(QStringLiteral("Kestrova"), QStringLiteral("Options"), QStringLiteral("NextLoggingLimit"), 3);
    TPlaybackControl& control = MakeControl();
    const TRef<IContainerPlaylistItem> container = fFactory->CreateContainerPlaylistItem();
    container->SetTitle(QStringLiteral("box"));
    for (const char* title : {"in1", "in2", "in3", "in4"})
        container->GetPlaylist()->Add(Plain(QString::fromUtf8(title)).Get());
    Add(control, {Plain("played"), Plain("a"), container, Plain("b"), Plain("c")});
    SetState(control, 0, pisPlayed);
    Rules(control);
    EXPECT_EQ(Titles(*control.GetNextItems()), QStringList({"a", "box", "in1"}));
}

TEST_F(PlaybackControlHousekeepingTest, TheDefaultPlaylistLoadsAndSavesAsDefaultNKvp)
{
    TPlaybackControl& control = MakeControl(1);
    RegisterPlaylistStorageClasses(*fFactory);
    fFactory->RegisterClass(IPlaylistItem::InterfaceID(), TInstanceObject::CreateAdapter(ClassOf<TFakePlaylistItem>()),
                            0);
    const TRef<IPlaylistContentInfo> info = control.GetContentInfo();
    // Without the file: empty, untitled and not modified.
    control.ContentLoadDefault();
    Rules(control);
    EXPECT_EQ(control.GetCount(), 0);
    EXPECT_TRUE(Supports<IUntitledPlaylistContentProvider>(info->GetProvider()));
    EXPECT_FALSE(info->GetStatusFlags().Contains(pcsfModifiedLocally));
    EXPECT_TRUE(control.GetCurrentPlaylistFilename().isEmpty());

    Add(control, {Plain("one"), Plain("two")});
    EXPECT_TRUE(info->GetStatusFlags().Contains(pcsfModifiedLocally));
    control.ContentSaveDefault();
    const QString file = fInstance.GetConfigFolder() + QStringLiteral("/default1.kvp");
    ASSERT_TRUE(QFile::exists(file));
    // Saving the default keeps the source and the modified flag.
    EXPECT_TRUE(info->GetStatusFlags().Contains(pcsfModifiedLocally));

    control.ContentNew();
    Rules(control);
    EXPECT_EQ(control.GetCount(), 0);
    control.ContentLoadDefault();
    Rules(control);
    EXPECT_EQ(Titles(control), QStringList({"one", "two"}));
    EXPECT_FALSE(info->GetStatusFlags().Contains(pcsfModifiedLocally));
}

TEST_F(PlaybackControlHousekeepingTest, SavingAsAFileFindsTheExporterAndSavingAgainClearsTheModifiedFlag)
{
    TPlaybackControl& control = MakeControl();
    RegisterPlaylistStorageClasses(*fFactory);
    fFactory->RegisterClass(IPlaylistItem::InterfaceID(), TInstanceObject::CreateAdapter(ClassOf<TFakePlaylistItem>()),
                            0);
    Add(control, {Plain("one")});
    const QString file = fRootFolder.filePath(QStringLiteral("list.kvp"));
    EXPECT_THROW(control.ContentSaveAsFile(fRootFolder.filePath(QStringLiteral("list.nosuchformat")), nullptr, nullptr),
                 Exception);
    EXPECT_TRUE(control.GetCurrentPlaylistFilename().isEmpty());
    control.ContentSaveAsFile(file, nullptr, nullptr);
    Rules(control);
    EXPECT_EQ(control.GetCurrentPlaylistFilename(), file);
    const TRef<IPlaylistContentInfo> info = control.GetContentInfo();
    EXPECT_FALSE(info->GetStatusFlags().Contains(pcsfModifiedLocally));
    Add(control, {Plain("two")});
    EXPECT_TRUE(info->GetStatusFlags().Contains(pcsfModifiedLocally));
    control.ContentSave();
    Rules(control);
    EXPECT_FALSE(info->GetStatusFlags().Contains(pcsfModifiedLocally));
    EXPECT_EQ(Titles(*info->GetBaseContent()), QStringList({"one", "two"}));

    control.ContentNew();
    EXPECT_TRUE(Titles(*info->GetBaseContent()).isEmpty());
    const TRef<IPlaylist> base = info->GetBaseContent();
    control.ContentLoadFile(file, nullptr);
    Rules(control);
    EXPECT_EQ(Titles(control), QStringList({"one", "two"}));
    EXPECT_EQ(control.GetCurrentPlaylistFilename(), file);
    EXPECT_FALSE(info->GetStatusFlags().Contains(pcsfModifiedLocally));

    const auto titled = [&](std::initializer_list<const char*> iTitles) {
        const TRef<IPlaylist> playlist = fFactory->CreatePlaylist();
        for (const char* title : iTitles)
            playlist->Add(Plain(title).Get());
        return playlist;
    };
    // The base content is what was loaded, in the same list, whatever the
    // control holds since; a new base replaces it before it was ever read.
    Add(control, {Plain("three")});
    EXPECT_TRUE(info->GetStatusFlags().Contains(pcsfModifiedLocally));
    EXPECT_EQ(info->GetBaseContent(), base);
    EXPECT_EQ(Titles(*base), QStringList({"one", "two"}));
    EXPECT_NE(base->GetItem(0), control.GetItem(0));
    control.ContentLoadFileData(file, nullptr, titled({"four"}).Get());
    control.ContentNew();
    Rules(control);
    EXPECT_TRUE(Titles(*info->GetBaseContent()).isEmpty());
    control.ContentLoadFileData(file, nullptr, titled({"four", "five"}).Get());
    Rules(control);
    EXPECT_EQ(Titles(*info->GetBaseContent()), QStringList({"four", "five"}));
    EXPECT_EQ(Titles(control), QStringList({"four", "five"}));
}

// A file's items become the control's own as the file's importer made them
// (no copy), unless something else holds one: that one is copied and its
// holder's item stays as it was. The unique IDs are those of the file, a
// repeated one replaced; the base content is what was loaded, in items of
// its own.
TEST_F(PlaybackControlHousekeepingTest, AFileLoadTakesTheImportedItemsAndCopiesOnlyOneHeldElsewhere)
{
    RegisterPlaylistStorageClasses(*fFactory);
    fFactory->RegisterClass(IPlaylistItem::InterfaceID(), TInstanceObject::CreateAdapter(ClassOf<TRecordedFakeItem>()),
                            0);
    const QString file = fRootFolder.filePath(QStringLiteral("list.kvp"));
    QStringList fileIDs;
    {
        const TRef<IPlaylist> written = fFactory->CreatePlaylist();
        for (const char* title : {"a", "b", "c"}) {
            const TRef<TRecordedFakeItem> item = MakeInstanceObject<TRecordedFakeItem>(&fInstance);
            item->SetTitle(QString::fromLatin1(title));
            written->Add(item.Get());
        }
        for (int index = 0; index < written->GetCount(); ++index)
            fileIDs.append(written->GetMetadata(index)->GetUniqueID());
        written->SaveToFile(file);
    }
    // The third item repeats the first one's ID.
    QByteArray text = ReadFileBytes(file);
    ASSERT_TRUE(text.contains(fileIDs[2].toUtf8()));
    text.replace(fileIDs[2].toUtf8(), fileIDs[0].toUtf8());
    WriteFileBytes(file, text);

    const auto forget = qScopeGuard([] {
        TRecordedFakeItem::sRecordOn = std::thread::id();
        TRecordedFakeItem::sHeld.Reset();
        TRecordedFakeItem::sMade.clear();
    });
    struct TRow
    {
        const char* Name;
        bool HoldFirst;
    };
    for (const TRow& row : {TRow{"nothing else holds them", false}, TRow{"the first one held elsewhere", true}}) {
        SCOPED_TRACE(row.Name);
        TRecordedFakeItem::sMade.clear();
        TRecordedFakeItem::sHeld.Reset();
        TRecordedFakeItem::sHoldFirst = row.HoldFirst;
        TPlaybackControl& control = MakeControl();
        TRecordedFakeItem::sRecordOn = std::this_thread::get_id();
        control.ContentLoadFile(file, nullptr);
        TRecordedFakeItem::sRecordOn = std::thread::id();
        Rules(control);
        ASSERT_EQ(Titles(control), QStringList({"a", "b", "c"}));
        // The importer made three; only a held one was copied.
        ASSERT_EQ(TRecordedFakeItem::sMade.size(), row.HoldFirst ? 4 : 3);
        for (int index = 0; index < 3; ++index) {
            SCOPED_TRACE(index);
            const TRef<IPlaylistItem> item = control.GetItem(index);
            const bool copied = row.HoldFirst && index == 0;
            EXPECT_EQ(item.Get() == TRecordedFakeItem::sMade[index], !copied);
            EXPECT_NE(QueryForced<IUpdateObject>(item)->GetOwner(), nullptr);
        }
        if (row.HoldFirst) {
            EXPECT_NE(control.GetItem(0), TRecordedFakeItem::sHeld);
            EXPECT_EQ(QueryForced<IUpdateObject>(TRecordedFakeItem::sHeld)->GetOwner(), nullptr);
            EXPECT_EQ(TRecordedFakeItem::sHeld->GetTitle(), QStringLiteral("a"));
        }

        EXPECT_EQ(control.GetMetadata(0)->GetUniqueID(), fileIDs[0]);
        EXPECT_EQ(control.GetMetadata(1)->GetUniqueID(), fileIDs[1]);
        const QString fresh = control.GetMetadata(2)->GetUniqueID();
        EXPECT_FALSE(fresh.isEmpty());
        EXPECT_NE(fresh, fileIDs[0]);
        EXPECT_NE(fresh, fileIDs[1]);

        const TRef<IPlaylistContentInfo> info = control.GetContentInfo();
        EXPECT_FALSE(info->GetStatusFlags().Contains(pcsfModifiedLocally));
        const TRef<IPlaylist> base = info->GetBaseContent();
        ASSERT_EQ(Titles(*base), QStringList({"a", "b", "c"}));
        for (int index = 0; index < 3; ++index) {
            SCOPED_TRACE(index);
            EXPECT_EQ(base->GetMetadata(index)->GetUniqueID(), control.GetMetadata(index)->GetUniqueID());
            EXPECT_NE(base->GetItem(index), control.GetItem(index));
        }
        // An edit of a taken item still counts.
        control.GetItem(1)->SetTitle(QStringLiteral("edited"));
        control.Invalidate();
        Rules(control);
        EXPECT_TRUE(info->GetStatusFlags().Contains(pcsfModifiedLocally));
    }
}

// A load from a file or from a playlist in memory saves its base content
// (the content as it left it) only when first needed: whatever comes first
// after the load, a read of the base, an edit through the control, any
// other update of it or the control's end, the base is what was loaded.
TEST_F(PlaybackControlHousekeepingTest, ALoadsBaseIsTheContentAsLoadedWhateverComesFirstAfterIt)
{
    RegisterPlaylistStorageClasses(*fFactory);
    fFactory->RegisterClass(IPlaylistItem::InterfaceID(), TInstanceObject::CreateAdapter(ClassOf<TFakePlaylistItem>()),
                            0);
    const QString file = fRootFolder.filePath(QStringLiteral("list.kvp"));
    {
        const TRef<IPlaylist> written = fFactory->CreatePlaylist();
        for (const char* title : {"a", "b", "c"})
            written->Add(Plain(QString::fromLatin1(title)).Get());
        written->SaveToFile(file);
    }
    const TRef<IPlaylist> inMemory = fFactory->CreatePlaylist();
    inMemory->LoadFromFile(file);
    // Loads and runs iFirst with nothing else in between; returns the
    // unique IDs the load gave.
    bool fromMemory = false;
    const auto load = [&](TPlaybackControl& iControl, const std::function<void()>& iFirst) {
        QStringList ids;
        const TReadScope<TPlaybackControl> hold(iControl);
        if (fromMemory)
            iControl.ContentLoadFileData(file, nullptr, inMemory.Get());
        else
            iControl.ContentLoadFile(file, nullptr);
        for (int index = 0; index < iControl.GetCount(); ++index)
            ids.append(iControl.GetMetadata(index)->GetUniqueID());
        iFirst();
        return ids;
    };
    const auto expectLoaded = [&](const IPlaylist& iBase, const QStringList& iIDs) {
        EXPECT_TRUE(iBase.GetTitle().isEmpty());
        ASSERT_EQ(Titles(iBase), QStringList({"a", "b", "c"}));
        for (int index = 0; index < iBase.GetCount(); ++index)
            EXPECT_EQ(iBase.GetMetadata(index)->GetUniqueID(), iIDs[index]);
    };
    struct TRow
    {
        const char* Name;
        std::function<void(TPlaybackControl&)> First;
    };
    const QList<TRow> rows{
        {"a read of the base", [](TPlaybackControl& c) { c.GetContentInfo()->GetBaseContent(); }},
        {"an item deleted", [](TPlaybackControl& c) { c.Delete(0); }},
        {"an item added", [&](TPlaybackControl& c) { c.Add(Plain(QStringLiteral("d")).Get()); }},
        {"an item moved", [](TPlaybackControl& c) { c.Move(0, 2); }},
        {"the playlist's title", [](TPlaybackControl& c) { c.SetTitle(QStringLiteral("evening")); }},
        {"an update that changes nothing", [](TPlaybackControl& c) { const TUpdateScope<TPlaybackControl> update(c); }},
    };
    for (const bool memory : {false, true}) {
        SCOPED_TRACE(memory ? "from memory" : "from a file");
        fromMemory = memory;
        for (const TRow& row : rows) {
            SCOPED_TRACE(row.Name);
            TPlaybackControl& control = MakeControl();
            const QStringList ids = load(control, [&] { row.First(control); });
            Rules(control);
            expectLoaded(*control.GetContentInfo()->GetBaseContent(), ids);
        }

        SCOPED_TRACE("the control's end");
        MakeControl();
        const TRef<IPlaylistContentInfo> info = fControls.back()->GetContentInfo();
        const QStringList ids = load(*fControls.back(), [] {});
        fControls.pop_back();
        expectLoaded(*info->GetBaseContent(), ids);
    }
    // The playlist in memory lent nothing: the control's entries are copies
    // with the same unique IDs, and their edits leave the playlist's own.
    TPlaybackControl& control = MakeControl();
    control.ContentLoadFileData(file, nullptr, inMemory.Get());
    Rules(control);
    for (int index = 0; index < 3; ++index) {
        SCOPED_TRACE(index);
        EXPECT_NE(control.GetItem(index), inMemory->GetItem(index));
        EXPECT_NE(TRef<IInterface>(control.GetMetadata(index)), TRef<IInterface>(inMemory->GetMetadata(index)));
        EXPECT_EQ(control.GetMetadata(index)->GetUniqueID(), inMemory->GetMetadata(index)->GetUniqueID());
    }
    control.GetItem(0)->SetTitle(QStringLiteral("edited"));
    control.GetMetadata(1)->SetState(pisSkipped);
    EXPECT_EQ(Titles(*inMemory), QStringList({"a", "b", "c"}));
    EXPECT_EQ(inMemory->GetMetadata(1)->GetState(), pisNormal);
}

// The importer's list of an M3U file gives no unique IDs: the control gives
// each item one as it takes them; the lists inside containers keep theirs.
TEST_F(PlaybackControlHousekeepingTest, ItemsLoadedFromAnM3UFileGetDistinctUniqueIDs)
{
    RegisterPlaylistStorageClasses(*fFactory);
    RegisterPlaylistItemClasses(*fFactory);
    const QString file = fRootFolder.filePath(QStringLiteral("list.m3u"));
    WriteFileBytes(file, "#Kestrova DUMMY 5 one\r\n#Kestrova DUMMY 5 two\r\n#Kestrova BEGINCONTAINER Block\r\n"
                         "#Kestrova DUMMY 5 inner one\r\n#Kestrova DUMMY 5 inner two\r\n#Kestrova ENDCONTAINER\r\n");
    TPlaybackControl& control = MakeControl();
    control.ContentLoadFile(file, nullptr);
    Rules(control);
    ASSERT_EQ(Titles(control), QStringList({"one", "two", "Block"}));
    const auto distinctIDs = [](IPlaylist& iList) {
        QSet<QString> ids;
        for (int index = 0; index < iList.GetCount(); ++index)
            ids.insert(iList.GetMetadata(index)->GetUniqueID());
        return !ids.contains(QString()) && ids.size() == iList.GetCount();
    };
    EXPECT_TRUE(distinctIDs(control));
    const TRef<IContainerPlaylistItem> container = QueryForced<IContainerPlaylistItem>(control.GetItem(2));
    ASSERT_EQ(container->GetPlaylist()->GetCount(), 2);
    EXPECT_TRUE(distinctIDs(*container->GetPlaylist()));
    const TRef<IPlaylist> base = control.GetContentInfo()->GetBaseContent();
    ASSERT_EQ(base->GetCount(), 3);
    for (int index = 0; index < 3; ++index)
        EXPECT_EQ(base->GetMetadata(index)->GetUniqueID(), control.GetMetadata(index)->GetUniqueID());
    EXPECT_FALSE(control.GetContentInfo()->GetStatusFlags().Contains(pcsfModifiedLocally));
}

// An M3U load's entries keep the metadata the importer's list made for them
// (of the control's kind) instead of copies: each is the control's own as a
// copy would be, sharing its lock and reading its times from it.
TEST_F(PlaybackControlHousekeepingTest, AnM3ULoadsEntryMetadataIsTheControlsOwn)
{
    RegisterPlaylistStorageClasses(*fFactory);
    RegisterPlaylistItemClasses(*fFactory);
    const QString file = fRootFolder.filePath(QStringLiteral("list.m3u"));
    WriteFileBytes(file, "#Kestrova DUMMY 5 one\r\n#Kestrova DUMMY 7 two\r\n#Kestrova DUMMY 9 three\r\n");
    TPlaybackControl& control = MakeControl();
    control.ContentLoadFile(file, nullptr);
    Rules(control);
    ASSERT_EQ(Titles(control), QStringList({"one", "two", "three"}));
    for (int index = 0; index < control.GetCount(); ++index) {
        SCOPED_TRACE(index);
        const TRef<IPlaylistItemMetadata> metadata = control.GetMetadata(index);
        ASSERT_TRUE(Supports<IPlaybackControlItemMetadata>(metadata.Get()));
        bool metadataFree = true;
        {
            const TReadScope<TPlaybackControl> hold(control);
            std::thread([&] {
                const TRef<IUpdateObject> update = QueryForced<IUpdateObject>(metadata);
                metadataFree = update->BeginUpdateWithTimeout(10);
                if (metadataFree)
                    update->EndUpdate();
            }).join();
        }
        EXPECT_FALSE(metadataFree);
    }
    // A start read at once after an edit is the one the rules settle on.
    const auto start = [&](int iIndex) { return control.GetMetadata(iIndex)->GetStartTime(sttCalculated); };
    const TDateTime before = start(2);
    control.Delete(0);
    const TDateTime atOnce = start(1);
    Rules(control);
    EXPECT_EQ(atOnce, start(1));
    EXPECT_NE(atOnce, before);
    // Its changes reach the control, whose rules run on them.
    const quint64 runs = control.RuleRunCount();
    control.GetMetadata(1)->SetState(pisSkipped);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (control.RuleRunCount() == runs && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GT(control.RuleRunCount(), runs);
}

// The rules hash the content only when something it is made of changed
// since they last looked; what they decide is what hashing every time gave.
TEST_F(PlaybackControlHousekeepingTest, EveryEditOfTheStoredFormAndOnlySuchAnEditMarksTheContentModified)
{
    using TStep = std::function<void(TPlaybackControl&)>;
    const auto item = [](TPlaybackControl& iControl, int iIndex) { return iControl.GetItem(iIndex); };
    struct TRow
    {
        const char* Name;
        // Each step is followed by a run of the rules.
        QList<TStep> Steps;
        bool Modified;
    };
    const QList<TRow> rows{
        {"nothing", {}, false},
        {"an item's title", {[&](TPlaybackControl& c) { item(c, 1)->SetTitle(QStringLiteral("x")); }}, true},
        {"an item's title set to what it is", {[&](TPlaybackControl& c) { item(c, 1)->SetTitle(QStringLiteral("b")); }}, false},
        {"an item's artist", {[&](TPlaybackControl& c) { item(c, 2)->SetArtist(QStringLiteral("someone")); }}, true},
        {"a field the stored form leaves out", {[&](TPlaybackControl& c) { item(c, 0)->SetComment(QStringLiteral("note")); }}, false},
        {"that field, then the title",
         {[&](TPlaybackControl& c) { item(c, 0)->SetComment(QStringLiteral("note")); },
          [&](TPlaybackControl& c) { item(c, 0)->SetTitle(QStringLiteral("x")); }},
         true},
        {"a title changed and changed back",
         {[&](TPlaybackControl& c) {
             const TUpdateScope<TPlaybackControl> update(c);
             item(c, 0)->SetTitle(QStringLiteral("x"));
             item(c, 0)->SetTitle(QStringLiteral("a"));
         }},
         false},
        // Played, skipped or pending again: what the playout does, no edit.
        {"an item's state", {[&](TPlaybackControl& c) { SetState(c, 2, pisSkipped); }}, false},
        {"states set and set back",
         {[&](TPlaybackControl& c) { SetState(c, 0, pisPlayed); }, [&](TPlaybackControl& c) { SetState(c, 0, pisNormal); }},
         false},
        {"a state, then an edit",
         {[&](TPlaybackControl& c) { SetState(c, 0, pisPlayed); },
          [&](TPlaybackControl& c) { item(c, 2)->SetTitle(QStringLiteral("x")); }},
         true},
        {"the playlist's title", {[&](TPlaybackControl& c) { c.SetTitle(QStringLiteral("evening")); }}, true},
        {"an item added", {[&](TPlaybackControl& c) { c.Add(Plain(QStringLiteral("d")).Get()); }}, true},
        {"an item deleted", {[&](TPlaybackControl& c) { c.Delete(1); }}, true},
        {"two items swapped", {[&](TPlaybackControl& c) { c.Move(0, 1); }}, true},
        {"an item moved and moved back",
         {[&](TPlaybackControl& c) {
             const TUpdateScope<TPlaybackControl> update(c);
             c.Move(0, 2);
             c.Move(2, 0);
         }},
         false},
        {"a quiet run, then an edit",
         {[&](TPlaybackControl& c) { c.Invalidate(); }, [&](TPlaybackControl& c) { item(c, 1)->SetArtist(QStringLiteral("x")); }},
         true},
    };
    RegisterPlaylistStorageClasses(*fFactory);
    fFactory->RegisterClass(IPlaylistItem::InterfaceID(), TInstanceObject::CreateAdapter(ClassOf<TFakePlaylistItem>()),
                            0);
    const QString file = fRootFolder.filePath(QStringLiteral("list.kvp"));
    const auto abc = [&] {
        const TRef<IPlaylist> playlist = fFactory->CreatePlaylist();
        for (const char* title : {"a", "b", "c"})
            playlist->Add(Plain(QString::fromLatin1(title)).Get());
        return playlist;
    };
    abc()->SaveToFile(file);
    // However the content came in, the base it is compared with is the
    // content once the rules settled after the load; an edit made in the
    // load's own update (its caller's) is part of it.
    struct TLoad
    {
        const char* Name;
        TStep Load;
    };
    const QList<TLoad> loads{
        {"from memory", [&](TPlaybackControl& c) { c.ContentLoadFileData(file, nullptr, abc().Get()); }},
        {"from a file", [&](TPlaybackControl& c) { c.ContentLoadFile(file, nullptr); }},
        {"from a file in an update that also edits",
         [&](TPlaybackControl& c) {
             const TUpdateScope<TPlaybackControl> update(c);
             c.ContentLoadFile(file, nullptr);
             item(c, 1)->SetArtist(QStringLiteral("meanwhile"));
         }},
    };
    for (const TLoad& load : loads) {
        for (const TRow& row : rows) {
            SCOPED_TRACE(load.Name);
            SCOPED_TRACE(row.Name);
            TPlaybackControl& control = MakeControl();
            load.Load(control);
            Rules(control);
            const TRef<IPlaylistContentInfo> info = control.GetContentInfo();
            ASSERT_FALSE(info->GetStatusFlags().Contains(pcsfModifiedLocally));
            for (const TStep& step : row.Steps) {
                step(control);
                // An item tells the control of its change by a message: the
                // rules asked for after it run once it has arrived.
                control.Invalidate();
                Rules(control);
            }
            EXPECT_EQ(info->GetStatusFlags().Contains(pcsfModifiedLocally), row.Modified);
        }
    }
}

// A long load costs the rules a few runs, not one per batch of the items'
// messages: the list takes its items over (owner, lock) before it observes
// them, and lets go of them after it stopped observing. What an item does
// after that still reaches the rules.
TEST_F(PlaybackControlHousekeepingTest, ALoadRunsTheRulesAFewTimesWhateverItsLengthAndLaterEditsStillReachThem)
{
    // Five times the batch a control's queue delivers before it runs its
    // rules: one message per item meant one run per batch.
    constexpr int cItems = 5000;
    RegisterPlaylistStorageClasses(*fFactory);
    RegisterPlaylistItemClasses(*fFactory);
    fFactory->RegisterClass(IPlaylistItem::InterfaceID(), TInstanceObject::CreateAdapter(ClassOf<TFakePlaylistItem>()),
                            0);
    TPlaybackControl& control = MakeControl();
    const QString file = fRootFolder.filePath(QStringLiteral("day.m3u"));
    QByteArray text;
    for (int index = 0; index < cItems; ++index)
        text += "#Kestrova DUMMY 180 Item " + QByteArray::number(index) + "\r\n";
    WriteFileBytes(file, text);
    const TRef<IPlaylist> inMemory = fFactory->CreatePlaylist();
    {
        const TUpdateScope<IPlaylist> update(*inMemory);
        for (int index = 0; index < cItems; ++index)
            inMemory->Add(Plain(QStringLiteral("Memory %1").arg(index)).Get());
    }
    struct TRow
    {
        const char* Name;
        std::function<void()> Load;
        const char* FirstTitle;
    };
    const QList<TRow> rows{
        {"a file into the empty control", [&] { control.ContentLoadFile(file, nullptr); }, "Item 0"},
        {"a playlist in memory over the file's items",
         [&] { control.ContentLoadFileData(QStringLiteral("memory.kvp"), nullptr, inMemory.Get()); }, "Memory 0"},
        {"the file again over those", [&] { control.ContentLoadFile(file, nullptr); }, "Item 0"},
    };
    const TRef<IPlaylistContentInfo> info = control.GetContentInfo();
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        const quint64 before = control.RuleRunCount();
        row.Load();
        // The rules the load asked for were posted after every message the
        // load made the items send: when they have run, all of those did.
        Rules(control);
        ASSERT_EQ(control.GetCount(), cItems);
        EXPECT_EQ(control.GetItem(0)->GetTitle(), QString::fromLatin1(row.FirstTitle));
        // Taken over all the same.
        EXPECT_NE(QueryForced<IUpdateObject>(control.GetItem(0))->GetOwner(), nullptr);
        EXPECT_LE(control.RuleRunCount() - before, 3u);
        ASSERT_FALSE(info->GetStatusFlags().Contains(pcsfModifiedLocally));
    }

    // An item's own change (a file's dummy item, which reports its
    // changes): its message alone runs the rules, which find the content
    // changed.
    const quint64 before = control.RuleRunCount();
    control.GetItem(cItems / 2)->SetTitle(QStringLiteral("edited"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!info->GetStatusFlags().Contains(pcsfModifiedLocally) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_TRUE(info->GetStatusFlags().Contains(pcsfModifiedLocally));
    EXPECT_GT(control.RuleRunCount(), before);
}

// An edit of the control leaves the times to the rules it runs; whoever
// reads them first, before or after those rules, reads what the rules
// settle on.
TEST_F(PlaybackControlHousekeepingTest, TimesReadAtOnceAfterAnEditAreThoseTheRulesSettleOn)
{
    TPlaybackControl& control = MakeControl();
    const auto timed = [&](const char* iTitle, double iSeconds) {
        const TRef<TFakePlaylistItem> item = Plain(QString::fromLatin1(iTitle));
        item->SetDuration(iSeconds);
        return item;
    };
    Add(control, {timed("a", 10.0), timed("b", 20.0), timed("c", 30.0)});
    const QList<std::pair<const char*, std::function<void()>>> edits{
        {"the last item deleted", [&] { control.Delete(control.GetCount() - 1); }},
        {"an item added", [&] { control.Add(timed("d", 40.0).Get()); }},
        {"two edits in one update",
         [&] {
             const TUpdateScope<TPlaybackControl> update(control);
             control.Delete(control.GetCount() - 1);
             control.Add(timed("e", 5.0).Get());
         }},
    };
    double previous = control.GetDuration();
    int changed = 0;
    for (const auto& [name, edit] : edits) {
        SCOPED_TRACE(name);
        edit();
        const double atOnce = control.GetDuration();
        Rules(control);
        EXPECT_DOUBLE_EQ(atOnce, control.GetDuration());
        changed += atOnce != previous ? 1 : 0;
        previous = atOnce;
    }
    // The edits changed what is read.
    EXPECT_EQ(changed, int(edits.size()));
}

TEST_F(PlaybackControlHousekeepingTest, AnAutomaticHookContainerTakesTheMusicAfterItsMarker)
{
    TPlaybackControl& control = MakeControl();
    const TRef<TAutoHookContainerPlaylistItem> hooks = MakeInstanceObject<TAutoHookContainerPlaylistItem>(&fInstance);
    hooks->SetCount(2);
    const auto music = [&](const char* iTitle) {
        const TRef<TFakePlaylistItem> item = Plain(QString::fromUtf8(iTitle));
        item->SetItemType(pitMusic);
        return item;
    };
    const TRef<TFakePlaylistItem> jingle = Plain("jingle");
    jingle->SetItemType(pitJingle);
    Add(control, {music("before"), hooks, MakeInstanceObject<TAutoHookContainerMarkerPlaylistItem>(&fInstance), jingle,
                  music("m1"), music("m2"), music("m3")});
    EXPECT_EQ(Titles(*hooks->GetPlaylist()), QStringList({"m1", "m2"}));
}

TEST_F(PlaybackControlHousekeepingTest, EmbeddedPlaylistsUnpackInPlaceWithADummyAboveWhenAsked)
{
    ConfigureOption(plcoAutoUnpackEmbeddedPlaylists, true);
    ConfigureOption(plcoUnpackEmbeddedPlaylistsDummy, true);
    TPlaybackControl& control = MakeControl();
    const TRef<TEmbeddedPlaylistPlaylistItem> embedded = MakeInstanceObject<TEmbeddedPlaylistPlaylistItem>(&fInstance);
    embedded->SetTitle(QStringLiteral("show"));
    embedded->GetPlaylist()->Add(Plain("inner1").Get());
    embedded->GetPlaylist()->Add(Plain("inner2").Get());
    Add(control, {Plain("first"), embedded, Plain("last")});
    EXPECT_EQ(Titles(control), QStringList({"first", "show", "inner1", "inner2", "last"}));
    EXPECT_FALSE(Supports<IEmbeddedPlaylistPlaylistItem>(control.GetItem(1)));

    // By hand, without the dummy; an item that holds no playlist is refused.
    control.SetOptions(TPlaybackControlOptions(control.GetOptions())
                           .Exclude(plcoAutoUnpackEmbeddedPlaylists)
                           .Exclude(plcoUnpackEmbeddedPlaylistsDummy));
    const TRef<TEmbeddedPlaylistPlaylistItem> other = MakeInstanceObject<TEmbeddedPlaylistPlaylistItem>(&fInstance);
    other->GetPlaylist()->Add(Plain("x").Get());
    control.Add(other.Get());
    Rules(control);
    ASSERT_TRUE(Supports<IEmbeddedPlaylistPlaylistItem>(control.GetItem(5)));
    control.UnpackEmbeddedPlaylist(control.GetItem(5).Get());
    Rules(control);
    EXPECT_EQ(Titles(control).last(), QStringLiteral("x"));
    EXPECT_THROW(control.UnpackEmbeddedPlaylist(control.GetItem(0).Get()), Exception);
}

// A list loaded from its file and played through in automation is the
// list as it was loaded: playing marks items played, which is the
// playout's doing, not an edit; New and closing do not ask to save it.
// An edit afterwards still counts.
TEST_F(PlaybackControlHousekeepingTest, PlayingALoadedListLeavesItUnmodified)
{
    RegisterPlaylistStorageClasses(*fFactory);
    RegisterPlaylistItemClasses(*fFactory);
    QString items;
    for (int index = 0; index < 2; ++index)
        items += QStringLiteral("<PlaylistItem Class=\"File\"><Title>Tone %1</Title><Filename>%2</Filename>"
                                "<Duration>1</Duration></PlaylistItem>")
                     .arg(index)
                     .arg(MakeTone(QStringLiteral("tone%1.wav").arg(index), 1.0, 440 * (index + 1), -6));
    const QString file = fRootFolder.filePath(QStringLiteral("show.kvp"));
    WriteFileBytes(file, (QStringLiteral("<?xml version=\"1.0\"?>\n<Playlist>") + items + QStringLiteral("</Playlist>"))
                             .toUtf8());
    TPlaybackControl& control = MakeControl();
    control.ContentLoadFile(file, nullptr);
    Rules(control);
    const TRef<IPlaylistContentInfo> info = control.GetContentInfo();
    ASSERT_EQ(control.GetCount(), 2);
    ASSERT_FALSE(info->GetStatusFlags().Contains(pcsfModifiedLocally));

    RunAndWaitForRules(control, [&] {
        control.SetAutomation(true);
        control.AutomationPlay();
    });
    // The test's clock plays the mixer; the files' decoders run on threads
    // of their own, which a busy machine may keep waiting.
    const auto played = [&] { return State(control, 0) == pisPlayed && State(control, 1) == pisPlayed; };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!played() && std::chrono::steady_clock::now() < deadline) {
        PlayFor(0.5);
        Rules(control);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(played()) << int(State(control, 0)) << " " << int(State(control, 1));
    control.Invalidate();
    Rules(control);
    EXPECT_FALSE(info->GetStatusFlags().Contains(pcsfModifiedLocally));

    control.GetItem(1)->SetTitle(QStringLiteral("edited"));
    control.Invalidate();
    Rules(control);
    EXPECT_TRUE(info->GetStatusFlags().Contains(pcsfModifiedLocally));
    control.SetAutomation(false);
    Rules(control);
}
