/*
 * Exercises item search queries, which combine keywords, filters on single fields, number ranges
 * and attribute conditions. A query is built through the factory, filled through
 * GetAdvancedFilters(), and then asked to match one item, filter a playlist, describe itself as
 * text or store itself. The text form also serves as the measure when a query is stored and read
 * back. Items, queries and filter parts come from the one test environment held by the fixture.
 */
#include "Playlist/Playlists/ItemSearchQuery.h"

#include "Foundation/SXMLDocument.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/PlaylistTestSupport.h"

#include <gtest/gtest.h>

namespace {

class ItemSearchQueryTest : public testing::Test
{
protected:
    TRef<IItemSearchQuery> NewQuery(const QString& iTerm = {})
    {
        return fEnvironment.Factory().CreateItemSearchQuery(iTerm);
    }

    TRef<TTestTimingItem> Item(const QString& iTitle, double iDuration = 60.0)
    {
        return fEnvironment.NewItem(iTitle, iDuration);
    }

    // The list holds the very object that is returned, so callers can set values after the call
    // and the query sees them. The condition is set first because the meaning of the values
    // depends on it.
    TRef<IItemSearchAttributeConfig> AddAttribute(IItemSearchQuery& iQuery, const QString& iName,
                                                  TItemSearchAttributeCondition iCondition)
    {
        const TRef<TItemSearchAttributeConfig> config =
            MakeInstanceObject<TItemSearchAttributeConfig>(&fEnvironment.Instance());
        config->SetAttribute(iName);
        config->SetCondition(iCondition);
        iQuery.GetAdvancedFilters()->GetAttributes()->Add(config.Get());
        return config;
    }

    TPlaylistTestEnvironment fEnvironment;
};

TEST_F(ItemSearchQueryTest, TextFormsNameEverySetPartInOrder)
{
    // A query with nothing set has a text of its own instead of an empty string, so it stays
    // visible wherever the text is shown.
    const TRef<IItemSearchQuery> empty = NewQuery();
    EXPECT_EQ(empty->ToString(), QStringLiteral("(empty query)"));
    EXPECT_TRUE(empty->IsEmpty());

    const TRef<IItemSearchQuery> comment = NewQuery();
    // No condition is set here: "contains" is what the comment filter starts with.
    comment->GetAdvancedFilters()->GetComment()->SetValue(QStringLiteral("live"));
    EXPECT_EQ(comment->ToString(), QStringLiteral("Comment: contains \"live\""));

    const TRef<IItemSearchQuery> full = NewQuery(QStringLiteral("news"));
    const TRef<IItemSearchFilter> filter = full->GetAdvancedFilters();
    filter->GetTitle()->SetCondition(istcDoesNotStartWith);
    filter->GetTitle()->SetValue(QStringLiteral("Intro"));
    // Given as News, Music but written as "Music, News": the text follows the order of the types,
    // not the order in which they were passed.
    filter->GetItemTypes()->SetItemTypes({pitNews, pitMusic});
    filter->GetDuration()->SetMinValue(120);
    filter->GetRamp()->SetMinValue(5);
    filter->GetRamp()->SetMaxValue(10.25);
    // Only the lower bound is set, so the range is worded as a single comparison, "greater or
    // equal than", instead of a range with an open end.
    AddAttribute(*full, QStringLiteral("Year"), isacInBetween)->SetMinValue(QStringLiteral("1990"));
    AddAttribute(*full, QStringLiteral("Mood"), isacOneOf)->SetValue(QStringLiteral("calm;happy"));
    full->SetLimit(5);
    EXPECT_EQ(full->ToString(),
              QStringLiteral("Keywords: \"news\"; Title: does not start with \"Intro\"; Item Types: is one of Music, "
                             "News; Duration: >= 120.000; Ramp: between 5.000 and 10.250; Attributes: Year is "
                             "greater or equal than \"1990\"; Mood is one of \"calm;happy\"; Limit: 5"));

    struct Case
    {
        TItemSearchAttributeCondition Condition;
        QString Min, Max, Expected;
    };
    // A bound left empty turns the range into one comparison. The bounds belong to the range, so
    // the opposite condition is strict: with only the minimum "1", "in between" means >= "1" and
    // "not in between" means < "1". With only the maximum "9" they are <= "9" and > "9".
    const QList<Case> bounds{
        {isacInBetween, "1", "9", "A in between \"1\" and \"9\""},
        {isacNotInBetween, "1", "9", "A is not between \"1\" and \"9\""},
        {isacNotInBetween, "1", "", "A is lower than \"1\""},
        {isacInBetween, "", "9", "A is lower or equal than \"9\""},
        {isacNotInBetween, "", "9", "A is greater than \"9\""},
    };
    for (const Case& c : bounds) {
        const TRef<IItemSearchQuery> query = NewQuery();
        const TRef<IItemSearchAttributeConfig> config = AddAttribute(*query, QStringLiteral("A"), c.Condition);
        config->SetMinValue(c.Min);
        config->SetMaxValue(c.Max);
        EXPECT_EQ(config->ToString(), c.Expected);
    }
    const TRef<IItemSearchQuery> maxOnly = NewQuery();
    maxOnly->GetAdvancedFilters()->GetDuration()->SetMaxValue(30);
    EXPECT_EQ(maxOnly->ToString(), QStringLiteral("Duration: <= 30.000"));
}

TEST_F(ItemSearchQueryTest, TextConditionsFoldOnlyAsciiForExactComparisons)
{
    struct Case
    {
        TItemSearchTextCondition Condition;
        QString Field, Value;
        bool Expected;
    };
    // Equality ignores case for ASCII letters but not for others: "CAFé" equals "café", "CAFÉ"
    // does not, although "contains" does find it. An asterisk is an ordinary character, not a
    // wildcard. An empty field fails the negated conditions too, so "does not equal x" asks for a
    // field that has some other content.
    const QList<Case> cases{
        {istcEquals, "Morning Show", "morning show", true},
        {istcEquals, QStringLiteral("café"), QStringLiteral("CAFÉ"), false},
        {istcEquals, QStringLiteral("café"), QStringLiteral("CAFé"), true},
        {istcContains, QStringLiteral("Le café noir"), QStringLiteral("CAFÉ"), true},
        {istcStartsWith, "Morning Show", "MORN", true},
        {istcStartsWith, "Mo", "Morning", false},
        {istcContains, "a*b", "*", true},
        {istcContains, "ab", "a*", false},
        {istcDoesNotEqual, "", "x", false},
        {istcDoesNotStartWith, "", "x", false},
        {istcDoesNotContain, "", "x", false},
        {istcDoesNotEqual, "y", "x", true},
        {istcDoesNotContain, "xyz", "Y", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.Field + " / " + c.Value).toStdString());
        const TRef<TItemSearchTextFieldConfig> field =
            MakeInstanceObject<TItemSearchTextFieldConfig>(&fEnvironment.Instance());
        field->SetCondition(c.Condition);
        field->SetValue(c.Value);
        EXPECT_EQ(field->Matches(c.Field), c.Expected);
    }

