#pragma once

// The progress bar of a playing or loaded item, drawn on any painter: the
// time line from cue-in to the display end with its elapsed, remaining and
// outro parts and, while a ramp lies ahead, the ramp bar counting down to
// it. Player panels, the progress panel, cart tiles and the playlist view
// draw through DrawProgressBar; the skin's ten colours are resolved by the
// skin manager for its current mode.
//
// Geometry follows the bar's rules exactly: pixel offsets are cut towards
// zero ("trunc"), a rectangle's outline is its outermost pixels. Values are
// read once per call and nothing is locked: callers that need a consistent
// item hold its read lock.

#include "Classes/Config/ColorConfig.h"
#include "Classes/Config/ConfigValuesIntf.h"
#include "GUI/KestrovaGUITypes.h"
#include "GUI/ProgressBarTypes.h"

#include <QRect>
#include <QString>

#include <array>

class IAudioSource;
class IPlaylistItem;
class ISkinManager;
class QPainter;

struct TProgressBarSkin
{
    std::array<TColorConfig, 10> Colors;

    // Each colour the skin colour of its role.
    static TProgressBarSkin CreateDefault();
    // The defaults, then iPrefix + colour key + "Color" for each role; a
    // missing or empty key keeps the default.
    static TProgressBarSkin LoadSkin(const IConfigValues& iValues, const QString& iPrefix);

    const TColorConfig& Color(TProgressBarColor iColor) const { return Colors.at(static_cast<std::size_t>(iColor)); }
};

// What one drawing reads of the item and its source. Positions in seconds;
// a ramp or outro of 0 or less is not set.
struct TProgressBarValues
{
    bool Cueable = false;
    double Position = 0;
    double CueIn = 0;
    double DisplayEnd = 0;
    double Outro = 0;
    std::array<double, 3> Ramps{};

    // Not cueable without an item or a source, or when either is not.
    static TProgressBarValues Read(const IPlaylistItem* iItem, const IAudioSource* iSource);
};

// The colours of one drawing, resolved (RGB, Windows byte order).
using TProgressBarColors = std::array<TColor, 10>;
TProgressBarColors ResolveProgressBarColors(const ISkinManager* iSkinManager, const TProgressBarSkin& iSkin);

// Draws into iRect; nothing for a negative width or height. With iBuffered
// the bar is drawn off-screen and copied in one step.
void DrawProgressBar(const TProgressBarValues& iValues, bool iBuffered, TProgressBarOptions iOptions,
                     const TProgressBarColors& iColors, const QRect& iRect, QPainter& iPainter);
void DrawProgressBar(const IPlaylistItem* iItem, const IAudioSource* iSource, bool iBuffered,
                     TProgressBarOptions iOptions, const ISkinManager* iSkinManager, const TProgressBarSkin& iSkin,
                     const QRect& iRect, QPainter& iPainter);
