#pragma once

// The setup actions of a library database, as the SQL connection settings
// pages start them: initial setup, schema check and upgrade (with a copy of
// a local file first), index check, full-text setup, maintenance tasks and
// the change of the built-in administrator's password. Each action opens
// its own connection from the values being edited (the connection factory)
// and drops it at the end; questions, messages, the current-version label
// and the password dialog go through the callbacks. Failures raise: the
// page shows them. All of it runs on the GUI thread, as the page does.

#include "DB/DBLegacyTemplateIntf.h"
#include "DB/Auth/DBSimpleAuthManagerIntf.h"
#include "DB/DBTypes.h"
#include "Foundation/Interface.h"

#include <QString>

#include <functional>

class ISQLConnection;

struct TDBSetupCallbacks
{
    // A question with Yes and No; true for Yes. Unset: every question is
    // answered with its default.
    std::function<bool(const QString& iQuestion, bool iYesIsDefault)> Confirm;
    // An information message ("Setup completed successfully.").
    std::function<void(const QString& iMessage)> ShowMessage;
    // The "Current version:" label: "?" while reading, then the version
    // (after each upgrade step, shown at once).
    std::function<void(const QString& iText)> ShowCurrentVersion;
    // Whether "Upgrade" is enabled.
    std::function<void(bool iEnabled)> EnableUpgrade;
    // The change-password dialog; false for Cancel.
    std::function<bool(QString& oOldPassword, QString& oNewPassword)> AskAdminPasswords;
    // Pauses (true) and resumes (false) the freeze detection around a
    // maintenance task.
    std::function<void(bool iPaused)> PauseFreezeDetection;
};

// Maximum age of the delete tasks, in days.
inline constexpr int cMaxMaintenanceAgeDays = 100000;
inline constexpr int cDefaultMaintenanceAgeDays = 180;

class TDBSchemaSetup
{
public:
    using TConnectionFactory = std::function<TRef<ISQLConnection>()>;

    TDBSchemaSetup(TDBSQLServerType iServerType, TConnectionFactory iCreateConnection, TDBSetupCallbacks iCallbacks);

    // Turns the templates of schemas before 17 into XML; without one, an
    // upgrade from 16 that meets a template fails that step.
    void SetLegacyTemplateLoader(TRef<IDBLegacyTemplateLoader> iLoader);
    // The database's own authentication manager (TDBSimpleAuthManager) unless set.
    void SetSimpleAuthManagerFactory(TDBSimpleAuthManagerFactory iFactory);

    // Creates the tables (errors raising), the indices and the first
    // station (errors ignored), then the config rows "dbid" and
    // "schemaversion"; returns the new database ID and reports
    // "Setup completed successfully.". What was created stays on failure.
    QString PerformInitialSetup();

    // Reads the schema version, shows it and what it means, enables
    // "Upgrade" only below the current version; returns the version.
    int CheckSchema();

    // After confirmation, upgrades step by step to the current version,
    // each step in one transaction with its version row (rolled back on
    // SQLite and PostgreSQL when it fails; MySQL commits each DDL statement
    // at once, so the confirmation asks for a dump there). A failing step
    // raises "Error upgrading to version %d: %s"; the steps before stay.
    // False when not confirmed.
    bool Upgrade();

    // The local page's upgrade: offers a copy of iFilename (the open
    // database file) to iFilename + "." + its current version first, made
    // with VACUUM INTO (a consistent copy, write-ahead log included) and
    // never over an existing file. A failed copy shows its message and
    // upgrades nothing (false).
    bool UpgradeLocalDatabase(const QString& iFilename);

    // Maintenance tasks: false when the confirmation is declined, otherwise
    // "Task completed.". Ages are whole days before today's midnight,
    // 0 to cMaxMaintenanceAgeDays.
    bool CheckIndices();
    bool DeleteOldPlaylists(int iMaxAgeDays);
    bool CleanUpHistory(int iMaxAgeDays);
    bool DeletePlaylistItemIcons();
    // VACUUM; local (SQLite) databases only.
    bool CompactDatabase();

    // PostgreSQL's full-text objects; other server types only get the
    // message that they are not supported.
    void SetupFullText();

    // Shows the password dialog until the change succeeds or is cancelled;
    // a refused change shows its message and asks again. True when changed.
    bool ChangeAdminPassword();

    // The question asked before an upgrade on this server type.
    QString UpgradeQuestion() const;

private:
    TRef<ISQLConnection> Connect() const;
    bool Confirm(const QString& iQuestion, bool iYesIsDefault) const;
    void ShowMessage(const QString& iMessage) const;
    void ShowCurrentVersion(const QString& iText) const;
    void EnableUpgrade(bool iEnabled) const;
    QString Suffix() const;
    // Asks the maintenance question and runs iTask with freeze detection paused.
    bool RunMaintenanceTask(const std::function<void(ISQLConnection&)>& iTask);
    // Raises EArgumentOutOfRangeException outside 0 to cMaxMaintenanceAgeDays.
    static void CheckMaintenanceAge(int iMaxAgeDays);
    // One step from iVersion - 1 to iVersion inside its transaction.
    void UpgradeStep(ISQLConnection& iConnection, int iVersion);

    const TDBSQLServerType fServerType;
    const TConnectionFactory fCreateConnection;
    const TDBSetupCallbacks fCallbacks;
    TRef<IDBLegacyTemplateLoader> fLegacyTemplateLoader;
    TDBSimpleAuthManagerFactory fSimpleAuthManagerFactory;
};
