#pragma once

// What the DHD tests share: texts printed as text when a check fails, and
// the data of the packets the consoles send and read.

#include <QByteArray>
#include <QString>

#include <ostream>

inline void PrintTo(const QString& iText, std::ostream* oStream)
{
    *oStream << '"' << iText.toStdString() << '"';
}

inline void PrintTo(const QByteArray& iBytes, std::ostream* oStream)
{
    *oStream << iBytes.toHex(' ').toStdString();
}

// The identifier of a logic's packet on TCP and the firmware framing.
inline constexpr quint32 cLogic = 0x110E0000;

// Big-endian, as the packets carry numbers.
inline QByteArray Word(int iValue)
{
    QByteArray result;
    result.append(char((iValue >> 8) & 0xFF));
    result.append(char(iValue & 0xFF));
    return result;
}

inline QByteArray LogicData(int iLogic, bool iOn)
{
    return Word(iLogic) + char(iOn ? 1 : 0);
}
