#include "Classes/Objects/ModuleList.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/InstanceObject.h"
#include "Foundation/Exceptions.h"
#include "logging/SystemLogIntf.h"

#include <QCoreApplication>

#include <exception>
#include <ranges>

namespace {

// Through the user-interface translation catalogue of the process.
QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

} // namespace

TModuleList::~TModuleList() = default;

void TModuleList::Add(IModule* iModule)
{
    std::lock_guard lock(fLock);
    fModules.append(TRef<IModule>(iModule));
}

qint32 TModuleList::GetCount() const
{
    std::lock_guard lock(fLock);
    return static_cast<qint32>(fModules.size());
}

TRef<IModule> TModuleList::GetItem(qint32 iIndex) const
{
    std::lock_guard lock(fLock);
    if (iIndex < 0 || iIndex >= fModules.size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(iIndex));
    return fModules[iIndex];
}

void TModuleList::LoadModules(IInstanceData* iInstance, const QList<TClass>& iModuleClasses)
{
    for (TClass moduleClass : iModuleClasses) {
        const TRef<IModule> module = QueryForced<IModule>(TInstanceObject::CreateInstance(moduleClass, iInstance));
        if (ISystemLog* log = iInstance->GetSystemLog())
            log->LogFmt(lcStatus, Translated("Loading module %1..."),
                        {TInstanceObject::GetClassConfig(moduleClass).ID()});
        Add(module.Get());
    }
    const QList<TRef<IModule>> modules = Modules();
    for (const TRef<IModule>& module : modules)
        module->InitializeClasses();
    for (const TRef<IModule>& module : modules)
        module->Initialize();
    for (const TRef<IModule>& module : modules) {
        const TRef<IModulesLoadedHandler> handler = Query<IModulesLoadedHandler>(module.Get());
        if (!handler)
            continue;
        try {
            handler->ModulesLoaded();
        } catch (const Exception& e) {
            if (ISystemLog* log = iInstance->GetSystemLog())
                log->Log(lcError, e.Message());
        }
    }
}

void TModuleList::FinalizeModules()
{
    const QList<TRef<IModule>> modules = Modules();
    std::exception_ptr firstError;
    // Reverse iterators rather than a reversed view: clang's concepts refuse QList there.
    for (auto position = modules.crbegin(); position != modules.crend(); ++position) {
        const TRef<IModule>& module = *position;
        try {
            module->Finalize();
        } catch (...) {
            if (!firstError)
                firstError = std::current_exception();
        }
    }
    if (firstError)
        std::rethrow_exception(firstError);
}

QList<TRef<IModule>> TModuleList::Modules() const
{
    std::lock_guard lock(fLock);
    return fModules;
}
