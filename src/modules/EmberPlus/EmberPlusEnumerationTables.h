#pragma once

// Registers the prefixes and captions of the EmberPlus module's enumerations
// (Classes/Config/EnumerationTables.h); once per process, the shared tables
// first.

void RegisterEmberPlusEnumerationTables();
