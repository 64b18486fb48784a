#pragma once

// TTCPClientRemote: connects to a TCP command server, logs in with "AUTH"
// and the password after every connection (unless in dummy mode) and runs
// every line the server sends as a text command (with the command prefix
// removed when one is set). In dummy mode it discards what it receives and
// serves scripts as an outgoing line connection.

#include "Remotes/Network/NetworkClientRemote.h"
#include "Remotes/Network/NetworkCommandPolicy.h"

class TTCPClientRemote : public TBaseAsyncSimpleTCPClientRemote,
                         public virtual ITCPClientRemote,
                         public TNetworkCommandPolicy
{
    KV_CLASS(TTCPClientRemote, TBaseAsyncSimpleTCPClientRemote)

public:
    explicit TTCPClientRemote(IInstanceData* iInstance);

protected:
    ~TTCPClientRemote() override;

    void SetDefaults() override;
    void CaptureRunSettings() override;
    void DoAfterConnect(TBaseSimpleTCPClient* iSender) override;
    void DoReceive(TBaseSimpleTCPClient* iSender) override;

private:
    QString fPassword;
    QString fCommandPrefix;
    bool fDummyMode = false;

    struct TRunSettings
    {
        QString Password;
        QString CommandPrefix;
        bool DummyMode = false;
    };
    TRunSettings RunSettings() const;
    mutable std::mutex fSettingsLock;
    TRunSettings fRunSettings;
};
