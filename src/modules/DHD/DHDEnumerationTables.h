#pragma once

// Registers the prefixes and captions of the DHD module's enumerations
// (Classes/Config/EnumerationTables.h); once per process, after the shared
// tables and those of the remotes' shared states.
void RegisterDHDEnumerationTables();
