/*
 * Builds a running database server for tests and the curl client that talks to it. TTestProgram
 * does the process-wide registration once and then opens a program instance on a temporary folder.
 * TServedLibrary fills a test library with an admin password, three users and one storage, wraps
 * it in a probe connection and puts a TDBServerSlot over that. An access created through the probe
 * connection opens a TProbeBackend, which answers "/probe" itself and passes other requests to the
 * library's back end. Settings belong between construction and Start, since the listening port and
 * thus URL are useful only once the slot is active.
 */
#include "modules/DBServer/DBServerTestHost.h"

#include "Classes/Config/EnumerationTables.h"
#include "Classes/Instance/InstanceData.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Objects/ModuleRegistry.h"
#include "CoreModule.h"
#include "DB/DBAccess.h"
#include "DB/Auth/DBPermissions.h"
#include "DB/Auth/DBSimpleAuthManager.h"
#include "DB/SQL/SQLConnectionString.h"
#include "Foundation/StringsAdapter.h"
#include "KestrovaUnits.h"
#include "Playlist/Items/PlaylistItemClasses.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Items/PlaylistItemMetadata.h"
#include "ProgramInstance.h"
#include "Support/ExternalProcess.h"
#include "modules/BassAudio/BassAudioModule.h"
#include "modules/DBClient/DBClientModule.h"
#include "modules/DBServer/DBServerModule.h"

#include <QDir>
#include <QFile>

namespace {

// Run is empty, so the window serves only as the owner of a program instance and never enters a
// main loop.
class TDBServerTestWindow : public TBaseMainWindow
{
    KV_CLASS(TDBServerTestWindow, TBaseMainWindow)

public:
    using TBaseMainWindow::TBaseMainWindow;
    void Run(const IStrings*) override {}
};

// The static's initializer runs on the first call only, and C++ makes concurrent first calls wait
// for it. Later TTestProgram objects in the same process therefore find the tables, dispatchers
// and modules already in place.
void SetUpProgramOnce()
{
    static const bool done = [] {
        RegisterAllEnumerationTables();
        RegisterInstanceEnumerations();
        RegisterPlaylistItemEnumerations();
        RegisterPlaylistItemMetadataEnumerations();
        InitializeSharedMessageDispatchers();
        FillProgramInstanceServices();
        for (const TClass module : {ClassOf<TCoreModule>(), ClassOf<TBassAudioModule>(), ClassOf<TDBClientModule>(),
                                    ClassOf<TDBServerModule>()})
            if (!ModuleRegistry().Classes().contains(module))
                ModuleRegistry().RegisterModule(module);
        return true;
    }();
    (void)done;
}

// Answers "/probe" with what reached it; everything else as the library does.
class TProbeBackend final : public TSQLDBBackend
{
    KV_CLASS(TProbeBackend, TSQLDBBackend)

public:
    using TSQLDBBackend::Open;
    using TSQLDBBackend::TSQLDBBackend;

protected:
    ~TProbeBackend() override = default;

    // Only the exact document "/probe" is answered here. The reply is put together from the
    // request as it arrived at this back end, so a test can compare what it sent with what the
    // server passed on.
    void DispatchRequest(TRouteContext& ioContext) override
    {
        const TDBRequest& request = ioContext.Request;
        if (request.Document != QLatin1String("/probe"))
            return TSQLDBBackend::DispatchRequest(ioContext);
        const TRef<IPersistentObject> reply = CreatePersistentObject();
        reply->SetString(QStringLiteral("method"), request.Method);
        reply->SetString(QStringLiteral("station"), request.Station);
        const TRef<IPersistentArray> lines = reply->CreateArray(QStringLiteral("parameters"));
        // Parameters may be null; the "parameters" array is then present but empty.
        if (request.Parameters)
            for (int index = 0; index < request.Parameters->GetCount(); ++index)
                lines->AddString(request.Parameters->GetItem(index));
        // The "upload" key exists only if a document came with the request, so a test can tell a
        // missing upload from an empty one.
        if (request.UploadDocument)
            reply->SetString(QStringLiteral("upload"), request.UploadDocument->AsJSon(false, false));
        reply->SetBoolean(QStringLiteral("remote"), request.Remote);
        ioContext.Reply = reply;
    }
};

class TProbeSQLDBAccess final : public TBaseSQLDBAccess
{
    KV_CLASS(TProbeSQLDBAccess, TBaseSQLDBAccess)

public:
    using TBaseSQLDBAccess::TBaseSQLDBAccess;
    using TDBAccess::Open;

protected:
    ~TProbeSQLDBAccess() override = default;

