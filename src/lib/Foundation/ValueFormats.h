#pragma once

// Small value formats shared by configuration, items and remotes: sets of
// the numbers 0..255 as text ("1-5, 7"), byte maps and weekly hour grids.
// Pure functions, safe on any thread.

#include <QString>
#include <QtGlobal>

#include <array>
#include <bitset>

// A set of the numbers 0..255 (regions, channels).
using TSetOfByte = std::bitset<256>;

// Entry k is the value input k maps to.
using TByteMap = std::array<quint8, 256>;

// Seven days of 24 hours, day-major: Grid[day][hour].
using THourGrid = std::array<std::array<bool, 24>, 7>;
inline constexpr int cHourGridCells = 7 * 24;

// Members in ascending order, separated by ", "; a run of two or more
// consecutive members is written "first-last" ("1-3, 5"); empty for no member.
QString ByteSetToStr(const TSetOfByte& iSet);
// Each part between commas that is a number ("7") adds it, one that is a
// range ("1-5") adds first to last when first < last and both are below
// 256 (other numbers and ranges add nothing); any other part empties what
// the parts before it added ("0, x" is empty, "x, 3" is 3). The result is
// limited to iAllowed.
TSetOfByte StrToByteSet(const QString& iText, const TSetOfByte& iAllowed);
// The smallest and largest member. Raise EContainerIsEmpty "Set is empty".
quint8 FirstInByteSet(const TSetOfByte& iSet);
quint8 LastInByteSet(const TSetOfByte& iSet);
// The smallest member >= iFrom, 0 when there is none. Raises
// EContainerIsEmpty "Set is empty" for an empty set.
quint8 NextInByteSet(const TSetOfByte& iSet, int iFrom);
int ByteSetCount(const TSetOfByte& iSet);

// Empty text gives the identity map. Otherwise every entry starts at 0; an
// integer sets entry 0 to its low byte; any other text is split at commas
// and the i-th part (i from 1, at most 255 parts) sets entry i to its number
// clamped to 0..255 (0 when it is no number).
TByteMap ParseByteMap(const QString& iText);

// 168 characters "0"/"1", day-major; empty when every cell equals iDefault.
QString HourGridToString(const THourGrid& iGrid, bool iDefault);
// Every cell starts at iDefault; character i (of the first 168) sets cell i
// to true for "1", else to false.
THourGrid StringToHourGrid(const QString& iText, bool iDefault);
