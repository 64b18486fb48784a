#pragma once

// What the SAS tests share: texts and bytes printed readably when a check
// fails, and the packets a console sends.

#include "modules/SAS/SASProtocol.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QString& iText, std::ostream* oStream)
{
    *oStream << '"' << iText.toStdString() << '"';
}

inline void PrintTo(const QByteArray& iBytes, std::ostream* oStream)
{
    *oStream << iBytes.toHex(' ').toStdString();
}

inline void PrintTo(const TSASPacket& iPacket, std::ostream* oStream)
{
    *oStream << iPacket.Command << ": " << iPacket.Data.toHex(' ').toStdString();
}

// The data of SAS_SOURCE_SELECTED: the name blank-padded to 8 bytes, the fader.
inline QByteArray SourceSelected(const QString& iName, int iFader)
{
    QByteArray name = iName.left(8).toLatin1();
    name += QByteArray(8 - name.size(), ' ');
    return name + char(iFader);
}

inline QByteArray Bytes(std::initializer_list<int> iValues)
{
    QByteArray result;
    for (const int value : iValues)
        result.append(char(value & 0xFF));
    return result;
}
