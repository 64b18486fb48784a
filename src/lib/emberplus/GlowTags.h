/*
 * Numbers the Glow application tags from 0 to 20 without gaps or repeats, one per type. The values
 * belong to the wire format, so changing one would make this side and its peers disagree about
 * which type an element has. Being constexpr, they can serve as case labels and template
 * arguments.
 */
#pragma once

// The application tags of the Glow types.

#include <QtGlobal>

namespace GlowTag {
inline constexpr quint32 cRoot = 0;
inline constexpr quint32 cParameter = 1;
inline constexpr quint32 cCommand = 2;
inline constexpr quint32 cNode = 3;
inline constexpr quint32 cElementCollection = 4;
inline constexpr quint32 cStreamEntry = 5;
inline constexpr quint32 cStreamCollection = 6;
inline constexpr quint32 cStringIntegerPair = 7;
inline constexpr quint32 cStringIntegerCollection = 8;
inline constexpr quint32 cQualifiedParameter = 9;
inline constexpr quint32 cQualifiedNode = 10;
inline constexpr quint32 cRootElementCollection = 11;
inline constexpr quint32 cStreamDescription = 12;
inline constexpr quint32 cMatrix = 13;
inline constexpr quint32 cTarget = 14;
inline constexpr quint32 cSource = 15;
inline constexpr quint32 cConnection = 16;
inline constexpr quint32 cQualifiedMatrix = 17;
inline constexpr quint32 cLabel = 18;
inline constexpr quint32 cFunction = 19;
inline constexpr quint32 cQualifiedFunction = 20;
} // namespace GlowTag
