// The generation of one slot over a real SQLite library with templates
// stored through the template routes: the working playlist and its
// placeholders, the passes, markers, includes, hour restrictions, title
// replacements, the post-processing script and the daylight-saving hour.

#include "DB/Generator/GeneratorPassesFixture.h"
#include "DB/Support/TestDBEnvironment.h"

#include "Classes/Config/AutoMixRuleList.h"
#include "Classes/Config/ConfigObject.h"
#include "Classes/TimeZoneScope.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/ValueFormats.h"
#include "Playout/AutoMixRuleIntf.h"
#include "modules/DBAdvertising/AdvertisingUpdate.h"

#include <QByteArray>

#include <cstdlib>
#include <ctime>

// The fixture's facade class, described once for the whole binary.
KV_DEFINE_CLASS(TGeneratorPassesAccess, [](TClassInfoBuilder<TGeneratorPassesAccess>&) {})

// An advertising entry as the advertising module makes one.
class TGeneratorPassesAdEntry final : public TBaseDBTemplateItem, public virtual IAdvertisingDBTemplateItem
{
    // Both entry kinds in this file are declared with KV_CLASS here and described by a
    // KV_DEFINE_CLASS below. The class ID given there is the name that the tests pass to the
    // fixture's Entry() to create one.
    KV_CLASS(TGeneratorPassesAdEntry, TBaseDBTemplateItem)

public:
    using TBaseDBTemplateItem::TBaseDBTemplateItem;

    // Reads and writes of the block number both go through the locked helpers, so keep any new
    // access to fBlock on the same path.
    qint32 GetBlock() const override { return LockedRead(fBlock); }
    void SetBlock(qint32 iValue) override { LockedWrite(fBlock, iValue); }

private:
    // The private destructor keeps the object off the stack and out of reach of a plain delete;
    // its life is governed by the references held in TRef.
    ~TGeneratorPassesAdEntry() override = default;
    // Keep this initial value equal to the default of 1 named in the persistent attribute below,
    // so that a fresh entry and the stored default agree.
    qint32 fBlock = 1;
};

KV_DEFINE_CLASS(TGeneratorPassesAdEntry, [](TClassInfoBuilder<TGeneratorPassesAdEntry>& b) {
    // Names the interface in the class description. The advertising test reaches SetBlock through
    // Query<IAdvertisingDBTemplateItem>, not through the concrete class.
    b.Implements<IAdvertisingDBTemplateItem>();
    b.Attribute(ClassIDAttribute(QStringLiteral("GeneratorPassesAd")));
    // The block is persisted under the name Block, because the generator works from the stored
    // template: a value such as 3 set in a test has to survive the storing to show up in the spot
    // titles.
    b.Field("fBlock", &TGeneratorPassesAdEntry::fBlock, PersistentIntegerAttribute(QStringLiteral("Block"), 1));
})

// An entry of no kind the generator knows.
class TGeneratorPassesBareEntry final : public TBaseDBTemplateItem
{
    // Adds nothing to the base item and implements no further entry interface, which is what makes
    // the generator reject it. Giving it one of the known interfaces would defeat the test of the
    // unknown kind.
    KV_CLASS(TGeneratorPassesBareEntry, TBaseDBTemplateItem)

public:
    using TBaseDBTemplateItem::TBaseDBTemplateItem;

private:
    ~TGeneratorPassesBareEntry() override = default;
};

KV_DEFINE_CLASS(TGeneratorPassesBareEntry, [](TClassInfoBuilder<TGeneratorPassesBareEntry>& b) {
    // This ID reappears at the end of the expected text "Invalid template item type:
    // GeneratorPassesBare", so changing it means changing that expectation too.
    b.Attribute(ClassIDAttribute(QStringLiteral("GeneratorPassesBare")));
})

// Two spots named after the block and the slot's hour.
class TGeneratorPassesAdScheduler final : public TRefCounted, public virtual IAdBlockScheduler
{
public:
    // Keeps a plain pointer and takes no ownership, so the instance has to outlive the scheduler.
    explicit TGeneratorPassesAdScheduler(IInstanceData* iInstance) : fInstance(iInstance) {}
    // Builds a new playlist on each call. Both arguments end up in the titles, so a test can read
    // from the result which block and which hour the generator asked for: block 3 for a slot at
    // 15:00 gives "block 3 at 15 spot 1" and "block 3 at 15 spot 2".
    TRef<IPlaylist> GetAdBlock(int iBlock, TDateTime iSlot) override
    {
        const TRef<IPlaylist> block = fInstance->GetFactory()->CreatePlaylist();
        // Two spots rather than one show that a single advertising entry may expand to several
        // items, and that their order is kept.
        for (int spot = 1; spot <= 2; ++spot) {
            const TRef<IPlaylistItem> item = fInstance->GetFactory()->CreateBreakPlaylistItem();
            // Only the hour of the slot is used; minutes and date don't appear in the title.
            item->SetTitle(QStringLiteral("block %1 at %2 spot %3").arg(iBlock).arg(iSlot.ToQTime().hour()).arg(spot));
            block->Add(item.Get());
        }
        return block;
    }

private:
    ~TGeneratorPassesAdScheduler() override = default;
    IInstanceData* fInstance;
};

// Stands in the module list as the source of ad schedulers. The generator finds it there by way of
// the instance, so it has an effect only after SetModules.
class TGeneratorPassesAdModule final : public TModule, public virtual IAdBlockSchedulerFactory
{
public:
    using TModule::TModule;
    // Ignores all three arguments and returns a new scheduler each time, bound to the instance
    // this module was created with.
    TRef<IAdBlockScheduler> CreateAdBlockScheduler(IDBAccess*, const QString&, TAdBlockLogEvent) override
    {
        return MakeRef<TGeneratorPassesAdScheduler>(Instance());
    }

private:
    ~TGeneratorPassesAdModule() override = default;
};


