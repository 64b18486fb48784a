/*
 * Holds the settings of a connection to a database server and makes the objects that use them:
 * TDBClientAuthClient, which trades a user name and password for tokens, and TDBClientAccess,
 * which does the database work. GetServerURL builds the base URL from host, port, path and SSL
 * setting, and both objects receive it as a copy, so later changes of the settings affect new
 * objects, not existing ones. ResolveDBUrl works from the settings alone, whereas GetFileDate
 * needs a current access.
 */
#include "modules/DBClient/DBClientDatabase.h"

#include "Classes/Config/ConfigValuesIntf.h"
#include "Classes/FileAccess/IdHTTPEx.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/StringsAdapter.h"
#include "modules/DBClient/DBClientAccess.h"
#include "modules/DBClient/DBServerNames.h"

KV_DEFINE_CLASS(TDBClientAuthClient, [](TClassInfoBuilder<TDBClientAuthClient>& b) { b.Implements<IDBAuthClient>(); })

KV_DEFINE_CLASS(TDBClientDatabase, [](TClassInfoBuilder<TDBClientDatabase>& b) {
    using C = TDBClientDatabase;
    // The defaults below repeat the initial values in the class declaration, such as port 8840;
    // change them together. The quality mapping is not among these fields: DoGetConfig and
    // DoSetConfig carry it.
    b.Implements<IDBClientDatabase>();
    b.Attribute(ClassIDAttribute(QStringLiteral("DBClient")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("KestrovaDB (Internet Client)")));
    b.Field("fHost", &C::fHost, PersistentStringAttribute(QStringLiteral("Host"), QString()));
    b.Field("fPort", &C::fPort, PersistentIntegerAttribute(QStringLiteral("Port"), 8840));
    b.Field("fPath", &C::fPath, PersistentStringAttribute(QStringLiteral("Path"), QString()));
    b.Field("fUseSSL", &C::fUseSSL, PersistentOnOffAttribute(QStringLiteral("UseSSL"), false));
})

namespace {

// Writing and reading the configuration both build the name here, so they agree. Renaming a
// purpose's key would make stored settings unreadable, and they would fall back to the default
// quality.
QString QualityKey(TAudioPurpose iPurpose)
{
    return QStringLiteral("AudioQuality") + TEnum<TAudioPurpose>::ToKey(iPurpose);
}

} // namespace

// ---- TDBClientAuthClient ----

TDBClientAuthClient::TDBClientAuthClient(IInstanceData* iInstance, QString iBaseURL)
    : TInstanceObject(iInstance)
    , fBaseURL(std::move(iBaseURL))
{
}

void TDBClientAuthClient::RequestToken(const QString& iUser, const QString& iPassword, QString& oToken,
                                       QString& oRefreshToken)
{
    // Cleared first, so a request that raises does not leave old tokens behind.
    oToken.clear();
    oRefreshToken.clear();
    const TRef<IStrings> fields = MakeRef<TStringsAdapter>();
    // The password grant of OAuth 2.0: user name and password are sent as form fields, so no
    // "Authorization" header is set.
    fields->Add(QStringLiteral("grant_type=password"));
    fields->Add(QStringLiteral("username=") + iUser);
    fields->Add(QStringLiteral("password=") + iPassword);
    TIdHTTPEx http(Instance(), true, TIdHTTPEx::cDefaultReadTimeout);
    // The fields travel in the body, never in the URL.
    const QString reply = http.Post(fBaseURL + QStringLiteral("/auth/token"), fields.Get(), QStringConverter::Utf8);
    const TRef<IPersistentStorage> document = JSONToPersistentStorage(reply);
    // A reply that is no JSON object leaves both tokens empty without raising, and a missing
    // member reads as empty too. Callers have to check oToken before using it.
    if (!document || document->GetType() != ptObject)
        return;
    const TRef<IPersistentObject> object = document->AsObject();
    oToken = object->FindString(QStringLiteral("access_token"), QString());
    oRefreshToken = object->FindString(QStringLiteral("refresh_token"), QString());
}

// ---- TDBClientDatabase ----

TDBClientDatabase::TDBClientDatabase(IInstanceData* iInstance)
    : TBaseDBConnection(iInstance)
{
    SetUseDBUrls(true);
}

