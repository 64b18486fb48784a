#pragma once

// The small value types of playlist items: the kind of an item's content,
// its timing mode and options, what an item can do, its measured levels, the
// purpose an item's audio is opened for, the data groups a save can leave out
// and the change bits an item announces. Keys ("Music") are how the values
// are stored.

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Set.h"

#include <QString>
#include <QtGlobal>

KV_ENUM(TPlaylistItemType, quint8, pitUnknown, pitMusic, pitVoice, pitNews, pitWeather, pitTraffic, pitAdvertising,
        pitPackage, pitJingle, pitSound, pitTrailer, pitPromo, pitSponsorship, pitSweeper, pitDrop, pitStationID,
        pitBed, pitInstrumental, pitShow, pitStream, pitContainer, pitPlaylist, pitCommand, pitCartwallPage, pitBreak,
        pitDummy, pitSilence, pitError, pitOther, pitCustom1, pitCustom2, pitCustom3)

using TPlaylistItemTypes = TSet<TPlaylistItemType>;

inline constexpr int cPlaylistItemTypeCount = pitCustom3 + 1;

// An item-type set as one text: "All" for every type, "-" for none, else
// the type keys joined by ",". Reading, empty text is every type and unknown
// keys are skipped.
TPlaylistItemTypes PlaylistItemTypesFromText(const QString& iText);
QString PlaylistItemTypesToText(TPlaylistItemTypes iValue);

// The group an item class belongs to in menus and views.
KV_ENUM(TPlaylistItemCategory, quint8, picFile, picStream, picBreak, picCommand, picContainer, picDummy, picOther)

// How an item's start time is found: timHard and timSoft start it at its
// fixed time, timExcluded leaves it out of backtiming.
KV_ENUM(TTiming, quint8, timNormal, timHard, timSoft, timBacktimed, timFixed, timExcluded)

KV_ENUM(TPlaylistItemOption, quint8, pioNoLogging, pioSkipInAutomation, pioFadeOutAll, pioNoFadeOut,
        pioNoFadeOutAfterStartNext, pioNoOverlap, pioAdjustTime, pioFadeOnStop, pioLinked, pioDontMoveToHistory,
        pioHourlyFixTime, pioNoPrebuffering, pioNoFileManager, pioVBR, pioExpandVariables, pioDontUpdateDuration,
        pioErrorCheckIgnore, pioErrorCheckError, pioFailsafeContainerPlayback, pioPreventFloat, pioAutoAutoCue,
        pioAutoNormalize, pioDynamicContent, pioAutoReload)

using TPlaylistItemOptions = TSet<TPlaylistItemOption>;

KV_ENUM(TPlaylistItemCapability, quint8, picPlayable, picCueable, picEditDuration, picAutoCue)

using TPlaylistItemCapabilities = TSet<TPlaylistItemCapability>;

// Sample peak (dBFS), true peak (dBTP) and integrated loudness (LUFS).
KV_ENUM(TLevelType, quint8, ltPeak, ltTruePeak, ltLoudness)

// A level that has not been measured.
inline constexpr double cUnknownLevel = -1000.0;

KV_ENUM(TNormalizationMethod, quint8, nmPeak, nmTruePeak, nmR128)

using TNormalizationMethods = TSet<TNormalizationMethod>;

KV_ENUM(TAudioPurpose, quint8, apOnAir, apPFL, apVT, apMixdown, apAnalyze, apImport, apExport, apUpdateDynamicContent,
        apOther)

// Data groups of an item. A filter handed to a save, a hash or a comparison
// is a mask of the groups to leave out; fields of no group are always written.
inline constexpr quint32 pidArtist = 0x1;
inline constexpr quint32 pidTitle = 0x2;
inline constexpr quint32 pidDuration = 0x4;
inline constexpr quint32 pidItemType = 0x8;
inline constexpr quint32 pidFilename = 0x10;
inline constexpr quint32 pidAttributes = 0x20;
inline constexpr quint32 pidInlineData = 0x40;
inline constexpr quint32 pidDatabaseLink = 0x80;
inline constexpr quint32 pidComment = 0x100;
inline constexpr quint32 pidCueData = 0x200;
inline constexpr quint32 pidCueMarkers = 0x400;
inline constexpr quint32 pidFadeDuration = 0x800;
inline constexpr quint32 pidAmplification = 0x1000;
inline constexpr quint32 pidEndType = 0x2000;
inline constexpr quint32 pidColor = 0x4000;
inline constexpr quint32 pidIcon = 0x8000;
inline constexpr quint32 pidPitch = 0x10000;
inline constexpr quint32 pidTempo = 0x20000;
inline constexpr quint32 pidExternalID = 0x40000;
inline constexpr quint32 pidTiming = 0x80000;
inline constexpr quint32 pidCustomizationFlag = 0x100000;
inline constexpr quint32 pidContainerContent = 0x200000;
inline constexpr quint32 pidMetadata = 0x400000;
inline constexpr quint32 pidLevels = 0x800000;
inline constexpr quint32 pidURL = 0x1000000;
inline constexpr quint32 pidOptions = 0x2000000;
inline constexpr quint32 pidSnapshot = 0x4000000;
inline constexpr quint32 pidOther = 0x80000000;

// Change bits of an item, Data[0] of its change message. cdOwner and
// cdForceUpdate (Classes/UpdateObject.h) keep their generic meaning.
inline constexpr quint32 cdPIDuration = 0x1;
inline constexpr quint32 cdPIPositionValue = 0x2;
inline constexpr quint32 cdPIPositionAlternatives = 0x4;
inline constexpr quint32 cdPIItemData = 0x8;
inline constexpr quint32 cdPIStartTimes = 0x10;
inline constexpr quint32 cdPIUnknown = 0x20;
inline constexpr quint32 cdPIBacktimingStatus = 0x40;
inline constexpr quint32 cdPITempo = 0x80;
inline constexpr quint32 cdPIPitch = 0x100;
inline constexpr quint32 cdPILinked = 0x200;
inline constexpr quint32 cdPIComment = 0x400;
inline constexpr quint32 cdPIHistoryFlag = 0x800;
inline constexpr quint32 cdPIColor = 0x1000;
inline constexpr quint32 cdPIContent = 0x2000;
inline constexpr quint32 cdPICueData = 0x4000;
inline constexpr quint32 cdPIMetadata = 0x8000;
inline constexpr quint32 cdPIIcon = 0x10000;
inline constexpr quint32 cdPIVolumeEnvelope = 0x20000;
inline constexpr quint32 cdPIItemType = 0x40000;
inline constexpr quint32 cdPIOther = 0x80000;
