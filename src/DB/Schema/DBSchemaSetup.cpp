/*
 * Carries out the setup actions on a library database: creating it, raising its schema version and
 * maintaining it. An action gets its connection from Connect, works through RunSQLScript or
 * prepared statements and reports through optional callbacks. Upgrade walks the versions one at a
 * time; UpgradeStep does one version inside a transaction, and the index script follows after the
 * commit. The maintenance tasks share RunMaintenanceTask, which asks first and pauses the freeze
 * detection around the work. No connection is kept in the object; only the template loader and the
 * login factory can change after construction.
 */
#include "DB/Schema/DBSchemaSetup.h"

#include "DB/DBExceptions.h"
#include "DB/DBSchemaVersion.h"
#include "DB/Auth/DBSimpleAuthManager.h"
#include "DB/Schema/DBSchemaScripts.h"
#include "DB/SQL/SQLConnection.h"
#include "Foundation/DateTimeTools.h"
#include "Foundation/Exceptions.h"
#include "Foundation/FileTools.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/TextTools.h"

#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QVector>

#include <utility>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

const char cProductName[] = "Kestrova";

// Runs iWork; on any failure rolls the open transaction back (a failure of
// the rollback itself is not the news) and raises again.
template <class F>
void RollBackOnFailure(ISQLConnection& iConnection, F&& iWork)
{
    // iWork has to commit by itself, since success does nothing more here. The transaction must be
    // open already or be opened by iWork.
    try {
        iWork();
    } catch (...) {
        try {
            iConnection.RollbackTransaction();
        } catch (const Exception&) {
            // The connection may have ended the transaction itself.
        }
        // Raises the original failure, not the one from the rollback, whose handler has ended by
        // now.
        throw;
    }
}

// The artist groups of schemas 20 to 22: each run of rows with one idx is a
// group, the artists in row order.
QString ReadArtistGroupsJSON(ISQLConnection& iConnection)
{
    // Grouping compares each row only with the one before, so it depends on ORDER BY idx. Rows (1,
    // A), (1, B), (2, C) become the groups A, B and C alone.
    const TRef<ISQLResultSet> rows =
        iConnection.PrepareStatement(QStringLiteral("SELECT idx, artist FROM artistgroups ORDER BY idx"))
            ->ExecuteQueryPrepared();
    const TRef<IPersistentArray> groups = MakeRef<TPersistentArray>();
    TRef<IPersistentArray> group;
    qint64 groupID = 0;
    while (rows->Next()) {
        const qint64 id = rows->GetInt64(1);
        // The test for a null group catches the first row: its idx could equal the starting value
        // 0 of groupID.
        if (!group || id != groupID) {
            group = MakeRef<TPersistentArray>();
            groups->Add(group);
            groupID = id;
        }
        group->AddString(rows->GetString(2));
    }
    return groups->AsJSon(false, true);
}

} // namespace

// Only stores the factory; no connection is opened until an action runs.
TDBSchemaSetup::TDBSchemaSetup(TDBSQLServerType iServerType, TConnectionFactory iCreateConnection,
                               TDBSetupCallbacks iCallbacks)
    : fServerType(iServerType)
    , fCreateConnection(std::move(iCreateConnection))
    , fCallbacks(std::move(iCallbacks))
    , fSimpleAuthManagerFactory(TDBSimpleAuthManager::Factory(nullptr))
{
}

// Needed only by the step to version 17, and there only when the templates table has rows.
void TDBSchemaSetup::SetLegacyTemplateLoader(TRef<IDBLegacyTemplateLoader> iLoader)
{
    fLegacyTemplateLoader = std::move(iLoader);
}

// Replaces the default set by the constructor. With an empty factory ChangeAdminPassword raises
// before it asks for a password.
void TDBSchemaSetup::SetSimpleAuthManagerFactory(TDBSimpleAuthManagerFactory iFactory)
{
    fSimpleAuthManagerFactory = std::move(iFactory);
}

TRef<ISQLConnection> TDBSchemaSetup::Connect() const
{
    // Covers both an unset factory and one that returns null, so callers may use the result
    // without testing it.
    if (!fCreateConnection)
        throw EMessage(QStringLiteral("No database connection is configured"));
    TRef<ISQLConnection> connection = fCreateConnection();
    if (!connection)
        throw EMessage(QStringLiteral("No database connection is configured"));
    return connection;
}

bool TDBSchemaSetup::Confirm(const QString& iQuestion, bool iYesIsDefault) const
{
    // Without a callback the default decides: Upgrade, which passes false, does nothing, while the
    // backup copy and the maintenance tasks, which pass true, go ahead.
    return fCallbacks.Confirm ? fCallbacks.Confirm(iQuestion, iYesIsDefault) : iYesIsDefault;
}

