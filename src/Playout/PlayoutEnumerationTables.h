#pragma once

// Registers the prefixes and captions of the playback and player controls' enumerations
// (Classes/Config/EnumerationTables.h); once per process, after the shared
// tables and those of the libraries it builds on.
void RegisterPlayoutEnumerationTables();
