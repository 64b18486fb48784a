/*
 * Checks a container that holds separate content for each region and lays it out in parallel, one
 * sequence per output region. SetRegions tells the instance how many regions are active and which
 * content each one plays; Fill adds titled items to a region, and Layout returns the result as
 * title, region and offset. The longest region gives the length, and the auto-fill method decides
 * what shorter regions do with the remaining time. Region settings belong to the instance and not
 * to the container, so a test sets them before it asks for a layout.
 */
#include "Playlist/Containers/RegionContainerPlaylistItem.h"

#include "Foundation/PersistentStorage.h"
#include "Foundation/SXMLDocument.h"
#include "Foundation/ValueFormats.h"
#include "Playlist/Containers/ContainerNesting.h"
#include "Playlist/ContainerTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

// One layout entry in a form that can be compared and printed. Equality compares the offset
// exactly, without tolerance, which works here because the expected offsets are whole seconds.
// gtest uses the stream operator to show entries when a comparison fails.
struct TEntry
{
    QString Title;
    int Region;
    double Offset;

    friend bool operator==(const TEntry&, const TEntry&) = default;
    friend std::ostream& operator<<(std::ostream& oStream, const TEntry& iEntry)
    {
        return oStream << iEntry.Title.toStdString() << "@" << iEntry.Region << "+" << iEntry.Offset;
    }
};

QList<TEntry> EntriesOf(const IMultiPlaylist& iLayout)
{
    QList<TEntry> result;
    for (int index = 0; index < iLayout.GetCount(); ++index) {
        const TRef<IMultiPlaylistItemMetadata> metadata = iLayout.GetMultiPlaylistMetadata(index);
        result.append({iLayout.GetItem(index)->GetTitle(), metadata->GetRegion(), metadata->GetOffset()});
    }
    return result;
}

} // namespace

class RegionContainerPlaylistItemTest : public testing::Test
{
protected:
    TRef<IRegionContainerPlaylistItem> NewContainer() { return fEnvironment.Factory().CreateRegionContainerPlaylistItem(); }

    // Adds items of these lengths (titled region.index) to the region.
    void Fill(IRegionContainerPlaylistItem& iContainer, quint8 iRegion, const QList<double>& iDurations)
    {
        const TRef<IPlaylist> content = iContainer.GetContent(iRegion);
        for (int index = 0; index < iDurations.size(); ++index)
            content->Add(fEnvironment.NewSourceItem(QStringLiteral("%1.%2").arg(iRegion).arg(index), iDurations[index]).Get());
    }
    // The mapping is a list by output region: its first number is the content that region 1 plays,
    // the second that of region 2, and so on.
    void SetRegions(const QString& iMapping, int iActiveRegions)
    {
        fEnvironment.Instance().SetRegionalization({}, ParseByteMap(iMapping), iActiveRegions);
    }
    // If the layout throws, oEntries keeps its former value, because it is assigned only once the
    // layout has been made.
    int Layout(IRegionContainerPlaylistItem& iContainer, QList<TEntry>& oEntries)
    {
        int errors = 0;
        oEntries = EntriesOf(*iContainer.GetMultiPlaylist(nullptr, errors));
        return errors;
    }

    TContainerTestEnvironment fEnvironment;
};

