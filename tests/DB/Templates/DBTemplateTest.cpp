// Hour templates: their documents, the timing pass over their entries and
// the forms that documents from outside are read in.

#include "DB/Templates/TemplateTestEnvironment.h"

#include "Foundation/Exceptions.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <optional>
#include <vector>

namespace {

class DBTemplateTest : public ::testing::Test
{
protected:
    // Returns the concrete class instead of the interface. The template starts without entries and
    // belongs to the fixture's instance.
    TRef<TDBTemplate> NewTemplate() { return MakeInstanceObject<TDBTemplate>(&fEnvironment.Instance()); }

    TTemplateTestEnvironment fEnvironment;
};

// One entry of a timing case: what it holds and what the pass gives it.
struct TTimingEntry
{
    // The fields from here to FixTimeFrame are set on the item before the pass; those from Offset
    // on are what its metadata must show afterwards.
    TTiming Timing = timNormal;
    double Duration = 0.0;
    bool Infinite = false;
    // Seconds from the top of the hour.
    double FixTime = 0.0;
    qint32 FixTimeFrame = 0;

    // Start in seconds from the top of the hour. It can be negative for a hard time before the
    // hour, and is -1 for an entry that has no start because an infinite one runs ahead of it.
    double Offset = 0.0;
    double EffectiveDuration = 0.0;
    // The silent gap before a fixed start: when an entry ends at 300 and the next is fixed at 600,
    // the second one has an underrun of 300.
    double Underrun = 0.0;
    TDBTemplateItemStatusFlags Flags;
};

struct TTimingCase
{
    const char* Name;
    std::vector<TTimingEntry> Entries;
};

// Without iEffective the entry is expected to play its full duration. A smaller value describes an
// entry cut by a later fixed time.
TTimingEntry Normal(double iDuration, double iOffset, std::optional<double> iEffective = std::nullopt)
{
    TTimingEntry entry;
    entry.Duration = iDuration;
    entry.Offset = iOffset;
    entry.EffectiveDuration = iEffective.value_or(iDuration);
    return entry;
}

// The effective length must be given, as it depends on what follows: from 60 up to a hard time at
// 1200 it is 1140, whatever the item's own duration.
TTimingEntry Infinite(double iDuration, double iOffset, double iEffective)
{
    TTimingEntry entry = Normal(iDuration, iOffset, iEffective);
    entry.Infinite = true;
    return entry;
}

// Works on a copy and replaces the offset, so the one passed to Normal does not matter. An
// overflowed entry keeps its own duration but is expected to play for 0 seconds.
TTimingEntry Overflowed(TTimingEntry iEntry, double iOffset)
{
    iEntry.Offset = iOffset;
    iEntry.EffectiveDuration = 0.0;
    iEntry.Flags = {tisfOverflow};
    return iEntry;
}

// iFixTime is what the entry asks for and iOffset what it gets; they differ when a soft entry is
// delayed. The effective duration is set to the full one, so a fixed entry that is itself cut
// cannot be described with this helper.
TTimingEntry Fixed(TTiming iTiming, double iFixTime, double iDuration, double iOffset, double iUnderrun,
                   qint32 iFrame = 0)
{
    TTimingEntry entry;
    entry.Timing = iTiming;
    entry.FixTime = iFixTime;
    entry.FixTimeFrame = iFrame;
    entry.Duration = iDuration;
    entry.Offset = iOffset;
    entry.EffectiveDuration = iDuration;
    entry.Underrun = iUnderrun;
    entry.Flags = {tisfFixedStart};
    return entry;
}

// The fix time stays 0 because the start is counted back from the next fixed entry. With a hard
// time at 1800, two entries of 60 s start at 1680 and 1740. If the entry before them ends at 600,
// the first gets the whole gap of 1080 as its underrun.
TTimingEntry Backtimed(double iDuration, double iOffset, double iUnderrun)
{
    TTimingEntry entry = Fixed(timBacktimed, 0.0, iDuration, iOffset, iUnderrun);
    return entry;
}

} // namespace