    // The same rule seen through a whole query: an item with no artist is not found by "artist
    // does not equal Anyone".
    const TRef<IItemSearchQuery> artist = NewQuery();
    artist->GetAdvancedFilters()->GetArtist()->SetCondition(istcDoesNotEqual);
    artist->GetAdvancedFilters()->GetArtist()->SetValue(QStringLiteral("Anyone"));
    EXPECT_FALSE(artist->Matches(Item(QStringLiteral("No artist")).Get()));
}

TEST_F(ItemSearchQueryTest, KeywordsMustAllBeFoundAndQuotesGroupWords)
{
    // Two terms: the word news and the phrase "jingle long". Both must be found, but they may be
    // found in different places of an item and in any case.
    const TRef<IItemSearchQuery> query = NewQuery(QStringLiteral("news \"jingle long\""));
    const TRef<TTestTimingItem> both = Item(QStringLiteral("Jingle Long"));
    both->SetComment(QStringLiteral("for the NEWS"));
    // Has all three words, but "news" splits the phrase, so the second term is not found.
    const TRef<TTestTimingItem> apart = Item(QStringLiteral("jingle news long"));
    const TRef<TTestTimingItem> byType = Item(QStringLiteral("jingle long"));
    // Nothing in the title says "news"; the name of the item type supplies that term.
    byType->SetItemType(pitNews);
    const TRef<TTestTimingItem> byAttribute = Item(QStringLiteral("jingle long"));
    // Attribute values are searched as well, and part of a word is enough: "Newsroom" contains
    // "news".
    byAttribute->GetAttributes()->AddValue(QStringLiteral("Category"), QStringLiteral("Newsroom"));

    EXPECT_TRUE(query->Matches(both.Get()));
    EXPECT_FALSE(query->Matches(apart.Get()));
    EXPECT_TRUE(query->Matches(byType.Get()));
    EXPECT_TRUE(query->Matches(byAttribute.Get()));
    EXPECT_FALSE(query->Matches(nullptr));
    EXPECT_FALSE(NewQuery(QStringLiteral("  "))->Matches(both.Get())) << "an empty query matches nothing";

    const TRef<TTestFileItem> file = MakeInstanceObject<TTestFileItem>(&fEnvironment.Instance());
    // The file name alone satisfies both terms; the underscore before "jingle" does not hinder the
    // match, as no word boundary is asked for.
    file->SetFilename(QStringLiteral("/audio/news_jingle long.mp3"));
    EXPECT_TRUE(query->Matches(file.Get()));
}

