#pragma once

// TBaseDBConnection: the configuration object of one library database
// connection (local SQLite file, SQL server, the program's database server).
// It keeps what every connection needs (the database ID it expects, the
// default station, the inbox folder, options, credentials, the playlist
// cache settings and local overrides of storage locations) and makes access
// facades through the hook each kind supplies (CreateAccessWithAuthentication).
//
// Connecting creates the current access and checks that the database
// reports the stored ID; the IDatabase operations go through that access.
// While connected the connection writes the play log of its own items (the
// logger's item start and stop messages, on the "Default" dispatch thread)
// and, in the playout, keeps the coming hours' playlists on disk
// ("PlaylistCacheThread"): "PlaylistCache/<database ID>/<station>/
// yyyy-mm-dd-hh.kvp" under the instance's root folder. Cache file names are
// made from slot times only, and every file is written atomically; files of
// past hours are deleted.
//
// Passwords are stored as password fields and never written to a log.

#include "DB/BaseDatabase.h"
#include "DB/DBAccess.h"
#include "DB/DBAccessIntf.h"
#include "DB/DatabaseItemBatchIntf.h"
#include "DB/DBOptionTypes.h"
#include "DB/DBTypes.h"
#include "Foundation/SimpleThread.h"

#include <QString>

#include <memory>
#include <mutex>

class IEncoderModule;
class IStrings;

// Asks a database for access tokens.
class IDBAuthClient : public virtual IInterface
{
    KV_INTERFACE_ID("{D8DB2CE7-68BA-4120-9E3C-DE65783DC47C}")
public:
    // Clears both results first; raises EAccessDenied for wrong credentials.
    virtual void RequestToken(const QString& iUser, const QString& iPassword, QString& oToken,
                              QString& oRefreshToken) = 0;

protected:
    ~IDBAuthClient() override = default;
};

// What SetOptions marks.
inline constexpr quint32 cdDBConnectionOptions = 0x40000;

// The options of a new connection.
inline const TDBOptions cDefaultDBOptions{dboDatabaseButtonInPlayoutWindow, dboTemplatesMenu, dboStationsAlphaSort,
                                          dboDisableLoggingOffAir,          dboImportVoiceTracks,
                                          dboPersistentSQLConnection,       dboAllowScripts};

class TBaseDBConnection : public TBaseDatabase, public virtual IDBConnection, public virtual IDatabaseItemBatch
{
    KV_CLASS(TBaseDBConnection, TBaseDatabase)

public:
    explicit TBaseDBConnection(IInstanceData* iInstance);

    QString GetDatabaseID() const;
    void SetDatabaseID(const QString& iValue);
    QString GetDefaultStation() override;
    void SetDefaultStation(const QString& iValue);
    QString GetInboxFolder() const;
    void SetInboxFolder(const QString& iValue);
    TDBOptions GetOptions() const;
    void SetOptions(TDBOptions iValue);
    TDBAuthenticationMethod GetAuthMethod() const;
    void SetAuthMethod(TDBAuthenticationMethod iValue);
    QString GetAuthUser() const;
    void SetAuthUser(const QString& iValue);
    QString GetAuthPassword() const;
    void SetAuthPassword(const QString& iValue);
    QString GetAuthToken() const;
    void SetAuthToken(const QString& iValue);
    int GetPlaylistCacheHours() const;
    void SetPlaylistCacheHours(int iValue);
    int GetPlaylistCacheInterval() const;
    void SetPlaylistCacheInterval(int iValue);
    // Clones; the setters replace the contents.
    TRef<IStrings> GetOverrideLocations() const;
    void SetOverrideLocations(const IStrings* iValue);
    TRef<IStrings> GetBackupLocations() const;
    void SetBackupLocations(const IStrings* iValue);
    TRef<IStrings> GetCacheLocations() const;
    void SetCacheLocations(const IStrings* iValue);

    // The stored method, user, password and token.
    TDBAuthData GetDefaultAuthData() const;
    // What every new access is handed.
    TDBAccessConfig GetAccessConfig() const;
    virtual TRef<IDBAuthClient> CreateAuthClient() = 0;
    // A new access on every call, with the default authentication.
    TRef<IDBAccess> CreateAccess(bool iPersistentBackend) override;
    // The current access when connected, else a new one.
    TRef<IDBAccess> CreateOrReuseAccess(bool iPersistentBackend);
    virtual TRef<IDBAccess> CreateAccessWithAuthentication(const TDBAuthData& iAuthData, bool iPersistentBackend) = 0;
    // The access of the open connection; ENotConnected "Not connected" without one.
    TRef<IDBAccess> GetCurrentAccess() const;
    // Makes iAccess the one other users of the connection reuse (a run
    // mode that signed in itself); null clears it.
    void SetCurrentAccess(TRef<IDBAccess> iAccess);
    // Connects at once with the stored authentication; Enabled is not
    // checked and Active not changed. Raises what the connect raised.
    void ConnectSync(TDBAuthenticationMethod iMethod, const QString& iUser, const QString& iPassword);