// Each case is a list of entries in playing order, holding both input and expected result. A hard
// time always starts on time and shortens what runs into it: two entries of 600 s before a hard
// time at 900 leave the second with 300.
TEST_F(DBTemplateTest, TimingPassLaysOutTheHour)
{
    // For soft times the frame limits the delay. Two entries of 600 s would end at 1200: a soft
    // time at 900 without a frame waits until then, but with a frame of 120 s it starts at 1020
    // and the second entry is cut to 420. Overflow comes in two kinds: behind an infinite entry
    // the offset is -1, while an entry that would start at 600, past a hard time at 300, keeps 600
    // as its offset.
    const std::vector<TTimingCase> cases = {
        {"empty", {}},
        {"normal entries only", {Normal(300, 0), Normal(600, 300), Normal(120, 900)}},
        {"infinite entry without a later fixed time",
         {Normal(60, 0), Infinite(100, 60, 100), Overflowed(Normal(60, 0), -1), Overflowed(Normal(30, 0), -1)}},
        {"infinite entry filling up to a hard time",
         {Normal(60, 0), Infinite(0, 60, 1140), Fixed(timHard, 1200, 10, 1200, 0)}},
        {"hard time cuts the entry before it",
         {Normal(600, 0), Normal(600, 600, 300), Fixed(timHard, 900, 60, 900, 0), Normal(30, 960)}},
        {"soft time without a frame waits for the entry before it",
         {Normal(600, 0), Normal(600, 600), Fixed(timSoft, 900, 60, 1200, 0), Normal(30, 1260)}},
        {"soft time with a frame of 120 s",
         {Normal(600, 0), Normal(600, 600, 420), Fixed(timSoft, 900, 60, 1020, 0, 120)}},
        {"soft time within its frame is not moved",
         {Normal(600, 0), Fixed(timSoft, 900, 60, 900, 300, 120)}},
        {"underrun before a hard time", {Normal(300, 0), Fixed(timHard, 600, 60, 600, 300)}},
        {"backtimed entries lead into a hard time",
         {Normal(600, 0), Backtimed(60, 1680, 1080), Backtimed(60, 1740, 0), Fixed(timHard, 1800, 30, 1800, 0)}},
        {"a hard first entry", {Fixed(timHard, 30, 60, 30, 30), Normal(100, 90)}},
        {"a hard first entry before the top of the hour", {Fixed(timHard, -30, 60, -30, 0), Normal(100, 30)}},
        {"an entry starting after the next fixed time cannot play",
         {Normal(600, 0, 300), Overflowed(Normal(600, 0), 600), Fixed(timHard, 300, 60, 300, 0)}},
        {"an infinite entry ends at the next fixed time, later entries play again",
         {Infinite(0, 0, 600), Overflowed(Normal(60, 0), -1), Fixed(timHard, 600, 60, 600, 0), Normal(30, 660)}},
    };
    for (const TTimingCase& each : cases) {
        SCOPED_TRACE(each.Name);
        const TRef<TDBTemplate> hour = NewTemplate();
        // Brackets the additions into one update. The checks read the metadata right after
        // EndUpdate, so the pass has to be finished by then.
        hour->BeginUpdate();
        for (const TTimingEntry& entry : each.Entries) {
            const TRef<IDBTemplateItem> item = fEnvironment.CreateItem(QStringLiteral("Dummy"));
            item->SetTiming(entry.Timing);
            item->SetDuration(entry.Duration);
            item->SetInfinite(entry.Infinite);
            // From seconds to the fraction of a day that fix times are stored in.
            item->SetFixTime(TDateTime(entry.FixTime / 86400.0));
            item->SetFixTimeFrame(entry.FixTimeFrame);
            hour->Add(item.Get());
        }
        hour->EndUpdate();
        // An assertion that ends the test, because the loop below uses the template's count to
        // index the expected entries.
        ASSERT_EQ(hour->GetCount(), int(each.Entries.size()));
        for (int index = 0; index < hour->GetCount(); ++index) {
            SCOPED_TRACE(index);
            const TTimingEntry& expected = each.Entries[size_t(index)];
            const TRef<IDBTemplateItemMetadata> metadata = hour->GetMetadata(index);
            // The fix times have been divided into days and come back as seconds, so tiny rounding
            // differences are allowed for.
            EXPECT_NEAR(metadata->GetCalculatedDuration(tidtOffset), expected.Offset, 1e-6);
            EXPECT_NEAR(metadata->GetCalculatedDuration(tidtDuration), expected.EffectiveDuration, 1e-6);
            EXPECT_NEAR(metadata->GetCalculatedDuration(tidtUnderrun), expected.Underrun, 1e-6);
            EXPECT_EQ(metadata->GetStatusFlags().Mask(), expected.Flags.Mask());
        }
    }
}

