#pragma once

// Registers the prefixes and captions of the SAS module's enumerations
// (Classes/Config/EnumerationTables.h); once per process, the shared tables
// first.

void RegisterSASEnumerationTables();
