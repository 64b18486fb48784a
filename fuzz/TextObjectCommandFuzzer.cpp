// Reads any text as a command a remote sends a text screen object: the
// reader never raises, and what it accepts stays inside its bounds (a font
// size of 1 to 500 points, a style of the four bits, a colour of 24 bits).

#include "GUI/ScreenObjects/TextObjectCommands.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool iHolds)
{
    if (!iHolds)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* iData, size_t iSize)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(iData), qsizetype(iSize));
    const TTextObjectCommand command = ParseTextObjectCommand(text);
    switch (command.Kind) {
    case tocNone:
        Check(command.Text.isEmpty() && command.Number == 0 && command.Color == clNone);
        break;
    case tocText:
    case tocFontName:
        Check(text.contains(command.Text));
        break;
    case tocFontSize:
        Check(command.Number >= cMinCommandFontSize && command.Number <= cMaxCommandFontSize);
        break;
    case tocFontStyle:
        Check(command.Number >= 0 && command.Number <= 15);
        break;
    case tocFontColor:
    case tocBackgroundColor:
        Check(command.Color >= 0 && command.Color <= 0xFFFFFF);
        break;
    }
    return 0;
}
