// The template administration and the Mini Scheduler over real libraries:
// templates made, copied, edited and deleted through the window, their
// assignments under conditions and seasons stored on OK (and the cells a
// delete clears at once) and picked by the slot lookup, the colours, the
// assignment file, the season dialogs, the scheduler's dialogs and a week
// generated, previewed, adjusted and saved, on the three engines.

#include "DB/GUI/Forms/Scheduling/DBAdminManageTemplatesForm.h"
#include "DB/GUI/Forms/Scheduling/DBSchedulerParametersForm.h"
#include "DB/GUI/Forms/Scheduling/DBSelectTemplatesForm.h"
#include "DB/GUI/Forms/Scheduling/EditDBSeasonConfigForm.h"
#include "DB/GUI/Forms/Templates/DBAdminTemplateEditForm.h"
#include "DB/GUI/Forms/Templates/DBTemplateItemKindForms.h"
#include "DB/GUI/Forms/Templates/HourTemplateCommands.h"
#include "DB/GUI/Window/DBMainForm.h"
#include "DB/GUI/Window/DBMiniScheduler.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "DB/DBAccess.h"
#include "DB/DBTools.h"
#include "DB/Support/TestDatabases.h"
#include "DB/Templates/DBTemplate.h"
#include "DB/Templates/DBTemplateItems.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/FileTools.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/UpdateScope.h"
#include "GUI/Tools/SelectItemForm.h"
#include "GUI/Tools/SelectItemsForm.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "modules/DBServer/DBServerTestHost.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cmath>

namespace {

const QString cPreferences = QStringLiteral("preferences");

QString AddHourTemplate(IInstanceData* iInstance, IDBAccess* iAccess, const QString& iName, const QString& iItem = {})
{
    const TRef<TDBTemplate> hour = MakeInstanceObject<TDBTemplate>(iInstance);
    hour->SetName(iName);
    if (!iItem.isEmpty()) {
        const TRef<TSpecificDBTemplateItem> specific = MakeInstanceObject<TSpecificDBTemplateItem>(iInstance);
        specific->SetItem(iItem);
        hour->Add(specific.Get());
    }
    SaveHourTemplate(iAccess, hour.Get());
    return hour->GetID();
}

QString AddLibraryItem(TServedLibrary& iLibrary, IDBAccess* iAccess, const QString& iTitle)
{
    const TRef<IPlaylistItem> item = iLibrary.Instance()->GetFactory()->CreateFilePlaylistItem(
        iLibrary.StorageFolder() + iTitle + QStringLiteral(".mp3"), TFileImportTasks());
    {
        const TUpdateScope update(*item);
        item->SetTitle(iTitle);
        item->SetDuration(180);
    }
    return iAccess->AddPlaylistItem(item.Get(), QString());
}

TDBTemplateAssignmentArray StoredAssignment(IDBAccess* iAccess, const QString& iStation, int iSubPlaylist = 0)
{
    return ReadTemplateAssignment(iAccess, iStation, tkHour, iSubPlaylist);
}

int RowOf(const TDBAdminManageTemplatesForm& iForm, const QString& iName)
{
    for (int row = 0; row < iForm.TemplateList()->count(); ++row)
        if (iForm.TemplateList()->item(row)->text() == iName)
            return row;
    return -1;
}

// Answers the hour editor: the name, then OK.
std::function<int(QDialog&)> EditorNaming(const QString& iName, QString* oShownName = nullptr)
{
    return [iName, oShownName](QDialog& iEditor) {
        auto& editor = dynamic_cast<TDBAdminTemplateEditForm&>(iEditor);
        if (oShownName)
            *oShownName = editor.NameEdit()->text();
        editor.NameEdit()->setText(iName);
        editor.btnOkClick();
        return editor.result();
    };
}

TDateTime Day(int iYear, int iMonth, int iDay, int iHour = 0)
{
    return TDateTime::FromDate(QDate(iYear, iMonth, iDay)) + iHour / 24.0;
}

TDBSeasonPeriod Period(QDate iFirst, QDate iLast, bool iYearly)
{
    TDBSeasonPeriod period;
    period.FirstDay = TDateTime::FromDate(iFirst);
    period.LastDay = TDateTime::FromDate(iLast);
    period.Yearly = iYearly;
    return period;
}

class ManageTemplatesTest : public ::testing::Test
{
protected:
    ManageTemplatesTest()
        : fLibrary(fProgram, seSQLite)
        , fAccess(fLibrary.Connection().CreateAccess(false))
        , fStation(fAccess->GetDefaultStation())
    {
    }

    IInstanceData* Instance() const { return fProgram.Instance(); }

    std::unique_ptr<TDBAdminManageTemplatesForm> Open(IDBAccess* iAccess = nullptr)
    {
        auto form = std::make_unique<TDBAdminManageTemplatesForm>(nullptr, fStation, iAccess ? iAccess : fAccess.Get(),
                                                                  nullptr, Instance());
        form->Hooks.ShowMessage = [this](const QString& iMessage) { fMessages << iMessage; };
        form->Hooks.AskYesNo = [](const QString&) { return true; };
        return form;
    }

    TRef<IDBAccess> ReaderAccess()
    {
        fLibrary.Connection().SetAuthUser(TServedLibrary::cReader.Name);
        fLibrary.Connection().SetAuthPassword(TServedLibrary::cReader.Password);
        return fLibrary.Connection().CreateAccess(false);
    }

    TTestProgram fProgram;
    TServedLibrary fLibrary;
    TRef<IDBAccess> fAccess;
    QString fStation;
    QStringList fMessages;
};

// ---- colours ----

TEST_F(ManageTemplatesTest, TemplateColoursFollowTheDigestOfTheirKindAndID)
{
    // The expected values come from Python's own MD5.
    const QString script = QStringLiteral(
        "import hashlib,sys\n"
        "for i in (0,1,7,42,63):\n"
        "    d=hashlib.md5(str(i).encode()).digest(); print('c', i, d[13], d[14], d[15])\n"
        "for k,t in (('Hour','1'),('Hour','42'),('Music','1'),('Transitions','abc'),('Music','\\u00e9t\\u00e9')):\n"
        "    print('t', k, t.encode('utf-8').hex(), hashlib.md5((k+'-'+t).encode('utf-8')).digest()[0] & 63)\n");
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), script});
    ASSERT_TRUE(python.waitForFinished(60000));
    const QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 10) << python.readAllStandardError().toStdString();
    for (const QString& line : lines) {
        const QStringList parts = line.split(u' ');
        if (parts[0] == QStringLiteral("c")) {
            const QColor color = TemplateColor(parts[1].toInt());
            EXPECT_EQ(color, QColor(parts[2].toInt(), parts[3].toInt(), parts[4].toInt())) << line.toStdString();
        } else {
            const TDBTemplateKind kind = TEnum<TDBTemplateKind>::FromKey(parts[1]);
            const QString id = QString::fromUtf8(QByteArray::fromHex(parts[2].toLatin1()));
            EXPECT_EQ(TemplateToColorIndex(kind, id), parts[3].toInt()) << line.toStdString();
        }
    }
    EXPECT_EQ(TemplateColorIcons().size(), cTemplateColorCount);
}

