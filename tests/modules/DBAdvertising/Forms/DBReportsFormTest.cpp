/*
 * Checks the report window from request to export, along with the function that turns a ready-made
 * period into two dates. A test sets the fake database's Reply and the filters, calls
 * GenerateReport, and reads the request parameters from fDB and the rows from TreeView. SaveAs
 * then passes the rows to an exporter. The form's Hooks stand in for today's date, the file
 * choice, the parameter dialog and messages, so they must be set before the call that uses them.
 */
#include "modules/DBReports/Forms/DBReportsForm.h"

#include "modules/DBAdvertising/Forms/AdvertisingFormsTestBase.h"

#include "Foundation/FileTools.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QProcess>

namespace {

class DBReportsFormTest : public TAdvertisingFormsTestBase
{
protected:
    // SetPeriod has to follow the Today hook: it works out the dates from that day, and the tests
    // expect 2025-03-12 in the request. The EditParameters hook accepts the parameters unchanged
    // until a test replaces it.
    std::unique_ptr<TDBReportsForm> Form()
    {
        auto form = std::make_unique<TDBReportsForm>(nullptr, QStringLiteral("S1"), fDB.Get(), nullptr, &fInstance);
        form->Hooks.Today = [] { return QDate(2025, 3, 12); }; // a Wednesday
        form->Hooks.ShowMessage = [this](const QString& iMessage) { fMessages.append(iMessage); };
        form->Hooks.EditParameters = [](const QString&, IStrings*) { return true; };
        form->SetPeriod(ppToday);
        return form;
    }

    QStringList fMessages;
};

} // namespace

TEST(ReportPeriods, ReadyMadePeriodsAroundToday)
{
    const QDate today(2025, 3, 12); // Wednesday
    struct TCase
    {
        TPredefinedPeriod Period;
        int FirstDayOfWeek;
        QDate First;
        QDate Last;
    };
    // Weeks depend on the first weekday. Seen from Wednesday 12 March, a week from Monday starts
    // on the 10th and one from Sunday on the 9th; with Wednesday as first day, it starts today and
    // runs to the 18th. Both ends belong to the period.
    const TCase cases[] = {
        {ppToday, 1, today, today},
        {ppYesterday, 1, QDate(2025, 3, 11), QDate(2025, 3, 11)},
        {ppThisWeek, 1, QDate(2025, 3, 10), QDate(2025, 3, 16)},
        {ppThisWeek, 7, QDate(2025, 3, 9), QDate(2025, 3, 15)},
        {ppThisWeek, 3, today, QDate(2025, 3, 18)},
        {ppLastWeek, 1, QDate(2025, 3, 3), QDate(2025, 3, 9)},
        {ppThisMonth, 1, QDate(2025, 3, 1), QDate(2025, 3, 31)},
        {ppLastMonth, 1, QDate(2025, 2, 1), QDate(2025, 2, 28)},
        {ppThisYear, 1, QDate(2025, 1, 1), QDate(2025, 12, 31)},
        {ppLastYear, 1, QDate(2024, 1, 1), QDate(2024, 12, 31)},
    };
    for (const TCase& test : cases) {
        QDate first;
        QDate last;
        // The dates mean something only after a true result, so a failure stops the test here. The
        // period number in the message tells which case it was.
        ASSERT_TRUE(PredefinedPeriodDays(test.Period, today, test.FirstDayOfWeek, first, last)) << int(test.Period);
        EXPECT_EQ(first, test.First) << int(test.Period) << " " << test.FirstDayOfWeek;
        EXPECT_EQ(last, test.Last) << int(test.Period) << " " << test.FirstDayOfWeek;
    }
    QDate first;
    QDate last;
    // The overall period has no first or last day, which the function reports as false.
    EXPECT_FALSE(PredefinedPeriodDays(ppOverall, today, 1, first, last));
}

