#pragma once

// TSonifexS0LineMapper turns the status lines of a Sonifex S0 mixer
// ("#<kind><channel>" ended by a carriage return) into channel events and
// keeps the channels' fader-open and start-armed flags: a start press arms
// a channel while its fader is open and toggles the arming while it is
// closed; an armed channel adds "Fader+Start on/off" to every fader open
// and close. Lines that match nothing, and channel 0, give nothing.

#include "modules/Sonifex/SonifexTypes.h"

#include <QByteArray>
#include <QList>

#include <array>

inline constexpr int cS0ChannelCount = 9;
inline constexpr int cS0EventCount = 7;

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