// ---- weekday columns and the assignment file ----

TEST_F(ManageTemplatesTest, WeekdayColumnsFollowTheFirstDayOfTheWeek)
{
    const struct
    {
        int FirstDay, Weekday, Column;
    } cases[] = {{1, 1, 1}, {1, 7, 7}, {7, 7, 1}, {7, 1, 2}, {7, 6, 7}, {3, 3, 1}, {3, 2, 7}};
    for (const auto& c : cases) {
        EXPECT_EQ(WeekdayToColumn(c.Weekday, c.FirstDay), c.Column) << c.FirstDay << " " << c.Weekday;
        EXPECT_EQ(ColumnToWeekday(c.Column, c.FirstDay), c.Weekday) << c.FirstDay << " " << c.Column;
    }
}

TEST_F(ManageTemplatesTest, WithSundayFirstTheFirstColumnIsSundayAndStoresWeekdaySeven)
{
    fAccess->SetConfigValue(QStringLiteral("FirstDayOfWeek"), QStringLiteral("7"));
    const TRef<IDBAccess> access = fLibrary.Connection().CreateAccess(false);
    const QString id = AddHourTemplate(Instance(), access.Get(), QStringLiteral("Sunday show"));
    const auto form = Open(access.Get());
    ASSERT_EQ(form->FirstDayOfWeek(), 7);
    EXPECT_EQ(form->Grid()->horizontalHeaderItem(0)->text(), QLocale().standaloneDayName(7, QLocale::LongFormat));
    EXPECT_EQ(form->Grid()->horizontalHeaderItem(1)->text(), QLocale().standaloneDayName(1, QLocale::LongFormat));
    form->SelectCells(1, 10, 1, 10);
    form->AssignToSelection(id);
    EXPECT_EQ(form->KindInfo(tkHour).Assignment[0].At(tacDefault, 7, 10), id);
    EXPECT_TRUE(form->KindInfo(tkHour).Assignment[0].At(tacDefault, 1, 10).isEmpty());
    EXPECT_EQ(form->Grid()->item(10, 0)->text(), QStringLiteral("Sunday show"));

    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("assignment.xml"));
    form->Hooks.AskFile = [&](bool) { return folder.filePath(QStringLiteral("assignment")); };
    form->ExportAction()->trigger();
    const QString exported = folder.filePath(QStringLiteral("assignment.xml"));
    const QString text = QString::fromUtf8(ReadFileBytes(exported));
    EXPECT_TRUE(text.contains(QStringLiteral("Day=\"7\""))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Hour=\"10\""))) << text.toStdString();
    QProcess xmllint;
    xmllint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), exported});
    ASSERT_TRUE(xmllint.waitForFinished(60000));
    EXPECT_EQ(xmllint.exitCode(), 0) << xmllint.readAllStandardError().toStdString();
    Q_UNUSED(file);
}

TEST_F(ManageTemplatesTest, ImportReplacesOnlyTheCurrentConditionAndSkipsCellsOutOfRange)
{
    const auto form = Open();
    const QString other = QStringLiteral("kept");
    form->SetCondition(tacDefault);
    form->SelectCells(1, 0, 1, 0);
    form->AssignToSelection(other);
    form->SetCondition(tacOddWeekNumber);
    form->SelectCells(2, 5, 2, 5);
    form->AssignToSelection(QStringLiteral("replaced"));

    QTemporaryDir folder;
    const QString good = folder.filePath(QStringLiteral("good.xml"));
    WriteFileBytes(good, QByteArrayLiteral("<?xml version=\"1.0\"?>\n<TemplateAssignments>"
                                           "<TemplateAssignment Day=\"3\" Hour=\"4\" Template=\"T1\"/>"
                                           "<TemplateAssignment Day=\"0\" Hour=\"4\" Template=\"bad\"/>"
                                           "<TemplateAssignment Day=\"8\" Hour=\"4\" Template=\"bad\"/>"
                                           "<TemplateAssignment Day=\"2\" Hour=\"24\" Template=\"bad\"/>"
                                           "<TemplateAssignment Day=\"x\" Hour=\"1\" Template=\"bad\"/>"
                                           "<TemplateAssignment Day=\"7\" Hour=\"23\" Template=\"T2\"/>"
                                           "</TemplateAssignments>"));
    ASSERT_TRUE(form->ImportAssignmentFile(good));
    const TDBTemplateAssignmentArray& array = form->KindInfo(tkHour).Assignment[0];
    int filled = 0;
    for (int day = 1; day <= 7; ++day)
        for (int hour = 0; hour < 24; ++hour)
            filled += array.At(tacOddWeekNumber, day, hour).isEmpty() ? 0 : 1;
    EXPECT_EQ(filled, 2);
    EXPECT_EQ(array.At(tacOddWeekNumber, 3, 4), QStringLiteral("T1"));
    EXPECT_EQ(array.At(tacOddWeekNumber, 7, 23), QStringLiteral("T2"));
    EXPECT_EQ(array.At(tacDefault, 1, 0), other);

    // Another root, or no XML at all: the message, and nothing changes.
    for (const QByteArray& bytes : {QByteArrayLiteral("<Other><TemplateAssignment Day=\"1\" Hour=\"1\" Template=\"X\"/></Other>"),
                                    QByteArrayLiteral("not xml")}) {
        const QString bad = folder.filePath(QStringLiteral("bad.xml"));
        WriteFileBytes(bad, bytes);
        fMessages.clear();
        EXPECT_FALSE(form->ImportAssignmentFile(bad));
        EXPECT_EQ(fMessages, QStringList{QStringLiteral("Invalid input file.")});
        EXPECT_EQ(form->KindInfo(tkHour).Assignment[0].At(tacOddWeekNumber, 3, 4), QStringLiteral("T1"));
        EXPECT_TRUE(form->KindInfo(tkHour).Assignment[0].At(tacOddWeekNumber, 1, 1).isEmpty());
    }
}

