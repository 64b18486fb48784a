#pragma once

// The action kinds of this library in the order the core module provides
// them for IAction (all at priority 0), so that stored lists load them by
// their "Class".

#include "Foundation/ClassInfo.h"

#include <QList>

QList<TClass> ActionClasses();
