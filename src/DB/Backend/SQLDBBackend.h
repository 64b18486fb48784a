#pragma once

// The SQL back end: answers the library's requests (DB/Backend/DBBackendIntf.h)
// with SQL on one connection to the library database.
//
// Creation (Create) reads the schema version and logs the user in: before
// schema 25 (no user tables) every connection is the built-in "admin" with
// full rights; from 25 on the database's authentication manager
// (DB/Auth/DBSimpleAuthManager.h) checks the credentials or the token of the
// settings. The user is fixed for the back end's life.
//
// Every request runs in one transaction of the isolation level its method
// needs (IsolationLevelFor), through the ordered route table: the first
// route whose method equals the request's (case-sensitive) and whose pattern
// matches the path answers; none answers 404. A lock, deadlock or
// serialisation failure of the engine (IsRetryableError) rolls the attempt
// back and runs the request again after a random pause below 500 ms, at most
// cMaxAttempts times in all; the reply of the attempt that commits counts.
// The pause draws from the back end's own generator and sleeps through a
// wait function, both replaceable (SetRetrySeed, SetRetryWait).
//
// Temporary ID tables are pooled per connection session; names come from a
// process-wide counter, so no two back ends ever share one.
//
// SQL text gets only integers and pool names spliced in; everything else is
// bound. The configuration row "adminpassword" is never served nor written
// by a request, whatever letter case or collation the name is given in.

#include "DB/Backend/BaseDBBackend.h"
#include "DB/Backend/DBBackendIntf.h"
#include "DB/DBItemListFormat.h"
#include "DB/Auth/DBSimpleAuthManager.h"
#include "DB/PlaylistVersionInfo.h"
#include "DB/DBTypes.h"
#include "DB/SQL/SQLConnection.h"
#include "DB/Auth/SimpleAuthManager.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/ProgressIndicator.h"
#include "Foundation/SystemLogEntry.h"

#include <QList>
#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <random>

class IDBSchedulingTemplate;
class IItemSearchQuery;
class TSQLDBBackendPool;
class IPlaylist;
class IPlaylistItem;

// What a back end is created with.
struct TSQLDBBackendSettings
{
    TDBSQLServerType ServerType = stSQLite;
    TDBAuthData AuthData;
    TDBFTSMode FTSMode = ftsmFast;
    // Requests marked Remote (those of the database server) get at most
    // this many items in a list and this long per statement; past them
    // they fail with EDBRemoteLimitExceeded. Local requests are unbounded.
    qint32 RemoteRowLimit = 10000;
    qint32 RemoteStatementTimeout = 30000;
    // Accesses take their back ends from here and give them back (set by
    // the database server on its connection); null: a new one every time.
    std::shared_ptr<TSQLDBBackendPool> BackendPool;
};

// One loaded item: the object and its document (the item's own JSON with
// "EffectiveDuration", "Created" and "Updated"), or for summaries only the
// document.
struct TPlaylistItemDictEntry
{
    TRef<IPlaylistItem> Item;
    TRef<IPersistentObject> Obj;
};
using TPlaylistItemDict = QMap<qint32, TPlaylistItemDictEntry>;

class TSQLDBBackend : public TBaseDBBackend, public virtual ISQLDBBackend
{
    KV_CLASS(TSQLDBBackend, TBaseDBBackend)

public:
    enum TTempTableKind
    {
        // "idx INT" with an index: a list that may repeat IDs.
        ttkList,
        // "idx INT PRIMARY KEY": a set of IDs.
        ttkKey,
        // "idx INT PRIMARY KEY, requested INT": the working table of item loading.
        ttkDict
    };

    struct TTempTableInfo
    {
        QString Name;
        TTempTableKind Kind = ttkList;
        bool InUse = false;
        bool Committed = false;
    };

    // Sleeps iMilliseconds.
    using TRetryWait = std::function<void(int iMilliseconds)>;

    static constexpr int cMaxAttempts = 10;
    // Pauses between attempts are drawn from 0 to cRetryPauseLimit - 1 ms.
    static constexpr int cRetryPauseLimit = 500;
    // IDs per statement of the ID lists.
    static constexpr int cIDBatchSize = 500;

