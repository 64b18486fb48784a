// Item search SQL, the term matcher, and the back end's searches, lists,
// folder contents and campaigns on SQLite, PostgreSQL and MariaDB,
// including the same results with and without the search indices.

#include "DB/Backend/DBItemSearchSQL.h"
#include "DB/DBSmartFolderConfig.h"
#include "DB/Backend/SQLDBBackend.h"
#include "DB/Backend/SQLStatementDialect.h"
#include "DB/Support/TestItemLibrary.h"
#include "Playlist/Playlists/ItemSearchQuery.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Search filters are turned into SQL and compared as text, search terms are matched in memory, and
// then whole requests run against a library on each engine. The builder leaves engine conditionals
// in its text, so the server type is mapped to a dialect that can resolve them. In the database
// tests items are added first and then asked for through the back end, and Search returns sorted
// IDs so that results of different modes can be compared directly. One test runs the same searches
// before and after taking the search index away, which must not change what is found.
TSQLDialectEngine DialectOf(TDBSQLServerType iType)
{
    // There is no default case, so a compiler that checks switches over enumerations can point out
    // a new server type. The return after the switch covers values outside the list.
    switch (iType) {
    case stPG:
    case stOldPG:
        return TSQLDialectEngine::PostgreSQL;
    case stMSSQL:
        return TSQLDialectEngine::MSSQL;
    case stMySQL:
    case stOldMySQL:
        return TSQLDialectEngine::MySQL;
    case stSQLite:
        return TSQLDialectEngine::SQLite;
    }
    return TSQLDialectEngine::SQLite;
}

// Needs no database: the builder's predicates and parameters are compared as text, so a change in
// spacing, order or numbering of the generated SQL shows up here.
class ItemSearchSQLBuilderTest : public ::testing::Test
{
protected:
    // GoogleTest makes a new fixture for every test, so this registration runs more than once in a
    // process and has to bear being repeated.
    ItemSearchSQLBuilderTest() { RegisterDatabaseEnumerationTables(); }

    TItemTestEnvironment fEnvironment;
    // The query is only a temporary here; the caller keeps nothing but the filter taken from it.
    TRef<IItemSearchFilter> NewFilter()
    {
        return MakeInstanceObject<TItemSearchQuery>(&fEnvironment.Instance())->GetAdvancedFilters();
    }
    // Lists the parameters in the order the builder added them, as name=value. Numbers go through
    // QString::number, so 300.0 reads "300".
    static QStringList Names(const TItemSearchSQLBuilder& iBuilder)
    {
        QStringList names;
        for (const TItemSearchSQLParam& param : iBuilder.Params())
            names.append(param.Name + u'=' + (param.Kind == ispkFloat ? QString::number(param.FloatValue) : param.StringValue));
        return names;
    }
};

TEST_F(ItemSearchSQLBuilderTest, TextComparisonsPerEngine)
{
    const TRef<IItemSearchFilter> filter = NewFilter();
    filter->GetTitle()->SetCondition(istcContains);
    filter->GetTitle()->SetValue(QStringLiteral("love"));
    const struct
    {
        TDBSQLServerType Type;
        const char* Expected;
    } cases[] = {{stMySQL, "i.title LIKE CONCAT('%' , :title_value, '%')"},
                 {stPG, "i.title ILIKE '%' || :title_value || '%'"},
                 {stMSSQL, "i.title LIKE '%' + :title_value + '%'"},
                 {stSQLite, "i.title LIKE '%' || :title_value || '%'"}};
    // One filter, four server types. The text is compared after the conditionals are resolved and
    // runs of blanks folded, as the builder's raw text is the same kind of template for more than
    // one engine.
    for (const auto& test : cases) {
        TItemSearchSQLBuilder builder(test.Type);
        builder.AddFilters(filter.Get());
        EXPECT_EQ(ResolveSQLConditionals(builder.WhereSQL(), DialectOf(test.Type)).simplified(),
                  QString::fromLatin1(test.Expected));
        // The percent signs belong to the SQL and not to the value, so every engine gets the same
        // bare "love" as its parameter.
        EXPECT_EQ(Names(builder), QStringList{QStringLiteral("title_value=love")});
    }
    // The negated forms keep NULL and empty fields out; the ID compares as text.
    filter->GetTitle()->SetValue(QString());
    // An empty artist does not start with "The" either, so NOT LIKE alone would let it in. The
    // expected SQL therefore tests for NULL and for the empty string before the negation.
    filter->GetArtist()->SetCondition(istcDoesNotStartWith);
    filter->GetArtist()->SetValue(QStringLiteral("The"));
    filter->GetDatabaseID()->SetValue(QStringLiteral("42"));
    TItemSearchSQLBuilder mysql(stMySQL);
    mysql.AddFilters(filter.Get());
    EXPECT_EQ(ResolveSQLConditionals(mysql.WhereSQL(), TSQLDialectEngine::MySQL).simplified(),
              QStringLiteral("(i.artist IS NOT NULL AND i.artist <> '' AND NOT (i.artist LIKE CONCAT(:artist_value, '%'))) "
                             "AND CAST(i.idx AS CHAR) LIKE :databaseid_value"));
    // The same filter for another engine: only the type name in the cast is checked, since MySQL
    // casts to CHAR and PostgreSQL to VARCHAR.
    TItemSearchSQLBuilder pg(stPG);
    pg.AddFilters(filter.Get());
    EXPECT_TRUE(pg.WhereSQL().contains(QStringLiteral("CAST(i.idx AS VARCHAR(255))")));
}

