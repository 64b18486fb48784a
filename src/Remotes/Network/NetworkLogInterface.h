#pragma once

// The network log outputs: a text made from a template for each logged
// playout event (item start or stop, current title, nothing playing), sent
// to Host:Port over TCP (a new connection per event, nothing read back) or
// as one UDP datagram. Nothing is added to the text: a template that should
// end in a line break contains one.
//
// DoLog returns at once; expanding, encoding and sending run on a small
// pool of threads of the output's own, so the message thread never waits
// for the network. The pool and its queue are bounded: an event that finds
// the queue full is dropped with a log line. A failure is logged as
// "Logging error (%s): %s" and not retried.
//
// The log interface base of the logging subsystem (filters, delay, its
// text encodings) calls DoLog for every event that passes; until it exists
// the outputs are configuration objects with their own keys.

#include "Classes/Config/ConfigObject.h"
#include "logging/LoggingEvent.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>

class IPlaylist;
class QThreadPool;

class INetworkLogInterface : public virtual IConfigObject
{
    KV_INTERFACE_ID("{D2A96F31-5B47-4E8C-A1D3-7C0E4B9F6A25}")
public:
    virtual QString GetHost() const = 0;
    virtual void SetHost(const QString& iValue) = 0;
    virtual qint32 GetPort() const = 0;
    virtual void SetPort(qint32 iValue) = 0;
    virtual QString GetTemplate() const = 0;
    virtual void SetTemplate(const QString& iValue) = 0;

protected:
    ~INetworkLogInterface() override = default;
};

class ITCPLogInterface : public virtual INetworkLogInterface
{
    KV_INTERFACE_ID("{81E4C7B2-6A09-4D53-9F2E-3B5D8A1C7E46}")

protected:
    ~ITCPLogInterface() override = default;
};

class IUDPLogInterface : public virtual INetworkLogInterface
{
    KV_INTERFACE_ID("{3F7B2D68-C15E-4A94-8D0B-6E2A9C4F1B73}")

protected:
    ~IUDPLogInterface() override = default;
};

class TBaseNetworkLogInterface : public TConfigObject, public virtual INetworkLogInterface
{
    KV_CLASS(TBaseNetworkLogInterface, TConfigObject)

public:
    // Events waiting for a sender beyond this are dropped.
    static constexpr int cMaxQueuedEvents = 1000;
    static constexpr int cMaxSenderThreads = 4;

    explicit TBaseNetworkLogInterface(IInstanceData* iInstance);

    QString GetHost() const override;
    void SetHost(const QString& iValue) override;
    qint32 GetPort() const override;
    void SetPort(qint32 iValue) override;
    QString GetTemplate() const override;
    void SetTemplate(const QString& iValue) override;
    // "%s (%s:%d)": the class description, Host and Port.
    QString GetCaption() const override;

    // iItems: the event's item first, then the items after it (may be null).
    void DoLog(const TLoggingEvent& iEvent, IPlaylist* iItems);
    // Waits until every event handed over was sent or failed (tests, shutdown).
    void WaitForSends();

protected:
    ~TBaseNetworkLogInterface() override;

    void BeforeDestroy() override;
    // Sends the bytes to iHost:iPort; raises on failure.
    virtual void SendData(const QString& iHost, int iPort, const QByteArray& iData) = 0;

private:
    QString fHost;
    qint32 fPort = 0;
    QString fTemplate;
    bool fUTF8Encoding = true;
    std::unique_ptr<QThreadPool> fPool;
    std::atomic<int> fQueued{0};
};

class TTCPLogInterface : public TBaseNetworkLogInterface, public virtual ITCPLogInterface
{
    KV_CLASS(TTCPLogInterface, TBaseNetworkLogInterface)

public:
    explicit TTCPLogInterface(IInstanceData* iInstance);

protected:
    ~TTCPLogInterface() override;
    void SendData(const QString& iHost, int iPort, const QByteArray& iData) override;
};

class TUDPLogInterface : public TBaseNetworkLogInterface, public virtual IUDPLogInterface
{
    KV_CLASS(TUDPLogInterface, TBaseNetworkLogInterface)

public:
    explicit TUDPLogInterface(IInstanceData* iInstance);

protected:
    ~TUDPLogInterface() override;
    void SendData(const QString& iHost, int iPort, const QByteArray& iData) override;
};