    // Only stores; Create makes a usable back end.
    TSQLDBBackend(IInstanceData* iInstance, const TSQLDBBackendSettings& iSettings, TRef<ISQLConnection> iConnection);

    // A back end over iConnection, its user logged in. Raises EMessage
    // "Unable to retrieve schema version", Exception "Unsupported auth
    // method" or EAccessDenied "Access denied"; nothing is kept then.
    static TRef<TSQLDBBackend> Create(IInstanceData* iInstance, const TSQLDBBackendSettings& iSettings,
                                      TRef<ISQLConnection> iConnection);

    // ISQLDBBackend
    TRef<ISQLConnection> GetConnection() override;
    // A copy: callers cannot change the back end's rights.
    TRef<IDBPermissions> GetPermissions() override;
    // The server's ping, waiting for a request in progress.
    bool IsConnectionAlive() override;

    const TAuthInfo& GetAuthInfo() const { return fAuthInfo; }
    // Logs in again as iAuthData (a back end reused for another caller),
    // under the update lock; raises as Create does.
    void Reauthenticate(const TDBAuthData& iAuthData);
    qint32 GetSchemaVersion() const { return fSchemaVersion; }
    // After creation: ftsmSQLNative only on PostgreSQL.
    const TSQLDBBackendSettings& GetSettings() const { return fSettings; }

    TSQLIsolationLevel IsolationLevelFor(const TDBRequest& iRequest) const;
    bool IsRetryableError(const std::exception& iError) const;

    // A pool table of that kind, emptied and in use until released or the
    // end of the request's transaction.
    QString AcquireTempTable(TTempTableKind iKind);
    void ReleaseTempTable(const QString& iName);
    // After a commit: every table is kept and free.
    void CommitTempTables();
    // After a rollback: kept tables are free, tables made in the failed
    // transaction leave the pool (their names are never used again).
    void RollbackTempTables();
    QList<TTempTableInfo> GetTempTables() const { return fTempTables; }

    // iPattern against the request's Document. On a match oGroups holds the
    // whole match and then every group (empty for a group that took no
    // part); otherwise it is empty.
    static bool MatchRoute(const TDBRequest& iRequest, const QRegularExpression& iPattern, QStringList& oGroups);
    static bool MatchRoute(const TDBRequest& iRequest, const QString& iPattern, QStringList& oGroups);
    // A path group or ID text as a 32-bit integer; anything else (larger
    // than 32 bits too) fails with the conversion error.
    static qint32 PathNumber(const QString& iText);
    // An upload member as a 32-bit integer, 0 when missing: a number or the
    // text of one, else the conversion error; outside 32 bits (or not
    // finite) the range error.
    static qint32 UploadInteger(const IPersistentObject& iObject, const QString& iName);
    // The same for a value (null or none gives 0); iName names it in errors.
    static qint32 UploadValueInteger(const IPersistentStorage* iValue, const QString& iName);
    // EInvalidRequest "Missing upload document" or "Invalid upload document type".
    static void RequireUploadDocument(const TDBRequest& iRequest, TPersistentType iType);

    // The uploaded array's IDs (texts or numbers; any other text raises
    // EConvertError), each once at its first position, each formatted with
    // iFormat (one "%d"), joined by "," in batches of cIDBatchSize.
    static QStringList BuildIDBatches(const IPersistentStorage* iUploaded, const QString& iFormat);
    // Sets "updated" of the uploaded items to now.
    void TouchItems(const IPersistentStorage* iUploaded);
    void AddItemsToFolder(const IPersistentStorage* iUploaded, qint32 iFolder);

    // Hooks of the request steps; they record nothing.
    void StartTiming() {}
    void LogTiming(const QString& iStep) { Q_UNUSED(iStep); }

    void SetRetryWait(TRetryWait iWait);
    void SetRetrySeed(quint32 iSeed);

    // ---- items (inside a request's transaction) ----

