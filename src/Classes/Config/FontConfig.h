#pragma once

// A configurable font: name, size, style and a configurable colour, stored
// under a key prefix as prefix + "FontName", "FontSize", "FontStyle" and
// "FontColor".

#include "Classes/Config/ColorConfig.h"
#include "Foundation/ColorTools.h"

#include <QString>

class IConfigValues;

struct TFontConfig
{
    QString Name;
    // Points.
    int Size = 0;
    TFontStyles Style;
    TColorConfig Color;

    // Every key that is absent keeps its field; so do an empty style (the
    // letters B, I, U, S or a bit mask) and an empty colour.
    void Load(const IConfigValues& iValues, const QString& iPrefix);
    // All four keys in the order name, size, style letters, colour text; the
    // colour is written even when it is no colour.
    void SaveToConfigValues(IConfigValues& iValues, const QString& iPrefix) const;
    // The height in pixels of the size on the screen, negative as for a size
    // given in points (callers use the absolute value): -Size * dpi / 72,
    // rounded, at the primary screen's logical dpi, or 96 without a screen.
    // Name and style do not change it.
    int GetHeight() const;
};
