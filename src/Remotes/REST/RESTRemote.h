#pragma once

// TRESTRemote: access to the running instance over HTTP, HTTPS and
// WebSocket. When turned on it runs a TSimpleAuthRESTServer and routes each
// request stage to its REST plug-ins: the unauthenticated stages to all of
// them, the authenticated stages only to those the signed-in user's
// permissions name by class ID. Users, passwords and tokens live in an
// authentication database (by default "auth.db" in the configuration
// folder).

#include "Remotes/Core/BaseRemote.h"
#include "Remotes/Network/NetworkCommandPolicy.h"
#include "Remotes/REST/RESTPlugin.h"
#include "Remotes/REST/SimpleRESTServer.h"

#include <QStringList>

#include <memory>

class ISQLConnection;

// What the authentication manager's permission set of a REST user holds:
// the plug-in class IDs the user may use.
class IRESTPermissions : public virtual IInterface
{
    KV_INTERFACE_ID("{70E5B338-8287-4DFD-B185-FA9EF127DC12}")
public:
    // A copy.
    virtual QStringList GetPlugins() const = 0;
    // Replaces the IDs.
    virtual void SetPlugins(const QStringList& iPlugins) = 0;

protected:
    ~IRESTPermissions() override = default;
};

// The plug-in class IDs a REST user may use ("FileServer" for the file server).
class TRESTPermissions final : public TRefCounted, public ISimpleAuthPermissions, public virtual IRESTPermissions
{
public:
    TRESTPermissions() = default;
    explicit TRESTPermissions(QStringList iPlugins);

    QStringList GetPlugins() const override { return fPlugins; }
    void SetPlugins(const QStringList& iPlugins) override { fPlugins = iPlugins; }
    bool Allows(const QString& iClassID) const { return fPlugins.contains(iClassID, Qt::CaseInsensitive); }

    QString GetSummary() const override { return fPlugins.join(QStringLiteral(", ")); }
    QString AsString() const override { return fPlugins.join(u','); }
    void FromString(const QString& iText) override;
    TRef<ISimpleAuthPermissions> Clone() const override;
    TRef<ISimpleAuthPermissions> Union(const ISimpleAuthPermissions& iOther) const override;
    TRef<ISimpleAuthPermissions> Intersect(const ISimpleAuthPermissions& iOther) const override;

protected:
    ~TRESTPermissions() override = default;

private:
    QStringList fPlugins;
};

// Serves files under a folder for paths below a prefix. Paths are resolved
// to real paths (symbolic links included) and must stay under the folder.
class TFileServerRESTPlugin final : public TBaseRESTPlugin
{
public:
    TFileServerRESTPlugin(bool iUnauthenticated, const QString& iDocumentRoot, const QString& iPrefix);

    QString GetObjectClassID() const override { return QStringLiteral("FileServer"); }
    void HandleRequestRawUnauthenticated(const TRawRESTRequest& iRequest, TRawRESTResponse& oResponse) override;
    void HandleRequestRaw(const TRawRESTRequest& iRequest, TRawRESTResponse& oResponse) override;

    // The file the document names, or empty when it is not served.
    QString ResolveFile(const QString& iDocument) const;

protected:
    ~TFileServerRESTPlugin() override = default;

private:
    void Serve(const TRawRESTRequest& iRequest, TRawRESTResponse& oResponse) const;

    bool fUnauthenticated;
    QString fDocumentRoot; // canonical, empty when the folder does not exist
    QString fPrefix;
};

class TRESTRemote : public TBaseRemote, public TNetworkCommandPolicy, public virtual IRESTRemote
{
    KV_CLASS(TRESTRemote, TBaseRemote)

public:
    explicit TRESTRemote(IInstanceData* iInstance);

    void ExecuteRESTCommand(const QString& iCommand) override;
    void WSBroadcastText(const QString& iDocument, const QString& iData) override;
    void WSBroadcastExceptText(const QString& iDocument, quint32 iConnection, const QString& iData) override;
    void WSSendText(const QString& iDocument, quint32 iConnection, const QString& iData) override;
    void WSCloseConnection(const QString& iDocument, quint32 iConnection) override;
    void WSBroadcastJSON(const QString& iDocument, const IPersistentStorage& iData);
    void WSSendJSON(const QString& iDocument, quint32 iConnection, const IPersistentStorage& iData);

    QString GetAuthDatabase() const;
    void SetAuthDatabase(const QString& iValue);

    // The local authentication database for an empty ID.
    static TRef<ISQLConnection> GetAuthSQLConnection(IInstanceData* iInstance, const QString& iDatabaseID);

    quint16 ListeningPort() const;
    quint16 ListeningSSLPort() const;
    // The server's open connections and those waiting for a request.
    int ConnectionCount() const;
    int IdleConnectionCount() const;

    // A plug-in of the owner, asked after those of the factory from the
    // next turning on. Call it while the remote is off.
    void AddPlugin(const TRef<IRESTPlugin>& iPlugin);

protected:
    ~TRESTRemote() override;

    void DoTurnOn() override;
    void DoTurnOff() override;

    QString fServerMode = QStringLiteral("HTTP");
    qint32 fPort = 9300;
    qint32 fSSLPort = 9301;
    QString fSSLCertificateFile;
    QString fSSLKeyFile;
    QString fSSLRootCertificateFile;
    QString fAuthDatabase;
    bool fFileServerEnabled = false;
    bool fFileServerUnauthenticated = false;
    QString fFileServerPrefix;
    QString fFileServerDocumentRoot;
    QString fBindIP;
    QString fAllowedOrigins;

private:
    TSimpleRESTHandlers MakeHandlers();
    QList<TRef<IRESTPlugin>> PermittedPlugins(const TSimpleRESTRequestContext& iContext) const;
    TRef<IPersistentStorage> DispatchJSON(const QList<TRef<IRESTPlugin>>& iPlugins, const TSimpleRESTRequestContext& iContext,
                                          const TRef<IPersistentStorage>& iUpload, bool iAuthenticated);
    void DispatchRaw(const QList<TRef<IRESTPlugin>>& iPlugins, const TSimpleRESTRequestContext& iContext,
                     TRawRESTResponse& oResponse, bool iAuthenticated);
    void DispatchWS(int iMessage, const QString& iDocument, const TRESTWSConnectionInfo& iConnection,
                    const QString* iText);

    // Read by the server's threads without a lock: changed only while the
    // server is stopped.
    QList<TRef<IRESTPlugin>> fPlugins;
    QList<TRef<IRESTPlugin>> fOwnerPlugins;
    std::shared_ptr<TSimpleAuthManager> fAuthManager;
    std::unique_ptr<TSimpleAuthRESTServer> fServer;
};

