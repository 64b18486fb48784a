#include "scripting/bindings/DBInterfacesBinding.h"

const std::vector<TScriptInterfaceTable>& TPSImport_DBInterfaces::Tables()
{
    static const std::vector<TScriptInterfaceTable> tables = [] {
        std::vector<TScriptInterfaceTable> list;
        AppendDBInterfacesTables1(list);
        AppendDBInterfacesTables2(list);
        return list;
    }();
    return tables;
}

void TPSImport_DBInterfaces::CompileImport1(TScriptCompiler& iCompiler)
{
    std::vector<std::pair<QString, QUuid>> forwards;
    for (const TScriptInterfaceTable& table : Tables())
        forwards.emplace_back(table.Name, table.Guid);
    DeclareForwardInterfaces(iCompiler, forwards);
    DeclareInterfaceTables(iCompiler, Tables());
}
