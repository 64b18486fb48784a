#pragma once

// Fader curves of mixing consoles: a fader position (0..1) or MIDI value to
// a level in dB and back. Curves are used through their classes, never as
// objects: each one provides the static PositionToLevel and LevelToPosition.
// -200 dB is silence (cSilenceDB).

#include "Foundation/EnumTypeInfo.h"

#include <QString>

KV_ENUM(TFaderCurve, int, fcDefault, fcDHD, fcRodecaster)

class TBaseFaderCurve
{
public:
    TBaseFaderCurve() = delete;
};

// 0 dB at full travel. Positions above 1 continue the top segment.
class TDefaultFaderCurve : public TBaseFaderCurve
{
public:
    static float PositionToLevel(float iPosition);
    // Levels are clamped to -200..0 dB.
    static float LevelToPosition(float iLevel);
};

// +10 dB at full travel, 0 dB at 0.816. Positions above 1 continue the top
// segment.
class TDHDFaderCurve : public TBaseFaderCurve
{
public:
    static float PositionToLevel(float iPosition);
    // Levels are clamped to -200..+10 dB.
    static float LevelToPosition(float iLevel);
};

// The console's own table of 128 MIDI values, +6 dB at full travel.
class TRodecasterFaderCurve : public TBaseFaderCurve
{
public:
    static float PositionToLevel(float iPosition);
    // Levels are clamped to -200..+6 dB.
    static float LevelToPosition(float iLevel);
    // Values are clamped to 0..127.
    static float MIDIValueToLevel(int iValue);
};

// The level of a fader value given as text by a remote configuration. The
// text ends in the value, optionally followed by the range minimum and
// maximum (default 0 and 100) and one more number, which is ignored:
// "50", "Fader 50 0 100". iCurveName is "DEFAULT" or "DHD" (the value's
// place in the range is the position; the range must have min < max and
// max != 0) or "RODECASTER" (the value is the MIDI value; the range is
// ignored), in exactly that case. False for any other name or text.
bool FaderValueToLevel(const QString& iCurveName, const QString& iText, float& oLevel);
