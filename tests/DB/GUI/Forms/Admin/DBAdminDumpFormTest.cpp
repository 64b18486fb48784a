// "Clone Database": its defaults and linked controls, the parameters OK
// hands on, and real clones of a served library into a new local file and
// into empty PostgreSQL and MariaDB databases.

#include "DB/GUI/Forms/Admin/DBAdminDumpForm.h"
#include "DB/DBClone.h"
#include "modules/DBServer/DBServerTestHost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Drives the clone dialog without a user: a recorder stands in for its question and message boxes
// and, on request, for the clone run, so a test fills in the widgets, calls accept() and compares
// what arrived. The form tests pass null for the source and need no database. The parameterised
// test lets the real clone read a served SQLite library and then compares both sides table by
// table. The form's hooks point back to the recorder, so it has to be declared before the form and
// outlive it.
struct TRecordedClone
{
    bool Answer = true;
    QStringList Questions;
    QStringList Messages;
    // Stays empty when Attach() was told to leave the clone function alone.
    QList<TDBCloneParameters> Runs;

    // With iRecordOnly false the form keeps its own clone function, so accept() clones for real
    // unless the test sets another one afterwards.
    void Attach(TDBAdminDumpForm& ioForm, bool iRecordOnly = true)
    {
        ioForm.SetAsk([this](const QString& iQuestion) {
            Questions.append(iQuestion);
            return Answer;
        });
        ioForm.SetShowMessage([this](const QString& iText) { Messages.append(iText); });
        if (iRecordOnly)
            ioForm.SetRunClone([this](IDBAccess*, const TDBCloneParameters& iParameters) { Runs.append(iParameters); });
    }
};

// The program's start-up builds the enumeration tables the type list shows.
class DBAdminDumpFormTest : public ::testing::Test
{
protected:
    // A fixture member, so it exists before a test body builds its form and is destroyed after
    // that form.
    TTestProgram fProgram;
};

TEST_F(DBAdminDumpFormTest, DefaultsAndLinkedControls)
{
    TDBAdminDumpForm form(nullptr, nullptr, nullptr);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Clone Database"));
    EXPECT_TRUE(form.LocalFileRadio()->isChecked());
    for (QCheckBox* include : {form.IncludePlaylistsCheck(), form.IncludeHistoryCheck(), form.IncludeIconsCheck()})
        EXPECT_TRUE(include->isChecked());
    for (QCheckBox* unchecked : {form.PlaylistLimitCheck(), form.HistoryLimitCheck(), form.ChangeIDCheck()})
        EXPECT_FALSE(unchecked->isChecked());
    // Thirty days back, not a calendar month: on 31 March this is 1 March.
    const QDate monthAgo = QDate::currentDate().addDays(-30);
    EXPECT_EQ(form.PlaylistLimitDate()->date(), monthAgo);
    EXPECT_EQ(form.HistoryLimitDate()->date(), monthAgo);
    EXPECT_EQ(form.TypeCombo()->currentText(), QStringLiteral("PostgreSQL"));
    EXPECT_EQ(form.TypeCombo()->count(), 6);
    // The combo's index doubles as the server type constant, here and in setCurrentIndex(stSQLite)
    // below. Reordering the entries without the enumeration would clone to the wrong kind of
    // server.
    EXPECT_EQ(form.TypeCombo()->itemText(stOldMySQL), QStringLiteral("MySQL/MariaDB (older version)"));
    EXPECT_EQ(form.PasswordEdit()->echoMode(), QLineEdit::Password);
    const QString firstID = form.NewIDEdit()->text();
    EXPECT_EQ(firstID.size(), 38);

    // The local file is the default, so the other choice has to be selected first for the switch
    // back to be visible.
    form.SQLDatabaseRadio()->setChecked(true);
    QTest::keyClicks(form.FileNameEdit(), QStringLiteral("x"));
    EXPECT_TRUE(form.LocalFileRadio()->isChecked());
    // A day off the default, because Qt's date edit sends no change signal for an equal date. The
    // playlist box must stay unticked, as the two limits are linked separately.
    form.HistoryLimitDate()->setDate(monthAgo.addDays(-1));
    EXPECT_TRUE(form.HistoryLimitCheck()->isChecked());
    EXPECT_FALSE(form.PlaylistLimitCheck()->isChecked());
    form.NewIDButton()->click();
    EXPECT_TRUE(form.ChangeIDCheck()->isChecked());
    EXPECT_NE(form.NewIDEdit()->text(), firstID);
}

