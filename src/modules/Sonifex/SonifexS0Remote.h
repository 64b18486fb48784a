#pragma once

// TSonifexS0Remote ("SonifexS0"): the status lines of a Sonifex S0 mixer on
// a serial port. Each line ("#<event><channel>", ended by a carriage
// return) is a fader, start-button or PFL event of one of nine channels,
// and runs the commands configured for the channel and event. Nothing is
// sent to the mixer. The commands are read as each line arrives, so
// changing them restarts nothing (the channels stay armed).

#include "Remotes/Serial/SerialRemote.h"
#include "modules/Sonifex/SonifexS0LineMapper.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>

struct TSonifexS0RemoteConfigData
{
    // [channel - 1][event]; empty: none.
    std::array<std::array<QString, cS0EventCount>, cS0ChannelCount> ChannelCommands;

    QString& Command(int iChannel, TS0ChannelEvent iEvent)
    {
        return ChannelCommands[std::size_t(iChannel - 1)][std::size_t(iEvent)];
    }
    const QString& Command(int iChannel, TS0ChannelEvent iEvent) const
    {
        return ChannelCommands[std::size_t(iChannel - 1)][std::size_t(iEvent)];
    }

    // "Channel%d%s" (channel, event key), only those not empty.
    TRef<IConfigValues> GetConfig() const;
    void SetConfig(const IConfigValues* iConfig);

    friend bool operator==(const TSonifexS0RemoteConfigData&, const TSonifexS0RemoteConfigData&) = default;
};

class ISonifexS0Remote : public virtual IBaseComPortRemote
{
    KV_INTERFACE_ID("{3E5A9C71-0B2D-4F86-A7C3-95D1E8B64F20}")
public:
    virtual TSonifexS0RemoteConfigData GetConfigData() const = 0;
    virtual void SetConfigData(const TSonifexS0RemoteConfigData& iValue) = 0;

protected:
    ~ISonifexS0Remote() override = default;
};

class TSonifexS0Remote final : public TBaseComPortRemote, public virtual ISonifexS0Remote
{
    KV_CLASS(TSonifexS0Remote, TBaseComPortRemote)

public:
    explicit TSonifexS0Remote(IInstanceData* iInstance);

    TSonifexS0RemoteConfigData GetConfigData() const override;
    void SetConfigData(const TSonifexS0RemoteConfigData& iValue) override;

protected:
    ~TSonifexS0Remote() override;

    TRef<IConfigValues> DoGetConfig() const override;
    void DoSetConfig(const IConfigValues* iConfig) override;
    void DoTurnOn() override;
    void DoDataReceived(const QByteArray& iData) override;

private:
    TSonifexS0RemoteConfigData fConfigData;
    // The remote's queue only.
    TSonifexS0LineMapper fMapper;
};
