#pragma once

// TMidiInput: the program's MIDI input component, the MIDI device layer
// over the ALSA sequencer, which also sends to the outputs. Every sequencer
// port that others may read from is an input device, every port that
// others may write to an output device (the system's own clients and this
// program's ports left out). An open input is a port of ours subscribed to
// the device port; a thread of the layer reads the sequencer's events and
// decodes them into MIDI bytes. A machine without a sequencer (no kernel
// driver) gets the JACK MIDI layer instead (JackMidiInput.h) when a JACK
// server answers, and no devices otherwise.

#include "modules/WindowsMidi/MidiDeviceLayer.h"

#include <memory>

std::unique_ptr<IMidiDeviceLayer> CreateMidiInput();
