#include "Remotes/REST/RESTRemote.h"

#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "DB/DatabaseIntf.h"
#include "Remotes/REST/CoreRESTPlugins.h"
#include "Remotes/Network/NetworkServerHost.h"
#include "SimpleTCPClient/TCPConnection.h"
#include "logging/SystemLogIntf.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

// ---- TRESTPermissions ----

TRESTPermissions::TRESTPermissions(QStringList iPlugins)
    : fPlugins(std::move(iPlugins))
{
}

void TRESTPermissions::FromString(const QString& iText)
{
    fPlugins.clear();
    for (const QString& id : iText.split(u',', Qt::SkipEmptyParts))
        if (!id.trimmed().isEmpty())
            fPlugins.append(id.trimmed());
}

TRef<ISimpleAuthPermissions> TRESTPermissions::Clone() const { return MakeRef<TRESTPermissions>(fPlugins); }

namespace {

QStringList RESTPluginsOf(const ISimpleAuthPermissions& iOther)
{
    const auto* other = dynamic_cast<const IRESTPermissions*>(&iOther);
    if (!other)
        throw EIntfCastError(QStringLiteral("Not a REST permission set"));
    return other->GetPlugins();
}

} // namespace

TRef<ISimpleAuthPermissions> TRESTPermissions::Union(const ISimpleAuthPermissions& iOther) const
{
    QStringList plugins = fPlugins;
    for (const QString& id : RESTPluginsOf(iOther))
        if (!plugins.contains(id, Qt::CaseInsensitive))
            plugins.append(id);
    return MakeRef<TRESTPermissions>(plugins);
}

TRef<ISimpleAuthPermissions> TRESTPermissions::Intersect(const ISimpleAuthPermissions& iOther) const
{
    const QStringList other = RESTPluginsOf(iOther);
    QStringList plugins;
    for (const QString& id : fPlugins)
        if (other.contains(id, Qt::CaseInsensitive))
            plugins.append(id);
    return MakeRef<TRESTPermissions>(plugins);
}

// ---- TFileServerRESTPlugin ----

TFileServerRESTPlugin::TFileServerRESTPlugin(bool iUnauthenticated, const QString& iDocumentRoot,
                                             const QString& iPrefix)
    : fUnauthenticated(iUnauthenticated)
    , fDocumentRoot(QFileInfo(iDocumentRoot).canonicalFilePath())
    , fPrefix(iPrefix)
{
}

QString TFileServerRESTPlugin::ResolveFile(const QString& iDocument) const
{
    if (fDocumentRoot.isEmpty() || !iDocument.startsWith(fPrefix))
        return {};
    QString rest = iDocument.mid(fPrefix.size());
    if (rest.isEmpty() || rest.endsWith(u'/'))
        rest += QStringLiteral("index.html");
    for (const QString& segment : rest.split(u'/'))
        if (segment == QLatin1String(".."))
            return {};
    // The real path, links resolved, must still lie under the root.
    const QString real = QFileInfo(fDocumentRoot + u'/' + rest).canonicalFilePath();
    if (real.isEmpty() || !real.startsWith(fDocumentRoot + u'/') || !QFileInfo(real).isFile())
        return {};
    return real;
}

void TFileServerRESTPlugin::Serve(const TRawRESTRequest& iRequest, TRawRESTResponse& oResponse) const
{
    const QString file = ResolveFile(iRequest.Document);
    if (file.isEmpty())
        return;
    oResponse.SendFile = true;
    oResponse.Filename = file;
}

void TFileServerRESTPlugin::HandleRequestRawUnauthenticated(const TRawRESTRequest& iRequest,
                                                            TRawRESTResponse& oResponse)
{
    if (fUnauthenticated)
        Serve(iRequest, oResponse);
}

void TFileServerRESTPlugin::HandleRequestRaw(const TRawRESTRequest& iRequest, TRawRESTResponse& oResponse)
{
    if (!fUnauthenticated)
        Serve(iRequest, oResponse);
}

// ---- TRESTRemote ----

