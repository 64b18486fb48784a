#pragma once

// What the rest of the program asks of a library database connection: an
// access over it with the database's settings, its identity, a way to store
// new items and the hour playlists it keeps per station, slot and
// sub-playlist. Found on the databases of the instance's database list.

#include "DB/DBOptionTypes.h"
#include "DB/DBTypes.h"
#include "DB/PlaylistVersionInfo.h"
#include "Foundation/DateTimeTools.h"
#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Interface.h"
#include "Foundation/Set.h"

#include <QString>

class IAutoMixRuleList;
class IConfigValues;
class IDBBackend;
class IDBPermissions;
class IPersistentArray;
class IPersistentObject;
class IPersistentStorage;
class IPlaylist;
class IPlaylistItem;
class IProgressIndicator;
class IStandardAttributeList;
class IStrings;


class IDBAccess : public virtual IInterface
{
    KV_INTERFACE_ID("{E9B55F6D-0CCB-418B-BD15-068D2D1AE7B2}")
public:
    // A value of the database's own configuration; iDefault when it has none.
    virtual QString GetConfigValue(const QString& iName, const QString& iDefault) = 0;
    virtual QString GetDatabaseUniqueID() = 0;
    // Stores the item as a new database item in the folder; its database ID.
    virtual QString AddPlaylistItem(IPlaylistItem* iItem, const QString& iFolder) = 0;
    virtual TDBOptions GetOptions() = 0;
    // The version of the playlist of (station, hour slot, sub-playlist) as
    // the database has it now.
    virtual TPlaylistVersionInfo GetPlaylistVersionInfo(const QString& iStation, TDateTime iSlot,
                                                        int iSubPlaylist) = 0;
    // That playlist with its version. Raises when it cannot be read.
    virtual TRef<IPlaylist> GetPlaylist(TDateTime iSlot, const QString& iStation, int iSubPlaylist,
                                        TPlaylistVersionInfo& oVersionInfo) = 0;
    // Stores iPlaylist as that playlist's new version.
    virtual void SavePlaylist(const QString& iStation, TDateTime iSlot, int iSubPlaylist, IPlaylist* iPlaylist) = 0;

    // One request of the database protocol for iStation (iURL is the path);
    // the reply as the back end gives it. Errors pass through.
    virtual TRef<IPersistentStorage> ProcessRequestForStation(const QString& iMethod, const QString& iURL,
                                                              const QString& iStation, IStrings* iParameters,
                                                              IPersistentStorage* iUploadDocument,
                                                              IProgressIndicator* iProgressIndicator) = 0;
    // One value of a station's configuration; iDefault when it has none.
    virtual QString GetStationConfigValue(const QString& iStation, const QString& iName, const QString& iDefault) = 0;
    // The item documents of the IDs, in their order; unknown IDs are left out.
    virtual TRef<IPersistentArray> GetPlaylistItemDataMulti(IStrings* iIDs, bool iWithIcons,
                                                            IProgressIndicator* iProgressIndicator) = 0;
    // An item of one of those documents, stamped with this database.
    virtual TRef<IPlaylistItem> DeserializePlaylistItem(IPersistentObject* iObject) = 0;
    // The library item of the ID (an external ID with iExternal). Raises
    // when there is none.
    virtual TRef<IPlaylistItem> CreatePlaylistItem(const QString& iID, bool iExternal) = 0;

    // The back end requests go to: with a persistent back end always the
    // same one, otherwise a new one per call.
    virtual TRef<IDBBackend> GetBackend() = 0;
    // ProcessRequestForStation for the default station.
    virtual TRef<IPersistentStorage> ProcessRequest(const QString& iMethod, const QString& iURL,
                                                    IStrings* iParameters, IPersistentStorage* iUploadDocument,
                                                    IProgressIndicator* iProgressIndicator) = 0;
    virtual QString GetDatabaseCaption() = 0;
    // The database's own ID (its "dbid" row).
    virtual QString GetDatabaseID() = 0;
    virtual QString GetDefaultStation() = 0;
    virtual QString GetInboxFolder() = 0;
    // Asked once of the back end and kept.
    virtual TDBCapabilities GetCapabilities() = 0;
    // A copy of the rights of the database user, kept after the first call.
    virtual TRef<IDBPermissions> GetPermissions() = 0;
    // 1 (Monday) to 7.
    virtual int GetFirstDayOfWeek() = 0;

    // The lists below are fetched once and kept until InvalidateConfigCache;
    // callers always get copies.
    virtual TDBStationInfoArray GetStations() = 0;
    // Sorted by ID in natural order.
    virtual TDBStorageInfoArray GetStorages() = 0;
    // Empty for an unknown storage.
    virtual QString GetStorageLocation(const QString& iID) = 0;
    virtual TDBSubPlaylistInfoArray GetSubPlaylists() = 0;
    virtual TDBFolderInfoArray GetFolders() = 0;
    // A folder's configuration for a station; empty when it cannot be read.
    virtual TRef<IConfigValues> GetFolderConfig(const QString& iFolder, const QString& iStation) = 0;
    virtual TRef<IStandardAttributeList> GetStandardAttributes() = 0;
    virtual TRef<IStandardAttributeList> GetPlaylistStandardAttributes() = 0;
    virtual TRef<IAutoMixRuleList> GetAutoMixRules() = 0;
    // The station's own rules followed by the database-wide ones.
    virtual TRef<IAutoMixRuleList> GetAutoMixRulesForStation(const QString& iStation) = 0;
    virtual TRef<IConfigValues> GetAllConfigValues() = 0;
    // An empty value removes the row.
    virtual void SetConfigValue(const QString& iName, const QString& iValue) = 0;
    virtual TRef<IConfigValues> GetAllStationConfigValues(const QString& iStation) = 0;
    virtual void SetStationConfigValue(const QString& iStation, const QString& iName, const QString& iValue) = 0;
    // Drops the kept parts; they are fetched again when next asked for.
    virtual void InvalidateConfigCache(TDBAccessCachedConfigParts iParts) = 0;

protected:
    ~IDBAccess() override = default;
};

class IDBConnection : public virtual IInterface
{
    KV_INTERFACE_ID("{2F5F4478-F760-4F14-BA8F-B7820D588A8F}")
public:
    // A new access with the connection's default authentication; with
    // iPersistentBackend it keeps one back end for its whole life.
    virtual TRef<IDBAccess> CreateAccess(bool iPersistentBackend) = 0;
    // The station of this instance.
    virtual QString GetDefaultStation() = 0;

protected:
    ~IDBConnection() override = default;
};
