#pragma once

// TDBAccess: the facade through which the program works with one library
// database. Every operation becomes a TDBRequest for a back end; slowly
// changing parts (configuration, stations, storages, sub-playlists,
// folders, folder and station configuration, attribute lists, automix
// rules) are fetched once and kept until InvalidateConfigCache drops them.
// Derived classes say where back ends come from (CreateBackend) and how
// files reach a storage (UploadFileFromStream).
//
// Creation (Open, called by the derived class's Create): one back end is
// made and dropped at once, so a database that cannot serve requests fails
// here; then the configuration is read: "dbid" is the database ID, the
// unique ID is "KestrovaDB:" + that ID, "FirstDayOfWeek" (default 1) is
// clamped to 1..7.
//
// Locking: all kept parts are read and filled under the object's one
// recursive lock, and callers only ever get copies. Requests run under the
// back end's lock; without a persistent back end each call gets one that
// no other call holds meanwhile (an SQL access lends idle ones again).
// Connection strings, passwords and access settings are never written to
// a log or a message: the database is named by its caption.

#include "Classes/Objects/UpdateObject.h"
#include "DB/DBAccessIntf.h"
#include "DB/DBPlaylistGeneratorIntf.h"
#include "DB/DBTypes.h"
#include "modules/DBAdvertising/AdvertisingUpdate.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QHash>
#include <QPair>
#include <QString>
#include <QVector>

class IAutoMixRuleList;
class IConfigValues;
class IDBImportSettings;
class IFilePlaylistItem;
class IStandardAttributeList;
class QIODevice;

struct TDBAccessConfig
{
    QString DatabaseCaption;
    // The station requests are made for unless one is given.
    QString DefaultStation;
    QString InboxFolder;
    // ID=path lines per storage; null for none.
    TRef<IStrings> OverrideLocations;
    TRef<IStrings> BackupLocations;
    TRef<IStrings> CacheLocations;
    // Storages are addressed as "dbserver:<database>:<storage>:".
    bool UseDBServerURLs = false;
    TDBOptions Options;
};

// An item ID with a file name relative to its storage (back slashes).
using TDBStorageFileArray = QVector<QPair<QString, QString>>;

class TDBAccess : public TUpdateObject, public virtual IDBAccess, public virtual IItemLookup
{
    KV_CLASS(TDBAccess, TUpdateObject)

public:
    TDBAccess(IInstanceData* iInstance, const TDBAccessConfig& iConfig, bool iPersistentBackend);

    // IDBAccess
    TRef<IDBBackend> GetBackend() override;
    TRef<IPersistentStorage> ProcessRequest(const QString& iMethod, const QString& iURL, IStrings* iParameters,
                                            IPersistentStorage* iUploadDocument,
                                            IProgressIndicator* iProgressIndicator) override;
    TRef<IPersistentStorage> ProcessRequestForStation(const QString& iMethod, const QString& iURL,
                                                      const QString& iStation, IStrings* iParameters,
                                                      IPersistentStorage* iUploadDocument,
                                                      IProgressIndicator* iProgressIndicator) override;
    QString GetDatabaseCaption() override;
    QString GetDatabaseID() override;
    QString GetDatabaseUniqueID() override;
    QString GetDefaultStation() override;
    QString GetInboxFolder() override;
    TDBOptions GetOptions() override;
    TDBCapabilities GetCapabilities() override;
    TRef<IDBPermissions> GetPermissions() override;
    int GetFirstDayOfWeek() override;
    TDBStationInfoArray GetStations() override;
    TDBStorageInfoArray GetStorages() override;
    QString GetStorageLocation(const QString& iID) override;
    TDBSubPlaylistInfoArray GetSubPlaylists() override;
    TDBFolderInfoArray GetFolders() override;
    TRef<IConfigValues> GetFolderConfig(const QString& iFolder, const QString& iStation) override;
    TRef<IStandardAttributeList> GetStandardAttributes() override;
    TRef<IStandardAttributeList> GetPlaylistStandardAttributes() override;
    TRef<IAutoMixRuleList> GetAutoMixRules() override;
    TRef<IAutoMixRuleList> GetAutoMixRulesForStation(const QString& iStation) override;
    TRef<IConfigValues> GetAllConfigValues() override;
    QString GetConfigValue(const QString& iName, const QString& iDefault) override;
    void SetConfigValue(const QString& iName, const QString& iValue) override;
    TRef<IConfigValues> GetAllStationConfigValues(const QString& iStation) override;
    QString GetStationConfigValue(const QString& iStation, const QString& iName, const QString& iDefault) override;
    void SetStationConfigValue(const QString& iStation, const QString& iName, const QString& iValue) override;
    void InvalidateConfigCache(TDBAccessCachedConfigParts iParts) override;

