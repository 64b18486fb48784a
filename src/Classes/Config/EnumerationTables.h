#pragma once

// The enumeration tables: every enumeration's prefix and captions are
// attached once, at start-up, and its tables built (Foundation/EnumHelpers.h).
// The tables are kept by Foundation; each subsystem registers its own tables in
// its Register...EnumerationTables, which the program's unit table runs at
// start-up, and which builds these shared ones first.

#include "Foundation/EnumHelpers.h"

#include <QString>
#include <QStringList>

#include <initializer_list>

// The tables of the object model, the instance and the foundation.
// Once per process; later calls return at once. Raises EListError, and the
// start stops, when two values of one enumeration have the same key.
void BuildEnumerationTables();

namespace EnumerationTables {

// One caption per value, in value order, or none (the keys are the captions).
template <class E>
void Register(const char* iPrefix, std::initializer_list<const char*> iCaptions = {})
{
    QStringList captions;
    for (const char* caption : iCaptions)
        captions.append(QString::fromUtf8(caption));
    RegisterEnum<E>(QString::fromLatin1(iPrefix), captions);
}

} // namespace EnumerationTables
