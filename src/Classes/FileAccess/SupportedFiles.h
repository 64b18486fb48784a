#pragma once

// The file search restricted to the files the instance can play.

#include "Foundation/Interface.h"

#include <QString>

class IInstanceData;
class IStrings;

// The paths of FindFiles (Foundation/FileTools.h), in its order, that the
// instance's factory takes for audio files. Raises EAssertionFailed when the
// instance has no factory.
TRef<IStrings> FindSupportedFiles(IInstanceData* iInstance, const QString& iMask, bool iRecursive);
