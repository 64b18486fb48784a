/*
 * Declares the Nexus interfaces to the script compiler from generated tables. The tables are built
 * on first use, the rows that need the program's own records and sets are put in by hand, and
 * later compilations read the same finished list. All interface names are declared forward before
 * the full declarations, so a method can name an interface whose table comes later.
 */
#include "modules/Nexus/Bindings/NexusInterfacesBinding.h"

#include "modules/Nexus/Bindings/NexusScriptRecords.h"
#include "modules/Nexus/NexusDatabase.h"
#include "scripting/Engine/ScriptCompiler.h"

namespace {

using namespace ScriptThunks;

// The rows the generator leaves as placeholders: records and sets of our own.
void CompleteRows(std::vector<TScriptInterfaceTable>& ioTables)
{
    for (TScriptInterfaceTable& table : ioTables) {
        if (table.Name == QStringLiteral("INexusBackend")) {
            using I = INexusBackend;
            // The whole method list is replaced, so a method the generator adds for this interface
            // stays unknown to scripts until it is listed here.
            table.Methods = {
                M("Function PrepareRequest( iCommand : string; iStation : TNexusStationType) : TNexusRequest",
                  Thunk(&I::PrepareRequest)),
                M("Function PrepareRequestForStationID( const iCommand, iStation : string) : TNexusRequest",
                  Thunk(&I::PrepareRequestForStationID)),
                M("Function PerformRequest( iRequest : TNexusRequest; iIgnoreContents : boolean) : TNexusReply",
                  Thunk(&I::PerformRequest)),
            };
        } else if (table.Name == QStringLiteral("INexusDatabase")) {
            using I = INexusDatabase;
            for (TScriptMethodRow& row : table.Methods) {
                // Here single rows are overwritten in place, found by their C++ name; the other
                // generated rows and their order stay as they are.
                if (row.CppName == QStringLiteral("GetOptions"))
                    row = M("Function GetOptions : TNexusOptions", Thunk(&I::GetOptions));
                else if (row.CppName == QStringLiteral("SetOptions"))
                    row = M("Procedure SetOptions( iValue : TNexusOptions)", Thunk(&I::SetOptions));
            }
        }
    }
}

} // namespace

const std::vector<TScriptInterfaceTable>& TPSImport_NexusInterfaces::Tables()
{
    static const std::vector<TScriptInterfaceTable> tables = [] {
        std::vector<TScriptInterfaceTable> list;
        AppendNexusInterfacesTables1(list);
        CompleteRows(list);
        return list;
    }();
    return tables;
}

void TPSImport_NexusInterfaces::CompileImport1(TScriptCompiler& iCompiler)
{
    std::vector<std::pair<QString, QUuid>> forwards;
    for (const TScriptInterfaceTable& table : Tables())
        forwards.emplace_back(table.Name, table.Guid);
    DeclareForwardInterfaces(iCompiler, forwards);
    DeclareInterfaceTables(iCompiler, Tables());
}
