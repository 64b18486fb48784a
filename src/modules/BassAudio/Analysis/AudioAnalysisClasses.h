#pragma once

// The analysis and encoding classes the audio engine module provides to
// the factory, in the order they are registered.

#include "Foundation/ClassInfo.h"

#include <QList>

QList<TClass> AudioAnalysisClasses();