TEST_F(ItemSearchQueryTest, DurationAndRampRangesBoundTheItems)
{
    const TRef<IItemSearchQuery> duration = NewQuery();
    // The minimum belongs to the range: 120 s passes and 119.5 s does not. With no maximum set,
    // 600 s passes too.
    duration->GetAdvancedFilters()->GetDuration()->SetMinValue(120);
    EXPECT_TRUE(duration->Matches(Item(QStringLiteral("long"), 600).Get()));
    EXPECT_TRUE(duration->Matches(Item(QStringLiteral("exact"), 120).Get()));
    EXPECT_FALSE(duration->Matches(Item(QStringLiteral("short"), 119.5).Get()));

    const TRef<IItemSearchQuery> ramp = NewQuery();
    ramp->GetAdvancedFilters()->GetRamp()->SetMinValue(10);
    ramp->GetAdvancedFilters()->GetRamp()->SetMaxValue(20);
    const TRef<TTestTimingItem> ramp2 = Item(QStringLiteral("ramp 2"));
    // The ramp filter looks at more than one cue position: here ptRamp2 at 15 brings the item into
    // 10 to 20, while below ptRamp1 at 25 puts another one outside.
    ramp2->SetCuePosition(ptRamp2, 15);
    EXPECT_TRUE(ramp->Matches(ramp2.Get()));
    const TRef<TTestTimingItem> outside = Item(QStringLiteral("outside"));
    outside->SetCuePosition(ptRamp1, 25);
    EXPECT_FALSE(ramp->Matches(outside.Get()));
    // Replaces the item's capabilities, which leaves it playable but no longer cueable. Its ramp
    // at 15 still lies in the range, yet the filter now rejects it.
    ramp2->SetCapabilities({picPlayable});
    EXPECT_FALSE(ramp->Matches(ramp2.Get())) << "not cueable";
}

TEST_F(ItemSearchQueryTest, AttributeConditionsCompareAsText)
{
    // The value doubles as the title, which has no effect here because the queries below hold
    // attribute conditions only.
    const auto itemWith = [&](const QString& iName, const QString& iValue) {
        const TRef<TTestTimingItem> item = Item(iValue);
        item->GetAttributes()->AddValue(iName, iValue);
        return item;
    };
    const TRef<TTestTimingItem> without = Item(QStringLiteral("no year"));

    const TRef<IItemSearchQuery> between = NewQuery();
    const TRef<IItemSearchAttributeConfig> years = AddAttribute(*between, QStringLiteral("Year"), isacInBetween);
    years->SetMinValue(QStringLiteral("1990"));
    years->SetMaxValue(QStringLiteral("1999"));
    EXPECT_TRUE(between->Matches(itemWith(QStringLiteral("Year"), QStringLiteral("1995")).Get()));
    // Compared as text: "1990s" lies between the bounds, "199x" after "1999"
    // and "199" before "1990".
    EXPECT_TRUE(between->Matches(itemWith(QStringLiteral("Year"), QStringLiteral("1990s")).Get()));
    EXPECT_FALSE(between->Matches(itemWith(QStringLiteral("Year"), QStringLiteral("199x")).Get()));
    EXPECT_FALSE(between->Matches(itemWith(QStringLiteral("Year"), QStringLiteral("199")).Get()));
    EXPECT_FALSE(between->Matches(itemWith(QStringLiteral("Year"), QStringLiteral("2001")).Get()));
    EXPECT_FALSE(between->Matches(without.Get()));
    // Not a plain reversal of the range: "2001" now matches and "1995" does not, but the item
    // without a Year fails both conditions. An attribute must be there to be compared.
    years->SetCondition(isacNotInBetween);
    EXPECT_TRUE(between->Matches(itemWith(QStringLiteral("Year"), QStringLiteral("2001")).Get()));
    EXPECT_FALSE(between->Matches(itemWith(QStringLiteral("Year"), QStringLiteral("1995")).Get()));
    EXPECT_FALSE(between->Matches(without.Get()));

    const TRef<IItemSearchQuery> oneOf = NewQuery();
    const TRef<IItemSearchAttributeConfig> moods = AddAttribute(*oneOf, QStringLiteral("Mood"), isacOneOf);
    // The list is split at semicolons and its blank entry is dropped. Comparison ignores case, so
    // "Happy" is one of the moods.
    moods->SetValue(QStringLiteral("calm; ;happy"));
    EXPECT_TRUE(oneOf->Matches(itemWith(QStringLiteral("Mood"), QStringLiteral("Happy")).Get()));
    EXPECT_FALSE(oneOf->Matches(itemWith(QStringLiteral("Mood"), QStringLiteral("sad")).Get()));
    moods->SetCondition(isacNoneOf);
    EXPECT_TRUE(oneOf->Matches(itemWith(QStringLiteral("Mood"), QStringLiteral("sad")).Get()));
    EXPECT_FALSE(oneOf->Matches(itemWith(QStringLiteral("Mood"), QStringLiteral("calm")).Get()));

    moods->SetCondition(isacOneOf);
    // With nothing but blank entries the condition counts as empty, and an empty part does not
    // restrict the search. This differs from a whole query that is empty, which matches nothing.
    moods->SetValue(QStringLiteral(" ; ;"));
    EXPECT_TRUE(moods->IsEmpty());
    EXPECT_TRUE(moods->Matches(without.Get())) << "an empty part matches everything";
}

