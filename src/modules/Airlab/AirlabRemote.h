#pragma once

// TAirlabRemote ("Airlab"): a D&R Airlab console on a serial port. The
// console sends three-byte messages when a channel is switched on or off
// and when one of its two on-air signals changes; each runs the command
// configured for it. Nothing is sent to the console. The commands are
// read as each message arrives, so changing them restarts nothing.

#include "Remotes/Serial/SerialRemote.h"
#include "modules/Airlab/AirlabMessageReader.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>

// The commands of each channel 1 .. 16 and on-air signal 1 .. 2, off and on.
struct TAirlabRemoteConfigData
{
    // [channel - 1][0 = off, 1 = on]
    std::array<std::array<QString, 2>, cAirlabChannelCount> ChannelCommands;
    std::array<std::array<QString, 2>, cAirlabOnAirCount> OnAirCommands;

    // "Channel%dOn"/"Channel%dOff", "OnAir%dOn"/"OnAir%dOff"; only the ones
    // not empty are written, missing ones read as empty.
    TRef<IConfigValues> GetConfig() const;
    void SetConfig(const IConfigValues* iConfig);

    friend bool operator==(const TAirlabRemoteConfigData&, const TAirlabRemoteConfigData&) = default;
};

// The command of an event, empty when none is set.
QString AirlabCommand(const TAirlabRemoteConfigData& iData, const TAirlabEvent& iEvent);

class IAirlabRemote : public virtual IBaseComPortRemote
{
    KV_INTERFACE_ID("{6A1F0E52-3C8B-4D7A-9E61-2B5D8C4F7A13}")
public:
    virtual TAirlabRemoteConfigData GetConfigData() const = 0;
    virtual void SetConfigData(const TAirlabRemoteConfigData& iValue) = 0;

protected:
    ~IAirlabRemote() override = default;
};

class TAirlabRemote final : public TBaseComPortRemote, public virtual IAirlabRemote
{
    KV_CLASS(TAirlabRemote, TBaseComPortRemote)

public:
    explicit TAirlabRemote(IInstanceData* iInstance);

    TAirlabRemoteConfigData GetConfigData() const override;
    void SetConfigData(const TAirlabRemoteConfigData& iValue) override;

protected:
    ~TAirlabRemote() override;

    TRef<IConfigValues> DoGetConfig() const override;
    void DoSetConfig(const IConfigValues* iConfig) override;
    void DoTurnOff() override;
    void DoDataReceived(const QByteArray& iData) override;

private:
    TAirlabRemoteConfigData fConfigData;
    // The remote's queue only.
    TAirlabMessageReader fReader;
};
