#pragma once

// The options of the mix editor tool window.

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Set.h"

#include <QtGlobal>

KV_ENUM(TMixEditorToolWindowOption, quint8, metwoFollowSelection, metwoAutoZoom)
using TMixEditorToolWindowOptions = TSet<TMixEditorToolWindowOption>;
