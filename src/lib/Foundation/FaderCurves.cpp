/*
 * Converts fader positions to levels in dB and back for three curves. The default and DHD curves
 * share one table of linear segments, of which the default one uses the part up to 0 dB, stretched
 * over the whole travel; the Rodecaster curve has its own table, indexed by MIDI value.
 * FaderValueToLevel picks a curve by name, turns the numbers in a text into a position or MIDI
 * value and reads the level there.
 */
#include "Foundation/FaderCurves.h"

#include "Foundation/LevelTools.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Breakpoints shared by the default and the DHD curve: from the position
// FromX on, the level rises linearly from FromLevel by Range dB over Width.
struct TSegment
{
    double FromX;
    double Width;
    double FromLevel;
    double Range;
};

// Rows must stay sorted from the top down, because both searches take the first row starting at or
// below their input. Each row ends where the one above starts: 0.637 + 0.179 = 0.816 and -10 + 10
// = 0 dB.
constexpr std::array<TSegment, 7> cSegments{{
    {0.816, 0.184, 0.0, 10.0},
    {0.637, 0.179, -10.0, 10.0},
    {0.462, 0.175, -20.0, 10.0},
    {0.366, 0.096, -30.0, 10.0},
    {0.283, 0.083, -40.0, 10.0},
    {0.087, 0.196, -70.0, 30.0},
    {0.0, 0.087, -200.0, 130.0},
}};

// The level of a position on the segments from iFirst on (1 leaves out the
// DHD curve's segment above 0 dB).
float SegmentsPositionToLevel(double iX, size_t iFirst)
{
    for (size_t index = iFirst; index < cSegments.size(); ++index) {
        const TSegment& segment = cSegments[index];
        if (iX >= segment.FromX)
            return float((iX - segment.FromX) / segment.Width * segment.Range + segment.FromLevel);
    }
    return cSilenceDB;
}

double SegmentsLevelToPosition(double iLevel, size_t iFirst)
{
    // Inverse of the search above: -35 dB falls in the row from -40, giving 5 / 10 * 0.083 + 0.283
    // = 0.3245.
    for (size_t index = iFirst; index < cSegments.size(); ++index) {
        const TSegment& segment = cSegments[index];
        if (iLevel >= segment.FromLevel)
            return (iLevel - segment.FromLevel) / segment.Range * segment.Width + segment.FromX;
    }
    return 0.0;
}

constexpr double cDefaultFullTravel = 0.816;

// Entries must never decrease, as LevelToPosition stops at the first one that reaches the level; 0
// dB therefore gives MIDI value 84, the lowest of its run.
constexpr std::array<float, 128> cRodecasterLevels{
    -200.0f, -200.0f, -200.0f, -57.2f, -56.2f, -55.3f, -54.3f, -53.4f, -52.4f, -51.5f, -50.6f, -49.6f, -48.7f, -47.4f, -45.6f, -43.7f,
    -41.8f, -39.9f, -38.0f, -36.1f, -34.2f, -32.3f, -30.4f, -28.5f, -26.7f, -24.8f, -23.7f, -23.3f, -22.8f, -22.4f, -21.8f, -21.4f,
    -20.9f, -20.4f, -19.9f, -19.5f, -19.0f, -18.6f, -18.1f, -17.6f, -17.1f, -16.6f, -16.2f, -15.7f, -15.0f, -14.7f, -14.3f, -13.8f,
    -13.3f, -12.9f, -12.4f, -11.9f, -11.4f, -11.0f, -10.5f, -10.0f, -9.5f, -9.1f, -8.6f, -8.1f, -7.7f, -7.2f, -6.7f, -6.2f,
    -5.9f, -5.7f, -5.4f, -5.2f, -4.9f, -4.7f, -4.5f, -4.2f, -4.0f, -3.8f, -3.5f, -3.3f, -3.1f, -2.7f, -2.3f, -1.9f,
    -1.5f, -1.1f, -0.7f, -0.3f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.2f,
    0.4f, 0.6f, 0.8f, 1.0f, 1.2f, 1.4f, 1.5f, 1.7f, 1.8f, 1.9f, 2.0f, 2.1f, 2.2f, 2.4f, 2.5f, 2.6f,
    2.7f, 2.8f, 3.0f, 3.2f, 3.4f, 3.6f, 3.9f, 4.1f, 4.3f, 4.6f, 4.8f, 5.0f, 5.3f, 5.5f, 5.8f, 6.0f,
};

