#pragma once

// The small value types of playlist items: the kind of an item's content,
// what an item can do, its measured levels and the purpose an item's audio
// is opened for. Keys ("Music") are how the values are stored.

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Set.h"

#include <QtGlobal>

KV_ENUM(TPlaylistItemType, quint8, pitUnknown, pitMusic, pitVoice, pitNews, pitWeather, pitTraffic, pitAdvertising,
        pitPackage, pitJingle, pitSound, pitTrailer, pitPromo, pitSponsorship, pitSweeper, pitDrop, pitStationID,
        pitBed, pitInstrumental, pitShow, pitStream, pitContainer, pitPlaylist, pitCommand, pitCartwallPage, pitBreak,
        pitDummy, pitSilence, pitError, pitOther, pitCustom1, pitCustom2, pitCustom3)

using TPlaylistItemTypes = TSet<TPlaylistItemType>;

inline constexpr int cPlaylistItemTypeCount = pitCustom3 + 1;

KV_ENUM(TPlaylistItemCapability, quint8, picPlayable, picCueable, picEditDuration, picAutoCue)

using TPlaylistItemCapabilities = TSet<TPlaylistItemCapability>;

// Sample peak (dBFS), true peak (dBTP) and integrated loudness (LUFS).
KV_ENUM(TLevelType, quint8, ltPeak, ltTruePeak, ltLoudness)

// A level that has not been measured.
inline constexpr double cUnknownLevel = -1000.0;

KV_ENUM(TNormalizationMethod, quint8, nmPeak, nmTruePeak, nmR128)

KV_ENUM(TAudioPurpose, quint8, apOnAir, apPFL, apVT, apMixdown, apAnalyze, apImport, apExport, apUpdateDynamicContent,
        apOther)
