#include "modules/DHD/DHDPacketProtocol.h"

#include "Foundation/TextTools.h"

#include <algorithm>
#include <initializer_list>

namespace {

constexpr quint32 cLogicID = 0x110E0000;
constexpr quint32 cFaderOnID = 0x11020000;
constexpr quint32 cFaderLevelID = 0x11030000;
constexpr quint32 cPFLID = 0x11160000;
constexpr quint32 cChannelDisplayID = 0x11140000;
constexpr quint32 cChannelInputID = 0x110D0000;
constexpr quint32 cMonitorID = 0x11000000;
constexpr quint32 cOutputRoutingID = 0x01F50000;

constexpr quint32 cRM3200DLogicID = 0x10E;
constexpr quint32 cRM3200DFaderOnID = 0x102;
constexpr quint32 cRM3200DPFLID = 0x116;
constexpr quint32 cRM3200DChannelDisplayID = 0x114;
constexpr quint32 cRM3200DChannelInputID = 0x10D;
constexpr quint32 cRM3200DMonitorID = 0x100;
// The RM3200D carries 28 bits of an identifier.
constexpr quint32 cRM3200DIDMask = 0x0FFFFFFF;

QByteArray Bytes(std::initializer_list<char> iBytes)
{
    return QByteArray(iBytes.begin(), qsizetype(iBytes.size()));
}

quint8 Byte(const QByteArray& iBytes, qsizetype iIndex)
{
    return static_cast<quint8>(iBytes.at(iIndex));
}

void RequireDataLength(const TDHDPacket& iPacket)
{
    if (iPacket.Data.size() > cMaxDHDPacketData)
        throw EDHDProtocolError(QStringLiteral("Data is too long."));
}

quint32 IDOf(quint8 iTop, quint8 iHigh, quint8 iLow, quint8 iBottom)
{
    return (quint32(iTop) << 24) | (quint32(iHigh) << 16) | (quint32(iLow) << 8) | quint32(iBottom);
}

// 0x0A followed by b gives b - 0x20 (modulo 256).
QByteArray UnescapeFirmware(const QByteArray& iBytes)
{
    QByteArray result;
    result.reserve(iBytes.size());
    for (qsizetype index = 0; index < iBytes.size(); ++index) {
        if (iBytes.at(index) == cDHDEscape && index + 1 < iBytes.size()) {
            result.append(char(quint8(Byte(iBytes, index + 1) - 0x20)));
            ++index;
        } else {
            result.append(iBytes.at(index));
        }
    }
    return result;
}

// As above, but an escape at the end or before a byte below 0x20 makes the
// packet invalid.
bool UnescapeRM3200D(const QByteArray& iBytes, QByteArray& oResult)
{
    oResult.clear();
    for (qsizetype index = 0; index < iBytes.size(); ++index) {
        if (iBytes.at(index) != cDHDEscape) {
            oResult.append(iBytes.at(index));
            continue;
        }
        if (index + 1 >= iBytes.size() || Byte(iBytes, index + 1) < 0x20)
            return false;
        oResult.append(char(Byte(iBytes, index + 1) - 0x20));
        ++index;
    }
    return true;
}

QByteArray FirmwareContent(const TDHDPacket& iPacket)
{
    QByteArray content;
    content.append(char(iPacket.Data.size()));
    content.append(char((iPacket.ID >> 24) & 0x1F));
    content.append(char(iPacket.ID >> 16));
    content.append(char(iPacket.ID >> 8));
    content.append(char(iPacket.ID));
    content.append(iPacket.Data);
    return content;
}

} // namespace

QByteArray DHDWord(int iValue)
{
    return Bytes({char(iValue >> 8), char(iValue)});
}

QByteArray DHDLongWord(quint32 iValue)
{
    return Bytes({char(iValue >> 24), char(iValue >> 16), char(iValue >> 8), char(iValue)});
}

// ---- TCP ----

QByteArray EncodeDHDTCPFrame(const TDHDPacket& iPacket)
{
    RequireDataLength(iPacket);
    QByteArray frame(cDHDTCPFrameSize, '\0');
    frame[0] = char(iPacket.Data.size());
    frame[2] = char((iPacket.ID >> 24) & 0x1F);
    frame[3] = char(iPacket.ID >> 16);
    frame[4] = char(iPacket.ID >> 8);
    frame[5] = char(iPacket.ID);
    std::copy(iPacket.Data.cbegin(), iPacket.Data.cend(), frame.begin() + 6);
    return frame;
}

