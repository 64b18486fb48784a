#pragma once

// The enumeration tables the program needs before its body runs: attaches
// the prefix and captions of every shared enumeration, whichever library
// declares it, and builds its tables (Foundation/EnumHelpers.h). A library's
// own further enumerations are registered by its Register...Enumerations,
// which builds these first.

// Once per process; later calls return at once. Raises EListError, and the
// start stops, when two values of one enumeration have the same key.
void BuildEnumerationTables();
