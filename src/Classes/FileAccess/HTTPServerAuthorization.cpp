/*
 * Keeps a mutex-guarded, process-wide list of header values by base URL and finds the one that
 * applies to a request URL. Register and Find both pass their URL through SplitURL, so the two
 * sides compare in the same normal form. THTTPServerAuthorization ties one entry's handle to an
 * object's lifetime.
 */
#include "Classes/FileAccess/HTTPServerAuthorization.h"

#include <QUrl>

namespace {

// "scheme://host:port" in lower case, and the path; false for another scheme.
bool SplitURL(const QString& iURL, QString& oOrigin, QString& oPath)
{
    const QUrl url(iURL, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return false;
    const int port = url.port(scheme == QLatin1String("https") ? 443 : 80);
    oOrigin = scheme + QStringLiteral("://") + url.host().toLower() + u':' + QString::number(port);
    oPath = url.path(QUrl::FullyEncoded);
    // The closing slash makes the prefix test in Find respect segments: base "/music/" matches
    // "/music/a.mp3/" but not "/musicals/".
    if (!oPath.endsWith(u'/'))
        oPath += u'/';
    return true;
}

} // namespace

THTTPServerAuthorizations& THTTPServerAuthorizations::Instance()
{
    static THTTPServerAuthorizations instance;
    return instance;
}

quint64 THTTPServerAuthorizations::Register(const QString& iBaseURL, const QByteArray& iHeaderValue)
{
    TEntry entry;
    if (!SplitURL(iBaseURL, entry.Origin, entry.Path))
        return 0;
    entry.Value = iHeaderValue;
    std::lock_guard lock(fLock);
    // Handles start at 1, which leaves 0 free to mean that nothing was registered.
    entry.Handle = fNextHandle++;
    fEntries.append(entry);
    return entry.Handle;
}

void THTTPServerAuthorizations::Update(quint64 iHandle, const QByteArray& iHeaderValue)
{
    std::lock_guard lock(fLock);
    // An unknown handle, 0 included, matches no entry and changes nothing.
    for (TEntry& entry : fEntries)
        if (entry.Handle == iHandle)
            entry.Value = iHeaderValue;
}

void THTTPServerAuthorizations::Unregister(quint64 iHandle)
{
    std::lock_guard lock(fLock);
    fEntries.removeIf([iHandle](const TEntry& iEntry) { return iEntry.Handle == iHandle; });
}

QByteArray THTTPServerAuthorizations::Find(const QString& iURL) const
{
    QString origin;
    QString path;
    if (!SplitURL(iURL, origin, path))
        return {};
    std::lock_guard lock(fLock);
    const TEntry* best = nullptr;
    // Entries stand in order of registration, so >= lets a later one replace an equally long path.
    // The value is copied out while the lock is still held, because best points into the list.
    for (const TEntry& entry : fEntries)
        if (entry.Origin == origin && path.startsWith(entry.Path) && (!best || entry.Path.size() >= best->Path.size()))
            best = &entry;
    return best ? best->Value : QByteArray();
}

QByteArray THTTPServerAuthorizations::BasicValue(const QString& iUser, const QString& iPassword)
{
    return "Basic " + (iUser + u':' + iPassword).toUtf8().toBase64();
}

QByteArray THTTPServerAuthorizations::BearerValue(const QString& iToken)
{
    return "Bearer " + iToken.toUtf8();
}

THTTPServerAuthorization::THTTPServerAuthorization(const QString& iBaseURL, const QByteArray& iHeaderValue)
{
    Set(iBaseURL, iHeaderValue);
}

THTTPServerAuthorization::~THTTPServerAuthorization()
{
    if (fHandle != 0)
        THTTPServerAuthorizations::Instance().Unregister(fHandle);
}

void THTTPServerAuthorization::Set(const QString& iBaseURL, const QByteArray& iHeaderValue)
{
    THTTPServerAuthorizations& registry = THTTPServerAuthorizations::Instance();
    const quint64 old = fHandle;
    // The new entry goes in before the old one leaves, so requests running meanwhile on an
    // unchanged base find one of the two values and never a gap. If the new base is refused, the
    // handle becomes 0 and the old entry still goes.
    fHandle = iHeaderValue.isEmpty() ? 0 : registry.Register(iBaseURL, iHeaderValue);
    if (old != 0)
        registry.Unregister(old);
}
