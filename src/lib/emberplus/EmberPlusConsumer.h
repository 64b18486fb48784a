#pragma once

// TEmberPlusConsumer: the consumer side of an Ember+ link. It decodes what a
// provider sends into the tree, asks for directories (new nodes by itself,
// unless told otherwise), sends parameter values, answers keep-alive
// requests, and watches for silence. It owns no socket: bytes come in
// through DataReceived, go out through OnSendBytes, and the owner calls
// NoDataReceived about once a second while nothing arrives.
//
// Every operation holds the link's lock for its whole run, events
// included, so handlers must not wait for another thread that takes it.
// Faults inside the hooks (duplicate identifiers, values out of range, a
// package that does not decode) go to OnDataReceivedException with the
// hook's name; without a handler they are raised again.

#include "emberplus/EmberPlusBase.h"
#include "emberplus/GlowReader.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <functional>

class TEmberPlusConsumer : public TEmberPlusBase
{
public:
    using TSendBytesEvent = std::function<void(TEmberPlusConsumer* iSender, const QByteArray& iBytes)>;
    using TElementReceivedEvent = std::function<void(TEmberPlusConsumer* iSender, TGlowTreeElement* iElement,
                                                     GlowFieldFlags iFields, bool iIsNew)>;
    using TNodeReceivedEvent =
        std::function<void(TEmberPlusConsumer* iSender, TGlowTreeNode* iNode, GlowFieldFlags iFields, bool iIsNew)>;
    using TParameterReceivedEvent = std::function<void(TEmberPlusConsumer* iSender, TGlowTreeParameter* iParameter,
                                                       GlowFieldFlags iFields, bool iIsNew)>;
    using TMatrixReceivedEvent = std::function<void(TEmberPlusConsumer* iSender, TGlowTreeMatrix* iMatrix, bool iIsNew)>;
    using TMatrixConnectionEvent =
        std::function<void(TEmberPlusConsumer* iSender, TGlowTreeMatrix* iMatrix, qint32 iTarget)>;
    using THandlerExceptionEvent =
        std::function<void(TEmberPlusConsumer* iSender, const QString& iHook, const std::exception& iException)>;
    using TNotifyEvent = std::function<void(TEmberPlusConsumer* iSender)>;
    using TEnumerateEvent =
        std::function<void(TEmberPlusConsumer* iSender, TGlowTreeElement* iElement, bool& ioEnumerate)>;

    TEmberPlusConsumer();
    ~TEmberPlusConsumer() override;

    // Set before the first bytes.
    TSendBytesEvent OnSendBytes;
    TElementReceivedEvent OnElementReceived;
    TNodeReceivedEvent OnNodeReceived;
    TParameterReceivedEvent OnParameterReceived;
    TMatrixReceivedEvent OnMatrixReceived;
    TMatrixConnectionEvent OnMatrixConnectionChanged;
    THandlerExceptionEvent OnDataReceivedException;
    TNotifyEvent OnReadTimeout;
    TEnumerateEvent OnEnumerateNode;
    TEnumerateEvent OnEnumerateMatrix;

    bool DefaultEnumerateNode() const { return fDefaultEnumerateNode; }
    void SetDefaultEnumerateNode(bool iValue);
    bool DefaultEnumerateMatrix() const { return fDefaultEnumerateMatrix; }
    void SetDefaultEnumerateMatrix(bool iValue);
    // Seconds; 0 switches keep-alive requests and the read time-out off.
    int KeepaliveInterval() const { return fKeepaliveInterval; }
    void SetKeepaliveInterval(int iSeconds);

    void SetTickClock(TEmberTickClock iClock) override;

    // A new connection: the tree is emptied, a half-read frame forgotten,
    // and silence counts from now.
    void StartConnection();
    void DataReceived(const QByteArray& iData);
    // At most one keep-alive request, then at most one read time-out, per
    // silence.
    void NoDataReceived();
    void EnumerateRoot();
    void EnumeratePath(const TGlowPath& iPath);
    void ClearTree();
    // Writes only the value; the tree does not change until the provider
    // answers.
    void SendParameterValue(const TGlowPath& iPath, const TGlowTreeValue& iValue);
    // Converts the value to the parameter's type first. Raises "Unknown
    // identifier path: %s" and "Not a parameter: %s".
    void SendParameterValueByIdentifierPath(const QString& iIdentifierPath, const TGlowTreeValue& iValue);

private:
    // Runs a hook's body; a fault goes to OnDataReceivedException.
    template <class F>
    void Guarded(const char* iHook, F&& iBody);
    void Send(const QByteArray& iFramed);
    void SendGetDirectory(const TGlowPath& iPath, bool iForMatrix);
    // The node the element at iPath belongs under, or none.
    TGlowTreeNode* ParentOf(const TGlowPath& iPath) const;

    void HandleNode(const TGlowNodeRecord& iNode, GlowFieldFlags iFields, const TGlowPath& iPath);
    void HandleParameter(const TGlowParameterRecord& iParameter, GlowFieldFlags iFields, const TGlowPath& iPath);
    void HandleMatrix(const TGlowMatrixRecord& iMatrix, const TGlowPath& iPath);
    void HandleConnection(const TGlowConnectionRecord& iConnection, const TGlowPath& iPath);
    void HandleOtherPackage(const QByteArray& iMessage);

    TGlowReader fGlowReader;
    bool fDefaultEnumerateNode = true;
    bool fDefaultEnumerateMatrix = true;
    int fKeepaliveInterval = 0;
    quint64 fLastPacketReceived = 0;
    bool fKeepaliveSent = false;
    bool fTimeoutSent = false;
};
