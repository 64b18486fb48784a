#pragma once

// Gain, decibels and the volume-slider scale shared by volume sliders, level
// displays and DSP pages. Levels are single-precision dB values; -200 dB
// stands for silence (minus infinity) in files and displays.

inline constexpr float cSilenceDB = -200.0f;

// 0 for cSilenceDB and below, else 10^(dB/20).
float DBToLinear(float iDB);
// cSilenceDB for a gain of exactly 0, else 20 log10(gain); gains are >= 0.
float LinearToDB(float iGain);

// The volume slider's scale, five linear segments over positions 0..1:
// 0.5 is -20 dB, 0.3 -30 dB, 0.15 -40 dB, 0.03 -60 dB and 0 silence. With
// iMaxDB above 0 the slider's full travel is iMaxDB, the top segment going
// on linearly beyond 0 dB. Positions below 0 give cSilenceDB.
float VolumeSliderPositionToDB(float iPosition, float iMaxDB);
// The inverse: 0 for cSilenceDB and below.
float DBToVolumeSliderPosition(float iDB, float iMaxDB);
