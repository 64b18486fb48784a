/*
 * Sends log events to a web server as a GET query, a form POST or a multipart POST. The base class
 * holds the address, credentials and parameter list, stores the parameters as numbered pairs and
 * builds the final address in TargetURL. On an event, a derived DoLog expands the variables in
 * each parameter value, encodes the result and passes it on. GET and plain POST go straight to the
 * asynchronous client calls; the multipart form queues a finished post in fSender, which hands it
 * to Send.
 */
#include "logging/HTTPLogInterfaces.h"

#include "Classes/Config/ConfigValuesIntf.h"
#include "Classes/FileAccess/HTTPURLTools.h"
#include "Classes/FileAccess/IdHTTPEx.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/StringsAdapter.h"
#include "Foundation/TextTools.h"
#include "GUI/CoreGUIModuleIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "logging/SystemLogIntf.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QUrl>
#include <QUuid>

namespace {

// Counts only when it is a parameter's entire value. Inside a longer text it gets no special
// treatment and goes through ExpandVariables like the rest. Only the multipart form looks for it.
const QString cAlbumArtMarker = QStringLiteral("%ALBUMART");

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// Recognises "localhost" in any letter case and literal loopback addresses. Names are not looked
// up: QHostAddress yields a null address for text that isn't an IP address, so another name for
// this machine counts as remote.
bool IsLoopbackHost(const QString& iHost)
{
    if (iHost.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(iHost);
    return !address.isNull() && address.isLoopback();
}

// A form-data name or file name inside its quotes: quote and line breaks
// encoded as browsers do, so a name can never end the header line.
QByteArray QuotedHeaderValue(const QString& iText)
{
    QByteArray bytes = iText.toUtf8();
    // The name a"b becomes "a%22b" with its outer quotes. The percent sign itself is left as it
    // is.
    bytes.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return '"' + bytes + '"';
}

} // namespace

// Works on bytes, so the caller settles the character encoding beforehand. A space becomes %20,
// and an e with acute accent becomes %C3%A9 from UTF-8 but %E9 from Latin-1.
QByteArray PercentEncodeAllReserved(const QByteArray& iBytes)
{
    static const char cHex[] = "0123456789ABCDEF";
    QByteArray result;
    // Three characters per byte is the worst case, so the result never has to grow in the loop.
    result.reserve(iBytes.size() * 3);
    for (const char byte : iBytes) {
        // Where char is signed, byte 0xE9 would be negative and give a negative index into cHex.
        // As unsigned it splits into 14 and 9, hence "E9".
        const auto code = static_cast<unsigned char>(byte);
        const bool unreserved = (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z') ||
                                (code >= '0' && code <= '9') || code == '-' || code == '.' || code == '_' ||
                                code == '~';
        if (unreserved) {
            result.append(byte);
        } else {
            result.append('%');
            result.append(cHex[code >> 4]);
            result.append(cHex[code & 0x0F]);
        }
    }
    return result;
}

// ---- TBaseHTTPLogInterface ----

KV_DEFINE_CLASS(TBaseHTTPLogInterface, [](TClassInfoBuilder<TBaseHTTPLogInterface>& b) {
    b.Implements<IBaseHTTPLogInterface>();
    // The parameters are not registered as a field, since their number varies; DoGetConfig and
    // DoSetConfig store them.
    b.Field("fBaseURL", &TBaseHTTPLogInterface::fBaseURL,
            PersistentStringAttribute(QStringLiteral("BaseURL"), QString()));
    b.Field("fUser", &TBaseHTTPLogInterface::fUser, PersistentStringAttribute(QStringLiteral("User"), QString()));
    b.Field("fPassword", &TBaseHTTPLogInterface::fPassword,
            PersistentPasswordAttribute(QStringLiteral("Password"), QString()));
    b.Field("fUTF8Encoding", &TBaseHTTPLogInterface::fUTF8Encoding,
            PersistentOnOffAttribute(QStringLiteral("UTF8Encoding"), true));
})

TBaseHTTPLogInterface::TBaseHTTPLogInterface(IInstanceData* iInstance)
    : TBaseLogInterface(iInstance)
    , fParameters(MakeRef<TStringsAdapter>())
{
}

TBaseHTTPLogInterface::~TBaseHTTPLogInterface() = default;

QString TBaseHTTPLogInterface::GetBaseURL() const
{
    return LockedRead(fBaseURL);
}

void TBaseHTTPLogInterface::SetBaseURL(const QString& iValue)
{
    LockedWrite(fBaseURL, iValue);
}

QString TBaseHTTPLogInterface::GetUser() const
{
    return LockedRead(fUser);
}

void TBaseHTTPLogInterface::SetUser(const QString& iValue)
{
    LockedWrite(fUser, iValue);
}

QString TBaseHTTPLogInterface::GetPassword() const
{
    return LockedRead(fPassword);
}

void TBaseHTTPLogInterface::SetPassword(const QString& iValue)
{
    LockedWrite(fPassword, iValue);
}

TRef<IStrings> TBaseHTTPLogInterface::GetParameters() const
{
    return RunInRead([&] {
        // Hands out a copy made inside the read section, so a caller can go through it or change
        // it without touching the output's own list.
        TRef<IStrings> copy = MakeRef<TStringsAdapter>();
        copy->Assign(fParameters.Get());
        return copy;
    });
}

void TBaseHTTPLogInterface::SetParameters(const IStrings* iValue)
{
    RunInUpdate([&] {
        // The contents are replaced but the list object stays the same. Null is allowed and leaves
        // the output without parameters.
        fParameters->Clear();
        if (iValue)
            fParameters->Assign(iValue);
        MarkChanged(cAllChanges);
    });
}

bool TBaseHTTPLogInterface::GetUTF8Encoding() const
{
    return LockedRead(fUTF8Encoding);
}

void TBaseHTTPLogInterface::SetUTF8Encoding(bool iValue)
{
    LockedWrite(fUTF8Encoding, iValue);
}

QString TBaseHTTPLogInterface::GetDefaultCaption() const
{
    // Both texts go in with a single arg call. With two chained calls, an escape such as %20 in
    // the address could be taken for a place marker.
    return QStringLiteral("%1 - %2").arg(TBaseLogInterface::GetDefaultCaption(), URLForDisplay(fBaseURL));
}

TRef<IConfigValues> TBaseHTTPLogInterface::DoGetConfig() const
{
    TRef<IConfigValues> config = TBaseLogInterface::DoGetConfig();
    // Numbers run from 0 without gaps: two parameters give Param0, Value0, Param1 and Value1.
    // DoSetConfig depends on this, as it stops at the first number that has no name.
    for (int index = 0; index < fParameters->GetCount(); ++index) {
        config->WriteString(QStringLiteral("Param%1").arg(index), fParameters->GetName(index));
        config->WriteString(QStringLiteral("Value%1").arg(index), fParameters->GetValueFromIndex(index));
    }
    return config;
}

void TBaseHTTPLogInterface::DoSetConfig(const IConfigValues* iConfig)
{
    TBaseLogInterface::DoSetConfig(iConfig);
    fParameters->Clear();
    for (int index = 0;; ++index) {
        const QString name = iConfig->ReadString(QStringLiteral("Param%1").arg(index), QString());
        if (name.isEmpty())
            break;
        fParameters->SetValue(name, iConfig->ReadString(QStringLiteral("Value%1").arg(index), QString()));
    }
    // Starts from the scope in place after the base class has read the configuration, then lets
    // the keys OnStart and OnStop override it. With OnStart "On" and no OnStop, lsoOnStart is
    // included and lsoOnStop stays as it was; a value other than on or off changes nothing either.
    TLoggingScopeOptions scope = ScopeUnlocked();
    const auto convert = [&](const QString& iKey, TLoggingScopeOption iOption) {
        const QString value = iConfig->ReadString(iKey, QString());
        if (value.compare(QStringLiteral("on"), Qt::CaseInsensitive) == 0)
            scope.Include(iOption);
        else if (value.compare(QStringLiteral("off"), Qt::CaseInsensitive) == 0)
            scope.Exclude(iOption);
    };
    convert(QStringLiteral("OnStart"), lsoOnStart);
    convert(QStringLiteral("OnStop"), lsoOnStop);
    // The Unlocked pair is used here for reading and writing the scope, so locking is left to
    // whoever calls DoSetConfig.
    SetScopeUnlocked(scope);
}

// Builds the address for one request. A null iQuery, as used for POST, keeps the query in the base
// URL; any other replaces it, even an empty one. With a=1 in the base URL and b=2 passed in, the
// result ends in ?b=2. Throws EInvalidURL if the address can't be parsed or has no host.
QString TBaseHTTPLogInterface::TargetURL(const QByteArray* iQuery) const
{
    // A URL without scheme would be read as "scheme:path".
    const QString text = fBaseURL.contains(QStringLiteral("://")) ? fBaseURL : QStringLiteral("http://") + fBaseURL;
    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        throw EInvalidURL(QStringLiteral("Invalid URL: %1").arg(URLForDisplay(fBaseURL)));
    // The two settings replace any credentials written into the base URL, and an empty user
    // removes them. DecodedMode takes the text literally, so a percent sign in a password is a
    // character and not the start of an escape. The password goes in only along with a user.
    url.setUserName(fUser, QUrl::DecodedMode);
    url.setPassword(fUser.isEmpty() ? QString() : fPassword, QUrl::DecodedMode);
    QString result = url.toString(iQuery ? QUrl::FullyEncoded | QUrl::RemoveQuery : QUrl::FullyEncoded);
    // Added as text, after QUrl has done its work, so the encoding chosen in BuildQuery is not
    // altered again.
    if (iQuery && !iQuery->isEmpty())
        result += u'?' + QString::fromLatin1(*iQuery);
    WarnOnPlainCredentials(result);
    return result;
}

void TBaseHTTPLogInterface::WarnOnPlainCredentials(const QString& iURL) const
{
    const QUrl url(iURL);
    if (url.userName().isEmpty() || url.scheme() != QStringLiteral("http") || IsLoopbackHost(url.host()))
        return;
    // exchange returns the former value, so only the first caller goes on, even if several arrive
    // at once. It comes after the test above, so a harmless address doesn't use up the one warning
    // this object gives.
    if (fPlainCredentialsWarned.exchange(true))
        return;
    if (ISystemLog* log = Instance()->GetSystemLog())
        log->Log(lcWarning, Translated("%1 sends its credentials unencrypted over http to %2").arg(GetCaption(), url.host()));
}

// ---- THTTPGetLogInterface ----

KV_DEFINE_CLASS(THTTPGetLogInterface, [](TClassInfoBuilder<THTTPGetLogInterface>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("HTTPGET")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("HTTP GET")));
})