// Listeners would be flooded if each pass announced a change. The test counts the announcements of
// the second entry's metadata, whose offset depends on the first entry's duration.
TEST_F(DBTemplateTest, APassAnnouncesAMetadataChangeOnlyWhenItChangedSomething)
{
    const TRef<TDBTemplate> hour = NewTemplate();
    const TRef<IDBTemplateItem> first = fEnvironment.CreateItem(QStringLiteral("Dummy"));
    first->SetDuration(300);
    const TRef<IDBTemplateItem> second = fEnvironment.CreateItem(QStringLiteral("Dummy"));
    hour->BeginUpdate();
    hour->Add(first.Get());
    hour->Add(second.Get());
    hour->EndUpdate();
    EXPECT_EQ(hour->GetMetadata(1)->GetCalculatedDuration(tidtOffset), 300.0);

    // Shared: the list's own pass after the item's change message may run
    // on the dispatch thread at any time.
    const auto changes = std::make_shared<std::atomic<int>>(0);
    // The callback holds the counter by shared pointer, so a late call from another thread still
    // finds it valid. Changes without bit 64 are not counted.
    hour->GetMetadata(1)->SetOnSyncChange([changes](TInstanceObject*, TObjectID, TMessageType, quint32 iChanges) {
        if ((iChanges & 64) != 0)
            ++*changes;
    });
    // The same layout again: nothing to announce.
    hour->Invalidate();
    EXPECT_EQ(changes->load(), 0);
    // The first entry grows: the second starts later, announced once (the
    // pass the forwarded item change brings changes nothing more).
    first->SetDuration(500);
    // Runs the pass right here instead of waiting for the item's message, so the new offset can be
    // read on the next line.
    hour->Invalidate();
    EXPECT_EQ(hour->GetMetadata(1)->GetCalculatedDuration(tidtOffset), 500.0);
    EXPECT_EQ(changes->load(), 1);
    // Taken off before the test ends, so that later passes no longer call it.
    hour->GetMetadata(1)->SetOnSyncChange(nullptr);
}

// Unlike the test above, this one does not call Invalidate. The new offset can only come from the
// item's own change message, which shows that the list listens to its entries.
TEST_F(DBTemplateTest, AnEntrysChangeReachesTheTimingThroughTheList)
{
    const TRef<TDBTemplate> hour = NewTemplate();
    const TRef<IDBTemplateItem> first = fEnvironment.CreateItem(QStringLiteral("Dummy"));
    first->SetDuration(300);
    hour->BeginUpdate();
    hour->Add(first.Get());
    hour->Add(fEnvironment.CreateItem(QStringLiteral("Dummy")).Get());
    hour->EndUpdate();
    first->SetDuration(450);
    // The list hears of the change on its queue and lays the hour out again.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Polls every 5 ms, as the message arrives on another thread at an unknown time. After 20 s
    // the loop gives up, and the check below then fails with the offset that was reached instead
    // of hanging.
    while (hour->GetMetadata(1)->GetCalculatedDuration(tidtOffset) != 450.0 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(hour->GetMetadata(1)->GetCalculatedDuration(tidtOffset), 450.0);
}

// No options are written as "-" and the full set as "All"; the attribute is never left out, even
// for an empty template. Each text is read back from XML and JSON to the same set.
TEST_F(DBTemplateTest, OptionsAreAlwaysWritten)
{
    const struct
    {
        TDBTemplateOptions Options;
        QString Text;
    } cases[] = {{{}, QStringLiteral("-")},
                 {{toAutoMix}, QStringLiteral("AutoMix")},
                 {{toAutoFloat, toAutoMix}, QStringLiteral("All")}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Text.toStdString());
        const TRef<TDBTemplate> hour = NewTemplate();
        hour->SetOptions(each.Options);
        EXPECT_EQ(hour->GetXML(false), QStringLiteral("<DBTemplate Options=\"%1\"/>").arg(each.Text));
        EXPECT_EQ(CompactJSON(hour.Get()), QStringLiteral("{\"Options\":\"%1\",\"Items\":[]}").arg(each.Text));
        EXPECT_EQ(ParseDBTemplateXML(&fEnvironment.Instance(), hour->GetXML(false))->GetOptions(), each.Options);
        const TRef<IPersistentObject> json = hour->Save(0);
        EXPECT_EQ(ParseDBTemplateJSON(&fEnvironment.Instance(), json.Get())->GetOptions(), each.Options);
    }
}

