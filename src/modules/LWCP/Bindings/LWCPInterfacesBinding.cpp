/*
 * Declares the LWCP interfaces to the script compiler from a table list, and registers this unit
 * and the types unit with the binding registry.
 */
#include "modules/LWCP/Bindings/LWCPInterfacesBinding.h"

#include "modules/LWCP/Bindings/LWCPTypesBinding.h"
#include "scripting/Engine/ScriptCompiler.h"

#include <mutex>

const std::vector<TScriptInterfaceTable>& TPSImport_LWCPInterfaces::Tables()
{
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid.
    static const std::vector<TScriptInterfaceTable> tables = [] {
        std::vector<TScriptInterfaceTable> list;
        AppendLWCPInterfacesTables1(list);
        return list;
    }();
    return tables;
}

void TPSImport_LWCPInterfaces::CompileImport1(TScriptCompiler& iCompiler)
{
    DeclareInterfaceTables(iCompiler, Tables());
}

void RegisterLWCPScriptBindings()
{
    static std::once_flag once;
    // Repeated calls, also from several threads, register the two units once.
    std::call_once(once, [] {
        TScriptBindingRegistry::Register(QStringLiteral("LWCPTypes"),
                                         [] { return std::make_unique<TPSImport_LWCPTypes>(); });
        TScriptBindingRegistry::Register(QStringLiteral("LWCPInterfaces"),
                                         [] { return std::make_unique<TPSImport_LWCPInterfaces>(); });
    });
}
