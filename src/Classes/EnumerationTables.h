#pragma once

// The enumeration tables the program needs before its body runs: attaches
// each enumeration's prefix and captions and builds its tables
// (Foundation/EnumHelpers.h). Enumerations of later subsystems register the
// same way, one RegisterEnum line each, when their units start.

// Once per process; later calls return at once. Raises EListError, and the
// start stops, when two values of one enumeration have the same key.
void BuildEnumerationTables();