TEST_F(ItemSearchSQLBuilderTest, EmptyTypesRangesAndAttributes)
{
    const TRef<IItemSearchFilter> filter = NewFilter();
    // A filter nobody touched must add no predicate at all, so that a caller can tell an empty
    // search from one with conditions.
    TItemSearchSQLBuilder empty(stSQLite);
    empty.AddFilters(filter.Get());
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.WhereSQL(), QString());

    // The unknown type stands for rows whose type is NULL. A comparison with a parameter would
    // never be true for them, so the builder has to write IS NULL or, for the opposite condition,
    // IS NOT NULL.
    TPlaylistItemTypes none;
    none.Include(pitUnknown);
    filter->GetItemTypes()->SetItemTypes(none);
    for (const auto& [condition, expected] :
         {std::pair{isescOneOf, "(i.type IS NULL)"}, std::pair{isescNoneOf, "(i.type IS NOT NULL)"}}) {
        filter->GetItemTypes()->SetCondition(condition);
        TItemSearchSQLBuilder builder(stSQLite);
        builder.AddFilters(filter.Get());
        EXPECT_EQ(builder.WhereSQL(), QString::fromLatin1(expected));
    }
    TPlaylistItemTypes two;
    two.Include(pitMusic);
    two.Include(pitNews);
    filter->GetItemTypes()->SetItemTypes(two);
    filter->GetItemTypes()->SetCondition(isescOneOf);
    // Only one end of each range is set, so each gives a single comparison: duration gets no lower
    // limit and the ramp no upper one.
    filter->GetDuration()->SetMaxValue(300);
    filter->GetRamp()->SetMinValue(5);
    {
        // A new builder starts its parameter numbers at 0 again; one that was used before would
        // still hold its earlier predicates.
        TItemSearchSQLBuilder builder(stSQLite);
        builder.AddFilters(filter.Get());
        // The ramp is not a column of the item but up to three cue marker rows. EXISTS takes the
        // item when one of them is at least 5 and keeps it from appearing once per matching
        // marker, as a join would.
        EXPECT_EQ(builder.Predicates(),
                  (QStringList{QStringLiteral("(i.type=:itemtype0 OR i.type=:itemtype1)"),
                               QStringLiteral("(i.duration <= :duration_max)"),
                               QStringLiteral("EXISTS (SELECT 1 FROM item_cuemarkers c WHERE c.item=i.idx AND c.type IN "
                                              "(:ramp_type0, :ramp_type1, :ramp_type2) AND c.value >= :ramp_min)")}));
        // The parameters follow the order of their placeholders in the predicates above, types
        // first and the ramp's limit last.
        EXPECT_EQ(Names(builder),
                  (QStringList{QStringLiteral("itemtype0=Music"), QStringLiteral("itemtype1=News"),
                               QStringLiteral("duration_max=300"), QStringLiteral("ramp_type0=Ramp1"),
                               QStringLiteral("ramp_type1=Ramp2"), QStringLiteral("ramp_type2=Ramp3"),
                               QStringLiteral("ramp_min=5")}));
    }

    const TRef<IItemSearchFilter> attributes = NewFilter();
    const TRef<TItemSearchAttributeConfig> oneOf = MakeInstanceObject<TItemSearchAttributeConfig>(&fEnvironment.Instance());
    oneOf->SetAttribute(QStringLiteral("Genre"));
    oneOf->SetCondition(isacOneOf);
    // The list is cut at semicolons, blanks around a value are removed and an empty piece is
    // dropped: " rock ; ;pop" gives the two values "rock" and "pop".
    oneOf->SetValue(QStringLiteral(" rock ; ;pop"));
    attributes->GetAttributes()->Add(oneOf.Get());
    const TRef<TItemSearchAttributeConfig> between = MakeInstanceObject<TItemSearchAttributeConfig>(&fEnvironment.Instance());
    between->SetAttribute(QStringLiteral("Year"));
    // With just the upper value set, "in between" becomes a plain "<=" without a lower limit.
    between->SetCondition(isacInBetween);
    between->SetMaxValue(QStringLiteral("1999"));
    // Inserted in front of the genre although it was made later. The numbers in the parameter
    // names follow the list, so the year becomes attr0 and the genre attr1.
    attributes->GetAttributes()->Insert(0, between.Get());
    TItemSearchSQLBuilder builder(stPG);
    builder.AddFilters(attributes.Get());
    // Compared before the conditionals are resolved, so the PG choice between ILIKE and LIKE still
    // stands in the text.
    EXPECT_EQ(builder.Predicates(),
              (QStringList{QStringLiteral("EXISTS (SELECT 1 FROM item_attributes a WHERE a.item=i.idx AND "
                                          "a.name=:attr0_name AND a.value <= :attr0_value_max)"),
                           QStringLiteral("EXISTS (SELECT 1 FROM item_attributes a WHERE a.item=i.idx AND "
                                          "a.name=:attr1_name AND a.value IS NOT NULL AND a.value <> '' AND (a.value "
                                          "{IIF (PG, ILIKE, LIKE)} :attr1_value0 OR a.value {IIF (PG, ILIKE, LIKE)} "
                                          ":attr1_value1))")}));
    EXPECT_EQ(Names(builder), (QStringList{QStringLiteral("attr0_name=Year"), QStringLiteral("attr0_value_max=1999"),
                                           QStringLiteral("attr1_name=Genre"), QStringLiteral("attr1_value0=rock"),
                                           QStringLiteral("attr1_value1=pop")}));
}