void TDBSchemaSetup::ShowMessage(const QString& iMessage) const
{
    // The callback may be unset, here and in the two methods below; the action then simply runs
    // without that report.
    if (fCallbacks.ShowMessage)
        fCallbacks.ShowMessage(iMessage);
}

void TDBSchemaSetup::ShowCurrentVersion(const QString& iText) const
{
    if (fCallbacks.ShowCurrentVersion)
        fCallbacks.ShowCurrentVersion(iText);
}

void TDBSchemaSetup::EnableUpgrade(bool iEnabled) const
{
    if (fCallbacks.EnableUpgrade)
        fCallbacks.EnableUpgrade(iEnabled);
}

QString TDBSchemaSetup::Suffix() const
{
    return DBSQLServerTypeScriptSuffix(fServerType);
}

QString TDBSchemaSetup::PerformInitialSetup()
{
    // The order matters: indices and first rows need the tables, and the config rows come last. No
    // transaction is opened here, so a failure in the table script leaves the earlier tables in
    // place but writes no version row.
    const TRef<ISQLConnection> connection = Connect();
    RunSQLScript(*connection, QStringLiteral("sql_schema_") + Suffix(), false);
    RunSQLScript(*connection, QStringLiteral("sql_indices_") + Suffix(), true);
    RunSQLScript(*connection, QStringLiteral("sql_initdata"), true);
    const QString databaseID = CreateGUIDString();
    // One prepared statement serves both rows. The positions 1 and 2 follow the order of :name and
    // :value in the text.
    const TRef<ISQLPreparedStatement> insert =
        connection->PrepareStatement(QStringLiteral("INSERT INTO config (name, value) VALUES (:name, :value)"));
    insert->SetString(1, QStringLiteral("dbid"));
    insert->SetString(2, databaseID);
    insert->ExecuteUpdatePrepared();
    insert->SetString(1, QStringLiteral("schemaversion"));
    // The number comes from the program, not from the script, so the sql_schema scripts must
    // create exactly the schema of this version. Otherwise later upgrades would start from the
    // wrong step.
    insert->SetString(2, QString::number(cCurrentDBSchemaVersion));
    insert->ExecuteUpdatePrepared();
    ShowMessage(Tr("Setup completed successfully."));
    return databaseID;
}

int TDBSchemaSetup::CheckSchema()
{
    // Set before connecting, so that a failed connection or read leaves "?" on the page and not an
    // earlier number.
    ShowCurrentVersion(QStringLiteral("?"));
    const TRef<ISQLConnection> connection = Connect();
    const int version = GetSchemaVersion(*connection);
    ShowCurrentVersion(QString::number(version));
    if (version == cCurrentDBSchemaVersion) {
        ShowMessage(Tr("Your database schema is up to date."));
        EnableUpgrade(false);
    } else if (version < cCurrentDBSchemaVersion) {
        ShowMessage(Tr("Your database schema needs to be upgraded."));
        EnableUpgrade(true);
    } else {
        // A schema newer than the program cannot be brought back: there are only steps upwards, so
        // the upgrade stays disabled.
        ShowMessage(Tr("This software version is too old for database schema. Please upgrade the %1 software.")
                        .arg(QLatin1String(cProductName)));
        EnableUpgrade(false);
    }
    return version;
}

QString TDBSchemaSetup::UpgradeQuestion() const
{
    QString backup;
    switch (fServerType) {
    case stPG:
    case stOldPG:
        backup = Tr("Please make sure that you have a backup (made with pg_dump, for example).");
        break;
    case stMySQL:
    case stOldMySQL:
        // The warning is needed because the engine commits each DDL statement at once, so the
        // rollback in UpgradeStep cannot take back what a failed step has already changed.
        backup = Tr("Please make sure that you have a backup (made with mariadb-dump or mysqldump, for example). "
                    "MySQL and MariaDB cannot roll back a failed upgrade step: restore the backup if a step fails.");
        break;
    case stMSSQL:
    case stSQLite:
        backup = Tr("Please make sure that you have a backup.");
        break;
    }
    return Tr("The schema upgrade cannot be undone, and the database will stop working with older program version "
              "once it has been upgraded.") +
           u' ' + backup + u' ' + Tr("Continue with the upgrade?");
}

