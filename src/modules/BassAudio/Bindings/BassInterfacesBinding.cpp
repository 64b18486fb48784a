/*
 * Builds the list of interface tables on first use, keeps it for the program's life and declares
 * the same tables to each compiler.
 */
#include "modules/BassAudio/Bindings/BassInterfacesBinding.h"

#include "scripting/Engine/ScriptCompiler.h"

const std::vector<TScriptInterfaceTable>& TPSImport_BassInterfaces::Tables()
{
    static const std::vector<TScriptInterfaceTable> tables = [] {
        std::vector<TScriptInterfaceTable> list;
        AppendBassInterfacesTables1(list);
        return list;
    }();
    return tables;
}

void TPSImport_BassInterfaces::CompileImport1(TScriptCompiler& iCompiler)
{
    DeclareInterfaceTables(iCompiler, Tables());
}
