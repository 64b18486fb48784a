/*
 * Records what a library connection asks of its playlists and play log, so tests can check it
 * without those routes doing real work. RecordingConnectionTo builds a connection that fits the
 * library's engine and hands it a journal. Each access the connection creates goes through
 * RecordingAccess, and that access in turn creates a recording backend, so the same journal
 * pointer travels from connection to access to backend. None of them owns the journal: the test
 * must keep it alive longer than the connection and whatever the connection created.
 */
#pragma once

// Library connections over the test databases whose play log requests are
// recorded (and answered with nothing, unless the journal asks to serve
// them as well), and whose hour
// playlists are empty playlists made on demand, so the connection's own
// work is tested on each engine whatever the routes of those paths do.

#include "DB/BaseSQLDBAccess.h"
#include "DB/Auth/DBSimpleAuthManager.h"
#include "DB/SQL/SQLConnectionString.h"
#include "DB/SQL/SQLDBConnection.h"
#include "DB/Support/TestLibraryDatabase.h"
#include "Foundation/PersistentStorage.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QList>
#include <QStringList>

#include <atomic>
#include <mutex>

// What the connections sent and asked for.
struct TConnectionJournal
{
    // Takes the lock because requests may be dispatched on another thread than the one on which
    // the test reads the lines.
    void Add(const QString& iLine)
    {
        const std::lock_guard guard(Lock);
        Lines.append(iLine);
    }
    void AddSlot(TDateTime iSlot)
    {
        const std::lock_guard guard(Lock);
        Slots.append(iSlot);
    }
    // Empties the list under the same lock that Add takes, so a line is handed out once and none
    // is lost between reading and clearing. A second call returns just what arrived in between.
    QStringList TakeLines()
    {
        const std::lock_guard guard(Lock);
        return std::exchange(Lines, {});
    }
    QList<TDateTime> TakeSlots()
    {
        const std::lock_guard guard(Lock);
        return std::exchange(Slots, {});
    }
    // Guards Lines and Slots. The two atomics below are read without it, so a test can switch them
    // while requests are running.
    std::mutex Lock;
    QStringList Lines;
    QList<TDateTime> Slots;
    // The hour of day whose playlist cannot be read; -1: none.
    std::atomic<int> FailingHour{-1};
    // Play log requests go on to the back end's own routes too.
    std::atomic<bool> ServePlayLog{false};
};

class TRecordingBackend final : public TSQLDBBackend
{
    KV_CLASS(TRecordingBackend, TSQLDBBackend)

public:
    TRecordingBackend(IInstanceData* iInstance, const TSQLDBBackendSettings& iSettings,
                      TRef<ISQLConnection> iConnection, TConnectionJournal* iJournal)
        : TSQLDBBackend(iInstance, iSettings, std::move(iConnection))
        , fJournal(iJournal)
    {
    }
    using TSQLDBBackend::Open;

protected:
    ~TRecordingBackend() override = default;

    // Matches on the prefix with its closing slash, so a plain "/playlistlog" goes to the base
    // class unrecorded, like the other documents.
    void DispatchRequest(TRouteContext& ioContext) override
    {
        const TDBRequest& request = ioContext.Request;
        if (!request.Document.startsWith(QStringLiteral("/playlistlog/")))
            return TSQLDBBackend::DispatchRequest(ioContext);
        // Written before any dispatch, so the line is there even if the route throws. The four
        // parts are joined by single spaces; without an upload the last part is empty and the line
        // ends in a space, as in "M /playlistlog/x 2 " for method M and station 2.
        fJournal->Add(request.Method + u' ' + request.Document + u' ' + request.Station + u' ' +
                      (request.UploadDocument ? request.UploadDocument->AsJSon(false, false) : QString()));
        if (fJournal->ServePlayLog)
            return TSQLDBBackend::DispatchRequest(ioContext);
        // The reply becomes a persistent null, a real object, rather than an unset reference.
        ioContext.Reply = TRef<IPersistentStorage>(CreatePersistentNull().Get());
    }

private:
    TConnectionJournal* fJournal;
};

class TRecordingSQLDBAccess final : public TBaseSQLDBAccess
{
    KV_CLASS(TRecordingSQLDBAccess, TBaseSQLDBAccess)

public:
    TRecordingSQLDBAccess(IInstanceData* iInstance, bool iPersistentBackend, const TSQLDBBackendSettings& iSettings,
                          const QString& iConnectionString, const TDBAccessConfig& iConfig,
                          TConnectionJournal* iJournal)
        : TBaseSQLDBAccess(iInstance, iPersistentBackend, iSettings, iConnectionString, iConfig)
        , fJournal(iJournal)
    {
    }
    using TDBAccess::Open;

    // Notes the slot before the failure check, so slots of the failing hour are in the journal
    // too. Station, the number and the version info are ignored, and the version info stays as the
    // caller passed it.
    TRef<IPlaylist> GetPlaylist(TDateTime iSlot, const QString&, int, TPlaylistVersionInfo&) override
    {
        fJournal->AddSlot(iSlot);
        // Slots are fractions of a day, and 13/24 may be rounded to just below 13:00, which would
        // decode as hour 12. Adding 1e-6 days, about 0.09 s, lifts it over the edge. The default
        // of -1 matches no hour.
        if (TDateTime(iSlot.Value() + 1e-6).Decode().Hour == fJournal->FailingHour)
            throw EDBBackendException(QStringLiteral("Not found"));
        return Instance()->GetFactory()->CreatePlaylist();
    }

protected:
    ~TRecordingSQLDBAccess() override = default;

