#pragma once

// Which part of a settings file a preset load of the Stereo Tool processor
// applies. The library's code for a value is 10384 plus its ordinal.

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Set.h"

#include <QtGlobal>

KV_ENUM(TStereoToolSettingsType, quint8, stsAudio, stsAudioFM, stsAllSettings, stsTotalIni)
using TStereoToolSettingsTypes = TSet<TStereoToolSettingsType>;
