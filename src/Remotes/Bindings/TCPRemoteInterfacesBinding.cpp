/*
 * Fills a table list once, on first use, and passes it to DeclareInterfaceTables whenever the
 * network remotes' interfaces are compiled into a script.
 */
#include "Remotes/Bindings/TCPRemoteInterfacesBinding.h"

#include "scripting/Engine/ScriptCompiler.h"

const std::vector<TScriptInterfaceTable>& TPSImport_TCPRemoteInterfaces::Tables()
{
    static const std::vector<TScriptInterfaceTable> tables = [] {
        std::vector<TScriptInterfaceTable> list;
        AppendTCPRemoteInterfacesTables1(list);
        return list;
    }();
    return tables;
}

void TPSImport_TCPRemoteInterfaces::CompileImport1(TScriptCompiler& iCompiler)
{
    DeclareInterfaceTables(iCompiler, Tables());
}
