#pragma once

// Fills the factory's table with the audio engine's stream data and sources.

struct TFactoryConstructors;

void AddBassAudioConstructors(TFactoryConstructors& ioConstructors);