THTTPGetLogInterface::~THTTPGetLogInterface() = default;

// Joins the parameters as name=value with & between them, in list order; without parameters the
// result is empty and TargetURL adds no question mark. Variables are expanded before encoding, so
// an & inside a title can't start a new parameter.
QByteArray THTTPGetLogInterface::BuildQuery(const TInternalLoggingEvent& iEvent) const
{
    QByteArray query;
    for (int index = 0; index < fParameters->GetCount(); ++index) {
        const QString value = ExpandVariables(fParameters->GetValueFromIndex(index), iEvent);
        if (!query.isEmpty())
            query += '&';
        // Names are the user's, taken as they stand.
        query += fParameters->GetName(index).toUtf8() + '=';
        query += fUTF8Encoding ? URLEncodeForm(value) : PercentEncodeAnsi(value);
    }
    return query;
}

void THTTPGetLogInterface::DoLog(const TInternalLoggingEvent& iEvent)
{
    const QByteArray query = BuildQuery(iEvent);
    // TargetURL runs before the request starts, so an invalid address throws here and nothing is
    // sent.
    TIdHTTPEx::GetAsync(Instance(), TargetURL(&query), 0);
}

// ---- THTTPPostLogInterface ----

KV_DEFINE_CLASS(THTTPPostLogInterface, [](TClassInfoBuilder<THTTPPostLogInterface>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("HTTPPOST")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("HTTP POST")));
})