TEST_F(RegionContainerPlaylistItemTest, ANewContainerHasNoContent)
{
    const TRef<IRegionContainerPlaylistItem> container = NewContainer();
    EXPECT_EQ(container->GetObjectClassID(), QStringLiteral("RegionContainer"));
    EXPECT_EQ(container->GetItemType(), pitContainer);
    EXPECT_EQ(container->GetAutoFillMethod(), afmSilence);
    EXPECT_FALSE(container->GetFiller());
    // The counter is an int because a quint8 would wrap from 255 to 0 and the loop would never
    // end. Region 0 is no content region and throws, as checked below.
    for (int region = 1; region <= 255; ++region)
        EXPECT_FALSE(container->HasContent(static_cast<quint8>(region)));
    EXPECT_TRUE(container->GetRegions(0).none());
    EXPECT_TRUE(container->IsContentEmpty(false));
    EXPECT_THROW(container->HasContent(0), EArgumentOutOfRangeException);
    EXPECT_THROW(container->GetContent(0), EArgumentOutOfRangeException);

    // Asking for a region's content makes an empty one, which is not stored.
    EXPECT_EQ(container->GetContent(7)->GetCount(), 0);
    // Asking twice has to give the same playlist, or items added through one reference would not
    // be seen through the next.
    EXPECT_EQ(container->GetContent(7), container->GetContent(7));
    EXPECT_FALSE(container->HasContent(7));
    EXPECT_FALSE(container->GetXML(false).contains(QStringLiteral("RegionContent")));
    TRef<IPersistentObject> content;
    // The saved object has its "Content" entry even when no region is stored in it.
    ASSERT_TRUE(container->Save(0)->FindObject(QStringLiteral("Content"), content));
    EXPECT_EQ(content->GetCount(), 0);
}

TEST_F(RegionContainerPlaylistItemTest, ShorterRegionsAreSpreadWithSilenceAndTheLongestGivesTheLength)
{
    // Three regions are active but only two get content, so region 3 adds no entries to the
    // layout.
    SetRegions(QString(), 3);
    const TRef<IRegionContainerPlaylistItem> container = NewContainer();
    Fill(*container, 1, {90.0, 90.0});
    Fill(*container, 2, {40.0, 40.0, 40.0});
    ASSERT_TRUE(WaitUntil([&] { return container->GetDuration() == 180.0; }));
    EXPECT_TRUE(container->HasContent(1));
    EXPECT_EQ(container->GetEffectiveCuePosition(ptStartNext), 180.0);

    QList<TEntry> entries;
    Layout(*container, entries);
    // Region 2 has 3 * 40 = 120 s of content against the 180 s of region 1. The missing 60 s are
    // split over the two gaps between its items, 30 s each, so they start at 0, 70 and 140 and the
    // last one ends at 180 with region 1.
    EXPECT_EQ(entries, QList<TEntry>({{"1.0", 1, 0.0}, {"1.1", 1, 90.0}, {"2.0", 2, 0.0}, {"2.1", 2, 70.0},
                                      {"2.2", 2, 140.0}}));
    // Argument 0 asks for all regions with content, while a region number narrows the answer to
    // that region.
    EXPECT_EQ(container->GetRegions(0), StrToByteSet(QStringLiteral("1,2"), TSetOfByte().set()));
    EXPECT_EQ(container->GetRegions(2), StrToByteSet(QStringLiteral("2"), TSetOfByte().set()));
}