TEST_F(ManageTemplatesTest, AnAssignmentFileIsReadWithItsCapAndAtMostOneEntryPerCell)
{
    // More entries than cells: only the first 7 x 24 count, so a later one for a free cell is ignored.
    QByteArray bytes = "<TemplateAssignments>";
    for (int index = 0; index < 7 * 24; ++index)
        bytes += "<TemplateAssignment Day=\"1\" Hour=\"0\" Template=\"A\"/>";
    bytes += "<TemplateAssignment Day=\"2\" Hour=\"0\" Template=\"late\"/></TemplateAssignments>";
    TDBTemplateAssignmentArray array;
    ASSERT_TRUE(LoadAssignmentFile(bytes, array, tacDefault));
    EXPECT_EQ(array.At(tacDefault, 1, 0), QStringLiteral("A"));
    EXPECT_TRUE(array.At(tacDefault, 2, 0).isEmpty());

    // A file beyond the cap is refused before it is read.
    QTemporaryDir folder;
    const QString big = folder.filePath(QStringLiteral("big.xml"));
    WriteFileBytes(big, QByteArray(cMaxAssignmentFileSize + 1, ' '));
    const auto form = Open();
    EXPECT_ANY_THROW(form->ImportAssignmentFile(big));
}

// ---- rights ----

TEST_F(ManageTemplatesTest, DeleteAndCopyNeedAManager)
{
    AddHourTemplate(Instance(), fAccess.Get(), QStringLiteral("One"));
    const struct
    {
        bool Reader;
        bool CopyAndDelete;
    } cases[] = {{false, true}, {true, false}};
    for (const auto& c : cases) {
        const TRef<IDBAccess> access = c.Reader ? ReaderAccess() : fLibrary.Connection().CreateAccess(false);
        const auto form = Open(access.Get());
        EXPECT_TRUE(form->NewAction()->isEnabled());
        EXPECT_FALSE(form->EditAction()->isEnabled());
        form->FocusTemplate(0);
        EXPECT_TRUE(form->EditAction()->isEnabled()) << c.Reader;
        EXPECT_EQ(form->CopyAction()->isEnabled(), c.CopyAndDelete) << c.Reader;
        EXPECT_EQ(form->DeleteAction()->isEnabled(), c.CopyAndDelete) << c.Reader;
    }
}

// ---- conditions and seasons ----

TEST_F(ManageTemplatesTest, TheConditionTreeGroupsTheConditionsAndOnlySeasonsHaveAnEditor)
{
    const auto form = Open();
    QTreeWidget* tree = form->ConditionTree();
    // Default and Special on top, eight groups between them.
    ASSERT_EQ(tree->topLevelItemCount(), 10);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("Default"));
    EXPECT_EQ(tree->topLevelItem(1)->text(0), QStringLiteral("Seasons"));
    EXPECT_EQ(tree->topLevelItem(1)->childCount(), 8);
    EXPECT_EQ(tree->topLevelItem(2)->child(1)->text(0), QStringLiteral("Odd week"));
    EXPECT_EQ(tree->topLevelItem(8)->text(0), QStringLiteral("6-Week Cycle"));
    EXPECT_EQ(tree->topLevelItem(8)->childCount(), 6);
    EXPECT_EQ(tree->topLevelItem(9)->text(0), QStringLiteral("Special"));
    EXPECT_FALSE(tree->topLevelItem(1)->flags() & Qt::ItemIsSelectable);
    EXPECT_EQ(form->CurrentCondition(), tacDefault);
    EXPECT_FALSE(form->EditSeasonAction()->isEnabled());

    tree->setCurrentItem(tree->topLevelItem(1)->child(1));
    EXPECT_EQ(form->CurrentCondition(), tacSeason2);
    EXPECT_TRUE(form->EditSeasonAction()->isEnabled());
    form->Hooks.RunSeason = [](TEditDBSeasonConfigForm& iForm) {
        EXPECT_EQ(iForm.Condition(), tacSeason2);
        iForm.NameEdit()->setText(QStringLiteral("Summer"));
        return int(QDialog::Accepted);
    };
    form->EditSeasonAction()->trigger();
    EXPECT_EQ(tree->topLevelItem(1)->child(1)->text(0), QStringLiteral("Summer"));
    EXPECT_EQ(tree->topLevelItem(1)->child(0)->text(0), QStringLiteral("Season 1"));
    tree->setCurrentItem(tree->topLevelItem(2)->child(0));
    EXPECT_FALSE(form->EditSeasonAction()->isEnabled());

    form->ConditionsAction()->setChecked(false);
    EXPECT_FALSE(form->EditSeasonAction()->isVisible());
}

TEST_F(ManageTemplatesTest, SeasonPeriodsHoldOnTheirDays)
{
    const struct
    {
        TDBSeasonPeriod Period;
        TDateTime Date;
        bool Holds;
    } cases[] = {
        {Period(QDate(2020, 12, 20), QDate(2021, 1, 6), true), Day(2030, 1, 1), true},
        {Period(QDate(2020, 12, 20), QDate(2021, 1, 6), true), Day(2030, 1, 7), false},
        {Period(QDate(2020, 12, 20), QDate(2021, 1, 6), true), Day(2030, 12, 20), true},
        {Period(QDate(2020, 12, 20), QDate(2021, 1, 6), true), Day(2030, 12, 19), false},
        {Period(QDate(2027, 3, 1), QDate(2027, 3, 10), false), Day(2027, 3, 10, 23), true},
        {Period(QDate(2027, 3, 1), QDate(2027, 3, 10), false), Day(2027, 3, 11), false},
        {Period(QDate(2027, 3, 1), QDate(2027, 3, 10), false), Day(2028, 3, 5), false},
        // A last day before the first one never holds.
        {Period(QDate(2027, 3, 10), QDate(2027, 3, 1), false), Day(2027, 3, 5), false},
    };
    // Through the slot lookup: only season 2 has cells.
    TDBTemplateAssignmentArray table;
    for (int day = 1; day <= 7; ++day)
        for (int hour = 0; hour < 24; ++hour)
            table.At(tacSeason2, day, hour) = QStringLiteral("7");
    for (const auto& c : cases) {
        TDBSeasonConfigArray seasons{};
        seasons[1].Periods = {c.Period};
        EXPECT_EQ(GetAssignedTemplate(table, seasons, false, TDateTime(42737), c.Date) == QStringLiteral("7"), c.Holds)
            << c.Date.ToQDateTime().toString().toStdString();
    }
}