KV_DEFINE_CLASS(TRESTRemote, [](TClassInfoBuilder<TRESTRemote>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("REST")));
    b.Attribute(ClassCategoryAttribute(QStringLiteral("Network")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("REST Remote Access")));
    b.Field("fServerMode", &TRESTRemote::fServerMode, PersistentStringAttribute(QStringLiteral("ServerMode"), QStringLiteral("HTTP")));
    b.Field("fPort", &TRESTRemote::fPort, PersistentIntegerAttribute(QStringLiteral("Port"), 9300));
    b.Field("fSSLPort", &TRESTRemote::fSSLPort, PersistentIntegerAttribute(QStringLiteral("SSLPort"), 9301));
    b.Field("fSSLCertificateFile", &TRESTRemote::fSSLCertificateFile,
            PersistentStringAttribute(QStringLiteral("SSLCertificateFile"), QString()));
    b.Field("fSSLKeyFile", &TRESTRemote::fSSLKeyFile, PersistentStringAttribute(QStringLiteral("SSLKeyFile"), QString()));
    b.Field("fSSLRootCertificateFile", &TRESTRemote::fSSLRootCertificateFile,
            PersistentStringAttribute(QStringLiteral("SSLRootCertificateFile"), QString()));
    b.Field("fAuthDatabase", &TRESTRemote::fAuthDatabase,
            PersistentStringAttribute(QStringLiteral("AuthDatabase"), QString()));
    b.Field("fFileServerEnabled", &TRESTRemote::fFileServerEnabled,
            PersistentOnOffAttribute(QStringLiteral("FileServerEnabled"), false));
    b.Field("fFileServerUnauthenticated", &TRESTRemote::fFileServerUnauthenticated,
            PersistentOnOffAttribute(QStringLiteral("FileServerUnauthenticated"), false));
    b.Field("fFileServerPrefix", &TRESTRemote::fFileServerPrefix,
            PersistentStringAttribute(QStringLiteral("FileServerPrefix"), QString()));
    b.Field("fFileServerDocumentRoot", &TRESTRemote::fFileServerDocumentRoot,
            PersistentStringAttribute(QStringLiteral("FileServerDocumentRoot"), QString()));
    b.Field("fBindIP", &TRESTRemote::fBindIP, PersistentStringAttribute(QStringLiteral("BindIP"), QString()));
    b.Field("fAllowedOrigins", &TRESTRemote::fAllowedOrigins,
            PersistentStringAttribute(QStringLiteral("AllowedOrigins"), QString()));
    b.Field("fAllowFileCommands", static_cast<bool TRESTRemote::*>(&TRESTRemote::fAllowFileCommands),
            PersistentOnOffAttribute(QStringLiteral("AllowFileCommands"), false));
    b.Implements<IRemoteCommandPolicy>();
    b.Implements<IRESTRemote>();
})

TRESTRemote::TRESTRemote(IInstanceData* iInstance)
    : TBaseRemote(iInstance)
{
}

TRESTRemote::~TRESTRemote()
{
    if (fServer)
        fServer->Stop();
}

TSimpleRESTHandlers TRESTRemote::MakeHandlers()
{
    TSimpleRESTHandlers handlers;
    handlers.JSONUnauthenticated = [this](const TSimpleRESTRequestContext& iContext, const TRef<IPersistentStorage>& iUpload) {
        return DispatchJSON(fPlugins, iContext, iUpload, false);
    };
    handlers.RawUnauthenticated = [this](const TSimpleRESTRequestContext& iContext, TRawRESTResponse& oResponse) {
        DispatchRaw(fPlugins, iContext, oResponse, false);
    };
    handlers.JSONAuthenticated = [this](const TSimpleRESTRequestContext& iContext, const TRef<IPersistentStorage>& iUpload) {
        return DispatchJSON(PermittedPlugins(iContext), iContext, iUpload, true);
    };
    handlers.RawAuthenticated = [this](const TSimpleRESTRequestContext& iContext, TRawRESTResponse& oResponse) {
        DispatchRaw(PermittedPlugins(iContext), iContext, oResponse, true);
    };
    handlers.WSNewConnection = [this](const QString& iDocument, const TRESTWSConnectionInfo& iConnection, const QString*) {
        DispatchWS(MSG_WEBSOCKETSERVER_NEWCONNECTION, iDocument, iConnection, nullptr);
    };
    handlers.WSConnectionClosed = [this](const QString& iDocument, const TRESTWSConnectionInfo& iConnection,
                                         const QString*) {
        DispatchWS(MSG_WEBSOCKETSERVER_CONNECTIONCLOSED, iDocument, iConnection, nullptr);
    };
    handlers.WSTextData = [this](const QString& iDocument, const TRESTWSConnectionInfo& iConnection,
                                 const QString* iText) {
        DispatchWS(MSG_WEBSOCKETSERVER_TEXTDATA, iDocument, iConnection, iText);
    };
    handlers.LogRefusal = [log = Instance()->GetSystemLog(), caption = GetDefaultCaption()](const QString& iMessage) {
        if (log)
            log->Log(lcWarning, QStringLiteral("%1: %2").arg(caption, iMessage));
    };
    return handlers;
}

