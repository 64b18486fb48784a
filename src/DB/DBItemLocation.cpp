/*
 * Converts between the file name of a library item and the storage number and relative path kept
 * for it; ParseDBItemLocation splits and checks a name, while DBItemLocationFilename joins one
 * without checking.
 */
#include "DB/DBItemLocation.h"

#include "DB/DBExceptions.h"
#include "Foundation/PathTools.h"

#include <QRegularExpression>

TDBItemLocation ParseDBItemLocation(const QString& iFilename)
{
    TDBItemLocation location;
    switch (ClassifyFileName(iFilename)) {
    case fnkRemoteURL:
        location.Filename = iFilename;
        return location;
    case fnkLocal:
        break;
    default:
        throw EInvalidRequest(QStringLiteral("Invalid location type"));
    }
    static const QRegularExpression storagePath(QStringLiteral("^/storages/(\\d+)/files/(.*)$"));
    const QRegularExpressionMatch match = storagePath.match(iFilename);
    bool isNumber = false;
    // toInt refuses a number beyond the int range, so "/storages/2147483648/files/a.mp3" is an
    // invalid filename although the pattern matches.
    const qint32 storage = match.hasMatch() ? match.captured(1).toInt(&isNumber) : 0;
    if (!isNumber || !IsDBStorageRelativePath(match.captured(2)))
        throw EInvalidRequest(QStringLiteral("Invalid filename: %1").arg(iFilename));
    location.Storage = storage;
    location.HasStorage = true;
    location.Filename = match.captured(2);
    return location;
}

bool IsDBStorageRelativePath(const QString& iPath)
{
    if (iPath.isEmpty() || iPath.startsWith(u'/') || iPath.startsWith(u'\\'))
        return false;
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (drive.match(iPath).hasMatch())
        return false;
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    // Whole parts are compared: "a..b/c" passes, while "a\..\c" is refused whatever the platform's
    // own separator is.
    for (const QString& part : iPath.split(separators))
        if (part == QLatin1String(".."))
            return false;
    return true;
}

QString DBItemLocationFilename(bool iHasStorage, qint32 iStorage, const QString& iFilename)
{
    if (!iHasStorage)
        return iFilename;
    // The path goes in with the last arg, so a "%1" inside it stays as text; 3 and "a\b.mp3" give
    // "/storages/3/files/a/b.mp3".
    return QStringLiteral("/storages/%1/files/%2").arg(iStorage).arg(QString(iFilename).replace(u'\\', u'/'));
}
