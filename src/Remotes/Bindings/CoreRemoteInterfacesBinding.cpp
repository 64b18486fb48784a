/*
 * Builds the list of interface tables on the first call of Tables() and hands that same list to
 * the compiler each time the unit is compiled.
 */
#include "Remotes/Bindings/CoreRemoteInterfacesBinding.h"

#include "scripting/Engine/ScriptCompiler.h"

const std::vector<TScriptInterfaceTable>& TPSImport_CoreRemoteInterfaces::Tables()
{
    static const std::vector<TScriptInterfaceTable> tables = [] {
        std::vector<TScriptInterfaceTable> list;
        AppendCoreRemoteInterfacesTables1(list);
        return list;
    }();
    return tables;
}

void TPSImport_CoreRemoteInterfaces::CompileImport1(TScriptCompiler& iCompiler)
{
    DeclareInterfaceTables(iCompiler, Tables());
}