    // ---- items (DBAccessItems.cpp); requests for the default station ----

    // A storage-form name of a loaded storage as this computer names the
    // file (the location's own separator between its parts); empty for an
    // unknown storage or a path that would lead out of its storage; any
    // other name unchanged. Loads nothing.
    QString AdjustSingleFilenameForward(const QString& iFilename);
    // A name under the location of a storage (the first in storage order,
    // letter case ignored) in storage form, the rest of the name keeping its
    // case with "/" between its parts; a name under no storage (or leading
    // out of it) unchanged. Loads the storages.
    QString AdjustSingleFilenameBackward(const QString& iFilename);
    // The file names of the item and its content in storage form become
    // local names, with backup and cache names from those locations (empty
    // when a storage has none); names that cannot be mapped stay.
    void TranslateFilenamesForward(IPlaylistItem* iItem);
    // The file names of the item and its content in storage form; backup
    // and cache names are cleared.
    void TranslateFilenamesBackwards(IPlaylistItem* iItem);

    TRef<IPersistentArray> GetPlaylistItemDataMulti(IStrings* iIDs, bool iWithIcons,
                                                    IProgressIndicator* iProgressIndicator) override;
    // The reply to GET /items as it is.
    TRef<IPersistentArray> GetPlaylistItemDataAll(bool iWithIcons, IProgressIndicator* iProgressIndicator);
    // Temporary playlists of the items.
    TRef<IPlaylist> CreatePlaylistItemMulti(IStrings* iIDs, bool iWithIcons, IProgressIndicator* iProgressIndicator);
    TRef<IPlaylist> CreatePlaylistItemAll(bool iWithIcons, IProgressIndicator* iProgressIndicator);
    // Stamped with this database, file names made local.
    TRef<IPlaylistItem> DeserializePlaylistItem(IPersistentObject* iObject) override;
    // 404 without such an item; "External ID must not be empty".
    TRef<IPlaylistItem> CreatePlaylistItem(const QString& iID, bool iExternal) override;
    // The library item of a local file, or none; never raises.
    virtual TRef<IPlaylistItem> ReverseLookup(const QString& iFilename);
    // A copy of the item with its names in storage form becomes a new item,
    // filed into iFolder unless that is empty or "unsorted"; the new ID.
    QString AddPlaylistItem(IPlaylistItem* iItem, const QString& iFolder) override;
    // Stores the item under its database ID.
    virtual void UpdatePlaylistItem(IPlaylistItem* iItem);
    void UpdatePlaylistItems(IPlaylist* iItems, IProgressIndicator* iProgressIndicator);
    // Deletes the item; the local name of its file, for the caller to delete.
    QString DeletePlaylistItem(const QString& iID);

    // ---- hour playlists and folders (DBAccessPlaylists.cpp) ----
    // Slots name the hour of their date-time; iStation empty is the default
    // station. Back-end failures pass to the caller.
    TPlaylistVersionInfo GetPlaylistVersionInfo(const QString& iStation, TDateTime iSlot, int iSubPlaylist) override;
    // Items with a database ID carry this database's unique ID; the main
    // playlist (sub-playlist 0) starts at the full hour.
    TRef<IPlaylist> GetPlaylist(TDateTime iSlot, const QString& iStation, int iSubPlaylist,
                                TPlaylistVersionInfo& oVersionInfo) override;
    // SavePlaylistEx with an empty version info, forced.
    void SavePlaylist(const QString& iStation, TDateTime iSlot, int iSubPlaylist, IPlaylist* iPlaylist) override;
    // Stores a copy of iPlaylist (references into other databases dropped,
    // file names in storage form) when the stored version is ioVersionInfo's
    // or iForce; ioVersionInfo becomes the new version, and the network
    // message "DB_PLAYLIST_CHANGE" goes to the other instances. A refused
    // save (409) raises and sends nothing.
    virtual void SavePlaylistEx(const QString& iStation, TDateTime iSlot, int iSubPlaylist, IPlaylist* iPlaylist,
                                TPlaylistVersionInfo& ioVersionInfo, bool iForce);
    // Name=value lines of the hour's attributes (shared by its sub-playlists).
    virtual TRef<IStrings> GetPlaylistAttributes(const QString& iStation, TDateTime iSlot);
    virtual void SavePlaylistAttributes(const QString& iStation, TDateTime iSlot, IStrings* iAttributes);
    // The new folder's ID; the folder lists are fetched again afterwards.
    virtual QString CreateFolder(const QString& iName, const QString& iParent);
    virtual TRef<IPlaylist> GetFolderContent(const QString& iID);
    // The item is filed into iFolder as well.
    virtual void AddItemToFolder(const QString& iItemID, const QString& iFolder);
    // The item leaves its other folders and is filed into iFolder.
    virtual void MoveItemToFolder(const QString& iItemID, const QString& iFolder);
    virtual void DeleteAllItemsFromFolder(const QString& iFolder);
    // The "StandardAttributes" of the folder's top folder, then of every
    // folder down to it, merged in that order; a value that does not read
    // is skipped. Empty for a folder that is not in the list.
    virtual TRef<IStandardAttributeList> GetFolderStandardAttributes(const QString& iFolder);
    // One playlist from the hour template with the station's seasons, no
    // slot and no progress.
    virtual TRef<IPlaylist> GeneratePlaylist(const QString& iStation, const QString& iTemplateID,
                                             const QString& iMusicTemplateID, const QString& iTransitionTemplateID,
                                             double iTargetDuration);
    // For iNumHours hours from iFirstHour: the advertising of each stored
    // hour is refreshed, logged, and saved (forced) when a container
    // changed. Stops at the first failing hour.
    virtual void AutoUpdateAdvertising(const QString& iStation, int iSubPlaylist, TDateTime iFirstHour,
                                       int iNumHours);