    // "KestrovaDB:" + the database ID.
    QString GetUniqueID() const override;
    TRef<IPlaylist> GetPlaylist(TDateTime iSlot, int iSubPlaylist) override;
    TRef<IPlaylistItem> CreatePlaylistItem(const QString& iID) override;
    TRef<IPlaylist> SearchItems(const QString& iTerm) override;
    // "/search" when the database has the advanced search, else "/items".
    TRef<IPlaylist> SearchItemsEx(IItemSearchQuery* iQuery) override;
    // Through an access of its own: an item of another database is added,
    // one of this database updated.
    void SavePlaylistItem(IPlaylistItem* iItem) override;
    void FillDatabaseTree(IDatabaseTree* iTree, quint32 iParent, const TDatabaseNodeData& iParentData) override;
    // One list request for all of them, as a folder's items are listed.
    QList<TRef<IPlaylistItem>> CreatePlaylistItems(const QStringList& iIDs) override;
    TDatabaseCapabilities GetCapabilities() const override;
    TRef<IPlaylistItem> ReverseLookup(const QString& iFilename) override;
    // Disconnected: "Master Playlist" and "Category 1" to "Category 64".
    TRef<IStrings> GetSubPlaylists() override;
    // Fetched once while enabled; a failure leaves the list as it is.
    TRef<IStandardAttributeList> GetStandardAttributes() override;
    TRef<IAutoMixRuleList> GetAutoMixRules() override;
    TRef<IPlaylistItem> LookupByID(const QString& iID) override;
    TRef<IPlaylistItem> LookupByInternalID(const QString& iID) override;
    TRef<IPlaylistItem> LookupByExternalID(const QString& iID) override;
    TRef<IPlaylistItem> LookupByFilename(const QString& iFilename) override;

    // The cache file of a station's hour slot.
    QString GetPlaylistCacheFilename(const QString& iStation, TDateTime iSlot) const;
    // One pass of the cache thread (it runs only in the playout, connected,
    // with cache hours, once per interval); passes never overlap.
    void PlaylistCachePass();
    // Wakes the cache thread.
    void WakePlaylistCache();

protected:
    ~TBaseDBConnection() override;

    void AfterConstruction() override;
    void BeforeDestroy() override;
    TRef<IConfigValues> DoGetConfig() const override;
    void DoSetConfig(const IConfigValues* iConfig) override;
    void DoProcessMessage(const TMessageRec& iMessage) override;

    // The translated "Database".
    QString GetDefaultDatabaseCaption() const override;
    // Creates the current access and checks the database ID.
    void DoConnect() override;
    void DoCloseConnection() override;

    // Descendants that address storages by database-server URLs.
    void SetUseDBUrls(bool iValue);

private:
    void PlaylistCacheThreadExecute(TSimpleThread& iThread);
    void CachePlaylists(TDateTime iNow);
    void WritePlayLog(const TMessageRec& iMessage);
    int CurrentListeners() const;
    void LogSystem(TLogCategory iCategory, const QString& iMessage) const;

    QString fDatabaseID;
    QString fDefaultStation = QStringLiteral("1");
    QString fInboxFolder;
    TDBOptions fOptions = cDefaultDBOptions;
    TDBAuthenticationMethod fAuthMethod = amCredentials;
    QString fAuthUser;
    QString fAuthPassword;
    QString fAuthToken;
    qint32 fPlaylistCacheHours = 24;
    qint32 fPlaylistCacheInterval = 5;
    TRef<IStrings> fOverrideLocations;
    TRef<IStrings> fBackupLocations;
    TRef<IStrings> fCacheLocations;
    TRef<IDBAccess> fCurrentAccess;
    bool fUseDBUrls = false;
    TRef<IEncoderModule> fEncoderModule;
    // True when the instance has the advertising module: the browse tree
    // then offers its advertising branch.
    bool fAdvertisingModuleAvailable = false;
    bool fStandardAttributesFetched = false;

    std::unique_ptr<TSimpleThread> fPlaylistCacheThread;
    std::mutex fCachePassLock;
    // Of the last cache run; 0 before the first.
    TDateTime fLastCacheRun;
    TRef<IObservable> fLogger;
};
