/*
 * Makes the Airlite remote usable from scripts. One script unit declares the enumerations and sets
 * as Pascal text, the other declares the interface from a table that pairs each Pascal header with
 * a thunk for the C++ method. When a script is created, the plugin registers both units in the
 * binding registry and adds them to the script by name, types first because the interface's
 * headers use them. When the script is compiled, the plugin adds a function that looks up the
 * remote at each call.
 */
#include "modules/Airlite/Bindings/AirliteBindings.h"

#include "Foundation/KestrovaAttributes.h"
#include "Remotes/Core/RemoteLookup.h"
#include "scripting/Engine/ScriptCompiler.h"

#include <mutex>

namespace {

using namespace ScriptThunks;

const QString cHeader = QStringLiteral("modules/Airlite/AirliteRemote.h");

// Builds the table by pairing each Pascal declaration with a thunk of the matching method. The
// declaration is a plain string to the C++ compiler, so a changed signature in IAirliteRemote has
// to be carried over here by hand, including parameter order and result type.
TScriptInterfaceTable Table_IAirliteRemote()
{
    using I = IAirliteRemote;
    TScriptInterfaceTable t = Interface<I>(QStringLiteral("IAirliteRemote"), QStringLiteral("IRemote"), cHeader);
    // The enumeration names used in these headers have to be known to the script compiler already,
    // which is why the unit "AirliteTypes" comes first.
    t.Methods = {
        M("Procedure SetLED( iNumber : integer; iColor : TAirliteColor)", Thunk(&I::SetLED)),
        M("Procedure SetLEDBlink( iNumber : integer; iOnColor, iOffColor : TAirliteColor; iSpeed : TAirliteBlinkSpeed)",
          Thunk(&I::SetLEDBlink)),
        M("Function RemoteOn( iModule : TAirliteModuleType; iAction : TAirliteAction) : integer", Thunk(&I::RemoteOn)),
        M("Function RemoteCue( iCueType : TAirliteCueType; iAction : TAirliteAction) : integer", Thunk(&I::RemoteCue)),
        M("Function RemoteCueReset : integer", Thunk(&I::RemoteCueReset)),
        M("Function RemoteAutoCueAnnouncer( iAction : TAirliteAction) : integer", Thunk(&I::RemoteAutoCueAnnouncer)),
        M("Function RemoteAutoCueCRM( iAction : TAirliteAction) : integer", Thunk(&I::RemoteAutoCueCRM)),
        M("Function RemoteNonStop( iAction : TAirliteAction) : integer", Thunk(&I::RemoteNonStop)),
        M("Function RemoteComm( iModule : TAirliteModuleType; iAction : TAirliteAction) : integer", Thunk(&I::RemoteComm)),
        M("Function RemoteCough( iModule : TAirliteModuleType; iAction : TAirliteAction) : integer",
          Thunk(&I::RemoteCough)),
        M("Function RemoteVT( iModule : TAirliteModuleType; iAction : TAirliteAction) : integer", Thunk(&I::RemoteVT)),
    };
    return t;
}

} // namespace

// The order counts twice. An enumeration stands before the set built on it, as TAirliteSwitch
// before TAirliteSwitches. The names within an enumeration follow the C++ one, since position
// gives the value: alcGreen is 2 on both sides.
std::vector<std::pair<QString, QString>> TPSImport_AirliteTypes::TypeDeclarations()
{
    return {
        {QStringLiteral("TAirliteColor"), QStringLiteral("( alcNone, alcRed, alcGreen )")},
        {QStringLiteral("TAirliteBlinkSpeed"), QStringLiteral("( albsSlow, albsNormal, albsFast )")},
        {QStringLiteral("TAirliteSwitch"),
         QStringLiteral("( alsButton1A, alsButton2A, alsButton3A, alsButton4A, alsButton5A, alsButton6A, alsButton7A, "
                        "alsButton8A, alsButton1B, alsButton2B, alsButton3B, alsButton4B, alsButton5B, alsButton6B, "
                        "alsButton7B, alsButton8B, alsNonStop, alsMicOn, alsSilenceDetection )")},
        {QStringLiteral("TAirliteSwitches"), QStringLiteral("set of TAirliteSwitch")},
        {QStringLiteral("TAirliteModuleType"),
         QStringLiteral("( almModule1, almModule2, almModule3, almModule4, almModule5, almModule6, almModule7, "
                        "almModule8, almModuleAll )")},
        {QStringLiteral("TAirliteCueType"),
         QStringLiteral("( actModule1, actModule2, actModule3, actModule4, actModule5, actModule6, actModule7, "
                        "actModule8, actAux, actNonStop, actAir, actAll )")},
        {QStringLiteral("TAirliteAction"), QStringLiteral("( alaDeactivate, alaActivate, alaToggle )")},
        {QStringLiteral("TAirlitePlayerOption"),
         QStringLiteral("( apoPFL, apoUsePause, apoTrackState, apoDisableDuringVT, apoDisableLine )")},
        {QStringLiteral("TAirlitePlayerOptions"), QStringLiteral("set of TAirlitePlayerOption")},
        {QStringLiteral("TAirliteCartwallButtons"),
         QStringLiteral("( acbAButtons, acbBButtons, acbAandBButtonsVertical, acbAandBButtonsHorizontal )")},
        {QStringLiteral("TAirliteModuleCommand"), QStringLiteral("( mcCue, mcOn, mcFader, mcStart, mcVT )")},
    };
}

