#pragma once

// The vocabulary every part of the database layer shares: capabilities,
// user levels and permissions, server types, options, and the kinds, modes
// and conditions of templates and the scheduler. Keys, as stored, are the
// names less their prefixes ("Admin", "ExactRepeat").

#include "Classes/FileAccess/FileImportTypes.h"
#include "DB/DBOptionTypes.h"
#include "Foundation/DateTimeTools.h"
#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Interface.h"
#include "Foundation/PlaylistItemTypes.h"
#include "Foundation/Set.h"

#include <QString>
#include <QVector>
#include <QtGlobal>

#include <array>
#include <functional>

class IPersistentObject;

KV_ENUM(TDBSchedulerOption, quint8, dbsoRecursiveOpenerCloser)
using TDBSchedulerOptions = TSet<TDBSchedulerOption>;

KV_ENUM(TDBUserLevel, quint8, dbulReadOnly, dbulStudio, dbulDJ, dbulVTDJ, dbulFolderManager, dbulManager, dbulAdmin)
using TDBUserLevels = TSet<TDBUserLevel>;

// 37 values: too many for a set.
KV_ENUM(TDBTemplateAssignmentCondition, quint8, tacDefault, tacSeason1, tacSeason2, tacSeason3, tacSeason4, tacSeason5,
        tacSeason6, tacSeason7, tacSeason8, tacEvenWeekNumber, tacOddWeekNumber, tacWeekday1, tacWeekday2, tacWeekday3,
        tacWeekday4, tacWeekday5, tacWeek1of2, tacWeek2of2, tacWeek1of3, tacWeek2of3, tacWeek3of3, tacWeek1of4,
        tacWeek2of4, tacWeek3of4, tacWeek4of4, tacWeek1of5, tacWeek2of5, tacWeek3of5, tacWeek4of5, tacWeek5of5,
        tacWeek1of6, tacWeek2of6, tacWeek3of6, tacWeek4of6, tacWeek5of6, tacWeek6of6, tacSpecial)

KV_ENUM(TDBGeneralPermission, quint8, gpDownloadFiles, gpDeleteFiles)
using TDBGeneralPermissions = TSet<TDBGeneralPermission>;

KV_ENUM(TDBLibraryPermission, quint8, lpAddItems, lpEditItems, lpDeleteItems, lpMoveItems, lpAddFolders, lpEditFolders,
        lpDeleteFolders, lpMoveFolders)
using TDBLibraryPermissions = TSet<TDBLibraryPermission>;

KV_ENUM(TDBSelectionMode, quint8, smSmart, smRandom, smRotation, smAdvancedRotation)
using TDBSelectionModes = TSet<TDBSelectionMode>;

KV_ENUM(TDBAdvancedRotationSortOrder, quint8, soID, soExternalID, soTitle, soFilename, soFilenameWithoutPath, soLastUse,
        soAttribute)
using TDBAdvancedRotationSortOrders = TSet<TDBAdvancedRotationSortOrder>;

KV_ENUM(TDBCapability, quint8, dbcEditStations, dbcEditStorages, dbcEditSubplaylists, dbcEditFolders, dbcFolderConfig,
        dbcAssignFolders, dbcMultiFolders, dbcMiniScheduler, dbcAdScheduler, dbcEditItems, dbcCreateItems,
        dbcEditPlaylist, dbcPlaylistAttributes, dbcAdvancedSearch, dbcReturnIDs)
using TDBCapabilities = TSet<TDBCapability>;


KV_ENUM(TDBFTSMode, quint8, ftsmFast, ftsmFull, ftsmSQLNative)
using TDBFTSModes = TSet<TDBFTSMode>;

KV_ENUM(TDBTemplateOption, quint8, toAutoFloat, toAutoMix)
using TDBTemplateOptions = TSet<TDBTemplateOption>;

KV_ENUM(TDBMusicSource, quint8, msInternal, msExternal, msHybrid)
using TDBMusicTemplateKinds = TSet<TDBMusicSource>;

KV_ENUM(TDBMusicBlockMode, quint8, mbmRandom, mbmExact, mbmExactRepeat, mbmOrderRandom, mbmOrderRandomRepeat)
using TDBMusicTemplateModes = TSet<TDBMusicBlockMode>;

KV_ENUM(TDBTemplateKind, quint8, tkHour, tkMusic, tkTransitions)
using TDBTemplateKinds = TSet<TDBTemplateKind>;

