#pragma once

// Registers the prefixes and captions of the database layer's and its windows' enumerations
// (Classes/Config/EnumerationTables.h); once per process, the shared tables
// first.
void RegisterDatabaseEnumerationTables();