TEST_F(DBAdminDumpFormTest, OKAsksChecksTheTargetAndHandsOnTheParameters)
{
    TRecordedClone recorded;
    {
        // This form lives in its own block so that the second half starts again from the defaults
        // with a fresh form.
        TDBAdminDumpForm form(nullptr, nullptr, nullptr);
        recorded.Attach(form);
        recorded.Answer = false;
        form.FileNameEdit()->setText(QStringLiteral("/tmp/never.kvdb"));
        form.accept();
        EXPECT_EQ(recorded.Questions, QStringList{QStringLiteral(
                                          "This will override all data in the target database. Do you really want to continue?")});
        EXPECT_TRUE(recorded.Runs.isEmpty());
        // A refused OK leaves result() at its initial value, Rejected.
        EXPECT_NE(form.result(), QDialog::Accepted);
        recorded.Answer = true;
        form.FileNameEdit()->clear();
        form.accept();
        EXPECT_EQ(recorded.Messages, QStringList{QStringLiteral("Please select an output file first.")});
        EXPECT_TRUE(recorded.Runs.isEmpty());
    }
    // The message about the missing file would otherwise break the exact list comparison at the
    // end. Runs is still empty here and needs no clearing.
    recorded.Messages.clear();
    TDBAdminDumpForm form(nullptr, nullptr, nullptr);
    recorded.Attach(form);
    form.SQLDatabaseRadio()->setChecked(true);
    form.TypeCombo()->setCurrentIndex(stSQLite);
    form.FileNameEdit()->setText(QStringLiteral("not used"));
    // Selected again because editing the file name can switch the choice back to the local file.
    // The leftover file name must not reach the parameters.
    form.SQLDatabaseRadio()->setChecked(true);
    form.HostEdit()->setText(QStringLiteral("db.example"));
    // With the SQLite type the database field carries a path, which has to arrive unchanged.
    form.DatabaseEdit()->setText(QStringLiteral("/srv/target.kvdb"));
    form.UserEdit()->setText(QStringLiteral("cloner"));
    form.PasswordEdit()->setText(QStringLiteral("secret"));
    form.OptionsEdit()->setText(QStringLiteral("Port=1;"));
    // Playlists are left out while their limit is ticked: the two settings are handed on
    // independently, so the limit below is set although IncludePlaylists is false.
    form.IncludePlaylistsCheck()->setChecked(false);
    form.PlaylistLimitCheck()->setChecked(true);
    form.IncludeIconsCheck()->setChecked(false);
    form.ChangeIDCheck()->setChecked(true);
    form.accept();
    // Fatal on purpose, since constFirst() must not be called on an empty list.
    ASSERT_EQ(recorded.Runs.size(), 1);
    const TDBCloneParameters& run = recorded.Runs.constFirst();
    EXPECT_EQ(run.ServerType, stSQLite);
    EXPECT_EQ(run.Host, QStringLiteral("db.example"));
    EXPECT_EQ(run.Database, QStringLiteral("/srv/target.kvdb"));
    EXPECT_EQ(run.User, QStringLiteral("cloner"));
    EXPECT_EQ(run.Password, QStringLiteral("secret"));
    EXPECT_EQ(run.Options, QStringLiteral("Port=1;"));
    EXPECT_FALSE(run.IncludePlaylists);
    EXPECT_EQ(run.PlaylistLimit, TDateTime::FromDate(QDate::currentDate().addDays(-30)));
    EXPECT_TRUE(run.IncludeHistory);
    // An unticked limit arrives as a default-constructed TDateTime, not as the date still standing
    // in its edit.
    EXPECT_EQ(run.HistoryLimit, TDateTime());
    EXPECT_FALSE(run.IncludeIcons);
    EXPECT_EQ(run.NewDatabaseID, form.NewIDEdit()->text());
    // The recording function returns nothing, so returning normally is what the form takes as
    // success.
    EXPECT_EQ(recorded.Messages, QStringList{QStringLiteral("Database cloned successfully.")});
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(DBAdminDumpFormTest, AFailedCloneKeepsTheDialogOpenAndShowsNoPassword)
{
    TRecordedClone recorded;
    TDBAdminDumpForm form(nullptr, nullptr, nullptr);
    recorded.Attach(form, false);
    form.SQLDatabaseRadio()->setChecked(true);
    // Calls the real clone function with a null source and with no host or database filled in, so
    // it fails. The password is among its arguments, which gives an error text the chance to quote
    // it.
    form.SetRunClone([](IDBAccess*, const TDBCloneParameters& iParameters) {
        CloneSQLDatabase(nullptr, iParameters.ServerType, iParameters.Host, QString(), iParameters.Database,
                         iParameters.User, iParameters.Password, iParameters.Options, TCloneOptions(), nullptr);
    });
    form.PasswordEdit()->setText(QStringLiteral("never-shown"));
    form.accept();
    EXPECT_NE(form.result(), QDialog::Accepted);
    ASSERT_EQ(recorded.Messages.size(), 1);
    EXPECT_FALSE(recorded.Messages.constFirst().contains(QLatin1String("never-shown")));
    // The input survives the failure, so a user can correct one field and press OK again.
    EXPECT_EQ(form.PasswordEdit()->text(), QStringLiteral("never-shown"));
}

// The rows of a table, each as one text, sorted.
QStringList SortedRows(ISQLConnection& iConnection, const QString& iTable, const QString& iWhere = {})
{
    // There is no ORDER BY, as engines may return and collate rows differently; the joined texts
    // are sorted here instead. Table and condition are pasted in as SQL, so pass fixed text.
    const TRef<ISQLResultSet> rows =
        iConnection.PrepareStatement(QStringLiteral("SELECT * FROM %1 %2").arg(iTable, iWhere))->ExecuteQueryPrepared();
    QStringList texts;
    while (rows->Next()) {
        QStringList fields;
        // Result columns count from 1. A null gets its own mark, so a row (1, null, a) becomes
        // "1|<null>|a" and differs from one with an empty string.
        for (int column = 1; column <= rows->GetColumnCount(); ++column)
            fields.append(rows->IsNull(column) ? QStringLiteral("<null>") : rows->GetString(column));
        texts.append(fields.join(u'|'));
    }
    texts.sort();
    return texts;
}

// The parameter picks the target engine; the source is a SQLite library in each run.
class DBAdminDumpCloneTest : public ::testing::TestWithParam<TTestEngine>
{
};

TEST_P(DBAdminDumpCloneTest, TheDialogClonesTheServedLibraryWithANewID)
{
    TTestProgram program;
    TServedLibrary served(program, seSQLite);
    const TRef<IDBAccess> access = served.Connection().CreateAccess(false);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Stays null for SQLite, where the clone makes the file itself. Declared before the target
    // connection, so that connection's reference is released before the database object goes.
    std::unique_ptr<TTestDatabase> server;
    TRecordedClone recorded;
    TDBAdminDumpForm form(nullptr, access.Get(), served.Instance());
    recorded.Attach(form, false);
    QString targetConnection;
    const QString file = folder.filePath(QStringLiteral("clone.kvdb"));
    if (GetParam().Engine == seSQLite) {
        form.FileNameEdit()->setText(file);
        targetConnection = QStringLiteral("DriverID=SQLite;Database=%1").arg(file);
    } else {
        server = std::make_unique<TTestDatabase>(GetParam().Engine);
        const QHash<QString, QString> settings = TestServerSettings();
        // With PostgreSQL the keys read below are PG_USER, PG_PASSWORD and PG_PORT.
        const QString prefix = GetParam().Engine == sePostgreSQL ? QStringLiteral("PG_") : QStringLiteral("MARIADB_");
        form.SQLDatabaseRadio()->setChecked(true);
        form.TypeCombo()->setCurrentIndex(GetParam().Engine == sePostgreSQL ? stPG : stMySQL);
        form.HostEdit()->setText(QStringLiteral("127.0.0.1"));
        // Cuts the name out of the connection string: "A=1;Database=abc;B=2" becomes "abc;B=2"
        // after the first cut and "abc" after the second.
        form.DatabaseEdit()->setText(server->ConnectionString().section(QStringLiteral("Database="), 1).section(u';', 0, 0));
        form.UserEdit()->setText(settings.value(prefix + QStringLiteral("USER")));
        form.PasswordEdit()->setText(settings.value(prefix + QStringLiteral("PASSWORD")));
        form.OptionsEdit()->setText(QStringLiteral("Port=%1;").arg(settings.value(prefix + QStringLiteral("PORT"))));
        targetConnection = server->ConnectionString();
    }
    form.IncludeIconsCheck()->setChecked(false);
    form.PlaylistLimitCheck()->setChecked(true);
    form.HistoryLimitCheck()->setChecked(true);
    form.ChangeIDCheck()->setChecked(true);
    const QString newID = form.NewIDEdit()->text();
    form.accept();
    // Stops here after a failed clone, and the comparison prints the message that tells why.
    ASSERT_EQ(recorded.Messages, QStringList{QStringLiteral("Database cloned successfully.")});
    if (GetParam().Engine == seSQLite) {
        EXPECT_TRUE(QFileInfo::exists(file));
        // Written beside the target and moved in place: nothing else is left there.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("clone.kvdb")});
    }
    // Opened after the folder was listed, so files that a SQLite connection may put beside its
    // database can't disturb that check.
    const TRef<ISQLConnection> target = CreateSQLConnection(targetConnection);
    ISQLConnection& source = served.Library().Raw();
    const QStringList targetID = SortedRows(*target, QStringLiteral("config"), QStringLiteral("WHERE name='dbid'"));
    ASSERT_EQ(targetID.size(), 1);
    // The row text joins all columns, hence contains() and not equality.
    EXPECT_TRUE(targetID.constFirst().contains(newID)) << targetID.constFirst().toStdString();
    for (const char* table : {"stations", "auth_users", "auth_user_scopes", "storages"}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(SortedRows(*target, QString::fromLatin1(table)), SortedRows(source, QString::fromLatin1(table)));
    }
    // The rest of the configuration must match, which leaves the ID as the one difference in this
    // table.
    EXPECT_EQ(SortedRows(*target, QStringLiteral("config"), QStringLiteral("WHERE name<>'dbid'")),
              SortedRows(source, QStringLiteral("config"), QStringLiteral("WHERE name<>'dbid'")));
}

// Another engine needs its own branch in the test as well, because whatever is neither SQLite nor
// PostgreSQL is treated there as MariaDB.
INSTANTIATE_TEST_SUITE_P(Engines, DBAdminDumpCloneTest, ::testing::Values(cTestSQLite, cTestPostgreSQL, cTestMariaDB),
                         TTestEngineName());

} // namespace