KV_ENUM(TDBTemplateAssignmentConditionGroup, quint8, tacgDefault, tacgSeasons, tacgCalendarWeeks, tacgWeekdays,
        tacgWeekCycle2, tacgWeekCycle3, tacgWeekCycle4, tacgWeekCycle5, tacgWeekCycle6, tacgSpecial)

KV_ENUM(TDBSQLServerType, quint8, stPG, stOldPG, stMSSQL, stMySQL, stOldMySQL, stSQLite)

inline bool IsPostgreSQL(TDBSQLServerType iType)
{
    return iType == stPG || iType == stOldPG;
}

inline bool IsMySQL(TDBSQLServerType iType)
{
    return iType == stMySQL || iType == stOldMySQL;
}
using TDBSQLServerTypes = TSet<TDBSQLServerType>;

KV_ENUM(TDBTemplateItemOption, quint8, tioContainerIfMany, tioContainerAlways, tioPreventFloat, tioResetTiming,
        tioIgnoreErrors, tioExpandLogVariables, tioAutoDST)
using TDBTemplateItemOptions = TSet<TDBTemplateItemOption>;

KV_ENUM(TDBOverwritePolicy, quint8, opRename, opReplace, opReplaceMetadata, opSkip)
using TDBOverwritePolicies = TSet<TDBOverwritePolicy>;

// Not stored as text.
KV_ENUM(TDBAuthenticationMethod, quint8, amCredentials, amToken)

KV_ENUM(TDBAccessCachedConfigPart, quint8, ccpConfig, ccpStations, ccpAutoMixRules, ccpStorages, ccpStandardAttributes,
        ccpPlaylistStandardAttributes, ccpSubPlaylists, ccpStationConfig, ccpFolders, ccpFolderConfig)
using TDBAccessCachedConfigParts = TSet<TDBAccessCachedConfigPart>;

KV_ENUM(TDBTemplateItemDurationType, quint8, tidtOffset, tidtDuration, tidtUnderrun)

KV_ENUM(TDBTemplateItemStatusFlag, quint8, tisfFixedStart, tisfInfinite, tisfOverflow)
using TDBTemplateItemStatusFlags = TSet<TDBTemplateItemStatusFlag>;

KV_ENUM(TDBTemplateItemCapability, quint8, ticTiming, ticOpenerCloser)
using TDBTemplateItemCapabilities = TSet<TDBTemplateItemCapability>;

KV_ENUM(TDBMusicBlockConfigItemMode, quint8, imFolder, imSpecificItem)

KV_ENUM(TDBPlaylistImporterCapability, quint8, picMultiFile)
using TDBPlaylistImporterCapabilities = TSet<TDBPlaylistImporterCapability>;

KV_ENUM(TDBBlockType, quint8, btInternal, btExternal)

inline constexpr int MAX_DB_PLAYLIST_BLOCK = 16;
inline constexpr int MAX_DB_AD_BLOCK = 128;
inline constexpr int MAX_SOFT_ATTRIBUTE_WEIGHT = 100;
inline constexpr int MAX_DB_SEASON = 8;
inline const QString DB_ADMIN_USER = QStringLiteral("admin");
inline const QString DB_ADMIN_PASSWORD_CONFIGKEY = QStringLiteral("adminpassword");
inline constexpr int DBSchemaVersion = 25;
inline constexpr int MinDBSchemaVersion = 24;
inline constexpr int MinDBSchemaVersion_Auth = 25;
inline constexpr int DBAPIVersion = 1;
inline constexpr int MinDBAPIVersion = 1;
// 2017-01-02, a Monday: week cycles count from it.
inline constexpr int DBDefaultWeekRef = 42737;
inline constexpr quint32 cdDBStation = 1;
inline constexpr quint32 cdDBStorages = 2;
inline const QString ccDB = QStringLiteral("KestrovaDB");
inline const QString DB_SMARTFOLDER_CONFIG_KEY = QStringLiteral("SmartFolderConfig");
inline const QString DB_FOLDERATTRIBUTES_CONFIG_KEY = QStringLiteral("StandardAttributes");
inline constexpr int DefaultArtistSeparation = 2;
inline constexpr int DefaultArtistSeparationPenalty = 1;
inline constexpr int DefaultTitleSeparation = 3;
inline constexpr int DefaultTitleSeparationPenalty = 1;
inline constexpr int DefaultTrackSeparation = 3;
inline constexpr int DefaultTrackSeparationPenalty = 2;
inline constexpr int DefaultMaxPenalty = 0;
inline constexpr int DefaultVariance = 50;
inline constexpr int DefaultAdBlockCount = 4;
inline const QString DefaultOpenerAttribute = QStringLiteral("$OPENER");
inline const QString DefaultCloserAttribute = QStringLiteral("$CLOSER");
inline constexpr int DB_MAX_SUBPLAYLIST = 64;
// The engines reached over the network, and those whose own full-text
// search the library uses (PostgreSQL's; the older PostgreSQL servers
// search the way the other engines do).
inline const TDBSQLServerTypes NetworkSQLServerTypes{stPG, stOldPG, stMSSQL, stMySQL, stOldMySQL};
inline const TDBSQLServerTypes FTSSQLServerTypes{stPG};
inline const TDBSchedulerOptions DefaultDBSchedulerOptions{};
inline const TDBGeneralPermissions AllDBGeneralPermissions{gpDownloadFiles, gpDeleteFiles};
inline const TDBAccessCachedConfigParts AllDBCacheConfigParts{
    ccpConfig,        ccpStations,    ccpAutoMixRules,  ccpStorages, ccpStandardAttributes, ccpPlaylistStandardAttributes,
    ccpSubPlaylists, ccpStationConfig, ccpFolders, ccpFolderConfig};