    // The items whose IDs stand in the column idx of iTable, with the items
    // their containers refer to loaded as content (not in the result).
    // iProgress may be null.
    TPlaylistItemDict LoadItemDict(const QString& iTable, bool iWithIcons, IProgressIndicator* iProgress);
    // EDBBackendException404 for a text that is no ID or an ID without row.
    TRef<IPlaylistItem> LoadItemByID(const QString& iID);
    // Rewrites row iID (which must exist) and all its child rows from the
    // item document. Raises EInvalidRequest for a file item without a
    // storage path or URL, Exception "Cannot save item: Recursion in
    // container content" for a container that contains itself.
    void SaveItem(qint32 iID, const IPersistentObject* iDocument);
    // Binds the item's row columns (all but idx, created and updated) to
    // the named parameters of an INSERT or UPDATE of "items"; raises what
    // ParseDBItemLocation raises before binding anything.
    void BindItemColumns(ISQLPreparedStatement& ioStatement, IPlaylistItem& iItem);
    // The child rows of an item whose old child rows are gone.
    void SaveItemData(qint32 iID, IPlaylistItem* iItem);
    void SaveContainerContent(qint32 iID, IPlaylist* iContent, qint32 iPositionBase);

    // The option set as stored: "-" for none, "All" for all, else keys joined by ",".
    static QString ItemOptionsToText(TPlaylistItemOptions iOptions);
    static TPlaylistItemOptions ItemOptionsFromText(const QString& iText);

    // ---- item lists (inside a request's transaction) ----

    // Replaces oReply by the list of the IDs in iTable in the given format.
    void ServeItemList(const QString& iTable, const QString& iFilterID, TRef<IPersistentStorage>& oReply,
                       IProgressIndicator* iProgress, TDBItemListFormat iFormat, bool iSorted, qint32 iLimit,
                       bool iWithIcons, TDateTime iTime, qint32 iStation);
    TRef<IPersistentArray> ServeItemIDs(const QString& iTable, bool iSorted);
    static QString ItemIDsSQL(const QString& iTable, bool iSorted);
    TPlaylistItemDict LoadItemSummaries(const QString& iTable);
    // A query from request parameters: "term" only, or with iAdvanced the
    // field, type, range and attribute parameters too.
    TRef<IItemSearchQuery> ParseSearchParameters(const IStrings* iParameters, bool iAdvanced);
    // Appends the IDs of the items iQuery finds to iTable.
    void SearchItemsInto(const IItemSearchQuery* iQuery, const QString& iTable);
    // The index of short runs of characters that narrows a search's
    // candidates: SQLite's FTS5 trigram table, or MySQL's run table
    // ("item_ngrams") once it is complete.
    enum TSearchRunIndex
    {
        sriNone,
        sriSQLiteTrigrams,
        sriMySQLRuns
    };
    TSearchRunIndex FindSearchRunIndex();
    void GatherFolderItems(qint32 iFolder, bool iRecursive, const QString& iTable, qint32 iStation);
    bool IsSmartFolder(qint32 iFolder, qint32 iStation);
    static bool IsAllStationsFolderKey(const QString& iKey);
    void DeleteFolderTree(qint32 iFolder);
    // iMode 0 all campaigns, 1 those of iItem, 2 those active at iDate for iStation.
    void LoadCampaigns(int iMode, qint32 iItem, TRef<IPersistentStorage>& oReply, qint32 iStation, TDateTime iDate);
    TPlaylistVersionInfo ReadPlaylistVersionInfo(qint32 iStation, TDateTime iSlot, qint32 iSubPlaylist);

    // Splits a search term into words at blanks; double quotes group words
    // and are removed; empty parts are dropped.
    static QStringList SplitSearchWords(const QString& iTerm);

protected:
    ~TSQLDBBackend() override = default;

    // A request's state for its route.
    struct TRouteContext
    {
        const TDBRequest& Request;
        // Station as a number: 0 when empty or not a number.
        qint32 StationNumber = 0;
        // Never null.
        TRef<IStrings> Parameters;
        // Never null.
        TRef<IProgressIndicator> Progress;
        // The route's match (see MatchRoute).
        QStringList Groups;
        // Null (a TPersistentNull) until the route sets it.
        TRef<IPersistentStorage> Reply;

