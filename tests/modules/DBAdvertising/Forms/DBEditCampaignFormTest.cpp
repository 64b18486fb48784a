/*
 * Checks the campaign editor in two layers: the free functions behind its grids (row labels,
 * weekday columns, plays total, assignment XML) and the form itself, driven through its widgets
 * and click methods. The fixture owns the campaign and lends it to the forms by pointer, so a test
 * fills fCampaign, builds a form, edits, and then looks at the form or the campaign. Edits stay in
 * the form until Accept copies them over. RowOf turns an hour and a block into a grid row; column
 * 0 is the row label and the days start at column 1.
 */
#include "modules/DBAdvertising/Forms/DBEditCampaignForm.h"

#include "modules/DBAdvertising/Forms/AdvertisingFormsTestBase.h"

#include "Foundation/FileTools.h"
#include "Foundation/StringsAdapter.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QListWidget>
#include <QTabBar>
#include <QTimeEdit>

namespace {

// The time is added as a fraction of a day: 8:30 is 510 minutes, and 510 / 1440.0 is about 0.354.
// The divisor must stay a floating-point number, as integer division would turn any time below
// 24:00 into 0.
TDateTime Moment(int iYear, int iMonth, int iDay, int iHour, int iMinute = 0)
{
    return TDateTime::FromDate(QDate(iYear, iMonth, iDay)) + (iHour * 60 + iMinute) / 1440.0;
}

class DBEditCampaignFormTest : public TAdvertisingFormsTestBase
{
protected:
    void SetUp() override
    {
        TAdvertisingFormsTestBase::SetUp();
        fCampaign = std::make_unique<TDBCampaign>();
        // The station test adds to this list through the campaign, so it has to exist before a
        // test body runs.
        fCampaign->Stations = MakeRef<TStringsAdapter>();
    }

    // The form works on a bare pointer to fCampaign and its message hook captures the fixture, so
    // a form must be destroyed before the fixture is. Messages are collected in fMessages, where a
    // test can compare them.
    std::unique_ptr<TDBEditCampaignForm> Form(const QString& iAdConfig = QString(), bool iNew = false)
    {
        const TDBAdvertisingConfig config(&fInstance, iAdConfig);
        auto form = std::make_unique<TDBEditCampaignForm>(nullptr, iNew, fCampaign.get(), config, fDB.Get(), nullptr,
                                                          &fInstance);
        form->Hooks.ShowMessage = [this](const QString& iMessage) { fMessages.append(iMessage); };
        return form;
    }

    // Builds the advertising configuration as JSON by repeating one block: Blocks(2) gives
    // {"Blocks":[{},{}]}. A count of 0 gives an empty array.
    static QString Blocks(int iCount, const QString& iBlock = QStringLiteral("{}"))
    {
        QStringList blocks;
        for (int index = 0; index < iCount; ++index)
            blocks.append(iBlock);
        return QStringLiteral("{\"Blocks\":[%1]}").arg(blocks.join(u','));
    }

    std::unique_ptr<TDBCampaign> fCampaign;
    QStringList fMessages;
};

} // namespace

// The width of the block number comes from the count, not from the block itself: with 10 blocks,
// block 3 becomes "03", with 128 blocks, block 9 becomes "009". The hour has two digits in all
// cases.
TEST(CampaignEditorTools, RowLabelsPadTheBlockToTheDigitsOfTheCount)
{
    struct TCase
    {
        int Count;
        int Hour;
        int Block;
        const char* Label;
    };
    const TCase cases[] = {
        {4, 7, 3, "07 / 3"}, {4, 0, 1, "00 / 1"},    {4, 23, 4, "23 / 4"},       {10, 7, 3, "07 / 03"},
        {10, 0, 1, "00 / 01"}, {12, 7, 3, "07 / 03"}, {128, 23, 128, "23 / 128"}, {128, 5, 9, "05 / 009"},
    };
    for (const TCase& test : cases)
        EXPECT_EQ(AdBlockRowLabel(test.Count, test.Hour, test.Block), QLatin1String(test.Label)) << test.Count;
}

