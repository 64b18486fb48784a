#pragma once

// The buttons of the cartwall window's toolbar.

#include "Foundation/EnumTypeInfo.h"

#include <QtGlobal>

KV_ENUM(TCartwallToolbarButtons, quint8, ctbMenu, ctbFavorites, ctbNewPage, ctbOpenPage, ctbSavePage, ctbClosePage,
        ctbDesignMode, ctbColor, ctbWaveform, ctbOnAir, ctbPFL, ctbNext)