TEST_F(ItemSearchQueryTest, FilterItemsStopsAtTheLimitAndKeepsTheItems)
{
    const TRef<IPlaylist> playlist = fEnvironment.Factory().CreatePlaylist();
    QList<TRef<TTestTimingItem>> items;
    for (int index = 0; index < 10; ++index) {
        items.append(Item(QStringLiteral("Song %1").arg(index)));
        playlist->Add(items.last().Get());
    }
    // Matches all ten titles whatever their case, so only the limit decides how many are returned.
    const TRef<IItemSearchQuery> query = NewQuery(QStringLiteral("song"));
    query->SetLimit(3);
    const TRef<IPlaylist> found = query->FilterItems(playlist.Get());
    ASSERT_EQ(found->GetCount(), 3);
    // Compares pointers, not titles: the result must hold the first three items themselves, in
    // playlist order, and not copies. The cast brings both sides to the same interface pointer
    // type.
    for (int index = 0; index < 3; ++index)
        EXPECT_EQ(found->GetItem(index).Get(), static_cast<IPlaylistItem*>(items[index].Get()));
    // A limit of 0 means no limit, so all ten items come back. A null playlist gives a null
    // result, not an empty list.
    query->SetLimit(0);
    EXPECT_EQ(query->FilterItems(playlist.Get())->GetCount(), 10);
    EXPECT_FALSE(query->FilterItems(nullptr));
}

TEST_F(ItemSearchQueryTest, StoredFormReadsBackAndClearRestoresTheCommentCondition)
{
    // The quotes in the keywords, and the angle brackets, ampersand and quotes in the title below,
    // are characters that XML and JSON must escape and restore exactly.
    const TRef<IItemSearchQuery> query = NewQuery(QStringLiteral("a \"b c\""));
    query->SetLimit(7);
    query->GetAdvancedFilters()->GetTitle()->SetValue(QStringLiteral("<x & \"y\">"));
    query->GetAdvancedFilters()->GetItemTypes()->SetCondition(isescNoneOf);
    query->GetAdvancedFilters()->GetItemTypes()->SetItemTypes({pitJingle});
    AddAttribute(*query, QStringLiteral("Mood"), isacContains)->SetValue(QStringLiteral("calm"));

    const QString xml = query->GetXML(false);
    EXPECT_TRUE(xml.contains(QStringLiteral("<ItemSearchRequest"))) << xml.toStdString();
    EXPECT_FALSE(xml.contains(QStringLiteral("Class="))) << xml.toStdString();
    const TRef<IItemSearchQuery> fromXML = NewQuery();
    // Loading starts at the document element, not at the document. The text form and Equals are
    // both checked, so a part that was lost would have to escape both.
    fromXML->LoadFromXML(CreateXMLDocFromXML(xml)->GetDocumentElement().Get());
    EXPECT_EQ(fromXML->ToString(), query->ToString());
    EXPECT_TRUE(fromXML->Equals(query.Get(), 0));

    const TRef<IItemSearchQuery> fromJSON = NewQuery();
    fromJSON->Load(query->Save(0).Get());
    EXPECT_EQ(fromJSON->ToString(), query->ToString());
    const TRef<IItemSearchQuery> clone = QueryForced<IItemSearchQuery>(query->Clone());
    EXPECT_EQ(clone->ToString(), query->ToString());
    // A clone has filters of its own; if they were shared, changing the clone would also change
    // the query it came from.
    EXPECT_NE(clone->GetAdvancedFilters().Get(), query->GetAdvancedFilters().Get());

    // Clearing must leave a query equal to a new one: values, limit and attributes go, while the
    // comment condition stands at its starting value "contains".
    query->Clear();
    EXPECT_EQ(query->ToString(), QStringLiteral("(empty query)"));
    EXPECT_EQ(query->GetAdvancedFilters()->GetComment()->GetCondition(), istcContains);
    EXPECT_EQ(query->GetAdvancedFilters()->GetAttributes()->GetCount(), 0);
    EXPECT_TRUE(query->Equals(NewQuery().Get(), 0));
}

} // namespace