TEST_F(ManageTemplatesTest, TheSeasonDialogAddsConfiguresAndRemovesSeveralRows)
{
    TDBSeasonConfig config;
    config.Name = QStringLiteral("Holidays");
    config.Periods = {Period(QDate(2027, 12, 20), QDate(2028, 1, 6), true),
                      Period(QDate(2027, 7, 1), QDate(2027, 7, 31), false),
                      Period(QDate(2027, 4, 1), QDate(2027, 4, 2), false)};
    TEditDBSeasonConfigForm form(nullptr, config, tacSeason3, nullptr, Instance());
    QTreeWidget* list = form.PeriodList();
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_TRUE(list->topLevelItem(0)->text(1).endsWith(QStringLiteral(" (yearly)")));
    EXPECT_FALSE(list->topLevelItem(1)->text(1).endsWith(QStringLiteral(" (yearly)")));
    EXPECT_FALSE(form.RemoveAction()->isEnabled());

    list->topLevelItem(0)->setSelected(true);
    list->topLevelItem(2)->setSelected(true);
    EXPECT_TRUE(form.RemoveAction()->isEnabled());
    EXPECT_FALSE(form.ConfigureAction()->isEnabled());
    form.RemoveAction()->trigger();
    ASSERT_EQ(form.GetConfig().Periods.size(), 1);
    EXPECT_EQ(form.GetConfig().Periods[0].FirstDay, TDateTime::FromDate(QDate(2027, 7, 1)));

    // Add through the period dialog, which takes a last day before the first.
    form.SetEditPeriod([&](TDBSeasonPeriod& ioPeriod) {
        // Today, a one-day period.
        EXPECT_EQ(ioPeriod.FirstDay, ioPeriod.LastDay);
        EXPECT_LE(std::abs(ioPeriod.FirstDay - TDateTime::FromDate(QDate::currentDate())), 1.0);
        TEditDBSeasonPeriodForm dialog(nullptr, ioPeriod, nullptr, Instance());
        dialog.FirstDayEdit()->setDate(QDate(2027, 5, 9));
        dialog.LastDayEdit()->setDate(QDate(2027, 5, 1));
        dialog.YearlyBox()->setChecked(true);
        ioPeriod = dialog.GetPeriod();
        return true;
    });
    form.AddAction()->trigger();
    ASSERT_EQ(form.GetConfig().Periods.size(), 2);
    EXPECT_EQ(form.GetConfig().Periods[1].LastDay, TDateTime::FromDate(QDate(2027, 5, 1)));
    EXPECT_TRUE(form.GetConfig().Periods[1].Yearly);

    list->clearSelection();
    list->setCurrentItem(list->topLevelItem(0));
    list->topLevelItem(0)->setSelected(true);
    ASSERT_TRUE(form.ConfigureAction()->isEnabled());
    form.SetEditPeriod([](TDBSeasonPeriod& ioPeriod) {
        ioPeriod.Yearly = true;
        return true;
    });
    form.ConfigureAction()->trigger();
    EXPECT_TRUE(form.GetConfig().Periods[0].Yearly);
    EXPECT_TRUE(list->topLevelItem(0)->text(1).endsWith(QStringLiteral(" (yearly)")));

    // An empty name is allowed.
    form.NameEdit()->clear();
    EXPECT_TRUE(form.GetConfig().Name.isEmpty());
}

// ---- Select Template ----

TEST_F(ManageTemplatesTest, SelectTemplatePreselectsOnlyATemplateTheFilledCellsShare)
{
    const QString b = AddHourTemplate(Instance(), fAccess.Get(), QStringLiteral("b"));
    const QString a = AddHourTemplate(Instance(), fAccess.Get(), QStringLiteral("a"));
    const QString upper = AddHourTemplate(Instance(), fAccess.Get(), QStringLiteral("Z"));
    const auto form = Open();
    form->SelectCells(1, 0, 1, 0);
    form->AssignToSelection(a);
    form->SelectCells(1, 1, 1, 1);
    form->AssignToSelection(b);
    form->SelectCells(2, 0, 2, 3);
    form->AssignToSelection(b);

    const struct
    {
        int FirstColumn, FirstHour, LastColumn, LastHour;
        int Preselected; // in name order: Z, a, b
    } cases[] = {{1, 0, 1, 0, 1}, {1, 0, 1, 5, -1}, {1, 0, 2, 3, -1}, {2, 0, 2, 5, 2}, {3, 0, 3, 2, -1}};
    for (const auto& c : cases) {
        form->SelectCells(c.FirstColumn, c.FirstHour, c.LastColumn, c.LastHour);
        int shown = -2;
        QStringList names;
        form->Hooks.RunSelectTemplate = [&](TSelectItemForm& iForm) {
            shown = iForm.Items()->currentRow();
            for (int row = 0; row < iForm.Items()->count(); ++row)
                names << iForm.Items()->item(row)->text();
            return int(QDialog::Rejected);
        };
        form->SelectTemplateAction()->trigger();
        EXPECT_EQ(names, (QStringList{QStringLiteral("Z"), QStringLiteral("a"), QStringLiteral("b")}));
        EXPECT_EQ(shown, c.Preselected) << c.FirstColumn << " " << c.FirstHour << " " << c.LastColumn;
    }
    // OK assigns the chosen one to the selection.
    form->SelectCells(5, 0, 6, 1);
    form->Hooks.RunSelectTemplate = [](TSelectItemForm& iForm) {
        iForm.Items()->setCurrentRow(0);
        return int(QDialog::Accepted);
    };
    form->SelectTemplateAction()->trigger();
    EXPECT_EQ(form->CellID(6, 1), upper);
    EXPECT_EQ(form->CellID(5, 0), upper);
}

// ---- the three engines ----

class ManageTemplatesEnginesTest : public ::testing::TestWithParam<TTestEngine>
{
protected:
    TTestProgram fProgram;
};

