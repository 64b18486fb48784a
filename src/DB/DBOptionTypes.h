#pragma once

// The options of a library database connection, as the connection's
// settings store them. dboAllowScripts lets the playlist generator run the
// post-processing scripts of hour templates; a connection through a
// database server starts without it.

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Set.h"

#include <QtGlobal>

KV_ENUM(TDBOption, quint8, dboManagementLogin, dboAutoImporterLogin, dboLoginDefaultCredentials,
        dboDatabaseButtonInPlayoutWindow, dboTemplatesMenu, dboStationsAlphaSort, dboUseExternalIDs,
        dboDisableInternalLogging, dboDisableLoggingOffAir, dboImportVoiceTracks, dboImportVoiceTracksPlayout,
        dboUpdateAdvertisingRefuseOnError, dboUpdateAdvertisingDefault, dboPersistentSQLConnection,
        dboCompatibilityMode, dboAllowScripts)
using TDBOptions = TSet<TDBOption>;