// Weekdays run from 1 for Monday to 7 for Sunday, as in QDate. The 49 pairs check that both
// functions stay within 1 to 7 and undo each other, so no two weekdays can share a column.
TEST(CampaignEditorTools, WeekdayColumnsFollowTheFirstDayOfTheWeek)
{
    for (int first = 1; first <= 7; ++first)
        for (int weekday = 1; weekday <= 7; ++weekday) {
            const int column = WeekdayToColumn(weekday, first);
            EXPECT_GE(column, 1);
            EXPECT_LE(column, 7);
            EXPECT_EQ(ColumnToWeekday(column, first), weekday) << first << " " << weekday;
        }
    // The round trip would also hold if both functions ignored the first day, so these fixed
    // values pin the direction: with Sunday first, column 1 is Sunday and column 2 is Monday.
    EXPECT_EQ(ColumnToWeekday(1, 7), 7);
    EXPECT_EQ(ColumnToWeekday(2, 7), 1);
    EXPECT_EQ(ColumnToWeekday(1, 1), 1);
    EXPECT_EQ(WeekdayToColumn(7, 1), 7);
}

TEST(CampaignEditorTools, ThePlaysTotalEqualsTheHourByHourCount)
{
    TCampaignWeekEntries entries;
    entries.Set(1, 8, 1, true);  // Monday 08h
    entries.Set(3, 23, 2, true); // Wednesday 23h
    entries.Set(7, 0, 4, true);  // Sunday 00h
    entries.Set(7, 0, 5, true);  // beyond four blocks: not counted
    // The slow reference count: it steps from the start in whole hours, end excluded, and adds the
    // booked blocks of the hour each step falls in. From 8:30 to 9:00 there is one step, at 8:30,
    // so the 8h block counts although its hour has already begun.
    const auto hourByHour = [&](TDateTime iStart, TDateTime iEnd) {
        qint64 total = 0;
        for (TDateTime step = iStart; step < iEnd; step += 1.0 / 24) {
            const QDateTime moment = step.ToQDateTime();
            for (int block = 1; block <= 4; ++block)
                total += entries.Get(moment.date().dayOfWeek(), moment.time().hour(), block) ? 1 : 0;
        }
        return total;
    };
    struct TCase
    {
        TDateTime Start;
        TDateTime End;
    };
    // The fourth period is ten whole weeks of 3 plays and a rest from Wednesday 12:00 to Monday
    // 05:01. The rest adds Wednesday 23h and Sunday 00h but ends before Monday 08h, which makes
    // 32.
    const TCase cases[] = {
        {Moment(2025, 1, 6, 0), Moment(2025, 1, 13, 0)},     // one week from Monday
        {Moment(2025, 1, 6, 8, 30), Moment(2025, 1, 6, 9)},  // one step, in the booked hour
        {Moment(2025, 1, 6, 7, 59), Moment(2025, 1, 6, 8)},  // one step, before it
        {Moment(2025, 1, 1, 12), Moment(2025, 3, 17, 5, 1)}, // weeks and a part
        {Moment(2025, 1, 1, 0), Moment(2025, 1, 1, 0)},      // empty
    };
    for (const TCase& test : cases)
        EXPECT_EQ(CampaignPlaysTotal(entries, 4, test.Start, test.End), hourByHour(test.Start, test.End))
            << test.Start.Value();
    // A fixed number guards against the function and the reference being wrong in the same way:
    // three of the four entries lie within blocks 1 to 4.
    EXPECT_EQ(CampaignPlaysTotal(entries, 4, Moment(2025, 1, 6, 0), Moment(2025, 1, 13, 0)), 3);
    // An end before the start plays nothing.
    EXPECT_EQ(CampaignPlaysTotal(entries, 4, Moment(2025, 2, 1, 0), Moment(2025, 1, 1, 0)), 0);
}