TEST_F(DBReportsFormTest, TheRequestCarriesOnlyTheFiltersThatAreSet)
{
    const auto form = Form();
    EXPECT_EQ(form->ReportTypeCombo()->itemText(0), QStringLiteral("On Air Log"));
    EXPECT_EQ(form->ReportTypeCombo()->itemText(3), QStringLiteral("Item Type Statistics"));
    // The blank first entry stands for no item type, and the request below accordingly has no
    // itemtype part.
    EXPECT_TRUE(form->ItemTypeCombo()->itemText(0).isEmpty());
    form->GenerateReport();
    EXPECT_EQ(fDB->Requests, QStringList{QStringLiteral("GET /playlistlog S1")});
    EXPECT_EQ(fDB->LastParameters, QStringLiteral("type=Log&firstday=2025-03-12&lastday=2025-03-12"));
    // The period is counted in days with the last day included, so one day gives 1.0.
    EXPECT_EQ(form->TreeView()->Period(), 1.0);

    // The combo rows follow the enum values, which lets the tests select by casting the enum.
    // Adding or moving an entry in one place alone would break this.
    form->PeriodCombo()->setCurrentIndex(int(ppOverall));
    form->ReportTypeCombo()->setCurrentIndex(int(rtArtistStats));
    form->ArtistEdit()->setText(QStringLiteral("Band"));
    form->ItemTypeCombo()->setCurrentIndex(int(pitJingle));
    form->GenerateReport();
    // Without a period both day parameters drop out, and the length becomes 0.0.
    EXPECT_EQ(fDB->LastParameters, QStringLiteral("type=ArtistStats&artist=Band&itemtype=Jingle"));
    EXPECT_EQ(form->TreeView()->Period(), 0.0);
}

TEST_F(DBReportsFormTest, TheGridShowsTheReportTypesColumnsAndPercentOfThePeriod)
{
    // Solo has the higher count but the shorter duration, so the row order shows which column
    // sorts. Its duration comes as a string and must be read as a number all the same.
    fDB->Reply = QStringLiteral("[{\"Artist\":\"Band\",\"Count\":3,\"ItemCount\":2,\"Duration\":8640},"
                                "{\"Artist\":\"Solo\",\"Count\":9,\"ItemCount\":1,\"Duration\":\"600.5\"}]");
    const auto form = Form();
    form->ReportTypeCombo()->setCurrentIndex(int(rtArtistStats));
    form->GenerateReport();
    TDBReportTreeView* grid = form->TreeView();
    ASSERT_EQ(grid->RowCount(), 2);
    // By duration, longest first.
    EXPECT_EQ(grid->CellText(grid->GetObject(0), TDBReportTreeView::colArtist), QStringLiteral("Band"));
    // 8640 seconds are a tenth of the 86400 seconds of the one-day period. The same value as a
    // time is 2 hours and 24 minutes.
    EXPECT_EQ(grid->CellText(grid->GetObject(0), TDBReportTreeView::colPercent), QStringLiteral("10.00"));
    EXPECT_EQ(grid->CellText(grid->GetObject(0), TDBReportTreeView::colDuration), QStringLiteral("02:24:00.000"));
    EXPECT_EQ(grid->CellText(grid->GetObject(1), TDBReportTreeView::colCount), QStringLiteral("9"));
    EXPECT_FALSE(grid->isColumnHidden(TDBReportTreeView::colPercent));
    EXPECT_TRUE(grid->isColumnHidden(TDBReportTreeView::colTime));
    // Switching the type without generating changes neither the grid nor the last type.
    form->ReportTypeCombo()->setCurrentIndex(int(rtLog));
    // The export and the columns belong to the report that was generated, not to the type now
    // chosen in the combo.
    EXPECT_EQ(form->LastReportType(), rtArtistStats);
    EXPECT_TRUE(grid->isColumnHidden(TDBReportTreeView::colTime));

    form->PeriodCombo()->setCurrentIndex(int(ppOverall));
    form->ReportTypeCombo()->setCurrentIndex(int(rtArtistStats));
    form->GenerateReport();
    // The overall period has length 0, so there is nothing to take a percentage of and the cell
    // stays empty.
    EXPECT_TRUE(grid->CellText(grid->GetObject(0), TDBReportTreeView::colPercent).isEmpty());

    form->ReportTypeCombo()->setCurrentIndex(int(rtLog));
    // The later row comes first in the reply, and the checks below expect the 09:00 row on top: a
    // log is sorted by time. An item type the program does not know becomes pitUnknown instead of
    // failing the report.
    fDB->Reply = QStringLiteral("[{\"Time\":\"2025-03-12T10:00:00\",\"Item\":\"2\",\"ItemType\":\"Nonsense\"},"
                                "{\"Time\":\"2025-03-12T09:00:00\",\"Item\":\"1\",\"ItemType\":\"Jingle\"}]");
    form->GenerateReport();
    EXPECT_EQ(grid->GetDatabaseID(0), QString());
    EXPECT_EQ(grid->CellText(grid->GetObject(0), TDBReportTreeView::colID), QStringLiteral("1"));
    EXPECT_EQ(grid->CellText(grid->GetObject(1), TDBReportTreeView::colType),
              TEnum<TPlaylistItemType>::ToCaption(pitUnknown));
    EXPECT_TRUE(grid->isColumnHidden(TDBReportTreeView::colPercent));
}