    // The hook through which the access obtains its back end: it builds a TProbeBackend from the
    // access's own settings and the given connection, and opens it before handing it out.
    TRef<IDBBackend> DoCreateSQLBackend(TRef<ISQLConnection> iConnection) override
    {
        const TRef<TProbeBackend> backend = MakeInstanceObject<TProbeBackend>(Instance(), Settings(), std::move(iConnection));
        backend->Open();
        return TRef<IDBBackend>(backend.Get());
    }
};

// Shared by the local and the network connection, which differ only in their base class. Back end
// settings, connection string and access configuration are taken from the connection itself, so
// the probe access works on the same database with the caller's authentication data. The access is
// returned already open.
template <class TBase>
TRef<IDBAccess> ProbeAccess(TBase& iConnection, IInstanceData* iInstance, const TDBAuthData& iAuthData,
                            bool iPersistentBackend)
{
    const TRef<TProbeSQLDBAccess> access = MakeInstanceObject<TProbeSQLDBAccess>(
        iInstance, iPersistentBackend, iConnection.GetBackendSettings(iAuthData),
        iConnection.BuildConnectionString(), iConnection.GetAccessConfig());
    access->Open();
    return TRef<IDBAccess>(access.Get());
}

class TProbeLocalConnection final : public TLocalSQLDBConnection
{
    KV_CLASS(TProbeLocalConnection, TLocalSQLDBConnection)

public:
    using TLocalSQLDBConnection::TLocalSQLDBConnection;
    // Replaces the access the base class would create, which is how TProbeBackend gets behind a
    // SQLite library.
    TRef<IDBAccess> CreateAccessWithAuthentication(const TDBAuthData& iAuthData, bool iPersistentBackend) override
    {
        return ProbeAccess(*this, Instance(), iAuthData, iPersistentBackend);
    }

protected:
    ~TProbeLocalConnection() override = default;
};

class TProbeNetworkConnection final : public TNetworkSQLDBConnection
{
    KV_CLASS(TProbeNetworkConnection, TNetworkSQLDBConnection)

public:
    using TNetworkSQLDBConnection::TNetworkSQLDBConnection;
    // The same replacement for a library on a database server.
    TRef<IDBAccess> CreateAccessWithAuthentication(const TDBAuthData& iAuthData, bool iPersistentBackend) override
    {
        return ProbeAccess(*this, Instance(), iAuthData, iPersistentBackend);
    }

protected:
    ~TProbeNetworkConnection() override = default;
};

// Lets TDBPermissions produce the text that is stored with a user, so the test users follow its
// format without repeating it here.
QString PermissionsText(TDBUserLevel iLevel, TDBGeneralPermissions iGeneral)
{
    const TRef<TDBPermissions> permissions = MakeRef<TDBPermissions>();
    permissions->SetUserLevel(iLevel);
    permissions->SetGeneralPermissions(iGeneral);
    return permissions->AsString();
}

} // namespace

KV_DEFINE_CLASS(TDBServerTestWindow, [](TClassInfoBuilder<TDBServerTestWindow>&) {})
KV_DEFINE_CLASS(TProbeBackend, [](TClassInfoBuilder<TProbeBackend>&) {})
KV_DEFINE_CLASS(TProbeSQLDBAccess, [](TClassInfoBuilder<TProbeSQLDBAccess>&) {})
KV_DEFINE_CLASS(TProbeLocalConnection, [](TClassInfoBuilder<TProbeLocalConnection>&) {})
KV_DEFINE_CLASS(TProbeNetworkConnection, [](TClassInfoBuilder<TProbeNetworkConnection>&) {})

// ---- TTestProgram ----

TTestProgram::TTestProgram()
{
    // The registrations have to come before the window, whose instance is built on them.
    SetUpProgramOnce();
    CreateRootFolder(fRoot.path());
    fWindow = TBaseMainWindow::Create(ClassOf<TDBServerTestWindow>(), fRoot.path(), QString(), QString(), QString());
}

// Members are destroyed in reverse order: the window with its instance goes first, and only then
// is the temporary root folder removed.
TTestProgram::~TTestProgram() = default;

IInstanceData* TTestProgram::Instance() const
{
    return fWindow->Instance();
}

// ---- curl and sox ----