bool TDBSchemaSetup::Upgrade()
{
    // Asked before any connection is opened; a refusal leaves the database and the page untouched.
    if (!Confirm(UpgradeQuestion(), false))
        return false;
    const TRef<ISQLConnection> connection = Connect();
    ShowCurrentVersion(QStringLiteral("?"));
    EnableUpgrade(false);
    int version = GetSchemaVersion(*connection);
    ShowCurrentVersion(QString::number(version));
    // The number of a step is the version it leads to, hence the increment first. A database at 21
    // with a target of 23 runs step 22 and then step 23. One already at the target runs no step.
    while (version < cCurrentDBSchemaVersion) {
        ++version;
        try {
            // The search index of the index script names the current
            // columns: it leaves before a step changes the table and the
            // index script after the step makes it again.
            if (fServerType == stSQLite)
                for (const char* statement : {"DROP TRIGGER IF EXISTS items_fts_insert", "DROP TRIGGER IF EXISTS items_fts_delete",
                                              "DROP TRIGGER IF EXISTS items_fts_update", "DROP TABLE IF EXISTS items_fts"})
                    connection->PrepareStatement(QString::fromLatin1(statement))->ExecuteUpdatePrepared();
            UpgradeStep(*connection, version);
        } catch (const Exception& e) {
            // The version named is the one the step was to reach. Steps before it are committed,
            // so a later call goes on from the last version stored.
            throw EMessage(Tr("Error upgrading to version %1: %2").arg(version).arg(e.Message()));
        }
        // Runs after the step's commit and ignores errors, as an index may exist already or name a
        // column that only a later step adds. Inside the step's transaction one such error would
        // make PostgreSQL refuse every statement after it.
        RunSQLScript(*connection, QStringLiteral("sql_indices_") + Suffix(), true);
        ShowCurrentVersion(QString::number(version));
    }
    ShowMessage(Tr("Upgrade completed successfully."));
    return true;
}

void TDBSchemaSetup::UpgradeStep(ISQLConnection& iConnection, int iVersion)
{
    // The statement is prepared and its name bound up front; the value follows only after the
    // script has succeeded.
    const TRef<ISQLPreparedStatement> setVersion =
        iConnection.PrepareStatement(QStringLiteral("UPDATE config SET value=:value WHERE name=:name"));
    setVersion->SetStringByName(QStringLiteral("name"), QStringLiteral("schemaversion"));
    // A step this engine has no script for fails before it reads or changes anything.
    const QString common = QStringLiteral("db_upgrade_%1").arg(iVersion);
    // A script without suffix wins over the engine's own. For step 23 on PostgreSQL
    // "db_upgrade_23" is tried first, then "db_upgrade_23_pg"; if both are missing, the error
    // names the second.
    const QString script = DBSchemaScriptExists(common) ? common : common + u'_' + Suffix();
    if (!DBSchemaScriptExists(script))
        throw EResNotFound(QStringLiteral("Resource %1 not found").arg(script));
    // Stands outside RollBackOnFailure: if the transaction cannot be opened, there is nothing to
    // roll back.
    iConnection.BeginTransaction();
    RollBackOnFailure(iConnection, [&] {
        QVector<std::pair<qint64, QString>> templates;
        // Old data is read before the script runs, while the tables still have the form of the
        // version before, and is written back after it in the new form. The vector carries it
        // across.
        if (iVersion == 17) {
            const TRef<ISQLResultSet> rows =
                iConnection.PrepareStatement(QStringLiteral("SELECT idx FROM templates"))->ExecuteQueryPrepared();
            while (rows->Next()) {
                const int id = rows->GetInt(1);
                // Tested inside the loop, so a database without templates upgrades even when no
                // loader is set. The loader works on the same connection while this result set is
                // still open.
                if (!fLegacyTemplateLoader)
                    throw EMessage(QStringLiteral("The hour templates cannot be converted: the scheduler is not "
                                                  "available"));
                templates.append({id, fLegacyTemplateLoader->LoadLegacyTemplateXML(iConnection, id)});
            }
        }
        QString artistGroups;
        // Same pattern as the templates: the table is read as schema 22 left it, and the JSON text
        // is stored in config after the script.
        if (iVersion == 23)
            artistGroups = ReadArtistGroupsJSON(iConnection);

        // Errors raise here and lead to the rollback; only statements marked as failsafe may fail.
        RunSQLScript(iConnection, script, false);

        // Shares the transaction with the script, so the stored version and the schema change
        // together. An UPDATE needs an existing row, which PerformInitialSetup inserts.
        setVersion->SetStringByName(QStringLiteral("value"), QString::number(iVersion));
        setVersion->ExecuteUpdatePrepared();

        if (iVersion == 17) {
            // Needs the column xmldata, so it can only run once the script has finished.
            const TRef<ISQLPreparedStatement> store =
                iConnection.PrepareStatement(QStringLiteral("UPDATE templates SET xmldata=:xmldata WHERE idx=:idx"));
            for (const auto& [id, xml] : templates) {
                store->SetMemoByName(QStringLiteral("xmldata"), xml);
                store->SetIntByName(QStringLiteral("idx"), id);
                store->ExecuteUpdatePrepared();
            }
        }
        if (iVersion == 23) {
            // Deleting first leaves exactly one row of this name, whether or not one was there
            // before. A plain INSERT could add a second or fail on a unique name.
            const TRef<ISQLPreparedStatement> remove =
                iConnection.PrepareStatement(QStringLiteral("DELETE FROM config WHERE name=:name"));
            remove->SetStringByName(QStringLiteral("name"), QStringLiteral("ArtistGroups"));
            remove->ExecuteUpdatePrepared();
            const TRef<ISQLPreparedStatement> insert = iConnection.PrepareStatement(
                QStringLiteral("INSERT INTO config (name, value) VALUES (:name, :value)"));
            insert->SetStringByName(QStringLiteral("name"), QStringLiteral("ArtistGroups"));
            insert->SetMemoByName(QStringLiteral("value"), artistGroups);
            insert->ExecuteUpdatePrepared();
        }
        // Belongs inside the guarded work, so that a failing commit is followed by a rollback too.
        iConnection.CommitTransaction();
    });
}