TEST_P(ManageTemplatesEnginesTest, TemplatesAndAssignmentsRoundTripAndDriveTheSlotLookup)
{
    IInstanceData* instance = fProgram.Instance();
    TServedLibrary library(fProgram, GetParam().Engine);
    const TRef<IDBAccess> access = library.Connection().CreateAccess(false);
    const QString station = access->GetDefaultStation();
    const QString base = AddHourTemplate(instance, access.Get(), QStringLiteral("Base"));
    QStringList messages;
    const auto open = [&] {
        auto form = std::make_unique<TDBAdminManageTemplatesForm>(nullptr, station, access.Get(), nullptr, instance);
        form->Hooks.ShowMessage = [&](const QString& iMessage) { messages << iMessage; };
        form->Hooks.AskYesNo = [](const QString&) { return true; };
        return form;
    };

    QString odd;
    QString summer;
    {
        const auto form = open();
        ASSERT_EQ(form->TemplateList()->count(), 1);
        // New: the editor opens on "New template"; POST gives it an ID.
        QString shown;
        form->Hooks.RunEditor = EditorNaming(QStringLiteral("Odd"), &shown);
        form->NewAction()->trigger();
        EXPECT_EQ(shown, QStringLiteral("New template"));
        ASSERT_EQ(form->TemplateList()->count(), 2);
        odd = form->Templates()[RowOf(*form, QStringLiteral("Odd"))]->FindString(QStringLiteral("ID"), QString());
        ASSERT_FALSE(odd.isEmpty());

        // Copy: the editor sees "Base (Copy)"; the copy has no ID before the database gives one.
        form->FocusTemplate(RowOf(*form, QStringLiteral("Base")));
        form->Hooks.RunEditor = [&](QDialog& iEditor) {
            auto& editor = dynamic_cast<TDBAdminTemplateEditForm&>(iEditor);
            shown = editor.NameEdit()->text();
            EXPECT_TRUE(editor.ItemsPage()->Template()->GetID().isEmpty());
            editor.NameEdit()->setText(QStringLiteral("Summer"));
            editor.btnOkClick();
            return editor.result();
        };
        form->CopyAction()->trigger();
        EXPECT_EQ(shown, QStringLiteral("Base (Copy)"));
        ASSERT_EQ(form->TemplateList()->count(), 3);
        summer = form->Templates()[RowOf(*form, QStringLiteral("Summer"))]->FindString(QStringLiteral("ID"), QString());
        EXPECT_FALSE(summer.isEmpty());
        EXPECT_NE(summer, base);

        // Edit renames in place.
        form->FocusTemplate(RowOf(*form, QStringLiteral("Odd")));
        form->Hooks.RunEditor = EditorNaming(QStringLiteral("Odd weeks"));
        form->EditAction()->trigger();
        EXPECT_GE(RowOf(*form, QStringLiteral("Odd weeks")), 0);

        // Default everywhere, Odd week at 10:00 on Monday, season 2 at 10:00 on Monday.
        form->SetCondition(tacDefault);
        form->SelectCells(1, 0, 7, 23);
        form->AssignToSelection(base);
        form->SetCondition(tacOddWeekNumber);
        form->SelectCells(1, 10, 1, 10);
        form->AssignToSelection(odd);
        form->SetCondition(tacSeason2);
        form->SelectCells(1, 10, 1, 11);
        form->AssignToSelection(summer);
        form->Hooks.RunSeason = [](TEditDBSeasonConfigForm& iForm) {
            iForm.NameEdit()->setText(QStringLiteral("July"));
            iForm.SetEditPeriod([](TDBSeasonPeriod& ioPeriod) {
                ioPeriod = Period(QDate(2027, 7, 1), QDate(2027, 7, 31), false);
                return true;
            });
            iForm.AddPeriod();
            return int(QDialog::Accepted);
        };
        form->EditSeasonAction()->trigger();
        // Nothing is stored before OK.
        EXPECT_TRUE(StoredAssignment(access.Get(), station).At(tacDefault, 1, 0).isEmpty());
        form->btnOkClick();
        EXPECT_EQ(form->result(), int(QDialog::Accepted));
    }

    const TDBTemplateAssignmentArray stored = StoredAssignment(access.Get(), station);
    EXPECT_EQ(stored.At(tacDefault, 3, 5), base);
    EXPECT_EQ(stored.At(tacOddWeekNumber, 1, 10), odd);
    EXPECT_EQ(stored.At(tacSeason2, 1, 11), summer);
    const TRef<IDBAccess> fresh = library.Connection().CreateAccess(false);
    const TDBSeasonConfigArray seasons = ReadStationSeasons(fresh.Get(), station);
    EXPECT_EQ(seasons[1].Name, QStringLiteral("July"));
    ASSERT_EQ(seasons[1].Periods.size(), 1);
    const TDateTime reference = ReadWeekReference(fresh.Get());
    // 2027-07-05 is a Monday of ISO week 27 (odd), 2027-06-28 of week 26 (even), 2027-08-02 of week 31.
    const struct
    {
        TDateTime Slot;
        QString Expected;
    } lookups[] = {// An odd week's cell wins over a season's.
                   {Day(2027, 7, 5, 10), odd},     {Day(2027, 7, 12, 10), summer}, {Day(2027, 7, 5, 12), base},
                   {Day(2027, 6, 28, 10), base},   {Day(2027, 8, 2, 10), odd},     {Day(2027, 8, 9, 10), base},
                   {Day(2027, 7, 31, 10), base},   {Day(2027, 7, 5, 11), summer},  {Day(2027, 8, 2, 11), base}};
    for (const auto& lookup : lookups)
        EXPECT_EQ(GetAssignedTemplate(stored, seasons, false, reference, lookup.Slot), lookup.Expected)
            << lookup.Slot.ToQDateTime().toString().toStdString();

    // Cancel writes no assignment, but the cells a delete cleared go with the delete.
    {
        const auto form = open();
        form->SetCondition(tacDefault);
        form->SelectCells(2, 0, 2, 0);
        form->AssignToSelection(odd);
        form->FocusTemplate(RowOf(*form, QStringLiteral("Summer")));
        form->DeleteAction()->trigger();
        EXPECT_EQ(RowOf(*form, QStringLiteral("Summer")), -1);
        EXPECT_TRUE(form->KindInfo(tkHour).Assignment[0].At(tacSeason2, 1, 10).isEmpty());
        form->reject();
    }
    const TDBTemplateAssignmentArray afterCancel = StoredAssignment(access.Get(), station);
    EXPECT_TRUE(afterCancel.At(tacSeason2, 1, 10).isEmpty());
    EXPECT_TRUE(afterCancel.At(tacSeason2, 1, 11).isEmpty());
    EXPECT_EQ(afterCancel.At(tacDefault, 2, 0), base);
    EXPECT_EQ(afterCancel.At(tacOddWeekNumber, 1, 10), odd);
    EXPECT_EQ(ReadTemplateObjects(access.Get(), station, tkHour).size(), 2);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, ManageTemplatesEnginesTest,
                         ::testing::Values(cTestSQLite, cTestPostgreSQL, cTestMariaDB), TTestEngineName());

// ---- the scheduler's dialogs ----