TCurlReply RunCurl(const QStringList& iArguments, int iTimeoutMs)
{
    // curl writes headers and body to files here. The folder disappears when the function returns,
    // so both are read into the reply before that.
    QTemporaryDir dir;
    const QString headers = dir.filePath(QStringLiteral("headers"));
    const QString body = dir.filePath(QStringLiteral("body"));
    // curl gets the limit in whole seconds, the process 5 seconds more: the default of 60000 ms
    // gives 60 s for curl and 65 s for the process. On a slow reply curl thus ends first and
    // reports the timeout through its own exit code. The caller's arguments come last, after the
    // fixed ones.
    const TProcessResult run = RunExternal(
        QStringLiteral("curl"),
        QStringList{QStringLiteral("-sS"), QStringLiteral("--max-time"), QString::number(iTimeoutMs / 1000),
                    QStringLiteral("-D"), headers, QStringLiteral("-o"), body} +
            iArguments,
        {}, iTimeoutMs + 5000);
    TCurlReply reply;
    reply.ExitCode = run.ExitCode;
    reply.Errors = run.Errors;
    QFile headerFile(headers);
    // If no response arrived there may be no header file; Status then stays 0 and the test has
    // ExitCode and Errors to go by.
    if (headerFile.open(QIODevice::ReadOnly)) {
        // The last block: an interim "100 Continue" comes first.
        const QList<QByteArray> blocks = headerFile.readAll().split('\n');
        for (const QByteArray& raw : blocks) {
            const QByteArray line = raw.trimmed();
            // Each status line starts a new block, so the headers of an earlier response are
            // dropped and the last one wins. "HTTP/1.1 200 OK" split at the spaces gives 200 as
            // its second part; value(1) yields an empty text, and so 0, if that part is missing.
            if (line.startsWith("HTTP/")) {
                reply.StatusLine = QString::fromLatin1(line);
                reply.Status = line.split(' ').value(1).toInt();
                reply.Headers.clear();
                continue;
            }
            const qsizetype colon = line.indexOf(':');
            // The blank lines between blocks have no colon and are passed over. "Content-Length:
            // 42" is stored as "content-length" with "42", so lookups must use lower case. A
            // header that is repeated keeps its last value.
            if (colon > 0)
                reply.Headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
        }
    }
    QFile bodyFile(body);
    if (bodyFile.open(QIODevice::ReadOnly))
        reply.Body = bodyFile.readAll();
    return reply;
}

bool MakeTone(const QString& iFilename, double iSeconds)
{
    // With -n sox reads no input and the synth effect makes the sound; the file type follows from
    // the extension of iFilename. True means that sox ended with exit code 0 within two minutes.
    return RunExternal(QStringLiteral("sox"),
                       {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"), QStringLiteral("-c"),
                        QStringLiteral("2"), QStringLiteral("-b"), QStringLiteral("16"), iFilename,
                        QStringLiteral("synth"), QString::number(iSeconds), QStringLiteral("sine"),
                        QStringLiteral("440"), QStringLiteral("vol"), QStringLiteral("0.5")},
                       {}, 120000)
               .ExitCode == 0;
}

// ---- TServedLibrary ----

const TTestUser TServedLibrary::cManager{QStringLiteral("manager"), QStringLiteral("manager-pw")};
// Has the manager's level but lacks gpDeleteFiles, which separates the checks on the level from
// those on the single permission.
const TTestUser TServedLibrary::cKeeper{QStringLiteral("keeper"), QStringLiteral("keeper-pw")};
const TTestUser TServedLibrary::cReader{QStringLiteral("reader"), QStringLiteral("reader-pw")};
// The plain text. The library stores only its hash, while the connection is given this form to log
// in with.
const QString TServedLibrary::cAdminPassword = QStringLiteral("admin-secret");

