/*
 * Keeps the settings of local and network databases, turns them into connection strings and opens
 * SQL connections from these. CreateSQLConnection, CreateAuthClient,
 * CreateAccessWithAuthentication and DoExecuteSQL of the base class all go through the virtual
 * BuildConnectionString, so a configuration it refuses fails there, before a connection is opened.
 * The accessors take the object's lock for one field, while BuildConnectionString reads its fields
 * under a single read lock and so gets a consistent set. The static functions of the derived
 * classes do the same work from plain arguments, without an object.
 */
#include "DB/SQL/SQLDBConnection.h"

#include "Classes/Config/ConfigValuesIntf.h"
#include "Classes/Instance/DataFolderPath.h"
#include "DB/BaseSQLDBAccess.h"
#include "DB/Auth/DBSimpleAuthManager.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

// Texts are looked up in the translation context "Kestrova", so a translation must be filed under
// that context to be found.
QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// "Key=" and the quoted value, followed by ";".
QString Pair(const char* iKey, const QString& iValue)
{
    return QString::fromLatin1(iKey) + u'=' + TBaseSQLDBConnection::QuotedValue(iValue) + u';';
}

} // namespace

// ---- TBaseSQLDBAuthClient ----

KV_DEFINE_CLASS(TBaseSQLDBAuthClient, [](TClassInfoBuilder<TBaseSQLDBAuthClient>& b) {
    b.Implements<IDBAuthClient>();
})

TBaseSQLDBAuthClient::TBaseSQLDBAuthClient(IInstanceData* iInstance, TRef<ISQLConnection> iConnection)
    : TInstanceObject(iInstance)
    , fSQLConnection(std::move(iConnection))
{
}

void TBaseSQLDBAuthClient::RequestToken(const QString& iUser, const QString& iPassword, QString& oToken,
                                        QString& oRefreshToken)
{
    // Both results are emptied first and set again only after the manager has returned, so a
    // failed login that raises leaves no earlier token with the caller.
    oToken.clear();
    oRefreshToken.clear();
    const TRef<TDBSimpleAuthManager> manager = MakeRef<TDBSimpleAuthManager>(Instance(), fSQLConnection);
    QString token;
    QString refreshToken;
    // The manager hands back the refresh token before the token, the reverse of this method's own
    // parameter order. Swapping the two would still compile, as both are strings.
    manager->RequestToken(iUser, iPassword, refreshToken, token);
    oToken = token;
    oRefreshToken = refreshToken;
}

// ---- TBaseSQLDBConnection ----

KV_DEFINE_CLASS(TBaseSQLDBConnection, [](TClassInfoBuilder<TBaseSQLDBConnection>& b) {
    using C = TBaseSQLDBConnection;
    b.Implements<ISQLDBConnection>();
    b.Field("fExtraConnectionOptions", &C::fExtraConnectionOptions,
            PersistentStringAttribute(QStringLiteral("ExtraConnectionOptions"), QString()));
    // The default "Fast" matches the member's initial value ftsmFast; change both together.
    b.Field("fFTSMode", &C::fFTSMode, PersistentEnumAttribute(QStringLiteral("FTSMode"), QStringLiteral("Fast")));
})

TBaseSQLDBConnection::TBaseSQLDBConnection(IInstanceData* iInstance)
    : TBaseDBConnection(iInstance)
{
}

void TBaseSQLDBConnection::AfterConstruction()
{
    // After the fields got their defaults.
    TBaseDBConnection::AfterConstruction();
    // This is the login used for the program's own users. The user and password for the database
    // server are separate fields of TNetworkSQLDBConnection.
    SetAuthUser(DB_ADMIN_USER);
    SetAuthPassword(DBDefaultAdminPassword());
}

// Example: a"b becomes "a""b", which SplitPairs turns back into a"b. An empty value becomes "" and
// is read back as empty.
QString TBaseSQLDBConnection::QuotedValue(const QString& iValue)
{
    QString doubled = iValue;
    doubled.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + doubled + u'"';
}

TRef<ISQLConnection> TBaseSQLDBConnection::CreateSQLConnection()
{
    // The "::" is needed: inside the class the plain name finds this method, which takes no
    // argument, and hides the free function.
    return ::CreateSQLConnection(BuildConnectionString());
}

TDBFTSMode TBaseSQLDBConnection::GetFTSMode() const
{
    return LockedRead(fFTSMode);
}

