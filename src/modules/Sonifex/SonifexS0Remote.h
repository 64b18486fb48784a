#pragma once

// TSonifexS0Remote ("SonifexS0"): the status lines of a Sonifex S0 mixer on
// a serial port. Each line ("#<event><channel>", ended by a carriage
// return) is a fader, start-button or PFL event of one of nine channels,
// and runs the commands configured for the channel and event. Nothing is
// sent to the mixer.
//
// TSonifexS0LineMapper keeps the channels' fader-open and start-armed flags
// and turns lines into events: a start press arms a channel while its
// fader is open and toggles the arming while it is closed; an armed channel
// adds "Fader+Start on/off" to every fader open and close.

#include "Remotes/Serial/SerialRemote.h"
#include "modules/Sonifex/SonifexTypes.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>

inline constexpr int cS0ChannelCount = 9;
inline constexpr int cS0EventCount = 7;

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

struct TS0Event
{
    int Channel = 0;
    TS0ChannelEvent Event = ceFaderOpen;

    friend bool operator==(const TS0Event&, const TS0Event&) = default;
};

class TSonifexS0LineMapper
{
public:
    // A line that grows beyond this without a carriage return is dropped.
    static constexpr qsizetype cMaxLine = 4096;

    // The events of the lines that iData completes, in order.
    QList<TS0Event> Feed(const QByteArray& iData);
    // The events of one line (without its carriage return).
    QList<TS0Event> HandleLine(const QByteArray& iLine);
    // Empties the buffer and clears every channel's flags.
    void Reset();

    bool FaderOpen(int iChannel) const { return fChannels[std::size_t(iChannel - 1)].FaderOpen; }
    bool StartArmed(int iChannel) const { return fChannels[std::size_t(iChannel - 1)].StartArmed; }

private:
    struct TChannel
    {
        bool FaderOpen = false;
        bool StartArmed = false;
    };

    QByteArray fBuffer;
    // Bytes of an overlong line are skipped up to its carriage return.
    bool fSkipping = false;
    std::array<TChannel, cS0ChannelCount> fChannels{};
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