// The three engines side by side run the same week in bench/MiniSchedulerBench.
TEST_F(ManageTemplatesTest, AWeekIsGeneratedAdjustedPreviewedAndSaved)
{
    IInstanceData* instance = Instance();
    TServedLibrary& library = fLibrary;
    const TRef<IDBAccess> access = fAccess;
    const QString station = fStation;
    const QString song = AddLibraryItem(library, access.Get(), QStringLiteral("Song"));
    const QString other = AddLibraryItem(library, access.Get(), QStringLiteral("Other"));
    const QString hourTemplate = AddHourTemplate(instance, access.Get(), QStringLiteral("Song hour"), song);
    const QString otherTemplate = AddHourTemplate(instance, access.Get(), QStringLiteral("Other hour"), other);
    TDBTemplateAssignmentArray assignment;
    for (int day = 1; day <= 7; ++day)
        for (int hour = 0; hour < 24; ++hour)
            assignment.At(tacDefault, day, hour) = hourTemplate;
    WriteTemplateAssignment(access.Get(), station, tkHour, 0, assignment);

    // The period as the dialog gave it (a run across midnight moves it).
    QDate first;
    TDBMiniSchedulerHooks hooks;
    hooks.RandomSeed = 3;
    hooks.RunParameters = [&](TDBSchedulerParametersForm& iForm) {
        iForm.SetPreset(sppTomorrowOneWeek);
        first = iForm.FirstDayEdit()->date();
        iForm.SetHours(AllSchedulerHours());
        for (int row = 0; row < iForm.OptionsList()->count(); ++row) {
            const auto option = TDBSchedulerRuntimeOption(row);
            const bool on = option == dbsroPreview || option == dbsroAdjustAssignment;
            iForm.OptionsList()->item(row)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        }
        iForm.Start();
        return iForm.result();
    };
    int adjustedRows = 0;
    hooks.RunAssignment = [&](TDBSchedulerAssignmentForm& iForm) {
        adjustedRows = iForm.Grid()->rowCount();
        EXPECT_EQ(iForm.Grid()->item(0, 1)->text(), QStringLiteral("Song hour"));
        // The first hour of the first day gets the other template through the menu.
        iForm.Grid()->setRangeSelected(QTableWidgetSelectionRange(0, 1, 0, 1), true);
        iForm.BuildMenu();
        QAction* entry = nullptr;
        for (QAction* action : iForm.Menu()->actions())
            if (action->text() == QStringLiteral("Other hour"))
                entry = action;
        EXPECT_NE(entry, nullptr);
        if (entry)
            entry->trigger();
        // Two columns give no menu.
        iForm.Grid()->setRangeSelected(QTableWidgetSelectionRange(0, 1, 1, 2), true);
        iForm.BuildMenu();
        EXPECT_TRUE(iForm.Menu()->actions().isEmpty());
        return int(QDialog::Accepted);
    };
    int previewDays = 0;
    hooks.RunPreview = [&](TDBSchedulerPreviewForm& iForm) {
        previewDays = iForm.SlotTree()->topLevelItemCount();
        EXPECT_EQ(iForm.SlotTree()->topLevelItem(0)->childCount(), 24);
        // The first slot is focused and shows its playlist.
        EXPECT_GE(iForm.PlaylistGrid()->topLevelItemCount(), 1);
        if (iForm.PlaylistGrid()->topLevelItemCount() > 0) {
            EXPECT_EQ(iForm.PlaylistGrid()->topLevelItem(0)->text(0), QStringLiteral("Other"));
        }
        return int(QDialog::Accepted);
    };
    hooks.AskOverwrite = [](const QString&, bool&) { return TSlotOverwriteChoice::Overwrite; };
    // The database window's status-bar progress.
    QWidget window;
    auto* bar = new QProgressBar(&window);
    auto* label = new QLabel(&window);
    const TRef<TDBMainFormProgressProvider> progress =
        MakeRef<TDBMainFormProgressProvider>(TDBStatusBarParts{&window, bar, label});
    hooks.Progress = progress.Get();
    const TDBMiniSchedulerResult result = RunMiniScheduler(nullptr, instance, access.Get(), station, 0, hooks);
    EXPECT_EQ(adjustedRows, 7 * 24);
    EXPECT_EQ(previewDays, 7);
    ASSERT_EQ(result.SavedPlaylists, 7 * 24);
    EXPECT_EQ(result.FirstHour, TDateTime::FromDate(first));

    const TRef<IDBAccess> reader = library.Connection().CreateAccess(false);
    for (int day = 0; day < 7; ++day)
        for (int hour = 0; hour < 24; hour += 23) {
            const TDateTime slot = TDateTime::FromDate(first.addDays(day)) + hour / 24.0;
            TPlaylistVersionInfo version;
            const TRef<IPlaylist> stored = reader->GetPlaylist(slot, station, 0, version);
            ASSERT_TRUE(stored) << day << " " << hour;
            ASSERT_GE(stored->GetCount(), 1) << day << " " << hour;
            EXPECT_EQ(stored->GetItem(0)->GetTitle(),
                      day == 0 && hour == 0 ? QStringLiteral("Other") : QStringLiteral("Song"))
                << day << " " << hour;
        }
    Q_UNUSED(otherTemplate);
}


TEST_F(ManageTemplatesTest, PresetsGiveTheirPeriods)
{
    const QDate monday(2027, 1, 4);
    const struct
    {
        TDBSchedulerPeriodPreset Preset;
        QDate Today;
        int FirstDayOfWeek;
        QDate First, Last;
    } cases[] = {
        {sppNextWeek, monday, 1, QDate(2027, 1, 11), QDate(2027, 1, 17)},
        {sppNextWeek, QDate(2027, 1, 10), 1, QDate(2027, 1, 11), QDate(2027, 1, 17)},
        {sppNextWeek, monday, 7, QDate(2027, 1, 10), QDate(2027, 1, 16)},
        {sppToday, monday, 1, monday, monday},
        {sppTomorrow, monday, 1, monday.addDays(1), monday.addDays(1)},
        {sppTodayOneWeek, monday, 1, monday, monday.addDays(6)},
        {sppTomorrowOneWeek, monday, 1, monday.addDays(1), monday.addDays(7)},
    };
    for (const auto& c : cases) {
        QDate first;
        QDate last;
        ASSERT_TRUE(SchedulerPresetPeriod(c.Preset, c.Today, c.FirstDayOfWeek, first, last));
        EXPECT_EQ(first, c.First) << int(c.Preset);
        EXPECT_EQ(last, c.Last) << int(c.Preset);
    }
    QDate first(2000, 1, 1);
    QDate last(2000, 1, 2);
    EXPECT_FALSE(SchedulerPresetPeriod(sppCustom, monday, 1, first, last));
    EXPECT_EQ(first, QDate(2000, 1, 1));
}

TEST_F(ManageTemplatesTest, TheHoursLabelShowsRangesOrAllHours)
{
    TSetOfByte split;
    for (const int hour : {0, 1, 2, 3, 4, 5, 22, 23})
        split.set(hour);
    TSetOfByte single;
    single.set(7);
    const struct
    {
        TSetOfByte Hours;
        QString Text;
    } cases[] = {{split, QStringLiteral("0-5, 22-23")}, {AllSchedulerHours(), QStringLiteral("All hours (0-23)")},
                 {single, QStringLiteral("7")}, {TSetOfByte(), QString()}};
    for (const auto& c : cases)
        EXPECT_EQ(SchedulerHoursText(c.Hours), c.Text);

    TSelectHoursForm hours(nullptr, nullptr, Instance());
    hours.SetHours(split);
    EXPECT_EQ(hours.SelectAllBox()->checkState(), Qt::PartiallyChecked);
    hours.SelectAllBox()->setCheckState(Qt::Checked);
    EXPECT_EQ(hours.GetHours(), AllSchedulerHours());
    hours.HourBox(3)->setChecked(false);
    EXPECT_EQ(hours.SelectAllBox()->checkState(), Qt::PartiallyChecked);
    hours.SelectAllBox()->setCheckState(Qt::Unchecked);
    EXPECT_EQ(hours.GetHours(), TSetOfByte());
}

