#pragma once

// The parts of an HTTP request and response that request handlers read and
// write, independent of the server that parsed them.

#include <QLatin1String>
#include <QList>
#include <QString>

#include <utility>

// The user name under which the server reports an Authorization header of the
// Bearer scheme; the token is then the password.
inline constexpr QLatin1String cBearerAuthUsername("$$$BEARER$$$");

struct THTTPRequestInfo
{
    QString Command;  // the method, as "GET" or "POST"
    QString Document; // the path, without the query
    // The form fields of the body (application/x-www-form-urlencoded) in the
    // order received; never the URL's query, which proxies and access logs
    // keep, so a password there would be written down.
    QList<std::pair<QString, QString>> FormParams;
    // Parsed from the Authorization header (Basic: user and password; Bearer:
    // cBearerAuthUsername and the token); empty without one.
    QString AuthUsername;
    QString AuthPassword;
    // Whether the request came over TLS, and the client's address as text
    // ("127.0.0.1", "::1"); credentials over plain HTTP are only taken from
    // this machine.
    bool IsSecure = false;
    QString PeerAddress;

    // The first value of a parameter, or the empty string.
    QString FormParam(const QString& iName) const
    {
        for (const auto& [name, value] : FormParams)
            if (name == iName)
                return value;
        return {};
    }
};

struct THTTPResponseInfo
{
    int StatusCode = 200;
    QString StatusText; // empty: the server's text for the code
    QString ContentText;
    QString ContentType;
    // Sent as the realm of a Basic challenge with status 401.
    QString AuthRealm;
};
