// The database tools: the folder tree and its names, station groups, the
// template assignment table with its conditions and seasons, search
// queries as request parameters and the playlist change message.

#include "DB/DBTools.h"

#include "Classes/Config/ConfigStringList.h"
#include "DB/Support/TestDBEnvironment.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/KestrovaTypes.h"
#include "DB/DatabaseEnumerationTables.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/PersistentStorage.h"
#include "Playlist/PlaylistEnumerationTables.h"
#include "Playlist/Playlists/ItemSearchQuery.h"

#include <gtest/gtest.h>

namespace {

// Fields of TDateTimeParts that are not set here keep their defaults; without an hour the result
// is the start of the day.
TDateTime Date(int iYear, int iMonth, int iDay, int iHour = 0)
{
    TDateTimeParts parts;
    parts.Year = iYear;
    parts.Month = iMonth;
    parts.Day = iDay;
    parts.Hour = iHour;
    return TDateTime::Encode(parts);
}

// Copies the strings into a QStringList so that one comparison covers content, order and count.
QStringList Lines(const IStrings& iStrings)
{
    QStringList lines;
    for (int index = 0; index < iStrings.GetCount(); ++index)
        lines.append(iStrings.GetItem(index));
    return lines;
}

class DBToolsTest : public ::testing::Test
{
protected:
    TTestDBEnvironment fEnvironment;
    // Refers into fEnvironment and so must be declared after it, since members are initialised in
    // the order of their declaration.
    TFakeInstanceData& fInstance = fEnvironment.Instance();
};

TEST_F(DBToolsTest, FolderTreeKeepsInputOrderAndNamesFolders)
{
    // Folder "3" comes before its parent "1", so the tree cannot be built by attaching each folder
    // to a parent already seen. Folder "9" names a parent that is not in the list.
    const TDBFolderInfoArray folders{{QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("Rock"), false, 0},
                                     {QStringLiteral("1"), QString(), QStringLiteral("Music"), false, 2},
                                     {QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("Pop"), true, 0},
                                     {QStringLiteral("9"), QStringLiteral("77"), QStringLiteral("Orphan"), false, 0},
                                     {QStringLiteral("5"), QString(), QStringLiteral("Jingles"), false, 0}};
    const auto tree = BuildFolderTree(folders, true);
    EXPECT_EQ(tree->ID, QStringLiteral("root"));
    // The three are Music, Jingles and the extra "unsorted" folder, which the second argument asks
    // for and which comes last. The orphan is not moved up to the root.
    ASSERT_EQ(tree->Subfolders.size(), 3u);
    EXPECT_EQ(tree->Subfolders[2]->ID, QStringLiteral("unsorted"));
    EXPECT_EQ(tree->NameOfID(QStringLiteral("2")), QStringLiteral("Pop"));
    // The path starts below the root, whose own name is left out.
    EXPECT_EQ(tree->FullNameOfID(QStringLiteral("2"), QStringLiteral(" / ")), QStringLiteral("Music / Pop"));
    // An ID that is not in the tree gives "?", whether it belongs to an orphan or, like "77"
    // below, to no folder at all. The empty ID is different: it means the unsorted folder and has
    // an empty name when the tree was built without one.
    EXPECT_EQ(tree->NameOfID(QStringLiteral("9")), QStringLiteral("?"));
    EXPECT_EQ(tree->NameOfID(QString()), QStringLiteral("Unsorted"));
    EXPECT_EQ(BuildFolderTree(folders, false)->NameOfID(QString()), QString());
    EXPECT_EQ(BuildFolderTree(folders, false)->FullNameOfID(QStringLiteral("77"), QStringLiteral("/")),
              QStringLiteral("?"));

    const TRef<IStrings> lines = FolderInfosToStrings(folders, false);
    // The list is the tree read depth first, parents before children. Rock stays ahead of Pop
    // because siblings keep their input order and are not sorted by name or ID. The orphan is
    // missing here too.
    EXPECT_EQ(Lines(*lines), (QStringList{QStringLiteral("1=Music"), QStringLiteral("3=Rock"), QStringLiteral("2=Pop"),
                                          QStringLiteral("5=Jingles")}));
    // The data value of a line is its depth: 0 for Music and Jingles, 1 for Rock below Music.
    EXPECT_EQ(lines->GetData(0), 0);
    EXPECT_EQ(lines->GetData(1), 1);
    EXPECT_EQ(lines->GetData(3), 0);
}

TEST_F(DBToolsTest, FolderTreeSurvivesParentLoops)
{
    const TDBFolderInfoArray folders{{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("A"), false, 0},
                                     {QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("B"), false, 0}};
    const auto tree = BuildFolderTree(folders, false);
    // Each folder is the other's parent, so neither can be reached from the root. Both are left
    // out, and the build must still come to an end.
    EXPECT_TRUE(tree->Subfolders.empty());
}

TEST_F(DBToolsTest, StationGroupsSplitAtTheLastBackslash)
{
    const TDBStationInfoArray stations{{QStringLiteral("1"), QStringLiteral("North\\Rock")},
                                       {QStringLiteral("2"), QStringLiteral("Plain")},
                                       {QStringLiteral("3"), QStringLiteral("north\\Pop")},
                                       {QStringLiteral("4"), QStringLiteral("A\\B\\C")},
                                       {QStringLiteral("5"), QStringLiteral("A\\D")}};
    // A station joins one group for each backslash in its name, and the group is named by the text
    // before it: "A\B\C" goes into "A" as "B\C" and into "A\B" as "C". "Plain" has no backslash
    // and appears under "All" alone. "All" comes first and the others follow sorted by name.
    const TDBStationGroupArray groups = BuildStationGroups(stations);
    ASSERT_EQ(groups.size(), 4);
    EXPECT_EQ(groups[0].Name, QStringLiteral("All"));
    EXPECT_EQ(groups[0].Stations.size(), 5);
    EXPECT_EQ(groups[1].Name, QStringLiteral("A"));
    ASSERT_EQ(groups[1].Stations.size(), 2);
    EXPECT_EQ(groups[1].Stations[0].Name, QStringLiteral("B\\C"));
    EXPECT_EQ(groups[2].Name, QStringLiteral("A\\B"));
    EXPECT_EQ(groups[2].Stations[0].Name, QStringLiteral("C"));
    // "north" is the same group as "North" (the first spelling names it),
    // but the members are matched with the exact spelling.
    EXPECT_EQ(groups[3].Name, QStringLiteral("North"));
    ASSERT_EQ(groups[3].Stations.size(), 1);
    EXPECT_EQ(groups[3].IndexOfStation(QStringLiteral("1")), 0);
    // Station "3" is spelled "north" and so is found in "All" but not in this group.
    EXPECT_EQ(groups[3].IndexOfStation(QStringLiteral("3")), -1);
    // The plain list keeps the full station name, without any split into groups.
    EXPECT_EQ(Lines(*StationInfosToStrings(stations)).first(), QStringLiteral("1=North\\Rock"));
}

TEST_F(DBToolsTest, AssignmentTableReadsBackAndSkipsBadCells)
{
    // Days run from 1 to 7 and hours from 0 to 23, so the rows with day 0 and hour 24 are skipped.
    // The last two rows name the same cell with different templates.
    const TRef<IPersistentStorage> document = JSONToPersistentStorage(QStringLiteral(
        R"([{"Condition":"Special","Day":1,"Hour":0,"Template":"9"},
            {"Condition":"Nonsense","Day":2,"Hour":5,"Template":"4"},
            {"Condition":"Week2of3","Day":7,"Hour":23,"Template":"6"},
            {"Condition":"Default","Day":0,"Hour":3,"Template":"1"},
            {"Condition":"Default","Day":3,"Hour":24,"Template":"1"},
            {"Condition":"Default","Day":3,"Hour":2,"Template":"1"},
            {"Condition":"Default","Day":3,"Hour":2,"Template":"2"}])"));
    TDBTemplateAssignmentArray table;
    // Loading must clear the whole table first; otherwise this cell, which the document does not
    // mention, would survive.
    table.At(tacSeason3, 4, 4) = QStringLiteral("stale");
    LoadTemplateAssignments(document->AsArray().Get(), table);
    EXPECT_EQ(table.At(tacSeason3, 4, 4), QString());
    EXPECT_EQ(table.At(tacSpecial, 1, 0), QStringLiteral("9"));
    // An unknown condition does not drop the row: "Nonsense" is read as the default condition.
    EXPECT_EQ(table.At(tacDefault, 2, 5), QStringLiteral("4"));
    EXPECT_EQ(table.At(tacWeek2of3, 7, 23), QStringLiteral("6"));
    // For a repeated cell the later row wins, so template "2" replaces "1".
    EXPECT_EQ(table.At(tacDefault, 3, 2), QStringLiteral("2"));

    // Just the filled cells are written, ordered by condition, then day, then hour. The seven rows
    // read above come back as four.
    const TRef<IPersistentArray> saved = SaveTemplateAssignments(table);
    QStringList cells;
    for (int index = 0; index < saved->GetCount(); ++index) {
        const TRef<IPersistentObject> cell = saved->GetItem(index)->AsObject();
        EXPECT_EQ(cell->GetNamesArray(), (QStringList{"Condition", "Day", "Hour", "Template"}));
        cells.append(QStringLiteral("%1 %2 %3 %4")
                         .arg(cell->FindString(QStringLiteral("Condition"), QString()))
                         .arg(cell->FindInteger(QStringLiteral("Day"), 0))
                         .arg(cell->FindInteger(QStringLiteral("Hour"), 0))
                         .arg(cell->FindString(QStringLiteral("Template"), QString())));
    }
    EXPECT_EQ(cells, (QStringList{"Default 2 5 4", "Default 3 2 2", "Week2of3 7 23 6", "Special 1 0 9"}));
    // Loading the saved form into a new table must give identical cells, so a save after a load
    // loses nothing.
    TDBTemplateAssignmentArray again;
    LoadTemplateAssignments(saved.Get(), again);
    EXPECT_EQ(again.Cells, table.Cells);
}

TEST_F(DBToolsTest, ConditionsOfADate)
{
    const TDateTime reference(DBDefaultWeekRef);
    // 2017-03-06: 9 weeks after the reference, ISO week 10, the first Monday.
    const TDBTemplateAssignmentConditions nine = GetAssignmentConditions(reference, Date(2017, 3, 6));
    // With 9 whole weeks since the reference, the place in a cycle of n weeks is 9 mod n, plus 1.
    // For n = 2 that is week 2, for 3 week 1, for 4 week 2, for 5 week 5 and for 6 week 4. ISO
    // week 10 makes the week number even.
    for (TDBTemplateAssignmentCondition condition :
         {tacDefault, tacEvenWeekNumber, tacWeekday1, tacWeek2of2, tacWeek1of3, tacWeek2of4, tacWeek5of5, tacWeek4of6})
        EXPECT_TRUE(nine.Contains(condition)) << TEnum<TDBTemplateAssignmentCondition>::ToKey(condition).toStdString();
    // tacSpecial and the seasons do not follow from the date and the reference alone.
    // GetAssignedTemplate takes them from its other arguments.
    for (TDBTemplateAssignmentCondition condition : {tacOddWeekNumber, tacWeek1of2, tacSpecial, tacSeason1})
        EXPECT_FALSE(nine.Contains(condition));

    // The occurrence of a weekday in its month goes by blocks of seven days: days 29 to 31 are the
    // fifth, day 28 is still the fourth.
    for (int day : {29, 30, 31})
        EXPECT_TRUE(GetAssignmentConditions(reference, Date(2024, 3, day)).Contains(tacWeekday5)) << day;
    EXPECT_TRUE(GetAssignmentConditions(reference, Date(2024, 3, 28)).Contains(tacWeekday4));

    // The week just before the reference is the last of every cycle.
    const TDBTemplateAssignmentConditions before = GetAssignmentConditions(reference, Date(2016, 12, 26));
    for (TDBTemplateAssignmentCondition condition : {tacWeek2of2, tacWeek3of3, tacWeek4of4, tacWeek5of5, tacWeek6of6})
        EXPECT_TRUE(before.Contains(condition));
    EXPECT_FALSE(before.Contains(tacWeek1of2));
}

TEST_F(DBToolsTest, AssignedTemplateFollowsThePrecedence)
{
    const TDateTime reference(DBDefaultWeekRef);
    TDBSeasonConfigArray seasons;
    // The array counts from 0 but the seasons from 1: seasons[1] is season 2 and belongs to
    // tacSeason2.
    TDBSeasonPeriod winter;
    // For a yearly period just month and day count. The last day lies before the first, so the
    // period runs over the turn of the year, from 1 December to 28 February.
    winter.FirstDay = Date(2000, 12, 1);
    winter.LastDay = Date(2000, 2, 28);
    winter.Yearly = true;
    seasons[1].Periods.append(winter);
    // Yearly is left at its default, so this period holds for January 2024 alone; the check with
    // 2025 below relies on that.
    TDBSeasonPeriod once;
    once.FirstDay = Date(2024, 1, 10);
    once.LastDay = Date(2024, 1, 20);
    seasons[4].Periods.append(once);

    // The result lists the one-based season numbers in ascending order. 15 January 2024 lies in
    // both periods.
    EXPECT_EQ(GetMatchingSeasons(seasons, Date(2024, 1, 15)), (QVector<int>{2, 5}));
    EXPECT_EQ(GetMatchingSeasons(seasons, Date(2031, 12, 20)), (QVector<int>{2}));
    EXPECT_EQ(GetMatchingSeasons(seasons, Date(2025, 1, 15)), (QVector<int>{2}));
    EXPECT_EQ(GetMatchingSeasons(seasons, Date(2024, 3, 1)), QVector<int>());

    TDBTemplateAssignmentArray table;
    for (int day = 1; day <= 7; ++day) {
        for (int hour = 0; hour < 24; ++hour)
            table.At(tacDefault, day, hour) = QStringLiteral("default");
    }
    // 2024-01-15 is a Monday.
    const TDateTime monday = Date(2024, 1, 15, 8);
    // With the default condition filled for the whole week, an empty result further down could not
    // come from a gap in the table.
    EXPECT_EQ(GetAssignedTemplate(table, {}, true, reference, monday), QStringLiteral("default"));
    table.At(tacSeason2, 1, 8) = QStringLiteral("season2");
    table.At(tacSeason5, 1, 8) = QStringLiteral("season5");
    // Both seasons apply on this Monday and both have a cell for hour 8; the higher season number
    // wins.
    EXPECT_EQ(GetAssignedTemplate(table, seasons, false, reference, monday), QStringLiteral("season5"));
    // Without season periods no season applies, so the filled season cells are passed over.
    EXPECT_EQ(GetAssignedTemplate(table, {}, false, reference, monday), QStringLiteral("default"));
    // The 15th is the third Monday of the month, and a weekday condition ranks above the seasons.
    table.At(tacWeekday3, 1, 8) = QStringLiteral("third");
    EXPECT_EQ(GetAssignedTemplate(table, seasons, false, reference, monday), QStringLiteral("third"));
    table.At(tacSpecial, 1, 8) = QStringLiteral("special");
    // The special cell counts just when the third argument is true, and then it beats all the
    // other conditions filled here.
    EXPECT_EQ(GetAssignedTemplate(table, seasons, false, reference, monday), QStringLiteral("third"));
    EXPECT_EQ(GetAssignedTemplate(table, seasons, true, reference, monday), QStringLiteral("special"));
    // The choice is made for each cell. At hour 9 the special, weekday and season cells are empty,
    // so the default is used although those conditions still hold.
    EXPECT_EQ(GetAssignedTemplate(table, seasons, true, reference, Date(2024, 1, 15, 9)), QStringLiteral("default"));
    TDBTemplateAssignmentArray empty;
    EXPECT_EQ(GetAssignedTemplate(empty, seasons, true, reference, monday), QString());
}

TEST_F(DBToolsTest, SeasonConfigsAndSchedulerOptionsFromConfiguration)
{
    const TRef<TConfigStringList> config = MakeRef<TConfigStringList>();
    // The key numbers count from 1, so SeasonConfig1 fills seasons[0]. An empty LastDay is valid
    // and reads as the date value 0.
    config->WriteString(QStringLiteral("SeasonConfig1"),
                        QStringLiteral(R"({"Name":"Winter","Periods":[{"FirstDay":"2024-12-01",)"
                                       R"("LastDay":"","Yearly":true}]})"));
    config->WriteString(QStringLiteral("SeasonConfig2"), QStringLiteral("{not json"));
    // This text is valid JSON, but its date cannot be read. The entry must then stay as it was, so
    // the old name is kept and not cleared by a half-applied configuration.
    config->WriteString(QStringLiteral("SeasonConfig3"), QStringLiteral(R"({"Periods":[{"FirstDay":"bad"}]})"));
    TDBSeasonConfigArray seasons;
    seasons[1].Name = QStringLiteral("kept");
    seasons[2].Name = QStringLiteral("kept too");
    LoadSeasonConfigs(config.Get(), seasons);
    EXPECT_EQ(seasons[0].Name, QStringLiteral("Winter"));
    ASSERT_EQ(seasons[0].Periods.size(), 1);
    EXPECT_EQ(seasons[0].Periods[0].LastDay.Value(), 0.0);
    EXPECT_EQ(seasons[1].Name, QStringLiteral("kept"));
    EXPECT_EQ(seasons[2].Name, QStringLiteral("kept too"));

    EXPECT_EQ(ReadSchedulerOptions(config.Get(), {dbsoRecursiveOpenerCloser}),
              TDBSchedulerOptions{dbsoRecursiveOpenerCloser});
    config->WriteOnOff(QStringLiteral("RecursiveOpenerCloser"), false);
    EXPECT_EQ(ReadSchedulerOptions(config.Get(), {dbsoRecursiveOpenerCloser}), TDBSchedulerOptions());
}

TEST_F(DBToolsTest, SearchQueryParameters)
{
    const TRef<TItemSearchQuery> query = MakeInstanceObject<TItemSearchQuery>(&fInstance);
    query->SetTerm(QStringLiteral("love & peace"));
    query->SetLimit(50);
    // The ampersand stays as it is: these are plain name and value pairs, not yet encoded for a
    // URL.
    EXPECT_EQ(Lines(*ItemSearchQueryToParams(query.Get())),
              (QStringList{QStringLiteral("term=love & peace"), QStringLiteral("limit=50")}));
    // The simple form names the same text "search" instead of "term".
    EXPECT_EQ(Lines(*ItemSearchQueryToSimpleParams(query.Get())),
              (QStringList{QStringLiteral("search=love & peace"), QStringLiteral("limit=50")}));

    const TRef<IItemSearchFilter> filter = query->GetAdvancedFilters();
    filter->GetTitle()->SetValue(QStringLiteral("Intro"));
    // A condition is written out when it differs from the default, so the artist gets
    // "artist_condition" while the title, whose condition is not touched, gets none.
    filter->GetArtist()->SetCondition(istcDoesNotContain);
    filter->GetArtist()->SetValue(QStringLiteral("Band"));
    filter->GetItemTypes()->SetItemTypes({pitMusic, pitNews});
    filter->GetItemTypes()->SetCondition(isescNoneOf);
    // Limits are written with three decimals, 90.5 as "90.500", and a side that is not set adds no
    // parameter.
    filter->GetDuration()->SetMinValue(90.5);
    filter->GetRamp()->SetMaxValue(12);
    // Appends one attribute filter. The parameters come out in the order in which the attributes
    // are added.
    const auto addAttribute = [&](const QString& iName, TItemSearchAttributeCondition iCondition,
                                  const QString& iValue, const QString& iMin, const QString& iMax) {
        const TRef<TItemSearchAttributeConfig> attribute = MakeInstanceObject<TItemSearchAttributeConfig>(&fInstance);
        attribute->SetAttribute(iName);
        attribute->SetCondition(iCondition);
        attribute->SetValue(iValue);
        attribute->SetMinValue(iMin);
        attribute->SetMaxValue(iMax);
        filter->GetAttributes()->Add(attribute.Get());
    };
    // One limit is enough for a range, so "Year" is sent with its minimum alone.
    addAttribute(QStringLiteral("Year"), isacInBetween, QString(), QStringLiteral("1990"), QString());
    addAttribute(QStringLiteral("Mood"), isacOneOf, QStringLiteral("calm;happy"), QString(), QString());
    addAttribute(QStringLiteral("Label"), isacEquals, QStringLiteral("X"), QString(), QString());
    // A range without limits and an attribute without a name filter nothing that can be expressed,
    // so neither adds a parameter.
    addAttribute(QStringLiteral("Empty"), isacNotInBetween, QString(), QString(), QString());
    addAttribute(QString(), isacEquals, QStringLiteral("no name"), QString(), QString());
    query->SetTerm(QString());

    // The order is term, filters, limit. The empty term is still written here, while the simple
    // form below leaves it out together with all the filters.
    EXPECT_EQ(Lines(*ItemSearchQueryToParams(query.Get())),
              (QStringList{QStringLiteral("term="), QStringLiteral("title=Intro"), QStringLiteral("artist=Band"),
                           QStringLiteral("artist_condition=doesnotcontain"), QStringLiteral("itemtypes=Music,News"),
                           QStringLiteral("itemtypes_condition=noneof"), QStringLiteral("duration_min=90.500"),
                           QStringLiteral("ramp_max=12.000"), QStringLiteral("attribute_Year_min=1990"),
                           QStringLiteral("attribute_condition_Year=inbetween"),
                           QStringLiteral("attribute_Mood=calm;happy"), QStringLiteral("attribute_condition_Mood=oneof"),
                           QStringLiteral("attribute_Label=X"), QStringLiteral("limit=50")}));
    EXPECT_EQ(Lines(*ItemSearchQueryToSimpleParams(query.Get())), QStringList{QStringLiteral("limit=50")});
}

TEST_F(DBToolsTest, PlaylistChangeMessage)
{
    const TDateTime slot = Date(2024, 5, 1, 14);
    const TRef<IPersistentObject> body = CreatePersistentObject();
    body->SetString(QStringLiteral("Database"), QStringLiteral("db1"))
        ->SetString(QStringLiteral("Slot"), QStringLiteral("2024-05-01T14:00:00"))
        ->SetNumber(QStringLiteral("SubPlaylist"), 2);
    body->CreateObject(QStringLiteral("VersionInfo"))->SetString(QStringLiteral("Version"), QStringLiteral("7"));
    TMessageRec message;
    message.MessageType = MSG_NETWORKMSG;
    // The message data holds the name, an unused value and the body, in this order. A QVariant is
    // read back by its exact type, so the body is put in as TRef<IInterface> and not as a
    // reference to the derived interface.
    message.Data = {QStringLiteral("DB_PLAYLIST_CHANGE"), QVariant(),
                    QVariant::fromValue(TRef<IInterface>(static_cast<IInterface*>(body.Get())))};

    EXPECT_TRUE(IsPlaylistChangeMessage(message, QStringLiteral("db1"), 2, slot));
    // Database, sub-playlist and slot must all match; each of these three checks changes one of
    // them.
    EXPECT_FALSE(IsPlaylistChangeMessage(message, QStringLiteral("db2"), 2, slot));
    EXPECT_FALSE(IsPlaylistChangeMessage(message, QStringLiteral("db1"), 0, slot));
    EXPECT_FALSE(IsPlaylistChangeMessage(message, QStringLiteral("db1"), 2, Date(2024, 5, 1, 15)));
    TPlaylistVersionInfo version;
    version.Version = QStringLiteral("7");
    // Adds the version to the comparison: whoever already holds version 7 gets false for this
    // message, and a holder of version 6 gets true.
    EXPECT_FALSE(IsPlaylistChangeWithOtherVersion(message, QStringLiteral("db1"), 2, version, slot));
    version.Version = QStringLiteral("6");
    EXPECT_TRUE(IsPlaylistChangeWithOtherVersion(message, QStringLiteral("db1"), 2, version, slot));

    TMessageRec other = message;
    other.Data[0] = QStringLiteral("SOMETHING_ELSE");
    EXPECT_FALSE(IsPlaylistChangeMessage(other, QStringLiteral("db1"), 2, slot));
    // The copy is taken afresh before each change, so that each check fails for a single reason.
    other = message;
    other.MessageType = MSG_DATABASE_CHANGE;
    EXPECT_FALSE(IsPlaylistChangeMessage(other, QStringLiteral("db1"), 2, slot));
    other = message;
    // Without its last entry the message has no body, and the function must answer false instead
    // of reading beyond the list.
    other.Data.removeLast();
    EXPECT_FALSE(IsPlaylistChangeMessage(other, QStringLiteral("db1"), 2, slot));
}

} // namespace
