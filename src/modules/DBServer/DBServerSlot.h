#pragma once

// TDBServerSlot: one library database connection of the instance served
// over HTTP and HTTPS. Clients log in for a token at "/auth/token" and send
// every other call under "/api/v1" with Basic or bearer credentials; each
// request is answered on a transfer thread of the REST server
// (Remotes/REST/RESTTransfer.h) through an access of its own, authenticated
// as the caller. Storage files are downloaded (one byte range at most),
// dated, uploaded (multipart bodies spooled by the server under the
// upload cap), deleted and transcoded on the fly into a quality's format,
// optionally kept in a cache folder; everything else is forwarded to the
// database's back end marked as a remote request (row cap, statement
// time-out).
//
// Safety: a storage ID is the path segment up to the first "/", and every
// file name, the upload's included, is normalised lexically and must stay
// inside its storage's folder. Logins (Basic, bearer and "/auth/token")
// pass a failure throttle per name and client address. Cache files are
// written beside the cache file under a temporary name and renamed, so no
// request serves half a file. The log masks password and token values of
// request lines.
//
// Threads: settings are read by the request threads only from the copy
// taken at turn-on (storage maps, transcoding); the log has a lock of its
// own, never the object's, so a stop that waits for running requests
// cannot wait for itself. Log lines reach observers as
// MSG_DBSERVERSLOT_LOG through the message bus.

#include "Classes/Config/ConfigObject.h"
#include "DB/Auth/LoginThrottle.h"
#include "modules/DBServer/DBServerSlotIntf.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <mutex>

class IDBAccess;
class IInstanceData;
class ISQLDBConnection;
class TBaseDBConnection;
class TDBAuthData;
class TRESTTransfer;
class TSQLDBBackendPool;
class TSimpleRESTServer;
struct TDBRequest;

inline constexpr int cDBServerMaxLogLines = 1000;

class TDBServerSlot : public TConfigObject, public virtual IDBServerSlot
{
    KV_CLASS(TDBServerSlot, TConfigObject)

public:
    // Starts disabled.
    TDBServerSlot(IInstanceData* iInstance, TRef<ISQLDBConnection> iDatabase);

    TRESTServerMode GetServerMode() const override;
    void SetServerMode(TRESTServerMode iValue) override;
    qint32 GetPort() const override;
    void SetPort(qint32 iValue) override;
    qint32 GetSSLPort() const override;
    void SetSSLPort(qint32 iValue) override;
    QString GetSSLCertificateFile() const override;
    void SetSSLCertificateFile(const QString& iValue) override;
    QString GetSSLKeyFile() const override;
    void SetSSLKeyFile(const QString& iValue) override;
    QString GetSSLRootCertificateFile() const override;
    void SetSSLRootCertificateFile(const QString& iValue) override;
    qint32 GetMaxCachedConnections() const override;
    void SetMaxCachedConnections(qint32 iValue) override;
    TDBServerTranscodeSettings GetTranscodeSettings(TAudioQuality iQuality) const override;
    void SetTranscodeSettings(TAudioQuality iQuality, const TDBServerTranscodeSettings& iValue) override;
    TRef<ISQLDBConnection> GetDatabase() const override;
    TRef<IStrings> GetLog() const override;

    // The largest multipart upload in MiB (key "MaxUploadSizeMB"); larger
    // ones are refused with 413.
    qint32 GetMaxUploadSizeMB() const;
    void SetMaxUploadSizeMB(qint32 iValue);

    // The ports listened on (a configured 0 gets a free one); 0 when not listening.
    quint16 GetListeningPort() const;
    quint16 GetListeningSSLPort() const;

    // The slot's log routine: the line joins the log (the oldest going
    // beyond cDBServerMaxLogLines) and goes to the observers. Any thread.
    void Log(const QString& iLine);

    // The request handler of the REST server; any transfer thread.
    void ServerHandleRequest(TRESTTransfer& ioTransfer);
    // A request as it is forwarded to the back end, in process (what a
    // request of the network costs without the network).
    TRef<IPersistentStorage> ForwardRequest(IDBAccess* iAccess, const TDBRequest& iRequest);
    // An access authenticated as the credentials (or the token: user
    // "$$$BEARER$$$" with the token as password) under the login throttle;
    // EAccessDenied "Access denied" for a refused or throttled login.
    TRef<IDBAccess> CreateRequestAccess(const QString& iUser, const QString& iPassword, const QString& iPeer);

    // Password and token values of a request or log line masked.
    static QString MaskSecrets(const QString& iLine);
    // "Kestrova/" and the program version.
    static QString ServerSoftware();

protected:
    ~TDBServerSlot() override;

    void DoTurnOn() override;
    void DoTurnOff() override;
    TRef<IConfigValues> DoGetConfig() const override;
    void DoSetConfig(const IConfigValues* iConfig) override;

private:
    // What the request threads read: fixed while the server runs.
    struct TRunState
    {
        QHash<QString, QString> StorageNames;
        // ID to local folder, ending with "/".
        QHash<QString, QString> StorageFolders;
        std::array<TDBServerTranscodeSettings, 4> Transcode;
        QString DatabaseID;
        bool PersistentBackend = false;
    };

    // DBServerRequests.cpp
    void HandleTokenRequest(TRESTTransfer& ioTransfer);
    void Dispatch(TRESTTransfer& ioTransfer, IDBAccess* iAccess, int iVersion, const QString& iDocument);
    QString StorageFilename(const QString& iStorage, const QString& iPath) const;
    void HandleDownload(TRESTTransfer& ioTransfer, const QString& iStorage, const QString& iPath);
    void HandleDelete(TRESTTransfer& ioTransfer, IDBAccess* iAccess, const QString& iStorage, const QString& iPath);
    void HandleUpload(TRESTTransfer& ioTransfer, IDBAccess* iAccess, const QString& iStorage);
    void HandleForward(TRESTTransfer& ioTransfer, IDBAccess* iAccess, int iVersion, const QString& iDocument);
    // DBServerTranscoding.cpp
    void ServeAudioFile(TRESTTransfer& ioTransfer, const QString& iFilename, const QString& iQuality);

    TRef<TDBServerSlot> Self() { return TRef<TDBServerSlot>(this); }

    const TRef<ISQLDBConnection> fDatabase;
    TBaseDBConnection* const fConnection;
    std::unique_ptr<TSimpleRESTServer> fServer;

    TRESTServerMode fServerMode = smHTTP;
    qint32 fPort = 8840;
    qint32 fSSLPort = 9840;
    QString fSSLCertificateFile;
    QString fSSLKeyFile;
    QString fSSLRootCertificateFile;
    qint32 fMaxCachedConnections = 5;
    qint32 fMaxUploadSizeMB = 4096;
    std::array<TDBServerTranscodeSettings, 4> fTranscodeSettings;

    std::shared_ptr<const TRunState> fRunState;
    std::shared_ptr<TSQLDBBackendPool> fBackendPool;
    TLoginThrottle fLoginThrottle;

    mutable std::mutex fLogLock;
    QStringList fLog;
};
