/*
 * Reads listener counts and request heads out of raw text by pattern and substring search, without
 * a full parser, and blanks control characters.
 */
#include "modules/Encoder/EncoderServerTexts.h"

#include "Foundation/Exceptions.h"

#include <QRegularExpression>

qint32 ParseShoutcastListeners(const QString& iReply)
{
    // The first node in the reply counts. A number beyond int, such as 99999999999, gives 0.
    static const QRegularExpression cPattern(QStringLiteral("<CURRENTLISTENERS>(\\d+)</CURRENTLISTENERS>"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = cPattern.match(iReply);
    if (!match.hasMatch())
        throw Exception(QStringLiteral("Cannot find CURRENTLISTENERS node in XML: %1").arg(iReply.left(1000)));
    return match.captured(1).toInt();
}

qint32 ParseIcecastListeners(const QString& iReply)
{
    // The bracket directly before the name keeps CURRENTLISTENERS from matching.
    static const QRegularExpression cPattern(QStringLiteral("<Listeners>(\\d+)</Listeners>"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = cPattern.match(iReply);
    if (!match.hasMatch())
        throw Exception(QStringLiteral("Cannot find Listeners node in XML: %1").arg(iReply.left(1000)));
    return match.captured(1).toInt();
}

TListenerRequest ReadListenerRequest(const std::string& iReceived, std::size_t iMaxBytes)
{
    // Tested before the size, so a finished head is never TooLarge. With a bound of 100, 100
    // unfinished bytes are Incomplete and 101 are TooLarge.
    if (iReceived.find("\r\n\r\n") != std::string::npos)
        return iReceived.compare(0, 4, "GET ") == 0 ? TListenerRequest::Get : TListenerRequest::Refused;
    return iReceived.size() > iMaxBytes ? TListenerRequest::TooLarge : TListenerRequest::Incomplete;
}

QString WithoutControls(const QString& iText)
{
    QString result = iText;
    // Replaces one for one, so CR LF becomes two blanks.
    for (QChar& c : result)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u' ';
    return result;
}
