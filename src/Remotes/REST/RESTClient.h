#pragma once

// The outgoing side of the REST interface: TRESTClient, a small JSON client
// for any REST server, and the calls one instance makes on another's REST
// remote (RESTExecuteCommand, RESTSignIn). All traffic goes through the
// program's HTTP client (TIdHTTPEx); credentials travel as the URL's user
// information, so they never appear in messages or logs (RedactURL).

#include "Classes/Objects/InstanceObject.h"
#include "Foundation/PersistentStorage.h"

#include <QString>
#include <QtGlobal>

class IInstanceData;
class IStrings;

class IRESTClient : public virtual IInterface
{
    KV_INTERFACE_ID("{6A0F5C3E-8B2D-4E71-9C64-1D3B7A5E2F90}")
public:
    // The reply's JSON, or a JSON null when the reply is not
    // "application/json". HTTP errors raise EIdHTTPProtocolException.
    virtual TRef<IPersistentStorage> Get(const QString& iDocument, const IStrings* iParameters) = 0;
    virtual TRef<IPersistentStorage> Delete(const QString& iDocument, const IStrings* iParameters) = 0;
    virtual TRef<IPersistentStorage> Post(const QString& iDocument, const IStrings* iParameters) = 0;
    virtual TRef<IPersistentStorage> PostJSON(const QString& iDocument, const IPersistentStorage* iUploadDocument) = 0;
    virtual TRef<IPersistentStorage> Put(const QString& iDocument, const IStrings* iParameters) = 0;
    virtual TRef<IPersistentStorage> PutJSON(const QString& iDocument, const IPersistentStorage* iUploadDocument) = 0;

protected:
    ~IRESTClient() override = default;
};

class TRESTClient : public TInstanceObject, public virtual IRESTClient
{
    KV_CLASS(TRESTClient, TInstanceObject)

public:
    // iURL is the base every document is appended to. A user cHTTPBearerUser
    // with the Base64 of a token as password sends the token as bearer token.
    TRESTClient(IInstanceData* iInstance, QString iURL, QString iUser, QString iPassword);

    TRef<IPersistentStorage> Get(const QString& iDocument, const IStrings* iParameters) override;
    TRef<IPersistentStorage> Delete(const QString& iDocument, const IStrings* iParameters) override;
    TRef<IPersistentStorage> Post(const QString& iDocument, const IStrings* iParameters) override;
    TRef<IPersistentStorage> PostJSON(const QString& iDocument, const IPersistentStorage* iUploadDocument) override;
    TRef<IPersistentStorage> Put(const QString& iDocument, const IStrings* iParameters) override;
    TRef<IPersistentStorage> PutJSON(const QString& iDocument, const IPersistentStorage* iUploadDocument) override;

    // Entries with "=" as form-encoded name=value, others as they stand,
    // joined by "&"; empty without parameters.
    static QByteArray ParameterText(const IStrings* iParameters);
    // Raises Exception "Invalid method" for anything but GET, DELETE, POST and PUT.
    TRef<IPersistentStorage> PerformRequest(const QString& iMethod, const QString& iDocument,
                                            const IPersistentStorage* iUploadDocument, const IStrings* iParameters);

protected:
    ~TRESTClient() override;

private:
    QString fURL;
    QString fUser;
    QString fPassword;
};

TRef<IRESTClient> CreateRESTClientWithCredentials(IInstanceData* iInstance, const QString& iURL, const QString& iUser,
                                                  const QString& iPassword);
TRef<IRESTClient> CreateRESTClientWithToken(IInstanceData* iInstance, const QString& iURL, const QString& iToken);

// iURL with the credentials as its user information: a non-empty token as
// bearer token, else the user and password (Basic, sent with the first
// request); unchanged without either.
QString URLWithRESTCredentials(const QString& iURL, const QString& iUser, const QString& iPassword,
                               const QString& iToken = QString());

// "http://host:port/path" ("https" with iUseSSL); no path when iPath is
// empty. The base of the REST actions and the REST log output.
QString RESTBaseURL(const QString& iHost, qint32 iPort, bool iUseSSL, const QString& iPath);

// Posts the form field "command" to iBaseURL + "/execute"; the reply is
// ignored. HTTP and network errors raise the HTTP client's exceptions.
void RESTExecuteCommand(IInstanceData* iInstance, const QString& iBaseURL, const QString& iCommand);

// Asks the user for a name and password (false on cancel), then posts the
// password grant to iTokenURL and returns its "access_token" (empty when
// absent). HTTP and parse errors raise. GUI thread only.
bool RESTSignIn(IInstanceData* iInstance, const QString& iTokenURL, QString& oToken);
// The request part of RESTSignIn, without the dialog.
QString RequestRESTToken(IInstanceData* iInstance, const QString& iTokenURL, const QString& iUser,
                         const QString& iPassword);
