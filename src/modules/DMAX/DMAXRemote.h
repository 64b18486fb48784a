#pragma once

// TDMAXRemote ("DMAX"): a Barth D.MAX console on its serial interface. The
// console reports per fader the routed input channel, GO (fader start),
// PFL, NEXT, the OPT keys and the fader volume; the remote runs the
// commands configured per key, input channel and new state, so a command
// follows its source wherever the console routes it. Scripts set the GO
// lamps and the PFL (SetGoStatus, SetPFL). The commands are read as each
// frame arrives, so changing them restarts nothing (no new requests).

#include "Remotes/Serial/SerialRemote.h"
#include "modules/DMAX/DMAXProtocol.h"

#include <QString>

#include <mutex>

// "FaderOn1", "OPTOff3", "Volume12" ... for the input channels 1 .. 32,
// only those not empty; reading keeps a missing key's value.
void WriteDMAXCommands(const TDMAXCommands& iCommands, IConfigValues* ioConfig);
void ReadDMAXCommands(TDMAXCommands& ioCommands, const IConfigValues* iConfig);

class IDMAXRemote : public virtual IBaseComPortRemote
{
    KV_INTERFACE_ID("{C84E1F27-6B93-4D05-A2E8-71F0B3D95C46}")
public:
    virtual QString GetCommand(TDMAXKey iKey, quint8 iChannel, bool iStatus) const = 0;
    virtual void SetCommand(TDMAXKey iKey, quint8 iChannel, bool iStatus, const QString& iValue) = 0;
    virtual QString GetVolumeCommand(quint8 iChannel) const = 0;
    virtual void SetVolumeCommand(quint8 iChannel, const QString& iValue) = 0;
    virtual quint8 GetChannelOfFader(quint8 iFader) const = 0;
    virtual quint8 GetFaderOfChannel(quint8 iChannel) const = 0;
    // Faders outside 1 .. 12 are ignored; raises while the port is not open.
    virtual void SetGoStatus(quint8 iFader, bool iStatus) = 0;
    // Fader 0: no PFL; above 12 ignored.
    virtual void SetPFL(quint8 iFader) = 0;

protected:
    ~IDMAXRemote() override = default;
};

class TDMAXRemote final : public TBaseComPortRemote, public virtual IDMAXRemote
{
    KV_CLASS(TDMAXRemote, TBaseComPortRemote)

public:
    explicit TDMAXRemote(IInstanceData* iInstance);

    QString GetCommand(TDMAXKey iKey, quint8 iChannel, bool iStatus) const override;
    void SetCommand(TDMAXKey iKey, quint8 iChannel, bool iStatus, const QString& iValue) override;
    QString GetVolumeCommand(quint8 iChannel) const override;
    void SetVolumeCommand(quint8 iChannel, const QString& iValue) override;
    quint8 GetChannelOfFader(quint8 iFader) const override;
    quint8 GetFaderOfChannel(quint8 iChannel) const override;
    void SetGoStatus(quint8 iFader, bool iStatus) override;
    void SetPFL(quint8 iFader) override;

protected:
    ~TDMAXRemote() override;

    TRef<IConfigValues> DoGetConfig() const override;
    void DoSetConfig(const IConfigValues* iConfig) override;
    void DoTurnOn() override;
    void DoTurnOff() override;
    void DoDataReceived(const QByteArray& iData) override;

private:
    void Send(const QByteArray& iFrame);

    TDMAXCommands fCommands;
    // The remote's queue only.
    TDMAXFrameReader fReader;
    // The console's state and the port scripts send on; kept over a restart.
    mutable std::mutex fStateLock;
    TDMAXConsoleState fState;
    IComPort* fSendPort = nullptr;
};
