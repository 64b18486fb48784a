#pragma once

// What REST plug-ins see of a request and how they answer it. A plug-in is a
// list of endpoints (an HTTP method and an anchored pattern on the path);
// the REST remote hands each request stage to its plug-ins in order.

#include "Classes/Objects/InstanceObject.h"
#include "DB/Auth/SimpleAuthManager.h"
#include "Foundation/Exceptions.h"
#include "Foundation/Interface.h"
#include "Foundation/PersistentStorage.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <utility>

// An error the server answers with Code; the message is the reason phrase,
// Content the body (the message when empty).
class ERESTException : public Exception
{
public:
    ERESTException(int iCode, const QString& iErrorMessage, const QString& iContent = QString())
        : Exception(iErrorMessage)
        , fCode(iCode)
        , fContent(iContent.isEmpty() ? iErrorMessage : iContent)
    {
    }
    int Code() const noexcept { return fCode; }
    const QString& Content() const noexcept { return fContent; }

private:
    int fCode;
    QString fContent;
};

using TRESTParameters = QList<std::pair<QString, QString>>;

// The first value of a parameter, its name compared without case.
QString RESTParameter(const TRESTParameters& iParameters, const QString& iName);
// The same as an integer; 0 when absent or not a number.
int RESTIntegerParameter(const TRESTParameters& iParameters, const QString& iName);

class IRESTRemote;
struct TRESTDeferral;

struct TRESTRequest
{
    QString Method;
    QString Document;
    TRESTParameters Parameters;
    TRef<IPersistentStorage> UploadDocument; // the JSON body, or null
    // Whether the credentials of the request were a bearer token (not
    // Basic): state-changing endpoints want one.
    bool BearerAuthenticated = false;
    IRESTRemote* Remote = nullptr; // the remote that serves the request
    // Where a handler that must not run on the server's threads asks for
    // a queue of its own (RESTRequestQueue.h); null when the caller waits
    // for the answer wherever the handler runs.
    TRESTDeferral* Deferral = nullptr;
};

struct TRawRESTRequest
{
    QString Method;
    QString Document;
    TRESTParameters Parameters;
    bool BearerAuthenticated = false;
    IRESTRemote* Remote = nullptr;
    TRESTDeferral* Deferral = nullptr;
};

struct TRawRESTResponse
{
    int ResponseNo = 0;
    QString ContentType;
    QString CharSet;
    QByteArray Data;
    bool Handled = false;
    bool Upgrade = false;
    bool SendFile = false;
    QString Filename;
};

struct TRESTWSConnectionInfo
{
    quint32 ID = 0;
    QString IP;
    int Port = 0;
    qint64 UserID = 0;
    QString UserName;
};

struct TRESTWSEvent
{
    IRESTRemote* Remote = nullptr;
    QString Document;
    TRESTWSConnectionInfo ConnectionInfo;
    QString Data; // the received text (text events only)
};

class IRESTPlugin : public virtual IInterface
{
    KV_INTERFACE_ID("{2B7B1D59-9C2E-4E8B-9D53-0B1B4F3C7A21}")
public:
    virtual QString GetObjectClassID() const = 0;
    virtual void HandleRequestUnauthenticated(const TRESTRequest& iRequest, TRef<IPersistentStorage>& oResponse) = 0;
    virtual void HandleRequestRawUnauthenticated(const TRawRESTRequest& iRequest, TRawRESTResponse& oResponse) = 0;
    virtual void HandleRequest(const TRESTRequest& iRequest, TRef<IPersistentStorage>& oResponse) = 0;
    virtual void HandleRequestRaw(const TRawRESTRequest& iRequest, TRawRESTResponse& oResponse) = 0;
    virtual void WSNewConnection(const TRESTWSEvent& iEvent) = 0;
    virtual void WSConnectionClosed(const TRESTWSEvent& iEvent) = 0;
    virtual void WSTextData(const TRESTWSEvent& iEvent) = 0;

protected:
    ~IRESTPlugin() override = default;
};