TEST(MatchSearchTermsTest, WordsCutIntoFieldPrefixes)
{
    // The external ID is the same in each call and the words are cut at blanks, so a case differs
    // only in its words, ID, artist and title.
    const auto match = [](const char* iWords, qint64 iID, const char* iArtist, const char* iTitle) {
        return TItemSearchSQLBuilder::MatchSearchTerms(QString::fromUtf8(iWords).split(u' ', Qt::SkipEmptyParts), iID,
                                                       QString::fromUtf8(iArtist), QStringLiteral("EXT-9"),
                                                       QString::fromUtf8(iTitle));
    };
    // The words are cut into runs, and each run must begin a field: "the beatles" begins the
    // artist and "help" the title. Turned round as "beatles the" it fails, since no field begins
    // with "beatles".
    EXPECT_TRUE(match("the beatles help", 1, "The Beatles", "Help!"));
    EXPECT_FALSE(match("beatles the", 1, "The Beatles", "Help!"));
    EXPECT_TRUE(match("42", 42, "", ""));
    EXPECT_FALSE(match("43", 42, "", ""));
    EXPECT_TRUE(match("ext-9 help", 1, "", "Help!"));
    // The runs may take the fields in another order and case is ignored: "HELP" begins the title
    // and "THE" the artist.
    EXPECT_TRUE(match("HELP THE", 1, "The Beatles", "Help!"));
    // No words match nothing, so an empty search does not list the whole library.
    EXPECT_FALSE(match("", 1, "The Beatles", "Help!"));
    // "help" begins the title, but "beatles" stands in the middle of the artist, and one run
    // without a field is enough to refuse the item.
    EXPECT_FALSE(match("help beatles", 1, "The Beatles", "Help!"));
}

TEST(MatchSearchTermsTest, OnlyTheIDsOwnTextMatchesTheID)
{
    // Takes the words as a list and not as one text, because a quoted term can hold blanks or line
    // breaks that splitting would remove.
    const auto match = [](const QStringList& iWords, qint64 iID) {
        return TItemSearchSQLBuilder::MatchSearchTerms(iWords, iID, QStringLiteral("Abba"), QString(), QString());
    };
    EXPECT_TRUE(match({QStringLiteral("7")}, 7));
    EXPECT_TRUE(match({QStringLiteral("abba"), QStringLiteral("7")}, 7));
    // A word that is no number is no ID, not even 0.
    EXPECT_FALSE(match({QStringLiteral("zzz")}, 0));
    // Blanks around a quoted number make it no ID, so every cut of the words
    // gives the same answer.
    EXPECT_FALSE(match({QStringLiteral(" 7")}, 7));
    // Joined by a blank, "\n" and "7" give the same text as the single word "\n 7" in the next
    // case. Qt's number conversion skips leading white space, so both would pass for ID 7 if the
    // text itself were not compared.
    EXPECT_FALSE(match({QStringLiteral("abba"), QStringLiteral("\n"), QStringLiteral("7")}, 7));
    EXPECT_FALSE(match({QStringLiteral("abba"), QStringLiteral("\n 7")}, 7));
}

// Each test gets a library of its own fixture, and the searches go through requests, so parameter
// parsing is covered along with the SQL.
class SQLDBBackendListsTest : public ::testing::TestWithParam<TTestEngine>
{
protected:
    TTestItemLibrary fLibrary{GetParam().Engine};

    // The texts are read as UTF-8, which the names with umlauts and accents need. The result is
    // the new item's database ID.
    qint32 Add(const char* iArtist, const char* iTitle)
    {
        return fLibrary.AddFile(QString::fromUtf8(iArtist), QString::fromUtf8(iTitle));
    }

