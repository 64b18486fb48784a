#pragma once

// TLameEncoder: MP3 encoding in the process through LAME (libmp3lame),
// loaded at run time once for the life of the process. One instance
// encodes one stream at one bitrate from interleaved 32-bit float PCM and
// belongs to one thread.

#include "modules/Encoder/YbridTypes.h"

#include <QtGlobal>

// smStereo, smJointStereo, smDualChannel, smMono: the ordinal is LAME's
// MPEG mode number (the same values the stream pushes store).
using TLameStereoMode = TLameStereoMode2;

// Loads the library and resolves its entry points; true at once after a
// success, tries again after a failure. Safe from any thread.
bool LoadLameLibrary();
// The library's file name ("libmp3lame.so.0").
const char* LameLibraryName();

class TLameEncoder
{
public:
    // Raises "Error loading <library>." without the library and
    // "<function>: LAME Error <n>" when LAME refuses a setting (the handle
    // it already has is closed then).
    TLameEncoder(qint32 iSampleRate, qint32 iBitRate, qint32 iOutSampleRate, qint32 iChannels, TLameStereoMode iMode,
                 qint32 iQuality, bool iDisableReservoir);
    ~TLameEncoder();
    TLameEncoder(const TLameEncoder&) = delete;
    TLameEncoder& operator=(const TLameEncoder&) = delete;

    // iPCMBufferSize bytes of interleaved floats (whole frames are taken);
    // the MP3 bytes written (0 while LAME collects) or LAME's negative
    // error code. A negative size is LAME's -1 (buffer too small).
    int EncodeBuffer(const float* iPCMBuffer, qint32 iPCMBufferSize, unsigned char* iMP3Buffer, qint32 iMP3BufferSize);
    void DisableBitReservoir(bool iDisabled);
    int EncodeFlush(unsigned char* iMP3Buffer, qint32 iMP3BufferSize);
    qint32 Channels() const { return fChannels; }

    // The number of samples per channel a block of iBytes holds.
    static qint32 SamplesPerChannel(qint32 iBytes, qint32 iChannels);

private:
    void* fFlags = nullptr;
    qint32 fChannels = 0;
};

// Raises "<function>: LAME Error <n>" for a result other than 0.
void CheckLameResult(const char* iFunction, int iResult);
