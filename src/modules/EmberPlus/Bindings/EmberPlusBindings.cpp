/*
 * Declares the Ember+ types and interfaces to the script compiler. Each table function describes
 * one interface by pairing the script declaration of a method with a thunk that calls the C++
 * method. Tables() collects the tables once for the whole process, and CompileImport1 passes them
 * to the compiler that is being set up. RegisterEmberPlusScriptBindings enters both plug-ins in
 * the registry under the names by which TEmberPlusScriptPlugin adds them to a script.
 */
#include "modules/EmberPlus/Bindings/EmberPlusBindings.h"

#include "modules/EmberPlus/EmberPlusProviderRemote.h"
#include "modules/EmberPlus/EmberPlusRemoteIntf.h"
#include "scripting/Engine/ScriptCompiler.h"

#include <mutex>

namespace {

using namespace ScriptThunks;

const QString cHeader = QStringLiteral("modules/EmberPlus/EmberPlusRemoteIntf.h");
const QString cCommandHeader = QStringLiteral("modules/EmberPlus/EmberPlusCommand.h");
const QString cProviderHeader = QStringLiteral("modules/EmberPlus/EmberPlusProviderRemote.h");

// Takes the names from the enum's own type info, so the script declaration follows the C++ enum
// without a second list to maintain. The names A and B give "( A, B )".
template <class E>
QString EnumText()
{
    return QStringLiteral("( %1 )").arg(EnumTypeInfoOf(E{}).Names.join(QStringLiteral(", ")));
}

TScriptInterfaceTable Table_IEmberPlusCommand()
{
    using I = IEmberPlusCommand;
    TScriptInterfaceTable t = Interface<I>(QStringLiteral("IEmberPlusCommand"), QStringLiteral("IConfigObject"), cCommandHeader);
    // Text and thunk on a line must describe the same method. The C++ compiler cannot check the
    // text, so a changed signature in IEmberPlusCommand has to be repeated here by hand.
    t.Methods = {
        M("Function Matches( const iParameter, iValue : string) : Boolean", Thunk(&I::Matches)),
        M("Procedure ExecuteIfMatches( const iParameter, iValue : string)", Thunk(&I::ExecuteIfMatches)),
        M("Function GetParameter : string", Thunk(&I::GetParameter)),
        M("Procedure SetParameter( const iValue : string)", Thunk(&I::SetParameter)),
        M("Function GetValueCondition : TDataCondition", Thunk(&I::GetValueCondition)),
        M("Procedure SetValueCondition( iValue : TDataCondition)", Thunk(&I::SetValueCondition)),
        M("Function GetValue : string", Thunk(&I::GetValue)),
        M("Procedure SetValue( const iValue : string)", Thunk(&I::SetValue)),
        M("Function GetCommand : string", Thunk(&I::GetCommand)),
        M("Procedure SetCommand( const iValue : string)", Thunk(&I::SetCommand)),
    };
    return t;
}

TScriptInterfaceTable Table_IEmberPlusCommandList()
{
    using I = IEmberPlusCommandList;
    TScriptInterfaceTable t =
        Interface<I>(QStringLiteral("IEmberPlusCommandList"), QStringLiteral("IConfigObjectList"), cCommandHeader);
    // Only the typed GetItem is added here; what the list shares with other lists comes from the
    // parent named above, IConfigObjectList.
    t.Methods = {
        M("Function GetItem( iIndex : integer) : IEmberPlusCommand", Thunk(&I::GetItem)),
    };
    return t;
}

TScriptInterfaceTable Table_IBaseEmberPlusConsumerRemote()
{
    using I = IBaseEmberPlusConsumerRemote;
    TScriptInterfaceTable t =
        Interface<I>(QStringLiteral("IBaseEmberPlusConsumerRemote"), QStringLiteral("ITCPRemote"), cHeader);
    t.Methods = {
        M("Function GetCommands : IEmberPlusCommandList", Thunk(&I::GetCommands)),
        M("Function GetParameterValue( const iIDPath : string) : string", Thunk(&I::GetParameterValue)),
        M("Procedure SetParameterValue( const iIDPath, iValue : string)", Thunk(&I::SetParameterValue)),
        P("Consumer"),
    };
    return t;
}

TScriptInterfaceTable Table_ILawoEmberPlusConsumerRemote()
{
    using I = ILawoEmberPlusConsumerRemote;
    TScriptInterfaceTable t = Interface<I>(QStringLiteral("ILawoEmberPlusConsumerRemote"),
                                           QStringLiteral("IBaseEmberPlusConsumerRemote"), cHeader);
    // Both members are placeholders, so a script gets no callable method here beyond those of
    // IBaseEmberPlusConsumerRemote.
    t.Methods = {P("GetConfigData"), P("SetConfigData")};
    return t;
}

} // namespace

std::vector<std::pair<QString, QString>> TPSImport_EmberPlusTypes::TypeDeclarations()
{
    // The set names the enum as its element type, so the enum has to be declared first.
    return {
        {QStringLiteral("TLawoEmberPlusConsumerPlayerOption"), EnumText<TLawoEmberPlusConsumerPlayerOption>()},
        {QStringLiteral("TLawoEmberPlusConsumerPlayerOptions"), QStringLiteral("set of TLawoEmberPlusConsumerPlayerOption")},
    };
}

void TPSImport_EmberPlusTypes::CompileImport1(TScriptCompiler& iCompiler)
{
    // A name the compiler already knows is left as it is, which keeps a repeated import from
    // declaring it twice.
    for (const auto& [name, text] : TypeDeclarations())
        if (!iCompiler.FindType(name))
            iCompiler.AddTypeS(name, text);
}

const std::vector<TScriptInterfaceTable>& TPSImport_EmberPlusInterfaces::Tables()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The order matters: IEmberPlusCommand precedes the list that returns it, the list
    // precedes the remote that returns the list, and the base consumer precedes the two interfaces
    // that name it as parent. An entry made by Interface alone adds no methods of its own.
    static const std::vector<TScriptInterfaceTable> tables{
        Table_IEmberPlusCommand(),
        Table_IEmberPlusCommandList(),
        Table_IBaseEmberPlusConsumerRemote(),
        Interface<IEmberPlusConsumerRemote>(QStringLiteral("IEmberPlusConsumerRemote"),
                                            QStringLiteral("IBaseEmberPlusConsumerRemote"), cHeader),
        Table_ILawoEmberPlusConsumerRemote(),
        Interface<IEmberPlusProviderRemote>(QStringLiteral("IEmberPlusProviderRemote"), QStringLiteral("IRemote"),
                                            cProviderHeader),
    };
    return tables;
}

void TPSImport_EmberPlusInterfaces::CompileImport1(TScriptCompiler& iCompiler)
{
    DeclareInterfaceTables(iCompiler, Tables());
}

void RegisterEmberPlusScriptBindings()
{
    static std::once_flag once;
    // Each script plug-in calls this from OnCreate, so repeated calls must do nothing. If a
    // registration throws, call_once does not count the run as done and the next call tries again.
    std::call_once(once, [] {
        TScriptBindingRegistry::Register(QStringLiteral("EmberPlusTypes"),
                                         [] { return std::make_unique<TPSImport_EmberPlusTypes>(); });
        TScriptBindingRegistry::Register(QStringLiteral("EmberPlusInterfaces"),
                                         [] { return std::make_unique<TPSImport_EmberPlusInterfaces>(); });
    });
}