    // IItemLookup: by database ID (external with the option
    // dboUseExternalIDs), internal ID, external ID, file name.
    TRef<IPlaylistItem> LookupByID(const QString& iID) override;
    TRef<IPlaylistItem> LookupByInternalID(const QString& iID) override;
    TRef<IPlaylistItem> LookupByExternalID(const QString& iID) override;
    TRef<IPlaylistItem> LookupByFilename(const QString& iFilename) override;

    // The item IDs and relative file names of a storage's items.

    // ---- storages, files and storage synchronisation (DBAccessStorages.cpp) ----
    //
    // A storage is walked from its local location down: a folder holding
    // "Kestrova-exclude.txt" is skipped with everything below it, one holding
    // "Kestrova-exclude-this.txt" gives no files of its own, and the lines of
    // "Kestrova-include.txt" (read up to cMaxMarkerFileSize bytes) are the
    // name masks (* and ?, case ignored; "*.*" takes all) that the folder's
    // entries must match. Folders ".appledouble" and "$recycle.bin" and files
    // beginning with "._" are ignored; only audio files (the factory's test)
    // count. Symbolic links are followed only to targets inside the storage,
    // and a folder reached twice is walked once.

    static constexpr qint64 cMaxMarkerFileSize = 64 * 1024;

    // The item IDs and relative file names (back slashes) of a storage's
    // items: GET "/items" with "storage", in reply order.
    virtual TDBStorageFileArray GetStorageFiles(const QString& iStorageID);
    // Opens the local file for reading and hands it to UploadFileFromStream.
    TRef<IFilePlaylistItem> UploadFile(const QString& iLocalFilename, IPlaylistItem* iItem,
                                       const QString& iStorageID, const QString& iFilename, const QString& iFolder,
                                       const QString& iReplaceID, TDBOverwritePolicy iPolicy,
                                       IProgressIndicator* iProgressIndicator);
    // Puts a local file into a storage as a new item (or as the replacement
    // of iReplaceID) filed into iFolder, under iImportSettings (null: those
    // of iFolder for iStation): the item type, the transcoding (into a
    // temporary folder that is removed afterwards), the storage, its
    // subfolder (variables expanded) and the overwrite policy.
    TRef<IFilePlaylistItem> ImportFile(const QString& iLocalFilename, IPlaylistItem* iItem, const QString& iStation,
                                       const QString& iFolder, const QString& iReplaceID,
                                       IDBImportSettings* iImportSettings, IProgressIndicator* iProgressIndicator);
    // Deletes a local file that lies in one of the storages; raises
    // "Cannot access %s from here" for a name that is no local path.
    virtual void DeleteFile(const QString& iFilename);
    // The local file's modification time; false when it does not exist.
    virtual bool GetFileDate(const QString& iFilename, TDateTime& oDate);
    // The storage's audio files no item names (oNewFiles) and the items
    // whose file was not found (oMissingFiles), each in natural order of
    // the file names; names are matched with case ignored.
    void ScanStorage(const QString& iStorageID, TDBSyncItemArray& oNewFiles, TDBSyncItemArray& oMissingFiles,
                     IProgressIndicator* iProgressIndicator);
    // Adds the files as items (the new IDs land in ioItems); a file that
    // fails keeps its message in ErrorMessage and the next one is added; a
    // user's abort (EAbort) ends the run. iCallback (may be empty) is called
    // for every file; what it raises is swallowed.
    void AddStorageItemsWithCallback(const QString& iStorageID, TDBSyncItemArray& ioItems,
                                     IProgressIndicator* iProgressIndicator, const TDBSyncItemCallback& iCallback,
                                     const TDBSyncSettings& iSettings);
    void AddStorageItems(const QString& iStorageID, TDBSyncItemArray& ioItems, IProgressIndicator* iProgressIndicator,
                         const TDBSyncSettings& iSettings);
    // Scan, then add the new files (iAdd) and delete the items of missing
    // files (iDelete), each step written to the system log.
    void AutoSyncStorage(const QString& iStorageID, const TDBSyncSettings& iSettings, bool iAdd, bool iDelete);
    // What the synchronisation deletes and creates with: DeletePlaylistItem
    // and CreateFolder (the new folder's ID).
    virtual void DeleteStorageSyncItem(const QString& iID);
    virtual QString CreateStorageSyncFolder(const QString& iParentID, const QString& iName);

