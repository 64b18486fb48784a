/*
 * Makes the Airence remote usable from scripts in two stages. When a script is created, OnCreate
 * registers the two script units and adds them to it by name; when it is compiled, each unit's
 * CompileImport1 declares its types, constants or interface methods, and OnCompile adds the lookup
 * function. The unit with the types has to come first, because the method declarations of the
 * other one name TAirenceColor and TAirenceBlinkSpeed.
 */
#include "modules/Airence/Bindings/AirenceBindings.h"

#include "Foundation/KestrovaAttributes.h"
#include "Remotes/Core/RemoteLookup.h"
#include "scripting/Engine/ScriptCompiler.h"

#include <mutex>

namespace {

using namespace ScriptThunks;

const QString cHeader = QStringLiteral("modules/Airence/AirenceRemote.h");

TScriptInterfaceTable Table_IAirenceRemote()
{
    using I = IAirenceRemote;
    TScriptInterfaceTable t = Interface<I>(QStringLiteral("IAirenceRemote"), QStringLiteral("IRemote"), cHeader);
    // Each entry pairs a script declaration with the C++ method it calls. The two are written
    // separately, so a changed parameter list in IAirenceRemote has to be repeated in the text.
    t.Methods = {
        M("Procedure SetLED( iNumber : integer; iColor : TAirenceColor)", Thunk(&I::SetLED)),
        M("Procedure SetLEDBlink( iNumber : integer; iOnColor, iOffColor : TAirenceColor; iSpeed : TAirenceBlinkSpeed)",
          Thunk(&I::SetLEDBlink)),
    };
    return t;
}

} // namespace

std::vector<std::pair<QString, QString>> TPSImport_AirenceTypes::TypeDeclarations()
{
    // Script enumerations count from 0 in the order written, so the names must stay in the order
    // of AirenceTypes.h: acGreen is 2 on both sides. The set follows the enumeration it is made
    // of, since CompileImport1 declares them in this order.
    return {
        {QStringLiteral("TAirenceColor"), QStringLiteral("( acNone, acRed, acGreen, acYellow )")},
        {QStringLiteral("TAirenceBlinkSpeed"), QStringLiteral("( absSlow, absNormal, absFast )")},
        {QStringLiteral("TAirencePlayerOption"), QStringLiteral("( apoPFL, apoUsePause )")},
        {QStringLiteral("TAirencePlayerOptions"), QStringLiteral("set of TAirencePlayerOption")},
        {QStringLiteral("TAirenceCartwallButtons"),
         QStringLiteral("( acbAButtons, acbBButtons, acbAandBButtonsVertical, acbAandBButtonsHorizontal )")},
    };
}

void TPSImport_AirenceTypes::CompileImport1(TScriptCompiler& iCompiler)
{
    // A type name the compiler already knows is left as it is, not declared a second time.
    for (const auto& [name, text] : TypeDeclarations())
        if (!iCompiler.FindType(name))
            iCompiler.AddTypeS(name, text);
    const auto constant = [&](const QString& iName, int iValue) {
        iCompiler.AddConstant(iName, QStringLiteral("LongInt"), TPSValue::Int(iValue));
    };
    for (int lamp = 1; lamp <= cAirenceLampCount; ++lamp)
        constant(QStringLiteral("AIRENCE_SW_LED_%1").arg(lamp), lamp);
    constant(QStringLiteral("AIRENCE_SW_ENCODER"), cAirenceSwitchEncoder);
    constant(QStringLiteral("AIRENCE_SW_NONSTOP"), cAirenceSwitchNonStop);
    // The order gives each contact its offset within a channel's group of three.
    // AIRENCE_SW_USB2_ON, for example, is cAirenceSwitchUSB1FaderStart + (2 - 1) * 3 + 1, four
    // above the first.
    const char* contacts[] = {"FADERSTART", "ON", "CUE"};
    for (int channel = 1; channel <= cAirenceUSBChannelCount; ++channel)
        for (int contact = 0; contact < 3; ++contact)
            constant(QStringLiteral("AIRENCE_SW_USB%1_%2").arg(channel).arg(QLatin1String(contacts[contact])),
                     cAirenceSwitchUSB1FaderStart + (channel - 1) * 3 + contact);
    constant(QStringLiteral("AIRENCE_SW_ENCODER_TURN"), cAirenceSwitchEncoderTurn);
    constant(QStringLiteral("AIRENCE_SW_MIN"), cAirenceSwitchMin);
    constant(QStringLiteral("AIRENCE_SW_MAX"), cAirenceSwitchMax);
    constant(QStringLiteral("AIRENCE_LED_ALL"), cAirenceLEDAll);
}

const std::vector<TScriptInterfaceTable>& TPSImport_AirenceInterfaces::Tables()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const std::vector<TScriptInterfaceTable> tables{Table_IAirenceRemote()};
    return tables;
}

void TPSImport_AirenceInterfaces::CompileImport1(TScriptCompiler& iCompiler)
{
    DeclareInterfaceTables(iCompiler, Tables());
}

void RegisterAirenceScriptBindings()
{
    // OnCreate comes here for every script, but the registry gets the two factories just once,
    // even with calls from several threads.
    static std::once_flag once;
    std::call_once(once, [] {
        TScriptBindingRegistry::Register(QStringLiteral("AirenceTypes"),
                                         [] { return std::make_unique<TPSImport_AirenceTypes>(); });
        TScriptBindingRegistry::Register(QStringLiteral("AirenceInterfaces"),
                                         [] { return std::make_unique<TPSImport_AirenceInterfaces>(); });
    });
}

KV_DEFINE_CLASS(TAirenceScriptPlugin, [](TClassInfoBuilder<TAirenceScriptPlugin>& b) {
    b.Implements<IScriptPlugin>();
    b.Attribute(ClassIDAttribute(QStringLiteral("AirenceScriptPlugin")));
})

TAirenceScriptPlugin::TAirenceScriptPlugin(IInstanceData* iInstance)
    : TInstanceObject(iInstance)
{
}

TAirenceScriptPlugin::~TAirenceScriptPlugin() = default;

QStringList TAirenceScriptPlugin::FunctionHeaders()
{
    return {QStringLiteral("function AirenceRemote(iIndex: integer): IAirenceRemote;")};
}

void TAirenceScriptPlugin::OnCreate(IScript* iScript)
{
    RegisterAirenceScriptBindings();
    iScript->AddPSPlugin(QStringLiteral("AirenceTypes"));
    iScript->AddPSPlugin(QStringLiteral("AirenceInterfaces"));
}

void TAirenceScriptPlugin::OnCompile(IScript* iScript)
{
    IInstanceData* instance = Instance();
    // The function is tied to the first header by position; a further header needs an AddFunction
    // call of its own. A missing argument reads as an invalid QVariant, which toInt() turns into
    // index 0.
    iScript->AddFunction(FunctionHeaders()[0], [instance](const QVariantList& iArguments) {
        return QVariant::fromValue(
            TRef<IInterface>(LocateRemoteOfKind<IAirenceRemote>(instance, iArguments.value(0).toInt()).Get()));
    });
}

KV_DEFINE_CLASS(TAirenceBindingsModule, [](TClassInfoBuilder<TAirenceBindingsModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("AirenceBindings")));
    b.Attribute(HiddenModuleAttribute());
    b.Attribute(ProvidesClassAttribute(ClassOf<TAirenceScriptPlugin>(), 0));
})
