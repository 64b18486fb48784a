#pragma once

// The library connections that speak SQL to the database themselves: a
// local SQLite file (TLocalSQLDBConnection, "DBLocalSQL") and a PostgreSQL,
// MySQL/MariaDB or SQL Server database (TNetworkSQLDBConnection,
// "DBNetworkSQL"). They hold the settings, build the connection string,
// open SQL connections and create the SQL access facade.
//
// Every value goes into the connection string between double quotes, a
// quote inside doubled, so no setting can end its pair or add another. The
// string holds the password: it is never logged or put in a message. The
// network password is stored as a password field.
//
// ExecuteSQL runs a statement as it is given: it serves the database
// management windows of this computer, never a request or a remote control.

#include "DB/BaseDBConnection.h"
#include "DB/SQL/SQLConnection.h"
#include "DB/Backend/SQLDBBackend.h"

#include <QString>

#include <memory>

class ISQLDBConnection : public virtual IInterface
{
    KV_INTERFACE_ID("{EE6BB5E8-9A81-4F7E-8453-4A4F6F9B52D3}")
public:
    // A new connection on this configuration.
    virtual TRef<ISQLConnection> CreateSQLConnection() = 0;
    virtual TDBFTSMode GetFTSMode() const = 0;
    virtual void SetFTSMode(TDBFTSMode iValue) = 0;

protected:
    ~ISQLDBConnection() override = default;
};

class ILocalSQLDBConnection : public virtual ISQLDBConnection
{
    KV_INTERFACE_ID("{2393E23B-A05A-452E-BC04-0E87492EC41E}")
public:
    virtual QString GetFilename() const = 0;
    virtual void SetFilename(const QString& iValue) = 0;
    // Empty, "OFF", "NORMAL" or "FULL".
    virtual QString GetSynchronousMode() const = 0;
    virtual void SetSynchronousMode(const QString& iValue) = 0;

protected:
    ~ILocalSQLDBConnection() override = default;
};

class INetworkSQLDBConnection : public virtual ISQLDBConnection
{
    KV_INTERFACE_ID("{4E49ADFB-2D9C-47A5-9ED5-E4BF4C8883B4}")
public:
    virtual TDBSQLServerType GetServerType() const = 0;
    virtual void SetServerType(TDBSQLServerType iValue) = 0;
    virtual QString GetHost() const = 0;
    virtual void SetHost(const QString& iValue) = 0;
    virtual QString GetPort() const = 0;
    virtual void SetPort(const QString& iValue) = 0;
    virtual QString GetDatabase() const = 0;
    virtual void SetDatabase(const QString& iValue) = 0;
    virtual QString GetUser() const = 0;
    virtual void SetUser(const QString& iValue) = 0;
    virtual QString GetPassword() const = 0;
    virtual void SetPassword(const QString& iValue) = 0;

protected:
    ~INetworkSQLDBConnection() override = default;
};

// Tokens from the database's own user tables.
class TBaseSQLDBAuthClient : public TInstanceObject, public virtual IDBAuthClient
{
    KV_CLASS(TBaseSQLDBAuthClient, TInstanceObject)

public:
    TBaseSQLDBAuthClient(IInstanceData* iInstance, TRef<ISQLConnection> iConnection);

    void RequestToken(const QString& iUser, const QString& iPassword, QString& oToken,
                      QString& oRefreshToken) override;

protected:
    ~TBaseSQLDBAuthClient() override = default;

private:
    TRef<ISQLConnection> fSQLConnection;
};

class TBaseSQLDBConnection : public TBaseDBConnection, public virtual ISQLDBConnection
{
    KV_CLASS(TBaseSQLDBConnection, TBaseDBConnection)

public:
    // Logs in as "admin" with the deployment's default administrator password.
    explicit TBaseSQLDBConnection(IInstanceData* iInstance);

    TRef<ISQLConnection> CreateSQLConnection() override;
    TDBFTSMode GetFTSMode() const override;
    void SetFTSMode(TDBFTSMode iValue) override;
    QString GetExtraConnectionOptions() const;
    void SetExtraConnectionOptions(const QString& iValue);

