/*
 * Walks the feed as a token stream, keeping the names of the open elements as a stack, and returns
 * at the first element whose whole stack equals the wanted path.
 */
#include "Foundation/FeedEnclosure.h"

#include "Foundation/Exceptions.h"

#include <QStringList>
#include <QXmlStreamReader>

QString FindFeedEnclosureURL(const QString& iXML)
{
    static const QStringList cPath{QStringLiteral("rss"), QStringLiteral("channel"), QStringLiteral("item"),
                                   QStringLiteral("enclosure")};
    QXmlStreamReader reader(iXML);
    QStringList path;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        // Only the predefined entities and character references are read.
        case QXmlStreamReader::DTD:
            throw EMessage(QStringLiteral("The feed declares a document type, which is not accepted"));
        case QXmlStreamReader::EntityReference:
            throw EMessage(QStringLiteral("The feed refers to an undeclared entity, which is not accepted"));
        case QXmlStreamReader::StartElement:
            path.append(reader.name().toString());
            // The whole stack must match, so an enclosure directly under channel is passed over;
            // nothing after the first match is parsed or checked.
            if (path == cPath)
                return reader.attributes().value(QStringLiteral("url")).toString();
            break;
        case QXmlStreamReader::EndElement:
            path.removeLast();
            break;
        default:
            break;
        }
    }
    // atEnd() is also true after a parse error, so only this check tells broken XML from a feed
    // without an enclosure.
    if (reader.hasError())
        throw EMessage(QStringLiteral("Invalid feed: %1 (line %2, column %3)")
                           .arg(reader.errorString())
                           .arg(reader.lineNumber())
                           .arg(reader.columnNumber()));
    return QString();
}
