#pragma once

// TAirlabMessageReader frames the bytes a D&R Airlab console sends: a
// message starts with 0x82 to 0x85 and is three bytes long; any other byte
// is skipped (resync). Channel bytes of 16 or more and on-air values other
// than 0 and 1 consume their message without an event. The events come out
// in arrival order.

#include <QByteArray>
#include <QList>

inline constexpr int cAirlabChannelCount = 16;
inline constexpr int cAirlabOnAirCount = 2;

struct TAirlabEvent
{
    enum TKind
    {
        Channel,
        OnAir
    };
    TKind Kind = Channel;
    // Channel 1 .. 16 or signal 1 .. 2.
    int Number = 0;
    bool On = false;

    friend bool operator==(const TAirlabEvent&, const TAirlabEvent&) = default;
};

class TAirlabMessageReader
{
public:
    // At most this many bytes wait for the rest of a message.
    static constexpr qsizetype cMaxBuffered = 4096;

    // The events completed by iData; an incomplete message waits for more.
    QList<TAirlabEvent> Feed(const QByteArray& iData);
    void Reset() { fBuffer.clear(); }
    qsizetype Buffered() const { return fBuffer.size(); }

private:
    QByteArray fBuffer;
};