QList<TRef<IRESTPlugin>> TRESTRemote::PermittedPlugins(const TSimpleRESTRequestContext& iContext) const
{
    QList<TRef<IRESTPlugin>> result;
    const auto* permissions = dynamic_cast<const TRESTPermissions*>(iContext.AuthInfo.Permissions.Get());
    if (!permissions)
        return result;
    for (const TRef<IRESTPlugin>& plugin : fPlugins)
        if (permissions->Allows(plugin->GetObjectClassID()))
            result.append(plugin);
    return result;
}

TRef<IPersistentStorage> TRESTRemote::DispatchJSON(const QList<TRef<IRESTPlugin>>& iPlugins,
                                                   const TSimpleRESTRequestContext& iContext,
                                                   const TRef<IPersistentStorage>& iUpload, bool iAuthenticated)
{
    TRESTDeferral* deferral = iContext.Deferral;
    const TRESTRequest request{iContext.Method, iContext.Document, iContext.Parameters, iUpload,
                               iContext.BearerAuthenticated, this, deferral};
    // On a queue, the stage goes on with the plug-in that asked for it.
    for (qsizetype i = deferral ? deferral->ResumeAt : 0; i < iPlugins.size(); ++i) {
        TRef<IPersistentStorage> response;
        if (iAuthenticated)
            iPlugins[i]->HandleRequest(request, response);
        else
            iPlugins[i]->HandleRequestUnauthenticated(request, response);
        if (deferral && deferral->Queue) {
            deferral->ResumeAt = int(i);
            return {};
        }
        if (response)
            return response;
    }
    return {};
}

void TRESTRemote::DispatchRaw(const QList<TRef<IRESTPlugin>>& iPlugins, const TSimpleRESTRequestContext& iContext,
                              TRawRESTResponse& oResponse, bool iAuthenticated)
{
    TRESTDeferral* deferral = iContext.Deferral;
    const TRawRESTRequest request{iContext.Method, iContext.Document, iContext.Parameters,
                                  iContext.BearerAuthenticated, this, deferral};
    for (qsizetype i = deferral ? deferral->ResumeAt : 0; i < iPlugins.size(); ++i) {
        TRawRESTResponse response;
        if (iAuthenticated)
            iPlugins[i]->HandleRequestRaw(request, response);
        else
            iPlugins[i]->HandleRequestRawUnauthenticated(request, response);
        if (deferral && deferral->Queue) {
            deferral->ResumeAt = int(i);
            return;
        }
        if (response.Handled || response.Upgrade || response.SendFile) {
            oResponse = response;
            return;
        }
    }
}

void TRESTRemote::DispatchWS(int iMessage, const QString& iDocument, const TRESTWSConnectionInfo& iConnection,
                             const QString* iText)
{
    TRESTWSEvent event{this, iDocument, iConnection, iText ? *iText : QString()};
    for (const TRef<IRESTPlugin>& plugin : fPlugins) {
        if (iMessage == MSG_WEBSOCKETSERVER_NEWCONNECTION)
            plugin->WSNewConnection(event);
        else if (iMessage == MSG_WEBSOCKETSERVER_CONNECTIONCLOSED)
            plugin->WSConnectionClosed(event);
        else
            plugin->WSTextData(event);
    }
    // The remote rides along as the extra data, so scripts can answer on it.
    NotifyObservers(TMessageType(iMessage),
                    TVariantArray{iDocument, iConnection.ID, iConnection.IP, iConnection.Port, iConnection.UserID,
                                  iConnection.UserName, event.Data},
                    TRef<IInterface>(static_cast<IRESTRemote*>(this)));
}

