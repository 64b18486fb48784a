#pragma once

// Registers the prefixes and captions of the audio engine's, its devices' and its processors' enumerations
// (Classes/Config/EnumerationTables.h); once per process, after the shared
// tables and those of the libraries it builds on.
void RegisterBassAudioEnumerationTables();
