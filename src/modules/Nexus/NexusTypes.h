#pragma once

// The Nexus music scheduler link: which station a request is for, the item
// fields it fills, where metadata comes from, and its options.

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Set.h"

#include <QtGlobal>

KV_ENUM(TNexusFixedField, quint8, nffArtist, nffArtistKeywords, nffTitle, nffTitleKeywords, nffDuration, nffFilename,
        nffComment, nffEndType, nffItemType, nffMetadata, nffIconFilename, nffID, nffCategory, nffNonMusic,
        nffRegionalized, nffRamp1Seconds, nffRamp2Seconds, nffRamp3Seconds, nffRamp1MMSS, nffRamp2MMSS, nffRamp3MMSS,
        nffColorKey)
using TNexusFixedFields = TSet<TNexusFixedField>;

KV_ENUM(TNexusStationType, quint8, nstDefault, nstMaster)
using TNexusStationTypes = TSet<TNexusStationType>;

KV_ENUM(TNexusMetadataSource, quint8, nmsMusicMaster, nmsMusicMasterReadOnly, nmsDatabaseInternalID,
        nmsDatabaseExternalID)
using TNexusMetadataSources = TSet<TNexusMetadataSource>;

KV_ENUM(TNexusOption, quint8, noReconciliation, noDisableFieldUpdate)
using TNexusOptions = TSet<TNexusOption>;
