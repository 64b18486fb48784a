#pragma once

// The server side of WebSocket connections as the HTTP server's owners see
// it. TSimpleWSServer is one endpoint (one document path): the set of its
// open connections, to send to one, to all, or to all but one. A
// TSimpleWSConnection is one open connection, run by the HTTP server on the
// library's stream (Boost.Beast), which answers pings, assembles messages
// and keeps RFC 6455's rules (masked client frames, control frames of at
// most 125 bytes, the upgrade headers). TSimpleWSPacket is one message.

#include "Remotes/Network/WebSocketFrames.h"
#include "Remotes/REST/RESTPlugin.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <map>
#include <memory>
#include <mutex>

struct TSimpleWSPacket
{
    quint8 Opcode = wsoText;
    QByteArray Payload;

    static TSimpleWSPacket Create(quint8 iOpcode) { return TSimpleWSPacket{iOpcode, {}}; }
    static TSimpleWSPacket NewText(const QString& iText) { return TSimpleWSPacket{wsoText, iText.toUtf8()}; }
    static TSimpleWSPacket NewPong(const QByteArray& iPayload) { return TSimpleWSPacket{wsoPong, iPayload}; }
    void Clear() { Payload.clear(); }
};

class TSimpleWSConnection
{
public:
    virtual ~TSimpleWSConnection() = default;

    // Queues a text or binary message (control frames are the stream's
    // own); returns at once, from any thread. A connection that has ended
    // drops it.
    virtual void SendPacket(const TSimpleWSPacket& iPacket) = 0;
    // Ends the connection from any thread; its read then fails and it winds
    // down.
    virtual void Disconnect() = 0;

    const TRESTWSConnectionInfo& Info() const { return fInfo; }
    QString IP() const { return fInfo.IP; }
    int Port() const { return fInfo.Port; }

protected:
    TRESTWSConnectionInfo fInfo;
};

// Thread-safe; the set's lock is held while a connection queues a packet,
// never the other way round.
class TSimpleWSServer
{
public:
    ~TSimpleWSServer() { DisconnectAll(); }

    void Add(const std::shared_ptr<TSimpleWSConnection>& iConnection);
    void Remove(quint32 iID);
    std::shared_ptr<TSimpleWSConnection> Find(quint32 iID);
    // Nothing when the connection is not (or no longer) open here.
    void SendTo(quint32 iID, const TSimpleWSPacket& iPacket);
    // To every connection but iExceptTo (0: none).
    void Broadcast(const TSimpleWSPacket& iPacket, quint32 iExceptTo = 0);
    void DisconnectAll();

private:
    std::mutex fLock;
    std::map<quint32, std::shared_ptr<TSimpleWSConnection>> fConnections;
};
