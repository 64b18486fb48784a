/*
 * Registers the program's core interfaces with the script compiler, together with the arrays,
 * records and callback type their methods use. Tables() gathers the generated parts into one list
 * on first use, and CompileImport1 walks that list twice: first for names and GUIDs alone, then
 * for the full declarations.
 */
#include "scripting/bindings/KestrovaInterfacesBinding.h"

#include "scripting/Engine/ScriptCompiler.h"

namespace {

// The types of the interfaces binding, after the forward declarations of
// the interfaces they name (records with a program counterpart are
// described in ScriptRecords.h).
const std::pair<const char*, const char*> cInterfaceTypes[] = {
    {"IUnknownArray", "array of IUnknown"},
    {"TPlaylistItemArray", "array of IPlaylistItem"},
    {"TTraversePlaylistCallback", "Procedure ( iItem : IPlaylistItem)"},
    {"TPlaybackDeviceArray", "array of IPlaybackDevice"},
    {"TDatabaseNodeData", "record Database : IDatabase; NodeType : TDatabaseTreeNodeType; Caption : string; Duration : TTimeValue; ExpectChildren : boolean; Data : string; Data2 : string; SubType : integer; Item : IPlaylistItem; end"},
    {"TAudioDeviceLookupResult", "record Found : boolean; Fuzzy : boolean; Device : string; DeviceCaption : string; end"},
    {"TAudioRoutingNode", "record NodeID : string; DefaultNodeID : string; DefaultDeviceID : string; ReadablePath : string; HasRegions : boolean; Priority : integer; Sequence : integer; BlockClasses : TStringArray; end"},
    {"TAudioRoutingNodeArray", "array of TAudioRoutingNode"},
    {"TAudioRoutingResolveResult", "record DeviceLookupResult : TAudioDeviceLookupResult; IsInherited : boolean; IsInvalid : boolean; end"},
    {"TAudioRoutingNodeAndResolveResult", "record Node : TAudioRoutingNode; ResolveResult : TAudioRoutingResolveResult; end"},
    {"TAudioRoutingNodeAndResolveResultArray", "array of TAudioRoutingNodeAndResolveResult"},
};

}  // namespace

const std::vector<TScriptInterfaceTable>& TPSImport_KestrovaInterfaces::Tables()
{
    static const std::vector<TScriptInterfaceTable> tables = [] {
        // Each call appends to the same list, so the order of these calls is the order of
        // registration.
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
    // Taken from the same tables as the full declarations below, so a forward declaration cannot
    // differ from them in name or GUID.
    for (const TScriptInterfaceTable& table : Tables())
        forwards.emplace_back(table.Name, table.Guid);
    DeclareForwardInterfaces(iCompiler, forwards);
    // Array order matters: TAudioRoutingNodeAndResolveResult names TAudioRoutingResolveResult,
    // which in turn names TAudioDeviceLookupResult, so each must follow what it uses. Types used
    // but not declared here, such as TTimeValue and TStringArray, must be known to the compiler
    // already. A name that is already registered keeps its earlier declaration.
    for (const auto& [name, declaration] : cInterfaceTypes)
        if (!iCompiler.FindType(QString::fromLatin1(name)))
            iCompiler.AddTypeS(QString::fromLatin1(name), QString::fromLatin1(declaration));
    // Comes last because the method headers name both the forward interfaces and the types just
    // added.
    DeclareInterfaceTables(iCompiler, Tables());
}