    // A new back end; each derived class makes its own kind.
    virtual TRef<IDBBackend> CreateBackend() = 0;
    // Stores the stream's bytes (iLength of them, or all for 0) as the file
    // iFilename of the storage and adds or updates the library item.
    virtual TRef<IFilePlaylistItem> UploadFileFromStream(QIODevice& iStream, qint64 iLength, IPlaylistItem* iItem,
                                                         const QString& iStorageID, const QString& iFilename,
                                                         const QString& iFolder, const QString& iReplaceID,
                                                         TDBOverwritePolicy iPolicy,
                                                         IProgressIndicator* iProgressIndicator);

protected:
    ~TDBAccess() override;

    // The creation steps that need the derived class: the trial back end
    // and the configuration. Raises what they raise.
    void Open();

    const TDBAccessConfig& Config() const { return fConfig; }

    // A generator for the station with its season definitions, without a
    // decision log.
    virtual TRef<IDBPlaylistGenerator> CreatePlaylistGenerator(const QString& iStation,
                                                               const TDBSeasonConfigArray& iSeasons);
    // Storage-form names of a playlist's file items to local ones
    // (iForward) and back (TranslateFilenamesForward/Backwards).
    virtual void TranslatePlaylistItemFilenames(IPlaylistItem* iItem, bool iForward);
    // Advertising refresh of one hour; the instance's advertising module
    // does it.
    virtual TAdvertisingUpdateResult UpdatePlaylistAdvertising(IPlaylist* iPlaylist);

private:
    // The local location of a storage, ending in "/"; "Invalid storage ID",
    // or "Cannot handle storage location" for one that is no local path.
    QString LocalStorageLocation(const QString& iStorageID);
    // A copy with its file names in storage form.
    TRef<IPlaylistItem> CloneForDatabase(IPlaylistItem* iItem);
    TRef<IPlaylist> PlaylistOf(IPersistentArray* iObjects);

    void LoadCachedConfig();
    void LoadCachedStorages();
    void LoadCachedStations();
    void LoadCachedSubPlaylists();
    void LoadCachedFolders();
    TRef<IConfigValues> LoadedStationConfig(const QString& iStation);
    TRef<IStandardAttributeList> LoadedAttributes(const QString& iKey, TDBAccessCachedConfigPart iPart,
                                                  const TRef<IStandardAttributeList>& iList);
    TRef<IAutoMixRuleList> NewRuleList() const;
    TRef<IAutoMixRuleList> ParseRules(const QString& iJSON) const;
    TRef<IAutoMixRuleList> CloneRules(const IAutoMixRuleList* iRules) const;
    TRef<IStandardAttributeList> NewAttributeList() const;
    TRef<IConfigValues> CloneValues(const IConfigValues* iValues) const;

    TDBAccessConfig fConfig;
    QString fDatabaseID;
    QString fDatabaseUniqueID;
    int fFirstDayOfWeek = 1;
    bool fPersistentBackend = false;
    bool fCapabilitiesLoaded = false;
    TDBCapabilities fCapabilities;
    TRef<IDBBackend> fCachedBackend;
    TRef<IDBPermissions> fCachedPermissions;
    TDBAccessCachedConfigParts fConfigCacheValid;
    TRef<IConfigValues> fCachedConfig;
    TDBStationInfoArray fCachedStations;
    TRef<IAutoMixRuleList> fCachedAutoMixRules;
    QHash<QString, TRef<IAutoMixRuleList>> fCachedStationAutoMixRules;
    TDBStorageInfoArray fCachedStorages;
    QHash<QString, TDBStorageInfo> fCachedStoragesDict;
    TRef<IStandardAttributeList> fCachedStandardAttributes;
    TRef<IStandardAttributeList> fCachedPlaylistStandardAttributes;
    TDBSubPlaylistInfoArray fCachedSubPlaylists;
    QHash<QString, TRef<IConfigValues>> fCachedStationConfig;
    TDBFolderInfoArray fCachedFolders;
    // Folder ID to station ID to values.
    QHash<QString, QHash<QString, TRef<IConfigValues>>> fCachedFolderConfig;
};
