#pragma once

// The shared words of player and cartwall commands (remote-control texts,
// the configuration GUI) and the cue-marker groups with their colours
// (waveform and cue editors, player displays). Safe on any thread.

#include "Foundation/CartwallItemCommandTypes.h"
#include "Foundation/ColorTools.h"
#include "Foundation/CuePositionTypes.h"
#include "Foundation/PlayerCommandTypes.h"

#include <QString>

// "START", "PFL ON/OFF" ...; pcNone gives the translated "(none)". A value
// the type does not have gives the empty string.
QString PlayerCommandToStr(TPlayerCommand iCommand);
// "CLICK", "START/FADEOUT", "SELECT/DESELECT" ...; empty for a value the
// type does not have.
QString CartwallItemCommandToStr(TCartwallItemCommand iCommand);

// The cue-marker group 0..8 of a cue type; a value outside the type is in
// group 0.
int CuePositionTypeToGroup(TCuePositionType iType);
// The display colour of a group; black for a group outside 0..8.
TColor CuePositionGroupColor(int iGroup);
// The cue type's key in upper case ("CUEIN"). Needs the start-up tables of
// TCuePositionType.
QString CuePositionTypeToStr(TCuePositionType iType);