TRef<ISQLConnection> TRESTRemote::GetAuthSQLConnection(IInstanceData* iInstance, const QString& iDatabaseID)
{
    if (iDatabaseID.isEmpty())
        return TSimpleAuthManager::CreateLocalAuthDB(QDir(iInstance->GetConfigFolder()).filePath(QStringLiteral("auth.db")));
    IDatabaseList* databases = iInstance->GetDatabases();
    const TRef<IDatabase> database = databases ? databases->FindByUniqueID(iDatabaseID) : TRef<IDatabase>();
    if (!database)
        throw EMessage(QStringLiteral("Unknown database: %1").arg(iDatabaseID));
    // No database of the list hands out its SQL connection yet.
    throw EMessage(QStringLiteral("Invalid database type: %1").arg(iDatabaseID));
}

void TRESTRemote::DoTurnOn()
{
    TBaseRemote::DoTurnOn();
    SetRunPolicy(fAllowFileCommands, GetDefaultCaption());
    TSimpleRESTServerSettings settings;
    if (fServerMode == QLatin1String("HTTPS"))
        settings.Mode = smHTTPS;
    else if (fServerMode == QLatin1String("Both"))
        settings.Mode = smBoth;
    if (fPort < 0 || fPort > 65535 || fSSLPort < 0 || fSSLPort > 65535)
        throw ESocketError(QStringLiteral("Invalid port %1").arg(fPort < 0 || fPort > 65535 ? fPort : fSSLPort));
    settings.Port = quint16(fPort);
    settings.SSLPort = quint16(fSSLPort);
    settings.SSLCertificateFile = fSSLCertificateFile;
    settings.SSLKeyFile = fSSLKeyFile;
    settings.SSLRootCertificateFile = fSSLRootCertificateFile;
    settings.BindAddresses = SplitBindAddresses(fBindIP);
    settings.AllowedOrigins = fAllowedOrigins.split(u';', Qt::SkipEmptyParts);
    qint32 major = 0, minor = 0, release = 0, build = 0;
    QString beta;
    Instance()->GetProductVersion(major, minor, release, build, beta);
    settings.ServerName = QStringLiteral("Kestrova/%1.%2").arg(major).arg(minor) +
                          (beta.isEmpty() ? QStringLiteral(".%1").arg(release) : u'-' + beta);

    fPlugins = CreateCoreRESTPlugins(Instance());
    if (IFactory* factory = Instance()->GetFactory()) {
        const QList<TRef<IFactoryClass>> classes = factory->GetClasses(IRESTPlugin::InterfaceID());
        for (const TRef<IFactoryClass>& cls : classes) {
            // The core plug-ins the module registers are made above already.
            const bool made = std::any_of(fPlugins.begin(), fPlugins.end(), [&cls](const TRef<IRESTPlugin>& iPlugin) {
                return iPlugin->GetObjectClassID() == cls->GetClassID();
            });
            if (made)
                continue;
            if (const TRef<IRESTPlugin> plugin = Query<IRESTPlugin>(cls->CreateInstance(Instance())))
                fPlugins.append(plugin);
        }
    }
    fPlugins.append(fOwnerPlugins);
    if (fFileServerEnabled && !fFileServerDocumentRoot.isEmpty())
        fPlugins.append(MakeRef<TFileServerRESTPlugin>(fFileServerUnauthenticated, fFileServerDocumentRoot, fFileServerPrefix));

    // One manager for the whole run, so failed logins are counted across
    // requests and /auth/token stays rate-limited.
    fAuthManager.reset();
    try {
        fAuthManager = std::make_shared<TSimpleAuthManager>(GetAuthSQLConnection(Instance(), fAuthDatabase),
                                                            MakeRef<TRESTPermissions>(), QStringLiteral("RESTRemote"),
                                                            cDefaultTokenLifetime,
                                                            [log = Instance()->GetSystemLog(),
                                                             caption = GetDefaultCaption()](const QString& iMessage) {
                                                                // Request threads: no field of the remote is read.
                                                                log->Log(lcError, QStringLiteral("%1: %2").arg(caption, iMessage));
                                                            });
    } catch (const Exception& e) {
        // Requests that need a login are answered 500; the rest still work.
        Instance()->GetSystemLog()->Log(
            lcError, QStringLiteral("%1: Error creating authentication manager: %2").arg(GetDefaultCaption(), e.Message()));
    }

    if (!fServer)
        fServer = std::make_unique<TSimpleAuthRESTServer>(
            MakeHandlers(), [this](TSimpleAuthRESTServer&, std::shared_ptr<TSimpleAuthManager>& oManager) {
                // The run's manager, shared by every request.
                oManager = fAuthManager;
            });
    fServer->Start(settings);
    const bool loopbackOnly =
        !settings.BindAddresses.isEmpty() &&
        std::all_of(settings.BindAddresses.begin(), settings.BindAddresses.end(),
                    [](const QHostAddress& iAddress) { return iAddress.isLoopback(); });
    if (settings.Mode != smHTTPS && !loopbackOnly)
        Instance()->GetSystemLog()->Log(
            lcWarning, QCoreApplication::translate("RESTRemote",
                                                   "%1: Plain HTTP listens beyond this machine; logins are only "
                                                   "accepted over HTTPS from other hosts")
                           .arg(GetDefaultCaption()));
}