THTTPPostLogInterface::~THTTPPostLogInterface() = default;

void THTTPPostLogInterface::DoLog(const TInternalLoggingEvent& iEvent)
{
    const TRef<IStrings> body = MakeRef<TStringsAdapter>();
    // The two-argument arg call fills both markers in one pass, so a "%2" within a name isn't
    // replaced by the value. Encoding is left to the client, which gets the character set below.
    for (int index = 0; index < fParameters->GetCount(); ++index)
        body->Add(QStringLiteral("%1=%2").arg(fParameters->GetName(index),
                                              ExpandVariables(fParameters->GetValueFromIndex(index), iEvent)));
    // Without UTF-8 the values go in Latin-1, the 8-bit form the client has.
    TIdHTTPEx::PostAsync(Instance(), TargetURL(nullptr), body.Get(),
                         fUTF8Encoding ? QStringConverter::Utf8 : QStringConverter::Latin1, 0);
}

// ---- THTTPPostMultipartLogInterface ----

KV_DEFINE_CLASS(THTTPPostMultipartLogInterface, [](TClassInfoBuilder<THTTPPostMultipartLogInterface>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("HTTPPOSTMultipart")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("HTTP POST (multipart/form-data)")));
})

THTTPPostMultipartLogInterface::THTTPPostMultipartLogInterface(IInstanceData* iInstance)
    : TBaseHTTPLogInterface(iInstance)
{
}

THTTPPostMultipartLogInterface::~THTTPPostMultipartLogInterface() = default;

