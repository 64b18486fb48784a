#pragma once

// TBaseWebSocketRemote: a remote over one WebSocket client connection
// (ws:// URLs, and wss:// over TLS with the server's certificate checked
// against the system's trusted certificates and the host), kept up by a connect thread of its own while the remote
// runs: a failed attempt or a lost connection is tried again after 5 s.
// Messages arrive fragment by fragment in DoMessage on the connection's
// read thread (pings are answered there); DoAfterConnect and
// DoAfterDisconnect run on the connect thread. The URL and the caption are
// taken when the remote is turned on, so the threads never wait for the
// remote's lock.
//
// TBaseJSONWebSocketRemote: text messages are JSON values, handed whole to
// DoJSONMessage; what is not JSON is dropped.

#include "Remotes/Core/BaseRemote.h"
#include "Remotes/Network/NetworkRemoteIntf.h"
#include "Remotes/Network/WebSocketFrames.h"
#include "Foundation/SimpleThread.h"
#include "Foundation/SystemLogEntry.h"
#include "SimpleTCPClient/TCPConnection.h"

#include <QUrl>

#include <atomic>
#include <memory>
#include <mutex>

class IPersistentObject;
class IPersistentStorage;

enum TWebSocketMessageType : quint8
{
    wmtBinary,
    wmtText,
    wmtClose,
};

class TBaseWebSocketRemote : public TBaseRemote, public virtual IWebSocketRemote
{
    KV_CLASS(TBaseWebSocketRemote, TBaseRemote)

public:
    explicit TBaseWebSocketRemote(IInstanceData* iInstance);

    // Compact JSON, UTF-8, without escapes, as one text message; raises
    // when no connection is up.
    void SendJSON(const IPersistentObject* iData);
    bool IsOpen() const { return fOpen.load(); }

protected:
    ~TBaseWebSocketRemote() override;

    virtual QString GetURL() const = 0;
    // iCloseStatus counts from normal closure (1000) as 0.
    virtual void DoClientDisconnect(int iCloseStatus);
    virtual void DoMessage(const QByteArray& iData, TWebSocketMessageType iType, bool iEndOfMessage);
    virtual void DoAfterConnect();
    virtual void DoAfterDisconnect();

    void DoTurnOn() override;
    void DoTurnOff() override;
    void BeforeDestroy() override;

    void SendFrame(quint8 iOpcode, const QByteArray& iPayload);

private:
    void ConnectThreadProc();
    void ReadThreadProc();
    void Open(const QUrl& iURL);
    void StopReading();
    void Log(TLogCategory iCategory, const QString& iText);

    TTCPConnection fConnection;
    std::atomic<bool> fOpen{false};
    std::unique_ptr<TSimpleThread> fConnectThread;
    TSimpleThread* fConnectThreadBody = nullptr;
    std::unique_ptr<TSimpleThread> fReadThread;
    TSimpleThread* fReadThreadBody = nullptr;
    mutable std::mutex fRunLock;
    QString fRunCaption;
    QString fRunURL;
};

class TBaseJSONWebSocketRemote : public TBaseWebSocketRemote
{
    KV_CLASS(TBaseJSONWebSocketRemote, TBaseWebSocketRemote)

public:
    explicit TBaseJSONWebSocketRemote(IInstanceData* iInstance);

protected:
    ~TBaseJSONWebSocketRemote() override;

    void DoMessage(const QByteArray& iData, TWebSocketMessageType iType, bool iEndOfMessage) override;
    virtual void DoJSONMessage(IPersistentStorage* iData);

private:
    // The text of the message being received; read thread only.
    QByteArray fBuffer;
};
