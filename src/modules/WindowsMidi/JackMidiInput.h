#pragma once

// TJackMidiInput: the MIDI device layer over JACK MIDI (RtMidi's JACK
// API), for machines whose kernel has no ALSA sequencer. The devices are
// the JACK MIDI ports present when the layer was made: every port others
// may read from is an input, every port others may write to an output,
// named "client:port". An open device is a port of ours connected to it.
// Messages arrive on JACK's process thread and go to the handler from
// there.

#include "modules/WindowsMidi/MidiDeviceLayer.h"

#include <memory>

// Null when no JACK server answers.
std::unique_ptr<IMidiDeviceLayer> CreateJackMidiInput();
