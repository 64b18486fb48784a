#pragma once

// What a player panel shows, as plain values: the texts of its state,
// title and time display, its background colour and which buttons are
// active and enabled. The panel fills TPlayerDisplayInput from the
// player's published snapshot and the item details it read when the item
// changed, so these routines take no lock and can be tested as tables.

#include "Classes/Messaging/KestrovaTypes.h"
#include "Foundation/ColorTools.h"
#include "Foundation/DateTimeTools.h"
#include "Foundation/PlayerCommandTypes.h"
#include "Foundation/PlayerControlOptionTypes.h"
#include "GUI/KestrovaGUITypes.h"

#include <QString>

#include <array>

// One colour per player state.
using TPlayerStateColors = std::array<TColor, 17>;

struct TPlayerDisplaySettings
{
    TPlayerOptions Options;
    TPlayerDisplayMode DisplayMode = dmRemain;
    QString TimeFormatElapsed = QStringLiteral("nn:ss");
    QString TimeFormatRemain = QStringLiteral("nn:ss");
    QString TimeFormatRamp = QStringLiteral("ss");
    QString RampPrefix = QStringLiteral("R ");
    QString RampSeparator = QStringLiteral("/");
};

struct TPlayerDisplayInput
{
    TPlayerState State = psEmpty;
    bool HasItem = false;
    bool IsNext = false;
    bool PFL = false;
    TPlayerControlOptions PlayerOptions;
    QString ErrorMessage;
    QString Title;
    QString Artist;
    QString DynamicTitle;
    // The item's own colour; clNone without one.
    TColor ItemColor = clNone;
    bool ItemCueable = false;
    double CueIn = 0.0;
    // The item's effective display end, seconds.
    double DisplayEnd = 0.0;
    // The ramp positions, 0 when not set.
    std::array<double, 3> Ramps{};
    // Of the source shown: the PFL source in PFL, else the player's.
    bool SourceCueable = false;
    bool SourceGrowing = false;
    double Position = 0.0;
    // The PFL source's duration.
    double SourceDuration = 0.0;
    // The shown source control's end-of-file warning, seconds.
    double EOFWarning = 0.0;
    // The instance's time, with its correction.
    TDateTime Now;
};

// psPFL in PFL, psNext when loaded and next, else the state.
TPlayerState PlayerDisplayState(const TPlayerDisplayInput& iInput);
QString PlayerStateText(const TPlayerDisplayInput& iInput);
QString PlayerTitleText(const TPlayerDisplayInput& iInput);
// The times to each coming ramp, empty when none lies ahead.
QString PlayerRampText(const TPlayerDisplayInput& iInput, const TPlayerDisplaySettings& iSettings);
QString PlayerTimeText(const TPlayerDisplayInput& iInput, const TPlayerDisplaySettings& iSettings);
TColor PlayerBackgroundColor(const TPlayerDisplayInput& iInput, const TPlayerDisplaySettings& iSettings,
                             const TPlayerStateColors& iColors);
TPlayerButtons PlayerActiveButtons(const TPlayerDisplayInput& iInput);
TPlayerButtons PlayerEnabledButtons(const TPlayerDisplayInput& iInput);
// The player command of a button; pcNone for Loop, which toggles an option.
TPlayerCommand PlayerButtonCommand(TPlayerButton iButton);
// A click on the time display: Remain → Elapsed → Both → Remain; Backtime → Remain.
TPlayerDisplayMode NextDisplayMode(TPlayerDisplayMode iMode);
