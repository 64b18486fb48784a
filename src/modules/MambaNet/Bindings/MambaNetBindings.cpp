/*
 * Makes the MambaNet remote usable from scripts. Two import units declare the types, constants and
 * interfaces to the script compiler, and a plugin adds them to a script and supplies the function
 * that finds a remote by index. The units are registered by name and then requested by the same
 * name, so OnCreate registers first and asks afterwards. OnCompile then adds the function whose
 * result type, IMambaNetRemote, comes from the second unit. The module at the end provides the
 * plugin class.
 */
#include "modules/MambaNet/Bindings/MambaNetBindings.h"

#include "Foundation/KestrovaAttributes.h"
#include "Remotes/Core/RemoteLookup.h"
#include "scripting/Engine/ScriptCompiler.h"

#include <mutex>

namespace {

using namespace ScriptThunks;

TScriptInterfaceTable Table_IMambaNetModule()
{
    using I = IMambaNetModule;
    return Interface<I>(QStringLiteral("IMambaNetModule"), QStringLiteral("IModule"),
                        QStringLiteral("modules/MambaNet/MambaNetModule.h"));
}

TScriptInterfaceTable Table_IMambaNetRemote()
{
    using I = IMambaNetRemote;
    TScriptInterfaceTable t = Interface<I>(QStringLiteral("IMambaNetRemote"), QStringLiteral("IRemote"),
                                           QStringLiteral("modules/MambaNet/MambaNetRemote.h"));
    // The text is the signature scripts see and the thunk is the C++ method it calls, so parameter
    // order and types must agree between the two.
    t.Methods = {
        M("Procedure SetSensor( iIndex : integer; iState : boolean)", Thunk(&I::SetSensor)),
    };
    return t;
}

} // namespace

std::vector<std::pair<QString, QString>> TPSImport_MambaNetTypes::TypeDeclarations()
{
    // The position of a name gives its ordinal in scripts: cmTCP is 0, cmUDP 1 and cmEthernet 2.
    return {
        {QStringLiteral("TCommunicationMode"), QStringLiteral("( cmTCP, cmUDP, cmEthernet )")},
    };
}

void TPSImport_MambaNetTypes::CompileImport1(TScriptCompiler& iCompiler)
{
    // A name the compiler already knows is left alone, so an earlier declaration of the type
    // stands.
    for (const auto& [name, text] : TypeDeclarations())
        if (!iCompiler.FindType(name))
            iCompiler.AddTypeS(name, text);
    const auto constant = [&](const QString& iName, int iValue) {
        iCompiler.AddConstant(iName, QStringLiteral("LongInt"), TPSValue::Int(iValue));
    };
    constant(QStringLiteral("MAMBANET_ACTUATOR_OFFSET"), cMambaNetActuatorOffset);
    constant(QStringLiteral("MAMBANET_ACTUATOR_COUNT"), cMambaNetActuatorCount);
    // SetSensor counts from 0 to MAMBANET_SENSOR_COUNT - 1. This offset is the sensor's place
    // among all objects and is not added to its index.
    constant(QStringLiteral("MAMBANET_SENSOR_OFFSET"), cMambaNetSensorOffset);
    constant(QStringLiteral("MAMBANET_SENSOR_COUNT"), cMambaNetSensorCount);
    constant(QStringLiteral("MAMBANET_OBJECT_COUNT"), cMambaNetObjectCount);
}

const std::vector<TScriptInterfaceTable>& TPSImport_MambaNetInterfaces::Tables()
{
    // Built on the first call and kept for the life of the process, so the returned reference
    // stays valid.
    static const std::vector<TScriptInterfaceTable> tables{Table_IMambaNetModule(), Table_IMambaNetRemote()};
    return tables;
}

void TPSImport_MambaNetInterfaces::CompileImport1(TScriptCompiler& iCompiler)
{
    DeclareInterfaceTables(iCompiler, Tables());
}

void RegisterMambaNetScriptBindings()
{
    // OnCreate comes here for each script it is called with, while the registry takes the two
    // factories once per process.
    static std::once_flag once;
    std::call_once(once, [] {
        TScriptBindingRegistry::Register(QStringLiteral("MambaNetTypes"),
                                         [] { return std::make_unique<TPSImport_MambaNetTypes>(); });
        TScriptBindingRegistry::Register(QStringLiteral("MambaNetInterfaces"),
                                         [] { return std::make_unique<TPSImport_MambaNetInterfaces>(); });
    });
}

KV_DEFINE_CLASS(TMambaNetScriptPlugin, [](TClassInfoBuilder<TMambaNetScriptPlugin>& b) {
    b.Implements<IScriptPlugin>();
    b.Attribute(ClassIDAttribute(QStringLiteral("MambaNetScriptPlugin")));
})

TMambaNetScriptPlugin::TMambaNetScriptPlugin(IInstanceData* iInstance)
    : TInstanceObject(iInstance)
{
}

TMambaNetScriptPlugin::~TMambaNetScriptPlugin() = default;

QStringList TMambaNetScriptPlugin::FunctionHeaders()
{
    return {QStringLiteral("function MambaNetRemote(iIndex: integer): IMambaNetRemote;")};
}

void TMambaNetScriptPlugin::OnCreate(IScript* iScript)
{
    RegisterMambaNetScriptBindings();
    iScript->AddPSPlugin(QStringLiteral("MambaNetTypes"));
    iScript->AddPSPlugin(QStringLiteral("MambaNetInterfaces"));
}

void TMambaNetScriptPlugin::OnCompile(IScript* iScript)
{
    // The function captures the instance pointer rather than the plugin, so the instance must
    // outlive the compiled script's calls.
    IInstanceData* instance = Instance();
    // The header text is shared with FunctionHeaders, which keeps the declared and the listed
    // signature the same. A missing argument reads as 0, the first MambaNet remote.
    iScript->AddFunction(FunctionHeaders()[0], [instance](const QVariantList& iArguments) {
        return QVariant::fromValue(
            TRef<IInterface>(LocateRemoteOfKind<IMambaNetRemote>(instance, iArguments.value(0).toInt()).Get()));
    });
}

KV_DEFINE_CLASS(TMambaNetBindingsModule, [](TClassInfoBuilder<TMambaNetBindingsModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("MambaNetBindings")));
    b.Attribute(HiddenModuleAttribute());
    b.Attribute(ProvidesClassAttribute(ClassOf<TMambaNetScriptPlugin>(), 0));
})
