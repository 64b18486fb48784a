#pragma once

// The audio layer's handle of a stream, mixer, splitter, sync or DSP; 0 is none.

#include "AudioLayer/AudioLayer.h"

using TBassHandle = TAlHandle;

// Owns a layer stream (or mixer) and frees it when it goes.
class TBassStreamOwner
{
public:
    explicit TBassStreamOwner(TBassHandle iStream = 0) noexcept : fStream(iStream) {}
    ~TBassStreamOwner()
    {
        if (fStream != 0)
            AlStreamFree(fStream);
    }
    TBassStreamOwner(const TBassStreamOwner&) = delete;
    TBassStreamOwner& operator=(const TBassStreamOwner&) = delete;

    TBassHandle Get() const noexcept { return fStream; }
    // Hands the stream over; the owner frees nothing any more.
    TBassHandle Release() noexcept
    {
        const TBassHandle stream = fStream;
        fStream = 0;
        return stream;
    }

private:
    TBassHandle fStream;
};