TEST_F(RegionContainerPlaylistItemTest, TheMappingChoosesWhichContentEachRegionPlays)
{
    const TRef<IRegionContainerPlaylistItem> container = NewContainer();
    // With no fill method the shorter regions simply end early, so each offset comes from the
    // content alone.
    container->SetAutoFillMethod(afmNone);
    Fill(*container, 1, {30.0});
    Fill(*container, 2, {20.0});
    Fill(*container, 4, {10.0});
    QList<TEntry> entries;

    // Output regions 1 and 2 both play content 2, region 3 content 1.
    SetRegions(QStringLiteral("2,2,1"), 3);
    Layout(*container, entries);
    // Entries come in the order of the content number, not of the output region, so content 1 on
    // region 3 is first. Content 4 is mapped to no region and is left out.
    EXPECT_EQ(entries, QList<TEntry>({{"1.0", 3, 0.0}, {"2.0", 1, 0.0}, {"2.0", 2, 0.0}}));

    // One region only: on the common output, unfilled.
    SetRegions(QStringLiteral("4"), 3);
    Layout(*container, entries);
    // With a single number in the mapping the entry is on region 0, the common output, although
    // three regions are active.
    EXPECT_EQ(entries, QList<TEntry>({{"4.0", 0, 0.0}}));
    EXPECT_FALSE(container->IsContentEmpty(true));
    const TRef<IRegionContainerPlaylistItem> withoutFour = NewContainer();
    Fill(*withoutFour, 1, {30.0});
    // With true the question is whether the mapped content is empty. The mapping names content 4
    // and this container has only content 1, so it counts as empty. With false, content in any
    // region is enough.
    EXPECT_TRUE(withoutFour->IsContentEmpty(true));
    EXPECT_FALSE(withoutFour->IsContentEmpty(false));

    // A mapping shorter than the active regions names no content for one of them.
    SetRegions(QStringLiteral("1,2"), 3);
    EXPECT_THROW(Layout(*container, entries), EArgumentOutOfRangeException);

    // No regions at all: nothing to play, while the length follows the longest region.
    SetRegions(QString(), 0);
    Layout(*container, entries);
    // The call that threw left the entry of the earlier layout in place, so an empty list here
    // shows that this layout really came back empty.
    EXPECT_TRUE(entries.isEmpty());
    EXPECT_THROW(container->BuildSource(apOnAir), EContainerIsEmpty);
    container->GetContent(1)->Add(fEnvironment.NewSourceItem(QStringLiteral("late"), 5.0).Get());
    // Region 1 grows from 30 to 35 s and stays the longest, so the length follows although no
    // region is active.
    EXPECT_TRUE(WaitUntil([&] { return container->GetDuration() == 35.0; }));
}

TEST_F(RegionContainerPlaylistItemTest, FillerCopiesFillTheShortfall)
{
    SetRegions(QString(), 2);
    const TRef<IRegionContainerPlaylistItem> container = NewContainer();
    Fill(*container, 1, {100.0});
    Fill(*container, 2, {30.0});

    // A 30 s filler and a shortfall of 70 s: two whole copies, then one fading out after 10 s.
    container->SetAutoFillMethod(afmFillerFadeOut);
    container->SetFiller(fEnvironment.NewSourceItem(QStringLiteral("filler"), 30.0).Get());
    int errors = 0;
    TRef<IMultiPlaylist> layout = container->GetMultiPlaylist(nullptr, errors);
    QList<TEntry> entries = EntriesOf(*layout);
    // The copies follow the 30 s of region 2 without gaps, at 30, 60 and 90. The third has 100 -
    // 90 = 10 s left to play.
    EXPECT_EQ(entries, QList<TEntry>({{"1.0", 1, 0.0}, {"2.0", 2, 0.0}, {"filler", 2, 30.0}, {"filler", 2, 60.0},
                                      {"filler", 2, 90.0}}));
    const TRef<IPlaylistItem> last = layout->GetItem(4);
    // The placed filler has to be an object of its own, since its fade-out point is set for this
    // one place and must not reach the container's filler.
    EXPECT_NE(last.Get(), container->GetFiller().Get());
    EXPECT_EQ(last->GetCuePosition(ptFadeOut), last->GetCuePosition(ptCueIn) + 10.0);

    // A 60 s filler playing to its end for a shortfall of 10 s: it starts 50 s in and fades in over 2 s.
    const TRef<IRegionContainerPlaylistItem> fadeIn = NewContainer();
    Fill(*fadeIn, 1, {40.0});
    Fill(*fadeIn, 2, {30.0});
    fadeIn->SetAutoFillMethod(afmFillerFadeIn);
    fadeIn->SetFiller(fEnvironment.NewSourceItem(QStringLiteral("bed"), 60.0).Get());
    layout = fadeIn->GetMultiPlaylist(nullptr, errors);
    entries = EntriesOf(*layout);
    ASSERT_EQ(entries.size(), 3);
    // The offset is that of the item's own zero point: region 2 ends at 30 and the filler is
    // entered 50 s in, so 30 - 50 = -20. It ends at -20 + 60 = 40, level with region 1.
    EXPECT_EQ(entries[2], (TEntry{"bed", 2, -20.0}));
    EXPECT_EQ(layout->GetItem(2)->GetCuePosition(ptCueIn), 50.0);
    EXPECT_EQ(layout->GetItem(2)->GetCuePosition(ptFadeIn), 52.0);
    // The negative offset must not lengthen the layout, which still lasts as long as region 1.
    EXPECT_EQ(layout->GetDuration(), 40.0);

    // Without a filler the filler methods leave the region short.
    fadeIn->SetFiller(nullptr);
    EXPECT_EQ(EntriesOf(*fadeIn->GetMultiPlaylist(nullptr, errors)).size(), 2);
}

