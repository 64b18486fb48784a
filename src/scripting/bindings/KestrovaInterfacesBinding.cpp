#include "scripting/bindings/KestrovaInterfacesBinding.h"

#include "scripting/Engine/ScriptCompiler.h"

const std::vector<TScriptInterfaceTable>& TPSImport_KestrovaInterfaces::Tables()
{
    static const std::vector<TScriptInterfaceTable> tables = [] {
        std::vector<TScriptInterfaceTable> list;
        AppendKestrovaInterfacesTables1(list);
        AppendKestrovaInterfacesTables2(list);
        AppendKestrovaInterfacesTables3(list);
        AppendKestrovaInterfacesTables4(list);
        AppendKestrovaInterfacesTables5(list);
        AppendKestrovaInterfacesTables6(list);
        return list;
    }();
    return tables;
}

void TPSImport_KestrovaInterfaces::CompileImport1(TScriptCompiler& iCompiler)
{
    std::vector<std::pair<QString, QUuid>> forwards;
    for (const TScriptInterfaceTable& table : Tables())
        forwards.emplace_back(table.Name, table.Guid);
    DeclareForwardInterfaces(iCompiler, forwards);
    if (!iCompiler.FindType(QStringLiteral("IUnknownArray")))
        iCompiler.AddTypeS(QStringLiteral("IUnknownArray"), QStringLiteral("array of IUnknown"));
    if (!iCompiler.FindType(QStringLiteral("TPlaylistItemArray")))
        iCompiler.AddTypeS(QStringLiteral("TPlaylistItemArray"), QStringLiteral("array of IPlaylistItem"));
    if (!iCompiler.FindType(QStringLiteral("TTraversePlaylistCallback")))
        iCompiler.AddTypeS(QStringLiteral("TTraversePlaylistCallback"), QStringLiteral("Procedure ( iItem : IPlaylistItem)"));
    DeclareInterfaceTables(iCompiler, Tables());
}
