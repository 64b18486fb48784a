/*
 * Binds LAME's C functions at run time and wraps one encoder handle in a class. LoadLameLibrary
 * fills a process-wide table of function pointers under a lock; the constructor calls it first,
 * then creates the handle, applies the settings and has LAME initialise from them. Setup failures
 * are thrown, while encoding and flushing report theirs as negative results. A function the
 * library lacks stays null in the table, so each use tests the pointer first.
 */
#include "modules/Encoder/LameEncoder.h"

#include "Foundation/Exceptions.h"

#include <lame/lame.h>

#include <dlfcn.h>

#include <mutex>

namespace {

constexpr const char* cLibraryName = "libmp3lame.so.0";

// The process-wide binding: filled once, never unloaded.
struct TLameLibrary
{
    void* Handle = nullptr;
    lame_t (*Init)() = nullptr;
    int (*SetInSamplerate)(lame_t, int) = nullptr;
    int (*SetOutSamplerate)(lame_t, int) = nullptr;
    int (*SetNumChannels)(lame_t, int) = nullptr;
    int (*SetBrate)(lame_t, int) = nullptr;
    int (*SetMode)(lame_t, MPEG_mode) = nullptr;
    int (*SetQuality)(lame_t, int) = nullptr;
    int (*SetDisableReservoir)(lame_t, int) = nullptr;
    int (*InitParams)(lame_t) = nullptr;
    int (*EncodeBufferIeeeFloat)(lame_t, const float*, const float*, int, unsigned char*, int) = nullptr;
    int (*EncodeBufferInterleavedIeeeFloat)(lame_t, const float*, int, unsigned char*, int) = nullptr;
    int (*EncodeFlush)(lame_t, unsigned char*, int) = nullptr;
    int (*Close)(lame_t) = nullptr;
};

// Written only in LoadLameLibrary under its lock. Encoders read it without the lock, which works
// because their constructor has been through that function first.
TLameLibrary gLame;

template <class F>
void Resolve(F& oFunction, const char* iName)
{
    // dlsym returns null for an unknown name. Nothing is raised here; the places that call the
    // function deal with the null.
    oFunction = reinterpret_cast<F>(dlsym(gLame.Handle, iName));
}

lame_t Flags(void* iFlags)
{
    return static_cast<lame_t>(iFlags);
}

// A refused call names the function; a missing entry point is an error too.
template <class F, class... A>
int Call(F iFunction, const char* iName, A... iArguments)
{
    // A missing function reads like a refused call, for example "lame_set_brate: LAME Error -1".
    if (!iFunction)
        throw Exception(QStringLiteral("%1: LAME Error %2").arg(QString::fromLatin1(iName)).arg(-1));
    return iFunction(iArguments...);
}

}  // namespace

const char* LameLibraryName()
{
    return cLibraryName;
}