TEST_F(DBReportsFormTest, SaveAsWritesThroughTheChosenExporterAndPreselectsItNextTime)
{
    // The title has a comma and quotes, which a CSV writer must escape. The items arrive as 5 and
    // 3, so the sorted request "3,5" differs from the row order.
    fDB->Reply = QStringLiteral("[{\"Time\":\"2025-03-12T09:00:00\",\"Item\":\"5\",\"Title\":\"A, \\\"quoted\\\"\","
                                "\"Artist\":\"B\",\"ItemType\":\"Music\",\"Duration\":180},"
                                "{\"Time\":\"2025-03-12T10:00:00\",\"Item\":\"3\",\"Title\":\"C\","
                                "\"Artist\":\"D\",\"ItemType\":\"Music\",\"Duration\":60}]");
    const auto form = Form();
    form->GenerateReport();
    QStringList offered;
    int preselected = -1;
    const QString file = Path(QStringLiteral("log.csv"));
    // Notes what the form offers and preselects, then picks the CSV entry by its full filter text.
    // If that text were not offered, the index would be -1, which the test checks after the save.
    form->Hooks.ChooseFile = [&](const QStringList& iFilters, int iSelected) {
        offered = iFilters;
        preselected = iSelected;
        const int csv = int(iFilters.indexOf(QStringLiteral("CSV file (*.csv)=*.csv")));
        return TDBReportsForm::TSaveChoice{csv, file};
    };
    form->SaveAs();
    ASSERT_GE(offered.size(), 2);
    EXPECT_EQ(preselected, 0);
    const int csv = int(offered.indexOf(QStringLiteral("CSV file (*.csv)=*.csv")));
    ASSERT_GT(csv, -1);
    // The items of the rows are loaded in one request, sorted.
    EXPECT_EQ(fDB->MultiRequests, QStringList{QStringLiteral("3,5")});

    // Python's csv module reads the file back as an independent judge of the quoting. The test for
    // the title compares whole fields, so a title split at its comma would not be found. The
    // utf-8-sig encoding accepts the file with or without a byte order mark.
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv,sys\n"
                                 "rows=list(csv.reader(open(sys.argv[1],newline='',encoding='utf-8-sig')))\n"
                                 "print(len(rows)); print(any('A, \"quoted\"' in r for r in rows))"),
                  file});
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QList<QByteArray> lines = python.readAllStandardOutput().trimmed().split('\n');
    // Guards the two index accesses that follow.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_GE(lines[0].toInt(), 2);
    EXPECT_EQ(lines[1].trimmed(), QByteArray("True"));

    // The first save preselected entry 0; now the form has to offer the format used last.
    form->SaveAs();
    EXPECT_EQ(preselected, csv);
}

