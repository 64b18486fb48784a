#pragma once

// The "dbserver:" names of a database server's storage files ("dbserver:"
// + database ID + ":" + storage ID + ":" + path inside the storage) and the
// documents and URLs of the server's API they become.

#include "DB/DBServerTypes.h"

#include <QString>

struct TDBServerName
{
    QString Storage;
    QString Path;
};

// The storage and path of a name of the database iDatabaseID: the ID is
// matched as it stands (no character of it is a pattern), the storage runs
// to the first ":" after it, the path is the rest (colons included). False
// for any other name.
bool ParseDBServerName(const QString& iName, const QString& iDatabaseID, TDBServerName& oName);

// "/storages/<storage>/files/<path>": "\" made "/", the path
// percent-encoded as a URL path (UTF-8), the storage as one segment.
QString DBServerFileDocument(const TDBServerName& iName);
// "?quality=" and the lower-case key of iQuality.
QString DBServerQualityQuery(TAudioQuality iQuality);

// "http" or "https", "://", the host, ":", the port and the path (given a
// leading "/" when it has none).
QString DBServerBaseURL(const QString& iHost, qint32 iPort, const QString& iPath, bool iUseSSL);
// The base with "/api/v1" after it (one "/" between).
QString DBServerAPIURL(const QString& iBaseURL);

// Form encoding of a query element (UTF-8): letters, digits and !'()*-._~
// stay, a space becomes "+", every other byte "%" and two upper-case
// hexadecimal digits.
QByteArray DBServerFormEncode(const QString& iText);
// Parameter lines as a query: "name=value" encoded on both sides of its
// first "=", a line without "=" taken unchanged; joined by "&".
QByteArray DBServerQuery(const QStringList& iLines);
