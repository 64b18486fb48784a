#pragma once

// The audio quality a database client asks the database server for, and
// which quality a client asks for when it opens a file for each purpose.

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/PlaylistItemTypes.h"
#include "Foundation/Set.h"

#include <QtGlobal>

#include <array>

// The second value is named apHigh; its key is still "High", since a key
// drops as many letters as the prefix has.
KV_ENUM(TAudioQuality, quint8, aqDefault, apHigh, aqMedium, aqLow)
using TAudioQualities = TSet<TAudioQuality>;
// In value order.
inline constexpr std::array<TAudioQuality, 4> cAudioQualities{aqDefault, apHigh, aqMedium, aqLow};

inline constexpr int cAudioPurposeCount = int(apOther) + 1;

// One quality per purpose; every purpose starts at aqDefault.
struct TAudioQualityMapping
{
    std::array<TAudioQuality, cAudioPurposeCount> Qualities{};

    TAudioQuality operator[](TAudioPurpose iPurpose) const { return Qualities[size_t(iPurpose)]; }
    TAudioQuality& operator[](TAudioPurpose iPurpose) { return Qualities[size_t(iPurpose)]; }
    bool operator==(const TAudioQualityMapping&) const = default;
};