void TRESTRemote::DoTurnOff()
{
    TBaseRemote::DoTurnOff();
    if (fServer)
        fServer->Stop();
}

void TRESTRemote::ExecuteRESTCommand(const QString& iCommand) { ExecuteCommand(iCommand); }

void TRESTRemote::WSBroadcastText(const QString& iDocument, const QString& iData)
{
    if (fServer)
        fServer->WSBroadcastText(iDocument, iData);
}

void TRESTRemote::WSBroadcastExceptText(const QString& iDocument, quint32 iConnection, const QString& iData)
{
    if (fServer)
        fServer->WSBroadcastExceptText(iDocument, iConnection, iData);
}

void TRESTRemote::WSSendText(const QString& iDocument, quint32 iConnection, const QString& iData)
{
    if (!fServer)
        throw Exception(QStringLiteral("Unknown WebSocket endpoint: ") + iDocument);
    fServer->WSSendText(iDocument, iConnection, iData);
}

void TRESTRemote::WSCloseConnection(const QString& iDocument, quint32 iConnection)
{
    if (fServer)
        fServer->WSCloseConnection(iDocument, iConnection);
}

void TRESTRemote::WSBroadcastJSON(const QString& iDocument, const IPersistentStorage& iData)
{
    WSBroadcastText(iDocument, iData.AsJSon(false, true));
}

void TRESTRemote::WSSendJSON(const QString& iDocument, quint32 iConnection, const IPersistentStorage& iData)
{
    WSSendText(iDocument, iConnection, iData.AsJSon(false, true));
}

QString TRESTRemote::GetAuthDatabase() const { return GetField(QStringLiteral("AuthDatabase")).toString(); }

void TRESTRemote::SetAuthDatabase(const QString& iValue) { SetField(QStringLiteral("AuthDatabase"), iValue); }

quint16 TRESTRemote::ListeningPort() const { return fServer ? fServer->HTTPPort() : 0; }

quint16 TRESTRemote::ListeningSSLPort() const { return fServer ? fServer->HTTPSPort() : 0; }

int TRESTRemote::ConnectionCount() const { return fServer ? fServer->ConnectionCount() : 0; }

int TRESTRemote::IdleConnectionCount() const { return fServer ? fServer->IdleConnectionCount() : 0; }

void TRESTRemote::AddPlugin(const TRef<IRESTPlugin>& iPlugin) { fOwnerPlugins.append(iPlugin); }
