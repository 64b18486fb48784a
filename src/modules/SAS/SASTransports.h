#pragma once

// The two transports of the SAS console remote: TSerialSASRemote
// ("SerialSAS") over a port of the instance's serial ports, and
// TIPSASRemote ("IPSAS") over a TCP connection that it keeps up by itself,
// polls every 10 s with SAS_GET_DEVSTATUS and, when it comes up again after
// a loss, starts anew (reset, source selection). A refused or failed
// connect waits 5 s before the next attempt, so an absent console neither
// spins nor floods the log.
//
// Threads: the TCP client's threads only post to the remote's own queue
// (the link's start and end, the bytes received, in that order); the
// remote reads and answers on its message thread, as the serial port's
// MSG_COMPORT_DATA is handled there too.

#include "modules/SAS/BaseSASRemote.h"

#include <atomic>
#include <memory>

class IComPort;
class TSimpleBufferedAsyncTCPClient;

class TSerialSASRemote final : public TBaseSASRemote, public virtual ISerialSASRemote
{
    KV_CLASS(TSerialSASRemote, TBaseSASRemote)

public:
    explicit TSerialSASRemote(IInstanceData* iInstance);

    QString GetPort() const override;
    void SetPort(const QString& iValue) override;

protected:
    ~TSerialSASRemote() override;

    void DoProcessMessage(const TMessageRec& iMessage) override;
    void DoTurnOn() override;
    void DoTurnOff() override;
    void SendData(const QByteArray& iBytes) override;

private:
    QString fPort;
    // Held from turning on to turning off; the port stays open for its other users.
    IComPort* fComPort = nullptr;
};

class TIPSASRemote final : public TBaseSASRemote, public virtual IIPSASRemote
{
    KV_CLASS(TIPSASRemote, TBaseSASRemote)

public:
    explicit TIPSASRemote(IInstanceData* iInstance);

    QString GetHost() const override;
    void SetHost(const QString& iValue) override;
    qint32 GetPort() const override;
    void SetPort(qint32 iValue) override;

    static constexpr int cPollInterval = 10000;
    static constexpr int cConnectTimeout = 10000;

protected:
    ~TIPSASRemote() override;

    void AfterConstruction() override;
    void DoProcessMessage(const TMessageRec& iMessage) override;
    void DoTurnOn() override;
    void DoTurnOff() override;
    void SendData(const QByteArray& iBytes) override;

private:
    // What the TCP client's threads post (MSG_DATA_READY from the remote itself).
    enum TLinkEvent : int
    {
        leConnected,
        leData,
        leDisconnected,
        lePoll,
    };
    void PostLinkEvent(TLinkEvent iEvent, const QByteArray& iData = {}, qint32 iDelay = 0);
    bool IsConnected() const;

    QString fHost;
    qint32 fPort = cDefaultSASTCPPort;
    std::unique_ptr<TSimpleBufferedAsyncTCPClient> fTCPClient;
    std::atomic<TMessageHandle> fOwnHandle{0};
    // Counts the connections, so a poll of an earlier one ends its chain.
    std::atomic<int> fConnection{0};
};
