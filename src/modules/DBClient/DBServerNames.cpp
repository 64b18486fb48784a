/*
 * Translates between the names, addresses and parameters the client works with and the text the
 * server's API expects. The functions keep no state and build on each other: DBServerAPIURL
 * extends the result of DBServerBaseURL, DBServerFileDocument takes what ParseDBServerName filled
 * in, and DBServerQuery encodes its parts with DBServerFormEncode.
 */
#include "modules/DBClient/DBServerNames.h"

#include "DB/DBTypes.h"
#include "Foundation/EnumHelpers.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

bool ParseDBServerName(const QString& iName, const QString& iDatabaseID, TDBServerName& oName)
{
    if (iDatabaseID.isEmpty() || !iName.startsWith(QLatin1String("dbserver:")))
        return false;
    // With the ID "A1", "dbserver:A1:3:x:y.mp3" gives the storage "3" and the path "x:y.mp3".
    // oName is written only after a match, so a caller's value survives a false result.
    const QRegularExpression pattern(QStringLiteral("^dbserver:") + QRegularExpression::escape(iDatabaseID) +
                                         QStringLiteral(":([^:]+):(.*)$"),
                                     QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = pattern.match(iName);
    if (!match.hasMatch())
        return false;
    oName.Storage = match.captured(1);
    oName.Path = match.captured(2);
    return true;
}

QString DBServerFileDocument(const TDBServerName& iName)
{
    QString path = iName.Path;
    path.replace(u'\\', u'/');
    // Both values go into one arg call: in a chained call the "%20" of an encoded storage could be
    // taken for a place marker. "/" is exempt in the path only, so "Rock\A B.mp3" ends as
    // "Rock/A%20B.mp3", while a "/" in the storage becomes "%2F".
    return QStringLiteral("/storages/%1/files/%2")
        .arg(QString::fromLatin1(QUrl::toPercentEncoding(iName.Storage)),
             QString::fromLatin1(QUrl::toPercentEncoding(path, "/")));
}

QString DBServerQualityQuery(TAudioQuality iQuality)
{
    return QStringLiteral("?quality=") + TEnum<TAudioQuality>::ToKey(iQuality).toLower();
}

QString DBServerBaseURL(const QString& iHost, qint32 iPort, const QString& iPath, bool iUseSSL)
{
    QString path = iPath.trimmed();
    if (!path.isEmpty() && !path.startsWith(u'/'))
        path.prepend(u'/');
    return (iUseSSL ? QStringLiteral("https://") : QStringLiteral("http://")) + iHost.trimmed() + u':' +
           QString::number(iPort) + path;
}

QString DBServerAPIURL(const QString& iBaseURL)
{
    return iBaseURL + (iBaseURL.endsWith(u'/') ? QString() : QStringLiteral("/")) +
           QStringLiteral("api/v%1").arg(DBAPIVersion);
}

QByteArray DBServerFormEncode(const QString& iText)
{
    const QByteArray bytes = iText.toUtf8();
    QByteArray result;
    result.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        // Works on UTF-8 bytes, so "é" gives "%C3%A9"; the cast to quint8 below keeps bytes above
        // 127 from counting as negative.
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                QByteArrayView("!'()*-._~").contains(c);
        if (unreserved)
            result += c;
        else if (c == ' ')
            result += '+';
        else
            result += '%' + QByteArray::number(quint8(c), 16).rightJustified(2, '0').toUpper();
    }
    return result;
}

QByteArray DBServerQuery(const QStringList& iLines)
{
    QByteArrayList pieces;
    for (const QString& line : iLines) {
        // Only the first "=" separates: "a=b=c" becomes "a=b%3Dc".
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            pieces.append(line.toUtf8());
        else
            pieces.append(DBServerFormEncode(line.left(equals)) + '=' + DBServerFormEncode(line.mid(equals + 1)));
    }
    return pieces.join('&');
}
