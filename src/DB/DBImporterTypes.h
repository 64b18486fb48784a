#pragma once

// The options of a folder the database importer watches.

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Set.h"

#include <QtGlobal>

KV_ENUM(TDBImporterFolderOption, quint8, ifoEmbeddedPlaylists)
using TDBImporterFolderOptions = TSet<TDBImporterFolderOption>;
