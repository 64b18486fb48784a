#include "scripting/bindings/DBTypesBinding.h"

#include "DB/Auth/DBSimpleAuthManager.h"
#include "DB/BaseDBConnection.h"
#include "DB/DBExceptions.h"
#include "DB/DBTypes.h"
#include "scripting/Engine/ScriptCompiler.h"

namespace {

template <class E>
qint64 MaskOf(TSet<E> iSet)
{
    return qint64(iSet.Mask());
}

template <class T>
std::function<bool(const std::exception&)> IsA()
{
    return [](const std::exception& e) { return dynamic_cast<const T*>(&e) != nullptr; };
}

}  // namespace

const std::vector<TPSImport_DBTypes::TDeclaration>& TPSImport_DBTypes::Declarations()
{
    using enum TPSImport_KestrovaTypes::TKind;
    static const std::vector<TDeclaration> declarations = {
    {kType, "", "TDBCapability", "(dbcEditStations, dbcEditStorages, dbcEditSubplaylists, dbcEditFolders, dbcFolderConfig, dbcAssignFolders, dbcMultiFolders, dbcMiniScheduler, dbcAdScheduler, dbcEditItems, dbcCreateItems, dbcEditPlaylist, dbcPlaylistAttributes, dbcAdvancedSearch, dbcReturnIDs)"},
    {kType, "", "TDBCapabilities", "set of TDBCapability"},
    {kType, "", "TDBPlaylistImporterCapability", "(picMultiFile)"},
    {kType, "", "TDBPlaylistImporterCapabilities", "set of TDBPlaylistImporterCapability"},
    {kType, "", "TDBUserLevel", "(dbulReadOnly, dbulStudio, dbulDJ, dbulVTDJ, dbulFolderManager, dbulManager, dbulAdmin)"},
    {kType, "", "TDBUserLevels", "set of TDBUserLevel"},
    {kType, "", "TDBSQLServerType", "(stPG, stOldPG, stMSSQL, stMySQL, stOldMySQL, stSQLite)"},
    {kType, "", "TDBSQLServerTypes", "set of TDBSQLServerType"},
    {kType, "", "TDBAuthenticationMethod", "(amCredentials, amToken)"},
    {kType, "", "TDBOption", "(dboManagementLogin, dboAutoImporterLogin, dboLoginDefaultCredentials, dboDatabaseButtonInPlayoutWindow, dboTemplatesMenu, dboStationsAlphaSort, dboUseExternalIDs, dboDisableInternalLogging, dboDisableLoggingOffAir, dboImportVoiceTracks, dboImportVoiceTracksPlayout, dboUpdateAdvertisingRefuseOnError, dboUpdateAdvertisingDefault, dboPersistentSQLConnection, dboCompatibilityMode, dboAllowScripts)"},
    {kType, "", "TDBOptions", "set of TDBOption"},
    {kType, "", "TDBFTSMode", "(ftsmFast, ftsmFull, ftsmSQLNative)"},
    {kType, "", "TDBFTSModes", "set of TDBFTSMode"},
    {kType, "", "TDBSchedulerOption", "(dbsoRecursiveOpenerCloser)"},
    {kType, "", "TDBSchedulerOptions", "set of TDBSchedulerOption"},
    {kType, "", "TDBTemplateOption", "(toAutoFloat, toAutoMix)"},
    {kType, "", "TDBTemplateOptions", "set of TDBTemplateOption"},
    {kType, "", "TDBTemplateItemDurationType", "(tidtOffset, tidtDuration, tidtUnderrun)"},
    {kType, "", "TDBTemplateItemStatusFlag", "(tisfFixedStart, tisfInfinite, tisfOverflow)"},
    {kType, "", "TDBTemplateItemStatusFlags", "set of TDBTemplateItemStatusFlag"},
    {kType, "", "TDBTemplateItemCapability", "(ticTiming, ticOpenerCloser)"},
    {kType, "", "TDBTemplateItemCapabilities", "set of TDBTemplateItemCapability"},
    {kType, "", "TDBTemplateItemOption", "(tioContainerIfMany, tioContainerAlways, tioPreventFloat, tioResetTiming, tioIgnoreErrors, tioExpandLogVariables, tioAutoDST)"},
    {kType, "", "TDBTemplateItemOptions", "set of TDBTemplateItemOption"},
    {kType, "", "TDBMusicSource", "(msInternal, msExternal, msHybrid)"},
    {kType, "", "TDBMusicTemplateKinds", "set of TDBMusicSource"},
    {kType, "", "TDBMusicBlockMode", "(mbmRandom, mbmExact, mbmExactRepeat, mbmOrderRandom, mbmOrderRandomRepeat)"},
    {kType, "", "TDBMusicTemplateModes", "set of TDBMusicBlockMode"},
    {kType, "", "TDBBlockType", "(btInternal, btExternal)"},
    {kType, "", "TDBMusicBlockConfigItemMode", "(imFolder, imSpecificItem)"},
    {kType, "", "TDBSelectionMode", "(smSmart, smRandom, smRotation, smAdvancedRotation)"},
    {kType, "", "TDBSelectionModes", "set of TDBSelectionMode"},
    {kType, "", "TDBAdvancedRotationSortOrder", "(soID, soExternalID, soTitle, soFilename, soFilenameWithoutPath, soLastUse, soAttribute)"},
    {kType, "", "TDBAdvancedRotationSortOrders", "set of TDBAdvancedRotationSortOrder"},
    {kType, "", "TDBOverwritePolicy", "(opRename, opReplace, opReplaceMetadata, opSkip)"},
    {kType, "", "TDBOverwritePolicies", "set of TDBOverwritePolicy"},
    {kType, "", "TDBGeneralPermission", "(gpDownloadFiles, gpDeleteFiles)"},
    {kType, "", "TDBGeneralPermissions", "set of TDBGeneralPermission"},
    {kType, "", "TDBLibraryPermission", "(lpAddItems, lpEditItems, lpDeleteItems, lpMoveItems, lpAddFolders, lpEditFolders, lpDeleteFolders, lpMoveFolders)"},
    {kType, "", "TDBLibraryPermissions", "set of TDBLibraryPermission"},
    {kType, "", "TDBTemplateAssignmentCondition", "(tacDefault, tacSeason1, tacSeason2, tacSeason3, tacSeason4, tacSeason5, tacSeason6, tacSeason7, tacSeason8, tacEvenWeekNumber, tacOddWeekNumber, tacWeekday1, tacWeekday2, tacWeekday3, tacWeekday4, tacWeekday5, tacWeek1of2, tacWeek2of2, tacWeek1of3, tacWeek2of3, tacWeek3of3, tacWeek1of4, tacWeek2of4, tacWeek3of4, tacWeek4of4, tacWeek1of5, tacWeek2of5, tacWeek3of5, tacWeek4of5, tacWeek5of5, tacWeek1of6, tacWeek2of6, tacWeek3of6, tacWeek4of6, tacWeek5of6, tacWeek6of6, tacSpecial)"},
    {kType, "", "TDBTemplateAssignmentConditions", "set of TDBTemplateAssignmentCondition"},
    {kType, "", "TDBTemplateAssignmentConditionGroup", "(tacgDefault, tacgSeasons, tacgCalendarWeeks, tacgWeekdays, tacgWeekCycle2, tacgWeekCycle3, tacgWeekCycle4, tacgWeekCycle5, tacgWeekCycle6, tacgSpecial)"},
    {kType, "", "TDBTemplateKind", "(tkHour, tkMusic, tkTransitions)"},
    {kType, "", "TDBTemplateKinds", "set of TDBTemplateKind"},
    {kType, "", "TDBAccessCachedConfigPart", "(ccpConfig, ccpStations, ccpAutoMixRules, ccpStorages, ccpStandardAttributes, ccpPlaylistStandardAttributes, ccpSubPlaylists, ccpStationConfig, ccpFolders, ccpFolderConfig)"},
    {kType, "", "TDBAccessCachedConfigParts", "set of TDBAccessCachedConfigPart"},
    {kType, "", "TDBAuthData", "record Method : TDBAuthenticationMethod; User : string; Password : string; Token : string; end"},
    {kType, "", "TDBSyncItem", "record ID : string; Filename : string; ErrorMessage : string; end"},
    {kType, "", "TDBSyncItemArray", "array of TDBSyncItem"},
    {kType, "", "TDBStationInfo", "record ID : string; Name : string; end"},
    {kType, "", "TDBStationInfoArray", "array of TDBStationInfo"},
    {kType, "", "TDBStorageInfo", "record ID : string; Name : string; Description : string; Location : string; BackupLocation : string; CacheLocation : string; end"},
    {kType, "", "TDBStorageInfoArray", "array of TDBStorageInfo"},
    {kType, "", "TDBSubPlaylistInfo", "record Name : string; TargetDuration : TTimeValue; end"},
    {kType, "", "TDBSubPlaylistInfoArray", "array of TDBSubPlaylistInfo"},
    {kType, "", "TDBFolderInfo", "record ID : string; Parent : string; Name : string; IsSmartFolder : Boolean; SubfolderCount : integer; end"},
    {kType, "", "TDBFolderInfoArray", "array of TDBFolderInfo"},
    };
    return declarations;
}

