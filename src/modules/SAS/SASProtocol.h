#pragma once

// The packets of SAS broadcast consoles, the same over a serial line and
// TCP: STX (0x02), the length L of command and data, a command code of one
// byte (codes up to 255) or two (high byte first, bit 7 of the first set),
// the data, and a checksum that makes the sum of command and data bytes 0
// modulo 256. Each packet received is answered with a bare ACK (0x06) or,
// for a bad one, NAK (0x15).

#include "Foundation/Exceptions.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <vector>

KV_DECLARE_EXCEPTION(ESASProtocolError, EMessage)

inline constexpr char cSASSTX = 0x02;
inline constexpr char cSASACK = 0x06;
inline constexpr char cSASNAK = 0x15;

// GPIs are numbered 1 to 64; on the wire they count from 0.
inline constexpr int SAS_MAX_GPI = 64;

// The command codes by the names scripts know them by.
enum TSASCommandCode : quint16
{
    SAS_GET_DEVSTATUS = 1,
    SAS_DEVSTATUS = 2,
    SAS_GET_FADERSTATUS = 3,
    SAS_FADERSTATUS = 4,
    SAS_GET_SAS_INPUTROUTING = 5,
    SAS_INPUTROUTING = 6,
    SAS_SELECT_SOURCE = 7,
    SAS_SOURCE_SELECTED = 8,
    SAS_DESELECT_SOURCE = 9,
    SAS_SOURCE_DESELECTED = 10,
    SAS_SET_FADER_INPUT_GAIN = 11,
    SAS_BUTTON_PUSHED = 12,
    SAS_BUTTON_RELEASED = 13,
    SAS_SET_FADER_LEVEL = 14,
    SAS_SET_SAS_INPUTROUTING = 15,
    SAS_SET_DISPLAY = 16,
    SAS_SET_FADER_DISPLAY_1 = 17,
    SAS_SET_FADER_DISPLAY_2 = 18,
    SAS_SET_BUTTONTEXT = 19,
    SAS_SET_BUTTONLIGHT = 20,
    SAS_SET_FADER_READY = 21,
    SAS_SET_PRELISTEN1_ON = 22,
    SAS_SET_PRELISTEN1_OFF = 23,
    SAS_CHANNEL_BUTTON_PUSHED = 25,
    SAS_SET_CHANNEL_BUTTONLIGHT = 26,
    SAS_SET_CHANNEL_BUTTONTEXT = 27,
    SAS_STOP_PLAYTIME = 28,
    SAS_START_PLAYTIME = 29,
    SAS_GET_FADER_LEVEL = 30,
    SAS_FADER_LEVEL = 31,
    SAS_RESET_FADER_READY = 32,
    SAS_SET_GPI = 33,
    SAS_GPI_EVENT = 34,
    SAS_SET_PROTOCOL = 35,
    SAS_SOURCE_STATUS = 36,
    SAS_NEXT_SOURCE = 37,
    SAS_SET_NEXT_BUTTONLIGHT = 38,
    SAS_ACCESS_FADER = 39,
    SAS_SET_FADER_AUX_MODE = 40,
    SAS_DESKSTATUS = 41,
    SAS_SET_ZI = 42,
    SAS_GET_FADER_INPUT_GAIN = 43,
    SAS_FADER_INPUT_GAIN = 44,
    SAS_SET_FADER_START = 45,
    SAS_SET_NEXT_TEXT = 46,
    SAS_SET_PRELISTEN2_ON = 47,
    SAS_SET_PRELISTEN2_OFF = 48,
    SAS_GET_FADER_LEVEL_MANUAL = 49,
    SAS_FADER_LEVEL_MANUAL = 50,
    SAS_INIT_DOWNLOAD = 96,
    SAS_NEED_DOWNLOAD = 97,
    SAS_START_DOWNLOAD = 98,
    SAS_ERROR_DOWNLOAD = 99,
    SAS_PROGRAM_STARTED = 100,
    SAS_SEND_SES_STATUS = 112,
    SAS_REQUEST_SES_STATUS = 113,
    SAS_RESET = 114,
    SAS_SET_OUTPUT_KS = 128,
    SAS_OUTPUT_KS = 129,
    SAS_EXT_SET_CHANNEL_ON = 32770,
};

struct TSASCommandName
{
    const char* Name;
    quint16 Code;
};

// Every code above with its name, in ascending code.
const std::vector<TSASCommandName>& SASCommandNames();

// The packet of a command and its data. Raises ESASProtocolError when
// command and data exceed the 255 bytes the length byte can tell.
QByteArray EncodeSASPacket(quint16 iCommand, const QByteArray& iData);

struct TSASPacket
{
    quint16 Command = 0;
    QByteArray Data;

    friend bool operator==(const TSASPacket&, const TSASPacket&) = default;
};

// The incremental reader of one link: every chunk received is appended and
// read as far as whole packets go. Bytes before an STX (the console's own
// ACK and NAK among them) are dropped. A packet with a wrong checksum is
// answered with NAK, not handed on and dropped whole; one whose length byte
// is 0 is answered with NAK and the reader looks for the next STX after it.
// The buffer never holds more than cMaxBuffer bytes.
class TSASPacketReader
{
public:
    static constexpr qsizetype cMaxBuffer = 4096;

    struct TResult
    {
        QList<TSASPacket> Packets;
        // The ACK and NAK bytes to send back, in the order of the packets.
        QByteArray Answer;
    };

    TResult Append(const QByteArray& iChunk);
    void Clear() { fBuffer.clear(); }
    qsizetype Buffered() const { return fBuffer.size(); }

private:
    void Parse(TResult& ioResult);

    QByteArray fBuffer;
};
