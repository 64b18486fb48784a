// The description files other playout systems leave beside audio files:
// any bytes may be there. Each reader either raises one of the program's
// exceptions or gives finite positions.

#include "Foundation/Exceptions.h"
#include "modules/BassAudio/Analysis/ForeignSidecars.h"

#include <QByteArray>

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(const TSidecarFields& iFields)
{
    for (const auto& cue : iFields.Cues) {
        if (!std::isfinite(cue.second))
            std::abort();
    }
    if ((iFields.Duration && !std::isfinite(*iFields.Duration)) ||
        (iFields.Amplification && !std::isfinite(*iFields.Amplification)))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* iData, size_t iSize)
{
    const QByteArray bytes(reinterpret_cast<const char*>(iData), qsizetype(iSize));
    try {
        Check(ReadDBESidecar(bytes, 180.0));
    } catch (const Exception&) {
    }
    try {
        if (const auto fields = ReadXMLSidecar(bytes))
            Check(*fields);
    } catch (const Exception&) {
    }
    try {
        Check(ReadPfmdSidecar(bytes));
    } catch (const Exception&) {
    }
    if (const auto fields = ReadUkimediaText(bytes, true))
        Check(*fields);
    if (const auto fields = ReadZenonText(bytes, true))
        Check(*fields);
    return 0;
}
