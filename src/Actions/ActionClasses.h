#pragma once

// The classes of this library the core module provides (all at priority
// 0): the action kinds in their order for IAction, so that stored lists
// load them by their "Class", then the action command.

#include "Foundation/ClassInfo.h"

#include <QList>

QList<TClass> ActionClasses();
