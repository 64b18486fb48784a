#pragma once

// The layout file of the free-layout main window and its presets.
//
// "layout.ini" (configuration category "layout") has one section per
// control: Left, Top, Width, Height, ZOrder (higher lies above) and
// Detached (on/off). A preset is "layout-" + name + ".ini" in the
// configuration folder with the same sections; Detached is not taken from
// presets. Exported and imported layout files have the layout file's form.
//
// Every such file is read as INI data and nothing else. A preset name
// becomes a file name only when it is a plain name: no path separator, no
// "..", no control character, so "layout-" + name + ".ini" stays inside
// the configuration folder.
//
// The LAYOUT commands:
//   LAYOUT SET <name> <left> <top> <width> <height>
//   LAYOUT MOVE <name> <left> <top>
//   LAYOUT RESIZE <name> <width> <height>
//   LAYOUT HIDE | SHOW | BRINGTOFRONT | SENDTOBACK <name>
//   LAYOUT PRESET <preset name>
// Names are case-sensitive; numbers are decimal, not negative and at most
// cLayoutMaxValue.
//
// Stored coordinates and sizes beyond +-cLayoutMaxValue read as missing
// (the entry keeps its value), so a position plus a size always fits.

#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

class IConfiguration;
class TAutoSaveMemIniFile;

// One control's place in a layout.
struct TLayoutEntry
{
    QRect Rect;
    int ZOrder = 0;
    bool Detached = false;
};

// The values a section names replace those of ioEntry; the others stay.
void ReadLayoutEntry(const TAutoSaveMemIniFile& iFile, const QString& iSection, TLayoutEntry& ioEntry,
                     bool iReadDetached);
void ReadLayoutEntry(IConfiguration& iConfig, const QString& iSection, TLayoutEntry& ioEntry);
void WriteLayoutEntry(TAutoSaveMemIniFile& ioFile, const QString& iSection, const TLayoutEntry& iEntry);
void WriteLayoutEntry(IConfiguration& ioConfig, const QString& iSection, const TLayoutEntry& iEntry);

inline constexpr const char* cLayoutCategory = "layout";
// The largest widget size (QWIDGETSIZE_MAX); the bound of every layout value.
inline constexpr int cLayoutMaxValue = (1 << 24) - 1;

// Whether iName may name a preset file (see above).
bool IsValidPresetName(const QString& iName);
// The preset's file in iConfigFolder; empty for a name that may not be one.
QString LayoutPresetFileName(const QString& iConfigFolder, const QString& iName);
// The names of the preset files in iConfigFolder, in natural order ("2"
// before "10").
QStringList ListLayoutPresetNames(const QString& iConfigFolder);

enum TLayoutCommandKind
{
    lckSet,
    lckMove,
    lckResize,
    lckHide,
    lckShow,
    lckBringToFront,
    lckSendToBack,
    lckPreset
};

struct TLayoutCommand
{
    TLayoutCommandKind Kind = lckSet;
    // The control's layout name, or the preset's name.
    QString Name;
    int Values[4] = {0, 0, 0, 0};
};

// Empty for a text that is no LAYOUT command (or has numbers out of range).
std::optional<TLayoutCommand> ParseLayoutCommand(const QString& iText);
