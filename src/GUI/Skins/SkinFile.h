#pragma once

// The reader of the skin file ("skin.ini"): "[name]" opens a section (name
// with case, trimmed); "name=value" lines belong to it; ";" comments, blank
// lines and lines before the first header are skipped. A repeated section
// name replaces the earlier block.

#include "Classes/Config/ConfigValuesIntf.h"
#include "Foundation/Interface.h"

#include <QHash>
#include <QString>
#include <QStringList>

// A skin file larger than this is not read (the built-in skin applies).
inline constexpr qint64 cMaxSkinFileSize = 4 * 1024 * 1024;

// The sections of the skin file's lines.
QHash<QString, TRef<IConfigValues>> ParseSkinSections(const QStringList& iLines);

// The sections of the skin file; none when it is missing, not a file or
// larger than cMaxSkinFileSize. Raises Exception when it cannot be read.
QHash<QString, TRef<IConfigValues>> ReadSkinSections(const QString& iFilename);
