#pragma once

// A font as configuration stores it: name, size in points, style and
// colour. GUI code converts it to and from its toolkit's font and palette.

#include "Foundation/ColorTools.h"

#include <QString>

struct TFontData
{
    QString Name;
    int Size = 0;
    TFontStyles Style;
    TColor Color = clNone;

    friend bool operator==(const TFontData&, const TFontData&) = default;
};
