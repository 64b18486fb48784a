#pragma once

// The database layer's classes that the factory makes by interface: the
// import settings, the smart folder definition, the SQL library
// connections, the hour, music and transition templates and their entries
// (the template routes make templates by class ID under
// IDBSchedulingTemplate). The core module
// provides them.

#include "Foundation/ClassInfo.h"

#include <QList>

QList<TClass> DatabaseClasses();