void TBaseSQLDBConnection::SetFTSMode(TDBFTSMode iValue)
{
    LockedWrite(fFTSMode, iValue);
}

QString TBaseSQLDBConnection::GetExtraConnectionOptions() const
{
    return LockedRead(fExtraConnectionOptions);
}

// Takes effect with the next connection string that is built; connections already open are not
// touched.
void TBaseSQLDBConnection::SetExtraConnectionOptions(const QString& iValue)
{
    LockedWrite(fExtraConnectionOptions, iValue);
}

TSQLDBBackendSettings TBaseSQLDBConnection::GetBackendSettings(const TDBAuthData& iAuthData) const
{
    TSQLDBBackendSettings settings;
    settings.ServerType = GetSQLServerType();
    settings.AuthData = iAuthData;
    settings.FTSMode = GetFTSMode();
    // The shared pointer is copied under the read lock because SetBackendPool may replace it at
    // the same time. The copy may be null.
    settings.BackendPool = RunInRead([&] { return fBackendPool; });
    return settings;
}

void TBaseSQLDBConnection::SetBackendPool(std::shared_ptr<TSQLDBBackendPool> iPool)
{
    // Settings handed out before this call hold their own share of the former pool, so it lives on
    // until they are gone.
    RunInUpdate([&] { fBackendPool = std::move(iPool); });
}

TRef<IDBAuthClient> TBaseSQLDBConnection::CreateAuthClient()
{
    // The client gets a new connection of its own and keeps it for its lifetime, apart from those
    // of the accesses.
    return MakeInstanceObject<TBaseSQLDBAuthClient>(Instance(), CreateSQLConnection());
}

TRef<IDBAccess> TBaseSQLDBConnection::CreateAccessWithAuthentication(const TDBAuthData& iAuthData,
                                                                     bool iPersistentBackend)
{
    const TDBAccessConfig config = GetAccessConfig();
    // The access receives the finished string, not an open connection. For a local database the
    // file checks therefore run here, before the access is created.
    const QString connectionString = BuildConnectionString();
    const TSQLDBBackendSettings settings = GetBackendSettings(iAuthData);
    return TBaseSQLDBAccess::Create(Instance(), iPersistentBackend, settings, connectionString, config);
}

void TBaseSQLDBConnection::DoExecuteSQL(const QString& iSQL)
{
    // Connection and statement are temporaries that last until the end of this expression; this
    // object keeps no reference to either.
    CreateSQLConnection()->PrepareStatement(iSQL)->ExecuteUpdatePrepared();
}

// ---- TLocalSQLDBConnection ----

KV_DEFINE_CLASS(TLocalSQLDBConnection, [](TClassInfoBuilder<TLocalSQLDBConnection>& b) {
    b.Implements<ILocalSQLDBConnection>();
    b.Attribute(ClassIDAttribute(QStringLiteral("DBLocalSQL")));
    b.Attribute(OtherClassIDAttribute(QStringLiteral("DBLite")));
    b.Attribute(OtherClassIDAttribute(QStringLiteral("KestrovaDBLite")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("KestrovaDB (Local Mode)")));
    b.Attribute(ClassPriorityAttribute(-2));
})

QString TLocalSQLDBConnection::GetFilename() const
{
    return LockedRead(fFilename);
}

// The name is stored unchecked. Whether the file exists and has the right extension is tested in
// BuildConnectionString, so a name may be set before its file is there.
void TLocalSQLDBConnection::SetFilename(const QString& iValue)
{
    LockedWrite(fFilename, iValue);
}

QString TLocalSQLDBConnection::GetSynchronousMode() const
{
    return LockedRead(fSynchronousMode);
}

// Stored as given; ParseSQLConnectionString is where the word is compared with the known keywords.
void TLocalSQLDBConnection::SetSynchronousMode(const QString& iValue)
{
    LockedWrite(fSynchronousMode, iValue);
}

QString TLocalSQLDBConnection::GetConnectionString(const QString& iFilename, const QString& iSynchronousMode,
                                                   const QString& iExtraOptions)
{
    // An empty mode gives "Synchronous=;", which the parser reads as not set. The extra options
    // come last because a later pair wins: JournalMode=DELETE there replaces the WAL written here.
    // The fixed part must end in ";" or the first extra option would run into DateTimeFormat.
    // OpenMode, StringFormat and DateTimeFormat are not among the keys ParseSQLConnectionString
    // reads.
    return QStringLiteral("DriverID=SQLite;Database=") + QuotedValue(iFilename) + QStringLiteral(";Synchronous=") +
           iSynchronousMode +
           QStringLiteral(";OpenMode=CreateUTF8;SharedCache=False;LockingMode=Normal;JournalMode=WAL;"
                          "StringFormat=Unicode;DateTimeFormat=String;") +
           iExtraOptions;
}

