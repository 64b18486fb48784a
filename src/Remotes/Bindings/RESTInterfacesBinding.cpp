/*
 * Declares the unit's interfaces to the script compiler from one table list, which the first call
 * of Tables() fills and later calls reuse.
 */
#include "Remotes/Bindings/RESTInterfacesBinding.h"

#include "scripting/Engine/ScriptCompiler.h"

const std::vector<TScriptInterfaceTable>& TPSImport_RESTInterfaces::Tables()
{
    static const std::vector<TScriptInterfaceTable> tables = [] {
        std::vector<TScriptInterfaceTable> list;
        AppendRESTInterfacesTables1(list);
        return list;
    }();
    return tables;
}

void TPSImport_RESTInterfaces::CompileImport1(TScriptCompiler& iCompiler)
{
    DeclareInterfaceTables(iCompiler, Tables());
}
