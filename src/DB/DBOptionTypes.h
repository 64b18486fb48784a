#pragma once

// The options of a library database connection, as the connection's
// settings store them.

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Set.h"

#include <QtGlobal>

KV_ENUM(TDBOption, quint8, dboManagementLogin, dboAutoImporterLogin, dboLoginDefaultCredentials,
        dboDatabaseButtonInPlayoutWindow, dboTemplatesMenu, dboStationsAlphaSort, dboUseExternalIDs,
        dboDisableInternalLogging, dboDisableLoggingOffAir, dboImportVoiceTracks, dboImportVoiceTracksPlayout,
        dboUpdateAdvertisingRefuseOnError, dboUpdateAdvertisingDefault, dboPersistentSQLConnection,
        dboCompatibilityMode)
using TDBOptions = TSet<TDBOption>;
