#pragma once

// TBaseSQLDBAccess: the access facade of a library database reached with
// SQL (a local SQLite file or a database server). Every new back end and
// CreateSQLConnection opens a connection of its own; openings on one
// connection string wait for each other (a process-wide lock per string),
// while different databases open in parallel. A back end is made only for
// a database of the schema version this program needs (24 too in
// compatibility mode); anything else fails before a request is served.
//
// Without a persistent back end (and without a pool from the settings) an
// access on SQLite or PostgreSQL keeps the back ends its requests let go of in a pool of its own
// (cIdleBackends of them, each for cIdleBackendMs) and lends one to the
// next request: opening a connection, with its thread, the engine's
// schema and the temporary tables, costs far more than the request. A
// lent back end logs in again with the access's credentials first, so a
// refused or changed user counts from the next request on, as with a new
// back end; only one caller at a time holds it.
//
// Uploads write into the storage folders of this computer. Every check
// comes before anything is written: the names, the storage, a local
// location, and a target that stays inside the storage's folder both as
// written ("..") and once symbolic links are resolved. The file is written
// under a temporary name and renamed when complete, so a failed copy never
// leaves a cut file under an item's name; the library changes only after
// the file is in place.
//
// The connection string holds credentials: it is never logged, shown or
// put in a message.

#include "DB/DBAccess.h"
#include "DB/SQL/SQLConnection.h"
#include "DB/Backend/SQLDBBackend.h"

#include <QString>

#include <memory>

class ISQLDBAccess : public virtual IDBAccess
{
    KV_INTERFACE_ID("{71409E2B-ACD5-433B-A1B9-293D0C4CBFF6}")
public:
    // A new connection of its own, lock wait on.
    virtual TRef<ISQLConnection> CreateSQLConnection() = 0;

protected:
    ~ISQLDBAccess() override = default;
};

class TBaseSQLDBAccess : public TDBAccess, public virtual ISQLDBAccess
{
    KV_CLASS(TBaseSQLDBAccess, TDBAccess)

public:
    static constexpr int cIdleBackends = 4;
    static constexpr qint64 cIdleBackendMs = 30000;

    // Only stores; Create makes a usable access.
    TBaseSQLDBAccess(IInstanceData* iInstance, bool iPersistentBackend, const TSQLDBBackendSettings& iSettings,
                     const QString& iConnectionString, const TDBAccessConfig& iConfig);

    // An access that has made its first back end and read the configuration;
    // raises what that raised (the schema version messages among them).
    static TRef<TBaseSQLDBAccess> Create(IInstanceData* iInstance, bool iPersistentBackend,
                                         const TSQLDBBackendSettings& iSettings, const QString& iConnectionString,
                                         const TDBAccessConfig& iConfig);

    TRef<ISQLConnection> CreateSQLConnection() override;
    // Checks the schema version, then a new SQL back end logged in with the
    // settings' credentials.
    TRef<IDBBackend> CreateBackend() override;
    // Straight from the items table, by file name; "/" becomes "\".
    TDBStorageFileArray GetStorageFiles(const QString& iStorageID) override;
    TRef<IFilePlaylistItem> UploadFileFromStream(QIODevice& iStream, qint64 iLength, IPlaylistItem* iItem,
                                                 const QString& iStorageID, const QString& iFilename,
                                                 const QString& iFolder, const QString& iReplaceID,
                                                 TDBOverwritePolicy iPolicy,
                                                 IProgressIndicator* iProgressIndicator) override;

    // The schema check of CreateBackend: raises EMessage with the user's
    // text when iFound is not acceptable.
    static void CheckSchemaVersion(int iFound, bool iCompatibilityMode);
    // The first free "name (n).ext" beside iPath.
    static QString NumberedFilename(const QString& iPath);

protected:
    ~TBaseSQLDBAccess() override;

    // Opens one connection (the lock of the string is held); the engine's
    // errors pass through.
    virtual TRef<ISQLConnection> DoOpenSQLConnection(const QString& iConnectionString);
    // The back end on a connection whose schema passed the check.
    virtual TRef<IDBBackend> DoCreateSQLBackend(TRef<ISQLConnection> iConnection);
    const TSQLDBBackendSettings& Settings() const { return fSettings; }

private:
    // The checked local path of the upload target, nothing written yet.
    QString CheckedUploadTarget(const QString& iStorageID, const QString& iFilename, QString& oLocation);

    TSQLDBBackendSettings fSettings;
    QString fConnectionString;
    // The access's own idle back ends (see the top); null when the settings
    // bring a pool or the back end is persistent.
    std::shared_ptr<TSQLDBBackendPool> fIdleBackends;
};