TEST_F(ManageTemplatesTest, TheParametersAreKeptPerDatabaseAndOnlyTheCurrentStationStoresNothing)
{
    IConfiguration* config = Instance()->GetConfig();
    QString section;
    {
        TDBSchedulerParametersForm form(nullptr, 0, fStation, fAccess.Get(), nullptr, Instance());
        section = form.PreferencesSectionName();
        EXPECT_EQ(section, QStringLiteral("DBScheduler %1 SubPlaylist 0").arg(fAccess->GetDatabaseID()));
        // Defaults: tomorrow, every hour, the current station, preview and prompt on.
        EXPECT_EQ(form.Preset(), sppTomorrow);
        EXPECT_EQ(form.HoursLabel()->text(), QStringLiteral("All hours (0-23)"));
        EXPECT_TRUE(form.StationsLabel()->text().endsWith(QStringLiteral(" (current)")));
        EXPECT_TRUE(form.GetParameters().Options.Contains(dbsroPreview));
        EXPECT_TRUE(form.GetParameters().Options.Contains(dbsroOverwritePrompt));
        EXPECT_FALSE(form.GetParameters().Options.Contains(dbsroDebugLog));

        // Moving the first day past the last drags the last along and selects Custom.
        form.SetPreset(sppToday);
        const QDate later = form.FirstDayEdit()->date().addDays(3);
        form.FirstDayEdit()->setDate(later);
        EXPECT_EQ(form.LastDayEdit()->date(), later);
        EXPECT_EQ(form.Preset(), sppCustom);
        form.LastDayEdit()->setDate(later.addDays(-2));
        EXPECT_EQ(form.FirstDayEdit()->date(), later.addDays(-2));

        form.Hooks.RunSelectHours = [](TSelectHoursForm& iForm) {
            for (int hour = 6; hour < 22; ++hour)
                iForm.HourBox(hour)->setChecked(false);
            return int(QDialog::Accepted);
        };
        form.ChangeHours();
        EXPECT_EQ(form.HoursLabel()->text(), QStringLiteral("0-5, 22-23"));
        form.SetPreset(sppNextWeek);
        form.Start();
    }
    EXPECT_EQ(config->ReadString(cPreferences, section, QStringLiteral("Stations"), QStringLiteral("x")), QString());
    EXPECT_EQ(config->ReadString(cPreferences, section, QStringLiteral("Hours"), QString()), QStringLiteral("0-5, 22-23"));
    EXPECT_EQ(config->ReadString(cPreferences, section, QStringLiteral("PeriodPreset"), QString()),
              QStringLiteral("NextWeek"));
    EXPECT_TRUE(config->ReadOnOff(cPreferences, section, QStringLiteral("Preview"), false));

    {
        TDBSchedulerParametersForm form(nullptr, 0, fStation, fAccess.Get(), nullptr, Instance());
        EXPECT_EQ(form.Preset(), sppNextWeek);
        EXPECT_EQ(form.HoursLabel()->text(), QStringLiteral("0-5, 22-23"));
        // Unchecking every station: an empty label, nothing stored, nothing scheduled.
        form.Hooks.RunSelectStations = [](TSelectItemsForm& iForm) {
            for (int row = 0; row < iForm.Items()->count(); ++row)
                iForm.SetSelected(row, false);
            return int(QDialog::Accepted);
        };
        form.ChangeStations();
        EXPECT_TRUE(form.StationsLabel()->text().isEmpty());
        EXPECT_TRUE(form.StationsToSchedule().isEmpty());
        form.Start();
    }
    EXPECT_EQ(config->ReadString(cPreferences, section, QStringLiteral("Stations"), QStringLiteral("x")), QString());
    TDBSchedulerParametersForm again(nullptr, 0, fStation, fAccess.Get(), nullptr, Instance());
    EXPECT_EQ(again.StationsToSchedule(), QStringList{fStation});
}

TEST_F(ManageTemplatesTest, NoHoursEndTheRunWithAMessage)
{
    TDBMiniSchedulerHooks hooks;
    hooks.RunParameters = [](TDBSchedulerParametersForm& iForm) {
        iForm.SetHours(TSetOfByte());
        iForm.Start();
        return iForm.result();
    };
    QStringList messages;
    hooks.ShowMessage = [&](const QString& iMessage) { messages << iMessage; };
    const TDBMiniSchedulerResult result = RunMiniScheduler(nullptr, Instance(), fAccess.Get(), fStation, 0, hooks);
    EXPECT_EQ(result.SavedPlaylists, 0);
    EXPECT_EQ(messages, QStringList{QStringLiteral("No hours selected.")});
}

TEST_F(ManageTemplatesTest, StoredHoursAreKeptOnNoAndTheDecisionLogIsOpened)
{
    const QString song = AddLibraryItem(fLibrary, fAccess.Get(), QStringLiteral("Song"));
    const QString hourTemplate = AddHourTemplate(Instance(), fAccess.Get(), QStringLiteral("Hour"), song);
    TDBTemplateAssignmentArray assignment;
    for (int day = 1; day <= 7; ++day)
        assignment.At(tacDefault, day, 9) = hourTemplate;
    WriteTemplateAssignment(fAccess.Get(), fStation, tkHour, 0, assignment);
    const TSetOfByte nine = [] {
        TSetOfByte hours;
        hours.set(9);
        hours.set(10); // no template: shown, never saved
        return hours;
    }();
    const QDate day = QDate::currentDate().addDays(1);
    const auto runWith = [&](TDBSchedulerRuntimeOptions iOptions, bool iAnswer, QStringList& oQuestions,
                             QStringList& oOpened) {
        TDBMiniSchedulerHooks hooks;
        hooks.RunParameters = [&](TDBSchedulerParametersForm& iForm) {
            iForm.SetPreset(sppCustom);
            iForm.FirstDayEdit()->setDate(day);
            iForm.LastDayEdit()->setDate(day);
            iForm.SetHours(nine);
            for (int row = 0; row < iForm.OptionsList()->count(); ++row)
                iForm.OptionsList()->item(row)->setCheckState(
                    iOptions.Contains(TDBSchedulerRuntimeOption(row)) ? Qt::Checked : Qt::Unchecked);
            iForm.Start();
            return iForm.result();
        };
        hooks.AskOverwrite = [&](const QString& iQuestion, bool&) {
            oQuestions << iQuestion;
            return iAnswer ? TSlotOverwriteChoice::Overwrite : TSlotOverwriteChoice::Skip;
        };
        hooks.OpenLog = [&](const QString& iFile) { oOpened << iFile; };
        return RunMiniScheduler(nullptr, Instance(), fAccess.Get(), fStation, 0, hooks);
    };
    const TDateTime slot = TDateTime::FromDate(day) + 9 / 24.0;

    QStringList questions;
    QStringList opened;
    TDBSchedulerRuntimeOptions options;
    options.Include(dbsroDebugLog).Include(dbsroDebugLogOpen).Include(dbsroJumpToFirstHour).Include(dbsroOverwritePrompt);
    TDBMiniSchedulerResult result = runWith(options, true, questions, opened);
    EXPECT_EQ(result.SavedPlaylists, 1);
    EXPECT_TRUE(result.JumpToFirstHour);
    EXPECT_EQ(result.FirstHour, slot);
    EXPECT_TRUE(questions.isEmpty()) << "nothing was stored yet";
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(QFileInfo(opened[0]).isFile()) << opened[0].toStdString();

    // The hour is stored now: Skip keeps it, Overwrite replaces it.
    opened.clear();
    result = runWith(TDBSchedulerRuntimeOptions().Include(dbsroOverwritePrompt), false, questions, opened);
    EXPECT_EQ(questions.size(), 1);
    EXPECT_EQ(result.SavedPlaylists, 0);
    EXPECT_FALSE(result.JumpToFirstHour);
    EXPECT_TRUE(opened.isEmpty());
    result = runWith(TDBSchedulerRuntimeOptions().Include(dbsroOverwritePrompt), true, questions, opened);
    EXPECT_EQ(questions.size(), 2);
    EXPECT_EQ(result.SavedPlaylists, 1);
    TPlaylistVersionInfo version;
    EXPECT_EQ(fAccess->GetPlaylist(slot + 1 / 24.0, fStation, 0, version)->GetCount(), 0);
}

