#pragma once

// TEmberPlusProvider: the provider side of Ember+ links. It holds one tree
// and serves any number of consumers, one TEmberPlusProviderClient per
// connection: a consumer's GetDirectory is answered from the tree (each
// child of a node in a package of its own), the parameters it was sent
// become its subscriptions and get every later change of their value, and a
// value it writes goes to OnParameterValueReceived (the owner decides what
// may be written). The provider owns no socket: connections are announced
// with AddClient and RemoveClient by a handle of the owner's choice, their
// bytes come in through ClientDataReceived, go out through
// OnClientSendBytes, and the owner calls ClientNoDataReceived about once a
// second while a connection is silent.
//
// Every operation holds the provider's lock for its whole run, events
// included, so handlers must not wait for another thread that takes it.

#include "emberplus/EmberPlusBase.h"
#include "emberplus/GlowReader.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <functional>
#include <map>
#include <memory>

class TEmberPlusProvider;

class TEmberPlusProviderClient
{
public:
    TEmberPlusProviderClient(TEmberPlusProvider* iProvider, quint32 iHandle);
    TEmberPlusProviderClient(const TEmberPlusProviderClient&) = delete;
    TEmberPlusProviderClient& operator=(const TEmberPlusProviderClient&) = delete;

    quint32 Handle() const { return fHandle; }

    // Under the provider's lock (the provider calls them).
    void DataReceived(const QByteArray& iData);
    // At most one keep-alive request, then at most one time-out, per silence.
    void NoDataReceived();
    bool IsParameterSubscribed(const TGlowTreeParameter* iParameter) const;
    // One package holding the element with the fields of iFieldMask.
    void SendElement(const TGlowTreeElement* iElement, GlowFieldFlags iFieldMask, bool iLast = true);

private:
    void HandleCommand(const TGlowCommandRecord& iCommand, const TGlowPath& iPath);
    void HandleParameter(const TGlowParameterRecord& iParameter, GlowFieldFlags iFields, const TGlowPath& iPath);
    void HandleOtherPackage(const QByteArray& iMessage);
    void Send(const QByteArray& iFramed);

    TEmberPlusProvider* const fProvider;
    const quint32 fHandle;
    TGlowReader fGlowReader;
    QSet<const TGlowTreeParameter*> fSubscribedParameters;
    quint64 fLastPacketReceived = 0;
    bool fKeepaliveSent = false;
    bool fTimeoutSent = false;
};

class TEmberPlusProvider : public TEmberPlusBase
{
public:
    using TClientSendBytesEvent = std::function<void(TEmberPlusProvider* iSender, quint32 iHandle, const QByteArray& iBytes)>;
    using TClientTimeoutEvent = std::function<void(TEmberPlusProvider* iSender, quint32 iHandle)>;
    using TParameterValueEvent =
        std::function<void(TEmberPlusProvider* iSender, TGlowTreeParameter* iParameter, const TGlowTreeValue& iValue)>;
    // A fault while reading a client's bytes (a package that does not
    // decode, a value the handler refused); without a handler it is dropped.
    using TClientErrorEvent = std::function<void(TEmberPlusProvider* iSender, quint32 iHandle, const QString& iError)>;

    TEmberPlusProvider();
    ~TEmberPlusProvider() override;

    // Set before the first client.
    TClientSendBytesEvent OnClientSendBytes;
    TClientTimeoutEvent OnClientTimeout;
    TParameterValueEvent OnParameterValueReceived;
    TClientErrorEvent OnClientError;

    // Seconds of silence before a keep-alive request and before the time-out.
    int KeepaliveInterval() const { return fKeepaliveInterval; }
    void SetKeepaliveInterval(int iSeconds);
    int ReadTimeout() const { return fReadTimeout; }
    void SetReadTimeout(int iSeconds);

    // Silence of a client counts from its AddClient.
    void AddClient(quint32 iHandle);
    void RemoveClient(quint32 iHandle);
    // Both raise "Invalid client handle" for a handle not added.
    void ClientDataReceived(quint32 iHandle, const QByteArray& iData);
    void ClientNoDataReceived(quint32 iHandle);
    int ClientCount() const;

    // Finds or creates the parameter with its nodes; an empty description
    // leaves the one it has. Raises EGlowTreeError when an element on the
    // way is not a node or the last one not a parameter.
    TGlowTreeParameter* DeclareParameterWithType(const QString& iIdentifierPath, const QString& iDescription,
                                                 EGlowAccess iAccess, EGlowParameterType iType);
    // Stores the value and sends it to every client that has the parameter
    // subscribed. Raises "Unknown parameter: %s" (unless iAutoCreate) and
    // "Not a parameter: %s".
    void SetParameterValue(const QString& iIdentifierPath, const TGlowTreeValue& iValue, bool iAutoCreate = false);

private:
    friend class TEmberPlusProviderClient;

    TEmberPlusProviderClient& ClientOf(quint32 iHandle) const;
    void SendBytes(quint32 iHandle, const QByteArray& iBytes);

    std::map<quint32, std::unique_ptr<TEmberPlusProviderClient>> fClients;
    int fKeepaliveInterval = 10;
    int fReadTimeout = 15;
};
