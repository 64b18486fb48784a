#pragma once

// How a back end returns a list of items: full item documents, summaries or
// only the IDs. Keys ("full") drop the prefix "ilf_".

#include "Foundation/EnumTypeInfo.h"

#include <QtGlobal>

KV_ENUM(TDBItemListFormat, quint8, ilf_full, ilf_summary, ilf_ids)
