/*
 * Turns one TPlayerDisplayInput snapshot into what a player panel shows. The functions keep no
 * state and change nothing, so the same input gives the same texts, colours and button sets. PFL
 * cuts across nearly all of them: it prefixes the state text, overrides the state colour, changes
 * which end the remaining time counts to and, unless poIndependentPFL is set, takes the transport
 * buttons away. PlayerTimeText tries PlayerRampText first and falls back to the display mode.
 */
#include "GUI/Playback/PlayerDisplay.h"

#include "Foundation/DateTimeFormat.h"
#include "Foundation/DurationTools.h"

#include <QStringList>

#include <cmath>

namespace {

// The state's numeric value is the index, so the colour array must follow the enum's order; at()
// throws for a state beyond the array instead of reading past it.
TColor StateColor(const TPlayerStateColors& iColors, TPlayerState iState)
{
    return iColors.at(static_cast<std::size_t>(iState));
}

// A fading player still counts as playing: its ramps and end warning stay on, and Close and Reset
// stay disabled.
bool Playing(TPlayerState iState) { return iState == psPlaying || iState == psFading; }

} // namespace

TPlayerState PlayerDisplayState(const TPlayerDisplayInput& iInput)
{
    // PFL is tested first, so a loaded next player in PFL reports psPFL, not psNext.
    if (iInput.PFL)
        return psPFL;
    if (iInput.State == psLoaded && iInput.IsNext)
        return psNext;
    return iInput.State;
}

QString PlayerStateText(const TPlayerDisplayInput& iInput)
{
    QString text;
    switch (iInput.State) {
    case psLoading:
        text = QStringLiteral("LOADING");
        break;
    case psLoaded:
        // The two words add up: a next item with a cue-in of 2.5 s gives "NEXT CUE ", a loaded
        // item with neither gives an empty text.
        if (iInput.IsNext)
            text = QStringLiteral("NEXT ");
        if (iInput.ItemCueable && iInput.CueIn > 0)
            text += QStringLiteral("CUE ");
        break;
    case psPlaying:
        text = QStringLiteral("ON AIR");
        break;
    case psFading:
        text = QStringLiteral("FADE");
        break;
    case psEOF:
        text = QStringLiteral("EOF");
        break;
    case psError:
        text = QStringLiteral("ERROR");
        break;
    case psPaused:
        text = QStringLiteral("PAUSE");
        break;
    default:
        break;
    }
    // Put in front of the state text rather than replacing it, so a playing player in PFL reads
    // "PFL ON AIR".
    if (iInput.PFL)
        text = QStringLiteral("PFL ") + text;
    return text;
}

QString PlayerTitleText(const TPlayerDisplayInput& iInput)
{
    // Tested before the error state, so an error without an item leaves the title empty.
    if (!iInput.HasItem)
        return {};
    if (iInput.State == psError)
        return iInput.ErrorMessage;
    if (!iInput.DynamicTitle.isEmpty())
        return QStringLiteral("%1 [%2]").arg(iInput.DynamicTitle, iInput.Title);
    return iInput.Title;
}

QString PlayerRampText(const TPlayerDisplayInput& iInput, const TPlayerDisplaySettings& iSettings)
{
    const bool truncate = iSettings.Options.Contains(poTruncateTime);
    QStringList parts;
    for (const double ramp : iInput.Ramps) {
        // Skips unset ramps and those already reached. With ramps 5, 12 and 0 at position 7, only
        // the second remains and shows 5 seconds.
        if (ramp <= 0 || ramp <= iInput.Position)
            continue;
        parts.append(FormatDurationEx(iSettings.TimeFormatRamp, truncate, true, ramp - iInput.Position));
        // Stops at the first coming ramp in array order, which is the nearest one only while the
        // ramps are stored ascending.
        if (iSettings.Options.Contains(poNearestRamp))
            break;
    }
    return parts.join(iSettings.RampSeparator);
}

QString PlayerTimeText(const TPlayerDisplayInput& iInput, const TPlayerDisplaySettings& iSettings)
{
    if (!iInput.HasItem || !iInput.ItemCueable || !iInput.SourceCueable)
        return {};
    const TPlayerOptions& options = iSettings.Options;
    // PFL shows the ramps whatever the options say; otherwise poShowRamp is needed, and an idle
    // player also needs poShowRampWhenIdle. Once no ramp lies ahead, the normal time display below
    // takes over.
    if (iInput.PFL
        || (options.Contains(poShowRamp) && (options.Contains(poShowRampWhenIdle) || Playing(iInput.State)))) {
        const QString ramps = PlayerRampText(iInput, iSettings);
        if (!ramps.isEmpty())
            return iSettings.RampPrefix + ramps;
    }
    const bool truncate = options.Contains(poTruncateTime);
    const double position = iInput.Position;
    const double end = iInput.PFL ? iInput.SourceDuration : iInput.DisplayEnd;
    TPlayerDisplayMode mode = iSettings.DisplayMode;
    // PFL playback has no on-air end to give a clock time for, so back time becomes remaining
    // time, counted to the PFL source's own duration.
    if (iInput.PFL && mode == dmBacktime)
        mode = dmRemain;
    // A growing source has no final end yet, so only elapsed time is meaningful. This comes last
    // to override the PFL choice too.
    if (iInput.SourceGrowing)
        mode = dmElapsed;
    const auto elapsed = [&] { return FormatDurationEx(iSettings.TimeFormatElapsed, truncate, true, position); };
    const auto remain = [&] {
        // Clamped at zero, so a position past the end doesn't show a negative remainder.
        return FormatDurationEx(iSettings.TimeFormatRemain, truncate, true, std::max(0.0, end - position));
    };
    switch (mode) {
    case dmElapsed:
        return QStringLiteral("+") + elapsed();
    case dmRemain:
        return QStringLiteral("-") + remain();
    case dmBoth:
        return elapsed() + QStringLiteral(" / ") + remain();
    case dmBacktime:
        // TDateTime counts days, hence the division by 86400: at position 170 with a display end
        // of 200, the text is the clock time 30 seconds from now.
        return FormatDateTimeEx(QStringLiteral("hh:nn:ss"), true,
                                TDateTime(iInput.Now.Value() + (iInput.DisplayEnd - position) / 86400.0));
    }
    return {};
}

