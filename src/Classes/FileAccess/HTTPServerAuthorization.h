#pragma once

// Credentials of servers the program logs in to, kept out of URLs: a
// connection registers the "Authorization" header for its server's base
// URL, and the HTTP client (TIdHTTPEx) adds it to every request of a URL
// below that base that carries no credentials of its own. So URLs that are
// stored or shown (file names of items, playlists, play logs, messages)
// never hold a password or a token.
//
// A base is a scheme, a host, a port (the scheme's default when none is
// given) and a path; a URL matches when all four agree and its path starts
// with the base's, segment by segment. The longest base wins, and of equal
// bases the one registered last. Safe on any thread.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <mutex>

class THTTPServerAuthorizations
{
public:
    static THTTPServerAuthorizations& Instance();

    // A handle for Update and Unregister; 0 for a base that is no http or
    // https URL (nothing is registered).
    quint64 Register(const QString& iBaseURL, const QByteArray& iHeaderValue);
    void Update(quint64 iHandle, const QByteArray& iHeaderValue);
    void Unregister(quint64 iHandle);
    // The header value for iURL; empty when no base matches.
    QByteArray Find(const QString& iURL) const;

    // "Basic " with the Base64 of "user:password" (UTF-8), "Bearer " with the token.
    static QByteArray BasicValue(const QString& iUser, const QString& iPassword);
    static QByteArray BearerValue(const QString& iToken);

private:
    struct TEntry
    {
        quint64 Handle = 0;
        QString Origin;
        QString Path;
        QByteArray Value;
    };

    mutable std::mutex fLock;
    QList<TEntry> fEntries;
    quint64 fNextHandle = 1;
};

// One registration for the life of the object.
class THTTPServerAuthorization
{
public:
    THTTPServerAuthorization() = default;
    THTTPServerAuthorization(const QString& iBaseURL, const QByteArray& iHeaderValue);
    ~THTTPServerAuthorization();
    THTTPServerAuthorization(const THTTPServerAuthorization&) = delete;
    THTTPServerAuthorization& operator=(const THTTPServerAuthorization&) = delete;

    // Replaces the registration (an empty value removes it).
    void Set(const QString& iBaseURL, const QByteArray& iHeaderValue);

private:
    quint64 fHandle = 0;
};