// iFilename only serves to name the copy; what gets copied is the database the connection factory
// opens, so both must mean the same file. Declining the copy does not cancel: the upgrade question
// still follows.
bool TDBSchemaSetup::UpgradeLocalDatabase(const QString& iFilename)
{
    if (Confirm(Tr("Create a backup copy of the database file before upgrade?"), true)) {
        // Declared outside the try so that the message can name it. It is still empty when
        // connecting or reading the version fails, and the message then shows the file name with
        // ".?".
        QString target;
        try {
            const TRef<ISQLConnection> connection = Connect();
            // For example "library.db" at version 21 is copied to "library.db.21".
            target = iFilename + u'.' + QString::number(GetSchemaVersion(*connection));
            if (QFileInfo::exists(target))
                throw EInOutError(QStringLiteral("The file %1 exists already").arg(target));
            // A consistent copy of the database, whatever the write-ahead log
            // still holds; SQLite itself refuses an existing target too.
            const TRef<ISQLPreparedStatement> copy =
                connection->PrepareStatement(QStringLiteral("VACUUM INTO :target"));
            copy->SetStringByName(QStringLiteral("target"), target);
            copy->ExecuteUpdatePrepared();
        } catch (const Exception&) {
            ShowMessage(Tr("Error copying \"%1\" to \"%2\". Upgrade canceled.")
                            .arg(iFilename, target.isEmpty() ? iFilename + QStringLiteral(".?") : target));
            return false;
        }
        ShowMessage(Tr("Database file backup saved to \"%1\".").arg(target));
    }
    // Asks its own question and opens its own connection; the one used for the copy was released
    // at the end of the try. If the user declines now, the copy stays.
    return Upgrade();
}

bool TDBSchemaSetup::RunMaintenanceTask(const std::function<void(ISQLConnection&)>& iTask)
{
    if (!Confirm(Tr("Perform maintenance task? This may take a few minutes."), true))
        return false;
    // Paused only after the confirmation, so a declined task never touches the freeze detection.
    if (fCallbacks.PauseFreezeDetection)
        fCallbacks.PauseFreezeDetection(true);
    // Whatever iTask throws, the detection is resumed before the exception goes on. Both ways out
    // need the resume, or it would stay paused after the task. The connection lives inside the try
    // and is released before that.
    try {
        const TRef<ISQLConnection> connection = Connect();
        iTask(*connection);
    } catch (...) {
        if (fCallbacks.PauseFreezeDetection)
            fCallbacks.PauseFreezeDetection(false);
        throw;
    }
    if (fCallbacks.PauseFreezeDetection)
        fCallbacks.PauseFreezeDetection(false);
    ShowMessage(Tr("Task completed."));
    return true;
}

bool TDBSchemaSetup::CheckIndices()
{
    return RunMaintenanceTask([this](ISQLConnection& iConnection) {
        // Failures are ignored and not collected, since an index that exists already makes its
        // statement fail.
        RunSQLScript(iConnection, QStringLiteral("sql_indices_") + Suffix(), true);
    });
}