namespace {

class GeneratorPassesTest : public ::testing::Test
{
protected:
    // GoogleTest constructs the test class anew for each TEST_F, so each test has its own fixture,
    // and templates or songs stored by one test are not carried along in this member to the next.
    TGeneratorPassesFixture fFixture{seSQLite};
};

// Follows one ResetTiming flag through insertion into another playlist and then through Save and
// Load. The flag belongs to the position's scheduler metadata, not to the playlist item, so it has
// to be moved along explicitly by the playlist.
TEST_F(GeneratorPassesTest, WorkingPlaylistEntriesKeepResetTimingThroughCopiesAndStorage)
{
    TFakeInstanceData& instance = fFixture.Instance();
    const TRef<IDBPlaylistGeneratorPlaylist> selection = CreateDBPlaylistGeneratorPlaylist(&instance);
    selection->Add(fFixture.Break(QStringLiteral("A")).Get());
    selection->Add(fFixture.Break(QStringLiteral("B")).Get());
    EXPECT_FALSE(selection->GetSchedulerMetadata(0)->GetResetTiming());
    // Only the second entry is flagged. With both set, a flag attached to the wrong position would
    // go unnoticed.
    selection->GetSchedulerMetadata(1)->SetResetTiming(true);

    // Moving a selection into the result takes the flag along.
    const TRef<IDBPlaylistGeneratorPlaylist> result = CreateDBPlaylistGeneratorPlaylist(&instance);
    result->Add(fFixture.Break(QStringLiteral("First")).Get());
    // Inserting behind "First" shifts the selection by one: A goes from index 0 to 1 and B from 1
    // to 2. The flag therefore has to be found at index 2 afterwards.
    result->InsertList(1, selection.Get(), true);
    ASSERT_EQ(TGeneratorPassesFixture::Titles(result.Get()), (QStringList{"First", "A", "B"}));
    EXPECT_FALSE(result->GetSchedulerMetadata(1)->GetResetTiming());
    EXPECT_TRUE(result->GetSchedulerMetadata(2)->GetResetTiming());
    // The very same item object is in both playlists: the insertion shares the items and leaves
    // the selection filled.
    EXPECT_EQ(result->GetItem(2).Get(), selection->GetItem(1).Get());

    // Stored with the entry, read back by another working playlist.
    const TRef<IDBPlaylistGeneratorPlaylist> loaded = CreateDBPlaylistGeneratorPlaylist(&instance);
    loaded->Load(result->Save(0).Get());
    // An assertion rather than an expectation, since the next lines index into the loaded playlist
    // and would make no sense with fewer entries.
    ASSERT_EQ(loaded->GetCount(), 3);
    EXPECT_TRUE(loaded->GetSchedulerMetadata(2)->GetResetTiming());
    EXPECT_FALSE(loaded->GetSchedulerMetadata(0)->GetResetTiming());
    EXPECT_TRUE(result->GetXML(false).contains(QStringLiteral("ResetTiming")));
}

// Both placeholders count as dummy items, so code that treats dummies alike accepts them. The
// negative checks matter as much as the positive ones: a later pass can tell the two apart only if
// neither supports the other's interface.
TEST_F(GeneratorPassesTest, PlaceholdersAreDummyItemsWithTheirOwnInterfaces)
{
    TFakeInstanceData& instance = fFixture.Instance();
    const TRef<IDBTemplateItem> entry = fFixture.RandomFill(7);
    const TRef<IPlaylistItem> later = CreateHandleLaterPlaylistItem(&instance, entry.Get());
    ASSERT_TRUE(Supports<IHandleLaterPlaylistItem>(later.Get()));
    EXPECT_TRUE(Supports<IDummyPlaylistItem>(later.Get()));
    EXPECT_FALSE(Supports<IAutoRemovePlaylistItem>(later.Get()));
    // The placeholder hands back the same entry object, not a copy, so whoever resolves it later
    // works on the entry of the template.
    EXPECT_EQ(Query<IHandleLaterPlaylistItem>(later.Get())->GetTemplateItem().Get(), entry.Get());
    // With zero length the placeholder adds nothing to the running time of the playlist while it
    // waits to be resolved.
    EXPECT_EQ(later->GetDuration(), 0.0);

    const TRef<IPlaylistItem> keeper = CreateAutoRemovePlaylistItem(&instance);
    EXPECT_TRUE(Supports<IAutoRemovePlaylistItem>(keeper.Get()));
    EXPECT_TRUE(Supports<IDummyPlaylistItem>(keeper.Get()));
    EXPECT_FALSE(Supports<IHandleLaterPlaylistItem>(keeper.Get()));
}

// In Berlin the clocks go back from 3:00 to 2:00 on 25 October 2026, so local times from 2:00 up
// to 3:00 occur twice that night. The cases take the hour before, the start and the middle of the
// repeated hour, and the hour after. An empty date has to give false as well.
TEST_F(GeneratorPassesTest, AmbiguousHourIsTheRepeatedHourOfTheLocalZone)
{
    // The answer depends on the process's local zone, so the test sets it itself instead of
    // relying on the machine's setting.
    const TTimeZoneScope zone("Europe/Berlin");
    struct TCase
    {
        TDateTime Slot;
        bool Ambiguous;
    };
    const TCase cases[] = {
        {TGeneratorPassesFixture::Slot(2026, 10, 25, 1), false},
        {TGeneratorPassesFixture::Slot(2026, 10, 25, 2), true},
        {TGeneratorPassesFixture::Slot(2026, 10, 25, 2, 30), true},
        {TGeneratorPassesFixture::Slot(2026, 10, 25, 3), false},
        // Spring: the skipped hour is no repeated one.
        {TGeneratorPassesFixture::Slot(2026, 3, 29, 2), false},
        {TGeneratorPassesFixture::Slot(2026, 7, 1, 2), false},
        {TDateTime(), false},
    };
    // The slot is streamed into the message because a bare true/false mismatch would not tell
    // which case failed.
    for (const TCase& test : cases)
        EXPECT_EQ(IsAmbiguousLocalHour(test.Slot), test.Ambiguous) << DateTimeToISO(test.Slot).toStdString();
    // The scopes are nested: this one is destroyed before the Berlin scope above. The check
    // repeats the slot that was ambiguous in Berlin, which shows that the zone decides and not the
    // date alone.
    const TTimeZoneScope utc("UTC");
    EXPECT_FALSE(IsAmbiguousLocalHour(TGeneratorPassesFixture::Slot(2026, 10, 25, 2)));
}

// One template with two markers, a song and a plain dummy is generated twice by the same
// generator, first for a real slot and then for an empty one, so nothing of the first slot may
// remain in the second result.
TEST_F(GeneratorPassesTest, EntriesInTemplateOrderAndMarkersCarryTheSlot)
{
    const qint32 song = fFixture.AddSong(QStringLiteral("Artist"), QStringLiteral("Song"), 180);
    const TRef<IDBTemplateItem> middle = fFixture.Dummy(QStringLiteral("Mid"), 30);
    {
        // The interface refers to the same entry, so values set through it are part of what Store
        // writes further down. They have to be set before the storing.
        const TRef<IBaseDummyDBTemplateItem> values = Query<IBaseDummyDBTemplateItem>(middle.Get());
        values->SetItemArtist(QStringLiteral("Voice"));
        values->SetItemType(pitVoice);
        values->SetItemColor(0x00FF00);
    }
    const QString id = fFixture.Store(QStringLiteral("Plain"),
                                      {fFixture.Dummy(QStringLiteral("Top"), 0, "StartOfHour"), fFixture.Specific(song),
                                       middle, fFixture.Dummy(QStringLiteral("End"), 0, "EndOfHour")});
    const TRef<TGeneratorPassesAccess> access = fFixture.NewAccess();
    const TRef<TDBPlaylistGenerator> generator = fFixture.NewGenerator(access.Get());

    struct TCase
    {
        TDateTime Slot;
        QString Attribute;
    };
    // An empty date is written as 1899-12-30, the zero point of this date type, and not left out.
    // The markers therefore carry the attribute in both cases.
    const TCase cases[] = {{TGeneratorPassesFixture::Slot(2026, 5, 4, 14), QStringLiteral("2026-05-04T14:00:00")},
                           {TDateTime(), QStringLiteral("1899-12-30T00:00:00")}};
    for (const TCase& test : cases) {
        const TRef<IPlaylist> result =
            generator->GenerateSinglePlaylist(id, QString(), QString(), test.Slot, 3600, nullptr);
        // The later checks address items by index, from 0 for Top to 3 for End, so the test stops
        // here if the order or count is different.
        ASSERT_EQ(TGeneratorPassesFixture::Titles(result.Get()), (QStringList{"Top", "Song", "Mid", "End"}));
        // The working playlist is internal to the generation. The caller gets an ordinary playlist
        // without the scheduler metadata.
        EXPECT_FALSE(Supports<IDBPlaylistGeneratorPlaylist>(result.Get()));
        EXPECT_EQ(result->GetBaseTime(), test.Slot);
        // AddSong returns a number while items carry their database ID as text, hence the
        // conversion.
        EXPECT_EQ(result->GetItem(1)->GetDatabaseID(), QString::number(song));
        EXPECT_EQ(result->GetItem(2)->GetDuration(), 30.0);
        EXPECT_EQ(result->GetItem(2)->GetArtist(), QStringLiteral("Voice"));
        EXPECT_EQ(result->GetItem(2)->GetItemType(), pitVoice);
        EXPECT_EQ(result->GetItem(2)->GetColor(), 0x00FF00);
        // The kind's own colour leaves the marker without one.
        EXPECT_EQ(result->GetItem(0)->GetColor(), clNone);
        EXPECT_EQ(result->GetItem(0)->GetAttributes()->GetValue(QStringLiteral("$PLAYLISTSLOT")), test.Attribute);
        EXPECT_EQ(result->GetItem(3)->GetAttributes()->GetValue(QStringLiteral("$PLAYLISTSLOT")), test.Attribute);
        // An index of -1 means the name is absent. Mid is a dummy like the markers but was created
        // without a marker kind, so it gets no slot attribute.
        EXPECT_EQ(result->GetItem(2)->GetAttributes()->IndexOfName(QStringLiteral("$PLAYLISTSLOT")), -1);
        EXPECT_EQ(result->ContainsSlot(test.Slot), true);
    }
}

// Covers both ways a generation can go wrong: an include that fails inside a template and is
// ignored, and a failure that ends the whole call. After either, the same generator must be able
// to produce the same templates again.
TEST_F(GeneratorPassesTest, IncludesGenerateInPlaceAndTheGuardIsEmptyAfterAFailure)
{
    const QString inner =
        fFixture.Store(QStringLiteral("Inner"), {fFixture.Dummy(QStringLiteral("b1")), fFixture.Dummy(QStringLiteral("b2"))});
    const TRef<IDBTemplateItem> missing = fFixture.Include(QStringLiteral("999999"));
    // With this option the unreadable include vanishes from the result without an error item; the
    // expected titles go straight from b2 to a2.
    missing->SetOptions(TDBTemplateItemOptions{tioIgnoreErrors});
    const QString outer = fFixture.Store(QStringLiteral("Outer"),
                                         {fFixture.Dummy(QStringLiteral("a1")), fFixture.Include(inner), missing,
                                          fFixture.Dummy(QStringLiteral("a2"))});
    const TRef<TGeneratorPassesAccess> access = fFixture.NewAccess();
    const TRef<TDBPlaylistGenerator> generator = fFixture.NewGenerator(access.Get());
    const TDateTime slot = TGeneratorPassesFixture::Slot(2026, 5, 4, 9);
    // The second round is the real check. If the first had left Outer or Inner registered as being
    // generated, the include would now be taken for a recursive one and the titles would differ.
    for (int round = 0; round < 2; ++round)
        EXPECT_EQ(TGeneratorPassesFixture::Titles(
                      generator->GenerateSinglePlaylist(outer, QString(), QString(), slot, 3600, nullptr).Get()),
                  (QStringList{"a1", "b1", "b2", "a2"}));

    // Expects an Exception from the call. An empty iMessage means that any text will do, which
    // suits failures whose wording comes from the database layer.
    const auto expectFailure = [&](const QString& iID, const QString& iMessage) {
        try {
            generator->GenerateSinglePlaylist(iID, QString(), QString(), slot, 3600, nullptr);
            // Reports the failure without throwing, so it doesn't land in the catch below.
            ADD_FAILURE() << "no failure for " << iID.toStdString();
        } catch (const Exception& e) {
            if (!iMessage.isEmpty())
                EXPECT_EQ(e.Message(), iMessage);
        }
    };
    expectFailure(QString(), QStringLiteral("Template ID was not specified"));
    // A template that cannot be read fails the slot; the next slot starts clean.
    expectFailure(QStringLiteral("999999"), QString());
    // Inner was used as an include and is now generated as the outermost template, directly after
    // two failed calls; its two dummies must both be there.
    EXPECT_EQ(generator->GenerateSinglePlaylist(inner, QString(), QString(), slot, 3600, nullptr)->GetCount(), 2);
}

// A template that is already being generated can't be included again, or the generation would
// never end. With errors ignored only the recursive entry drops out, and the entries around it
// stay.
TEST_F(GeneratorPassesTest, IgnoredRecursiveIncludesLeaveTheRestOfTheHour)
{
    // Direct (A includes A) and through another template (B includes C includes B).
    const TRef<TDBTemplate> self = fFixture.NewTemplate(QStringLiteral("Self"), {});
    // Stored empty first, because the include needs the template's ID and that exists only after
    // storing. Update then puts the real content under the same ID.
    const QString selfID = fFixture.Store(self.Get());
    const TRef<IDBTemplateItem> selfInclude = fFixture.Include(selfID);
    selfInclude->SetOptions(TDBTemplateItemOptions{tioIgnoreErrors});
    fFixture.Update(selfID, fFixture.NewTemplate(QStringLiteral("Self"),
                                                 {fFixture.Dummy(QStringLiteral("before")), selfInclude,
                                                  fFixture.Dummy(QStringLiteral("after"))})
                                .Get());
    const QString firstID = fFixture.Store(fFixture.NewTemplate(QStringLiteral("First"), {}).Get());
    // This include needs no option to ignore errors: when Second is generated, First is not yet in
    // progress. Only the way back from First to Second is recursive.
    const QString secondID = fFixture.Store(
        QStringLiteral("Second"), {fFixture.Dummy(QStringLiteral("second")), fFixture.Include(firstID)});
    const TRef<IDBTemplateItem> back = fFixture.Include(secondID);
    back->SetOptions(TDBTemplateItemOptions{tioIgnoreErrors});
    fFixture.Update(firstID, fFixture.NewTemplate(QStringLiteral("First"),
                                                  {fFixture.Dummy(QStringLiteral("first")), back}).Get());

    const TRef<TGeneratorPassesAccess> access = fFixture.NewAccess();
    const TRef<TDBPlaylistGenerator> generator = fFixture.NewGenerator(access.Get());
    const TDateTime slot = TGeneratorPassesFixture::Slot(2026, 5, 4, 9);
    EXPECT_EQ(TGeneratorPassesFixture::Titles(
                  generator->GenerateSinglePlaylist(selfID, QString(), QString(), slot, 3600, nullptr).Get()),
              (QStringList{"before", "after"}));
    // Second gives "second" and enters First, which gives "first" and then tries to include
    // Second. That one is still in progress and is skipped, so the result ends with two titles.
    EXPECT_EQ(TGeneratorPassesFixture::Titles(
                  generator->GenerateSinglePlaylist(secondID, QString(), QString(), slot, 3600, nullptr).Get()),
              (QStringList{"second", "first"}));
}

// Each entry is allowed in the whole week except for one cell of the grid, and only the entry
// whose cell matches the slot may disappear.
TEST_F(GeneratorPassesTest, HourRestrictionsSkipEntriesOfOtherWeekdaysAndHours)
{
    // 2026-05-04 is a Monday: the first row of the grid.
    const TDateTime slot = TGeneratorPassesFixture::Slot(2026, 5, 4, 14);
    struct TCase
    {
        int Weekday; // Monday 0
        int Hour;
        bool Produced;
    };
    // The neighbours guard against shifted indexes: hours 13 and 15 on Monday would reveal an hour
    // off by one, and rows 6 and 1 a week that starts on another day. Only row 0, hour 14 matches
    // a Monday slot at 14:00.
    const TCase cases[] = {{0, 14, false}, {0, 13, true}, {0, 15, true}, {6, 14, true}, {1, 14, true}};
    QList<TRef<IDBTemplateItem>> entries{fFixture.Dummy(QStringLiteral("always"))};
    QStringList expected{QStringLiteral("always")};
    for (const TCase& test : cases) {
        THourGrid grid;
        // True means allowed. The grid is filled completely before one cell is cleared, so no cell
        // is left to chance.
        for (auto& day : grid)
            day.fill(true);
        grid[size_t(test.Weekday)][size_t(test.Hour)] = false;
        const QString title = QStringLiteral("off %1/%2").arg(test.Weekday).arg(test.Hour);
        const TRef<IDBTemplateItem> entry = fFixture.Dummy(title);
        entry->SetHourRestrictions(HourGridToString(grid, true));
        entries.append(entry);
        // The expected titles grow in the same order as the entries, so the comparison below
        // checks the order as well as the selection.
        if (test.Produced)
            expected.append(title);
    }
    const QString id = fFixture.Store(QStringLiteral("Restricted"), entries);
    const TRef<TGeneratorPassesAccess> access = fFixture.NewAccess();
    const TRef<TDBPlaylistGenerator> generator = fFixture.NewGenerator(access.Get());
    EXPECT_EQ(TGeneratorPassesFixture::Titles(
                  generator->GenerateSinglePlaylist(id, QString(), QString(), slot, 3600, nullptr).Get()),
              expected);
}

// An entry with a replace title adds no item at its own place; its item takes the place of the
// items already generated that bear that exact title, at the top level and inside containers.
TEST_F(GeneratorPassesTest, ReplaceTitleReplacesExactTitlesAlsoInsideContainers)
{
    TFakeInstanceData& instance = fFixture.Instance();
    const TRef<IDBTemplateItem> external = fFixture.External([&](IPlaylist* ioItems) {
        ioItems->Add(fFixture.Break(QStringLiteral("Jingle")).Get());
        // Near misses: this one differs only in case, and "JINGLE " further down in case and by a
        // trailing blank. Both have to stay, so the comparison neither folds case nor trims.
        ioItems->Add(fFixture.Break(QStringLiteral("jingle")).Get());
        const TRef<IContainerPlaylistItem> container = instance.GetFactory()->CreateContainerPlaylistItem();
        container->SetTitle(QStringLiteral("Box"));
        container->GetPlaylist()->Add(fFixture.Break(QStringLiteral("Inner")).Get());
        container->GetPlaylist()->Add(fFixture.Break(QStringLiteral("Jingle")).Get());
        ioItems->Add(container.Get());
        ioItems->Add(fFixture.Break(QStringLiteral("JINGLE ")).Get());
    });
    const TRef<IDBTemplateItem> replacement = fFixture.Dummy(QStringLiteral("New"));
    replacement->SetReplaceTitle(QStringLiteral("Jingle"));
    // Comes after the first replacement, which has already turned both Jingle items into New. It
    // finds nothing to replace, and its own title must not appear in the result either.
    const TRef<IDBTemplateItem> second = fFixture.Dummy(QStringLiteral("Never"));
    second->SetReplaceTitle(QStringLiteral("Jingle"));
    const QString id = fFixture.Store(QStringLiteral("Replacing"), {external, replacement, second});
    const TRef<TGeneratorPassesAccess> access = fFixture.NewAccess();
    const TRef<TDBPlaylistGenerator> generator = fFixture.NewGenerator(access.Get());

    const TRef<IPlaylist> result = generator->GenerateSinglePlaylist(
        id, QString(), QString(), TGeneratorPassesFixture::Slot(2026, 5, 4, 14), 3600, nullptr);
    ASSERT_EQ(TGeneratorPassesFixture::Titles(result.Get()), (QStringList{"New", "jingle", "Box", "JINGLE "}));
    // Replacing an item at the top level leaves the new item unmarked, whereas the container below
    // is marked as customized because its content was changed.
    EXPECT_FALSE(result->GetItem(0)->GetCustomized());
    const TRef<IContainerPlaylistItem> box = Query<IContainerPlaylistItem>(result->GetItem(2).Get());
    // Query gives an empty reference if the item is no container, so this has to stop the test
    // before box is used.
    ASSERT_TRUE(box);
    EXPECT_EQ(TGeneratorPassesFixture::Titles(box->GetPlaylist().Get()), (QStringList{"Inner", "New"}));
    EXPECT_TRUE(box->GetCustomized());
    // The template's own items are untouched.
    const TRef<IPlaylist> own = Query<IExternalDBTemplateItem>(external.Get())->GetItems();
    EXPECT_EQ(own->GetItem(0)->GetTitle(), QStringLiteral("Jingle"));
}

// The third argument names the transition template. Left empty, the two songs follow each other
// directly with nothing between them.
TEST_F(GeneratorPassesTest, TransitionsOnlyWithATransitionTemplate)
{
    const qint32 first = fFixture.AddSong(QStringLiteral("A"), QStringLiteral("One"), 180);
    const qint32 second = fFixture.AddSong(QStringLiteral("B"), QStringLiteral("Two"), 180);
    const QString id = fFixture.Store(QStringLiteral("Songs"), {fFixture.Specific(first), fFixture.Specific(second)});
    const TRef<TGeneratorPassesAccess> access = fFixture.NewAccess();
    const TRef<TDBPlaylistGenerator> generator = fFixture.NewGenerator(access.Get());
    const TDateTime slot = TGeneratorPassesFixture::Slot(2026, 5, 4, 14);
    EXPECT_EQ(TGeneratorPassesFixture::Titles(
                  generator->GenerateSinglePlaylist(id, QString(), QString(), slot, 3600, nullptr).Get()),
              (QStringList{"One", "Two"}));
    // A transition template is fetched only when named; one that is not there fails the slot.
    EXPECT_THROW(generator->GenerateSinglePlaylist(id, QString(), QStringLiteral("999999"), slot, 3600, nullptr),
                 Exception);
}

// The slot starts at 10:00. Jingle lasts until 10:05, and Long song fills exactly the ten minutes
// up to the hard time 10:15, so balancing has to move it in front of News. Without the option the
// same template keeps its order and the gap.
TEST_F(GeneratorPassesTest, AutoFloatBalancesTheResultOnlyWhenTheTemplateAsksForIt)
{
    // Five minutes of jingle, news with the hard time 10:15, then ten minutes of music.
    const auto external = [&](const QString& iTitle, double iDuration, TTiming iTiming) {
        return fFixture.External([&](IPlaylist* ioItems) {
            const TRef<IPlaylistItem> item = fFixture.Library().NewItem("Dummy");
            const TUpdateScope update(*item);
            item->SetTitle(iTitle);
            item->SetDuration(iDuration);
            item->SetTiming(iTiming);
            // A time of day counted in seconds: 10 * 3600 + 15 * 60 = 36900, which is 10:15. All
            // three items get it, but only News is given the hard timing.
            item->SetFixTime(SecondsToDateTime(10 * 3600 + 15 * 60));
            ioItems->Add(item.Get());
        });
    };
    const TRef<TGeneratorPassesAccess> access = fFixture.NewAccess();
    const TRef<TDBPlaylistGenerator> generator = fFixture.NewGenerator(access.Get());
    struct TCase
    {
        TDBTemplateOptions Options;
        QStringList Titles;
    };
    const TCase cases[] = {{TDBTemplateOptions{}, {"Jingle", "News", "Long song"}},
                           {TDBTemplateOptions{toAutoFloat}, {"Jingle", "Long song", "News"}}};
    for (const TCase& test : cases) {
        const TRef<TDBTemplate> hour = fFixture.NewTemplate(
            QStringLiteral("Float"), {external(QStringLiteral("Jingle"), 300, timNormal),
                                      external(QStringLiteral("News"), 60, timHard),
                                      external(QStringLiteral("Long song"), 600, timNormal)});
        // The options are part of the template and have to be set before it is stored, since the
        // generator is given only the ID.
        hour->SetOptions(test.Options);
        const TRef<IPlaylist> result = generator->GenerateSinglePlaylist(
            fFixture.Store(hour.Get()), QString(), QString(), TGeneratorPassesFixture::Slot(2026, 5, 4, 10), 3600,
            nullptr);
        ASSERT_EQ(TGeneratorPassesFixture::Titles(result.Get()), test.Titles);
        // News is at index 1 in the first case and 2 in the second, so its position is looked up
        // from the expected titles. Balancing may move items but must not change their timing.
        EXPECT_EQ(result->GetItem(int(test.Titles.indexOf(QStringLiteral("News"))))->GetTiming(), timHard);
    }
}

TEST_F(GeneratorPassesTest, RegionContainerHoldsEachRegionsSubPlaylistOfTheSlot)
{
    TFakeInstanceData& instance = fFixture.Instance();
    // Two regions are configured, which is the limit that region 3 below is measured against.
    instance.SetRegionalization({}, TByteMap{}, 2);
    const TDateTime slot = TGeneratorPassesFixture::Slot(2026, 5, 4, 14);
    const TRef<TGeneratorPassesAccess> access = fFixture.NewAccess();
    // Three sub-playlists are stored for the slot, one more than there are regions. Number 2
    // therefore exists although it is not fetched, so the empty region 3 can only come from the
    // region limit.
    for (int subPlaylist = 1; subPlaylist <= 3; ++subPlaylist) {
        const TRef<IPlaylist> stored = instance.GetFactory()->CreatePlaylist();
        stored->Add(fFixture.Break(QStringLiteral("sub %1 a").arg(subPlaylist)).Get());
        stored->Add(fFixture.Break(QStringLiteral("sub %1 b").arg(subPlaylist)).Get());
        // Stored through the same access and for the same slot that the generator is given below;
        // the region container looks its content up by them.
        access->SavePlaylist(QStringLiteral("1"), slot, subPlaylist, stored.Get());
    }
    const qint32 filler = fFixture.AddSong(QStringLiteral("Bed"), QStringLiteral("Filler"), 60);
    const TRef<IDBTemplateItem> entry = fFixture.Entry("RegionContainer");
    {
        const TRef<IRegionContainerDBTemplateItem> regions = Query<IRegionContainerDBTemplateItem>(entry.Get());
        // Region and sub-playlist numbers are crossed on purpose of the check: region 1 takes 3
        // and region 2 takes 1. Swapping the two arguments somewhere, or using the region number
        // for both, would show in the titles.
        regions->SetSubPlaylist(1, 3);
        regions->SetSubPlaylist(2, 1);
        // Beyond the instance's regions: not fetched.
        regions->SetSubPlaylist(3, 2);
        regions->SetTitle(QStringLiteral("Local news"));
        regions->SetArtist(QStringLiteral("Desks"));
        regions->SetItemType(pitNews);
        regions->SetAutoFillMethod(afmFillerFadeOut);
        regions->SetFiller(QString::number(filler));
    }
    const QString id = fFixture.Store(QStringLiteral("Regional"), {entry});
    const TRef<TDBPlaylistGenerator> generator = fFixture.NewGenerator(access.Get());
    const TRef<IPlaylist> result = generator->GenerateSinglePlaylist(id, QString(), QString(), slot, 3600, nullptr);
    ASSERT_EQ(result->GetCount(), 1);
    const TRef<IRegionContainerPlaylistItem> container = Query<IRegionContainerPlaylistItem>(result->GetItem(0).Get());
    ASSERT_TRUE(container);
    EXPECT_EQ(container->GetTitle(), QStringLiteral("Local news"));
    EXPECT_EQ(container->GetArtist(), QStringLiteral("Desks"));
    EXPECT_EQ(container->GetItemType(), pitNews);
    EXPECT_EQ(container->GetAutoFillMethod(), afmFillerFadeOut);
    // The filler is stored in the entry as an ID only; the container must hold a resolved item,
    // which the next line dereferences.
    ASSERT_TRUE(container->GetFiller());
    EXPECT_EQ(container->GetFiller()->GetDatabaseID(), QString::number(filler));
    EXPECT_EQ(TGeneratorPassesFixture::Titles(container->GetContent(1).Get()), (QStringList{"sub 3 a", "sub 3 b"}));
    EXPECT_EQ(TGeneratorPassesFixture::Titles(container->GetContent(2).Get()), (QStringList{"sub 1 a", "sub 1 b"}));
    EXPECT_FALSE(container->HasContent(3));
    instance.SetRegionalization({}, TByteMap{}, 0);
}

// Two rule lists are in force at once, one from the station's configuration and one from the
// instance. Each rule writes its name and the pair it was applied to into a journal, which shows
// whether the rules ran and in which order.
TEST_F(GeneratorPassesTest, AutoMixAppliesTheStationsRulesBeforeTheInstancesWhenTheTemplateAsksForIt)
{
    TFakeInstanceData& instance = fFixture.Instance();
    // The station's rules are handed over as JSON text, not as objects, so the class behind
    // IAutoMixRule is registered with the factory before anything is generated.
    instance.GetFactory()->RegisterClass(IAutoMixRule::InterfaceID(),
                                         TInstanceObject::CreateAdapter(ClassOf<TTestDBAutoMixRule>()), 0);
    // Makes a list with a single rule. The name serves as the tag by which the journal tells the
    // station's rule from the instance's.
    const auto rules = [&](const QString& iName) {
        const TRef<TAutoMixRuleList> list = MakeInstanceObject<TAutoMixRuleList>(&instance, true);
        const TRef<TTestDBAutoMixRule> rule = MakeInstanceObject<TTestDBAutoMixRule>(&instance);
        rule->SetName(iName);
        list->Add(rule.Get());
        return list;
    };
    const TRef<TAutoMixRuleList> instanceRules = rules(QStringLiteral("instance"));
    instance.SetAutoMixRules(instanceRules.Get());
    const TRef<TGeneratorPassesAccess> access = fFixture.NewAccess();
    access->SetStationConfigValue(QStringLiteral("1"), QStringLiteral("AutoMixRules"),
                                  rules(QStringLiteral("station"))->Save(0)->AsJSon(false, false));
    const TRef<TDBPlaylistGenerator> generator = fFixture.NewGenerator(access.Get());
    struct TCase
    {
        TDBTemplateOptions Options;
        QStringList Journal;
    };
    // The items a and b form one pair, so each list contributes one journal entry: the station's
    // first, then the instance's. Without the option no rule may run, although both lists are set.
    const TCase cases[] = {{TDBTemplateOptions{}, {}},
                           {TDBTemplateOptions{toAutoMix}, {"station a>b", "instance a>b"}}};
    for (const TCase& test : cases) {
        const TRef<TDBTemplate> hour = fFixture.NewTemplate(
            QStringLiteral("Mixed"), {fFixture.External([&](IPlaylist* ioItems) {
                ioItems->Add(fFixture.Break(QStringLiteral("a")).Get());
                ioItems->Add(fFixture.Break(QStringLiteral("b")).Get());
            })});
        hour->SetOptions(test.Options);
        // The journal is reached through a static function and collects across calls, so it is
        // emptied before each case; otherwise the entries of one would count for the next.
        TTestDBAutoMixRule::Journal().clear();
        generator->GenerateSinglePlaylist(fFixture.Store(hour.Get()), QString(), QString(),
                                          TGeneratorPassesFixture::Slot(2026, 5, 4, 10), 3600, nullptr);
        EXPECT_EQ(TTestDBAutoMixRule::Journal(), test.Journal);
    }
    instance.SetAutoMixRules(nullptr);
}

// Generates the same stored template first without and then with the advertising module. In either
// run an entry that can't be produced becomes an error item at its place, and the entries behind
// it are still generated.
TEST_F(GeneratorPassesTest, AdvertisingNeedsItsModuleAndAnUnknownKindIsAnError)
{
    TFakeInstanceData& instance = fFixture.Instance();
    // The classes have to be provided to the factory before Entry() asks for them by ID and before
    // the template is read back.
    for (const TClass entryClass : {ClassOf<TGeneratorPassesAdEntry>(), ClassOf<TGeneratorPassesBareEntry>()})
        ProvideClass(instance.GetFactory(), entryClass, 0);
    const TRef<IDBTemplateItem> advertising = fFixture.Entry("GeneratorPassesAd");
    Query<IAdvertisingDBTemplateItem>(advertising.Get())->SetBlock(3);
    const QString id = fFixture.Store(QStringLiteral("Breaks"), {fFixture.Dummy(QStringLiteral("before")), advertising,
                                                                 fFixture.Entry("GeneratorPassesBare"),
                                                                 fFixture.Dummy(QStringLiteral("after"))});
    const TRef<TGeneratorPassesAccess> access = fFixture.NewAccess();
    const TDateTime slot = TGeneratorPassesFixture::Slot(2026, 5, 4, 15);
    const QString unknown = QStringLiteral("Invalid template item type: GeneratorPassesBare");
    {
        const TRef<IPlaylist> result =
            fFixture.NewGenerator(access.Get())->GenerateSinglePlaylist(id, QString(), QString(), slot, 3600, nullptr);
        EXPECT_EQ(TGeneratorPassesFixture::Titles(result.Get()),
                  (QStringList{"before", "The advertising module is not loaded", unknown, "after"}));
        // Checking the titles alone would also accept ordinary items with these texts, so
        // positions 1 and 2 are tested for being errors.
        EXPECT_TRUE(TGeneratorPassesFixture::IsError(result.Get(), 1));
        EXPECT_TRUE(TGeneratorPassesFixture::IsError(result.Get(), 2));
    }
    const TRef<TModuleList> modules = MakeRef<TModuleList>();
    // The module is created for the same instance that it is then attached to, because its
    // schedulers use that instance's factory to create the playlist and spots.
    modules->Add(MakeInstanceObject<TGeneratorPassesAdModule>(&instance).Get());
    instance.SetModules(modules.Get());
    const TRef<IPlaylist> result =
        fFixture.NewGenerator(access.Get())->GenerateSinglePlaylist(id, QString(), QString(), slot, 3600, nullptr);
    // Only the advertising entry changes now that the module is present: it is replaced by the two
    // spots for block 3 and hour 15. The unknown kind remains an error.
    EXPECT_EQ(TGeneratorPassesFixture::Titles(result.Get()),
              (QStringList{"before", "block 3 at 15 spot 1", "block 3 at 15 spot 2", unknown, "after"}));
    instance.SetModules(nullptr);
}

// The script is run only if the connection was opened with dboAllowScripts. A refusal is logged
// and leaves the result as it is, while an allowed script without a scripting module fails the
// slot.
TEST_F(GeneratorPassesTest, PostprocessingScriptRunsOnlyWhereTheConnectionAllowsScripts)
{
    TFakeInstanceData& instance = fFixture.Instance();
    const TRef<TModuleList> modules = MakeRef<TModuleList>();
    // The test keeps its own reference, so the recorded Runs can still be read after the
    // generation and independently of the module list.
    const TRef<TGeneratorPassesScripting> scripting = MakeInstanceObject<TGeneratorPassesScripting>(&instance);
    modules->Add(scripting.Get());
    instance.SetModules(modules.Get());
    const TRef<TDBTemplate> scripted = fFixture.NewTemplate(
        QStringLiteral("Scripted"), {fFixture.Dummy(QStringLiteral("a")), fFixture.Dummy(QStringLiteral("b"))});
    scripted->SetPostprocessingScript(QStringLiteral("post.kvs"));
    const QString id = fFixture.Store(scripted.Get());
    const TDateTime slot = TGeneratorPassesFixture::Slot(2026, 5, 4, 14);
    // Counts the system log entries of one category that contain the text, so that the tests can
    // demand an exact number and notice a message logged twice.
    const auto runningLogged = [&](TLogCategory iCategory, const char* iText) {
        int count = 0;
        for (const TFakeLogEntry& entry : instance.SystemLog().Entries())
            if (entry.Category == iCategory && entry.Message.contains(QString::fromLatin1(iText)))
                ++count;
        return count;
    };

    // Declared outside the blocks below, so the directory outlives the generators that write their
    // decision logs into it. It is removed with its files at the end of the test.
    QTemporaryDir logs;
    const auto decisionLog = [&](const char* iName) {
        QFile file(logs.filePath(QString::fromLatin1(iName)));
        // A file that can't be opened gives an empty text, which makes the checks on its content
        // fail instead of passing unnoticed.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    {
        // The block ends the life of this generator before its decision log is read below. The
        // second block keeps its generator in use and has to call CloseLogFile instead.
        const TRef<TGeneratorPassesAccess> access = fFixture.NewAccess();
        const TRef<TDBPlaylistGenerator> generator =
            fFixture.NewGenerator(access.Get(), slot, logs.filePath(QStringLiteral("refused.txt")));
        // Both dummies are delivered although the script was refused: the refusal is a warning,
        // not an error of the slot.
        EXPECT_EQ(generator->GenerateSinglePlaylist(id, QString(), QString(), slot, 3600, nullptr)->GetCount(), 2);
        EXPECT_TRUE(scripting->Runs.isEmpty());
        EXPECT_EQ(runningLogged(lcWarning, "does not allow scripts"), 1);
    }
    EXPECT_TRUE(decisionLog("refused.txt")
                    .contains(QStringLiteral("Post-processing script post.kvs not run: the database connection does "
                                             "not allow scripts")));
    {
        const TRef<TGeneratorPassesAccess> access = fFixture.NewAccess(TDBOptions{dboAllowScripts});
        const TRef<TDBPlaylistGenerator> generator =
            fFixture.NewGenerator(access.Get(), slot, logs.filePath(QStringLiteral("allowed.txt")));
        // Two rounds with one generator show that the script runs once for each generated slot,
        // not once per generator.
        for (int round = 0; round < 2; ++round)
            generator->GenerateSinglePlaylist(id, QString(), QString(), slot, 3600, nullptr);
        // Each record holds the script name and the number of items it was run on, so the script
        // got the finished playlist with both entries.
        EXPECT_EQ(scripting->Runs, (QStringList{"post.kvs on 2", "post.kvs on 2"}));
        EXPECT_EQ(runningLogged(lcInfo, "Running post-processing script post.kvs of template Scripted"), 2);
        // Closes the log so that its text is complete in the file before it is read back by name.
        generator->CloseLogFile();
        EXPECT_EQ(decisionLog("allowed.txt").count(QStringLiteral("Running post-processing script post.kvs")), 2);

        // Allowed, but no scripting module: the slot fails.
        instance.SetModules(nullptr);
        EXPECT_THROW(generator->GenerateSinglePlaylist(id, QString(), QString(), slot, 3600, nullptr), EMessage);
    }
}

} // namespace