// These accessors protect a single value per call. Code that needs several values from the same
// moment reads them together, as GetServerURL does.
QString TDBClientDatabase::GetHost() const { return LockedRead(fHost); }
void TDBClientDatabase::SetHost(const QString& iValue) { LockedWrite(fHost, iValue); }
qint32 TDBClientDatabase::GetPort() const { return LockedRead(fPort); }
void TDBClientDatabase::SetPort(qint32 iValue) { LockedWrite(fPort, iValue); }
QString TDBClientDatabase::GetPath() const { return LockedRead(fPath); }
void TDBClientDatabase::SetPath(const QString& iValue) { LockedWrite(fPath, iValue); }
bool TDBClientDatabase::GetUseSSL() const { return LockedRead(fUseSSL); }
void TDBClientDatabase::SetUseSSL(bool iValue) { LockedWrite(fUseSSL, iValue); }
TAudioQualityMapping TDBClientDatabase::GetAudioQualityMapping() const { return LockedRead(fQualityMapping); }
void TDBClientDatabase::SetAudioQualityMapping(const TAudioQualityMapping& iValue) { LockedWrite(fQualityMapping, iValue); }

QString TDBClientDatabase::GetServerURL() const
{
    // Reads the four fields in one RunInRead, so the URL cannot combine a new host with an old
    // port. Four separate getter calls would not ensure that.
    return RunInRead([&] { return DBServerBaseURL(fHost, fPort, fPath, fUseSSL); });
}

TRef<IConfigValues> TDBClientDatabase::DoGetConfig() const
{
    const TRef<IConfigValues> config = TBaseDBConnection::DoGetConfig();
    // The index is cast to the enumeration, so the purposes must be numbered from 0 to
    // cAudioPurposeCount - 1 without gaps.
    for (int index = 0; index < cAudioPurposeCount; ++index) {
        const auto purpose = TAudioPurpose(index);
        config->WriteString(QualityKey(purpose), TEnum<TAudioQuality>::ToKey(fQualityMapping[purpose]));
    }
    config->WriteString(QStringLiteral("Host"), fHost);
    config->WriteInteger(QStringLiteral("Port"), fPort);
    return config;
}

void TDBClientDatabase::DoSetConfig(const IConfigValues* iConfig)
{
    TBaseDBConnection::DoSetConfig(iConfig);
    for (int index = 0; index < cAudioPurposeCount; ++index) {
        const auto purpose = TAudioPurpose(index);
        // A missing quality is reset to the default, while a missing host or port below keeps its
        // current value. A configuration holding just "Host" thus changes the host, keeps the port
        // and sets the purposes' qualities to aqDefault.
        fQualityMapping[purpose] =
            TEnum<TAudioQuality>::FromKeyDef(iConfig->ReadString(QualityKey(purpose), QString()), aqDefault);
    }
    fHost = iConfig->ReadString(QStringLiteral("Host"), fHost);
    fPort = iConfig->ReadInteger(QStringLiteral("Port"), fPort);
}

TRef<IDBAuthClient> TDBClientDatabase::CreateAuthClient()
{
    // Gets the base URL, not the API URL: "/auth/token" lies directly below the base, outside the
    // versioned API path.
    return MakeInstanceObject<TDBClientAuthClient>(Instance(), GetServerURL());
}

TRef<IDBAccess> TDBClientDatabase::CreateAccessWithAuthentication(const TDBAuthData& iAuthData, bool iPersistentBackend)
{
    // Create also opens the access, so an unreachable server or refused credentials raise here,
    // not at the first use.
    return TRef<IDBAccess>(TDBClientAccess::Create(Instance(), GetAccessConfig(), iPersistentBackend, GetServerURL(),
                                                   iAuthData, GetAudioQualityMapping())
                               .Get());
}

// Needs no open access: the database ID and the current settings are enough. The quality therefore
// follows the mapping as it is now, while an access keeps the one it was created with. On false,
// oURL is unchanged.
bool TDBClientDatabase::ResolveDBUrl(const QString& iURL, TAudioPurpose iPurpose, QString& oURL, bool iAbsolute)
{
    TDBServerName name;
    if (!ParseDBServerName(iURL, GetDatabaseID(), name))
        return false;
    // The relative form begins with the versioned API path, "/api/v1" for version 1, so that
    // adding the server URL in front gives the whole address.
    const QString relative = QStringLiteral("/api/v%1").arg(DBAPIVersion) + DBServerFileDocument(name) +
                             DBServerQualityQuery(GetAudioQualityMapping()[iPurpose]);
    oURL = iAbsolute ? GetServerURL() + relative : relative;
    return true;
}

bool TDBClientDatabase::GetFileDate(const QString& iURL, TDateTime& oDate)
{
    TDBServerName name;
    // Checked before the access is fetched, so a name of another database gives false even when
    // not connected, where a name of this database raises.
    if (!ParseDBServerName(iURL, GetDatabaseID(), name))
        return false;
    const TRef<TDBClientAccess> access = QueryForced<TDBClientAccess>(GetCurrentAccess().Get());
    // The access parses the name again and returns false for a file the server does not have;
    // other failures of the request pass through.
    return access->GetFileDate(iURL, oDate);
}
