/*
 * Asks the libraries for the versions they report at run time and brings numbers, packed values
 * and texts to one 32-bit form, a byte per part with the major number on top, so that versions
 * order as plain integers.
 */
#include "AudioLayer/AlLibraryVersions.h"

#include "AudioLayer/AudioLayer.h"

extern "C" {
#include <curl/curl.h>
#include <jack/jack.h>
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <portaudio.h>
#include <pulse/version.h>
}

#include <cstdio>

namespace {

// Each part keeps its low byte only: 7, 88, 1 gives 0x07580100, and a part of 256 would become 0.
uint32_t Packed(unsigned iMajor, unsigned iMinor, unsigned iPatch, unsigned iBuild = 0)
{
    return (iMajor & 0xFF) << 24 | (iMinor & 0xFF) << 16 | (iPatch & 0xFF) << 8 | (iBuild & 0xFF);
}

// "16.1" or "1.9.21" read from the front; missing parts are 0.
uint32_t FromText(const char* iText)
{
    // sscanf stops at the first mismatch, so "8.5.0-DEV" gives 0x08050000 and a null text gives 0.
    unsigned parts[3] = {0, 0, 0};
    if (iText)
        std::sscanf(iText, "%u.%u.%u", &parts[0], &parts[1], &parts[2]);
    return Packed(parts[0], parts[1], parts[2]);
}

// FFmpeg packs major << 16 | minor << 8 | micro.
uint32_t FromFFmpeg(unsigned iVersion) { return Packed(iVersion >> 16, (iVersion >> 8) & 0xFF, iVersion & 0xFF); }

} // namespace

std::vector<TAlLibraryVersion> AlLibraryVersions()
{
    int jackMajor = 0, jackMinor = 0, jackMicro = 0, jackProto = 0;
    // A major number left at 0 counts as not told; the version text is read instead.
    jack_get_version(&jackMajor, &jackMinor, &jackMicro, &jackProto);
    const curl_version_info_data* curl = curl_version_info(CURLVERSION_NOW);
    const int pa = Pa_GetVersion();
    return {
        {"Kestrova audio layer", AlGetVersion()},
        {"libavcodec", FromFFmpeg(avcodec_version())},
        {"libavformat", FromFFmpeg(avformat_version())},
        {"PortAudio", Packed(unsigned(pa >> 16) & 0xFF, unsigned(pa >> 8) & 0xFF, unsigned(pa) & 0xFF)},
        {"libpulse", FromText(pa_get_library_version())},
        {"JACK", jackMajor > 0 ? Packed(unsigned(jackMajor), unsigned(jackMinor), unsigned(jackMicro))
                               : FromText(jack_get_version_string())},
        {"libcurl", curl ? FromText(curl->version) : 0},
    };
}
