// Reads any text as the settings the device remotes parse: an allowed I/O
// port list and an older MIDI message value. A port list that reads holds
// ranges whose ends are in order; a MIDI value that reads gives data bytes
// below 128.

#include "Foundation/Exceptions.h"
#include "Remotes/Devices/IOPort.h"
#include "Remotes/Devices/ShortCut.h"
#include "modules/WindowsMidi/MidiLegacyMessage.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool iCondition)
{
    if (!iCondition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* iData, std::size_t iSize)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(iData), static_cast<qsizetype>(iSize));
    try {
        for (const auto& [first, last] : ParseIOPortRanges(text))
            Check(first <= last);
    } catch (const EConvertError&) {
    }
    try {
        int status = 0, data1 = 0, data2 = 0;
        TDataCondition condition = dcEquals;
        ParseLegacyMidiMessage(text, status, data1, data2, condition);
        Check(status >= 0 && status < 256 && data1 >= 0 && data1 < 128 && data2 >= 0 && data2 < 128);
    } catch (const EConvertError&) {
    }
    if (iSize >= 2) {
        const TShortCut shortCut = static_cast<TShortCut>(iData[0] | (iData[1] << 8));
        const QString name = ShortCutToText(shortCut);
        int modifiers = 0;
        const int key = ShortCutToQtKey(shortCut, modifiers);
        // A key Qt knows comes back as the same code.
        if (key != 0 && !name.isEmpty())
            Check(ShortCutFromQtKey(key, modifiers) == (shortCut & (scModifiers | 0xFF)));
    }
    return 0;
}