TRef<ISQLConnection> TLocalSQLDBConnection::CreateConnection(const QString& iFilename, const QString& iSynchronousMode,
                                                             const QString& iExtraOptions)
{
    const TRef<ISQLConnection> connection =
        ::CreateSQLConnection(GetConnectionString(iFilename, iSynchronousMode, iExtraOptions));
    // The inherited CreateSQLConnection does not make this call, so the two ways of opening a file
    // differ here.
    connection->SetLockWait(true);
    return connection;
}

QString TLocalSQLDBConnection::BuildConnectionString() const
{
    return RunInRead([&] {
        // Tested before the extension, so a missing "old.db" is reported as not found and not as
        // needing a conversion. An empty name or a folder fails here too.
        if (!QFileInfo(fFilename).isFile())
            throw EMessage(Tr("File not found."));
        // The suffix is the part after the last dot: "data.KVDB" passes, "data.kvdb.bak" does not.
        if (QFileInfo(fFilename).suffix().toLower() != QStringLiteral("kvdb"))
            throw EMessage(Tr("This does not seem to be a Unicode database file. Please perform a Unicode conversion "
                              "from the database connection properties dialog."));
        return GetConnectionString(fFilename, fSynchronousMode, fExtraConnectionOptions);
    });
}

TRef<IConfigValues> TLocalSQLDBConnection::DoGetConfig() const
{
    const TRef<IConfigValues> config = TBaseSQLDBConnection::DoGetConfig();
    // The base class supplies the configuration object and its own values first. DoSetConfig
    // decodes this path again, so the two calls must stay a pair.
    config->WriteString(QStringLiteral("Filename"), EncodeDataFolderPath(Instance(), fFilename));
    if (!fSynchronousMode.isEmpty())
        config->WriteString(QStringLiteral("Synchronous"), fSynchronousMode);
    return config;
}

void TLocalSQLDBConnection::DoSetConfig(const IConfigValues* iConfig)
{
    TBaseSQLDBConnection::DoSetConfig(iConfig);
    fFilename = DecodeDataFolderPath(Instance(), iConfig->ReadString(QStringLiteral("Filename"), QString()));
    // DoGetConfig leaves the key out when the mode is empty, and the empty default here restores
    // just that state.
    fSynchronousMode = iConfig->ReadString(QStringLiteral("Synchronous"), QString());
}

// ---- TNetworkSQLDBConnection ----

KV_DEFINE_CLASS(TNetworkSQLDBConnection, [](TClassInfoBuilder<TNetworkSQLDBConnection>& b) {
    using C = TNetworkSQLDBConnection;
    b.Implements<INetworkSQLDBConnection>();
    b.Attribute(ClassIDAttribute(QStringLiteral("DBNetworkSQL")));
    b.Attribute(OtherClassIDAttribute(QStringLiteral("DBPro")));
    b.Attribute(OtherClassIDAttribute(QStringLiteral("KestrovaDBPro")));
    b.Attribute(OtherClassIDAttribute(QStringLiteral("KestrovaDBProMSSQL")));
    b.Attribute(OtherClassIDAttribute(QStringLiteral("KestrovaDBProMySQL")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("KestrovaDB (SQL)")));
    b.Attribute(ClassPriorityAttribute(-3));
    b.Attribute(MessageQueueTypeAttribute(mqtThread));
    // The default "PG" matches the member's initial value stPG; change both together.
    b.Field("fServerType", &C::fServerType, PersistentEnumAttribute(QStringLiteral("ServerType"), QStringLiteral("PG")));
    b.Field("fHost", &C::fHost, PersistentStringAttribute(QStringLiteral("Host"), QString()));
    b.Field("fPort", &C::fPort, PersistentStringAttribute(QStringLiteral("Port"), QString()));
    b.Field("fDatabase", &C::fDatabase, PersistentStringAttribute(QStringLiteral("Database"), QString()));
    b.Field("fUser", &C::fUser, PersistentStringAttribute(QStringLiteral("User"), QString()));
    b.Field("fPassword", &C::fPassword, PersistentPasswordAttribute(QStringLiteral("Password"), QString()));
})

