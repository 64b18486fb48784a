#pragma once

// TAEQVirtualGPIORemote ("AEQVirtualGPIO"): the virtual GPIO datagrams of
// AEQ consoles (Capitol IP, Forum IP) on a UDP port, 2001 unless set. A
// datagram is exactly ten bytes: "AEQ_RUN:", the GPI 0 .. 255 and its state
// (1 on, anything else off). A change of a GPI's state runs the command set
// for the GPI and the new state; a repeated state runs nothing. Nothing is
// sent back. The commands are read as each datagram arrives, so changing
// them restarts nothing.
//
// "AllowedSender" (an address, empty for any) limits whose datagrams count:
// the console has no log-in, so on a shared network anybody could fire the
// GPIs otherwise.

#include "Remotes/Network/UDPServerRemote.h"
#include "modules/AEQ/AEQGPIStates.h"

#include <QByteArray>
#include <QHostAddress>
#include <QString>

#include <array>
#include <optional>

struct TAEQVirtualGPIOConfigData
{
    // [GPI][0 = off, 1 = on]; empty: none.
    std::array<std::array<QString, 2>, cAEQGPICount> GPICommands;

    // "GPI%dOn"/"GPI%dOff", only those not empty.
    TRef<IConfigValues> GetConfig() const;
    void SetConfig(const IConfigValues* iConfig);

    friend bool operator==(const TAEQVirtualGPIOConfigData&, const TAEQVirtualGPIOConfigData&) = default;
};

class IAEQVirtualGPIORemote : public virtual IUDPServerRemote
{
    KV_INTERFACE_ID("{9D2C6B18-47E0-4A35-8F1B-C07E5A39D264}")
public:
    virtual TAEQVirtualGPIOConfigData GetConfigData() const = 0;
    virtual void SetConfigData(const TAEQVirtualGPIOConfigData& iValue) = 0;

protected:
    ~IAEQVirtualGPIORemote() override = default;
};

class TAEQVirtualGPIORemote final : public TBaseUDPServerRemote, public virtual IAEQVirtualGPIORemote
{
    KV_CLASS(TAEQVirtualGPIORemote, TBaseUDPServerRemote)

public:
    explicit TAEQVirtualGPIORemote(IInstanceData* iInstance);

    TAEQVirtualGPIOConfigData GetConfigData() const override;
    void SetConfigData(const TAEQVirtualGPIOConfigData& iValue) override;

protected:
    ~TAEQVirtualGPIORemote() override;

    void SetDefaults() override;
    TRef<IConfigValues> DoGetConfig() const override;
    void DoSetConfig(const IConfigValues* iConfig) override;
    void DoTurnOn() override;
    void DoUDPRead(const TUDPDatagram& iDatagram) override;

private:
    TAEQVirtualGPIOConfigData fConfigData;
    QString fAllowedSender;
    // Copied at turn-on for the server's thread; null: any sender.
    QHostAddress fRunAllowedSender;
    // The server's thread only; kept over restarts of the remote.
    TAEQGPIStates fStates;
};
