/*
 * Gives the script compiler the DHD constants and types and registers both DHD bindings by name.
 * Enumerations are generated from the names of the C++ enumerations, while records and arrays are
 * written out as text. CompileImport1 adds the range constants first, then the types, then the
 * remaining constants, because the label array names two range constants as its bounds.
 */
#include "modules/DHD/Bindings/DHDTypesBinding.h"

#include "modules/DHD/Bindings/DHDInterfacesBinding.h"
#include "modules/DHD/DHDConfigRecords.h"
#include "modules/DHD/DHDTypes.h"
#include "scripting/Engine/ScriptCompiler.h"

#include <mutex>

namespace {

// Two names A and B give "( A, B )". Position decides the ordinal in such a declaration, so the
// order of Names decides which value a script passes.
template <class E>
QString EnumText()
{
    return QStringLiteral("( %1 )").arg(EnumTypeInfoOf(E{}).Names.join(QStringLiteral(", ")));
}

// The set type is appended after its enumeration because its text refers to it: TDHDVTChannel is
// followed by TDHDVTChannels, "set of TDHDVTChannel". Without iSetName only the enumeration is
// added.
template <class E>
void AddEnum(std::vector<std::pair<QString, QString>>& ioTypes, const char* iName, const char* iSetName = nullptr)
{
    ioTypes.push_back({QString::fromLatin1(iName), EnumText<E>()});
    if (iSetName)
        ioTypes.push_back({QString::fromLatin1(iSetName), QStringLiteral("set of ") + QString::fromLatin1(iName)});
}

} // namespace

// Kept apart from Constants() because these must be known before the types are parsed. Most limits
// are taken from the C++ constants, so scripts follow when those change.
std::vector<TPSImport_DHDTypes::TConstant> TPSImport_DHDTypes::RangeConstants()
{
    return {
        {QStringLiteral("MIN_DHD_LOGIC"), MIN_DHD_LOGIC},
        {QStringLiteral("MAX_DHD_LOGIC"), MAX_DHD_LOGIC},
        {QStringLiteral("MAX_RM2200D_BUTTON"), cMaxRM2200DButton},
        {QStringLiteral("MIN_DHD_GLOBALLABEL"), MIN_DHD_GLOBALLABEL},
        {QStringLiteral("MAX_DHD_GLOBALLABEL"), MAX_DHD_GLOBALLABEL},
        {QStringLiteral("MIN_DHD_OBJECTID"), 1},
        {QStringLiteral("MAX_DHD_OBJECTID"), cMaxDHDObjectID},
        {QStringLiteral("MIN_DHD_MIXER"), 1},
        {QStringLiteral("MAX_DHD_MIXER"), cDHDControlAPIMixerCount},
        {QStringLiteral("MIN_DHD_CHANNEL"), 1},
        {QStringLiteral("MAX_DHD_CHANNEL"), cMaxDHDChannel},
        {QStringLiteral("MIN_DHD_FADER"), 1},
        {QStringLiteral("MAX_DHD_FADER"), cMaxDHDFader},
    };
}

// The list is declared from front to back, so a type has to stand after those it mentions.
std::vector<std::pair<QString, QString>> TPSImport_DHDTypes::TypeDeclarations()
{
    std::vector<std::pair<QString, QString>> types;
    AddEnum<TCommunicationMode>(types, "TCommunicationMode");
    AddEnum<TDHDConsoleType>(types, "TDHDConsoleType", "TDHDConsoleTypes");
    AddEnum<TDHDLevelNotification>(types, "TDHDLevelNotification", "TDHDLevelNotifications");
    AddEnum<TDHDPlayerOption>(types, "TDHDPlayerOption", "TDHDPlayerOptions");
    AddEnum<TDHDCartwallOption>(types, "TDHDCartwallOption", "TDHDCartwallOptions");
    AddEnum<TDHDPlayerState>(types, "TDHDPlayerState");
    AddEnum<TDHDVTChannel>(types, "TDHDVTChannel", "TDHDVTChannels");
    AddEnum<TDHDLogicType>(types, "TDHDLogicType", "TDHDLogicTypes");
    AddEnum<TDHDGlobalStateOption>(types, "TDHDGlobalStateOption", "TDHDGlobalStateOptions");
    // Fields and their order match TScriptRecord<TDHDChannelInfo>; change both together.
    types.push_back({QStringLiteral("TDHDChannelInfo"),
                     QStringLiteral("record Number : integer; Name : string; FaderStartLogic : word; PFLLogic : word; "
                                    "InputAudioID : cardinal; end")});
    // Refers to the record just added and so must follow it.
    types.push_back({QStringLiteral("TDHDChannelInfoArray"), QStringLiteral("array of TDHDChannelInfo")});
    types.push_back({QStringLiteral("TDHDChannelState"),
                     QStringLiteral("record IsOn : boolean; PFL : boolean; Level : single; end")});
    AddEnum<TRM2200DPlayerOption>(types, "TRM2200DPlayerOption", "TRM2200DPlayerOptions");
    types.push_back({QStringLiteral("TDHDRESTLogInterfaceGlobalLabelConfig"),
                     QStringLiteral("array [  MIN_DHD_GLOBALLABEL ..  MAX_DHD_GLOBALLABEL] of string")});
    return types;
}

std::vector<TPSImport_DHDTypes::TConstant> TPSImport_DHDTypes::Constants()
{
    return {
        {QStringLiteral("RM2200D_CMD_CTRL_BUTTON"), 71},
        {QStringLiteral("RM2200D_CMD_PARAM_FADERSTATUS"), 201},
        {QStringLiteral("RM2200D_CMD_PARAM_FADERASSIGN"), 203},
        // The numbers scripts have always been given, not the sets.
        {QStringLiteral("DefaultDHDPlayerOptions"), 1},
        {QStringLiteral("DefaultDHDCartwallOptions"), 0},
        {QStringLiteral("ConfigurableMasterStateLogics"), 3},
        {QStringLiteral("DefaultDHDGlobalStateOptions"), 0},
        {QStringLiteral("DefaultRM2200DPlayerOptions"), 1},
    };
}

void TPSImport_DHDTypes::CompileImport1(TScriptCompiler& iCompiler)
{
    const QString longInt = QStringLiteral("LongInt");
    for (const TConstant& constant : RangeConstants())
        iCompiler.AddConstant(constant.Name, longInt, TPSValue::Int(constant.Value));
    // A type already known under that name is kept, and its text here is not used.
    for (const auto& [name, text] : TypeDeclarations())
        if (!iCompiler.FindType(name))
            iCompiler.AddTypeS(name, text);
    for (const TConstant& constant : Constants())
        iCompiler.AddConstant(constant.Name, longInt, TPSValue::Int(constant.Value));
}

// TDHDScriptPlugin calls this for each script it is created for, possibly on several threads.
// call_once lets the first call register both names while others wait for it. What is registered
// are factories, which make a new binding object on each request.
void RegisterDHDScriptBindings()
{
    static std::once_flag once;
    std::call_once(once, [] {
        TScriptBindingRegistry::Register(QStringLiteral("DHDTypes"), [] { return std::make_unique<TPSImport_DHDTypes>(); });
        TScriptBindingRegistry::Register(QStringLiteral("DHDInterfaces"),
                                         [] { return std::make_unique<TPSImport_DHDInterfaces>(); });
    });
}
