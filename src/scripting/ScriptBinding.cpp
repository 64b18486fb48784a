#include "scripting/ScriptBinding.h"

#include "scripting/CoreScriptPlugin.h"
#include "scripting/bindings/DBInterfacesBinding.h"
#include "scripting/bindings/DBTypesBinding.h"
#include "scripting/bindings/ExportInterfacesBinding.h"
#include "scripting/bindings/KestrovaInterfacesBinding.h"
#include "scripting/bindings/KestrovaTypesBinding.h"
#include "scripting/bindings/PersistentStorageInterfaceBinding.h"
#include "scripting/bindings/SimpleSQLInterfaceBinding.h"
#include "scripting/bindings/SimpleXMLInterfaceBinding.h"

#include <QHash>

#include <mutex>

namespace {

struct TRegistry
{
    std::mutex Lock;
    QHash<QString, TPSPluginFactory> Factories;  // upper-case names
    QStringList Names;
};

TRegistry& Registry()
{
    static TRegistry* registry = [] {
        auto* r = new TRegistry;
        const auto add = [r](const QString& iName, TPSPluginFactory iFactory) {
            r->Factories.insert(iName.toUpper(), std::move(iFactory));
            r->Names << iName;
        };
        add(QStringLiteral("KestrovaTypes"), [] { return std::make_unique<TPSImport_KestrovaTypes>(); });
        add(QStringLiteral("Classes"), [] { return std::make_unique<TPSImport_Classes>(); });
        add(QStringLiteral("ExportInterfaces"), [] { return std::make_unique<TPSImport_ExportInterfaces>(); });
        add(QStringLiteral("SimpleXMLInterface"), [] { return std::make_unique<TPSImport_SimpleXMLInterface>(); });
        add(QStringLiteral("SimpleSQLInterface"), [] { return std::make_unique<TPSImport_SimpleSQLInterface>(); });
        add(QStringLiteral("PersistentStorageInterface"),
            [] { return std::make_unique<TPSImport_PersistentStorageInterface>(); });
        add(QStringLiteral("KestrovaInterfaces"), [] { return std::make_unique<TPSImport_KestrovaInterfaces>(); });
        add(QStringLiteral("DBTypes"), [] { return std::make_unique<TPSImport_DBTypes>(); });
        add(QStringLiteral("DBInterfaces"), [] { return std::make_unique<TPSImport_DBInterfaces>(); });
        add(QStringLiteral("CoreScriptForwards"), [] { return std::make_unique<TPSImport_CoreScriptForwards>(); });
        return r;
    }();
    return *registry;
}

}  // namespace

void TScriptBindingRegistry::Register(const QString& iName, TPSPluginFactory iFactory)
{
    TRegistry& r = Registry();
    const std::lock_guard lock(r.Lock);
    if (!r.Factories.contains(iName.toUpper()))
        r.Names << iName;
    r.Factories.insert(iName.toUpper(), std::move(iFactory));
}

std::unique_ptr<TPSPlugin> TScriptBindingRegistry::Create(const QString& iName)
{
    TRegistry& r = Registry();
    TPSPluginFactory factory;
    {
        const std::lock_guard lock(r.Lock);
        factory = r.Factories.value(iName.toUpper());
    }
    return factory ? factory() : nullptr;
}

QStringList TScriptBindingRegistry::Names()
{
    TRegistry& r = Registry();
    const std::lock_guard lock(r.Lock);
    return r.Names;
}
