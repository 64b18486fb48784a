#pragma once

// The engine's own DSP plug-in classes in the order the audio engine module
// registers them with the factory.

#include "Foundation/ClassInfo.h"

#include <QList>

QList<TClass> BuiltInDSPPluginClasses();
