#pragma once

// The database layer's classes that the factory makes by interface: the
// import settings and the smart folder definition. The core module
// provides them.

#include "Foundation/ClassInfo.h"

#include <QList>

QList<TClass> DatabaseClasses();