TEST_F(ManageTemplatesTest, SelectTemplatesPreselectsTheAssignedTemplates)
{
    AddHourTemplate(Instance(), fAccess.Get(), QStringLiteral("zz other"));
    const QString assigned = AddHourTemplate(Instance(), fAccess.Get(), QStringLiteral("aa assigned"));
    const TDateTime slot = Day(2027, 3, 1, 9); // a Monday
    TDBTemplateAssignmentArray assignment;
    assignment.At(tacDefault, 1, 9) = assigned;
    assignment.At(tacDefault, 1, 10) = QStringLiteral("999999"); // no such template
    WriteTemplateAssignment(fAccess.Get(), fStation, tkHour, 0, assignment);

    {
        TDBSelectTemplatesForm form(nullptr, 0, slot, fStation, fAccess.Get(), nullptr, Instance());
        // The database's order; the assigned one chosen; "(none)" first for the others.
        const QList<TRef<IPersistentObject>> stored = ReadTemplateObjects(fAccess.Get(), fStation, tkHour);
        ASSERT_EQ(form.ListBox(tkHour)->count(), 2);
        for (int row = 0; row < 2; ++row)
            EXPECT_EQ(form.ListBox(tkHour)->item(row)->text(), stored[row]->FindString(QStringLiteral("Name"), QString()));
        EXPECT_EQ(form.GetTemplateID(tkHour), assigned);
        EXPECT_TRUE(form.OKButton()->isEnabled());
        EXPECT_EQ(form.ListBox(tkMusic)->item(0)->text(), QStringLiteral("(none)"));
        EXPECT_TRUE(form.GetTemplateID(tkMusic).isEmpty());
        EXPECT_TRUE(form.GetTemplateID(tkTransitions).isEmpty());
        EXPECT_EQ(form.GroupBox(tkTransitions)->title(), QStringLiteral("Transition Templates"));
        form.DebugLogBox()->setChecked(true);
        form.reject();
    }
    EXPECT_TRUE(Instance()->GetConfig()->ReadOnOff(cPreferences, QStringLiteral("DBSelectTemplates"),
                                                   QStringLiteral("DebugLog"), false));
    const struct
    {
        TDateTime Slot;
    } unassigned[] = {{slot + 1 / 24.0}, {slot + 5 / 24.0}};
    for (const auto& c : unassigned) {
        // A deleted template or no assignment: nothing chosen, OK waits for a click.
        TDBSelectTemplatesForm form(nullptr, 0, c.Slot, fStation, fAccess.Get(), nullptr, Instance());
        EXPECT_TRUE(form.GetTemplateID(tkHour).isEmpty());
        EXPECT_FALSE(form.OKButton()->isEnabled());
        EXPECT_TRUE(form.DebugLogBox()->isChecked());
        form.ListBox(tkHour)->setCurrentRow(0);
        EXPECT_TRUE(form.OKButton()->isEnabled());
        EXPECT_EQ(form.GetTemplateID(tkHour),
                  ReadTemplateObjects(fAccess.Get(), fStation, tkHour)[0]->FindString(QStringLiteral("ID"), QString()));
    }
}

TEST_F(ManageTemplatesTest, ASlotIsScheduledWithTheChosenTemplates)
{
    const QString song = AddLibraryItem(fLibrary, fAccess.Get(), QStringLiteral("Song"));
    const QString other = AddLibraryItem(fLibrary, fAccess.Get(), QStringLiteral("Other"));
    const QString assigned = AddHourTemplate(Instance(), fAccess.Get(), QStringLiteral("Assigned"), song);
    AddHourTemplate(Instance(), fAccess.Get(), QStringLiteral("Chosen"), other);
    const TDateTime slot = Day(2027, 3, 1, 9);
    TDBTemplateAssignmentArray assignment;
    assignment.At(tacDefault, 1, 9) = assigned;
    WriteTemplateAssignment(fAccess.Get(), fStation, tkHour, 0, assignment);
    const auto firstTitle = [&] {
        TPlaylistVersionInfo version;
        const TRef<IPlaylist> stored = fAccess->GetPlaylist(slot, fStation, 0, version);
        return stored && stored->GetCount() > 0 ? stored->GetItem(0)->GetTitle() : QString();
    };

    const auto cancel = [](TDBSelectTemplatesForm&) { return int(QDialog::Rejected); };
    EXPECT_FALSE(ScheduleSlotWithChosenTemplates(nullptr, Instance(), fAccess.Get(), fStation, 0, slot, cancel));
    EXPECT_TRUE(firstTitle().isEmpty());
    const auto keep = [](TDBSelectTemplatesForm&) { return int(QDialog::Accepted); };
    ASSERT_TRUE(ScheduleSlotWithChosenTemplates(nullptr, Instance(), fAccess.Get(), fStation, 0, slot, keep, 5));
    EXPECT_EQ(firstTitle(), QStringLiteral("Song"));
    const auto choose = [](TDBSelectTemplatesForm& iForm) {
        for (int row = 0; row < iForm.ListBox(tkHour)->count(); ++row)
            if (iForm.ListBox(tkHour)->item(row)->text() == QStringLiteral("Chosen"))
                iForm.ListBox(tkHour)->setCurrentRow(row);
        return int(QDialog::Accepted);
    };
    ASSERT_TRUE(ScheduleSlotWithChosenTemplates(nullptr, Instance(), fAccess.Get(), fStation, 0, slot, choose, 5));
    EXPECT_EQ(firstTitle(), QStringLiteral("Other"));
}

} // namespace
