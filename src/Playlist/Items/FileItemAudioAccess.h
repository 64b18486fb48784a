#pragma once

// The rules a file item follows to reach its audio: when the local cache
// copy stands in for the file, how long to wait for file data that is still
// downloading, and which regional variant of a file a region plays.

#include "Foundation/Interface.h"

#include <QString>
#include <QStringList>

#include <functional>

class IFileData;

// The cache when it exists and matches the file (same modification time
// and size, or the file cannot be read), or when either name is a database
// server, in-memory or empty name; the file otherwise.
QString ChooseEffectiveFilename(const QString& iFilename, const QString& iCacheFilename);

// Polls iData every 10 ms until it is complete. Raises EMessage when
// iTimeoutMs (0 or less: no wait at all) pass first or iCancelled answers
// true; the message names iFilename.
void WaitForCompleteFileData(IFileData* iData, const QString& iFilename, int iTimeoutMs,
                             const std::function<bool()>& iCancelled);

// The names base + "_REGION_" + designation + extension to try for
// iRegion, in order: the number, with two and with three digits, then the
// region's code (trimmed), each once. The base is the name without its
// extension, cut before its first "_REGION_" (letter case ignored).
QStringList RegionalCandidates(const QString& iFilename, int iRegion, const QString& iRegionCode);
// The file name part contains "_REGION_" (letter case ignored).
bool IsRegionalFilename(const QString& iFilename);
