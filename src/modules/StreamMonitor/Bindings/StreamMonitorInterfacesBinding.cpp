/*
 * Declares the stream monitor's interfaces to the script compiler from generated tables.
 */
#include "modules/StreamMonitor/Bindings/StreamMonitorInterfacesBinding.h"

#include "scripting/Engine/ScriptCompiler.h"

const std::vector<TScriptInterfaceTable>& TPSImport_StreamMonitorInterfaces::Tables()
{
    // Built once, on first use; C++ makes this initialisation thread-safe, and later compilations
    // reuse the list.
    static const std::vector<TScriptInterfaceTable> tables = [] {
        std::vector<TScriptInterfaceTable> list;
        AppendStreamMonitorInterfacesTables1(list);
        return list;
    }();
    return tables;
}

void TPSImport_StreamMonitorInterfaces::CompileImport1(TScriptCompiler& iCompiler)
{
    DeclareInterfaceTables(iCompiler, Tables());
}