// Fills the template's own fields and four kinds of entries, then compares the template with its
// XML copy, its clone and its JSON copy.
TEST_F(DBTemplateTest, DocumentIsWellFormedAndLoadsBackEqual)
{
    const TRef<TDBTemplate> hour = NewTemplate();
    // Chosen so that no other value in the document contains "17"; the check below searches the
    // whole text for it. A new field value with these digits would break that check.
    hour->SetID(QStringLiteral("17"));
    hour->SetName(QStringLiteral("Morning <drive> & \"talk\""));
    hour->SetDescription(QStringLiteral("Weekdays"));
    hour->SetPostprocessingScript(QStringLiteral("begin end."));
    hour->SetOptions({toAutoFloat});
    for (const QString& kind : {QStringLiteral("StartOfHour"), QStringLiteral("MusicBlock"),
                                QStringLiteral("RegionContainer"), QStringLiteral("EndOfHour")}) {
        const TRef<IDBTemplateItem> item = fEnvironment.CreateItem(kind);
        item->SetDuration(600);
        hour->Add(item.Get());
    }
    // Index 2 is the region container, the third kind in the list above. Changing that list means
    // changing this index.
    QueryForced<IRegionContainerDBTemplateItem>(hour->GetItem(2))->SetSubPlaylist(4, 2);

    const QString xml = hour->GetXML(true);
    EXPECT_EQ(XMLLintErrors(xml), QString()) << qPrintable(xml);
    EXPECT_TRUE(xml.startsWith(QStringLiteral("<DBTemplate Name=\"Morning &lt;drive&gt; &amp; &quot;talk&quot;\" "
                                              "Description=\"Weekdays\" PostprocessingScript=\"begin end.\" "
                                              "Options=\"AutoFloat\">")))
        << qPrintable(xml);
    // Neither the ID nor any metadata reaches the document.
    EXPECT_FALSE(xml.contains(QStringLiteral("17")));
    EXPECT_EQ(xml.count(QStringLiteral("<DBTemplateItem Class=")), 4);

    const TRef<IDBTemplate> fromXML = ParseDBTemplateXML(&fEnvironment.Instance(), xml);
    // Equal although the IDs differ, "17" here and empty in the loaded template: Equals does not
    // count the ID.
    EXPECT_TRUE(fromXML->Equals(hour.Get(), 0));
    EXPECT_EQ(fromXML->GetXML(true), xml);
    EXPECT_EQ(fromXML->GetID(), QString());
    ASSERT_EQ(fromXML->GetCount(), 4);
    EXPECT_EQ(fromXML->GetItem(1)->GetObjectClassID(), QStringLiteral("MusicBlock"));
    // The load ran the timing pass.
    EXPECT_EQ(fromXML->GetMetadata(1)->GetCalculatedDuration(tidtOffset), 600.0);

    // A copy is a template of its own with copies of the entries.
    const TRef<IDBTemplate> copy = QueryForced<IDBTemplate>(hour->CloneList());
    EXPECT_TRUE(copy->Equals(hour.Get(), 0));
    // Different objects at the same index, so a change to an entry of the copy does not touch the
    // original.
    EXPECT_NE(copy->GetItem(0).Get(), hour->GetItem(0).Get());
    // The start marker is fixed at 0 and lasts 600 s, so the music block starts at 600. The copy
    // has to have its own metadata worked out for that.
    EXPECT_EQ(copy->GetMetadata(1)->GetCalculatedDuration(tidtOffset), 600.0);

    const TRef<IPersistentObject> json = hour->Save(0);
    // Sorted before comparing, since the order of the names does not matter here, just that these
    // five and no others are present.
    QStringList keys = json->GetNamesArray();
    keys.sort();
    EXPECT_EQ(keys, (QStringList{"Description", "Items", "Name", "Options", "PostprocessingScript"}));
    const TRef<IDBTemplate> fromJSON = ParseDBTemplateJSON(&fEnvironment.Instance(), json.Get());
    EXPECT_TRUE(fromJSON->Equals(hour.Get(), 0));
    // Saves the JSON copy as XML, which proves that both formats carry the same content.
    EXPECT_EQ(fromJSON->GetXML(true), xml);
}

