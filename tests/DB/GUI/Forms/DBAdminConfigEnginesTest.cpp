// "Database Configuration" on libraries of the three engines: what OK
// writes reads back through a new access, and stations and sub-playlists
// go through the real routes.

#include "DB/GUI/Forms/Admin/DBAdminConfigForm.h"

#include "Classes/Config/ConfigValuesIntf.h"
#include "DB/DBAccessIntf.h"
#include "DB/Support/TestDatabases.h"
#include "Foundation/PersistentStorage.h"
#include "modules/DBServer/DBServerTestHost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

class DBAdminConfigEnginesTest : public ::testing::TestWithParam<TTestEngine>
{
protected:
    TTestProgram fProgram;
};

TEST_P(DBAdminConfigEnginesTest, OKStoresTheSettingsAndTheStationsChangeAtOnce)
{
    TServedLibrary library(fProgram, GetParam().Engine);
    const TRef<IDBAccess> access = library.Connection().CreateAccess(false);
    const QString station = access->GetDefaultStation();
    QStringList messages;
    QStringList errors;
    {
        TDBAdminConfigForm form(nullptr, station, access.Get(), nullptr, fProgram.Instance());
        form.Confirm = [](const QString&) { return true; };
        form.ShowMessage = [&](const QString& iMessage) { messages << iMessage; };
        form.ShowError = [&](const QString& iMessage) { errors << iMessage; };

        const int stations = form.StationsGrid()->rowCount();
        form.AddStation();
        ASSERT_EQ(form.StationsGrid()->rowCount(), stations + 1);
        const QString added = form.StationsGrid()->item(stations, 0)->text();
        EXPECT_EQ(form.StationsGrid()->item(stations, 1)->text(), QStringLiteral("New station"));
        form.StationsGrid()->item(stations, 1)->setText(QStringLiteral("Night"));
        bool renamed = false;
        for (const TDBStationInfo& info : access->GetStations())
            renamed = renamed || (info.ID == added && info.Name == QStringLiteral("Night"));
        EXPECT_TRUE(renamed) << "the rename is sent at once";
        form.StationsGrid()->setCurrentCell(stations, 1);
        form.RemoveStation();
        EXPECT_EQ(form.StationsGrid()->rowCount(), stations);
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
        for (const TDBStationInfo& info : access->GetStations())
            EXPECT_NE(info.ID, added) << "removed through the route";
        messages.clear();

        QTableWidget* grid = form.SubPlaylistsGrid();
        grid->item(1, 1)->setText(QStringLiteral("Side"));
        grid->item(1, 3)->setText(QStringLiteral("1:30"));
        form.WeekReferenceEdit()->setDate(QDate(2024, 3, 4));
        form.FirstDayOfWeekCombo()->setCurrentIndex(6);
        form.AutoCreateErrorItemBox()->setChecked(true);
        form.ImportSettingsOverrideBox()->setChecked(true);
        form.ArtistSeparators()->AddString(QStringLiteral(" vs. "));
        form.accept();
        EXPECT_EQ(form.result(), int(QDialog::Accepted)) << errors.join(u'|').toStdString();
    }
    EXPECT_EQ(messages.size(), 1) << "stations and sub-playlists changed: restart";

    const TRef<IDBAccess> reader = library.Connection().CreateAccess(false);
    const TRef<IConfigValues> config = reader->GetAllConfigValues();
    const struct
    {
        const char* Key;
        const char* Value;
    } stored[] = {{"WeekReference", "2024-03-04"},
                  {"FirstDayOfWeek", "7"},
                  {"AutoCreateErrorItem", "on"},
                  {"ArtistSeparators", "[\" vs. \"]"},
                  {"ArtistGroups", "[]"},
                  {"RecursiveOpenerCloser", "off"},
                  {"StandardAttributes", "<none>"}};
    for (const auto& s : stored)
        EXPECT_EQ(config->ReadString(QString::fromUtf8(s.Key), QStringLiteral("<none>")), QString::fromUtf8(s.Value))
            << s.Key;
    EXPECT_EQ(reader->GetStationConfigValue(station, QStringLiteral("ImportSettingsOverride"), {}), QStringLiteral("on"));
    const TDBSubPlaylistInfoArray subPlaylists = reader->GetSubPlaylists();
    ASSERT_GE(subPlaylists.size(), 2);
    EXPECT_EQ(subPlaylists[1].Name, QStringLiteral("Side"));
    EXPECT_EQ(subPlaylists[1].TargetDuration, 90);
}

INSTANTIATE_TEST_SUITE_P(Engines, DBAdminConfigEnginesTest,
                         ::testing::Values(cTestSQLite, cTestPostgreSQL, cTestMariaDB), TTestEngineName());

} // namespace
