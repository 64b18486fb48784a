#pragma once

// The frames of the RM2200D console, the same in both directions: the start
// byte 0xFD, the number of data values (1 to 255) and the values, with no
// checksum and no end byte. The length and every value from 0xF0 to 0xFF
// travel as 0xF8 and the value less 0xF0, so 0xFD never occurs inside a
// frame. And the three messages the console sends: the audio source on a
// fader, a fader's status and a button.
//
// Plain values without locks; one reader per connection.

#include "modules/DHD/DHDPacketProtocol.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <vector>

inline constexpr quint8 cRM2200DStart = 0xFD;
inline constexpr quint8 cRM2200DEscape = 0xF8;
inline constexpr int cMaxRM2200DData = 255;
// Faders 1..16 report their source and status.
inline constexpr int cRM2200DFaderCount = 16;

// Raises EDHDProtocolError for no data ("No data.") or more than 255 bytes
// ("Data is too long.").
QByteArray EncodeRM2200DFrame(const QByteArray& iData);

class TRM2200DFrameReader
{
public:
    struct TResult
    {
        // The data values of each complete frame.
        std::vector<QByteArray> Frames;
        // A frame given up (an escape above 0x0F): the reader hunts for
        // the next start byte.
        QStringList Errors;
    };

    TResult Append(const QByteArray& iBytes);
    // Between a start byte and the frame's last value.
    bool InFrame() const { return fState != rsHunt; }
    // Drops a frame begun (a time-out or a new connection).
    void Reset();

private:
    enum TState : quint8
    {
        rsHunt,
        rsLength,
        rsData,
    };

    // The unescaped value, or false (with oError) when the byte cannot follow an escape.
    bool TakeValue(quint8 iByte, quint8& oValue, QString& oError);

    TState fState = rsHunt;
    bool fEscape = false;
    int fLength = 0;
    QByteArray fData;
};

enum TRM2200DMessageKind : quint8
{
    rmkNone,
    // [fader, ID high, ID low]
    rmkAudioSource,
    // [fader, status high, status low, second high, second low]
    rmkFaderStatus,
    // [-, button, pressed]
    rmkButton,
};

struct TRM2200DMessage
{
    TRM2200DMessageKind Kind = rmkNone;
    // 1..16.
    int Fader = 0;
    qint32 AudioID = 0;
    quint16 Status = 0;
    quint16 SecondWord = 0;
    // 1..165.
    int Button = 0;
    bool Pressed = false;
};

// Bits of the status word.
inline constexpr quint16 cRM2200DFaderOn = 0x4000;
inline constexpr quint16 cRM2200DPFLOn = 0x1000;

// The message of a frame's values: rmkNone for another code, a known code
// of another length, a fader outside 1..16 or a button outside 1..165.
TRM2200DMessage ParseRM2200DMessage(const QByteArray& iValues);
