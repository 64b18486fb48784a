#pragma once

// Sends single UDP datagrams from any thread, over a socket of its own
// (broadcast permission only where asked for). Raises ESocketError for a
// name that cannot be resolved, a port outside 0..65535 or a failed send.

#include <QByteArray>
#include <QString>

#include <mutex>

class TUDPSender
{
public:
    explicit TUDPSender(bool iAllowBroadcast = false);
    ~TUDPSender();
    TUDPSender(const TUDPSender&) = delete;
    TUDPSender& operator=(const TUDPSender&) = delete;

    // The local address datagrams leave from; empty for any. Takes effect
    // with the next send.
    void SetBindAddress(const QString& iAddress);
    void Send(const QString& iHost, int iPort, const QByteArray& iData);

private:
    void Open(int iFamily);
    void Close();

    const bool fAllowBroadcast;
    std::mutex fLock;
    QString fBindAddress;
    int fSocket = -1;
    int fFamily = 0;
};