// The two entries that stay are the lowest and the highest corner of the valid range. The other
// five break one limit each, or have a weekday that is not a number or is absent; they are dropped
// singly, without failing the file.
TEST(CampaignEditorTools, AssignmentFilesSkipEntriesOutOfRange)
{
    const TCampaignWeekEntries entries = LoadAssignment(
        "<?xml version=\"1.0\"?><Entries>"
        "<Entry Weekday=\"1\" Hour=\"0\" Block=\"1\"/>"
        "<Entry Weekday=\"7\" Hour=\"23\" Block=\"128\"/>"
        "<Entry Weekday=\"2\" Hour=\"5\" Block=\"129\"/>"
        "<Entry Weekday=\"0\" Hour=\"5\" Block=\"1\"/>"
        "<Entry Weekday=\"3\" Hour=\"24\" Block=\"1\"/>"
        "<Entry Weekday=\"x\" Hour=\"1\" Block=\"1\"/>"
        "<Entry Hour=\"1\" Block=\"1\"/>"
        "</Entries>");
    EXPECT_EQ(entries.Count(MAX_DB_AD_BLOCK), 2);
    EXPECT_TRUE(entries.Get(1, 0, 1));
    EXPECT_TRUE(entries.Get(7, 23, 128));
    // Written and read back, the same entries.
    const TCampaignWeekEntries again = LoadAssignment(SaveAssignment(entries));
    EXPECT_EQ(again.Count(MAX_DB_AD_BLOCK), 2);
    EXPECT_TRUE(again.Get(7, 23, 128));
    // Unlike a bad entry, a document that is cut off or has another root element is refused as a
    // whole.
    for (const char* broken : {"", "<Entries><Entry", "<Other/>"})
        EXPECT_THROW(LoadAssignment(broken), EMessage) << broken;
}

TEST_F(DBEditCampaignFormTest, OKWritesTheEditedValuesAndCancelLeavesTheCampaignUntouched)
{
    fCampaign->Item = QStringLiteral("7");
    fCampaign->Description = QStringLiteral("Old");
    fCampaign->SetEntry(2, 8, 1, true);
    fCampaign->SetExtEntries({{TDateTime::FromDate(QDate(2025, 1, 5)), 9, 2}});
    // The saved JSON serves as a snapshot, so the comparison after the cancel also covers fields
    // the test does not name.
    const QString before = fCampaign->Save(true)->AsJSon(false, true);
    {
        // The scope destroys the cancelled form before a second one starts on the same campaign.
        const auto form = Form();
        form->DescriptionEdit()->setText(QStringLiteral("New"));
        // Column 1 is Monday here, which is why the entry is looked up later as weekday 1, hour
        // 10, block 3.
        form->ClickWeekCell(form->RowOf(10, 3), 1);
        form->ShowMonth(QDate(2025, 1, 1));
        // In the month grid the column is the day of the month, so this hits the dated entry set
        // above for 5 January, 9h, block 2, and a click on a booked cell clears it.
        form->ClickMonthCell(form->RowOf(9, 2), 5);
        form->reject();
    }
    EXPECT_EQ(fCampaign->Save(true)->AsJSon(false, true), before);

    const auto form = Form();
    form->DescriptionEdit()->setText(QStringLiteral("New"));
    form->ClickWeekCell(form->RowOf(10, 3), 1);
    form->ShowMonth(QDate(2025, 1, 1));
    form->ClickMonthCell(form->RowOf(9, 2), 5); // clears the dated entry
    form->StartCheck()->setChecked(true);
    form->StartDate()->setDate(QDate(2030, 5, 1));
    form->StartTime()->setTime(QTime(6, 0));
    // An unchecked limit is stored as the date value 0, meaning no end.
    form->EndCheck()->setChecked(false);
    // List rows count from 0 and region bits from 1, so row 2 sets bit 3.
    form->RegionList()->item(2)->setCheckState(Qt::Checked);
    ASSERT_TRUE(form->Accept());
    EXPECT_EQ(fCampaign->Description, QStringLiteral("New"));
    EXPECT_TRUE(fCampaign->HasEntry(2, 8, 1));
    EXPECT_TRUE(fCampaign->HasEntry(1, 10, 3));
    EXPECT_TRUE(fCampaign->GetExtEntries().isEmpty());
    EXPECT_DOUBLE_EQ(fCampaign->NotBefore.Value(), Moment(2030, 5, 1, 6).Value());
    EXPECT_EQ(fCampaign->NotAfter.Value(), 0.0);
    EXPECT_TRUE(fCampaign->Regions.test(3));
    EXPECT_EQ(fCampaign->Regions.count(), 1u);
}

