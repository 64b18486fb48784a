#pragma once

// Where a library item's file lies, as the item rows store it: a storage
// and a path inside it, or a URL without storage. The one check of file
// names for every write of an item.

#include <QString>
#include <QtGlobal>

struct TDBItemLocation
{
    // 0 for a URL.
    qint32 Storage = 0;
    bool HasStorage = false;
    // The path after "/storages/<n>/files/" as sent, or the URL.
    QString Filename;
};

// "/storages/<n>/files/<path>" gives storage n and the path; an "http:",
// "https:" or "ftp:" URL gives no storage and the URL. The empty name and
// names of the database server ("dbserver:") or of memory ("ram:") raise
// EInvalidRequest "Invalid location type"; any other name (a local path,
// or a storage path that IsDBStorageRelativePath refuses) raises
// EInvalidRequest "Invalid filename: <name>".
TDBItemLocation ParseDBItemLocation(const QString& iFilename);

// Whether a path inside a storage stays inside it wherever the storage
// lies: not empty, not absolute ("/", "\" or a drive such as "C:"), and
// no ".." among its parts ("/" and "\" both separate them).
bool IsDBStorageRelativePath(const QString& iPath);

// The file name of a stored location: the URL when there is no storage,
// else "/storages/<n>/files/" and the path with every "\" made "/".
QString DBItemLocationFilename(bool iHasStorage, qint32 iStorage, const QString& iFilename);
