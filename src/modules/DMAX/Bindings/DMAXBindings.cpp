/*
 * Makes D-MAX remotes usable from scripts. When a script is created, the plug-in registers the two
 * import units and adds them to the script by name; their CompileImport1 declares the types,
 * constants and interface to the compiler. At compile time the plug-in adds the function that
 * finds a remote, whose methods scripts reach through the thunks of the interface table. The types
 * unit is added before the interfaces unit, whose method declarations use TDMAXKey.
 */
#include "modules/DMAX/Bindings/DMAXBindings.h"

#include "Foundation/KestrovaAttributes.h"
#include "Remotes/Core/RemoteLookup.h"
#include "scripting/Engine/ScriptCompiler.h"

#include <mutex>

namespace {

using namespace ScriptThunks;

const QString cHeader = QStringLiteral("modules/DMAX/DMAXRemote.h");

TScriptInterfaceTable Table_IDMAXRemote()
{
    using I = IDMAXRemote;
    TScriptInterfaceTable t = Interface<I>(QStringLiteral("IDMAXRemote"), QStringLiteral("IBaseComPortRemote"), cHeader);
    // Each entry pairs the declaration scripts compile against with the thunk that makes the C++
    // call, so a signature changed in IDMAXRemote has to be changed in the text too.
    t.Methods = {
        M("Function GetCommand( iKey : TDMAXKey; iChannel : byte; iStatus : boolean) : string", Thunk(&I::GetCommand)),
        M("Procedure SetCommand( iKey : TDMAXKey; iChannel : byte; iStatus : boolean; iValue : string)",
          Thunk(&I::SetCommand)),
        M("Function GetVolumeCommand( iChannel : byte) : string", Thunk(&I::GetVolumeCommand)),
        M("Procedure SetVolumeCommand( iChannel : byte; iValue : string)", Thunk(&I::SetVolumeCommand)),
        M("Function GetChannelOfFader( iFader : byte) : byte", Thunk(&I::GetChannelOfFader)),
        M("Function GetFaderOfChannel( iChannel : byte) : byte", Thunk(&I::GetFaderOfChannel)),
        M("Procedure SetGoStatus( iFader : byte; iStatus : boolean)", Thunk(&I::SetGoStatus)),
        M("Procedure SetPFL( iFader : byte)", Thunk(&I::SetPFL)),
    };
    return t;
}

} // namespace

// ---- the units ----

std::vector<std::pair<QString, QString>> TPSImport_DMAXTypes::TypeDeclarations()
{
    // TDMAXKey must come first, as the set type refers to it.
    return {
        {QStringLiteral("TDMAXKey"), QStringLiteral("( dkFader, dkPFL, dkNext, dkOPT )")},
        {QStringLiteral("TDMAXKeys"), QStringLiteral("set of TDMAXKey")},
    };
}

void TPSImport_DMAXTypes::CompileImport1(TScriptCompiler& iCompiler)
{
    for (const auto& [name, text] : TypeDeclarations())
        if (!iCompiler.FindType(name))
            iCompiler.AddTypeS(name, text);
    iCompiler.AddConstant(QStringLiteral("DMAX_INPUT_MIN"), QStringLiteral("LongInt"), TPSValue::Int(cDMAXInputMin));
    iCompiler.AddConstant(QStringLiteral("DMAX_INPUT_MAX"), QStringLiteral("LongInt"), TPSValue::Int(cDMAXInputMax));
}

const std::vector<TScriptInterfaceTable>& TPSImport_DMAXInterfaces::Tables()
{
    static const std::vector<TScriptInterfaceTable> tables{Table_IDMAXRemote()};
    return tables;
}

void TPSImport_DMAXInterfaces::CompileImport1(TScriptCompiler& iCompiler)
{
    DeclareInterfaceTables(iCompiler, Tables());
}

void RegisterDMAXScriptBindings()
{
    static std::once_flag once;
    // Each OnCreate comes through here, and later calls do nothing. If a registration throws, the
    // flag stays unset and the next call tries again.
    std::call_once(once, [] {
        TScriptBindingRegistry::Register(QStringLiteral("DMAXTypes"),
                                         [] { return std::make_unique<TPSImport_DMAXTypes>(); });
        TScriptBindingRegistry::Register(QStringLiteral("DMAXInterfaces"),
                                         [] { return std::make_unique<TPSImport_DMAXInterfaces>(); });
    });
}

// ---- TDMAXScriptPlugin ----

KV_DEFINE_CLASS(TDMAXScriptPlugin, [](TClassInfoBuilder<TDMAXScriptPlugin>& b) {
    b.Implements<IScriptPlugin>();
    b.Attribute(ClassIDAttribute(QStringLiteral("DMAXScriptPlugin")));
})

TDMAXScriptPlugin::TDMAXScriptPlugin(IInstanceData* iInstance)
    : TInstanceObject(iInstance)
{
}

TDMAXScriptPlugin::~TDMAXScriptPlugin() = default;

QStringList TDMAXScriptPlugin::FunctionHeaders()
{
    // OnCompile binds its implementation to entry 0, so this header has to stay first.
    return {QStringLiteral("function DMAXRemote(iIndex: integer): IDMAXRemote;")};
}

void TDMAXScriptPlugin::OnCreate(IScript* iScript)
{
    RegisterDMAXScriptBindings();
    iScript->AddPSPlugin(QStringLiteral("DMAXTypes"));
    iScript->AddPSPlugin(QStringLiteral("DMAXInterfaces"));
}

void TDMAXScriptPlugin::OnCompile(IScript* iScript)
{
    // The lambda captures the instance pointer and not the plug-in, so the instance has to outlive
    // the script function.
    IInstanceData* instance = Instance();
    iScript->AddFunction(FunctionHeaders()[0], [instance](const QVariantList& iArguments) {
        // A missing argument reads as an invalid variant, which toInt turns into 0, the index of
        // the first remote.
        return QVariant::fromValue(
            TRef<IInterface>(LocateRemoteOfKind<IDMAXRemote>(instance, iArguments.value(0).toInt()).Get()));
    });
}

// ---- TDMAXBindingsModule ----

KV_DEFINE_CLASS(TDMAXBindingsModule, [](TClassInfoBuilder<TDMAXBindingsModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("DMAXBindings")));
    b.Attribute(HiddenModuleAttribute());
    b.Attribute(ProvidesClassAttribute(ClassOf<TDMAXScriptPlugin>(), 0));
})
