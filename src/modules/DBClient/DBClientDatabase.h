#pragma once

// TDBClientDatabase: a library database reached through the program's
// database server (modules/DBServer), one entry of the instance's database
// list ("DBClient"). Everything above the back end is the shared access
// layer; requests travel as HTTP calls under "/api/v1" of the server. The
// storages of its accesses are "dbserver:" names, which the connection
// resolves into URLs of the quality mapped to each audio purpose.
//
// Credentials never go into URLs: the server URL is scheme, host, port and
// path alone; the back end and the uploads send an "Authorization" header,
// and each access registers its credentials for the server with the HTTP
// client while it lives, so resolved URLs stored in items, playlists and
// logs hold no secret.

#include "DB/BaseDBConnection.h"
#include "DB/DBClientDatabaseIntf.h"
#include "DB/DBServerTypes.h"

#include <QString>

// Tokens from the server's "/auth/token".
class TDBClientAuthClient : public TInstanceObject, public virtual IDBAuthClient
{
    KV_CLASS(TDBClientAuthClient, TInstanceObject)

public:
    TDBClientAuthClient(IInstanceData* iInstance, QString iBaseURL);

    // HTTP errors (400, 403) pass as the HTTP client's exceptions.
    void RequestToken(const QString& iUser, const QString& iPassword, QString& oToken,
                      QString& oRefreshToken) override;

protected:
    ~TDBClientAuthClient() override = default;

private:
    const QString fBaseURL;
};

class TDBClientDatabase : public TBaseDBConnection, public virtual IDBClientDatabase
{
    KV_CLASS(TDBClientDatabase, TBaseDBConnection)

public:
    explicit TDBClientDatabase(IInstanceData* iInstance);

    QString GetHost() const override;
    void SetHost(const QString& iValue) override;
    qint32 GetPort() const override;
    void SetPort(qint32 iValue) override;
    QString GetPath() const override;
    void SetPath(const QString& iValue) override;
    bool GetUseSSL() const override;
    void SetUseSSL(bool iValue) override;
    TAudioQualityMapping GetAudioQualityMapping() const override;
    void SetAudioQualityMapping(const TAudioQualityMapping& iValue) override;
    bool ResolveDBUrl(const QString& iURL, TAudioPurpose iPurpose, QString& oURL, bool iAbsolute) override;
    // Through the current access: "Not connected" without one.
    bool GetFileDate(const QString& iURL, TDateTime& oDate) override;

    // Scheme, host, port and path; no credentials.
    QString GetServerURL() const;

    TRef<IDBAuthClient> CreateAuthClient() override;
    TRef<IDBAccess> CreateAccessWithAuthentication(const TDBAuthData& iAuthData, bool iPersistentBackend) override;

protected:
    ~TDBClientDatabase() override = default;

    // "AudioQuality" + the purpose's key per purpose (an unknown or missing
    // key reads as "Default"); "Host" and "Port".
    TRef<IConfigValues> DoGetConfig() const override;
    void DoSetConfig(const IConfigValues* iConfig) override;

private:
    QString fHost;
    qint32 fPort = 8840;
    QString fPath;
    bool fUseSSL = false;
    TAudioQualityMapping fQualityMapping;
};
