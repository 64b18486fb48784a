/*
 * Gives the encoder enumerations the names and captions used to store and show them, through one
 * function that may be called repeatedly. Its work sits in the initializer of a static local, so
 * later calls find it done.
 */
#pragma once

// Registers the prefixes and captions of the Encoder module's enumerations
// (Classes/Config/EnumerationTables.h); once per process, the shared tables
// first. Inline while the module has no library of its own.

#include "Classes/Config/EnumerationTables.h"
#include "modules/Encoder/Recorders/AircheckRecorderToolbarButton.h"
#include "modules/Encoder/Recorders/AircheckRecorderTypes.h"
#include "modules/Encoder/EncoderConfigPageTypes.h"
#include "modules/Encoder/EncoderStatusToolWindowTypes.h"
#include "modules/Encoder/EncoderTypes.h"
#include "modules/Encoder/Recorders/FileRecorderTypes.h"
#include "modules/Encoder/YbridTypes.h"

inline void RegisterEncoderEnumerationTables()
{
    using EnumerationTables::Register;
    // C++ runs this initializer once even when several threads call at the same time; the others
    // wait for it. If it throws, the next call tries again.
    static const bool registered = [] {
        BuildEnumerationTables();
        Register<TEncoderOption>("eo", {"Connect/disconnect encoder when switching ON AIR mode",
                                        "Switch ON AIR mode when connecting/disconnecting encoder",
                                        "Duck player volume while microphone is active", "Line input is high priority",
                                        "Filter microphone signal from local playback", "Local playback is pre-DSP",
                                        "Mute local output during PFL"});
        Register<TEncoderStereoMix>("esm", {"Stereo Mix 1", "Stereo Mix 2", "Stereo Mix 3", "Stereo Mix 4"});
        Register<TEncoderMixer>("em", {"Master", "Master (Pre-DSP)", "Player + Line", "Player + Line + Mic"});
        Register<TEncoderBus>("eb", {"Main", "Stereo Mix 1", "Stereo Mix 2", "Stereo Mix 3", "Stereo Mix 4"});
        // The prefix is what lets stored values be short: eiMic is written as "Mic", the default
        // of the switch-input action.
        Register<TEncoderInput>("ei", {"Player Input", "Player Input 2", "Player Input 3", "Player Input 4",
                                       "High Priority Input", "Mic Input", "Line Input", "Aux Input"});
        // Registered with a prefix alone, without captions.
        Register<TEncoderState>("es");
        Register<TBassStreamingFormat>("sf", {"MP3", "Ogg Vorbis", "Opus", "FLAC", "Custom"});
        Register<TAudioMode>("am", {"mono", "stereo", "joint stereo"});
        Register<TEncoderConnectionState>("");
        Register<TEncoderConnectionCharset>("eccs", {"Automatic", "UTF-8", "Latin1"});
        Register<TFileRecorderTaskState>("ts", {"Recording", "Finished", "Error"});
        Register<TLameStereoMode2>("sm", {"Stereo", "Joint Stereo", "Dual Channel", "Mono"});
        // Captions go by position: pkBusses has value 1 and takes the second text, "Busses". A
        // value inserted into an enumeration needs its caption at the same place here.
        Register<TDSPPluginKind>("pk", {"Mixes", "Busses", "Inputs"});
        Register<TStreamingToolWindowOption>("stwo",
                                             {"Show MIC button", "Show LINE button", "Show audio level when offline"});
        Register<TAircheckRecorderToolbarButton>("artb", {"Record", "Pause", "Open", "Close"});
        Register<TAircheckState>("as");
        // The value carries no information; the static needs something to be initialized with.
        return true;
    }();
    Q_UNUSED(registered);
}
