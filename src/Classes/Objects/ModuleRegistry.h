#pragma once

// The module classes of the program in the order the instance creates them.
// main() fills the program's registry once, before any instance or thread
// exists; afterwards it is only read, so it takes no lock.

#include "Foundation/ClassInfo.h"

#include <QList>

class TModuleRegistry
{
public:
    // Appends iModuleClass and, when given, its actions module (a second
    // module holding the module's actions) right after it. Raises
    // EAssertionFailed for a class that is no TModule.
    void RegisterModule(TClass iModuleClass, TClass iActionsModuleClass = nullptr);
    const QList<TClass>& Classes() const { return fClasses; }

private:
    QList<TClass> fClasses;
};

// The program's registry; lives until the process ends.
TModuleRegistry& ModuleRegistry();
