#pragma once

// The settings values of container items: the roles of a news container's
// parts, how a region container fills the time its region lacks, and the
// order in which an automatic file container takes its files.

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Set.h"

#include <QtGlobal>

KV_ENUM(TNewsContainerItemRole, quint8, ncirOpener, ncirMusicBed, ncirBumper, ncirContainerContentBumper, ncirCloser)
using TNewsContainerItemRoles = TSet<TNewsContainerItemRole>;

KV_ENUM(TAutoFillMethod, quint8, afmNone, afmSilence, afmFillerFadeOut, afmFillerFadeIn)
using TAutoFillMethods = TSet<TAutoFillMethod>;

KV_ENUM(TFileSortKey, quint8, skName, skDate)
using TFileSortKeys = TSet<TFileSortKey>;

KV_ENUM(TFileSortOrder, quint8, soAscending, soDescending)
using TFileSortOrders = TSet<TFileSortOrder>;
