#pragma once

// Registers the prefixes and captions of the Auron module's enumerations
// (Classes/Config/EnumerationTables.h); once per process, the shared tables
// first.

void RegisterAuronEnumerationTables();