TEST_F(DBTemplateTest, DocumentsFromOutsideAreReadSafely)
{
    // No document type, no entities.
    EXPECT_THROW(ParseDBTemplateXML(&fEnvironment.Instance(),
                                    QStringLiteral("<!DOCTYPE DBTemplate [<!ENTITY e \"x\">]><DBTemplate Name=\"&e;\"/>")),
                 EMessage);
    // A document that breaks off in the middle of a tag has to throw and not yield an empty
    // template.
    EXPECT_THROW(ParseDBTemplateXML(&fEnvironment.Instance(), QStringLiteral("<DBTemplate")), Exception);
    // Valid JSON, but an array where an object is needed.
    EXPECT_THROW(ParseDBTemplateJSON(&fEnvironment.Instance(), JSONToPersistentStorage(QStringLiteral("[1]")).Get()),
                 EIntfCastError);

    // An unknown kind is skipped with a warning; the rest loads, within the
    // limits of the kinds.
    const TRef<IDBTemplate> hour = ParseDBTemplateXML(
        &fEnvironment.Instance(),
        QStringLiteral("<DBTemplate Name=\"Hour\"><DBTemplateItem Class=\"Random\"/>"
                       "<DBTemplateItem Class=\"NoSuchKind\" Duration=\"60\"/>"
                       "<DBTemplateItem Class=\"MusicBlock\" Block=\"40\"/></DBTemplate>"));
    // The skipped entry leaves no gap: the music block moves up to index 1, and its block of 40 is
    // brought down to 16.
    ASSERT_EQ(hour->GetCount(), 2);
    EXPECT_EQ(hour->GetItem(0)->GetObjectClassID(), QStringLiteral("Random"));
    EXPECT_EQ(QueryForced<IMusicDBTemplateItem>(hour->GetItem(1))->GetBlock(), 16);
    // The warning must name the unknown kind, so that the log tells which entry was left out.
    bool warned = false;
    for (const TFakeLogEntry& entry : fEnvironment.Instance().SystemLog().Entries())
        warned = warned || (entry.Category == lcWarning && entry.Message.contains(QStringLiteral("NoSuchKind")));
    EXPECT_TRUE(warned);

    // A fresh object every time: nothing of an earlier document remains.
    const TRef<IDBTemplate> other = ParseDBTemplateXML(&fEnvironment.Instance(), QStringLiteral("<DBTemplate/>"));
    EXPECT_EQ(other->GetCount(), 0);
    EXPECT_EQ(other->GetName(), QString());
}

TEST_F(DBTemplateTest, EntriesByIndexAndTheFactorysClass)
{
    const TRef<TDBTemplate> hour = NewTemplate();
    hour->Add(fEnvironment.CreateItem(QStringLiteral("Include")).Get());
    EXPECT_TRUE(hour->GetItem(0));
    EXPECT_TRUE(hour->GetMetadata(0));
    // With one entry the valid index is 0. The count itself and -1 are the two nearest wrong
    // values, and both throw for items; the metadata follow the same upper limit.
    EXPECT_THROW(hour->GetItem(1), EArgumentOutOfRangeException);
    EXPECT_THROW(hour->GetItem(-1), EArgumentOutOfRangeException);
    EXPECT_THROW(hour->GetMetadata(1), EArgumentOutOfRangeException);
    // Only template items are entries.
    EXPECT_THROW(hour->Add(fEnvironment.Factory().CreateDummyPlaylistItem().Get()), EIntfCastError);
    // The refused playlist item has not been added halfway: the count is unchanged.
    EXPECT_EQ(hour->GetCount(), 1);

    // The template routes make templates by class on the instance.
    for (const QUuid& guid : {IDBTemplate::InterfaceID(), ISerializableList::InterfaceID()}) {
        // The object is asked for by class name under either interface. Query then gets the
        // template interface from it, so both ways must lead to a full template.
        const TRef<IDBTemplate> made =
            Query<IDBTemplate>(fEnvironment.Factory().CreateObjectByClassID(guid, QStringLiteral("TDBTemplate")));
        // Ends the test if creation failed, because the next line uses the reference.
        ASSERT_TRUE(made);
        EXPECT_EQ(made->GetXML(false), QStringLiteral("<DBTemplate Options=\"-\"/>"));
    }
}