bool LoadLameLibrary()
{
    // Connections connect on threads of their own: one loads, the others wait.
    static std::mutex lock;
    const std::lock_guard guard(lock);
    // The handle doubles as the loaded flag. After a failed dlopen it is still null, so the next
    // call tries again.
    if (gLame.Handle)
        return true;
    // RTLD_NOW binds the library's own symbols at once, so an unresolved one fails here and not in
    // the middle of encoding. RTLD_LOCAL keeps its names out of the process's global lookup.
    void* handle = dlopen(cLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return false;
    // Must be set before the Resolve calls, which look names up through gLame.Handle.
    gLame.Handle = handle;
    Resolve(gLame.Init, "lame_init");
    Resolve(gLame.SetInSamplerate, "lame_set_in_samplerate");
    Resolve(gLame.SetOutSamplerate, "lame_set_out_samplerate");
    Resolve(gLame.SetNumChannels, "lame_set_num_channels");
    Resolve(gLame.SetBrate, "lame_set_brate");
    Resolve(gLame.SetMode, "lame_set_mode");
    Resolve(gLame.SetQuality, "lame_set_quality");
    Resolve(gLame.SetDisableReservoir, "lame_set_disable_reservoir");
    Resolve(gLame.InitParams, "lame_init_params");
    Resolve(gLame.EncodeBufferIeeeFloat, "lame_encode_buffer_ieee_float");
    Resolve(gLame.EncodeBufferInterleavedIeeeFloat, "lame_encode_buffer_interleaved_ieee_float");
    Resolve(gLame.EncodeFlush, "lame_encode_flush");
    Resolve(gLame.Close, "lame_close");
    return true;
}

void CheckLameResult(const char* iFunction, int iResult)
{
    // Positive results raise too, so this suits the setup calls, where 0 is success, but not the
    // encode calls, which return a byte count.
    if (iResult != 0)
        throw Exception(QStringLiteral("%1: LAME Error %2").arg(QString::fromLatin1(iFunction)).arg(iResult));
}

qint32 TLameEncoder::SamplesPerChannel(qint32 iBytes, qint32 iChannels)
{
    // A sample is a 4-byte float: 4096 bytes in two channels are 512 samples each. Both divisions
    // round down, so an incomplete frame is left out, and a channel count of 0 or less gives 0
    // instead of a division by zero.
    return iChannels > 0 ? iBytes / iChannels / 4 : 0;
}

TLameEncoder::TLameEncoder(qint32 iSampleRate, qint32 iBitRate, qint32 iOutSampleRate, qint32 iChannels,
                           TLameStereoMode iMode, qint32 iQuality, bool iDisableReservoir)
{
    if (!LoadLameLibrary())
        throw Exception(QStringLiteral("Error loading %1.").arg(QString::fromLatin1(cLibraryName)));
    // Kept because EncodeBuffer needs it to size each block and to choose LAME's entry point.
    fChannels = iChannels;
    fFlags = gLame.Init ? gLame.Init() : nullptr;
    if (!fFlags)
        throw Exception(QStringLiteral("lame_init: LAME Error %1").arg(-1));
    // A constructor that throws gets no destructor call, so the handle made above is closed in the
    // handler before the exception goes on.
    try {
        const lame_t flags = Flags(fFlags);
        CheckLameResult("lame_set_in_samplerate", Call(gLame.SetInSamplerate, "lame_set_in_samplerate", flags, iSampleRate));
        CheckLameResult("lame_set_out_samplerate",
                        Call(gLame.SetOutSamplerate, "lame_set_out_samplerate", flags, iOutSampleRate));
        CheckLameResult("lame_set_brate", Call(gLame.SetBrate, "lame_set_brate", flags, iBitRate));
        CheckLameResult("lame_set_num_channels", Call(gLame.SetNumChannels, "lame_set_num_channels", flags, iChannels));
        CheckLameResult("lame_set_mode", Call(gLame.SetMode, "lame_set_mode", flags, MPEG_mode(iMode)));
        CheckLameResult("lame_set_quality", Call(gLame.SetQuality, "lame_set_quality", flags, iQuality));
        if (iDisableReservoir)
            CheckLameResult("lame_set_disable_reservoir",
                            Call(gLame.SetDisableReservoir, "lame_set_disable_reservoir", flags, 1));
        // Comes last, because LAME derives its working configuration from the values set above.
        CheckLameResult("lame_init_params", Call(gLame.InitParams, "lame_init_params", flags));
    } catch (...) {
        // The half-built encoder gives its handle back.
        if (gLame.Close)
            gLame.Close(Flags(fFlags));
        fFlags = nullptr;
        throw;
    }
}

TLameEncoder::~TLameEncoder()
{
    // The handle belongs to this object alone; copying is deleted, so it is closed once.
    if (fFlags && gLame.Close)
        gLame.Close(Flags(fFlags));
}

int TLameEncoder::EncodeBuffer(const float* iPCMBuffer, qint32 iPCMBufferSize, unsigned char* iMP3Buffer,
                               qint32 iMP3BufferSize)
{
    if (iPCMBufferSize < 0 || iMP3BufferSize < 0)
        return -1;
    // LAME counts samples per channel, not bytes. A mono block of 4096 bytes gives 1024, and the
    // same block in stereo 512.
    const int samples = SamplesPerChannel(iPCMBufferSize, fChannels);
    // LAME's interleaved entry reads two channels a frame: mono goes through
    // the per-channel entry, else it would read past the block.
    if (fChannels == 1)
        return gLame.EncodeBufferIeeeFloat ? gLame.EncodeBufferIeeeFloat(Flags(fFlags), iPCMBuffer, iPCMBuffer, samples,
                                                                         iMP3Buffer, iMP3BufferSize)
                                           : -1;
    return gLame.EncodeBufferInterleavedIeeeFloat
               ? gLame.EncodeBufferInterleavedIeeeFloat(Flags(fFlags), iPCMBuffer, samples, iMP3Buffer, iMP3BufferSize)
               : -1;
}

void TLameEncoder::DisableBitReservoir(bool iDisabled)
{
    if (gLame.SetDisableReservoir)
        gLame.SetDisableReservoir(Flags(fFlags), iDisabled ? 1 : 0);
}

int TLameEncoder::EncodeFlush(unsigned char* iMP3Buffer, qint32 iMP3BufferSize)
{
    if (iMP3BufferSize < 0 || !gLame.EncodeFlush)
        return -1;
    // LAME holds samples back between calls, so this belongs after the last EncodeBuffer; without
    // it the end of the stream would be missing.
    return gLame.EncodeFlush(Flags(fFlags), iMP3Buffer, iMP3BufferSize);
}
