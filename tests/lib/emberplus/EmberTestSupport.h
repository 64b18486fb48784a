#pragma once

// What the Ember+ tests share: texts printed as text when a check fails.

#include <QString>

#include <ostream>

inline void PrintTo(const QString& iText, std::ostream* oStream)
{
    *oStream << '"' << iText.toStdString() << '"';
}
