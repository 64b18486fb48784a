#pragma once

// The fader channel list that the console's configuration tool exports:
// one name=value line per channel. The name is the channel number in
// hexadecimal after a two-character prefix ("0x0012" is channel 18); the
// value holds fields separated by ";": the channel's name (which may
// itself hold ";"), then its fader-start logic, PFL logic and input audio
// ID, each hexadecimal after a two-character prefix and cut to 16 bits.

#include "modules/DHD/DHDConfigRecords.h"

#include <QList>

class IStrings;

// Lines with channel number 0, a name that is no number or fewer than four
// fields are skipped; a field that is no number reads as 0.
QList<TDHDChannelInfo> ParseDHDChannelList(const IStrings* iList);
