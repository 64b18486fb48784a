#pragma once

// The state of one recording task of the file recorder.

#include "Foundation/EnumTypeInfo.h"

#include <QtGlobal>

KV_ENUM(TFileRecorderTaskState, quint8, tsRecording, tsFinished, tsError)
