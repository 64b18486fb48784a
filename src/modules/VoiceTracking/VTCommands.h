#pragma once

// The recorder's text commands: the nine player and recording actions and
// the three VOLUME forms, "VT PLAYER A|B VOLUME <dB>", "... VOLUME m/n" (a
// volume slider's position) and "... VOLUME CURVE <curve> <value>" (a
// console fader's value). A level is bounded to the fader's range before
// anyone sets it as a gain, so no command can drive a player above it.

#include <QString>

enum class TVTSlot { slotA, slotB };

enum class TVTAction {
    vaStartA, vaFadeOutA, vaStopA, vaStartB, vaFadeOutB, vaStopB, vaRecordStart, vaRecordStop, vaRecordCancel
};

// The action of an action command (whole text, case-sensitive).
bool ParseVTActionCommand(const QString& iCommand, TVTAction& oAction);

struct TVTVolumeCommand
{
    TVTSlot Slot = TVTSlot::slotA;
    float Level = 0;
};

// One of the VOLUME forms, the level clamped to -200 dB .. iMaxLevel (the
// top of the fader's curve); false for any other text, a slider position
// with denominator 0 or a fader value the curve cannot read.
bool ParseVTVolumeCommand(const QString& iCommand, float iMaxLevel, TVTVolumeCommand& oResult);
