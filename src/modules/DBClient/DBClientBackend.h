#pragma once

// TDBClientBackend: the back end of a database server's client. Each
// database request becomes one HTTP call under the server's API URL with
// the caller's credentials in the "Authorization" header (Basic, or Bearer
// for a token), never in the URL; the JSON reply comes back as a value
// tree and an error status as EDBBackendException with that status. The
// capabilities are read when the back end is made, the permissions once on
// first use.

#include "DB/Backend/BaseDBBackend.h"
#include "DB/DBTypes.h"

#include <QByteArray>
#include <QString>

class TDBClientBackend : public TBaseDBBackend
{
    KV_CLASS(TDBClientBackend, TBaseDBBackend)

public:
    // Only stores; Create makes a usable back end.
    TDBClientBackend(IInstanceData* iInstance, const TDBAuthData& iAuthData, QString iAPIURL);

    // Raises "Unsupported auth method", or what reading the capabilities raises.
    static TRef<TDBClientBackend> Create(IInstanceData* iInstance, const TDBAuthData& iAuthData,
                                         const QString& iAPIURL);

    // A clone of the permissions the server gives the user.
    TRef<IDBPermissions> GetPermissions() override;

    // The "Authorization" header value of the credentials; raises
    // "Unsupported auth method" for another method.
    static QByteArray AuthorizationValue(const TDBAuthData& iAuthData);

protected:
    ~TDBClientBackend() override = default;

    TRef<IPersistentStorage> DoProcessRequest(const TDBRequest& iRequest,
                                              IProgressIndicator* iProgressIndicator) override;

private:
    const QString fAPIURL;
    const QByteArray fAuthorization;
    TRef<IDBPermissions> fPermissions;
};