TDBSQLServerType TNetworkSQLDBConnection::GetServerType() const { return LockedRead(fServerType); }
// Each setter locks for itself, so a connection string built between two calls contains the first
// change without the second.
void TNetworkSQLDBConnection::SetServerType(TDBSQLServerType iValue) { LockedWrite(fServerType, iValue); }
QString TNetworkSQLDBConnection::GetHost() const { return LockedRead(fHost); }
void TNetworkSQLDBConnection::SetHost(const QString& iValue) { LockedWrite(fHost, iValue); }
QString TNetworkSQLDBConnection::GetPort() const { return LockedRead(fPort); }
// The port is kept as text, which lets an empty string mean "use the engine's default". It is
// trimmed in GetConnectionString, not here.
void TNetworkSQLDBConnection::SetPort(const QString& iValue) { LockedWrite(fPort, iValue); }
QString TNetworkSQLDBConnection::GetDatabase() const { return LockedRead(fDatabase); }
void TNetworkSQLDBConnection::SetDatabase(const QString& iValue) { LockedWrite(fDatabase, iValue); }
QString TNetworkSQLDBConnection::GetUser() const { return LockedRead(fUser); }
void TNetworkSQLDBConnection::SetUser(const QString& iValue) { LockedWrite(fUser, iValue); }
QString TNetworkSQLDBConnection::GetPassword() const { return LockedRead(fPassword); }
void TNetworkSQLDBConnection::SetPassword(const QString& iValue) { LockedWrite(fPassword, iValue); }

QString TNetworkSQLDBConnection::GetConnectionString(TDBSQLServerType iServerType, const QString& iHost,
                                                     const QString& iPort, const QString& iDatabase,
                                                     const QString& iUser, const QString& iPassword,
                                                     const QString& iExtraOptions)
{
    // Trimmed before the test, so a port of blanks counts as none and its pair is left out.
    const QString port = iPort.trimmed();
    const QString portPart = port.isEmpty() ? QString() : Pair("Port", port);
    const QString credentials = Pair("Database", iDatabase) + Pair("User_name", iUser) + Pair("Password", iPassword);
    switch (iServerType) {
    case stPG:
    case stOldPG:
        // Host "db1", port " 5433 ", database "kv", user "u" and password "p" give
        // DriverID=PG;Server="db1";Port="5433";Database="kv";User_name="u";Password="p"; followed
        // by the extra options.
        return QStringLiteral("DriverID=PG;") + Pair("Server", iHost) + portPart + credentials + iExtraOptions;
    case stMySQL:
    case stOldMySQL:
        return QStringLiteral("DriverID=MySQL;") + Pair("Server", iHost) + portPart + credentials +
               QStringLiteral("CharacterSet=UTF8;") + iExtraOptions;
    case stMSSQL: {
        // SQL Server gets the port inside the server value, as in Server="db1,1433"; and
        // MSSQLODBCConnectionString takes it apart again. A separate Port pair is not written.
        const QString server = Pair("Server", port.isEmpty() ? iHost : iHost + u',' + port);
        // No user name means login with the operating-system account; a password that is still set
        // is left out of the string.
        if (iUser.isEmpty())
            return QStringLiteral("DriverID=MSSQL;") + server + Pair("Database", iDatabase) +
                   QStringLiteral("OSAuthent=True;") + iExtraOptions;
        return QStringLiteral("DriverID=MSSQL;") + server + credentials + iExtraOptions;
    }
    case stSQLite:
        break;
    }
    // Reached for stSQLite. ParseSQLConnectionString rejects an empty string because it names no
    // DriverID.
    return {};
}

TRef<ISQLConnection> TNetworkSQLDBConnection::CreateConnection(TDBSQLServerType iServerType, const QString& iHost,
                                                               const QString& iPort, const QString& iDatabase,
                                                               const QString& iUser, const QString& iPassword,
                                                               const QString& iExtraOptions)
{
    return ::CreateSQLConnection(
        GetConnectionString(iServerType, iHost, iPort, iDatabase, iUser, iPassword, iExtraOptions));
}

QString TNetworkSQLDBConnection::BuildConnectionString() const
{
    // One read lock covers all seven fields, so a host is not combined with the password of a
    // configuration that is just being replaced under the update lock.
    return RunInRead([&] {
        return GetConnectionString(fServerType, fHost, fPort, fDatabase, fUser, fPassword, fExtraConnectionOptions);
    });
}
