#pragma once

// What the DHD tests share: texts printed as text when a check fails.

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