constexpr int cMaxMIDIValue = 127;

bool TryReadNumber(const QString& iDigits, double& oValue)
{
    bool ok = false;
    oValue = double(iDigits.toLongLong(&ok));
    return ok;
}

} // namespace

float TDefaultFaderCurve::PositionToLevel(float iPosition)
{
    const float x = float(double(iPosition) * cDefaultFullTravel);
    return SegmentsPositionToLevel(x, 1);
}

float TDefaultFaderCurve::LevelToPosition(float iLevel)
{
    // This curve ends at 0 dB, so higher levels give full travel. Dividing by cDefaultFullTravel
    // undoes the scaling in PositionToLevel.
    const double level = std::clamp(double(iLevel), double(cSilenceDB), 0.0);
    return float(std::clamp(SegmentsLevelToPosition(level, 1) / cDefaultFullTravel, 0.0, 1.0));
}

float TDHDFaderCurve::PositionToLevel(float iPosition)
{
    return SegmentsPositionToLevel(iPosition, 0);
}

float TDHDFaderCurve::LevelToPosition(float iLevel)
{
    const double level = std::clamp(double(iLevel), double(cSilenceDB), 10.0);
    return float(std::clamp(SegmentsLevelToPosition(level, 0), 0.0, 1.0));
}

float TRodecasterFaderCurve::PositionToLevel(float iPosition)
{
    // Takes the nearest entry without interpolating: 0.5 * 127 = 63.5 rounds to 64, which is -5.9
    // dB.
    return MIDIValueToLevel(int(std::lround(double(iPosition) * cMaxMIDIValue)));
}

float TRodecasterFaderCurve::LevelToPosition(float iLevel)
{
    const float level = std::clamp(iLevel, cRodecasterLevels.front(), cRodecasterLevels.back());
    for (int index = 1; index <= cMaxMIDIValue; ++index) {
        const float entry = cRodecasterLevels[size_t(index)];
        if (entry < level)
            continue;
        // Interpolates between neighbours: 0.9 dB lies halfway from 0.8 (98) to 1.0 (99), so the
        // position is 98.5 / 127. Equal neighbours would divide by zero, so they take the entry's
        // own position.
        const float previous = cRodecasterLevels[size_t(index - 1)];
        if (entry > previous)
            return float(((level - previous) / (entry - previous) + index - 1) / cMaxMIDIValue);
        return float(index) / cMaxMIDIValue;
    }
    return 1.0f;
}

float TRodecasterFaderCurve::MIDIValueToLevel(int iValue)
{
    return cRodecasterLevels[size_t(std::clamp(iValue, 0, cMaxMIDIValue))];
}

// Curve names match exactly, case included, and oLevel is written only on success.
bool FaderValueToLevel(const QString& iCurveName, const QString& iText, float& oLevel)
{
    // A value, an optional minimum and maximum, and an optional last number that is not used: "50
    // 0 200" is 50 within 0 to 200, while "50 7" is just 50.
    static const QRegularExpression pattern(QStringLiteral("([0-9]+)(\\s+([0-9]+)\\s+([0-9]+))?(\\s+([0-9]+))?$"));
    const QRegularExpressionMatch match = pattern.match(iText);
    if (!match.hasMatch())
        return false;
    double value = 0.0;
    if (!TryReadNumber(match.captured(1), value))
        return false;
    if (iCurveName == QLatin1String("RODECASTER")) {
        // A range in the text has no effect here. The cap comes before the cast because a long
        // number may not fit an int.
        oLevel = TRodecasterFaderCurve::MIDIValueToLevel(int(std::min(value, double(cMaxMIDIValue))));
        return true;
    }
    const bool isDefault = iCurveName == QLatin1String("DEFAULT");
    if (!isDefault && iCurveName != QLatin1String("DHD"))
        return false;
    double minimum = 0.0;
    double maximum = 100.0;
    if (match.hasCaptured(2) && !(TryReadNumber(match.captured(3), minimum) && TryReadNumber(match.captured(4), maximum)))
        return false;
    // An empty range such as 5 to 5 would divide by zero below.
    if (!(minimum < maximum) || maximum == 0.0)
        return false;
    const float position = float((value - minimum) / (maximum - minimum));
    oLevel = isDefault ? TDefaultFaderCurve::PositionToLevel(position) : TDHDFaderCurve::PositionToLevel(position);
    return true;
}
