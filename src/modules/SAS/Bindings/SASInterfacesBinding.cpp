/*
 * Describes the SAS remotes and the SAS remote actions to the script compiler. Each interface gets
 * a table with its script name, its parent's name, the C++ header and its methods, where a method
 * pairs a Pascal declaration with a thunk that calls the C++ member. Tables() builds the whole
 * list on first use and keeps it, and CompileImport1 declares that list to whichever compiler it
 * is given. Parents stand before their descendants throughout the list.
 */
#include "modules/SAS/Bindings/SASInterfacesBinding.h"

#include "modules/SAS/SASActionsIntf.h"
#include "modules/SAS/SASRemoteIntf.h"
#include "scripting/Engine/ScriptCompiler.h"

namespace {

using namespace ScriptThunks;

const QString cHeader = QStringLiteral("modules/SAS/SASRemoteIntf.h");
const QString cActionsHeader = QStringLiteral("modules/SAS/SASActionsIntf.h");

// The Pascal text and the C++ signature are matched by hand, so a change to one needs the same
// change in the other: quint8 is written as byte, quint16 as word and qint8 as ShortInt. A level
// declared as byte, for instance, would turn -10 into 246.
TScriptInterfaceTable Table_ISASRemote()
{
    using I = ISASRemote;
    TScriptInterfaceTable t = Interface<I>(QStringLiteral("ISASRemote"), QStringLiteral("IRemote"), cHeader);
    // The two P entries give a name alone, with neither declaration nor thunk; they are the
    // methods that exchange a TSASRemoteConfigData.
    t.Methods = {
        P("GetConfigData"),
        P("SetConfigData"),
        M("Procedure SendCommand( iCommand : word; iData : RawByteString)", Thunk(&I::SendCommand)),
        M("Function GetFader( iSourceName : string) : byte", Thunk(&I::GetFader)),
        M("Function GetAllSources : IStrings", Thunk(&I::GetAllSources)),
        M("Procedure SetFaderInputGain( iSourceName : string; iLevel : ShortInt)", Thunk(&I::SetFaderInputGain)),
        M("Procedure SetFaderLevel( iSourceName : string; iLevel : ShortInt; iFadeTime : word)",
          Thunk(&I::SetFaderLevel)),
        M("Procedure SetPrelisten1On( iSourceName : string)", Thunk(&I::SetPrelisten1On)),
        M("Procedure SetPrelisten1Off( iSourceName : string)", Thunk(&I::SetPrelisten1Off)),
        M("Procedure SetGPI( iNumber, iValue : byte)", Thunk(&I::SetGPI)),
        M("Procedure SetFaderStart( iSourceName : string; iStatus : byte)", Thunk(&I::SetFaderStart)),
        M("Procedure SetFaderReady( iSourceName : string)", Thunk(&I::SetFaderReady)),
        M("Procedure ResetFaderReady( iSourceName : string)", Thunk(&I::ResetFaderReady)),
        M("Procedure FetchFaderStatus( iSourceName : string)", Thunk(&I::FetchFaderStatus)),
        M("Function GetFaderStatus( iSourceName : string) : byte", Thunk(&I::GetFaderStatus)),
        M("Procedure FetchFaderLevel( iSourceName : string)", Thunk(&I::FetchFaderLevel)),
        M("Function GetFaderLevel( iSourceName : string) : ShortInt", Thunk(&I::GetFaderLevel)),
    };
    return t;
}

// Naming ISASRemote as the parent is what gives scripts the fader, prelisten and GPI calls here,
// so only the port accessors are listed.
TScriptInterfaceTable Table_ISerialSASRemote()
{
    using I = ISerialSASRemote;
    TScriptInterfaceTable t = Interface<I>(QStringLiteral("ISerialSASRemote"), QStringLiteral("ISASRemote"), cHeader);
    t.Methods = {
        M("Function GetPort : string", Thunk(&I::GetPort)),
        M("Procedure SetPort( const iValue : string)", Thunk(&I::SetPort)),
    };
    return t;
}

// GetPort and SetPort use an integer here but a string in the serial table, which is why they
// belong to the two descendants and not to ISASRemote.
TScriptInterfaceTable Table_IIPSASRemote()
{
    using I = IIPSASRemote;
    TScriptInterfaceTable t = Interface<I>(QStringLiteral("IIPSASRemote"), QStringLiteral("ISASRemote"), cHeader);
    t.Methods = {
        M("Function GetHost : string", Thunk(&I::GetHost)),
        M("Procedure SetHost( const iValue : string)", Thunk(&I::SetHost)),
        M("Function GetPort : integer", Thunk(&I::GetPort)),
        M("Procedure SetPort( iValue : integer)", Thunk(&I::SetPort)),
    };
    return t;
}

// Makes a table without methods, which is complete for an action that adds nothing to its parent;
// the others fill in Methods afterwards. The template argument and iName must denote the same
// interface, as nothing here compares them.
template <class I>
TScriptInterfaceTable Action(const char* iName, const char* iParent)
{
    return Interface<I>(QString::fromLatin1(iName), QString::fromLatin1(iParent), cActionsHeader);
}

// The order follows the inheritance chain: ISASAction, then ISASSourceAction, then
// ISASSourceLevelAction, then ISASSetFaderLevelAction. A new action goes somewhere below its
// parent. IRemoteAction, the root's parent, is not declared by these tables.
std::vector<TScriptInterfaceTable> ActionTables()
{
    std::vector<TScriptInterfaceTable> tables;
    tables.push_back(Action<ISASAction>("ISASAction", "IRemoteAction"));
    {
        using I = ISASSourceAction;
        TScriptInterfaceTable t = Action<I>("ISASSourceAction", "ISASAction");
        t.Methods = {
            M("Function GetSourceName : string", Thunk(&I::GetSourceName)),
            M("Procedure SetSourceName( const iValue : string)", Thunk(&I::SetSourceName)),
        };
        tables.push_back(std::move(t));
    }
    {
        using I = ISASSourceLevelAction;
        TScriptInterfaceTable t = Action<I>("ISASSourceLevelAction", "ISASSourceAction");
        t.Methods = {
            M("Function GetLevel : integer", Thunk(&I::GetLevel)),
            M("Procedure SetLevel( iValue : integer)", Thunk(&I::SetLevel)),
        };
        tables.push_back(std::move(t));
    }
    {
        using I = ISASSetFaderLevelAction;
        TScriptInterfaceTable t = Action<I>("ISASSetFaderLevelAction", "ISASSourceLevelAction");
        t.Methods = {
            M("Function GetFadeTime : integer", Thunk(&I::GetFadeTime)),
            M("Procedure SetFadeTime( iValue : integer)", Thunk(&I::SetFadeTime)),
        };
        tables.push_back(std::move(t));
    }
    // These actions differ from their parents by type alone: the input gain action inherits its
    // source and level, the PFL and fader start actions their source.
    tables.push_back(Action<ISASSetFaderInputGainAction>("ISASSetFaderInputGainAction", "ISASSourceLevelAction"));
    tables.push_back(Action<ISASSetPFLOnAction>("ISASSetPFLOnAction", "ISASSourceAction"));
    tables.push_back(Action<ISASSetPFLOffAction>("ISASSetPFLOffAction", "ISASSourceAction"));
    tables.push_back(Action<ISASSetFaderStartOnAction>("ISASSetFaderStartOnAction", "ISASSourceAction"));
    tables.push_back(Action<ISASSetFaderStartOffAction>("ISASSetFaderStartOffAction", "ISASSourceAction"));
    {
        using I = ISASSetGPIAction;
        TScriptInterfaceTable t = Action<I>("ISASSetGPIAction", "ISASAction");
        t.Methods = {
            M("Function GetNumber : integer", Thunk(&I::GetNumber)),
            M("Procedure SetNumber( iValue : integer)", Thunk(&I::SetNumber)),
        };
        tables.push_back(std::move(t));
    }
    // On and off are separate types, so the only value that either carries is the number inherited
    // from ISASSetGPIAction.
    tables.push_back(Action<ISASSetGPIOnAction>("ISASSetGPIOnAction", "ISASSetGPIAction"));
    tables.push_back(Action<ISASSetGPIOffAction>("ISASSetGPIOffAction", "ISASSetGPIAction"));
    return tables;
}

} // namespace

const std::vector<TScriptInterfaceTable>& TPSImport_SASInterfaces::Tables()
{
    // A local static is initialised once even when several threads arrive together, and the
    // reference returned stays valid for later callers.
    static const std::vector<TScriptInterfaceTable> tables = [] {
        std::vector<TScriptInterfaceTable> list{Table_ISASRemote(), Table_ISerialSASRemote(), Table_IIPSASRemote()};
        // The loop keeps the temporary vector alive until it ends, so its tables can be moved out
        // instead of copied.
        for (TScriptInterfaceTable& table : ActionTables())
            list.push_back(std::move(table));
        return list;
    }();
    return tables;
}

void TPSImport_SASInterfaces::CompileImport1(TScriptCompiler& iCompiler)
{
    DeclareInterfaceTables(iCompiler, Tables());
}