// How a connection logs in.
struct TDBAuthData
{
    TDBAuthenticationMethod Method = amCredentials;
    QString User;
    // Never logged or shown.
    QString Password;
    QString Token;

    static TDBAuthData NewCredentials(const QString& iUser, const QString& iPassword);
    static TDBAuthData NewToken(const QString& iToken);
};

struct TDBStationInfo
{
    QString ID;
    QString Name;
};
using TDBStationInfoArray = QVector<TDBStationInfo>;

struct TDBStorageInfo
{
    QString ID;
    QString Name;
    QString Description;
    // Where the files are reached from this computer; a local path ends with
    // a path delimiter.
    QString Location;
    QString BackupLocation;
    QString CacheLocation;
};
using TDBStorageInfoArray = QVector<TDBStorageInfo>;

struct TDBSubPlaylistInfo
{
    QString Name;
    // Seconds.
    double TargetDuration = 0;
};
using TDBSubPlaylistInfoArray = QVector<TDBSubPlaylistInfo>;

struct TDBFolderInfo
{
    QString ID;
    QString Parent;
    QString Name;
    bool IsSmartFolder = false;
    qint32 SubfolderCount = 0;
};
using TDBFolderInfoArray = QVector<TDBFolderInfo>;

// One file handled by storage synchronisation.
struct TDBSyncItem
{
    // Empty until known.
    QString ID;
    // Relative to the storage location, with backslashes.
    QString Filename;
    // Empty, or why adding the file failed.
    QString ErrorMessage;
};
using TDBSyncItemArray = QVector<TDBSyncItem>;

struct TDBSyncSettings
{
    QString Folder;
    bool PreserveFolderStructure = false;
    // pitUnknown keeps the type the file import finds.
    TPlaylistItemType ItemType = pitUnknown;
    TFileImportTasks ImportTasks;
};

using TDBSyncItemCallback = std::function<void(TDBSyncItem&)>;

// Only the date parts are meaningful; callers pass whole days.
struct TDBSeasonPeriod
{
    TDateTime FirstDay;
    TDateTime LastDay;
    bool Yearly = false;

    // "FirstDay", "LastDay" ("yyyy-mm-dd", empty for 0) and "Yearly".
    TRef<IPersistentObject> GetConfig() const;
    // Replaces the whole record; an empty date reads as 0, another text
    // that is no date raises EConvertError.
    void SetConfig(const IPersistentObject& iConfig);
    bool ContainsDate(TDateTime iDate) const;
};

struct TDBSeasonConfig
{
    QString Name;
    QVector<TDBSeasonPeriod> Periods;

    // "Name" and "Periods", an array of the periods' objects.
    TRef<IPersistentObject> GetConfig() const;
    void SetConfig(const IPersistentObject& iConfig);
    // Any period, in order; no periods contain no day.
    bool ContainsDate(TDateTime iDate) const;
};

// Seasons 1 to MAX_DB_SEASON at indexes 0 to 7.
using TDBSeasonConfigArray = std::array<TDBSeasonConfig, MAX_DB_SEASON>;
