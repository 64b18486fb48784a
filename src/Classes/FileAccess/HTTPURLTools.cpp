/*
 * Takes URLs apart with curl's own URL parser and renders them for messages without their
 * user-info. ParseURL reads the parts through GetPart from one handle, then clears user, password
 * and fragment in that same handle to build URLWithoutCredentials, so the parts must be read
 * before that point. A URL that curl rejects ends in RaiseInvalid, which quotes it only after
 * RedactURL.
 */
#include "Classes/FileAccess/HTTPURLTools.h"
#include "Foundation/CurlHandles.h"

#include <QRegularExpression>

#include <curl/curl.h>

#include <memory>

namespace {

// False when the part is absent.
bool GetPart(CURLU* iUrl, CURLUPart iPart, unsigned int iFlags, QString& oValue)
{
    char* value = nullptr;
    if (curl_url_get(iUrl, iPart, &value, iFlags) != CURLUE_OK || !value)
        return false;
    oValue = QString::fromUtf8(value);
    // Curl allocates the text, so it has to be freed by curl_free and not by delete or free.
    curl_free(value);
    return true;
}

[[noreturn]] void RaiseInvalid(const QString& iURL)
{
    throw EInvalidURL(QStringLiteral("Invalid URL: %1").arg(RedactURL(iURL)));
}

} // namespace

QString RedactURL(const QString& iURL)
{
    const qsizetype schemeEnd = iURL.indexOf(QLatin1String("://"));
    if (schemeEnd < 0)
        return iURL;
    const qsizetype start = schemeEnd + 3;
    const qsizetype at = iURL.lastIndexOf(QLatin1Char('@'));
    if (at < start)
        return iURL;
    return iURL.left(start) + QStringLiteral("***") + iURL.mid(at);
}

TURLParts ParseURL(const QString& iURL)
{
    TCurlUrl url(curl_url());
    if (!url)
        throw std::bad_alloc();
    // A NUL would cut the text short where curl sees it.
    const QByteArray utf8 = iURL.toUtf8();
    // The flag also lets schemes pass that this curl cannot transfer; DoRequest checks the
    // protocol itself.
    if (utf8.contains('\0') || curl_url_set(url.get(), CURLUPART_URL, utf8.constData(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        RaiseInvalid(iURL);

    TURLParts parts;
    if (!GetPart(url.get(), CURLUPART_SCHEME, 0, parts.Protocol) || !GetPart(url.get(), CURLUPART_HOST, 0, parts.Host))
        RaiseInvalid(iURL);
    parts.Protocol = parts.Protocol.toLower();
    GetPart(url.get(), CURLUPART_PORT, 0, parts.Port);
    if (!GetPart(url.get(), CURLUPART_PATH, CURLU_URLDECODE, parts.Path) || parts.Path.isEmpty())
        parts.Path = QStringLiteral("/");
    if (GetPart(url.get(), CURLUPART_QUERY, 0, parts.Query))
        parts.Query.prepend(QLatin1Char('?'));
    parts.HasUser = GetPart(url.get(), CURLUPART_USER, CURLU_URLDECODE, parts.User);
    GetPart(url.get(), CURLUPART_PASSWORD, CURLU_URLDECODE, parts.Password);

    curl_url_set(url.get(), CURLUPART_USER, nullptr, 0);
    curl_url_set(url.get(), CURLUPART_PASSWORD, nullptr, 0);
    curl_url_set(url.get(), CURLUPART_FRAGMENT, nullptr, 0);
    if (!GetPart(url.get(), CURLUPART_URL, 0, parts.URLWithoutCredentials))
        RaiseInvalid(iURL);
    return parts;
}

QString URLForDisplay(const QString& iURL)
{
    const QString redacted = RedactURL(iURL);
    const qsizetype cut = redacted.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    return cut < 0 ? redacted : redacted.left(cut);
}