    // Replaces the backend that the base access would make; it is opened here, before the caller
    // gets it.
    TRef<IDBBackend> DoCreateSQLBackend(TRef<ISQLConnection> iConnection) override
    {
        const TRef<TRecordingBackend> backend =
            MakeInstanceObject<TRecordingBackend>(Instance(), Settings(), std::move(iConnection), fJournal);
        backend->Open();
        return TRef<IDBBackend>(backend.Get());
    }

private:
    TConnectionJournal* fJournal;
};

// The connection's own access construction with the recording access.
template <class TBase>
TRef<IDBAccess> RecordingAccess(TBase& iConnection, IInstanceData* iInstance, const TDBAuthData& iAuthData,
                                bool iPersistentBackend, TConnectionJournal* iJournal)
{
    // Config, connection string and settings are read from the connection on each call, so a
    // change made to the connection shows up in the next access created.
    const TDBAccessConfig config = iConnection.GetAccessConfig();
    const QString connectionString = iConnection.BuildConnectionString();
    const TRef<TRecordingSQLDBAccess> access =
        MakeInstanceObject<TRecordingSQLDBAccess>(iInstance, iPersistentBackend, iConnection.GetBackendSettings(iAuthData),
                                                  connectionString, config, iJournal);
    access->Open();
    return TRef<IDBAccess>(access.Get());
}

class TRecordingLocalConnection final : public TLocalSQLDBConnection
{
    KV_CLASS(TRecordingLocalConnection, TLocalSQLDBConnection)

public:
    using TLocalSQLDBConnection::TLocalSQLDBConnection;
    using TBaseDBConnection::DoProcessMessage;

    TRef<IDBAccess> CreateAccessWithAuthentication(const TDBAuthData& iAuthData, bool iPersistentBackend) override
    {
        return RecordingAccess(*this, Instance(), iAuthData, iPersistentBackend, Journal);
    }
    // Starts null because the inherited constructors have no parameter for it. It must be set
    // before the first access is created: the recording access and backend use the pointer without
    // checking it.
    TConnectionJournal* Journal = nullptr;

protected:
    ~TRecordingLocalConnection() override = default;
};

class TRecordingNetworkConnection final : public TNetworkSQLDBConnection
{
    KV_CLASS(TRecordingNetworkConnection, TNetworkSQLDBConnection)

public:
    using TNetworkSQLDBConnection::TNetworkSQLDBConnection;
    using TBaseDBConnection::DoProcessMessage;

    TRef<IDBAccess> CreateAccessWithAuthentication(const TDBAuthData& iAuthData, bool iPersistentBackend) override
    {
        return RecordingAccess(*this, Instance(), iAuthData, iPersistentBackend, Journal);
    }
    TConnectionJournal* Journal = nullptr;

protected:
    ~TRecordingNetworkConnection() override = default;
};

// A connection of the kind of the test library's engine over it: the local
// file on SQLite, the server's database otherwise; the administrator logs
// in with iAdminPassword. Not yet connected.
inline TRef<TBaseSQLDBConnection> RecordingConnectionTo(IInstanceData* iInstance, const TTestLibraryDatabase& iLibrary,
                                                        const QString& iAdminPassword, TConnectionJournal* iJournal)
{
    const TSQLConnectionSettings settings = ParseSQLConnectionString(iLibrary.ConnectionString());
    TRef<TBaseSQLDBConnection> connection;
    if (iLibrary.Engine() == seSQLite) {
        const TRef<TRecordingLocalConnection> local = MakeInstanceObject<TRecordingLocalConnection>(iInstance);
        local->Journal = iJournal;
        // For SQLite the database part of the connection string is the file name.
        local->SetFilename(settings.Database);
        connection = local;
    } else {
        const TRef<TRecordingNetworkConnection> network = MakeInstanceObject<TRecordingNetworkConnection>(iInstance);
        network->Journal = iJournal;
        network->SetServerType(iLibrary.ServerType());
        network->SetHost(settings.Server);
        network->SetPort(QString::number(settings.Port));
        network->SetDatabase(settings.Database);
        network->SetUser(settings.UserName);
        network->SetPassword(settings.Password);
        connection = network;
    }
    connection->SetAuthPassword(iAdminPassword);
    return connection;
}

// DoProcessMessage is made public in the two recording classes, hence the casts from the base
// reference. A connection of another type is passed over silently and the message is dropped.
inline void DeliverToConnection(TBaseSQLDBConnection& iConnection, const TMessageRec& iMessage)
{
    if (auto* local = dynamic_cast<TRecordingLocalConnection*>(&iConnection))
        local->DoProcessMessage(iMessage);
    else if (auto* network = dynamic_cast<TRecordingNetworkConnection*>(&iConnection))
        network->DoProcessMessage(iMessage);
}
