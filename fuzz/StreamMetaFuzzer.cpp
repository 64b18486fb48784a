// The texts the audio engine reads from outside: a network stream's
// metadata (its title) and the lines of mix point files.

#include "modules/BassAudio/Sources/BassHTTPStreamData.h"
#include "modules/BassAudio/Mixers/MatrixMixerModule.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* iData, size_t iSize)
{
    const std::string text(reinterpret_cast<const char*>(iData), iSize);
    QString title;
    if (ParseStreamTitle(text, title) && title.size() > qsizetype(iSize))
        __builtin_trap();
    QString from;
    QString to;
    if (SplitMixPointLine(QString::fromUtf8(text), from, to)) {
        // Both IDs are present and trimmed, and a point's key splits again.
        if (from.isEmpty() || to.isEmpty() || from != from.trimmed() || to != to.trimmed())
            __builtin_trap();
        QString from2;
        QString to2;
        if (!SplitMixPointLine(MixPointKey(from, to), from2, to2))
            __builtin_trap();
    }
    return 0;
}
