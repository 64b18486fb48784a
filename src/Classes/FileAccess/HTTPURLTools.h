#pragma once

// URLs as the HTTP and FTP clients take them apart. The user-info of a URL
// ("user:password@") is a secret: every text that shows a URL (messages,
// log lines, thread names, summaries) shows it through RedactURL.

#include "Foundation/Exceptions.h"

#include <QString>

// The user name that marks the password of a URL as a bearer token.
inline const QString cHTTPBearerUser = QStringLiteral("___BEARER___");

// Raised for a text that is no URL; the message names the URL redacted.
KV_DECLARE_EXCEPTION(EInvalidURL, Exception)

struct TURLParts
{
    // In lower case: "http", "https", "ftp".
    QString Protocol;
    QString Host;
    // Empty when the URL names none.
    QString Port;
    // Percent-decoded; "/" for an empty path.
    QString Path;
    // Percent-encoded, as the URL has it (with "?"); empty when there is none.
    QString Query;
    // Percent-decoded; empty when the URL has none.
    QString User;
    QString Password;
    bool HasUser = false;
    // The URL without user name and password, as it goes on the wire.
    QString URLWithoutCredentials;
};

// iURL with everything between "://" and the last "@" replaced by "***", so
// no user name or password survives however the URL is malformed. A text
// without "://" or "@" is returned unchanged.
QString RedactURL(const QString& iURL);
// RedactURL without the query and the fragment, which may carry secrets too
// (passwords of admin calls): what thread names and log lines of requests show.
QString URLForDisplay(const QString& iURL);

// Raises EInvalidURL "Invalid URL: %s" for a text that is no absolute URL.
// User-info must be percent-encoded where it holds "/", "?", "#" or "@".
TURLParts ParseURL(const QString& iURL);
