// "Database Configuration" on libraries of the three engines: what OK
// writes reads back through a new access, and stations and sub-playlists
// go through the real routes.

#include "DB/GUI/Forms/Admin/DBAdminConfigForm.h"

#include "Classes/Config/ConfigValuesIntf.h"
#include "DB/DBAccessIntf.h"
#include "DB/SQL/SQLConnectionString.h"
#include "DB/Support/TestDatabases.h"
#include "DB/Support/TestLibraryDatabase.h"
#include "Foundation/PersistentStorage.h"
#include "GUI/Config/EditStandardAttributesForm.h"
#include "Classes/Lists/StandardAttributes.h"
#include "modules/DBServer/DBServerTestHost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

// Output of a program run to its end (two minutes at most), or the empty
// text with a test failure.
QString RunProgram(const QString& iProgram, const QStringList& iArguments, const QByteArray& iInput = {},
                   const QHash<QString, QString>& iEnvironment = {})
{
    QProcess process;
    // Starts from the inherited environment, so PATH and the rest stay available to the program;
    // iEnvironment then adds or replaces single entries, such as the password for a database
    // client.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (auto it = iEnvironment.cbegin(); it != iEnvironment.cend(); ++it)
        environment.insert(it.key(), it.value());
    process.setProcessEnvironment(environment);
    process.start(iProgram, iArguments);
    if (!process.waitForStarted(120000)) {
        ADD_FAILURE() << iProgram.toStdString() << " did not start";
        return {};
    }
    process.write(iInput);
    // Closing the channel gives the program its end of input. jq and xmllint read standard input
    // to the end and would otherwise wait until the timeout.
    process.closeWriteChannel();
    // A non-zero exit code counts as a failure too, which is how a rejected query or malformed XML
    // is noticed. ADD_FAILURE does not stop the test, so the caller carries on with the empty
    // text.
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        ADD_FAILURE() << iProgram.toStdString() << ": " << process.readAllStandardError().toStdString();
        return {};
    }
    QString output = QString::fromUtf8(process.readAllStandardOutput());
    // The clients end their output with a line feed, which would break exact comparisons. Nothing
    // but line feeds is cut, because other trailing blanks can belong to the value: " vs. " must
    // keep its last space.
    while (output.endsWith(u'\n'))
        output.chop(1);
    return output;
}

// A stored value of the library's configuration as the engine's own client
// reads it; iTable "config" or "station_config".
QString ReadWithClient(TSQLEngine iEngine, const QString& iConnectionString, const QString& iTable, const QString& iKey)
{
    const QString query = QStringLiteral("SELECT value FROM %1 WHERE name = '%2'").arg(iTable, iKey);
    const TSQLConnectionSettings settings = ParseSQLConnectionString(iConnectionString);
    // For SQLite the Database setting is handed to sqlite3 as the file to open, so no server
    // settings are needed.
    if (iEngine == seSQLite)
        return RunProgram(QStringLiteral("sqlite3"), {settings.Database, query});
    const QHash<QString, QString> servers = TestServerSettings();
    // -A and -t drop the alignment, header and row count, leaving the bare value. The password
    // goes through the environment so that psql does not stop to prompt for it.
    if (iEngine == sePostgreSQL)
        return RunProgram(QStringLiteral("psql"),
                          {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                           servers.value(QStringLiteral("PG_PORT")), QStringLiteral("-U"),
                           servers.value(QStringLiteral("PG_USER")), QStringLiteral("-d"), settings.Database,
                           QStringLiteral("-At"), QStringLiteral("-c"), query},
                          {}, {{QStringLiteral("PGPASSWORD"), servers.value(QStringLiteral("PG_PASSWORD"))}});
    // Remaining engine, MariaDB. --no-defaults has to be the first option to be recognised. -N
    // leaves out the column name, -B the table frame, and -r keeps backslashes in the value from
    // being escaped.
    return RunProgram(QStringLiteral("mariadb"),
                      {QStringLiteral("--no-defaults"), QStringLiteral("-h"), QStringLiteral("127.0.0.1"),
                       QStringLiteral("-P"), servers.value(QStringLiteral("MARIADB_PORT")), QStringLiteral("-u"),
                       servers.value(QStringLiteral("MARIADB_USER")), QStringLiteral("-N"), QStringLiteral("-B"),
                       QStringLiteral("-r"), QStringLiteral("-e"), query, settings.Database},
                      {}, {{QStringLiteral("MYSQL_PWD"), servers.value(QStringLiteral("MARIADB_PASSWORD"))}});
}

class DBAdminConfigEnginesTest : public ::testing::TestWithParam<TTestEngine>
{
protected:
    // Built anew for each test and destroyed after the test body, so it outlives the library and
    // the form that are created from it there.
    TTestProgram fProgram;
};

