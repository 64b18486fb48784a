#pragma once

// Registers the prefixes and captions of the playlist items', containers' and playlist files' enumerations
// (Classes/Config/EnumerationTables.h); once per process, the shared tables
// first.
void RegisterPlaylistEnumerationTables();