TDHDReadResult TDHDTCPFrameReader::Append(const QByteArray& iBytes)
{
    TDHDReadResult result;
    fPending.append(iBytes);
    qsizetype start = 0;
    for (; fPending.size() - start >= cDHDTCPFrameSize; start += cDHDTCPFrameSize) {
        const QByteArray frame = fPending.mid(start, cDHDTCPFrameSize);
        const int length = Byte(frame, 0);
        if (length > cMaxDHDPacketData) {
            result.Errors.push_back({QStringLiteral("Invalid data length %1").arg(length), frame});
            continue;
        }
        // The whole identifier as it came: the console never sets bits 29 to 31.
        result.Packets.push_back(
            {IDOf(Byte(frame, 2), Byte(frame, 3), Byte(frame, 4), Byte(frame, 5)), frame.mid(6, length)});
    }
    fPending.remove(0, start);
    return result;
}

// ---- serial ----

QByteArray EscapeDHDSerial(const QByteArray& iBytes)
{
    QByteArray result;
    result.reserve(iBytes.size() * 2);
    for (const char byte : iBytes) {
        if (quint8(byte) < 0x20) {
            result.append(cDHDEscape);
            result.append(char(quint8(byte) + 0x20));
        } else {
            result.append(byte);
        }
    }
    return result;
}

quint8 DHDFirmwareChecksum(const QByteArray& iContent)
{
    quint8 sum = 0;
    for (const char byte : iContent)
        sum = quint8((sum + (quint8(byte) ^ 0xAA)) * 2);
    return sum;
}

quint8 DHDRM3200DCRC(const QByteArray& iContent)
{
    quint16 crc = 0;
    for (const char byte : iContent) {
        for (int bit = 0; bit < 8; ++bit) {
            const bool feedback = ((quint8(byte) >> bit) & 1) != ((crc >> 14) & 1);
            crc = quint16((crc << 1) & 0x7FFF);
            if (feedback)
                crc ^= 0x4599;
        }
    }
    return quint8(crc);
}

QByteArray EncodeDHDFirmwareFrame(const TDHDPacket& iPacket)
{
    RequireDataLength(iPacket);
    const QByteArray content = FirmwareContent(iPacket);
    QByteArray frame;
    frame.append(cDHDSTX);
    frame.append(EscapeDHDSerial(content));
    frame.append(char(DHDFirmwareChecksum(content)));
    frame.append(cDHDFirmwareETX);
    return frame;
}

QByteArray EncodeDHDRM3200DFrame(const TDHDPacket& iPacket)
{
    RequireDataLength(iPacket);
    QByteArray content;
    content.append(char((std::min<qsizetype>(iPacket.Data.size(), cMaxDHDPacketData) << 4) |
                        ((iPacket.ID >> 24) & 0x0F)));
    content.append(char(iPacket.ID >> 16));
    content.append(char(iPacket.ID >> 8));
    content.append(char(iPacket.ID));
    content.append(iPacket.Data);
    content.append(char(DHDRM3200DCRC(content)));
    QByteArray frame;
    frame.append(cDHDSTX);
    frame.append(EscapeDHDSerial(content));
    frame.append(cDHDRM3200DETX);
    return frame;
}

TDHDReadResult TDHDFirmwareFrameReader::Append(const QByteArray& iBytes)
{
    TDHDReadResult result;
    fBuffer.append(iBytes);
    // A cursor over the buffer, which is cut once at the end.
    qsizetype position = 0;
    for (;;) {
        const qsizetype start = fBuffer.indexOf(cDHDSTX, position);
        if (start < 0) {
            position = fBuffer.size();
            break;
        }
        const qsizetype end = fBuffer.indexOf(cDHDFirmwareETX, start);
        if (end < 0) {
            position = start;
            // A frame is a few dozen bytes: of a start without an end only
            // the last bytes can still become one.
            if (fBuffer.size() - position > cMaxDHDSerialBuffer) {
                const qsizetype kept = fBuffer.indexOf(cDHDSTX, fBuffer.size() - cMaxDHDSerialBuffer);
                position = kept < 0 ? fBuffer.size() : kept;
            }
            break;
        }
        position = end + 1;
        const QByteArray frame = fBuffer.mid(start, end + 1 - start);
        // Too short to be a frame, or a checksum of 0x0A that the sender did
        // not escape: dropped without an answer.
        if (frame.size() < 8 || frame.at(frame.size() - 2) == cDHDEscape)
            continue;
        QByteArray content = UnescapeFirmware(frame.mid(1, frame.size() - 2));
        const int length = content.isEmpty() ? 0 : Byte(content, 0);
        if (content.size() < 4 || content.size() < length + 6) {
            result.Answer.append(cDHDNAK);
            result.Errors.push_back({QStringLiteral("Frame too short"), frame});
            continue;
        }
        content.truncate(length + 6);
        const quint8 checksum = Byte(content, content.size() - 1);
        content.chop(1);
        if (checksum != DHDFirmwareChecksum(content)) {
            result.Answer.append(cDHDNAK);
            result.Errors.push_back({QStringLiteral("Checksum error"), frame});
            continue;
        }
        // A packet holds at most 8 data bytes: a longer one is refused like a damaged frame.
        if (length > cMaxDHDPacketData) {
            result.Answer.append(cDHDNAK);
            result.Errors.push_back({QStringLiteral("Invalid data length %1").arg(length), frame});
            continue;
        }
        result.Answer.append(cDHDACK);
        result.Packets.push_back(
            {IDOf(Byte(content, 1) & 0x1F, Byte(content, 2), Byte(content, 3), Byte(content, 4)), content.mid(5)});
    }
    fBuffer.remove(0, position);
    return result;
}