        QString Parameter(const QString& iName) const { return Parameters->GetValue(iName); }
        // A line "name=..." is there.
        bool HasLine(const QString& iName) const;
        // A line "name=..." or a flag "name" is there.
        bool HasParameter(const QString& iName) const;
    };

    using TRouteHandler = void (TSQLDBBackend::*)(TRouteContext& ioContext);

    struct TRoute
    {
        QString Method;
        QRegularExpression Pattern;
        // Null for a route whose family this back end does not serve yet.
        TRouteHandler Handler = nullptr;
    };

    // The frame: version check, transaction, retries.
    TRef<IPersistentStorage> DoProcessRequest(const TDBRequest& iRequest,
                                              IProgressIndicator* iProgressIndicator) override;
    // One attempt's work inside its transaction: finds and runs the route.
    virtual void DispatchRequest(TRouteContext& ioContext);
    // Logs the user in and checks the full-text settings (Create's work).
    virtual void Open();

    // The routes in the order they are tested.
    static const QList<TRoute>& Routes();

    void Log(TLogCategory iCategory, const QString& iMessage) const;

    const TRef<ISQLConnection> fConnection;
    TSQLDBBackendSettings fSettings;
    TAuthInfo fAuthInfo;
    TRef<IDBPermissions> fPermissions;
    qint32 fSchemaVersion = 0;

private:
    void Authenticate();
    TRef<TDBSimpleAuthManager> fAuthManager;
    int NextRetryPause();

    // Routes 1 to 4: the database's configuration.
    void ServePing(TRouteContext& ioContext);
    void ServeConfig(TRouteContext& ioContext);
    void ServeConfigValue(TRouteContext& ioContext);
    void StoreConfigValue(TRouteContext& ioContext);

    // Stations, storages and sub-playlists.
    void ServeStations(TRouteContext& ioContext);
    void AddStation(TRouteContext& ioContext);
    void UpdateStation(TRouteContext& ioContext);
    void DeleteStation(TRouteContext& ioContext);
    void ServeStationConfig(TRouteContext& ioContext);
    void ServeStationConfigValue(TRouteContext& ioContext);
    void StoreStationConfigValue(TRouteContext& ioContext);
    void ServeStorages(TRouteContext& ioContext);
    void AddStorage(TRouteContext& ioContext);
    void ServeStorage(TRouteContext& ioContext);
    void UpdateStorage(TRouteContext& ioContext);
    void DeleteStorage(TRouteContext& ioContext);
    void ServeSubPlaylists(TRouteContext& ioContext);
    void StoreSubPlaylists(TRouteContext& ioContext);

    // Folders.
    void ServeFolders(TRouteContext& ioContext);
    void AddFolder(TRouteContext& ioContext);
    void UpdateFolder(TRouteContext& ioContext);
    void DeleteFolder(TRouteContext& ioContext);
    void ServeFolderConfig(TRouteContext& ioContext);
    void StoreFolderConfig(TRouteContext& ioContext);
    void ChangeFolderItems(TRouteContext& ioContext);

    // Hour, music and transition templates and their assignment; the path
    // word names the kind (SQLDBBackendTemplates.cpp).
    void ServeTemplates(TRouteContext& ioContext);
    void AddTemplate(TRouteContext& ioContext);
    void ServeTemplate(TRouteContext& ioContext);
    void UpdateTemplate(TRouteContext& ioContext);
    void DeleteTemplate(TRouteContext& ioContext);
    void ServeTemplateAssignment(TRouteContext& ioContext);
    void StoreTemplateAssignment(TRouteContext& ioContext);
    // A new template of the path's kind from the instance's factory; a kind
    // whose class is not registered raises EDBNotSupported.
    TRef<IDBSchedulingTemplate> NewTemplate(const TRouteContext& iContext);