TEST_P(DBAdminConfigEnginesTest, OKStoresTheSettingsAndTheStationsChangeAtOnce)
{
    TServedLibrary library(fProgram, GetParam().Engine);
    const TRef<IDBAccess> access = library.Connection().CreateAccess(false);
    const QString station = access->GetDefaultStation();
    // These three are declared outside the form's block because they are needed after the form is
    // gone; the form's callbacks write to the two lists by reference.
    QStringList messages;
    QStringList errors;
    QString attributeName;
    {
        TDBAdminConfigForm form(nullptr, station, access.Get(), nullptr, fProgram.Instance());
        // The callbacks take the place of dialogs: each confirmation is answered with yes, and
        // messages and errors are collected for the checks below.
        form.Confirm = [](const QString&) { return true; };
        form.ShowMessage = [&](const QString& iMessage) { messages << iMessage; };
        form.ShowError = [&](const QString& iMessage) { errors << iMessage; };

        // The count before adding is also the index of the new row: with 2 stations, the added one
        // is row 2.
        const int stations = form.StationsGrid()->rowCount();
        form.AddStation();
        ASSERT_EQ(form.StationsGrid()->rowCount(), stations + 1);
        // Column 0 holds the station's ID and column 1 its name. The ID is kept because the name
        // changes next and the row is later removed.
        const QString added = form.StationsGrid()->item(stations, 0)->text();
        EXPECT_EQ(form.StationsGrid()->item(stations, 1)->text(), QStringLiteral("New station"));
        form.StationsGrid()->item(stations, 1)->setText(QStringLiteral("Night"));
        bool renamed = false;
        for (const TDBStationInfo& info : access->GetStations())
            renamed = renamed || (info.ID == added && info.Name == QStringLiteral("Night"));
        EXPECT_TRUE(renamed) << "the rename is sent at once";
        // RemoveStation takes no argument and works on the grid's current row, so the added
        // station has to be selected first.
        form.StationsGrid()->setCurrentCell(stations, 1);
        form.RemoveStation();
        EXPECT_EQ(form.StationsGrid()->rowCount(), stations);
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
        for (const TDBStationInfo& info : access->GetStations())
            EXPECT_NE(info.ID, added) << "removed through the route";
        // Drops whatever the station steps reported, so that the count after the block covers only
        // what follows.
        messages.clear();

        QTableWidget* grid = form.SubPlaylistsGrid();
        // Row 1 is the second sub-playlist; column 1 is its name and column 3 its target duration
        // as minutes and seconds.
        grid->item(1, 1)->setText(QStringLiteral("Side"));
        grid->item(1, 3)->setText(QStringLiteral("1:30"));
        form.WeekReferenceEdit()->setDate(QDate(2024, 3, 4));
        // The index counts from 0 and the stored day from 1, so index 6 is read back as "7".
        form.FirstDayOfWeekCombo()->setCurrentIndex(6);
        form.AutoCreateErrorItemBox()->setChecked(true);
        form.ImportSettingsOverrideBox()->setChecked(true);
        form.ArtistSeparators()->AddString(QStringLiteral(" vs. "));
        const TRef<IStandardAttributeList> common = form.StandardAttributesForm()->CommonAttributes();
        form.StandardAttributes()->Add(common->GetItem(0).Get());
        attributeName = common->GetItem(0)->GetName();
        // Called directly instead of through exec(), so no event loop runs; the result shows
        // whether the form agreed to close with OK.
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
                  {"PlaylistAttributes", "<none>"}};
    for (const auto& s : stored)
        EXPECT_EQ(config->ReadString(QString::fromUtf8(s.Key), QStringLiteral("<none>")), QString::fromUtf8(s.Value))
            << s.Key;

    // The stored forms as the engine's own client, jq and xmllint read them.
    const TSQLEngine engine = GetParam().Engine;
    const QString connection = library.Library().ConnectionString();
    EXPECT_EQ(ReadWithClient(engine, connection, QStringLiteral("config"), QStringLiteral("WeekReference")),
              QStringLiteral("2024-03-04"));
    EXPECT_EQ(ReadWithClient(engine, connection, QStringLiteral("config"), QStringLiteral("FirstDayOfWeek")),
              QStringLiteral("7"));
    EXPECT_EQ(ReadWithClient(engine, connection, QStringLiteral("config"), QStringLiteral("AutoCreateErrorItem")),
              QStringLiteral("on"));
    const QString separators =
        ReadWithClient(engine, connection, QStringLiteral("config"), QStringLiteral("ArtistSeparators"));
    EXPECT_EQ(RunProgram(QStringLiteral("jq"), {QStringLiteral("-r"), QStringLiteral(".[0]")}, separators.toUtf8()),
              QStringLiteral(" vs. "));
    const QString attributes =
        ReadWithClient(engine, connection, QStringLiteral("config"), QStringLiteral("StandardAttributes"));
    // xmllint fails the test when the text is no well-formed XML.
    RunProgram(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("-")}, attributes.toUtf8());
    EXPECT_TRUE(attributes.contains(attributeName)) << attributes.toStdString();
    // This setting is kept per station, so it is read with the station's ID and not from the
    // general values.
    EXPECT_EQ(reader->GetStationConfigValue(station, QStringLiteral("ImportSettingsOverride"), {}), QStringLiteral("on"));
    const TDBSubPlaylistInfoArray subPlaylists = reader->GetSubPlaylists();
    // Stops the test here if there are fewer than two entries, since the next lines index the
    // second.
    ASSERT_GE(subPlaylists.size(), 2);
    EXPECT_EQ(subPlaylists[1].Name, QStringLiteral("Side"));
    // The duration is held in seconds: "1:30" becomes 60 + 30 = 90.
    EXPECT_EQ(subPlaylists[1].TargetDuration, 90);
}

// Runs the test once per engine, with TTestEngineName supplying the name suffix of each run.
INSTANTIATE_TEST_SUITE_P(Engines, DBAdminConfigEnginesTest,
                         ::testing::Values(cTestSQLite, cTestPostgreSQL, cTestMariaDB), TTestEngineName());

} // namespace