void TDHDRM3200DFrameReader::Clear()
{
    fPacket.clear();
    fOpen = false;
    fOverflow = false;
}

TDHDReadResult TDHDRM3200DFrameReader::Append(const QByteArray& iBytes)
{
    TDHDReadResult result;
    for (const char byte : iBytes) {
        switch (byte) {
        case cDHDSTX:
            fPacket.clear();
            fOpen = true;
            fOverflow = false;
            break;
        case cDHDNAK:
        case cDHDACK:
            break;
        case cDHDRM3200DETX:
            if (fOpen)
                Close(result);
            break;
        default:
            if (!fOpen)
                break;
            if (fPacket.size() >= cMaxDHDSerialBuffer)
                fOverflow = true;
            else
                fPacket.append(byte);
            break;
        }
    }
    return result;
}

void TDHDRM3200DFrameReader::Close(TDHDReadResult& ioResult)
{
    const QByteArray raw = fPacket;
    const bool overflow = fOverflow;
    Clear();
    QByteArray content;
    const bool valid = !overflow && UnescapeRM3200D(raw, content) && content.size() >= 4 &&
                       content.size() == (Byte(content, 0) >> 4) + 5 &&
                       Byte(content, content.size() - 1) == DHDRM3200DCRC(content.left(content.size() - 1)) &&
                       (Byte(content, 0) >> 4) <= cMaxDHDPacketData;
    if (!valid) {
        ioResult.Answer.append(cDHDNAK);
        ioResult.Errors.push_back({QStringLiteral("Invalid packet"), raw.left(64)});
        return;
    }
    ioResult.Answer.append(cDHDACK);
    ioResult.Packets.push_back({IDOf(Byte(content, 0) & 0x0F, Byte(content, 1), Byte(content, 2), Byte(content, 3)),
                                content.mid(4, content.size() - 5)});
}

// ---- packets of the operations ----

int DHDFaderAddress(int iFaderChannel, int iFader)
{
    if (iFaderChannel > 0)
        return iFaderChannel + 4096;
    if (iFader > 0)
        return iFader - 1;
    return -1;
}

void TDHDCommandPackets::RequireFirmware() const
{
    if (fType == ctRM3200D)
        throw EDHDProtocolError(QStringLiteral("Unsupported command"));
}

TDHDPacket TDHDCommandPackets::Make(quint32 iID, quint32 iRM3200DID, QByteArray iData) const
{
    return {fType == ctRM3200D ? iRM3200DID : iID, std::move(iData)};
}

TDHDPacket TDHDCommandPackets::SetLogic(int iAddress, bool iOn) const
{
    return Make(cLogicID, cRM3200DLogicID, DHDWord(iAddress) + QByteArray(1, char(iOn ? 1 : 0)));
}

TDHDPacket TDHDCommandPackets::RequestLogic(int iAddress) const
{
    RequireFirmware();
    return Make(cLogicID, 0, DHDWord(iAddress));
}

TDHDPacket TDHDCommandPackets::SetFaderOn(int iFaderAddress, bool iOn) const
{
    return Make(cFaderOnID, cRM3200DFaderOnID, DHDWord(iFaderAddress) + QByteArray(1, char(iOn ? 1 : 0)));
}

TDHDPacket TDHDCommandPackets::RequestFaderOn(int iFaderAddress) const
{
    RequireFirmware();
    return Make(cFaderOnID, 0, DHDWord(iFaderAddress));
}