// The remote as plug-ins and scripts use it.
class IRESTRemote : public virtual IInterface
{
    KV_INTERFACE_ID("{8E0C3C55-5B7F-4C0B-8E8A-3B8B7D9E61F4}")
public:
    // Hands a command text to the remote controller under the remote's
    // command policy.
    virtual void ExecuteRESTCommand(const QString& iCommand) = 0;
    // The database ID of the sign-ins (empty: the local authentication database).
    virtual QString GetAuthDatabase() const = 0;
    virtual void SetAuthDatabase(const QString& iValue) = 0;
    virtual void WSBroadcastText(const QString& iDocument, const QString& iData) = 0;
    virtual void WSBroadcastExceptText(const QString& iDocument, quint32 iConnection, const QString& iData) = 0;
    virtual void WSSendText(const QString& iDocument, quint32 iConnection, const QString& iData) = 0;
    // The JSON forms send the data as compact, escaped JSON text.
    virtual void WSBroadcastJSON(const QString& iDocument, const IPersistentStorage& iData) = 0;
    virtual void WSBroadcastExceptJSON(const QString& iDocument, quint32 iConnection, const IPersistentStorage& iData) = 0;
    virtual void WSSendJSON(const QString& iDocument, quint32 iConnection, const IPersistentStorage& iData) = 0;
    virtual void WSCloseConnection(const QString& iDocument, quint32 iConnection) = 0;

protected:
    ~IRESTRemote() override = default;
};

// The endpoints of a plug-in: an HTTP method and an anchored pattern on the
// path each, with the handler that answers.
class TRESTEndpointList
{
public:
    using THandler =
        std::function<void(const TRESTRequest& iRequest, const QStringList& iGroups, TRef<IPersistentStorage>& oResponse)>;

    void Add(const QString& iMethod, const QString& iDocumentPattern, const QString& iDescription, THandler iHandler);
    // The first endpoint (in order of registration) whose method equals the
    // request's and whose pattern matches the whole path answers.
    void Handle(const TRESTRequest& iRequest, TRef<IPersistentStorage>& oResponse) const;

private:
    struct TEndpointInfo
    {
        QString Method;
        QRegularExpression Pattern;
        QString Description;
        THandler Handler;
    };
    QList<TEndpointInfo> fEndpoints;
};

class TBaseRESTPlugin : public TRefCounted, public virtual IRESTPlugin
{
public:
    using THandler = TRESTEndpointList::THandler;

    void HandleRequestUnauthenticated(const TRESTRequest&, TRef<IPersistentStorage>&) override {}
    void HandleRequestRawUnauthenticated(const TRawRESTRequest&, TRawRESTResponse&) override {}
    void HandleRequest(const TRESTRequest& iRequest, TRef<IPersistentStorage>& oResponse) override
    {
        fEndpoints.Handle(iRequest, oResponse);
    }
    void HandleRequestRaw(const TRawRESTRequest&, TRawRESTResponse&) override {}
    void WSNewConnection(const TRESTWSEvent&) override {}
    void WSConnectionClosed(const TRESTWSEvent&) override {}
    void WSTextData(const TRESTWSEvent&) override {}

    static void SetRawResponse(TRawRESTResponse& oResponse, const QByteArray& iData, const QString& iContentType);

protected:
    TBaseRESTPlugin() = default;
    ~TBaseRESTPlugin() override = default;

    void AddEndpoint(const QString& iMethod, const QString& iDocumentPattern, const QString& iDescription,
                     THandler iHandler)
    {
        fEndpoints.Add(iMethod, iDocumentPattern, iDescription, std::move(iHandler));
    }

private:
    TRESTEndpointList fEndpoints;
};

// The base of the plug-ins that modules register with the factory for
// IRESTPlugin: a program object of the instance, made once per turning on
// of each REST remote. Its class ID (ClassIDAttribute) is the permission
// that lets a user reach it.
class TBaseInstanceRESTPlugin : public TInstanceObject, public virtual IRESTPlugin
{
    KV_CLASS(TBaseInstanceRESTPlugin, TInstanceObject)

public:
    using THandler = TRESTEndpointList::THandler;

    explicit TBaseInstanceRESTPlugin(IInstanceData* iInstance);

    QString GetObjectClassID() const override { return TInstanceObject::GetObjectClassID(); }
    void HandleRequestUnauthenticated(const TRESTRequest&, TRef<IPersistentStorage>&) override {}
    void HandleRequestRawUnauthenticated(const TRawRESTRequest&, TRawRESTResponse&) override {}
    void HandleRequest(const TRESTRequest& iRequest, TRef<IPersistentStorage>& oResponse) override
    {
        fEndpoints.Handle(iRequest, oResponse);
    }
    void HandleRequestRaw(const TRawRESTRequest&, TRawRESTResponse&) override {}
    void WSNewConnection(const TRESTWSEvent&) override {}
    void WSConnectionClosed(const TRESTWSEvent&) override {}
    void WSTextData(const TRESTWSEvent&) override {}

protected:
    ~TBaseInstanceRESTPlugin() override;

    void AddEndpoint(const QString& iMethod, const QString& iDocumentPattern, const QString& iDescription,
                     THandler iHandler)
    {
        fEndpoints.Add(iMethod, iDocumentPattern, iDescription, std::move(iHandler));
    }

private:
    TRESTEndpointList fEndpoints;
};
