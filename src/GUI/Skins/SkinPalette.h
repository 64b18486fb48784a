#pragma once

// The two visual styles of the program: Fusion with a light and a dark
// palette. The colours of the style (TStyleColor, TStyleFont) and the 30
// operating-system colours (TSystemColor) map to palette roles of the
// mode's palette; the table is in docs/architecture.md ("Skins").
//
// The palettes are fixed values, not the desktop's, so a skin looks the
// same on every machine and tests can rely on the colours.

#include "Classes/Config/ColorConfig.h"
#include "GUI/KestrovaGUITypes.h"

#include <QColor>
#include <QPalette>

// The fixed palette of the mode.
const QPalette& SkinModePalette(TSkinMode iMode);

TColor StyleColorValue(TStyleColor iColor, TSkinMode iMode);
TColor StyleFontColorValue(TStyleFont iFont, TSkinMode iMode);
TColor SystemColorValue(TSystemColor iColor, TSkinMode iMode);
// A system colour value (clSystemColor | index) in the mode's palette; any
// other value as it is.
TColor ResolveSystemColor(TColor iColor, TSkinMode iMode);

// Windows byte order ($BBGGRR) to and from QColor. clNone gives an
// invalid QColor; system colours resolve in the light palette.
QColor TColorToQColor(TColor iColor);
TColor QColorToTColor(const QColor& iColor);

// On the GUI thread: makes Fusion the application's style (once) and the
// mode's palette the application's palette. Does nothing without a
// QApplication.
void ApplySkinModeToApplication(TSkinMode iMode);
