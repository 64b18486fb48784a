#pragma once

// The process-wide registry of window classes: the GUI framework creates its
// forms from it, and modules enter the forms they provide
// (ProvidesFormAttribute) while their classes are initialised.

#include "Foundation/ClassConfig.h"

// Lives until the process ends.
TClassRegistry& FormClassRegistry();
