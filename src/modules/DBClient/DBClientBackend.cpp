/*
 * Carries out database requests as HTTP calls and turns the JSON replies into value trees. Create
 * builds the back end and reads the server's capabilities with a first request; GetPermissions
 * fetches the permissions when first asked and keeps them. Both use ProcessRequest2, while
 * DoProcessRequest does the HTTP work for a request: it adds the station and the "Authorization"
 * header, places the parameters by method and converts error statuses. The API URL and header
 * value are set at construction and do not change.
 */
#include "modules/DBClient/DBClientBackend.h"

#include "Classes/FileAccess/HTTPServerAuthorization.h"
#include "Classes/FileAccess/IdHTTPEx.h"
#include "Classes/Instance/BugReport.h"
#include "DB/DBExceptions.h"
#include "DB/Auth/DBPermissions.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/ProgressIndicator.h"
#include "Foundation/StringsAdapter.h"
#include "modules/DBClient/DBServerNames.h"

KV_DEFINE_CLASS(TDBClientBackend, [](TClassInfoBuilder<TDBClientBackend>&) {})

TDBClientBackend::TDBClientBackend(IInstanceData* iInstance, const TDBAuthData& iAuthData, QString iAPIURL)
    : TBaseDBBackend(iInstance)
    , fAPIURL(std::move(iAPIURL))
    , fAuthorization(AuthorizationValue(iAuthData))
{
}

// Static, because TDBClientAccess needs the same value for its uploads and its registration
// without having a back end at hand. The constructor calls it too, so an unsupported method raises
// before any request is sent.
QByteArray TDBClientBackend::AuthorizationValue(const TDBAuthData& iAuthData)
{
    switch (iAuthData.Method) {
    case amCredentials:
        return THTTPServerAuthorizations::BasicValue(iAuthData.User, iAuthData.Password);
    case amToken:
        return THTTPServerAuthorizations::BearerValue(iAuthData.Token);
    default:
        throw Exception(QStringLiteral("Unsupported auth method"));
    }
}

TRef<TDBClientBackend> TDBClientBackend::Create(IInstanceData* iInstance, const TDBAuthData& iAuthData,
                                                const QString& iAPIURL)
{
    const TRef<TDBClientBackend> backend = MakeInstanceObject<TDBClientBackend>(iInstance, iAuthData, iAPIURL);
    // Being the first request, this also shows whether the server answers and accepts the
    // credentials; a failure raises and no back end is returned.
    const TRef<IPersistentStorage> reply = backend->ProcessRequest2(QStringLiteral("GET"), QStringLiteral("/capabilities"), {});
    TDBCapabilities capabilities;
    // A reply that is no array leaves the set empty instead of raising.
    if (reply && reply->GetType() == ptArray) {
        const TRef<IPersistentArray> keys = reply->AsArray();
        for (int index = 0; index < keys->GetCount(); ++index) {
            const TRef<IPersistentStorage> key = keys->GetItem(index);
            TDBCapability capability{};
            // Entries that are not strings or name no known capability are skipped, so a server
            // may list capabilities this client does not know: one known key, one unknown key and
            // a number give a set of one.
            if (key && key->GetType() == ptString &&
                TEnum<TDBCapability>::TryFromKey(key->AsString()->GetValue(), capability))
                capabilities.Include(capability);
        }
    }
    backend->fCapabilities = capabilities;
    return backend;
}

TRef<IDBPermissions> TDBClientBackend::GetPermissions()
{
    TRef<IDBPermissions> result;
    RunInUpdate([&] {
        // fPermissions is set after the request and the parsing have succeeded. If either raises,
        // it stays empty and the next call asks the server again.
        if (!fPermissions) {
            const TRef<TDBPermissions> permissions = MakeRef<TDBPermissions>();
            const TRef<IPersistentStorage> reply =
                ProcessRequest2(QStringLiteral("GET"), QStringLiteral("/permissions"), {});
            permissions->FromString(reply ? reply->AsJSon(false, false) : QString());
            fPermissions = permissions;
        }
        // The caller gets a clone, so changes to it do not reach the kept permissions.
        result = Query<IDBPermissions>(Query<ISimpleAuthPermissions>(fPermissions)->Clone());
    });
    return result;
}

TRef<IPersistentStorage> TDBClientBackend::DoProcessRequest(const TDBRequest& iRequest,
                                                            IProgressIndicator* iProgressIndicator)
{
    QString url = fAPIURL + iRequest.Document;
    // A list of its own, so that "station" and "$doc" are not written into the caller's
    // parameters.
    const TRef<IStrings> parameters = MakeRef<TStringsAdapter>();
    if (iRequest.Parameters)
        parameters->Assign(iRequest.Parameters.Get());
    // Set after the copy, so the request's station takes precedence over an entry of that name
    // among the parameters.
    parameters->SetValue(QStringLiteral("station"), iRequest.Station);

    TIdHTTPExWithProgress http(Instance(), TRef<IProgressIndicator>(iProgressIndicator), nullptr, true,
                               TIdHTTPEx::cDefaultReadTimeout);
    http.Request().CustomHeaders.append({QStringLiteral("Authorization"), QString::fromUtf8(fAuthorization)});
    QString reply;
    try {
        if (iRequest.Method == QLatin1String("GET") || iRequest.Method == QLatin1String("DELETE")) {
            // The query is rebuilt from the parameters, and one in the document is dropped:
            // "/files?x=1" is cut to "/files", and x is sent only if the parameters hold it too.
            // POST and PUT leave the URL as it is and send the parameters in the body.
            const qsizetype question = url.indexOf(u'?');
            if (question >= 0)
                url.truncate(question);
            QStringList lines;
            for (int index = 0; index < parameters->GetCount(); ++index)
                lines.append(parameters->GetItem(index));
            const QByteArray query = DBServerQuery(lines);
            if (!query.isEmpty())
                url += u'?' + QString::fromLatin1(query);
            reply = iRequest.Method == QLatin1String("GET") ? http.Get(url) : http.Delete(url);
        } else if (iRequest.Method == QLatin1String("POST") || iRequest.Method == QLatin1String("PUT")) {
            // The document travels as one more form field, holding its JSON text.
            if (iRequest.UploadDocument)
                parameters->SetValue(QStringLiteral("$doc"), iRequest.UploadDocument->AsJSon(false, false));
            reply = iRequest.Method == QLatin1String("POST") ? http.Post(url, parameters.Get(), QStringConverter::Utf8)
                                                             : http.Put(url, parameters.Get(), QStringConverter::Utf8);
        } else {
            throw Exception(QStringLiteral("Invalid method"));
        }
    } catch (const EIdHTTPProtocolException& e) {
        // Keeps the status as a code that callers can test, as TDBClientAccess::GetFileDate does
        // with 404. Failures without an HTTP status, such as a refused connection, are not
        // converted here.
        throw EDBBackendException(e.ErrorCode(), QString::fromUtf8(e.ErrorMessage()), e.Message());
    }
    // Empty text is not valid JSON, so it is answered with a null value instead of being parsed.
    if (reply.isEmpty())
        return TRef<IPersistentStorage>(CreatePersistentNull().Get());
    try {
        return JSONToPersistentStorage(reply);
    } catch (const Exception&) {
        // With the instance's error reports on, the reply is looked at later.
        SaveBugReport(Instance(), false);
        throw;
    }
}