    // The sorted IDs a search finds through GET /search.
    QList<qint32> Search(const QString& iTerm, TDBFTSMode iMode = ftsmFast, const QStringList& iMore = {})
    {
        // The search mode is a setting of the back end, so each call makes a new one with that
        // mode on the same library.
        TSQLDBBackendSettings settings;
        settings.FTSMode = iMode;
        const TRef<TSQLDBBackend> backend = fLibrary.NewBackend(settings);
        QStringList parameters{QStringLiteral("return=ids")};
        // A null term sends no term parameter at all, which is how the tests search by field
        // conditions alone.
        if (!iTerm.isNull())
            parameters.append(QStringLiteral("term=") + iTerm);
        parameters.append(iMore);
        QList<qint32> ids;
        for (const QString& id : TTestItemLibrary::IDsOf(
                 fLibrary.Request(QStringLiteral("GET"), QStringLiteral("/search"), parameters, {}, QStringLiteral("1"),
                                  backend.Get())))
            ids.append(id.toInt());
        // The reply has an order of its own. Sorted by ID, a result can be compared with a list
        // written in the order in which the items were added.
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

TEST_P(SQLDBBackendListsTest, FastFullAndNativeSearches)
{
    // Native full text needs its own script on PostgreSQL. It runs before the items are added, so
    // they are written with it in place.
    if (GetParam().Engine == sePostgreSQL)
        RunSQLScript(fLibrary.Database().Raw(), QStringLiteral("sql_fts_pg"), false);
    const qint32 beatles = Add("The Beatles", "Help!");
    // These items differ in where the words stand: at the start of the title, split over artist
    // and title, and, in the third, after another word. The last pair holds the same six words in
    // opposite order.
    const qint32 title = Add("X", "Hello World Song");
    const qint32 split = Add("Hello", "World");
    const qint32 middle = Add("Y", "Say Hello World");
    const qint32 six = Add("one two three", "four five six");
    const qint32 shuffled = Add("six five four", "three two one");

    // Fast search wants the words at the start of fields. "Hello World Song" begins with both,
    // "Hello" and "World" take one each, and "Say Hello World" is left out.
    EXPECT_EQ(Search(QStringLiteral("hello world")), (QList<qint32>{title, split}));
    // Six words must be cut in the right place: three begin the artist and three the title. The
    // shuffled item has the same words but no cut fits it.
    EXPECT_EQ(Search(QStringLiteral("one two three four five six")), QList<qint32>{six});
    // The quotes keep "the beatles" together as one term.
    EXPECT_EQ(Search(QStringLiteral("\"the beatles\" help")), QList<qint32>{beatles});
    EXPECT_EQ(Search(QString::number(middle)), QList<qint32>{middle});
    // Full search also looks inside the fields, so "Say Hello World" is found now, and a piece
    // such as "ell" is enough.
    EXPECT_EQ(Search(QStringLiteral("hello world"), ftsmFull), (QList<qint32>{title, split, middle}));
    EXPECT_EQ(Search(QStringLiteral("ell"), ftsmFull), (QList<qint32>{title, split, middle}));
    // In full mode each word is looked for on its own, in either field and in any order, so both
    // six-word items match.
    EXPECT_EQ(Search(QStringLiteral("six one"), ftsmFull), (QList<qint32>{six, shuffled}));
    // Native full text is PostgreSQL's; elsewhere the back end falls back to fast.
    EXPECT_EQ(Search(QStringLiteral("beatles"), ftsmSQLNative),
              GetParam().Engine == sePostgreSQL ? QList<qint32>{beatles} : QList<qint32>{});
    // The minus excludes the item with "Song" in its title. On the other engines the fast search
    // takes "-song" as a word to be found, which no field begins with.
    EXPECT_EQ(Search(QStringLiteral("world -song"), ftsmSQLNative),
              GetParam().Engine == sePostgreSQL ? (QList<qint32>{split, middle}) : QList<qint32>{});

    // An empty query finds nothing, field conditions alone find what meets them.
    EXPECT_EQ(Search(QString()), QList<qint32>{});
    // "Help!" and "Hello World Song" begin with "Hel". The item whose artist is "Hello" stays out,
    // because the condition looks at the title alone.
    EXPECT_EQ(Search(QString(), ftsmFast, {QStringLiteral("title=Hel"), QStringLiteral("title_condition=StartsWith")}),
              (QList<qint32>{beatles, title}));
    // Term and fields together; the term's values are never SQL.
    EXPECT_EQ(Search(QStringLiteral("hello"), ftsmFast, {QStringLiteral("artist=X")}), QList<qint32>{title});
    EXPECT_EQ(Search(QStringLiteral("'; DROP TABLE items; --")), QList<qint32>{});
    // The table still holds all six items, so the quote and the statement in the term above were
    // taken as plain text.
    EXPECT_EQ(fLibrary.Count(QStringLiteral("SELECT COUNT(*) FROM items")), 6);
}

TEST_P(SQLDBBackendListsTest, SearchTimesReadOnlyFiniteValues)
{
    // Parts between colons are hours, minutes and seconds: 1:02:03.5 is 3600 + 120 + 3.5 = 3723.5.
    // A whole number without a colon is divided by 10,000,000, so 95000000 gives 9.5, while 12.25
    // counts as seconds. Infinite or NaN parts, a fraction before a colon, more than three parts
    // and a product that overflows, such as 1e308 * 3600, leave the limit at 0.
    const struct
    {
        const char* Text;
        double Seconds;
    } rows[] = {{"1:30", 90},   {"1:02:03.5", 3723.5}, {"95000000", 9.5},   {"12.25", 12.25},
                {"inf:0", 0},   {"0:nan", 0},          {"1e308:0:0", 0},    {"inf", 0},
                {"1:2:3:4", 0}, {"1.5:0", 0},          {"x", 0}};
    for (const auto& row : rows) {
        // Adds the text of the row to a failure message, as the comparison itself shows just two
        // numbers.
        SCOPED_TRACE(row.Text);
        const TRef<IStrings> parameters = MakeRef<TStringsAdapter>();
        parameters->SetValue(QStringLiteral("duration_min"), QString::fromLatin1(row.Text));
        const TRef<IItemSearchQuery> query = fLibrary.Backend().ParseSearchParameters(parameters.Get(), true);
        EXPECT_DOUBLE_EQ(query->GetAdvancedFilters()->GetDuration()->GetMinValue(), row.Seconds);
    }
}

TEST_P(SQLDBBackendListsTest, TheSameIDsWithAndWithoutTheSearchIndex)
{
    // Accents, a hyphen and the LIKE wildcards are where an index and a plain comparison could
    // disagree. "Ab_cd" and "Abxcd" differ in one character, so an underscore taken as a wildcard
    // would find both.
    const char* library[][2] = {{"Die Ärzte", "Männer sind Schweine"}, {"Café del Mar", "Ibiza"},
                                {"ABBA", "Waterloo"},                 {"a-ha", "Take On Me"},
                                {"Hello", "World"},                   {"X", "He said"},
                                {"Y", "Ab_cd 100%"},                  {"Z", "Abxcd"}};
    for (const auto& entry : library)
        Add(entry[0], entry[1]);
    // The one- and two-letter terms are too short for a trigram lookup, so the search must find
    // them in some other way and still give the same items.
    const QStringList terms{QStringLiteral("hello"), QStringLiteral("ärzte"), QStringLiteral("Ärzte"),
                            QStringLiteral("café"),  QStringLiteral("a"),     QStringLiteral("he"),
                            QStringLiteral("b_c"),   QStringLiteral("take on"), QStringLiteral("ab_cd")};
    // Results are kept in the order of the loops, nine terms in fast mode and then nine in full
    // mode. Entry 0 is "hello" in fast mode and entry 9 + 4 = 13 is "a" in full mode.
    QList<QList<qint32>> withIndex;
    for (const TDBFTSMode mode : {ftsmFast, ftsmFull})
        for (const QString& term : terms)
            withIndex.append(Search(term, mode));

    // The planner takes the index where there is one.
    TTestLibraryDatabase& database = fLibrary.Database();
    if (GetParam().Engine == seSQLite) {
        // Asks SQLite how it would run the lookup. Without this check the comparison below would
        // also pass if the index were never usable.
        const TRef<ISQLResultSet> plan =
            database.Raw()
                .PrepareStatement(QStringLiteral("EXPLAIN QUERY PLAN SELECT i.idx FROM items i WHERE i.idx IN (SELECT "
                                                 "rowid FROM items_fts WHERE items_fts MATCH '\"hello\"')"))
                ->ExecuteQueryPrepared();
        QString text;
        // The description of a step is the last column of SQLite's plan, and columns count from 1,
        // so the column count is its number.
        while (plan->Next())
            text += plan->GetString(plan->GetColumnCount()) + u'\n';
        EXPECT_TRUE(text.contains(QStringLiteral("VIRTUAL TABLE INDEX"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("items_fts"))) << text.toStdString();
        // Dropped only after the first pass has its results; the second pass then has to do
        // without it.
        database.Execute(QStringLiteral("DROP TABLE items_fts"));
    } else if (GetParam().Engine == sePostgreSQL) {
        // On a table of eight rows a sequential scan is cheapest, so the planner would pass over
        // the indices. Turning it off shows whether they can serve the query at all.
        database.Execute(QStringLiteral("SET enable_seqscan = off"));
        const TRef<ISQLResultSet> plan =
            database.Raw()
                .PrepareStatement(QStringLiteral("EXPLAIN SELECT i.idx FROM items i WHERE i.artist ILIKE '%hello%' OR "
                                                 "i.title ILIKE '%hello%' OR i.externalid ILIKE '%hello%'"))
                ->ExecuteQueryPrepared();
        QString text;
        while (plan->Next())
            text += plan->GetString(1) + u'\n';
        EXPECT_TRUE(text.contains(QStringLiteral("items_title_trgm"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("items_artist_trgm"))) << text.toStdString();
        // The setting lasts for the session, so it is turned back on before the second pass.
        database.Execute(QStringLiteral("SET enable_seqscan = on"));
        // All three indices go, the one on the external ID included, so that no part of the search
        // can still use one.
        for (const char* index : {"items_title_trgm", "items_artist_trgm", "items_externalid_trgm"})
            database.Execute(QStringLiteral("DROP INDEX ") + QLatin1String(index));
    } else if (GetParam().Engine == seMySQL) {
        // Looks up one run of letters in the table of runs. In the plan, "t0" with the key PRIMARY
        // means that it is reached by its primary key and not read through.
        const TRef<ISQLResultSet> plan =
            database.Raw()
                .PrepareStatement(QStringLiteral("EXPLAIN SELECT i.idx FROM items i WHERE i.idx IN (SELECT t0.item FROM "
                                                 "item_ngrams t0 WHERE t0.gram='hell')"))
                ->ExecuteQueryPrepared();
        QString text;
        while (plan->Next())
            text += plan->GetStringByName(QStringLiteral("table")) + u' ' + plan->GetStringByName(QStringLiteral("key"))
                    + u'\n';
        EXPECT_TRUE(text.contains(QStringLiteral("t0 PRIMARY"))) << text.toStdString();
        // Without the mark of a complete table the search leaves it alone.
        database.Execute(QStringLiteral("DELETE FROM item_ngrams_complete"));
    }
    // Same loops in the same order as the first pass, so each position in both lists belongs to
    // the same term and mode.
    QList<QList<qint32>> without;
    for (const TDBFTSMode mode : {ftsmFast, ftsmFull})
        for (const QString& term : terms)
            without.append(Search(term, mode));
    // Equal lists could also mean that nothing was found in either pass, which is why two sizes
    // are checked as well. In full mode "a" is in six items; the seventh on MariaDB is "Die
    // Ärzte", whose text has only "Ä" and "ä".
    EXPECT_EQ(withIndex, without);
    // Spot checks that the table finds something.
    EXPECT_EQ(withIndex[0].size(), 1);
    // MariaDB's collation takes "Ä" for "a".
    EXPECT_EQ(withIndex[terms.size() + 4].size(), GetParam().Engine == seMySQL ? 7 : 6);
}

TEST_P(SQLDBBackendListsTest, SearchIndexFollowsChangedItems)
{
    if (GetParam().Engine == sePostgreSQL)
        GTEST_SKIP() << "PostgreSQL's trigram indices are the engine's own";
    const qint32 id = Add("Old Artist", "Old Title");
    const qint32 other = Add("Other", "Old Title");
    // Changes the row by plain SQL, past the back end, so the index has to be kept up to date
    // within the database itself.
    fLibrary.Database().Execute(QStringLiteral("UPDATE items SET title='Brand New' WHERE idx=%1").arg(id));
    EXPECT_EQ(Search(QStringLiteral("brand"), ftsmFull), QList<qint32>{id});
    // The changed item still has "Old" in its artist, but no field of it holds "title" any more,
    // so only the other one is left.
    EXPECT_EQ(Search(QStringLiteral("old title"), ftsmFull), QList<qint32>{other});
    if (GetParam().Engine == seSQLite) {
        // Asks the index table itself, since a search could also find the item without it.
        EXPECT_EQ(fLibrary.Count(QStringLiteral("SELECT COUNT(*) FROM items_fts WHERE items_fts MATCH '\"brand\"'")), 1);
        return;
    }
    // MariaDB's table: the runs of the new text, in the columns' collation,
    // none with a blank; none left of a deleted item.
    const QString runs = QStringLiteral("SELECT COUNT(*) FROM item_ngrams WHERE item=%1 AND gram='%2'");
    // The text has "Bran" in mixed case; it is found as "BRAN" because the column's collation
    // ignores case.
    EXPECT_EQ(fLibrary.Count(runs.arg(id).arg(QStringLiteral("BRAN"))), 1);
    // A word shorter than four letters is kept as one run of its whole length.
    EXPECT_EQ(fLibrary.Count(runs.arg(id).arg(QStringLiteral("New"))), 1);
    // Runs of the old title must go when the text changes. The next check makes sure that the same
    // run of the other item, whose title is unchanged, stays.
    EXPECT_EQ(fLibrary.Count(runs.arg(id).arg(QStringLiteral("titl"))), 0);
    EXPECT_EQ(fLibrary.Count(runs.arg(other).arg(QStringLiteral("titl"))), 1);
    EXPECT_EQ(fLibrary.Count(QStringLiteral("SELECT COUNT(*) FROM item_ngrams WHERE gram LIKE '% %'")), 0);
    // This item is deleted through a request. Runs left behind would still lead a search to an ID
    // without a row.
    fLibrary.Request(QStringLiteral("DELETE"), QStringLiteral("/items/%1").arg(other));
    EXPECT_EQ(fLibrary.Count(QStringLiteral("SELECT COUNT(*) FROM item_ngrams WHERE item=%1").arg(other)), 0);
    EXPECT_EQ(Search(QStringLiteral("old title"), ftsmFull), QList<qint32>{});
}

TEST_P(SQLDBBackendListsTest, ListsLimitFilterAndSortedIDs)
{
    const qint32 folder = fLibrary.AddFolder(QStringLiteral("Fifty"));
    QList<qint32> ids;
    for (int i = 0; i < 50; ++i) {
        // Even numbers get artist "A" and odd ones "B", 25 each. The title is padded to two
        // digits, so T02 sorts before T10 and text order equals number order.
        ids.append(Add(i % 2 ? "B" : "A", QStringLiteral("T%1").arg(i, 2, 10, QLatin1Char('0')).toUtf8().constData()));
        fLibrary.Link(ids.last(), folder);
    }
    // An item without artist and title that is linked to no folder. It serves as the ID outside
    // the list and as the first entry of the sorted one.
    const qint32 bare = fLibrary.Add(fLibrary.NewItem("Break").Get());
    const QString path = QStringLiteral("/items");
    const QString inFolder = QStringLiteral("folder=%1").arg(folder);
    // The limit must hold for each reply format, as the same request is repeated for summaries and
    // for bare IDs.
    EXPECT_EQ(TTestItemLibrary::IDsOf(fLibrary.Request("GET", path, {inFolder, QStringLiteral("limit=10")})).size(), 10);
    EXPECT_EQ(TTestItemLibrary::IDsOf(fLibrary.Request("GET", path, {inFolder, QStringLiteral("limit=10"),
                                                                       QStringLiteral("return=summary")}))
                  .size(),
              10);
    EXPECT_EQ(TTestItemLibrary::IDsOf(fLibrary.Request("GET", path, {inFolder, QStringLiteral("limit=10"),
                                                                       QStringLiteral("return=ids")}))
                  .size(),
              10);
    // The filter ID wins over the limit; one not in the list gives nothing.
    EXPECT_EQ(TTestItemLibrary::IDsOf(fLibrary.Request("GET", path, {inFolder, QStringLiteral("limit=10"),
                                                                       QStringLiteral("id=%1").arg(ids[7])})),
              QStringList{QString::number(ids[7])});
    // The item exists but is not in the folder, so the filter ID narrows the list and does not
    // reach beyond it.
    EXPECT_EQ(TTestItemLibrary::IDsOf(
                  fLibrary.Request("GET", path, {inFolder, QStringLiteral("id=%1").arg(bare)})),
              QStringList{});
    // Sorted IDs: items without artist and title first, by ID.
    const QStringList sorted = TTestItemLibrary::IDsOf(fLibrary.Request("GET", path, {QStringLiteral("return=ids")}));
    ASSERT_EQ(sorted.size(), 51);
    EXPECT_EQ(sorted.first(), QString::number(bare));
    // After the bare item at 0 come the 25 items of artist "A" at 1 to 25, so T00 is at 1 and the
    // first "B", T01, at 26.
    EXPECT_EQ(sorted[1], QString::number(ids[0]));
    EXPECT_EQ(sorted[26], QString::number(ids[1]));

    // Summaries and full documents carry their folders, use and times (to
    // the second).
    fLibrary.Database().Execute(QStringLiteral("INSERT INTO playlistlog (starttime, station, item) VALUES "
                                               "('2026-05-01 10:00:00', 1, %1), ('2026-04-01 10:00:00', 1, %1), "
                                               "('2026-06-02 10:00:00', 1, %1)")
                                    .arg(ids[3]));
    // Two rows lie before the time asked for, 1 June, and two after it. The nearest on each side
    // count: 20 May as last use and 3 June as next use.
    fLibrary.Database().Execute(QStringLiteral("INSERT INTO playlist (station, subplaylist, slot, pos, item) VALUES "
                                               "(1, 0, '2026-04-01 10:00:00', 0, %1), (1, 0, '2026-05-20 10:00:00', 0, %1), "
                                               "(1, 0, '2026-06-03 10:00:00', 0, %1), (1, 0, '2026-07-01 10:00:00', 0, %1)")
                                    .arg(ids[3]));
    // The creation time has a fraction, which must be cut off in the reply: 03:04:05.678 becomes
    // 03:04:05 and is not rounded up to 06.
    fLibrary.Database().Execute(QStringLiteral("UPDATE items SET created='2025-07-02 03:04:05.678', "
                                               "updated='2025-12-31 23:59:59' WHERE idx=%1")
                                    .arg(ids[3]));
    // Both formats must give the same times and folders. They are seen from 1 June, so the log
    // entry of 2 June does not count as played yet, and 1 May wins over 1 April.
    for (const char* format : {"summary", "full"}) {
        const TRef<IPersistentArray> reply =
            fLibrary
                .Request("GET", path,
                         {QStringLiteral("id=%1").arg(ids[3]), QStringLiteral("return=") + QLatin1String(format),
                          QStringLiteral("time=2026-06-01T00:00:00")})
                ->AsArray();
        // Stops before the first entry is taken from an empty reply, and names the format that
        // failed.
        ASSERT_EQ(reply->GetCount(), 1) << format;
        const TRef<IPersistentObject> item = reply->GetItem(0)->AsObject();
        EXPECT_EQ(item->FindString(QStringLiteral("LastPlayed"), {}), QStringLiteral("2026-05-01T10:00:00")) << format;
        EXPECT_EQ(item->FindString(QStringLiteral("LastUse"), {}), QStringLiteral("2026-05-20T10:00:00")) << format;
        EXPECT_EQ(item->FindString(QStringLiteral("NextUse"), {}), QStringLiteral("2026-06-03T10:00:00")) << format;
        EXPECT_EQ(item->FindString(QStringLiteral("Created"), {}), QStringLiteral("2025-07-02T03:04:05")) << format;
        EXPECT_EQ(item->FindString(QStringLiteral("Updated"), {}), QStringLiteral("2025-12-31T23:59:59")) << format;
        TRef<IPersistentArray> folders;
        ASSERT_TRUE(item->FindArray(QStringLiteral("Folders"), folders)) << format;
        EXPECT_EQ(folders->GetItem(0)->AsObject()->FindString(QStringLiteral("Name"), {}), QStringLiteral("Fifty"));
        EXPECT_EQ(item->FindString(QStringLiteral("Artist"), {}), QStringLiteral("B"));
    }
    const TRef<IPersistentObject> summary =
        fLibrary.Request("GET", path, {QStringLiteral("id=%1").arg(ids[3]), QStringLiteral("return=summary")})
            ->AsArray()
            ->GetItem(0)
            ->AsObject();
    EXPECT_EQ(summary->FindString(QStringLiteral("Class"), {}), QStringLiteral("File"));
    EXPECT_EQ(summary->FindString(QStringLiteral("Filename"), {}), QStringLiteral("/storages/1/files/T03.mp3"));
    // Audio levels are left out of a summary; the file name above is given in full, with its
    // storage.
    EXPECT_FALSE(summary->HasName(QStringLiteral("Levels")));
}

TEST_P(SQLDBBackendListsTest, RecursiveFoldersTakeSmartSubfoldersBySearch)
{
    const qint32 top = fLibrary.AddFolder(QStringLiteral("Top"));
    const qint32 child = fLibrary.AddFolder(QStringLiteral("Child"), top);
    // Just a folder so far. It becomes a smart one through the configuration row inserted further
    // down.
    const qint32 smart = fLibrary.AddFolder(QStringLiteral("Smart"), top);
    const qint32 inTop = Add("A", "In top");
    const qint32 inChild = Add("B", "In child");
    // Linked to no folder, so a list can contain it only through the smart folder's search.
    const qint32 found = Add("Smartly Found", "Song");
    Add("C", "Elsewhere");
    fLibrary.Link(inTop, top);
    fLibrary.Link(inChild, child);
    // The smart folder's own links do not count.
    fLibrary.Link(inTop, smart);
    const TRef<TDBSmartFolderConfig> config = MakeInstanceObject<TDBSmartFolderConfig>(&fLibrary.Environment().Instance());
    config->GetSearchQuery()->SetTerm(QStringLiteral("smartly"));
    // The configuration is XML, so it is bound as a parameter and its quotes need no escaping in
    // the statement.
    const TRef<ISQLPreparedStatement> insert = fLibrary.Database().Raw().PrepareStatement(
        QStringLiteral("INSERT INTO folder_config (station, folder, name, value) VALUES (1, :folder, "
                       "'SmartFolderConfig', :value)"));
    insert->SetIntByName(QStringLiteral("folder"), smart);
    insert->SetStringByName(QStringLiteral("value"), config->GetXML(false));
    insert->ExecuteUpdatePrepared();

    // Sorts the IDs as text, where "10" comes before "9". The expected list is sorted in the same
    // way below, so the two still agree.
    const auto list = [&](const QStringList& iParameters) {
        QStringList ids = TTestItemLibrary::IDsOf(fLibrary.Request("GET", QStringLiteral("/items"), iParameters));
        ids.sort();
        return ids;
    };
    QStringList expected{QString::number(inTop), QString::number(inChild), QString::number(found)};
    expected.sort();
    EXPECT_EQ(list({QStringLiteral("folder=%1").arg(top), QStringLiteral("recursive=true"), QStringLiteral("return=ids")}),
              expected);
    // Without recursion only the folder's own link counts; neither the child folder nor the search
    // adds anything.
    EXPECT_EQ(list({QStringLiteral("folder=%1").arg(top), QStringLiteral("return=ids")}),
              QStringList{QString::number(inTop)});
    // The item linked to the smart folder by hand is missing here: its content is the search
    // result alone.
    EXPECT_EQ(list({QStringLiteral("folder=%1").arg(smart), QStringLiteral("return=ids")}),
              QStringList{QString::number(found)});
    // A folder that does not exist gives an empty list and no error.
    EXPECT_EQ(list({QStringLiteral("folder=4711"), QStringLiteral("return=ids")}), QStringList{});
    // The configuration was stored for station 1, so the same folder is a plain one for station 2.
    EXPECT_TRUE(fLibrary.Backend().IsSmartFolder(smart, 1));
    EXPECT_FALSE(fLibrary.Backend().IsSmartFolder(smart, 2));
    EXPECT_FALSE(fLibrary.Backend().IsSmartFolder(child, 1));
}

TEST_P(SQLDBBackendListsTest, CampaignsActiveAtADate)
{
    const qint32 item = Add("Ad", "Spot");
    TTestLibraryDatabase& database = fLibrary.Database();
    // The dates are open on one side or both, and two of them fall exactly on the moment asked for
    // below, to fix which end of a campaign includes its limit.
    const char* campaigns[] = {"(%1, 1, 'no dates', NULL, NULL)",
                               "(%1, 2, 'ends then', NULL, '2026-03-01 12:00:00')",
                               "(%1, 3, 'starts then', '2026-03-01 12:00:00', NULL)",
                               "(%1, 4, 'later', '2026-04-01 00:00:00', NULL)"};
    // The campaign number in each text is its place in the array plus one, so i + 1 links the
    // station row to the campaign just inserted.
    for (int i = 0; i < 4; ++i) {
        database.Execute(QStringLiteral("INSERT INTO item_campaigns (item, campaign, description, not_before, not_after) "
                                        "VALUES ")
                         + QString::fromLatin1(campaigns[i]).arg(item));
        database.Execute(QStringLiteral("INSERT INTO item_campaign_stations (item, campaign, station) VALUES (%1, %2, 1)")
                             .arg(item)
                             .arg(i + 1));
    }
    // Only the first campaign gets an entry; it is the one whose child rows are looked at in the
    // end.
    database.Execute(QStringLiteral("INSERT INTO item_campaign_entries (item, campaign, weekday, hour, block) VALUES "
                                    "(%1, 1, 2, 8, 1)")
                         .arg(item));
    TDateTime date;
    ASSERT_TRUE(TryISOToDateTime(QStringLiteral("2026-03-01T12:00:00"), date));
    TRef<IPersistentStorage> reply;
    // Asks for station 1 at the given date. The result comes back through the reply reference,
    // which the second call uses again.
    ExecuteInTransaction(*fLibrary.Backend().GetConnection(),
                         [&] { fLibrary.Backend().LoadCampaigns(2, 0, reply, 1, date); });
    QStringList descriptions;
    for (int i = 0; i < reply->AsArray()->GetCount(); ++i)
        descriptions.append(reply->AsArray()->GetItem(i)->AsObject()->FindString(QStringLiteral("Description"), {}));
    descriptions.sort();
    // The start belongs to a campaign and the end does not: at 12:00:00 "starts then" is active
    // and "ends then" is over. A missing date sets no limit on its side.
    EXPECT_EQ(descriptions, (QStringList{QStringLiteral("no dates"), QStringLiteral("starts then")}));

    // Asked by item and without a date, all four campaigns come back, the ended and the later one
    // included. A count of four also shows that the reply was replaced and not added to the two
    // from before.
    ExecuteInTransaction(*fLibrary.Backend().GetConnection(),
                         [&] { fLibrary.Backend().LoadCampaigns(1, item, reply, 0, {}); });
    ASSERT_EQ(reply->AsArray()->GetCount(), 4);
    for (int i = 0; i < 4; ++i) {
        const TRef<IPersistentObject> campaign = reply->AsArray()->GetItem(i)->AsObject();
        EXPECT_FALSE(campaign->HasName(QStringLiteral("Item")));
        // The order of the campaigns is not assumed, so the one with child rows is picked by its
        // description.
        if (campaign->FindString(QStringLiteral("Description"), {}) != QLatin1String("no dates"))
            continue;
        TRef<IPersistentArray> entries;
        ASSERT_TRUE(campaign->FindArray(QStringLiteral("Entries"), entries));
        EXPECT_EQ(entries->GetItem(0)->AsObject()->FindInteger(QStringLiteral("Hour"), 0), 8);
        TRef<IPersistentArray> stations;
        ASSERT_TRUE(campaign->FindArray(QStringLiteral("Stations"), stations));
        // Stations are given as text in the document, although the table was filled with the
        // number 1.
        EXPECT_EQ(stations->GetItem(0)->AsString()->GetValue(), QStringLiteral("1"));
    }
}

// Runs each database test of this fixture once per engine. The builder and term tests above are
// not part of it and run once.
INSTANTIATE_TEST_SUITE_P(Engines, SQLDBBackendListsTest, ::testing::Values(cTestSQLite, cTestPostgreSQL, cTestMariaDB),
                         TTestEngineName());

} // namespace
