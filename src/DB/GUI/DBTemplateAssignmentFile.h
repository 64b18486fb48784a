#pragma once

// The template assignment file: the cells of one condition of one
// sub-playlist's assignment, exported and imported by the template
// administration window. It names no condition and no sub-playlist; it is
// read into whichever the window shows.

#include "DB/DBTools.h"

#include <QByteArray>

// The largest assignment file read.
inline constexpr qint64 cMaxAssignmentFileSize = 4 * 1024 * 1024;
// Root "TemplateAssignments", one "TemplateAssignment" (Day, Hour,
// Template) per non-empty cell of the condition, indented UTF-8.
QByteArray SaveAssignmentFile(const TDBTemplateAssignmentArray& iArray, TDBTemplateAssignmentCondition iCondition);
// Replaces the condition's cells with the file's entries of days 1..7 and
// hours 0..23; only as many entries as the condition has cells are taken.
// False (and nothing changed) for a file that is not XML or has another root.
bool LoadAssignmentFile(const QByteArray& iBytes, TDBTemplateAssignmentArray& ioArray,
                        TDBTemplateAssignmentCondition iCondition);

