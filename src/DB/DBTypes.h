#pragma once

// The vocabulary every part of the database layer shares: capabilities,
// user levels and permissions, server types, options, and the kinds, modes
// and conditions of templates and the scheduler. Keys, as stored, are the
// names less their prefixes ("Admin", "ExactRepeat").

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Set.h"

#include <QtGlobal>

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

KV_ENUM(TDBOption, quint8, dboManagementLogin, dboAutoImporterLogin, dboLoginDefaultCredentials,
        dboDatabaseButtonInPlayoutWindow, dboTemplatesMenu, dboStationsAlphaSort, dboUseExternalIDs,
        dboDisableInternalLogging, dboDisableLoggingOffAir, dboImportVoiceTracks, dboImportVoiceTracksPlayout,
        dboUpdateAdvertisingRefuseOnError, dboUpdateAdvertisingDefault, dboPersistentSQLConnection,
        dboCompatibilityMode)
using TDBOptions = TSet<TDBOption>;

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
using TDBSQLServerTypes = TSet<TDBSQLServerType>;

KV_ENUM(TDBTemplateItemOption, quint8, tioContainerIfMany, tioContainerAlways, tioPreventFloat, tioResetTiming,
        tioIgnoreErrors, tioExpandLogVariables, tioAutoDST)
using TDBTemplateItemOptions = TSet<TDBTemplateItemOption>;

KV_ENUM(TDBOverwritePolicy, quint8, opRename, opReplace, opReplaceMetadata, opSkip)
using TDBOverwritePolicies = TSet<TDBOverwritePolicy>;
