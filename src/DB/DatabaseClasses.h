#pragma once

// The database layer's classes that the factory makes by interface: the
// import settings, the smart folder definition, the SQL library
// connections, the hour templates and their item kinds. The core module
// provides them.

#include "Foundation/ClassInfo.h"

#include <QList>

QList<TClass> DatabaseClasses();
