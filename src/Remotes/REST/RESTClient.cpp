/*
 * Builds REST requests, sends them through a size-limited HTTP client and turns JSON replies into
 * storage objects. The verb methods of TRESTClient all end in PerformRequest, which picks query
 * string or body, while the free functions for commands and tokens drive the HTTP client directly.
 * Each request creates its own HTTP client, sets the content type of a body before Send and looks
 * at the response afterwards. Credentials are placed in the URL's user information, except for the
 * token request, which posts them in the form body.
 */
#include "Remotes/REST/RESTClient.h"

#include "Classes/FileAccess/HTTPURLTools.h"
#include "Classes/FileAccess/IdHTTPEx.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/StringsAdapter.h"
#include "Foundation/TextTools.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QUrl>

#include <utility>

namespace {

// The HTTP client with every method the REST calls need (DELETE included).
class TRESTHTTPClient final : public TIdHTTPEx
{
public:
    explicit TRESTHTTPClient(IInstanceData* iInstance)
        : TIdHTTPEx(iInstance, true, cDefaultReadTimeout)
    {
        // Send gathers the whole reply in memory, so the size limit is set before any request can
        // run.
        SetMaxContentSize(cMaxTextResponseSize);
    }

    // The buffer writes straight into reply, which is declared first and so outlives it. A null
    // iBody stands for a request without a body, as GET and DELETE pass it.
    QByteArray Send(const QByteArray& iMethod, const QString& iURL, const QByteArray* iBody)
    {
        QByteArray reply;
        QBuffer buffer(&reply);
        buffer.open(QIODevice::WriteOnly);
        DoRequest(iMethod, iURL, iBody, &buffer);
        return reply;
    }
};

// Everything but unreserved characters encoded, so ":" "@" "/" in a name
// or password cannot change where the request goes.
QString URLWithUserInfo(const QString& iURL, const QString& iUser, const QString& iPassword)
{
    const qsizetype schemeEnd = iURL.indexOf(QLatin1String("://"));
    if (schemeEnd < 0)
        throw EInvalidURL(QStringLiteral("Invalid URL: %1").arg(RedactURL(iURL)));
    const QString userInfo = QString::fromLatin1(QUrl::toPercentEncoding(iUser)) + u':'
                             + QString::fromLatin1(QUrl::toPercentEncoding(iPassword)) + u'@';
    return iURL.left(schemeEnd + 3) + userInfo + iURL.mid(schemeEnd + 3);
}

bool IsJSONReply(const QString& iContentType)
{
    // Parameters after the semicolon are dropped, so "application/json; charset=utf-8" counts as
    // JSON, while "application/problem+json" does not.
    return iContentType.section(u';', 0, 0).trimmed().compare(QLatin1String("application/json"), Qt::CaseInsensitive) == 0;
}

} // namespace

KV_DEFINE_CLASS(TRESTClient, [](TClassInfoBuilder<TRESTClient>& b) { b.Implements<IRESTClient>(); })

TRESTClient::TRESTClient(IInstanceData* iInstance, QString iURL, QString iUser, QString iPassword)
    : TInstanceObject(iInstance)
    , fURL(std::move(iURL))
    , fUser(std::move(iUser))
    , fPassword(std::move(iPassword))
{
}

TRESTClient::~TRESTClient() = default;

QByteArray TRESTClient::ParameterText(const IStrings* iParameters)
{
    if (!iParameters)
        return {};
    QByteArrayList pieces;
    for (int i = 0; i < iParameters->GetCount(); ++i) {
        const QString entry = iParameters->GetItem(i);
        // Only the first "=" separates: "a=b=c" is the name "a" with the value "b=c", sent as
        // "a=b%3Dc". An entry without "=" is not encoded, so it must already be fit for a query or
        // form.
        const qsizetype equals = entry.indexOf(u'=');
        if (equals < 0)
            pieces.append(entry.toUtf8());
        else
            pieces.append(URLEncodeForm(entry.left(equals)) + '=' + URLEncodeForm(entry.mid(equals + 1)));
    }
    return pieces.join('&');
}

TRef<IPersistentStorage> TRESTClient::PerformRequest(const QString& iMethod, const QString& iDocument,
                                                     const IPersistentStorage* iUploadDocument,
                                                     const IStrings* iParameters)
{
    const QByteArray parameters = ParameterText(iParameters);
    // Plain concatenation: no slash is added, so iDocument has to bring its own unless fURL ends
    // with one.
    QString url = fURL + iDocument;
    if (!fUser.isEmpty())
        url = URLWithUserInfo(url, fUser, fPassword);
    TRESTHTTPClient http(Instance());
    QByteArray reply;
    if (iMethod == QLatin1String("GET") || iMethod == QLatin1String("DELETE")) {
        // A document may bring its own query: "/items?a=1" with "b=2" becomes "/items?a=1&b=2". A
        // "?" in the user or password cannot mislead the test, as it is already "%3F" here.
        if (!parameters.isEmpty())
            url += (url.contains(u'?') ? u'&' : u'?') + QString::fromLatin1(parameters);
        reply = http.Send(iMethod.toLatin1(), url, nullptr);
    } else if (iMethod == QLatin1String("POST") || iMethod == QLatin1String("PUT")) {
        QByteArray body;
        // A JSON document takes precedence, and the parameters are then dropped. Without either,
        // an empty form body is still sent.
        if (iUploadDocument) {
            http.Request().ContentType = QStringLiteral("application/json");
            body = iUploadDocument->AsJSon(true, true).toUtf8();
        } else {
            http.Request().ContentType = QStringLiteral("application/x-www-form-urlencoded");
            body = parameters;
        }
        reply = http.Send(iMethod.toLatin1(), url, &body);
    } else {
        throw Exception(QStringLiteral("Invalid method"));
    }
    // The content type is known only after Send has run. A reply of another type is dropped rather
    // than parsed, so callers must expect a JSON null as a normal result.
    if (!IsJSONReply(http.Response().ContentType()))
        return CreatePersistentNull();
    return JSONToPersistentStorage(QString::fromUtf8(reply));
}