TEST_F(RegionContainerPlaylistItemTest, OnlyContentChangesRebuildTheLength)
{
    SetRegions(QString(), 1);
    const TRef<IRegionContainerPlaylistItem> container = NewContainer();
    Fill(*container, 1, {20.0});
    ASSERT_TRUE(WaitUntil([&] { return container->GetDuration() == 20.0; }));
    const TRef<IPlaylistItem> item = container->GetContent(1)->GetItem(0);
    // The item is changed directly, not through the container, and the container must still notice
    // that its length went from 20 to 25.
    item->SetDuration(25.0);
    EXPECT_TRUE(WaitUntil([&] { return container->GetDuration() == 25.0; }));

    // Fetched after the wait above, so that the rebuild caused by the new duration is done and
    // cannot replace the cached layout during the comparison.
    const TRef<IMultiPlaylist> cached = container->GetCachedMultiPlaylist();
    container->SetAutoFillMethod(afmNone);
    container->SetFiller(fEnvironment.NewSourceItem(QStringLiteral("filler"), 30.0).Get());
    EXPECT_EQ(container->GetCachedMultiPlaylist(), cached);
}

TEST_F(RegionContainerPlaylistItemTest, XMLAndJSONFormsKeepRegionsFillerAndMethod)
{
    const TRef<IRegionContainerPlaylistItem> container = NewContainer();
    Fill(*container, 2, {10.0, 11.0});
    Fill(*container, 5, {12.0});
    // Only asks for region 9 and adds nothing, so the region must not turn up in the saved form or
    // in the copies.
    container->GetContent(9);
    container->SetAutoFillMethod(afmFillerFadeOut);
    container->SetFiller(fEnvironment.NewSourceItem(QStringLiteral("filler"), 30.0).Get());

    const QString xml = container->GetXML(false);
    EXPECT_TRUE(xml.contains(QStringLiteral("<RegionContent Region=\"2\">")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<RegionContent Region=\"5\">")));
    EXPECT_FALSE(xml.contains(QStringLiteral("Region=\"9\"")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<AutoFill>FillerFadeOut</AutoFill>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<Filler>")));
    // The same flag works differently in the two forms: the filtered XML leaves out the regions
    // and the filler, while Save still writes both. In the JSON form each region is stored under
    // its number.
    const QString filtered = container->GetFilteredXML(pidContainerContent);
    EXPECT_FALSE(filtered.contains(QStringLiteral("RegionContent")));
    EXPECT_FALSE(filtered.contains(QStringLiteral("<Filler")));
    const TRef<IPersistentObject> json = container->Save(pidContainerContent);
    EXPECT_TRUE(json->FindObjectOrEmpty(QStringLiteral("Content"))->HasName(QStringLiteral("5")));
    EXPECT_TRUE(json->HasName(QStringLiteral("Filler")));

    // Every way to copy the container goes through these checks: XML text, persistent object and
    // clone. A failing ASSERT leaves only the lambda, so the other ways are still tried.
    const auto check = [&](const TRef<IPlaylistItem>& iCopy) {
        const TRef<IRegionContainerPlaylistItem> copy = QueryForced<IRegionContainerPlaylistItem>(iCopy);
        EXPECT_EQ(TitlesOf(*copy->GetContent(2)), QStringList({"2.0", "2.1"}));
        EXPECT_EQ(TitlesOf(*copy->GetContent(5)), QStringList({"5.0"}));
        EXPECT_FALSE(copy->HasContent(9));
        EXPECT_EQ(copy->GetAutoFillMethod(), afmFillerFadeOut);
        ASSERT_TRUE(copy->GetFiller());
        EXPECT_EQ(copy->GetFiller()->GetTitle(), QStringLiteral("filler"));
    };
    check(fEnvironment.Factory().CreatePlaylistItemFromXMLString(xml));
    check(fEnvironment.Factory().CreatePlaylistItemFromPersistentObject(container->Save(0).Get()));
    check(QueryForced<IPlaylistItem>(container->Clone()));

    // A "Region" of 0 or no number skips the element; one outside 0..255 fails the load.
    const QString zero = QString(xml).replace(QStringLiteral("Region=\"2\""), QStringLiteral("Region=\"0\""));
    EXPECT_FALSE(QueryForced<IRegionContainerPlaylistItem>(fEnvironment.Factory().CreatePlaylistItemFromXMLString(zero))
                     ->HasContent(2));
    const QString outside = QString(xml).replace(QStringLiteral("Region=\"2\""), QStringLiteral("Region=\"300\""));
    EXPECT_ANY_THROW(fEnvironment.Factory().CreatePlaylistItemFromXMLString(outside));
}

TEST_F(RegionContainerPlaylistItemTest, WalksChecksAndCopiesCoverEveryRegionAndTheFiller)
{
    const TRef<IRegionContainerPlaylistItem> container = NewContainer();
    const TRef<TTestTimingItem> broken = fEnvironment.NewItem(QStringLiteral("broken"), 5.0);
    broken->SetErrorText(QStringLiteral("gone"));
    // Region 3 is filled before region 1 on purpose: the walk below must go by region number, with
    // the filler last, and not by the order of filling.
    container->GetContent(3)->Add(broken.Get());
    Fill(*container, 1, {5.0});
    container->SetFiller(fEnvironment.NewSourceItem(QStringLiteral("filler"), 30.0).Get());

    QStringList titles;
    container->Traverse([&](IPlaylistItem* iItem) { titles.append(iItem->GetTitle()); }, false);
    EXPECT_EQ(titles, QStringList({"1.0", "broken", "filler"}));
    // The report puts the item's summary in front of its error text, so the broken item can be
    // found inside the container.
    EXPECT_EQ(container->ErrorCheck(), QStringLiteral("%1: gone").arg(broken->GetSummary()));

    // Assign shares the content's items; a clone copies them.
    const TRef<IRegionContainerPlaylistItem> shared = NewContainer();
    shared->Assign(container.Get());
    EXPECT_EQ(shared->GetContent(3)->GetItem(0).Get(), static_cast<IPlaylistItem*>(broken.Get()));
    const TRef<IRegionContainerPlaylistItem> copied =
        QueryForced<IRegionContainerPlaylistItem>(container->Clone());
    EXPECT_NE(copied->GetContent(3)->GetItem(0).Get(), static_cast<IPlaylistItem*>(broken.Get()));
    // Assign shares the items of the regions, but the filler is an object of its own even then.
    EXPECT_NE(shared->GetFiller().Get(), container->GetFiller().Get());

    // The container can hold neither itself nor a container holding it.
    EXPECT_THROW(container->SetFiller(container.Get()), EContainerNesting);
    // The indirect case: the outer container already holds this one, so adding it to a region
    // would close a circle. The check must also work for region 4, which had no content until now.
    const TRef<IContainerPlaylistItem> around = fEnvironment.NewContainer({container.Get()});
    EXPECT_THROW(container->GetContent(4)->Add(around.Get()), EContainerNesting);
}
