/*
 * Cuts a serial byte stream into lines and turns each into channel events. Feed keeps an
 * unfinished line for the next call, and HandleLine updates the channel's flags, so lines must
 * arrive in order.
 */
#include "modules/Sonifex/SonifexS0LineMapper.h"

QList<TS0Event> TSonifexS0LineMapper::Feed(const QByteArray& iData)
{
    QList<TS0Event> events;
    fBuffer.append(iData);
    for (qsizetype end = fBuffer.indexOf('\r'); end >= 0; end = fBuffer.indexOf('\r')) {
        const QByteArray line = fBuffer.left(end);
        fBuffer.remove(0, end + 1);
        if (fSkipping)
            fSkipping = false;
        else
            events.append(HandleLine(line));
    }
    // Only an unfinished tail is left here. While skipping, further oversized tails are dropped
    // too, until a carriage return ends the line.
    if (fBuffer.size() > cMaxLine) {
        // No status line is that long: skip the rest of it.
        fBuffer.clear();
        fSkipping = true;
    }
    return events;
}

QList<TS0Event> TSonifexS0LineMapper::HandleLine(const QByteArray& iLine)
{
    // "#" + kind + one digit, nothing else (a line feed left from "\r\n"
    // before it makes the line match nothing).
    if (iLine.size() != 3 || iLine.at(0) != '#' || iLine.at(2) < '1' || iLine.at(2) > '9')
        return {};
    const int channel = iLine.at(2) - '0';
    TChannel& state = fChannels[std::size_t(channel - 1)];
    QList<TS0Event> events;
    const auto add = [&](TS0ChannelEvent iEvent) { events.append({channel, iEvent}); };
    switch (iLine.at(1)) {
    case 'b':
        add(cePFLOn);
        break;
    case 'c':
        add(cePFLOff);
        break;
    case '2':
        state.FaderOpen = true;
        add(ceFaderOpen);
        if (state.StartArmed)
            add(ceFaderStartOn);
        break;
    case '3':
        state.FaderOpen = false;
        add(ceFaderClose);
        if (state.StartArmed)
            add(ceFaderStartOff);
        break;
    case '1':
        add(ceStartButton);
        // "#21", "#11", "#31" give fader open, then start button and Fader+Start on, then fader
        // close and Fader+Start off. Closing does not disarm, so the next "#21" adds Fader+Start
        // on again.
        if (state.FaderOpen) {
            state.StartArmed = true;
            add(ceFaderStartOn);
        } else {
            state.StartArmed = !state.StartArmed;
        }
        break;
    default:
        break;
    }
    return events;
}

void TSonifexS0LineMapper::Reset()
{
    fBuffer.clear();
    fSkipping = false;
    fChannels = {};
}
