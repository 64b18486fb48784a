#pragma once

// The JSON server and client remotes: JSON values as UTF-8 text, each
// followed by one NUL byte, in both directions. They run nothing
// themselves: every message received is announced as an engine message
// (MSG_JSONSERVER_CLIENTDATA, MSG_JSONCLIENT_DATA, with the connect and
// disconnect messages), and scripts send with Send, SendTo, Broadcast and
// BroadcastExcept. What this system sends is compact and escaped, so pure
// ASCII. A message that is not JSON is dropped without a word.
//
// Received bytes waiting for their NUL are bounded (cMaxJSONMessage); a
// peer that sends more without one is dropped.

#include "Remotes/Network/NetworkClientRemote.h"
#include "Remotes/Network/NetworkInput.h"
#include "Remotes/Network/TCPServerRemote.h"

// The longest JSON message taken from a peer.
inline constexpr qsizetype cMaxJSONMessage = 16 * 1024 * 1024;

// The wire form of one message: compact, escaped JSON and the NUL.
QByteArray JSONMessageBytes(const IPersistentStorage* iData);
// A received message's value; empty for a text that is not JSON.
TRef<IPersistentStorage> ParseJSONMessage(const QByteArray& iMessage);

class TJSONServerRemote : public TBaseTCPServerRemote, public virtual IJSONServerRemote
{
    KV_CLASS(TJSONServerRemote, TBaseTCPServerRemote)

public:
    explicit TJSONServerRemote(IInstanceData* iInstance);

    // Queued for the server's thread; nothing for a client ID no open
    // connection has. A client whose write fails is dropped; the others
    // still get the message.
    void SendTo(quint32 iClient, IPersistentStorage* iData) override;
    void Broadcast(IPersistentStorage* iData) override;
    void BroadcastExcept(quint32 iClient, IPersistentStorage* iData) override;

protected:
    ~TJSONServerRemote() override;

    qint32 GetDefaultPort() const override { return 9303; }
    void DoConnect(TTCPServerContext& ioContext) override;
    void DoDisconnect(TTCPServerContext& ioContext) override;
    void DoExecute(TTCPServerContext& ioContext) override;

private:
    void HandleMessage(quint32 iClient, const QByteArray& iMessage);
    void Send(std::function<bool(quint32)> iTo, IPersistentStorage* iData);
};

class TJSONClientRemote : public TBaseAsyncSimpleTCPClientRemote, public virtual IJSONClientRemote
{
    KV_CLASS(TJSONClientRemote, TBaseAsyncSimpleTCPClientRemote)

public:
    explicit TJSONClientRemote(IInstanceData* iInstance);

    // At once on the caller's thread; raises when no connection is up.
    void Send(IPersistentStorage* iData) override;

protected:
    ~TJSONClientRemote() override;

    void SetDefaults() override;
    void DoAfterConnect(TBaseSimpleTCPClient* iSender) override;
    void DoAfterDisconnect(TBaseSimpleTCPClient* iSender) override;
    void DoReceive(TBaseSimpleTCPClient* iSender) override;
};
