#include "Classes/FileAccess/CatalogueTrackSearch.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/FileAccess/IdHTTPEx.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/Exceptions.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QUrlQuery>

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

[[noreturn]] void InvalidReply(const QString& iError)
{
    throw EConvertError(Translated("Invalid reply: %1").arg(iError));
}

// Track IDs go into an attribute and from there into later lookups: only
// plain digits are taken.
bool IsNumericID(const QString& iText)
{
    return !iText.isEmpty() && iText.size() <= 20
           && std::all_of(iText.begin(), iText.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QString TrackIDText(const QJsonValue& iValue)
{
    if (iValue.isDouble()) {
        const double number = iValue.toDouble();
        if (number < 0 || number > 9.0e15 || number != double(qint64(number)))
            return {};
        return QString::number(qint64(number));
    }
    return iValue.toString();
}

} // namespace

QString CatalogueSearchBaseURL(IInstanceData* iInstance)
{
    QString url = QString::fromLatin1(cDefaultCatalogueSearchURL);
    if (iInstance && iInstance->GetConfig())
        url = iInstance->GetConfig()->ReadString(QStringLiteral("Kestrova"), QStringLiteral("Options"),
                                                 QStringLiteral("CatalogueSearchURL"), url);
    while (url.endsWith(u'/'))
        url.chop(1);
    return url;
}

QString CatalogueSearchURL(const QString& iBaseURL, const QString& iTerm)
{
    QUrl url(iBaseURL + QStringLiteral("/search"));
    QUrlQuery query;
    // Fully encoded, so "&", "=", "#" or "+" in a title stay inside the one value.
    query.addQueryItem(QStringLiteral("term"), QString::fromLatin1(QUrl::toPercentEncoding(iTerm)));
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url.toString(QUrl::FullyEncoded);
}

QList<TCatalogueTrack> ParseCatalogueReply(const QByteArray& iReply)
{
    if (iReply.size() > cMaxCatalogueReplySize)
        InvalidReply(Translated("The reply is too long."));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(iReply, &error);
    if (error.error != QJsonParseError::NoError)
        InvalidReply(error.errorString());
    if (!document.isObject() || !document.object().value(QStringLiteral("results")).isArray())
        InvalidReply(Translated("No \"results\" array."));
    QList<TCatalogueTrack> tracks;
    for (const QJsonValue& value : document.object().value(QStringLiteral("results")).toArray()) {
        const QJsonObject result = value.toObject();
        if (result.value(QStringLiteral("wrapperType")).toString() != QStringLiteral("track")
            || result.value(QStringLiteral("kind")).toString() != QStringLiteral("song"))
            continue;
        const QString id = TrackIDText(result.value(QStringLiteral("trackId")));
        if (!IsNumericID(id))
            continue;
        const QString caption = QStringLiteral("%1 - %2 (%3)")
                                    .arg(result.value(QStringLiteral("artistName")).toString(),
                                         result.value(QStringLiteral("trackName")).toString(),
                                         result.value(QStringLiteral("collectionName")).toString());
        const auto same = std::find_if(tracks.begin(), tracks.end(),
                                       [&](const TCatalogueTrack& iTrack) { return iTrack.TrackID == id; });
        if (same != tracks.end())
            same->Caption = caption;
        else
            tracks.append({id, caption});
    }
    return tracks;
}

QList<TCatalogueTrack> SearchCatalogue(IInstanceData* iInstance, const QString& iTerm)
{
    TIdHTTPEx client(nullptr, true, cCatalogueSearchTimeout);
    client.SetTransferTimeout(cCatalogueSearchTimeout);
    // One byte more than allowed tells a reply at the limit from a longer one.
    client.SetMaxContentSize(cMaxCatalogueReplySize + 1);
    QByteArray reply;
    QBuffer buffer(&reply);
    buffer.open(QIODevice::WriteOnly);
    client.Get(CatalogueSearchURL(CatalogueSearchBaseURL(iInstance), iTerm), &buffer);
    return ParseCatalogueReply(reply);
}
