/*
 * Declares the SAS option types and constants to a script compiler. Two static lists build the
 * declarations without needing a compiler, and CompileImport1 feeds them to the one it is given,
 * types first and then constants. RegisterSASScriptBindings hands factories for this binding and
 * the interface binding to the registry.
 */
#include "modules/SAS/Bindings/SASTypesBinding.h"

#include "modules/SAS/Bindings/SASInterfacesBinding.h"
#include "modules/SAS/SASConfigData.h"
#include "modules/SAS/SASProtocol.h"
#include "scripting/Engine/ScriptCompiler.h"

#include <mutex>

namespace {

// Joins the enumeration's names into a Pascal declaration such as "( a, b )". The script numbers
// the members by their place in this text.
template <class E>
QString EnumText()
{
    return QStringLiteral("( %1 )").arg(EnumTypeInfoOf(E{}).Names.join(QStringLiteral(", ")));
}

} // namespace

std::vector<std::pair<QString, QString>> TPSImport_SASTypes::TypeDeclarations()
{
    // Each enumeration comes before the set built on it, since the set's text refers to the
    // enumeration by name.
    return {
        {QStringLiteral("TSASPlayerOption"), EnumText<TSASPlayerOption>()},
        {QStringLiteral("TSASPlayerOptions"), QStringLiteral("set of TSASPlayerOption")},
        {QStringLiteral("TSASCartwallOption"), EnumText<TSASCartwallOption>()},
        {QStringLiteral("TSASCartwallOptions"), QStringLiteral("set of TSASCartwallOption")},
    };
}

std::vector<TPSImport_SASTypes::TConstant> TPSImport_SASTypes::Constants()
{
    std::vector<TConstant> constants;
    for (const TSASCommandName& name : SASCommandNames())
        constants.push_back({QString::fromLatin1(name.Name), QStringLiteral("LongWord"), name.Code});
    const QString longInt = QStringLiteral("LongInt");
    constants.push_back({QStringLiteral("SAS_MAX_GPI"), longInt, SAS_MAX_GPI});
    // The value scripts have always been given; a player's options in the
    // configuration default to both members (3).
    constants.push_back({QStringLiteral("DefaultSASPlayerOptions"), longInt, 1});
    constants.push_back({QStringLiteral("DefaultSASCartwallOptions"), longInt, TSASCartwallOptions().Mask()});
    return constants;
}

void TPSImport_SASTypes::CompileImport1(TScriptCompiler& iCompiler)
{
    // A type the compiler already knows is left alone, so an existing declaration of that name
    // stays in force.
    for (const auto& [name, text] : TypeDeclarations())
        if (!iCompiler.FindType(name))
            iCompiler.AddTypeS(name, text);
    for (const TConstant& constant : Constants())
        iCompiler.AddConstant(constant.Name, constant.TypeName, TPSValue::Int(constant.Value));
}

void RegisterSASScriptBindings()
{
    // Later calls, also from other threads, register nothing more.
    static std::once_flag once;
    std::call_once(once, [] {
        TScriptBindingRegistry::Register(QStringLiteral("SASTypes"), [] { return std::make_unique<TPSImport_SASTypes>(); });
        TScriptBindingRegistry::Register(QStringLiteral("SASInterfaces"),
                                         [] { return std::make_unique<TPSImport_SASInterfaces>(); });
    });
}
