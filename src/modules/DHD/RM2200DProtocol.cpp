/*
 * Packs data into console frames, recovers frames from a byte stream and interprets their values.
 * EncodeRM2200DFrame escapes the length and data through AppendEscaped; TRM2200DFrameReader
 * reverses this byte by byte, with TakeValue undoing the escapes. ParseRM2200DMessage expects the
 * unescaped values of one complete frame.
 */
#include "modules/DHD/RM2200DProtocol.h"

namespace {

constexpr quint8 cAudioSourceCode = 0xCB;
constexpr quint8 cFaderStatusCode = 0xC9;
constexpr quint8 cButtonCode = 0x47;

void AppendEscaped(QByteArray& ioFrame, quint8 iValue)
{
    // 0xFD becomes F8 0D, and a length of 250 (0xFA) becomes F8 0A.
    if (iValue >= 0xF0) {
        ioFrame.append(char(cRM2200DEscape));
        ioFrame.append(char(iValue - 0xF0));
    } else {
        ioFrame.append(char(iValue));
    }
}

quint8 Value(const QByteArray& iValues, int iIndex)
{
    // char may be signed; without the cast 0xCB could turn negative and match no message code.
    return quint8(iValues.at(iIndex));
}

quint16 Word(const QByteArray& iValues, int iIndex)
{
    // High byte first: 01 2C gives 0x012C, which is 300.
    return quint16((Value(iValues, iIndex) << 8) | Value(iValues, iIndex + 1));
}

} // namespace

QByteArray EncodeRM2200DFrame(const QByteArray& iData)
{
    if (iData.isEmpty())
        throw EDHDProtocolError(QStringLiteral("No data."));
    if (iData.size() > cMaxRM2200DData)
        throw EDHDProtocolError(QStringLiteral("Data is too long."));
    QByteArray frame;
    frame.reserve(2 + 2 * iData.size());
    frame.append(char(cRM2200DStart));
    // The length counts values before escaping: the single value F5 is sent as FD 01 F8 05.
    AppendEscaped(frame, quint8(iData.size()));
    for (const char value : iData)
        AppendEscaped(frame, quint8(value));
    return frame;
}

void TRM2200DFrameReader::Reset()
{
    fState = rsHunt;
    fEscape = false;
    fLength = 0;
    fData.clear();
}

bool TRM2200DFrameReader::TakeValue(quint8 iByte, quint8& oValue, QString& oError)
{
    // False with an empty oError means that an escape has begun and its second byte is still to
    // come, perhaps in the next Append call.
    if (!fEscape) {
        if (iByte == cRM2200DEscape) {
            fEscape = true;
            return false;
        }
        oValue = iByte;
        return true;
    }
    fEscape = false;
    if (iByte > 0x0F) {
        oError = QStringLiteral("Invalid escape sequence F8 %1").arg(iByte, 2, 16, QLatin1Char('0')).toUpper();
        return false;
    }
    oValue = quint8(iByte + 0xF0);
    return true;
}

TRM2200DFrameReader::TResult TRM2200DFrameReader::Append(const QByteArray& iBytes)
{
    TResult result;
    // All progress is kept in members, so a frame may be split anywhere between calls, and one
    // call may complete several.
    for (const char character : iBytes) {
        const auto byte = quint8(character);
        if (fState == rsHunt) {
            if (byte == cRM2200DStart)
                fState = rsLength;
            continue;
        }
        quint8 value = 0;
        QString error;
        if (!TakeValue(byte, value, error)) {
            if (error.isEmpty())
                continue;
            result.Errors.append(error);
            Reset();
            // A start byte is never escaped: the one that broke the escape begins the next frame.
            if (byte == cRM2200DStart)
                fState = rsLength;
            continue;
        }
        if (fState == rsLength) {
            fLength = value;
            fData.clear();
            // A frame without data is ignored.
            fState = fLength == 0 ? rsHunt : rsData;
            continue;
        }
        fData.append(char(value));
        if (fData.size() == fLength) {
            // The frame is copied out before Reset clears fData. FD 02 F8 05 10 ends here with the
            // values F5 10.
            result.Frames.push_back(fData);
            Reset();
        }
    }
    return result;
}

TRM2200DMessage ParseRM2200DMessage(const QByteArray& iValues)
{
    TRM2200DMessage message;
    if (iValues.isEmpty())
        return message;
    // Kind is set only after the length and range checks, so a rejected message goes back as
    // rmkNone. The sizes include the code byte.
    switch (Value(iValues, 0)) {
    case cAudioSourceCode:
        if (iValues.size() != 4 || Value(iValues, 1) < 1 || Value(iValues, 1) > cRM2200DFaderCount)
            return message;
        message.Kind = rmkAudioSource;
        message.Fader = Value(iValues, 1);
        // A word gives 0 to 65535, so a reported ID can never equal the -1 that marks an element
        // without one.
        message.AudioID = Word(iValues, 2);
        return message;
    case cFaderStatusCode:
        if (iValues.size() != 6 || Value(iValues, 1) < 1 || Value(iValues, 1) > cRM2200DFaderCount)
            return message;
        message.Kind = rmkFaderStatus;
        message.Fader = Value(iValues, 1);
        message.Status = Word(iValues, 2);
        message.SecondWord = Word(iValues, 4);
        return message;
    case cButtonCode:
        // The value at index 1 is not examined: 47 00 05 01 is button 5 pressed.
        if (iValues.size() != 4 || Value(iValues, 2) < 1 || Value(iValues, 2) > cMaxRM2200DButton)
            return message;
        message.Kind = rmkButton;
        message.Button = Value(iValues, 2);
        message.Pressed = Value(iValues, 3) != 0;
        return message;
    default:
        return message;
    }
}