// Item is left unset here, while tests that expect Accept to succeed set it. The check has to come
// before anything is written, so the description in the campaign stays empty.
TEST_F(DBEditCampaignFormTest, WithoutASpotOKAsksForOne)
{
    const auto form = Form();
    form->DescriptionEdit()->setText(QStringLiteral("Changed"));
    EXPECT_FALSE(form->Accept());
    EXPECT_EQ(fMessages, QStringList{QStringLiteral("Please select a spot.")});
    EXPECT_TRUE(fCampaign->Description.isEmpty());
}

TEST_F(DBEditCampaignFormTest, StatisticsCountTheBookedBlocksAndThePlaysOfThePeriod)
{
    fCampaign->Item = QStringLiteral("7");
    const auto form = Form(Blocks(4));
    form->ClickWeekCell(form->RowOf(8, 2), 0); // every weekday
    // No period is set yet, so the text has no plays part.
    EXPECT_EQ(form->AdStatsLabel()->text(), QStringLiteral("7 blocks selected"));
    form->StartCheck()->setChecked(true);
    form->StartDate()->setDate(QDate(2025, 1, 6));
    form->StartTime()->setTime(QTime(0, 0));
    form->EndCheck()->setChecked(true);
    // Monday 6 to Wednesday 8 January covers three days, and the block is booked once a day: 3
    // plays.
    form->EndDate()->setDate(QDate(2025, 1, 8));
    form->EndTime()->setTime(QTime(23, 59, 59));
    EXPECT_EQ(form->AdStatsLabel()->text(), QStringLiteral("7 blocks selected, 3 plays total"));
    form->EndDate()->setDate(QDate(2025, 1, 1));
    EXPECT_EQ(form->AdStatsLabel()->text(), QStringLiteral("7 blocks selected, 0 plays total"));
    // Shift on the row label books the block in every hour of every day.
    form->ClickWeekCell(form->RowOf(3, 1), 0, true);
    // Block 1 in 24 hours on 7 days gives 168, and the 7 cells of block 2 booked before remain:
    // 175. The end still lies before the start, so there are no plays.
    EXPECT_EQ(form->AdStatsLabel()->text(), QStringLiteral("175 blocks selected, 0 plays total"));
}

TEST_F(DBEditCampaignFormTest, TheFirstDayOfTheWeekDecidesTheFirstColumn)
{
    // Set before the form is built, as the column titles are checked right after.
    fDB->FirstDayOfWeek = 7;
    const auto form = Form();
    EXPECT_EQ(form->WeekColumnTitle(1), QLocale().dayName(7, QLocale::ShortFormat));
    // A header click books the whole column, 24 hours of 4 blocks, and a second click on the full
    // column clears it.
    form->ClickWeekHeader(1);
    for (int hour = 0; hour < 24; ++hour)
        for (int block = 1; block <= 4; ++block)
            EXPECT_TRUE(form->WeekEntry(7, hour, block));
    EXPECT_FALSE(form->WeekEntry(1, 0, 1));
    form->ClickWeekHeader(1);
    EXPECT_FALSE(form->WeekEntry(7, 0, 1));
}

TEST_F(DBEditCampaignFormTest, BlocksOfImportSourcesHaveNoRows)
{
    {
        const auto form = Form(Blocks(3, QStringLiteral("{\"Source\":1}")));
        EXPECT_EQ(form->VisibleRowCount(), 0);
        // isHidden is asked because the form is not shown: isVisible would be false for any child
        // of it.
        EXPECT_FALSE(form->NoBlocksLabel()->isHidden());
    }
    const auto form = Form(QStringLiteral("{\"Blocks\":[{},{\"Source\":2},{}]}"));
    // Two of the three blocks are bookable, in 24 hours each: 48 rows. The import block keeps its
    // number 2, and RowOf still finds its row, which is merely hidden.
    EXPECT_EQ(form->VisibleRowCount(), 48);
    EXPECT_TRUE(form->NoBlocksLabel()->isHidden());
    EXPECT_FALSE(form->RowVisible(form->RowOf(5, 2)));
    // A column click leaves the import block alone.
    form->ClickWeekHeader(0);
    EXPECT_TRUE(form->WeekEntry(3, 5, 1));
    EXPECT_FALSE(form->WeekEntry(3, 5, 2));
}

