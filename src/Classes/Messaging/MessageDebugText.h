#pragma once

// Debug texts of messages and message data, for log lines about failed
// deliveries.

#include "Classes/Messaging/KestrovaTypes.h"

#include <QString>
#include <QVariant>

// The kind's key, the sender as 16 hex digits, then each data value, all
// separated by blanks: "MSG_CHANGE 00000000075BCD15 00000004".
QString MessageToString(const TMessageRec& iMessage);

// Integers as upper-case hex of their width (16-bit 4 digits, 32-bit 8,
// bytes 2, 64-bit 16), floating point as general text with "." and 15
// significant digits, dates "dd/mm/yyyy", Booleans "T"/"F", text through
// ReplaceNonPrintable; anything else "?".
QString VariantToDebugString(const QVariant& iValue);

// Every character outside 32..127 becomes "_".
QString ReplaceNonPrintable(const QString& iText);
