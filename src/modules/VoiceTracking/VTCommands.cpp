/*
 * Turns the recorder's text commands into typed values. Action commands are looked up in a fixed
 * table; volume commands are tried against three patterns in turn, and each match is converted to
 * a level in dB. The volume forms end in Finish, which sets the slot and bounds the level. Both
 * parsers leave their output unchanged when they return false.
 */
#include "modules/VoiceTracking/VTCommands.h"

#include "Foundation/FaderCurves.h"
#include "Foundation/LevelTools.h"
#include "Foundation/TextTools.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// Silence, the bottom of every fader.
constexpr float cMinLevel = -200.0f;

// NaN is refused first, because std::clamp would let it through. The upper bound is raised to
// cMinLevel if needed, since std::clamp requires low <= high. With a maximum of 10, a level of 25
// becomes 10 and -300 becomes -200.
bool Finish(const QString& iSlot, float iLevel, float iMaxLevel, TVTVolumeCommand& oResult)
{
    if (std::isnan(iLevel))
        return false;
    oResult.Slot = iSlot == QLatin1String("A") ? TVTSlot::slotA : TVTSlot::slotB;
    oResult.Level = std::clamp(iLevel, cMinLevel, std::max(cMinLevel, iMaxLevel));
    return true;
}

} // namespace

bool ParseVTActionCommand(const QString& iCommand, TVTAction& oAction)
{
    static const struct
    {
        const char* Text;
        TVTAction Action;
    } cActions[] = {
        {"VT PLAYER A START", TVTAction::vaStartA},     {"VT PLAYER A FADEOUT", TVTAction::vaFadeOutA},
        {"VT PLAYER A STOP", TVTAction::vaStopA},       {"VT PLAYER B START", TVTAction::vaStartB},
        {"VT PLAYER B FADEOUT", TVTAction::vaFadeOutB}, {"VT PLAYER B STOP", TVTAction::vaStopB},
        {"VT RECORD START", TVTAction::vaRecordStart},  {"VT RECORD STOP", TVTAction::vaRecordStop},
        {"VT RECORD CANCEL", TVTAction::vaRecordCancel},
    };
    for (const auto& entry : cActions)
        if (iCommand == QLatin1String(entry.Text)) {
            oAction = entry.Action;
            return true;
        }
    return false;
}

bool ParseVTVolumeCommand(const QString& iCommand, float iMaxLevel, TVTVolumeCommand& oResult)
{
    // The patterns exclude each other: after VOLUME the first takes one number such as -6.5, the
    // second two whole numbers such as 3/4, and the third the word CURVE.
    static const QRegularExpression cDB(QStringLiteral("^VT PLAYER (A|B) VOLUME\\s+((\\-)?\\d+(\\.\\d+)?)$"));
    static const QRegularExpression cSlider(QStringLiteral("^VT PLAYER (A|B) VOLUME\\s+(\\d+)/(\\d+)$"));
    static const QRegularExpression cCurve(QStringLiteral("^VT PLAYER (A|B) VOLUME CURVE\\s+(\\S+)\\s+(.*)$"));
    if (const QRegularExpressionMatch match = cDB.match(iCommand); match.hasMatch()) {
        double level = 0;
        if (!TryStrToFloatAnySep(match.captured(2), level))
            return false;
        // Bounded while still a double, because converting a value beyond the range of float is
        // undefined. Finish then applies the real limits.
        return Finish(match.captured(1), float(std::clamp(level, -1e6, 1e6)), iMaxLevel, oResult);
    }
    if (const QRegularExpressionMatch match = cSlider.match(iCommand); match.hasMatch()) {
        const double numerator = match.captured(2).toDouble();
        const double denominator = match.captured(3).toDouble();
        if (denominator == 0)
            return false;
        // 3/4 gives position 0.75. A numerator above the denominator is not refused here; Finish
        // limits the resulting level.
        return Finish(match.captured(1), VolumeSliderPositionToDB(float(numerator / denominator), 0.0f), iMaxLevel,
                      oResult);
    }
    // The curve name is one word without spaces; the rest of the text is the fader value, which
    // FaderValueToLevel may reject.
    if (const QRegularExpressionMatch match = cCurve.match(iCommand); match.hasMatch()) {
        float level = 0;
        if (!FaderValueToLevel(match.captured(2), match.captured(3), level))
            return false;
        return Finish(match.captured(1), level, iMaxLevel, oResult);
    }
    return false;
}
