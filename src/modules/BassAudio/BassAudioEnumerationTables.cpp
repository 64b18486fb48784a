/*
 * Registers a short prefix for each of the engine's enumerations and, for nearly all of them, the
 * captions of its values. The tables this module builds on are registered first, then its own. The
 * whole sequence hangs on one static local, so repeated calls do nothing more.
 */
#include "modules/BassAudio/BassAudioEnumerationTables.h"

#include "Actions/ActionEnumerationTables.h"
#include "Classes/Config/EnumerationTables.h"
#include "Playlist/PlaylistEnumerationTables.h"
#include "logging/LoggingEnumerationTables.h"
#include "modules/BassAudio/Analysis/BassMetadataHandler.h"
#include "modules/BassAudio/BassTypes.h"
#include "modules/BassAudio/DSP/StereoToolTypes.h"
#include "modules/BassAudio/Encoding/FileEncoderTypes.h"

using EnumerationTables::Register;

void RegisterBassAudioEnumerationTables()
{
    // Initialising a static local is thread-safe: a second caller waits until the first has
    // finished. If a registration throws, the static stays uninitialised and the next call runs
    // the lambda again from its first line.
    static const bool registered = [] {
        RegisterPlaylistEnumerationTables();
        RegisterLoggingEnumerationTables();
        RegisterActionEnumerationTables();
        // Each caption names what its mode does (LAME "s" is left/right, "f" mid/side).
        Register<TEncoderStereoMode>("esm", {"mono", "joint stereo", "LR stereo", "MS stereo", "dual mono"});
        // Captions carry no value names, so their position in the list is the only link to the
        // values.
        Register<TEncoderFileFormat>("eff", {"MP3", "MP2 (requires twolame.exe)", "Ogg Vorbis", "Opus", "FLAC",
                                             "WAV (linear PCM, 16-bit)", "WAV (linear PCM, 16-bit, RF64)",
                                             "WAV (linear PCM, 32-bit)", "WAV (linear PCM, 32-bit, RF64)", "Custom",
                                             "Custom (32-bit)"});
        Register<TTranscodeCondition>("tc", {"Never transcode (keep original format)",
                                             "Transcode if file has a different format", "Always transcode or reencode"});
        Register<TBassNoAudioClockSource>("bnacs", {"GetTickCount64", "BASS"});
        // Registered with its prefix alone, without captions.
        Register<TMetadataSource>("ms");
        // OptionKey in BassAudioModule.cpp cuts two characters off the value names, which fits
        // this two-letter prefix; a longer one would change the configuration keys.
        Register<TBassOption>("bo", {"Pitch and tempo adjustment using BASS_FX.DLL",
                                     "Force high precision cueing for VBR files (BASS_STREAM_PRESCAN)",
                                     "Cache remote files (faster opening, needs RAM)", "Use asynchronous file reading"});
        Register<TBassNativePlaybackDeviceOption>("bnpdo", {"Force multichannel output", "Enable multichannel device",
                                                            "Ignore speaker assignment",
                                                            "Use floating point data (BASS_SAMPLE_FLOAT)"});
        Register<TBassNativeRecordDeviceOption>("bnrdo", {"Use floating point data (BASS_SAMPLE_FLOAT)"});
        Register<TWASAPIMode>("wm", {"Shared", "Exclusive"});
        Register<TWASAPIOption>("wo", {"Use event-driven buffering", "Raw mode (disable enhancements)"});
        Register<TBassASIODeviceOption>("bado", {"Ignore this device", "Use floating point data (BASS_SAMPLE_FLOAT)",
                                                 "Use a separate thread for processing."});
        Register<TStereoToolSettingsType>(
            "sts", {"All audio settings", "All audio and FM settings", "All settings (import)", "Entire file"});
        // The value carries no meaning; the static just needs something to be initialised with.
        return true;
    }();
    Q_UNUSED(registered);
}