TEST_F(DBReportsFormTest, ExporterParametersAreKeptPerStationAndBrokenOnesIgnored)
{
    const auto form = Form();
    form->ReportTypeCombo()->setCurrentIndex(int(rtItemStats));
    form->GenerateReport();
    // The key joins the station and the exporter's name. The stored text is not valid JSON, so the
    // dialog must open with the default "Composer" instead of failing.
    fDB->StationValues.insert(QStringLiteral("S1/ReportExportParameters_ZAMP"), QStringLiteral("{broken"));
    QString caption;
    QString shownComposer;
    // Records what the dialog would show, then changes the value as a user would. Returning true
    // confirms the change, and the form stores it.
    form->Hooks.EditParameters = [&](const QString& iCaption, IStrings* ioParameters) {
        caption = iCaption;
        shownComposer = ioParameters->GetValue(QStringLiteral("ComposerAttribute"));
        ioParameters->SetValue(QStringLiteral("ComposerAttribute"), QStringLiteral("Writer"));
        return true;
    };
    // Finds the exporter by the start of its filter text, so the index does not depend on how many
    // formats are offered or in which order.
    form->Hooks.ChooseFile = [&](const QStringList& iFilters, int) {
        for (int index = 0; index < iFilters.size(); ++index)
            if (iFilters[index].startsWith(QStringLiteral("ZAMP")))
                return TDBReportsForm::TSaveChoice{index, Path(QStringLiteral("zamp.csv"))};
        return TDBReportsForm::TSaveChoice{};
    };
    form->SaveAs();
    EXPECT_EQ(caption, QStringLiteral("ZAMP"));
    EXPECT_EQ(shownComposer, QStringLiteral("Composer"));
    const QString stored = fDB->StationValues.value(QStringLiteral("S1/ReportExportParameters_ZAMP"));
    EXPECT_TRUE(stored.contains(QStringLiteral("\"ComposerAttribute\":\"Writer\""))) << stored.toStdString();
    EXPECT_EQ(fDB->Invalidations, 1);

    form->SaveAs();
    // The value comes from the station's stored parameters this time, no longer from the default.
    EXPECT_EQ(shownComposer, QStringLiteral("Writer"));

    // Cancel in the parameters ends the save before anything is written.
    form->Hooks.EditParameters = [](const QString&, IStrings*) { return false; };
    form->Hooks.ChooseFile = [&](const QStringList& iFilters, int) {
        for (int index = 0; index < iFilters.size(); ++index)
            if (iFilters[index].startsWith(QStringLiteral("ZAMP")))
                return TDBReportsForm::TSaveChoice{index, Path(QStringLiteral("cancelled.csv"))};
        return TDBReportsForm::TSaveChoice{};
    };
    form->SaveAs();
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("cancelled.csv"))));
}

TEST_F(DBReportsFormTest, WithoutASuitableExporterSaveAsSaysSo)
{
    fFactory = nullptr; // no exporter classes
    TFactoryConstructors constructors;
    AddPlaylistItemConstructors(constructors);
    AddPlaylistConstructors(constructors);
    // Only playlist items and playlists are registered, so the form finds no exporter class. The
    // factory is put into the instance before the form is built, and fFactory keeps it alive for
    // the test.
    fFactory = std::make_unique<TFactory>(&fInstance, std::move(constructors));
    fInstance.SetFactory(fFactory.get());
    const auto form = Form();
    // Reports a failure if it is called at all: the message has to come before the file choice.
    form->Hooks.ChooseFile = [](const QStringList&, int) {
        ADD_FAILURE() << "no file dialog without a format";
        return TDBReportsForm::TSaveChoice{};
    };
    form->SaveAs();
    EXPECT_EQ(fMessages, QStringList{QStringLiteral("No suitable file format found.")});
}
