#pragma once

// The header lines of an HTTP response as the server sends them, reduced to
// what the client acts on. A status line starts a new response, so after
// redirects and interim answers the fields describe the last one.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

class THTTPResponseHeaders
{
public:
    // One line, with or without its CR LF. Lines that are neither a status
    // line nor "Name: value" are ignored.
    void ParseLine(QByteArrayView iLine);

    // 0 before a status line.
    int StatusCode() const { return fStatusCode; }
    // "HTTP/1.1 404 Not Found", without CR LF.
    QString StatusLine() const { return fStatusLine; }
    // -1 when absent or not a plain number.
    qint64 ContentLength() const { return fContentLength; }
    // Transfer-Encoding contains "chunked" (letter case ignored).
    bool IsChunked() const { return fChunked; }
    // The Content-Type value, e.g. "text/plain; charset=utf-8".
    QString ContentType() const { return fContentType; }
    // The charset parameter of Content-Type, unquoted; empty when absent.
    QByteArray CharSet() const;
    bool HasLocation() const { return fHasLocation; }

private:
    int fStatusCode = 0;
    QString fStatusLine;
    qint64 fContentLength = -1;
    bool fChunked = false;
    bool fHasLocation = false;
    QString fContentType;
};
