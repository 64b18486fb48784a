// The HTTP client's parsers of outside input: response header lines as a
// server sends them, and URLs as users and playlists give them, with the
// redaction that keeps their credentials out of every message.

#include "Classes/FileAccess/HTTPResponseHeaders.h"
#include "Classes/FileAccess/HTTPURLTools.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool iCondition)
{
    if (!iCondition)
        std::abort();
}

void FuzzHeaders(const QByteArray& iBytes)
{
    THTTPResponseHeaders headers;
    for (const QByteArray& line : iBytes.split('\n'))
        headers.ParseLine(line);
    Check(headers.ContentLength() >= -1);
    Check(headers.StatusCode() >= 0 && headers.StatusCode() <= 999);
    (void)headers.CharSet();
}

void FuzzURL(const QByteArray& iBytes)
{
    const QString url = QString::fromUtf8(iBytes);
    const QString redacted = RedactURL(url);
    const qsizetype scheme = url.indexOf(QLatin1String("://"));
    if (scheme >= 0 && url.lastIndexOf(QLatin1Char('@')) >= scheme + 3)
        // Only the last "@" survives behind the scheme: no user-info is left.
        Check(redacted.mid(scheme + 3).count(QLatin1Char('@')) == 1
              && redacted.mid(scheme + 3).startsWith(QLatin1String("***@")));
    try {
        const TURLParts parts = ParseURL(url);
        Check(!parts.Protocol.isEmpty());
        Check(!parts.URLWithoutCredentials.isEmpty());
        // What goes on the wire carries no user-info.
        const qsizetype wireScheme = parts.URLWithoutCredentials.indexOf(QLatin1String("://"));
        const qsizetype authorityEnd = parts.URLWithoutCredentials.indexOf(QLatin1Char('/'), wireScheme + 3);
        Check(!parts.URLWithoutCredentials.mid(wireScheme + 3, authorityEnd - wireScheme - 3).contains(QLatin1Char('@')));
    } catch (const EInvalidURL&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* iData, size_t iSize)
{
    const QByteArray bytes(reinterpret_cast<const char*>(iData), qsizetype(iSize));
    FuzzHeaders(bytes);
    FuzzURL(bytes);
    return 0;
}
