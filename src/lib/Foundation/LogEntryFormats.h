#pragma once

// System-log entries as one text line (viewers, mails), as a value-tree
// object and as the JSON text of one line of the daily log files. The
// level's key and caption need the start-up tables of TLogCategory.

#include "Foundation/Interface.h"
#include "Foundation/SystemLogEntry.h"

#include <QString>

// The timestamp as "ddddd ttt" (user's locale), a tab, the level's caption,
// a tab, the message; with data a tab and its compact JSON text.
QString LogEntryToText(const TSystemLogEntry& iEntry);
// A new object: "Timestamp" (ISO with milliseconds), "Level" (the key),
// "Message" and, only with data, "Data" (a copy).
TRef<IPersistentObject> LogEntryToPersistentStorage(const TSystemLogEntry& iEntry);
// Reads what LogEntryToPersistentStorage writes: a timestamp that does not
// parse gives 0, an unknown level lcUnknown; "Data" is taken when it holds
// an object. SeqNo stays 0.
TSystemLogEntry LogEntryFromPersistentStorage(const IPersistentObject& iObject);
// LogEntryToPersistentStorage as compact JSON in pure ASCII: every character
// below U+0020 or above U+007F is a \u escape with four hexadecimal digits,
// so the text never holds a line break and its code page never matters.
// Without the line end.
QString LogEntryToJSONText(const TSystemLogEntry& iEntry);