TRef<IPersistentStorage> TRESTClient::Get(const QString& iDocument, const IStrings* iParameters)
{
    return PerformRequest(QStringLiteral("GET"), iDocument, nullptr, iParameters);
}

TRef<IPersistentStorage> TRESTClient::Delete(const QString& iDocument, const IStrings* iParameters)
{
    return PerformRequest(QStringLiteral("DELETE"), iDocument, nullptr, iParameters);
}

TRef<IPersistentStorage> TRESTClient::Post(const QString& iDocument, const IStrings* iParameters)
{
    return PerformRequest(QStringLiteral("POST"), iDocument, nullptr, iParameters);
}

TRef<IPersistentStorage> TRESTClient::PostJSON(const QString& iDocument, const IPersistentStorage* iUploadDocument)
{
    return PerformRequest(QStringLiteral("POST"), iDocument, iUploadDocument, nullptr);
}

TRef<IPersistentStorage> TRESTClient::Put(const QString& iDocument, const IStrings* iParameters)
{
    return PerformRequest(QStringLiteral("PUT"), iDocument, nullptr, iParameters);
}

TRef<IPersistentStorage> TRESTClient::PutJSON(const QString& iDocument, const IPersistentStorage* iUploadDocument)
{
    return PerformRequest(QStringLiteral("PUT"), iDocument, iUploadDocument, nullptr);
}

TRef<IRESTClient> CreateRESTClientWithCredentials(IInstanceData* iInstance, const QString& iURL, const QString& iUser,
                                                  const QString& iPassword)
{
    return MakeInstanceObject<TRESTClient>(iInstance, iURL, iUser, iPassword);
}

TRef<IRESTClient> CreateRESTClientWithToken(IInstanceData* iInstance, const QString& iURL, const QString& iToken)
{
    // The token "abc" is kept as "YWJj"; any "+", "/" or "=" in the Base64 text is percent-encoded
    // later by URLWithUserInfo.
    return MakeInstanceObject<TRESTClient>(iInstance, iURL, cHTTPBearerUser,
                                           QString::fromLatin1(iToken.toUtf8().toBase64()));
}

QString URLWithRESTCredentials(const QString& iURL, const QString& iUser, const QString& iPassword,
                               const QString& iToken)
{
    if (!iToken.isEmpty())
        return URLWithUserInfo(iURL, cHTTPBearerUser, QString::fromLatin1(iToken.toUtf8().toBase64()));
    if (!iUser.isEmpty())
        return URLWithUserInfo(iURL, iUser, iPassword);
    return iURL;
}

QString RESTBaseURL(const QString& iHost, qint32 iPort, bool iUseSSL, const QString& iPath)
{
    return QStringLiteral("%1://%2:%3%4")
        .arg(iUseSSL ? QStringLiteral("https") : QStringLiteral("http"), iHost)
        .arg(iPort)
        .arg(iPath);
}

void RESTExecuteCommand(IInstanceData* iInstance, const QString& iBaseURL, const QString& iCommand)
{
    TRESTHTTPClient http(iInstance);
    http.Request().ContentType = QStringLiteral("application/x-www-form-urlencoded");
    // The encoding keeps an "&" or "=" inside the command from starting another form field.
    const QByteArray body = "command=" + URLEncodeForm(iCommand);
    http.Send("POST", iBaseURL + QStringLiteral("/execute"), &body);
}

QString RequestRESTToken(IInstanceData* iInstance, const QString& iTokenURL, const QString& iUser,
                         const QString& iPassword)
{
    TRESTHTTPClient http(iInstance);
    http.Request().ContentType = QStringLiteral("application/x-www-form-urlencoded");
    const QByteArray body = "grant_type=password&username=" + URLEncodeForm(iUser) + "&password=" + URLEncodeForm(iPassword);
    const QByteArray reply = http.Send("POST", iTokenURL, &body);
    const TRef<IPersistentStorage> json = JSONToPersistentStorage(QString::fromUtf8(reply));
    // Both null checks lead to an empty token rather than an exception, so callers have to test
    // the result for being empty.
    const TRef<IPersistentObject> object = json ? json->AsObject() : TRef<IPersistentObject>();
    return object ? object->FindString(QStringLiteral("access_token"), QString()) : QString();
}

bool RESTSignIn(IInstanceData* iInstance, const QString& iTokenURL, QString& oToken)
{
    QDialog dialog;
    dialog.setWindowTitle(QCoreApplication::translate("RESTClient", "Sign In"));
    auto* layout = new QFormLayout(&dialog);
    auto* user = new QLineEdit(&dialog);
    auto* password = new QLineEdit(&dialog);
    password->setEchoMode(QLineEdit::Password);
    layout->addRow(QCoreApplication::translate("RESTClient", "User name:"), user);
    layout->addRow(QCoreApplication::translate("RESTClient", "Password:"), password);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // oToken is written only after the request has succeeded, so a cancel or an exception leaves
    // the caller's value alone. True means that the dialog was accepted; the token may still be
    // empty. The line edits belong to the dialog, which is closed but still alive here.
    oToken = RequestRESTToken(iInstance, iTokenURL, user->text(), password->text());
    return true;
}