    // Item lists and searches.
    void ServeSearch(TRouteContext& ioContext);
    void ServeItems(TRouteContext& ioContext);
    void ServeItemFile(TRouteContext& ioContext, const QString& iFilename);
    void ServeNameList(TRouteContext& ioContext, bool iArtists);

    // Hour playlists (SQLDBBackendPlaylists.cpp).
    struct TPlaylistSave
    {
        TDateTime Slot;
        qint32 SubPlaylist = 0;
        TRef<IPersistentObject> Upload;
        // The upload's "VersionInfo": the version the client loaded and
        // the editor, computer and time to store.
        TPlaylistVersionInfo Expected;
        // The stored record, and whether there is one.
        TPlaylistVersionInfo Current;
        bool Exists = false;
        qint64 NewVersion = 1;
    };
    void ServePlaylistSummaries(TRouteContext& ioContext);
    void DeletePlaylists(TRouteContext& ioContext);
    void ServePlaylist(TRouteContext& ioContext);
    void StorePlaylist(TRouteContext& ioContext);
    void UpdatePlaylist(TRouteContext& ioContext);
    void ServePlaylistAttributes(TRouteContext& ioContext);
    void StorePlaylistAttributes(TRouteContext& ioContext);
    void ServePlaylistVersionInfo(TRouteContext& ioContext);
    bool ReadPlaylistVersionRecord(qint32 iStation, TDateTime iSlot, qint32 iSubPlaylist, TPlaylistVersionInfo& oInfo);
    // Slot, rights, upload and version check of a save: 409 "Conflict"
    // with the stored record as content unless "force".
    TPlaylistSave BeginPlaylistSave(TRouteContext& ioContext);
    // Writes the new version only over the record that was read (or a new
    // one where there was none and iCreate); a writer in between fails the
    // attempt as a lock failure.
    void ClaimPlaylistVersion(qint32 iStation, const TPlaylistSave& iSave, bool iCreate);
    static TRef<IPersistentObject> NewVersionReply(const TPlaylistSave& iSave);
    // Item writes and item details (SQLDBBackendItemRoutes.cpp).
    void ChangeItems(TRouteContext& ioContext);
    void ServeItem(TRouteContext& ioContext);
    void UpdateItem(TRouteContext& ioContext);
    void DeleteItem(TRouteContext& ioContext);
    void ServeItemFolders(TRouteContext& ioContext);
    void StoreItemFolders(TRouteContext& ioContext);
    void ServeItemRestrictions(TRouteContext& ioContext);
    void StoreItemRestrictions(TRouteContext& ioContext);
    void ServeItemCampaigns(TRouteContext& ioContext);
    void StoreItemCampaigns(TRouteContext& ioContext);
    void ServeItemHistory(TRouteContext& ioContext);
    // POST /items with an object: a new row and its child rows; the new ID.
    qint32 InsertItem(IPersistentObject* iDocument);
    // The item's document as item lists give it; 404 without such a row.
    TRef<IPersistentObject> LoadItemDocument(const QString& iID);

    // A remote request's list may hold at most RemoteRowLimit items.
    void CheckRemoteRowLimit(const QString& iTable);

    // The play log and the campaign list. A remote request's play log or
    // history reply may hold at most RemoteRowLimit rows:
    // CheckRemoteReplyRows raises EDBRemoteLimitExceeded (413) once the
    // count of rows read passes it.
    void ServePlayLog(TRouteContext& ioContext);
    void StartPlayLogRow(TRouteContext& ioContext);
    void StopPlayLogRow(TRouteContext& ioContext);
    void ServeCampaignList(TRouteContext& ioContext);
    void CheckRemoteReplyRows(qint64 iRows) const;
    // The search query of a smart folder's configuration text; null for
    // a text that cannot be read.
    TRef<IItemSearchQuery> SmartFolderQuery(const QString& iConfig);

    // The request being answered (DoProcessRequest); null between requests.
    const TDBRequest* fCurrentRequest = nullptr;

    QList<TTempTableInfo> fTempTables;
    TRetryWait fRetryWait;
    std::mt19937 fRetryRandom;
};
