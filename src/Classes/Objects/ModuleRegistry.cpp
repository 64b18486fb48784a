#include "Classes/Objects/ModuleRegistry.h"

#include "Classes/Objects/Module.h"
#include "Foundation/Exceptions.h"

namespace {

void RequireModuleClass(TClass iClass)
{
    if (!iClass || !iClass->InheritsFrom(ClassOf<TModule>()))
        throw EAssertionFailed(QStringLiteral("%1 is no module class")
                                   .arg(iClass ? iClass->ClassName() : QStringLiteral("A null class")));
}

} // namespace

void TModuleRegistry::RegisterModule(TClass iModuleClass, TClass iActionsModuleClass)
{
    RequireModuleClass(iModuleClass);
    if (iActionsModuleClass)
        RequireModuleClass(iActionsModuleClass);
    fClasses.append(iModuleClass);
    if (iActionsModuleClass)
        fClasses.append(iActionsModuleClass);
}

TModuleRegistry& ModuleRegistry()
{
    static TModuleRegistry registry;
    return registry;
}
