/*
 * Builds the interface declaration tables once, on first use, and declares that same list to each
 * compiler handed to CompileImport1. A one-time registration makes this unit and the types unit
 * available to the script engine under their names.
 */
#include "modules/WheatNet/Bindings/WheatstoneInterfacesBinding.h"

#include "modules/WheatNet/Bindings/WheatstoneTypesBinding.h"
#include "scripting/Engine/ScriptCompiler.h"

#include <mutex>

const std::vector<TScriptInterfaceTable>& TPSImport_WheatstoneInterfaces::Tables()
{
    static const std::vector<TScriptInterfaceTable> tables = [] {
        std::vector<TScriptInterfaceTable> list;
        AppendWheatstoneInterfacesTables1(list);
        return list;
    }();
    return tables;
}

void TPSImport_WheatstoneInterfaces::CompileImport1(TScriptCompiler& iCompiler)
{
    DeclareInterfaceTables(iCompiler, Tables());
}

void RegisterWheatNetScriptBindings()
{
    static std::once_flag once;
    // Repeated or concurrent calls register both names a single time.
    std::call_once(once, [] {
        TScriptBindingRegistry::Register(QStringLiteral("WheatstoneTypes"),
                                         [] { return std::make_unique<TPSImport_WheatstoneTypes>(); });
        TScriptBindingRegistry::Register(QStringLiteral("WheatstoneInterfaces"),
                                         [] { return std::make_unique<TPSImport_WheatstoneInterfaces>(); });
    });
}
