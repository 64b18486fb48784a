#pragma once

// A database server slot: one library database connection of the instance
// served over HTTP and HTTPS to other instances (modules/DBServer/DBServerSlot.h).

#include "Actions/RemoteTypes.h"
#include "Classes/Config/ConfigObjectIntf.h"
#include "DB/DBServerTypes.h"
#include "Foundation/Interface.h"

#include <QString>

class IFileEncoderSettings;
class ISQLDBConnection;
class IStrings;

// How one audio quality is served.
struct TDBServerTranscodeSettings
{
    bool Enabled = false;
    // Empty: transcoded files are not kept.
    QString CacheFolder;
    TRef<IFileEncoderSettings> FileEncoderSettings;
};

class IDBServerSlot : public virtual IConfigObject
{
    KV_INTERFACE_ID("{7C41E2A9-5B86-4D13-9F0A-3E8D26B1C574}")
public:
    virtual TRESTServerMode GetServerMode() const = 0;
    virtual void SetServerMode(TRESTServerMode iValue) = 0;
    virtual qint32 GetPort() const = 0;
    virtual void SetPort(qint32 iValue) = 0;
    virtual qint32 GetSSLPort() const = 0;
    virtual void SetSSLPort(qint32 iValue) = 0;
    virtual QString GetSSLCertificateFile() const = 0;
    virtual void SetSSLCertificateFile(const QString& iValue) = 0;
    virtual QString GetSSLKeyFile() const = 0;
    virtual void SetSSLKeyFile(const QString& iValue) = 0;
    virtual QString GetSSLRootCertificateFile() const = 0;
    virtual void SetSSLRootCertificateFile(const QString& iValue) = 0;
    virtual qint32 GetMaxCachedConnections() const = 0;
    virtual void SetMaxCachedConnections(qint32 iValue) = 0;
    // A copy; its encoder settings are a clone the caller may change.
    virtual TDBServerTranscodeSettings GetTranscodeSettings(TAudioQuality iQuality) const = 0;
    // The encoder settings are copied into the slot's own.
    virtual void SetTranscodeSettings(TAudioQuality iQuality, const TDBServerTranscodeSettings& iValue) = 0;
    virtual TRef<ISQLDBConnection> GetDatabase() const = 0;
    // A copy of the log lines, oldest first.
    virtual TRef<IStrings> GetLog() const = 0;

protected:
    ~IDBServerSlot() override = default;
};
