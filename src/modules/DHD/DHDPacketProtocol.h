#pragma once

// The packets of DHD consoles and their three framings: fixed 16-byte
// frames over TCP, the escaped and checksummed serial frames of firmware 7,
// 6 and 5, and the escaped, CRC-protected serial frames of the RM3200D.
// A packet is an identifier and 0 to 8 data bytes; numbers inside the data
// are big-endian.
//
// The readers take the bytes as they arrive, keep what belongs to a frame
// not yet complete (bounded: a TCP frame's 15 bytes, 4 KiB on the serial
// framings) and drop everything else. The serial readers answer each frame
// with ACK (0x06) or NAK (0x05) as the console expects. Plain values
// without locks: one reader per connection, used by one thread at a time.
//
// TDHDCommandPackets builds the packets of the console's operations for a
// console type and tells received logic states and level notifications
// apart; the RM3200D has IDs of its own and lacks some operations.

#include "Foundation/Exceptions.h"
#include "modules/DHD/DHDTypes.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <vector>

// A packet that cannot be framed or an operation the console lacks.
KV_DECLARE_EXCEPTION(EDHDProtocolError, EMessage)

inline constexpr int cMaxDHDPacketData = 8;
inline constexpr int cDHDTCPFrameSize = 16;
// The most a serial reader keeps of an unfinished frame.
inline constexpr qsizetype cMaxDHDSerialBuffer = 4096;

// Serial control bytes.
inline constexpr char cDHDSTX = 0x02;
inline constexpr char cDHDRM3200DETX = 0x03;
inline constexpr char cDHDNAK = 0x05;
inline constexpr char cDHDACK = 0x06;
inline constexpr char cDHDFirmwareETX = 0x08;
inline constexpr char cDHDEscape = 0x0A;

struct TDHDPacket
{
    quint32 ID = 0;
    QByteArray Data;

    friend bool operator==(const TDHDPacket&, const TDHDPacket&) = default;
};

// What a reader made of one chunk of bytes, in order of arrival.
struct TDHDReadResult
{
    std::vector<TDHDPacket> Packets;
    // ACK and NAK for the console, one byte per frame (serial framings).
    QByteArray Answer;
    // A frame that was refused: why, and its bytes.
    struct TError
    {
        QString Text;
        QByteArray Bytes;
    };
    std::vector<TError> Errors;
};

// ---- TCP ----

// Raises EDHDProtocolError "Data is too long." above 8 data bytes.
QByteArray EncodeDHDTCPFrame(const TDHDPacket& iPacket);

class TDHDTCPFrameReader
{
public:
    // Every complete 16 bytes are one frame; a length above 8 refuses it.
    TDHDReadResult Append(const QByteArray& iBytes);
    // A new connection starts on a frame boundary.
    void Clear() { fPending.clear(); }

private:
    QByteArray fPending;
};

// ---- serial ----

// Every byte below 0x20 as 0x0A and the byte plus 0x20.
QByteArray EscapeDHDSerial(const QByteArray& iBytes);
// Of the firmware frames: start with 0; per byte b, s = ((s + (b XOR 0xAA)) * 2) mod 256.
quint8 DHDFirmwareChecksum(const QByteArray& iContent);
// The low 8 bits of the RM3200D's 15-bit CRC (polynomial 0x4599, initial 0,
// each byte's bits least significant first).
quint8 DHDRM3200DCRC(const QByteArray& iContent);

// 0x02, the escaped content, the checksum unescaped, 0x08. Raises "Data is too long."
QByteArray EncodeDHDFirmwareFrame(const TDHDPacket& iPacket);
// 0x02, the escaped content and CRC, 0x03. Raises "Data is too long."
QByteArray EncodeDHDRM3200DFrame(const TDHDPacket& iPacket);

class TDHDFirmwareFrameReader
{
public:
    TDHDReadResult Append(const QByteArray& iBytes);
    void Clear() { fBuffer.clear(); }
    qsizetype Buffered() const { return fBuffer.size(); }

private:
    QByteArray fBuffer;
};

class TDHDRM3200DFrameReader
{
public:
    TDHDReadResult Append(const QByteArray& iBytes);
    void Clear();
    qsizetype Buffered() const { return fPacket.size(); }

private:
    void Close(TDHDReadResult& ioResult);

    QByteArray fPacket;
    bool fOpen = false;
    // The open packet grew past the bound; it is refused when it closes.
    bool fOverflow = false;
};

// ---- packets of the operations ----

// The fader address of a player, the cartwall or a voice-tracking channel:
// FaderChannel + 4096 when FaderChannel > 0, else Fader - 1 when Fader > 0,
// else -1 (none).
int DHDFaderAddress(int iFaderChannel, int iFader);

class TDHDCommandPackets
{
public:
    explicit TDHDCommandPackets(TDHDConsoleType iType = ctFirmware7) : fType(iType) {}

    TDHDConsoleType ConsoleType() const { return fType; }

    // Those marked "not on the RM3200D" raise EDHDProtocolError
    // "Unsupported command" for it.
    TDHDPacket SetLogic(int iAddress, bool iOn) const;
    // Not on the RM3200D.
    TDHDPacket RequestLogic(int iAddress) const;
    TDHDPacket SetFaderOn(int iFaderAddress, bool iOn) const;
    // Not on the RM3200D.
    TDHDPacket RequestFaderOn(int iFaderAddress) const;
    // iValue in hundredths of a dB, as a signed 16-bit value (0x8000 is the
    // bottom). Not on the RM3200D.
    TDHDPacket SetFaderLevel(int iFaderAddress, int iValue) const;
    // Not on the RM3200D.
    TDHDPacket RequestFaderLevel(int iFaderAddress) const;
    // Nothing (an empty list) for lnNone.
    QList<TDHDPacket> LevelNotificationMode(TDHDLevelNotification iMode) const;
    TDHDPacket SetPFL(int iFaderAddress, bool iOn, bool iAutoMute) const;
    TDHDPacket AllPFLOff() const;
    // Four packets of 4 characters (firmware 7 and 6), the first block only
    // (firmware 5), or one packet of the first block (RM3200D); blocks are
    // padded with spaces and sent in the system's 8-bit code page.
    QList<TDHDPacket> SetChannelDisplay(int iChannel, const QString& iText) const;
    TDHDPacket ResetChannelDisplay(int iChannel) const;
    TDHDPacket SetChannelInputNumber(int iFader, int iChannel) const;
    // Not on the RM3200D.
    TDHDPacket RequestChannelInputNumber(int iFader) const;
    TDHDPacket SetMonitorChannel(int iNumber, int iLeft, int iRight) const;
    // Not on the RM3200D.
    TDHDPacket SetOutputRouting(quint32 iOutput, quint32 iInput) const;

    // A logic state from the console: its address and whether it is on
    // (state byte 1).
    bool IsLogicState(const TDHDPacket& iPacket, int& oLogic, bool& oOn) const;
    // A level notification: channel-based (kind 0x10) with the channel
    // number, else fader-based with the 0-based fader index; the level in dB.
    bool IsLevelNotification(const TDHDPacket& iPacket, bool& oChannel, int& oNumber, double& oLevel) const;

private:
    TDHDPacket Make(quint32 iID, quint32 iRM3200DID, QByteArray iData) const;
    void RequireFirmware() const;

    TDHDConsoleType fType;
};

// Big-endian bytes of the low 16 and 32 bits.
QByteArray DHDWord(int iValue);
QByteArray DHDLongWord(quint32 iValue);