TEST_F(DBEditCampaignFormTest, ChecksOfOneStationGroupKeepTheStationsOfOthers)
{
    fDB->Stations = {{QStringLiteral("A1"), QStringLiteral("North\\One")},
                     {QStringLiteral("A2"), QStringLiteral("North\\Two")},
                     {QStringLiteral("B1"), QStringLiteral("South\\One")}};
    fCampaign->Stations->Add(QStringLiteral("B1"));
    fCampaign->Item = QStringLiteral("7");
    const auto form = Form();
    // The part of the name before the backslash is the group. Two groups give three tabs, with
    // North at index 1.
    ASSERT_EQ(form->StationGroupTabs()->count(), 3);
    form->StationGroupTabs()->setCurrentIndex(1); // North
    ASSERT_EQ(form->StationList()->count(), 2);
    form->StationList()->item(0)->setCheckState(Qt::Checked);
    form->StationList()->item(1)->setCheckState(Qt::Checked);
    form->StationList()->item(1)->setCheckState(Qt::Unchecked);
    // B1 is not in the list of the North tab, so ticking there must not drop it. It keeps its
    // place, A1 is appended, and A2 is gone after its second change.
    EXPECT_EQ(form->Stations(), (QStringList{QStringLiteral("B1"), QStringLiteral("A1")}));
    ASSERT_TRUE(form->Accept());
    EXPECT_EQ(fCampaign->Stations->ToStringArray(), (QStringList{QStringLiteral("B1"), QStringLiteral("A1")}));
}

TEST_F(DBEditCampaignFormTest, AnAssignmentFileThatFailsLeavesTheEntries)
{
    fCampaign->SetEntry(4, 12, 2, true);
    const auto form = Form();
    const QString saved = Path(QStringLiteral("week.kve"));
    form->SaveAssignmentFile(saved);
    // Booked after the save, so this entry tells the states apart: it must survive the failed
    // loads and vanish with the good one, since loading replaces the entries instead of merging
    // them.
    form->ClickWeekCell(form->RowOf(1, 1), 1);
    const QString broken = Path(QStringLiteral("broken.xml"));
    WriteFileBytes(broken, "<Entries><Entry Weekday=\"1\"");
    for (const QString& file : {broken, Path(QStringLiteral("missing.xml"))})
        EXPECT_THROW(form->LoadAssignmentFile(file), Exception);
    EXPECT_TRUE(form->WeekEntry(1, 1, 1));
    form->LoadAssignmentFile(saved);
    EXPECT_FALSE(form->WeekEntry(1, 1, 1));
    EXPECT_TRUE(form->WeekEntry(4, 12, 2));
}

TEST_F(DBEditCampaignFormTest, TheManualBlocksMonthHasOneColumnPerDay)
{
    const auto form = Form();
    // A day within the month is enough; the form moves it to the first.
    form->ShowMonth(QDate(2024, 2, 17));
    EXPECT_EQ(form->Month(), QDate(2024, 2, 1));
    // February 2024 has 29 days, and the row label takes one more column.
    EXPECT_EQ(form->MonthGrid()->model()->columnCount(), 30);
    // Books 24 hours of 4 blocks on 29 February: 96 plays.
    form->ClickMonthHeader(29);
    EXPECT_EQ(form->ExtEntriesStatsLabel()->text(), QStringLiteral("96 plays total"));
    EXPECT_TRUE(form->MonthEntry(29, 23, 4));
    form->ShowMonth(QDate(2024, 3, 1));
    EXPECT_EQ(form->MonthGrid()->model()->columnCount(), 32);
    // MonthEntry refers to the month on display, so day 29 is now 29 March and free, though the
    // February entries still exist.
    EXPECT_FALSE(form->MonthEntry(29, 23, 4));
    // The row label over the whole month, then off again.
    form->ClickMonthCell(form->RowOf(6, 1), 0);
    // The total runs over all months: 96 from February and 31 for one block in March.
    EXPECT_EQ(form->ExtEntriesStatsLabel()->text(), QStringLiteral("127 plays total"));
    form->ClickMonthCell(form->RowOf(6, 1), 0);
    EXPECT_EQ(form->ExtEntriesStatsLabel()->text(), QStringLiteral("96 plays total"));
}
