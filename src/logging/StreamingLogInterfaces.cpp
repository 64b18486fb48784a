/*
 * Turns log events into "set title" requests for streaming servers. DoLog expands fLogFormat and
 * hands the text to SendTitle, which asks the virtual TitleURL of the concrete class for the
 * complete address and starts a background GET with it. Both TitleURL variants start from
 * BaseURLWith, validate through ParsedOrRaise, attach a percent-encoded query and call
 * WarnOnPlainPassword on the result. A bad URL therefore raises before a request is started.
 */
#include "logging/StreamingLogInterfaces.h"

#include "Classes/FileAccess/HTTPURLTools.h"
#include "Classes/FileAccess/IdHTTPEx.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/TextTools.h"
#include "logging/HTTPLogInterfaces.h"
#include "logging/SystemLogIntf.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QUrl>

namespace {

// QHostAddress parses literal addresses only and looks up no names, so a host name other than
// "localhost" gives a null address and counts as remote.
bool IsLoopbackHost(const QString& iHost)
{
    if (iHost.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(iHost);
    return !address.isNull() && address.isLoopback();
}

QUrl ParsedOrRaise(const QString& iText)
{
    QUrl url(iText, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        throw EInvalidURL(QStringLiteral("Invalid URL: %1").arg(URLForDisplay(iText)));
    return url;
}

} // namespace

// ---- TBaseStreamingLogInterface ----

KV_DEFINE_CLASS(TBaseStreamingLogInterface, [](TClassInfoBuilder<TBaseStreamingLogInterface>& b) {
    b.Implements<IBaseStreamingLogInterface>();
    b.Field("fURL", &TBaseStreamingLogInterface::fURL, PersistentStringAttribute(QStringLiteral("URL"), QString()));
    b.Field("fPassword", &TBaseStreamingLogInterface::fPassword,
            PersistentPasswordAttribute(QStringLiteral("Password"), QString()));
    b.Field("fLogFormat", &TBaseStreamingLogInterface::fLogFormat,
            PersistentStringAttribute(QStringLiteral("LogFormat"), QString()));
})

TBaseStreamingLogInterface::~TBaseStreamingLogInterface() = default;

QString TBaseStreamingLogInterface::GetDefaultCaption() const
{
    return QStringLiteral("%1 - %2").arg(TBaseLogInterface::GetDefaultCaption(), URLForDisplay(fURL));
}

void TBaseStreamingLogInterface::DoLog(const TInternalLoggingEvent& iEvent)
{
    SendTitle(ExpandVariables(fLogFormat, iEvent));
}

void TBaseStreamingLogInterface::SendTitle(const QString& iTitle)
{
    TIdHTTPEx::GetAsync(Instance(), TitleURL(iTitle), 0);
}

QString TBaseStreamingLogInterface::BaseURLWith(const QString& iPath) const
{
    const QString text = fURL.contains(QStringLiteral("://")) ? fURL : QStringLiteral("http://") + fURL;
    return text + iPath;
}

void TBaseStreamingLogInterface::WarnOnPlainPassword(const QString& iURL) const
{
    const QUrl url(iURL);
    if (fPassword.isEmpty() || url.scheme() != QStringLiteral("http") || IsLoopbackHost(url.host()))
        return;
    // The atomic exchange lets one of several concurrent callers through. It comes after the tests
    // above, so requests to a loopback host do not use up the single warning of this object.
    if (fPlainPasswordWarned.exchange(true))
        return;
    if (ISystemLog* log = Instance()->GetSystemLog())
        log->Log(lcWarning, QCoreApplication::translate("Kestrova", "%1 sends its password unencrypted over http to %2")
                                .arg(GetCaption(), url.host()));
}

// ---- TShoutcastLogInterface ----

KV_DEFINE_CLASS(TShoutcastLogInterface, [](TClassInfoBuilder<TShoutcastLogInterface>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("Shoutcast")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Shoutcast")));
    b.Implements<IShoutcastLogInterface>();
})

TShoutcastLogInterface::~TShoutcastLogInterface() = default;

QString TShoutcastLogInterface::TitleURL(const QString& iTitle) const
{
    QUrl url = ParsedOrRaise(BaseURLWith(QString()));
    // The URL holds scheme, host and port; whatever else it names is replaced.
    url.setPath(QStringLiteral("/admin.cgi"));
    url.setQuery(QString());
    url.setFragment(QString());
    // Each value is encoded by itself before it is joined, so an "&" in a title cannot start a new
    // parameter. Password and title go out in the ANSI code page, unlike the UTF-8 of the Icecast
    // variant.
    const QByteArray query = "mode=updinfo&pass=" + PercentEncodeAllReserved(StringToAnsiBytes(fPassword)) +
                             "&song=" + PercentEncodeAllReserved(StringToAnsiBytes(iTitle));
    const QString result = url.toString(QUrl::FullyEncoded | QUrl::RemoveQuery) + u'?' + QString::fromLatin1(query);
    WarnOnPlainPassword(result);
    return result;
}

// ---- TIcecast2LogInterface ----

KV_DEFINE_CLASS(TIcecast2LogInterface, [](TClassInfoBuilder<TIcecast2LogInterface>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("Icecast2")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Icecast2")));
    b.Implements<IIcecast2LogInterface>();
    b.Field("fMount", &TIcecast2LogInterface::fMount, PersistentStringAttribute(QStringLiteral("Mount"), QString()));
    b.Field("fUser", &TIcecast2LogInterface::fUser, PersistentStringAttribute(QStringLiteral("User"), QString()));
})

TIcecast2LogInterface::~TIcecast2LogInterface() = default;

// The mount is copied once under the lock, so the test and the result refer to the same value.
QString TIcecast2LogInterface::GetMountPath() const
{
    const QString mount = LockedRead(fMount);
    return mount.startsWith(u'/') ? mount : u'/' + mount;
}

QString TIcecast2LogInterface::TitleURL(const QString& iTitle) const
{
    QUrl url = ParsedOrRaise(BaseURLWith(QStringLiteral("/admin/metadata")));
    // Without a user no user information at all: an empty one would still
    // leave "@" before the host.
    if (fUser.isEmpty()) {
        url.setUserInfo(QString());
    } else {
        // DecodedMode takes both values literally: a "%40" in a password stays these three
        // characters instead of turning into "@". Both replace whatever user information fURL
        // contained.
        url.setUserName(fUser, QUrl::DecodedMode);
        url.setPassword(fPassword, QUrl::DecodedMode);
    }
    const QByteArray query = "charset=UTF-8&mode=updinfo&mount=" + PercentEncodeAllReserved(GetMountPath().toUtf8()) +
                             "&song=" + PercentEncodeAllReserved(iTitle.toUtf8());
    // The finished query is appended as text rather than through setQuery, so QUrl does not
    // reinterpret its escapes.
    const QString result = url.toString(QUrl::FullyEncoded | QUrl::RemoveQuery) + u'?' + QString::fromLatin1(query);
    // The password is part of the request only together with a user, so without one there is
    // nothing to warn about.
    if (!fUser.isEmpty())
        WarnOnPlainPassword(result);
    return result;
}