TColor PlayerBackgroundColor(const TPlayerDisplayInput& iInput, const TPlayerDisplaySettings& iSettings,
                             const TPlayerStateColors& iColors)
{
    // Later steps override earlier ones: state colour, then item or next colour, then PFL, then
    // the end warning. An item's own colour therefore hides the next colour when poItemColor is
    // set.
    TColor color = StateColor(iColors, iInput.State);
    if (iSettings.Options.Contains(poItemColor) && (iInput.State == psLoaded || iInput.State == psPaused)
        && iInput.ItemColor != clNone)
        color = iInput.ItemColor;
    else if (iInput.State == psLoaded && iInput.IsNext)
        color = StateColor(iColors, psNext);
    if (iInput.PFL)
        color = StateColor(iColors, psPFL);
    // The flash follows the position, not a timer: it is on in the first half of each second. With
    // an end of 180 and a warning of 10, position 172.3 gives 344, even, so the warning colour
    // shows; 172.6 gives 345 and the normal colour returns.
    if (iSettings.Options.Contains(poFlashEOFWarning) && (Playing(iInput.State) || iInput.PFL)
        && iInput.SourceCueable && !iInput.SourceGrowing && iInput.EOFWarning > 0
        && iInput.Position > iInput.DisplayEnd - iInput.EOFWarning
        && static_cast<qint64>(std::trunc(iInput.Position * 2)) % 2 == 0)
        color = StateColor(iColors, psFlashEOF);
    return color;
}

TPlayerButtons PlayerActiveButtons(const TPlayerDisplayInput& iInput)
{
    const TPlayerState state = iInput.State;
    const bool independent = iInput.PlayerOptions.Contains(poIndependentPFL);
    TPlayerButtons buttons;
    if (state == psPlaying)
        buttons.Include(btnStart);
    // Stop lights for a loaded player standing ready. PFL hides this and the pause light unless it
    // runs independently.
    if (state == psLoaded && (independent || !iInput.PFL))
        buttons.Include(btnStop);
    if (state == psFading)
        buttons.Include(btnFadeOut);
    if (state == psPaused && (independent || !iInput.PFL))
        buttons.Include(btnPause);
    if (iInput.PFL)
        buttons.Include(btnPFL);
    if (iInput.PlayerOptions.Contains(poLoopAudio) && state != psEmpty && state != psError)
        buttons.Include(btnLoop);
    return buttons;
}

TPlayerButtons PlayerEnabledButtons(const TPlayerDisplayInput& iInput)
{
    const TPlayerState state = iInput.State;
    const bool independent = iInput.PlayerOptions.Contains(poIndependentPFL);
    // Covers every state but empty and error, so psLoading also counts as loaded here.
    const bool loaded = state != psEmpty && state != psError;
    TPlayerButtons buttons;
    if (loaded && (independent || !iInput.PFL)) {
        buttons.Include(btnStart);
        buttons.Include(btnStop);
        buttons.Include(btnFadeOut);
        buttons.Include(btnPause);
    }
    // Unlike the other buttons, Close stays enabled in the error state, so a failed player can
    // still be emptied.
    if (state != psEmpty && !Playing(state))
        buttons.Include(btnClose);
    // Without independent PFL, the button works only while the player is loaded, at its end or
    // paused, so PFL can't be switched on over a playing item.
    if (loaded && (independent || state == psLoaded || state == psEOF || state == psPaused))
        buttons.Include(btnPFL);
    if (loaded)
        buttons.Include(btnLoop);
    if (state != psEmpty && !Playing(state) && state != psError && (independent || !iInput.PFL))
        buttons.Include(btnReset);
    return buttons;
}

TPlayerCommand PlayerButtonCommand(TPlayerButton iButton)
{
    switch (iButton) {
    case btnStart:
        return pcStart;
    case btnStop:
        return pcStop;
    case btnPause:
        return pcPause;
    case btnClose:
        return pcClose;
    case btnPFL:
        return pcPFLOnOff;
    case btnLoop:
        return pcNone;
    case btnFadeOut:
        return pcFadeOut;
    case btnReset:
        return pcReset;
    }
    return pcNone;
}

TPlayerDisplayMode NextDisplayMode(TPlayerDisplayMode iMode)
{
    // No mode leads to dmBacktime, so clicking away from it can't bring it back.
    switch (iMode) {
    case dmRemain:
        return dmElapsed;
    case dmElapsed:
        return dmBoth;
    case dmBoth:
    case dmBacktime:
        return dmRemain;
    }
    return dmRemain;
}
