#pragma once

// The display form of a standard attribute's stored value.

#include "Classes/Persistence/AttributeKind.h"

#include <QString>

// akDate: a text that reads as a date in the user's locale is shown as the
// locale's short date ("ddddd"). akDateTime: an ISO date-time other than 0
// is shown "ddddd tt". Every other kind, and text that does not read, is
// returned unchanged.
QString FormatAttributeValue(TAttributeKind iKind, const QString& iText);
