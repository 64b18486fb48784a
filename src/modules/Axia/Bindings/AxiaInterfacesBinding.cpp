/*
 * Builds the interface tables on first use, declares them to the script compiler and registers
 * both script units under the names that the Axia script plugin asks for.
 */
#include "modules/Axia/Bindings/AxiaInterfacesBinding.h"

#include "modules/Axia/Bindings/AxiaTypesBinding.h"
#include "scripting/Engine/ScriptCompiler.h"

#include <mutex>

const std::vector<TScriptInterfaceTable>& TPSImport_AxiaInterfaces::Tables()
{
    // Built once, by the first caller; later calls get a reference to the same vector.
    static const std::vector<TScriptInterfaceTable> tables = [] {
        std::vector<TScriptInterfaceTable> list;
        AppendAxiaInterfacesTables1(list);
        return list;
    }();
    return tables;
}

void TPSImport_AxiaInterfaces::CompileImport1(TScriptCompiler& iCompiler)
{
    DeclareInterfaceTables(iCompiler, Tables());
}

void RegisterAxiaScriptBindings()
{
    // A repeated call does nothing, so neither unit is registered twice from here.
    static std::once_flag once;
    std::call_once(once, [] {
        TScriptBindingRegistry::Register(QStringLiteral("AxiaTypes"),
                                         [] { return std::make_unique<TPSImport_AxiaTypes>(); });
        TScriptBindingRegistry::Register(QStringLiteral("AxiaInterfaces"),
                                         [] { return std::make_unique<TPSImport_AxiaInterfaces>(); });
    });
}