void TDBSchemaSetup::CheckMaintenanceAge(int iMaxAgeDays)
{
    // Both limits are allowed. The delete tasks call this before they ask, so a bad age raises
    // without a question; a negative one would put the cutoff in the future.
    if (iMaxAgeDays < 0 || iMaxAgeDays > cMaxMaintenanceAgeDays)
        throw EArgumentOutOfRangeException(
            QStringLiteral("The maximum age must be 0 to %1 days").arg(cMaxMaintenanceAgeDays));
}

bool TDBSchemaSetup::DeleteOldPlaylists(int iMaxAgeDays)
{
    CheckMaintenanceAge(iMaxAgeDays);
    return RunMaintenanceTask([iMaxAgeDays](ISQLConnection& iConnection) {
        const TRef<ISQLPreparedStatement> remove =
            iConnection.PrepareStatement(QStringLiteral("DELETE FROM playlist WHERE slot<:date"));
        // On 10 March an age of 7 gives 3 March, midnight: a slot at 23:59 on 2 March goes, one at
        // 0:00 on 3 March stays. Age 0 removes everything before today. The date is taken when the
        // task runs, after the confirmation.
        remove->SetDateByName(QStringLiteral("date"), TDateTime::FromDate(QDate::currentDate().addDays(-iMaxAgeDays)));
        remove->ExecuteUpdatePrepared();
    });
}

bool TDBSchemaSetup::CleanUpHistory(int iMaxAgeDays)
{
    CheckMaintenanceAge(iMaxAgeDays);
    return RunMaintenanceTask([iMaxAgeDays](ISQLConnection& iConnection) {
        const TRef<ISQLPreparedStatement> remove =
            iConnection.PrepareStatement(QStringLiteral("DELETE FROM playlistlog WHERE starttime<:date"));
        // The same cutoff as for the playlists, applied to the start time of the log rows.
        remove->SetDateByName(QStringLiteral("date"), TDateTime::FromDate(QDate::currentDate().addDays(-iMaxAgeDays)));
        remove->ExecuteUpdatePrepared();
    });
}

bool TDBSchemaSetup::DeletePlaylistItemIcons()
{
    return RunMaintenanceTask([](ISQLConnection& iConnection) {
        // There is no condition: all rows of the table go, whatever their age.
        iConnection.PrepareStatement(QStringLiteral("DELETE FROM item_icons"))->ExecuteUpdatePrepared();
    });
}

bool TDBSchemaSetup::CompactDatabase()
{
    // Checked before the question, so other servers raise at once. SQLite refuses VACUUM inside a
    // transaction, so the task must not be wrapped in one.
    if (fServerType != stSQLite)
        throw EMessage(Tr("Only a local database file can be compacted."));
    return RunMaintenanceTask(
        [](ISQLConnection& iConnection) { iConnection.PrepareStatement(QStringLiteral("VACUUM"))->ExecuteUpdatePrepared(); });
}

void TDBSchemaSetup::SetupFullText()
{
    // stOldPG gets the message as well, although it shares the "pg" scripts elsewhere.
    if (fServerType != stPG) {
        ShowMessage(Tr("Native SQL full text search is not supported for this server type."));
        return;
    }
    const TRef<ISQLConnection> connection = Connect();
    // The script is its own transaction; a failure leaves it open.
    RollBackOnFailure(*connection, [&] { RunSQLScript(*connection, QStringLiteral("sql_fts_pg"), false); });
    ShowMessage(Tr("Setup completed successfully."));
}

bool TDBSchemaSetup::ChangeAdminPassword()
{
    if (!fCallbacks.AskAdminPasswords)
        return false;
    // Checked once outside the loop, because asking for the passwords again could not cure it.
    if (!fSimpleAuthManagerFactory)
        throw EMessage(QStringLiteral("The database login is not available"));
    for (;;) {
        // New strings for each round, so the dialog never starts with the passwords of a refused
        // try.
        QString oldPassword;
        QString newPassword;
        if (!fCallbacks.AskAdminPasswords(oldPassword, newPassword))
            return false;
        try {
            // Each try uses a new connection. Connecting is inside the try block, so a failed
            // connection shows its message and asks again, just like a wrong password.
            const TRef<IDBSimpleAuthManager> manager = fSimpleAuthManagerFactory(Connect());
            if (!manager)
                throw EMessage(QStringLiteral("The database login is not available"));
            manager->ChangeAdminPassword(oldPassword, newPassword);
        } catch (const Exception& e) {
            ShowMessage(e.Message());
            continue;
        }
        ShowMessage(Tr("Password changed successfully."));
        return true;
    }
}
