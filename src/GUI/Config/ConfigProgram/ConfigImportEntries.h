#pragma once

// Which files an import of an older configuration copies: the entries of
// the copy list, relative to the older root, with "/" separators. They come
// from files of the older folder that may be edited by hand, so an entry
// that is absolute or climbs out with ".." (either separator) is refused.
// Needs nothing above the foundation.

#include <QString>
#include <QStringList>

// Whether iEntry names a file below the folder it is taken relative to.
bool IsSafeRelativeEntry(const QString& iEntry);

// The local databases iDatabaseIni (an older root's "config/database.ini")
// names below "$DATAFOLDER\" (or "$DATAFOLDER/"): sections "Database0",
// "Database1", ... up to the first without a Type; only Type
// "KestrovaDBLite" counts. Unsafe names go to oRefused as they stand.
QStringList LocalDatabaseEntries(const QString& iDatabaseIni, QStringList* oRefused = nullptr);
