/*
 * Declares two byte-sized enums and a set type over each, so one value can hold several options or
 * columns. Since a column's ordinal is its index, moving or inserting an entry renumbers the
 * columns after it.
 */
#pragma once

// The options and columns of the text-mode playlist grid.

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Set.h"

#include <QtGlobal>

KV_ENUM(TTextPlaylistTreeViewOption, quint8, poDragSource, poDragDestination, poSorting, poEditItem,
        poEditItemOnDblClick, poUnderruns, poExpandContainers, poItemColorsBackground, poItemColorsFont,
        poShowTotalDuration, poShowDisplayDuration, poMarkEmptyContainers)
using TTextPlaylistTreeViewOptions = TSet<TTextPlaylistTreeViewOption>;

// Column index = ordinal.
KV_ENUM(TTextPlaylistTreeViewColumn, quint8, colNumber, colTime, colID, colExternalID, colTitle, colArtist, colDuration,
        colFilename)
using TTextPlaylistTreeViewColumns = TSet<TTextPlaylistTreeViewColumn>;