// Declares only the types the compiler does not know yet, so a name that is already declared keeps
// its first declaration and is not added twice.
void TPSImport_AirliteTypes::CompileImport1(TScriptCompiler& iCompiler)
{
    for (const auto& [name, text] : TypeDeclarations())
        if (!iCompiler.FindType(name))
            iCompiler.AddTypeS(name, text);
}

const std::vector<TScriptInterfaceTable>& TPSImport_AirliteInterfaces::Tables()
{
    // Built at the first call and kept until the process ends, so the returned reference stays
    // valid for callers.
    static const std::vector<TScriptInterfaceTable> tables{Table_IAirliteRemote()};
    return tables;
}

void TPSImport_AirliteInterfaces::CompileImport1(TScriptCompiler& iCompiler)
{
    DeclareInterfaceTables(iCompiler, Tables());
}

// Can be called for each script and from several threads: the flag lets the registration run once
// per process, and later calls return without effect.
void RegisterAirliteScriptBindings()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The registry gets a factory, not an object. The names have to match those that OnCreate
        // passes to AddPSPlugin.
        TScriptBindingRegistry::Register(QStringLiteral("AirliteTypes"),
                                         [] { return std::make_unique<TPSImport_AirliteTypes>(); });
        TScriptBindingRegistry::Register(QStringLiteral("AirliteInterfaces"),
                                         [] { return std::make_unique<TPSImport_AirliteInterfaces>(); });
    });
}

KV_DEFINE_CLASS(TAirliteScriptPlugin, [](TClassInfoBuilder<TAirliteScriptPlugin>& b) {
    b.Implements<IScriptPlugin>();
    b.Attribute(ClassIDAttribute(QStringLiteral("AirliteScriptPlugin")));
})

TAirliteScriptPlugin::TAirliteScriptPlugin(IInstanceData* iInstance)
    : TInstanceObject(iInstance)
{
}

TAirliteScriptPlugin::~TAirliteScriptPlugin() = default;

// OnCompile takes the first entry as the declaration of the function it adds, so that header has
// to stay at index 0.
QStringList TAirliteScriptPlugin::FunctionHeaders()
{
    return {QStringLiteral("function AirliteRemote(iIndex: integer): IAirliteRemote;")};
}

void TAirliteScriptPlugin::OnCreate(IScript* iScript)
{
    // Registration comes before the units are requested, as they are requested by name.
    RegisterAirliteScriptBindings();
    iScript->AddPSPlugin(QStringLiteral("AirliteTypes"));
    iScript->AddPSPlugin(QStringLiteral("AirliteInterfaces"));
}

void TAirliteScriptPlugin::OnCompile(IScript* iScript)
{
    // The closure holds the instance pointer and not the plugin, so a call from the script does
    // not go through this object.
    IInstanceData* instance = Instance();
    // The remote is looked up when the script calls the function, so a changed remote list is seen
    // at the next call. A missing argument reads as 0, because value(0) then yields an invalid
    // QVariant. The result travels as a counted IInterface reference inside the QVariant.
    iScript->AddFunction(FunctionHeaders()[0], [instance](const QVariantList& iArguments) {
        return QVariant::fromValue(
            TRef<IInterface>(LocateRemoteOfKind<IAirliteRemote>(instance, iArguments.value(0).toInt()).Get()));
    });
}

KV_DEFINE_CLASS(TAirliteBindingsModule, [](TClassInfoBuilder<TAirliteBindingsModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("AirliteBindings")));
    b.Attribute(HiddenModuleAttribute());
    b.Attribute(ProvidesClassAttribute(ClassOf<TAirliteScriptPlugin>(), 0));
})