void THTTPPostMultipartLogInterface::AfterConstruction()
{
    TBaseHTTPLogInterface::AfterConstruction();
    // The callback captures this, so the sender may exist only while the object can still run
    // Send. That is why it is made here and dropped in BeforeDestroy.
    fSender = std::make_unique<TLogPostSender<TPost>>(Instance(), QStringLiteral("HTTP POST multipart"), cMaxPendingPosts,
                                                      [this](const TPost& iPost) { Send(iPost); });
}

void THTTPPostMultipartLogInterface::BeforeDestroy()
{
    TBaseHTTPLogInterface::BeforeDestroy();
    fSender.reset();
}

// Puts the whole request together, address included, while the event is at hand. Send then needs
// only the TPost, and later changes to the parameters don't affect a post that is already queued.
THTTPPostMultipartLogInterface::TPost THTTPPostMultipartLogInterface::BuildPost(
    const TInternalLoggingEvent& iEvent) const
{
    // A fresh identifier for each post makes it very unlikely that the boundary occurs in the
    // data. Id128 gives 32 hex digits without braces or hyphens, so with the 24 characters before
    // it the length is 56, within the 70 that multipart allows.
    const QByteArray boundary = "----KestrovaFormBoundary" + QUuid::createUuid().toByteArray(QUuid::Id128);
    const QByteArray charset = fUTF8Encoding ? QByteArrayLiteral("; charset=UTF-8") : QByteArray();
    QByteArray body;
    const auto addPart = [&](const QString& iName, const QByteArray& iContentType, const QString* iFilename,
                             const QByteArray& iData) {
        body += "--" + boundary + "\r\n";
        body += "Content-Disposition: form-data; name=" + QuotedHeaderValue(iName);
        if (iFilename)
            body += "; filename=" + QuotedHeaderValue(*iFilename);
        body += "\r\nContent-Type: " + iContentType + charset + "\r\n";
        // The empty line ends the part's headers. The line break after the data belongs to the
        // next delimiter, not to the content, so binary data arrives unchanged.
        body += "Content-Transfer-Encoding: binary\r\n\r\n";
        body += iData;
        body += "\r\n";
    };

    for (int index = 0; index < fParameters->GetCount(); ++index) {
        const QString name = fParameters->GetName(index);
        const QString valueTemplate = fParameters->GetValueFromIndex(index);
        if (valueTemplate != cAlbumArtMarker) {
            const QString value = ExpandVariables(valueTemplate, iEvent);
            addPart(name, QByteArrayLiteral("text/plain"), nullptr,
                    fUTF8Encoding ? value.toUtf8() : StringToAnsiBytes(value));
            continue;
        }
        // Without a playlist item there is no picture to look for. Only this part is dropped; the
        // other parameters are still sent.
        if (!iEvent.Items || iEvent.Items->GetCount() == 0)
            continue;
        // Only the first item of the event supplies the picture, and it must be a file item,
        // because the artwork is read by file name.
        const TRef<IFilePlaylistItem> file = Query<IFilePlaylistItem>(iEvent.Items->GetItem(0).Get());
        IModuleList* modules = Instance()->GetModules();
        const TRef<ICoreGUIModule> gui = modules ? modules->Find<ICoreGUIModule>(false) : TRef<ICoreGUIModule>();
        const TRef<IAlbumArtService> albumArt = gui ? gui->GetAlbumArtService() : TRef<IAlbumArtService>();
        QString mimeType;
        QByteArray picture;
        if (!file || !albumArt || !albumArt->ExtractArtwork(file->GetFilename(), mimeType, picture))
            continue;
        const QString filename = mimeType == QStringLiteral("image/jpeg")  ? QStringLiteral("albumart.jpg")
                                 : mimeType == QStringLiteral("image/png") ? QStringLiteral("albumart.png")
                                                                           : QStringLiteral("albumart.dat");
        // A type from a file's tag must not break the header line either.
        QByteArray type = mimeType.toLatin1();
        type.replace('\r', "").replace('\n', "");
        addPart(name, type, &filename, picture);
    }
    // The two hyphens after the boundary mark the end of the body. The Content-Type header names
    // the boundary without the leading hyphens that each delimiter adds.
    body += "--" + boundary + "--\r\n";
    return {TargetURL(nullptr), body, QStringLiteral("multipart/form-data; boundary=") + QString::fromLatin1(boundary)};
}

void THTTPPostMultipartLogInterface::DoLog(const TInternalLoggingEvent& iEvent)
{
    // fSender is set from AfterConstruction until BeforeDestroy, so events may only be logged
    // between the two.
    fSender->Post(BuildPost(iEvent));
}

void THTTPPostMultipartLogInterface::Send(const TPost& iPost)
{
    PostOrLogFailure(Instance(), iPost.URL, iPost.Body, iPost.ContentType);
}