const std::vector<std::pair<QString, qint64>>& TPSImport_DBTypes::SetConstants()
{
    // From the program's sets, so a member added to one reaches scripts too.
    static const std::vector<std::pair<QString, qint64>> constants = {
        {QStringLiteral("NetworkSQLServerTypes"), MaskOf(NetworkSQLServerTypes)},
        {QStringLiteral("FTSSQLServerTypes"), MaskOf(FTSSQLServerTypes)},
        {QStringLiteral("DefaultDBOptions"), MaskOf(cDefaultDBOptions)},
        {QStringLiteral("DefaultDBSchedulerOptions"), MaskOf(DefaultDBSchedulerOptions)},
        {QStringLiteral("AllDBGeneralPermissions"), MaskOf(AllDBGeneralPermissions)},
        {QStringLiteral("AllDBCacheConfigParts"), MaskOf(AllDBCacheConfigParts)},
    };
    return constants;
}

void TPSImport_DBTypes::CompileImport1(TScriptCompiler& iCompiler)
{
    const auto integer = [&](const char* iName, qint64 iValue) {
        iCompiler.AddConstant(QString::fromLatin1(iName), QStringLiteral("LongInt"), TPSValue::Int(iValue));
    };
    const auto text = [&](const char* iName, const QString& iValue) {
        iCompiler.AddConstant(QString::fromLatin1(iName), QStringLiteral("String"), TPSValue::Str(iValue));
    };
    integer("MAX_DB_PLAYLIST_BLOCK", MAX_DB_PLAYLIST_BLOCK);
    integer("MAX_DB_AD_BLOCK", MAX_DB_AD_BLOCK);
    integer("MAX_SOFT_ATTRIBUTE_WEIGHT", MAX_SOFT_ATTRIBUTE_WEIGHT);
    integer("MAX_DB_SEASON", MAX_DB_SEASON);
    integer("DBSchemaVersion", DBSchemaVersion);
    integer("MinDBSchemaVersion", MinDBSchemaVersion);
    integer("MinDBSchemaVersion_Auth", MinDBSchemaVersion_Auth);
    integer("DBAPIVersion", DBAPIVersion);
    integer("MinDBAPIVersion", MinDBAPIVersion);
    integer("DBDefaultWeekRef", DBDefaultWeekRef);
    integer("cdDBStation", cdDBStation);
    integer("cdDBStorages", cdDBStorages);
    integer("DefaultArtistSeparation", DefaultArtistSeparation);
    integer("DefaultArtistSeparationPenalty", DefaultArtistSeparationPenalty);
    integer("DefaultTitleSeparation", DefaultTitleSeparation);
    integer("DefaultTitleSeparationPenalty", DefaultTitleSeparationPenalty);
    integer("DefaultTrackSeparation", DefaultTrackSeparation);
    integer("DefaultTrackSeparationPenalty", DefaultTrackSeparationPenalty);
    integer("DefaultMaxPenalty", DefaultMaxPenalty);
    integer("DefaultVariance", DefaultVariance);
    integer("DefaultAdBlockCount", DefaultAdBlockCount);
    integer("DB_MAX_SUBPLAYLIST", DB_MAX_SUBPLAYLIST);
    text("DB_ADMIN_USER", DB_ADMIN_USER);
    text("DB_ADMIN_PASSWORD_CONFIGKEY", DB_ADMIN_PASSWORD_CONFIGKEY);
    text("ccDB", ccDB);
    text("DB_SMARTFOLDER_CONFIG_KEY", DB_SMARTFOLDER_CONFIG_KEY);
    text("DB_FOLDERATTRIBUTES_CONFIG_KEY", DB_FOLDERATTRIBUTES_CONFIG_KEY);
    text("DefaultOpenerAttribute", DefaultOpenerAttribute);
    text("DefaultCloserAttribute", DefaultCloserAttribute);
    // The administrator's default password is a setting of the access
    // layer, never a value built into scripts.
    text("DB_ADMIN_PASSWORD", DBDefaultAdminPassword());
    for (const auto& [name, value] : SetConstants())
        iCompiler.AddConstant(name, QStringLiteral("LongInt"), TPSValue::Int(value));
    for (const TDeclaration& d : Declarations())
        iCompiler.AddTypeS(QString::fromLatin1(d.Name), QString::fromLatin1(d.Value));
    const TPSClassType* exception = iCompiler.FindClass(QStringLiteral("EXCEPTION"));
    const std::pair<QString, std::function<bool(const std::exception&)>> exceptions[] = {
        {QStringLiteral("EStorageNotFound"), IsA<EStorageNotFound>()},
        {QStringLiteral("EAccessDenied"), IsA<EAccessDenied>()},
        {QStringLiteral("EInvalidRequest"), IsA<EInvalidRequest>()},
        {QStringLiteral("ERequestError"), IsA<ERequestError>()},
        {QStringLiteral("EFileExists"), IsA<EFileExists>()},
    };
    for (const auto& [name, test] : exceptions) {
        iCompiler.AddClassN(exception, name);
        iCompiler.BindExceptionClass(name, test);
    }
}
