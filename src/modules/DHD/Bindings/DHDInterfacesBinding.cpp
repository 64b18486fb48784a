/*
 * Builds the tables through which scripts see the DHD interfaces. Each table pairs script
 * declarations, written as text, with thunks to the C++ methods of the same interface. Tables()
 * gathers them once, parents before the interfaces derived from them, and CompileImport1 hands
 * that list to a compiler. The texts use enumerations, records and arrays from
 * DHDTypesBinding.cpp, which is why TDHDScriptPlugin adds "DHDTypes" before "DHDInterfaces".
 */
#include "modules/DHD/Bindings/DHDInterfacesBinding.h"

#include "modules/DHD/Bindings/DHDScriptRecords.h"
#include "modules/DHD/DHDActionsIntf.h"
#include "modules/DHD/DHDRESTLogInterface.h"
#include "modules/DHD/DHDRemoteIntf.h"
#include "scripting/Engine/ScriptCompiler.h"

namespace {

using namespace ScriptThunks;

// The table functions read these three strings when Tables() is first called, so that call must
// not come from a static initialiser in another source file, which might run before they are set.
const QString cHeader = QStringLiteral("modules/DHD/DHDRemoteIntf.h");
const QString cActionsHeader = QStringLiteral("modules/DHD/DHDActionsIntf.h");
const QString cLogHeader = QStringLiteral("modules/DHD/DHDRESTLogInterface.h");

// Describes the console remote. Packets can be sent in two forms: SendPacket takes the payload as
// one string, SendPacketRaw takes a length and eight separate bytes. The parent IRemote has no
// table in this list, so the compiler has to know it from elsewhere.
TScriptInterfaceTable Table_IDHDRemote()
{
    using I = IDHDRemote;
    TScriptInterfaceTable t = Interface<I>(QStringLiteral("IDHDRemote"), QStringLiteral("IRemote"), cHeader);
    // Text and thunk in an entry must agree in the number, order and types of the parameters. The
    // C++ compiler sees the text only as a string, so a changed method signature has to be carried
    // over by hand. The P() entries hold a position, so removing one would shift the methods after
    // it.
    t.Methods = {
        M("Function GetConsoleType : TDHDConsoleType", Thunk(&I::GetConsoleType)),
        M("Procedure SetConsoleType( iValue : TDHDConsoleType)", Thunk(&I::SetConsoleType)),
        M("Function GetCommunicationMode : TCommunicationMode", Thunk(&I::GetCommunicationMode)),
        M("Procedure SetCommunicationMode( iValue : TCommunicationMode)", Thunk(&I::SetCommunicationMode)),
        M("Function GetSerialPort : string", Thunk(&I::GetSerialPort)),
        M("Procedure SetSerialPort( const iValue : string)", Thunk(&I::SetSerialPort)),
        M("Function GetHostname : string", Thunk(&I::GetHostname)),
        M("Procedure SetHostname( const iValue : string)", Thunk(&I::SetHostname)),
        M("Function GetTCPPort : integer", Thunk(&I::GetTCPPort)),
        M("Procedure SetTCPPort( iValue : integer)", Thunk(&I::SetTCPPort)),
        M("Function GetLevelNotification : TDHDLevelNotification", Thunk(&I::GetLevelNotification)),
        M("Procedure SetLevelNotification( iValue : TDHDLevelNotification)", Thunk(&I::SetLevelNotification)),
        M("Function GetToolboxLogicIDs : IStrings", Thunk(&I::GetToolboxLogicIDs)),
        M("Function GetToolboxAudioIDs : IStrings", Thunk(&I::GetToolboxAudioIDs)),
        M("Function GetToolboxFaderChannels : IStrings", Thunk(&I::GetToolboxFaderChannels)),
        P("GetConfigData"),
        P("SetConfigData"),
        M("Function GetConsoleConfig : IConfigValues", Thunk(&I::GetConsoleConfig)),
        M("Procedure SetConsoleConfig( iValue : IConfigValues)", Thunk(&I::SetConsoleConfig)),
        M("Procedure SendPacket( iID : cardinal; iData : AnsiString)", Thunk(&I::SendPacket)),
        M("Procedure SendPacketRaw( iID : cardinal; iLength : integer; iData0 : byte; iData1 : byte; iData2 : byte; "
          "iData3 : byte; iData4 : byte; iData5 : byte; iData6 : byte; iData7 : byte)",
          Thunk(&I::SendPacketRaw)),
        M("Procedure SetMonitorChannel( iNumber : byte; iLeft, iRight : word)", Thunk(&I::SetMonitorChannel)),
        M("Procedure SetPFL( iChannel : word; iValue, iAutoMute : boolean)", Thunk(&I::SetPFL)),
        M("Procedure SetAllPFLOff", Thunk(&I::SetAllPFLOff)),
        M("Procedure SetFaderOn( iChannel : word; iValue : boolean)", Thunk(&I::SetFaderOn)),
        M("Procedure SetFaderLevel( iFader : word; iValue : smallint)", Thunk(&I::SetFaderLevel)),
        M("Procedure SetLogic( iAddress : word; iValue : boolean)", Thunk(&I::SetLogic)),
        M("Procedure RequestLogic( iAddress : word)", Thunk(&I::RequestLogic)),
        M("Procedure SetChannelInputNumber( iFader, iChannel : word)", Thunk(&I::SetChannelInputNumber)),
        M("Procedure SetOutputRouting( iOutput, iInput : cardinal)", Thunk(&I::SetOutputRouting)),
        M("Procedure SetChannelDisplay( iChannel : word; iText : string)", Thunk(&I::SetChannelDisplay)),
        M("Procedure ResetChannelDisplay( iChannel : word)", Thunk(&I::ResetChannelDisplay)),
        M("Procedure RequestChannelInputNumber( iFader : word)", Thunk(&I::RequestChannelInputNumber)),
        M("Procedure RequestFaderOn( iFader : word)", Thunk(&I::RequestFaderOn)),
        M("Procedure RequestFaderLevel( iFader : word)", Thunk(&I::RequestFaderLevel)),
        M("Function GetChannels : TDHDChannelInfoArray", Thunk(&I::GetChannels)),
        M("Function TryGetChannelState( iChannel : integer; out oState : TDHDChannelState) : boolean",
          Thunk(&I::TryGetChannelState)),
    };
    return t;
}

// Unlike the SendPacket of IDHDRemote, this one takes no packet ID: the data string is all that
// the script passes.
TScriptInterfaceTable Table_IRM2200DRemote()
{
    using I = IRM2200DRemote;
    TScriptInterfaceTable t = Interface<I>(QStringLiteral("IRM2200DRemote"), QStringLiteral("ITCPRemote"), cHeader);
    t.Methods = {
        P("GetConfigData"),
        P("SetConfigData"),
        M("Procedure SendPacket( iData : AnsiString)", Thunk(&I::SendPacket)),
    };
    return t;
}

// Nodes are addressed by a path string. SetNodeValue takes a storage object, while the String,
// Number and Boolean variants spare the script from building one for a plain value. Numbers are
// declared as single, which holds 24 significant bits: 16777217 becomes 16777216.
TScriptInterfaceTable Table_IDHDControlAPIRemote()
{
    using I = IDHDControlAPIRemote;
    TScriptInterfaceTable t =
        Interface<I>(QStringLiteral("IDHDControlAPIRemote"), QStringLiteral("IWebSocketRemote"), cHeader);
    t.Methods = {
        P("GetConfigData"),
        P("SetConfigData"),
        M("Procedure QueryNode( const iPath : string)", Thunk(&I::QueryNode)),
        M("Procedure SetNodeValue( const iPath : string; iValue : IPersistentStorage)", Thunk(&I::SetNodeValue)),
        M("Procedure SetNodeValueString( const iPath : string; const iValue : string)",
          Thunk(&I::SetNodeValueString)),
        M("Procedure SetNodeValueNumber( const iPath : string; const iValue : single)",
          Thunk(&I::SetNodeValueNumber)),
        M("Procedure SetNodeValueBoolean( const iPath : string; const iValue : boolean)",
          Thunk(&I::SetNodeValueBoolean)),
    };
    return t;
}

template <class I>
TScriptInterfaceTable Action(const char* iName, const char* iParent)
{
    return Interface<I>(QString::fromLatin1(iName), QString::fromLatin1(iParent), cActionsHeader);
}

// The order follows the inheritance: IDHDAction comes first, and IDHDChannelValueAction stands
// before IDHDSetPFLAction and IDHDSetFaderOnAction, which name it as their parent. A new action
// must likewise come after its parent.
std::vector<TScriptInterfaceTable> ActionTables()
{
    std::vector<TScriptInterfaceTable> tables;
    tables.push_back(Action<IDHDAction>("IDHDAction", "IRemoteAction"));
    tables.push_back(Action<IDHDSetAllPFLOffAction>("IDHDSetAllPFLOffAction", "IDHDAction"));
    {
        using I = IDHDChannelValueAction;
        TScriptInterfaceTable t = Action<I>("IDHDChannelValueAction", "IDHDAction");
        t.Methods = {
            M("Function GetValue : boolean", Thunk(&I::GetValue)),
            M("Procedure SetValue( iValue : boolean)", Thunk(&I::SetValue)),
        };
        tables.push_back(std::move(t));
    }
    {
        using I = IDHDSetPFLAction;
        TScriptInterfaceTable t = Action<I>("IDHDSetPFLAction", "IDHDChannelValueAction");
        t.Methods = {
            M("Function GetAutoMute : boolean", Thunk(&I::GetAutoMute)),
            M("Procedure SetAutoMute( iValue : boolean)", Thunk(&I::SetAutoMute)),
        };
        tables.push_back(std::move(t));
    }
    // Declares no methods of its own; the boolean it works with is the GetValue and SetValue pair
    // of its parent.
    tables.push_back(Action<IDHDSetFaderOnAction>("IDHDSetFaderOnAction", "IDHDChannelValueAction"));
    {
        using I = IDHDSetLogicAction;
        // Derives from IDHDAction directly, because it is aimed at a logic address and not at a
        // channel. It therefore declares GetValue and SetValue itself and does not get them from
        // IDHDChannelValueAction.
        TScriptInterfaceTable t = Action<I>("IDHDSetLogicAction", "IDHDAction");
        t.Methods = {
            M("Function GetAddress : integer", Thunk(&I::GetAddress)),
            M("Procedure SetAddress( iValue : integer)", Thunk(&I::SetAddress)),
            M("Function GetValue : boolean", Thunk(&I::GetValue)),
            M("Procedure SetValue( iValue : boolean)", Thunk(&I::SetValue)),
        };
        tables.push_back(std::move(t));
    }
    return tables;
}

// The labels travel as one whole array in both directions. To change a single label, a script gets
// the array, alters that element and sets the array again.
TScriptInterfaceTable Table_IDHDRESTLogInterface()
{
    using I = IDHDRESTLogInterface;
    TScriptInterfaceTable t =
        Interface<I>(QStringLiteral("IDHDRESTLogInterface"), QStringLiteral("ILogInterface"), cLogHeader);
    t.Methods = {
        M("Function GetGlobalLabelConfig : TDHDRESTLogInterfaceGlobalLabelConfig", Thunk(&I::GetGlobalLabelConfig)),
        M("Procedure SetGlobalLabelConfig( const iValue : TDHDRESTLogInterfaceGlobalLabelConfig)",
          Thunk(&I::SetGlobalLabelConfig)),
    };
    return t;
}

} // namespace

// The list is built on the first call and then kept until the program ends, so the returned
// reference stays valid and later calls cost nothing. C++ lets one thread build it while others
// wait.
const std::vector<TScriptInterfaceTable>& TPSImport_DHDInterfaces::Tables()
{
    static const std::vector<TScriptInterfaceTable> tables = [] {
        // The vector returned by ActionTables() lives until the loop ends, so its tables can be
        // moved out of it. The list ends up with 1 + 6 + 3 = 10 tables.
        std::vector<TScriptInterfaceTable> list{Table_IDHDRemote()};
        for (TScriptInterfaceTable& table : ActionTables())
            list.push_back(std::move(table));
        list.push_back(Table_IRM2200DRemote());
        list.push_back(Table_IDHDControlAPIRemote());
        list.push_back(Table_IDHDRESTLogInterface());
        return list;
    }();
    return tables;
}

// Runs for each compiler that imports the binding, with the same constant list each time.
void TPSImport_DHDInterfaces::CompileImport1(TScriptCompiler& iCompiler)
{
    DeclareInterfaceTables(iCompiler, Tables());
}