TDHDPacket TDHDCommandPackets::SetFaderLevel(int iFaderAddress, int iValue) const
{
    RequireFirmware();
    return Make(cFaderLevelID, 0, DHDWord(iFaderAddress) + DHDWord(iValue));
}

TDHDPacket TDHDCommandPackets::RequestFaderLevel(int iFaderAddress) const
{
    RequireFirmware();
    return Make(cFaderLevelID, 0, DHDWord(iFaderAddress));
}

QList<TDHDPacket> TDHDCommandPackets::LevelNotificationMode(TDHDLevelNotification iMode) const
{
    if (iMode == lnNone)
        return {};
    // The same identifier on the RM3200D.
    return {Make(cFaderLevelID, cFaderLevelID, QByteArray(1, char(iMode == lnChannel ? 0x02 : 0x01)))};
}

TDHDPacket TDHDCommandPackets::SetPFL(int iFaderAddress, bool iOn, bool iAutoMute) const
{
    return Make(cPFLID, cRM3200DPFLID,
                DHDWord(iFaderAddress) + Bytes({char(iOn ? 1 : 0), char(iAutoMute ? 1 : 0)}));
}

TDHDPacket TDHDCommandPackets::AllPFLOff() const
{
    return Make(cPFLID, cRM3200DPFLID, {});
}

QList<TDHDPacket> TDHDCommandPackets::SetChannelDisplay(int iChannel, const QString& iText) const
{
    const int blocks = fType == ctFirmware7 || fType == ctFirmware6 ? 4 : 1;
    QList<TDHDPacket> result;
    for (int block = 0; block < blocks; ++block) {
        const QByteArray characters = StringToAnsiBytes(iText.mid(block * 4, 4).leftJustified(4, u' '));
        if (fType == ctRM3200D)
            result.append(Make(0, cRM3200DChannelDisplayID, DHDWord(iChannel) + characters));
        else
            result.append(Make(cChannelDisplayID, 0, DHDWord(iChannel) + Bytes({char(block), '\0'}) + characters));
    }
    return result;
}

TDHDPacket TDHDCommandPackets::ResetChannelDisplay(int iChannel) const
{
    return Make(cChannelDisplayID, cRM3200DChannelDisplayID, DHDWord(iChannel));
}

TDHDPacket TDHDCommandPackets::SetChannelInputNumber(int iFader, int iChannel) const
{
    return Make(cChannelInputID, cRM3200DChannelInputID, DHDWord(iFader) + DHDWord(iChannel));
}

TDHDPacket TDHDCommandPackets::RequestChannelInputNumber(int iFader) const
{
    RequireFirmware();
    return Make(cChannelInputID, 0, DHDWord(iFader));
}

TDHDPacket TDHDCommandPackets::SetMonitorChannel(int iNumber, int iLeft, int iRight) const
{
    return Make(cMonitorID, cRM3200DMonitorID,
                DHDWord(iLeft) + Bytes({char(iNumber), '\0'}) + DHDWord(iRight));
}

TDHDPacket TDHDCommandPackets::SetOutputRouting(quint32 iOutput, quint32 iInput) const
{
    RequireFirmware();
    return Make(cOutputRoutingID, 0, DHDLongWord(iOutput) + DHDLongWord(iInput));
}

bool TDHDCommandPackets::IsLogicState(const TDHDPacket& iPacket, int& oLogic, bool& oOn) const
{
    if (iPacket.Data.size() != 3)
        return false;
    const bool logic = fType == ctRM3200D
                           ? iPacket.ID == 0x10E || iPacket.ID == 0x50E || iPacket.ID == 0x70E
                           : iPacket.ID == cLogicID;
    if (!logic)
        return false;
    oLogic = (Byte(iPacket.Data, 0) << 8) | Byte(iPacket.Data, 1);
    oOn = Byte(iPacket.Data, 2) == 1;
    return true;
}

bool TDHDCommandPackets::IsLevelNotification(const TDHDPacket& iPacket, bool& oChannel, int& oNumber,
                                             double& oLevel) const
{
    const quint32 id = fType == ctRM3200D ? iPacket.ID & cRM3200DIDMask : iPacket.ID;
    const quint32 expected = fType == ctRM3200D ? cFaderLevelID & cRM3200DIDMask : cFaderLevelID;
    if (id != expected || iPacket.Data.size() != 4)
        return false;
    oChannel = Byte(iPacket.Data, 0) == 0x10;
    oNumber = Byte(iPacket.Data, 1);
    oLevel = qint16((Byte(iPacket.Data, 2) << 8) | Byte(iPacket.Data, 3)) / 100.0;
    return true;
}
