/*
 * Appends incoming bytes to fBuffer, cuts complete messages off its front and turns them into
 * events, so a message may be split anywhere between two calls.
 */
#include "modules/Airlab/AirlabMessageReader.h"

QList<TAirlabEvent> TAirlabMessageReader::Feed(const QByteArray& iData)
{
    QList<TAirlabEvent> events;
    fBuffer.append(iData);
    qsizetype position = 0;
    while (position < fBuffer.size()) {
        const auto first = static_cast<quint8>(fBuffer.at(position));
        if (first < 0x82 || first > 0x85) {
            ++position;
            continue;
        }
        if (fBuffer.size() - position < 3)
            break;
        const auto channel = static_cast<quint8>(fBuffer.at(position + 1));
        const auto value = static_cast<quint8>(fBuffer.at(position + 2));
        // Examples: 0x82 0x04 and any third byte switch channel 5 on, and 0x83 switches it off.
        // 0x85, any second byte and 0x01 turn on-air signal 2 on.
        if (first <= 0x83) {
            if (channel < cAirlabChannelCount)
                events.append({TAirlabEvent::Channel, channel + 1, first == 0x82});
        } else if (value <= 1) {
            events.append({TAirlabEvent::OnAir, first - 0x83, value == 1});
        }
        position += 3;
    }
    fBuffer.remove(0, position);
    // Only a message's first two bytes can be left, but a cap costs nothing.
    if (fBuffer.size() > cMaxBuffered)
        fBuffer.clear();
    return events;
}