// fStorage is a member and so exists before the body runs, which makes StorageFolder usable from
// the first line.
TServedLibrary::TServedLibrary(TTestProgram& iProgram, TSQLEngine iEngine)
    : fProgram(iProgram)
    , fLibrary(std::make_unique<TTestLibraryDatabase>(iEngine))
{
    QDir().mkpath(StorageFolder());
    fDatabaseID = fLibrary->ConfigValue(QStringLiteral("dbid"));
    // Written before the connection is set up, which logs in with the matching plain password
    // further down.
    fLibrary->SetConfigValue(DB_ADMIN_PASSWORD_CONFIGKEY, TDBSimpleAuthManager::HashAdminPassword(cAdminPassword));
    fLibrary->AddUser(cManager.Name, cManager.Password,
                      PermissionsText(dbulManager, {gpDownloadFiles, gpDeleteFiles}));
    fLibrary->AddUser(cKeeper.Name, cKeeper.Password, PermissionsText(dbulManager, {gpDownloadFiles}));
    fLibrary->AddUser(cReader.Name, cReader.Password, PermissionsText(dbulReadOnly, {}));
    // The fixed index 1 is the storage number in request paths such as
    // "/api/v1/storages/1/files/tone.wav".
    fLibrary->Execute(QStringLiteral("INSERT INTO storages (idx, name, description, defaultLocation) VALUES "
                                     "(1, 'Music', 'Test music', '%1')")
                          .arg(StorageFolder()));

    IInstanceData* instance = fProgram.Instance();
    const TSQLConnectionSettings settings = ParseSQLConnectionString(fLibrary->ConnectionString());
    // SQLite needs just the file name from the connection string; the other engines need server
    // type, host, port, database and login. Either way the result is a probe connection, held by
    // its common base class.
    if (iEngine == seSQLite) {
        const TRef<TProbeLocalConnection> local = MakeInstanceObject<TProbeLocalConnection>(instance);
        local->SetFilename(settings.Database);
        fConnection = local;
    } else {
        const TRef<TProbeNetworkConnection> network = MakeInstanceObject<TProbeNetworkConnection>(instance);
        network->SetServerType(fLibrary->ServerType());
        network->SetHost(settings.Server);
        network->SetPort(QString::number(settings.Port));
        network->SetDatabase(settings.Database);
        network->SetUser(settings.UserName);
        network->SetPassword(settings.Password);
        fConnection = network;
    }
    fConnection->SetDatabaseID(fDatabaseID);
    // The server works on the library as administrator; requests still carry the users' own names
    // and passwords.
    fConnection->SetAuthPassword(cAdminPassword);
    fSlot = MakeInstanceObject<TDBServerSlot>(instance, TRef<ISQLDBConnection>(fConnection.Get()));
    // Port 0 lets the system choose a free port, so test programs running side by side do not
    // collide. The number chosen is read back through GetListeningPort.
    fSlot->SetPort(0);
    fSlot->SetSSLPort(0);
}

TServedLibrary::~TServedLibrary()
{
    // The slot is switched off while the connection, the storage folder and the library it serves
    // still exist.
    Stop();
}

void TServedLibrary::Start()
{
    // Enabled and active are separate switches and the slot is given both. Stop clears only the
    // second, so a stopped slot remains enabled.
    fSlot->SetEnabled(true);
    fSlot->SetActive(true);
}

void TServedLibrary::Stop()
{
    fSlot->SetActive(false);
}

QString TServedLibrary::URL(const QString& iPath) const
{
    // Meaningful only after Start, since Port is 0 until the HTTP listener is up. iPath brings its
    // own leading slash.
    return QStringLiteral("http://127.0.0.1:%1%2").arg(Port()).arg(iPath);
}

QStringList TServedLibrary::Log() const
{
    // Copied line by line into a list of the caller's own, which can be filtered and joined.
    const TRef<IStrings> lines = fSlot->GetLog();
    QStringList result;
    for (int index = 0; index < lines->GetCount(); ++index)
        result.append(lines->GetItem(index));
    return result;
}

QString TServedLibrary::AddItem(const QString& iRelativeName, const QString& iTitle)
{
    // The relative name is appended as it is, since StorageFolder already ends with a slash.
    const TRef<IPlaylistItem> item =
        fProgram.Instance()->GetFactory()->CreateFilePlaylistItem(StorageFolder() + iRelativeName, TFileImportTasks());
    item->SetTitle(iTitle);
    // Adds the item through a separate access to the library, not through the server, so this
    // works whether the slot is started or not.
    const TRef<TDBAccess> access = QueryForced<TDBAccess>(fConnection->CreateAccess(false).Get());
    return access->AddPlaylistItem(item.Get(), QString());
}

TCurlReply TServedLibrary::CurlAs(const TTestUser& iUser, const QStringList& iArguments) const
{
    // curl splits this argument at the first colon, so a user name must not contain one.
    return RunCurl(QStringList{QStringLiteral("-u"), iUser.Name + u':' + iUser.Password} + iArguments);
}