    TRef<IDBAuthClient> CreateAuthClient() override;
    TRef<IDBAccess> CreateAccessWithAuthentication(const TDBAuthData& iAuthData, bool iPersistentBackend) override;
    virtual TDBSQLServerType GetSQLServerType() const = 0;
    // Raises when the configuration cannot make one.
    virtual QString BuildConnectionString() const = 0;
    TSQLDBBackendSettings GetBackendSettings(const TDBAuthData& iAuthData) const;
    // The pool the back ends of this connection's accesses come from from
    // now on (the database server's); null: each access makes its own.
    void SetBackendPool(std::shared_ptr<TSQLDBBackendPool> iPool);

    // The value as the connection string writes it: between double quotes,
    // a quote inside doubled.
    static QString QuotedValue(const QString& iValue);

protected:
    ~TBaseSQLDBConnection() override = default;

    void AfterConstruction() override;
    // A new connection runs the statement as an update, outside any
    // explicit transaction.
    void DoExecuteSQL(const QString& iSQL) override;

    QString fExtraConnectionOptions;
    TDBFTSMode fFTSMode = ftsmFast;

private:
    std::shared_ptr<TSQLDBBackendPool> fBackendPool;
};

class TLocalSQLDBConnection : public TBaseSQLDBConnection, public virtual ILocalSQLDBConnection
{
    KV_CLASS(TLocalSQLDBConnection, TBaseSQLDBConnection)

public:
    using TBaseSQLDBConnection::TBaseSQLDBConnection;

    QString GetFilename() const override;
    void SetFilename(const QString& iValue) override;
    QString GetSynchronousMode() const override;
    void SetSynchronousMode(const QString& iValue) override;

    TDBSQLServerType GetSQLServerType() const override { return stSQLite; }
    // "File not found." for a missing file; the Unicode conversion message
    // for an extension other than ".kvdb" (any case).
    QString BuildConnectionString() const override;

    static QString GetConnectionString(const QString& iFilename, const QString& iSynchronousMode,
                                       const QString& iExtraOptions);
    // Without the checks, so a missing file is created; lock wait on.
    static TRef<ISQLConnection> CreateConnection(const QString& iFilename, const QString& iSynchronousMode,
                                                 const QString& iExtraOptions);

protected:
    ~TLocalSQLDBConnection() override = default;

    // "Filename" in the "$DATAFOLDER\" form; "Synchronous" only when set.
    TRef<IConfigValues> DoGetConfig() const override;
    void DoSetConfig(const IConfigValues* iConfig) override;

private:
    QString fFilename;
    QString fSynchronousMode;
};

class TNetworkSQLDBConnection : public TBaseSQLDBConnection, public virtual INetworkSQLDBConnection
{
    KV_CLASS(TNetworkSQLDBConnection, TBaseSQLDBConnection)

public:
    using TBaseSQLDBConnection::TBaseSQLDBConnection;

    TDBSQLServerType GetServerType() const override;
    void SetServerType(TDBSQLServerType iValue) override;
    QString GetHost() const override;
    void SetHost(const QString& iValue) override;
    QString GetPort() const override;
    void SetPort(const QString& iValue) override;
    QString GetDatabase() const override;
    void SetDatabase(const QString& iValue) override;
    QString GetUser() const override;
    void SetUser(const QString& iValue) override;
    QString GetPassword() const override;
    void SetPassword(const QString& iValue) override;

    TDBSQLServerType GetSQLServerType() const override { return GetServerType(); }
    QString BuildConnectionString() const override;

    // The port is trimmed of blanks; SQLite gives an empty string.
    static QString GetConnectionString(TDBSQLServerType iServerType, const QString& iHost, const QString& iPort,
                                       const QString& iDatabase, const QString& iUser, const QString& iPassword,
                                       const QString& iExtraOptions);
    static TRef<ISQLConnection> CreateConnection(TDBSQLServerType iServerType, const QString& iHost,
                                                 const QString& iPort, const QString& iDatabase, const QString& iUser,
                                                 const QString& iPassword, const QString& iExtraOptions);

protected:
    ~TNetworkSQLDBConnection() override = default;

private:
    TDBSQLServerType fServerType = stPG;
    QString fHost;
    QString fPort;
    QString fDatabase;
    QString fUser;
    QString fPassword;
};
