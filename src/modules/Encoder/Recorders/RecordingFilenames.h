#pragma once

// The file names recorders make from their patterns: each "/"-separated
// part of the pattern is expanded on its own (date, time and the other
// placeholders), and what an expansion puts in cannot reach the file
// system as a path: separators and control characters become "_", a part
// that expands to "." or ".." is dropped. The pattern's own separators
// (and a leading one) stay.

#include "Classes/Instance/ExpandVariables.h"

#include <QString>

class IInstanceData;

// One path part as a file name can carry it ("" for "." and "..").
QString SafeFilenamePart(const QString& iText);
QString ExpandRecordingFilename(IInstanceData* iInstance, const TExpandVariablesContext& iContext,
                                const QString& iPattern);
