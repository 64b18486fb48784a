#pragma once

// The system mixer scripts reach through Mixer(i) (MixerControl.h): the
// sound server's volumes and mutes, through libpulse (PulseAudio, or
// PipeWire's PulseAudio server). Device i is the server's i-th sink
// (TMixerDevice.Number is its index on the server); destination 0 is the
// sink, destination 1 the server's i-th capture source (monitors left
// out), when there is one. Connection -1 is the line itself, n its n-th
// stream: the sink's n-th playback stream, the source's n-th recording
// stream. Volumes are 0 .. 65535 per channel, 65535 being the server's
// 100 %; a mono line gives one value twice. Lines that do not exist raise
// EMixerError with the numbers asked for.

#include "Actions/MixerDevices.h"

// The server's mixer, unless a test set another (not owned; null restores).
IMixerDevices& SystemMixerDevices();
void SetSystemMixerDevices(IMixerDevices* iDevices);
