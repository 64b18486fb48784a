#pragma once

// Registers the prefixes and captions of the windows', skins' and GUI settings' enumerations
// (Classes/Config/EnumerationTables.h); once per process, after the shared
// tables and those of the libraries it builds on.
void RegisterGUIEnumerationTables();
