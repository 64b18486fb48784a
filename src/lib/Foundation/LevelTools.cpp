/*
 * Converts between gain, decibels and slider positions with pure functions that share no state;
 * both slider directions use the same segments and MaxDBScalePosition, so a change to one must be
 * mirrored in the other.
 */
#include "Foundation/LevelTools.h"

#include <cmath>
#include <numbers>

namespace {

// Where iMaxDB sits on the 0 dB scale: the factor that stretches the slider
// so that its full travel reaches iMaxDB.
double MaxDBScalePosition(float iMaxDB)
{
    // For 10 dB: 30 * 0.5 / 20 + 0.5 = 1.25, which the top segment maps back to 10 dB.
    return (double(iMaxDB) + 20.0) * 0.5 / 20.0 + 0.5;
}

} // namespace

float DBToLinear(float iDB)
{
    if (iDB <= cSilenceDB)
        return 0.0f;
    return float(std::exp(double(iDB) * std::numbers::ln10 / 20.0));
}

float LinearToDB(float iGain)
{
    // The logarithm of 0 would be minus infinity.
    if (iGain == 0.0f)
        return cSilenceDB;
    return float(20.0 * std::log10(double(iGain)));
}

float VolumeSliderPositionToDB(float iPosition, float iMaxDB)
{
    double p = iPosition;
    if (iMaxDB > 0.0f)
        p *= MaxDBScalePosition(iMaxDB);
    if (p >= 0.5)
        return float(-(1.0 - (p - 0.5) / 0.5) * 20.0);
    if (p >= 0.3)
        return float(-20.0 - (1.0 - (p - 0.3) / 0.2) * 10.0);
    // Position 0.2 gives -30 - (1 - 0.05 / 0.15) * 10, about -36.7 dB.
    if (p >= 0.15)
        return float(-30.0 - (1.0 - (p - 0.15) / 0.15) * 10.0);
    if (p >= 0.03)
        return float(-40.0 - (1.0 - (p - 0.03) / 0.12) * 20.0);
    if (p >= 0.0)
        return float(-60.0 - (1.0 - p / 0.03) * 140.0);
    return cSilenceDB;
}

float DBToVolumeSliderPosition(float iDB, float iMaxDB)
{
    if (iDB <= cSilenceDB)
        return 0.0f;
    const double dB = iDB;
    double p = 0.0;
    if (dB <= -60.0)
        p = (dB + 200.0) * 0.03 / 140.0;
    else if (dB <= -40.0)
        p = (dB + 60.0) * 0.12 / 20.0 + 0.03;
    else if (dB <= -30.0)
        p = (dB + 40.0) * 0.15 / 10.0 + 0.15;
    else if (dB <= -20.0)
        p = (dB + 30.0) * 0.2 / 10.0 + 0.3;
    else
        p = (dB + 20.0) * 0.5 / 20.0 + 0.5;
    // Undone last, since the segments above yield positions on the unstretched scale.
    if (iMaxDB > 0.0f)
        p /= MaxDBScalePosition(iMaxDB);
    return float(p);
}
