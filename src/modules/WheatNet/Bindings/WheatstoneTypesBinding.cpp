/*
 * Declares to a script compiler the mixer's command enumeration, a set type over it and two
 * integer limits, all taken from the C++ definitions so that scripts see the same values.
 */
#include "modules/WheatNet/Bindings/WheatstoneTypesBinding.h"

#include "modules/WheatNet/WheatNetRemoteIntf.h"
#include "modules/WheatNet/WheatstoneTypes.h"
#include "scripting/Engine/ScriptCompiler.h"

namespace {

template <class E>
QString EnumText()
{
    // Names a and b give "( a, b )", the script form of an enumeration.
    return QStringLiteral("( %1 )").arg(EnumTypeInfoOf(E{}).Names.join(QStringLiteral(", ")));
}

}  // namespace

void TPSImport_WheatstoneTypes::CompileImport1(TScriptCompiler& iCompiler)
{
    iCompiler.AddTypeS(QStringLiteral("TWheatstoneInputCommand"), EnumText<TWheatstoneInputCommand>());
    // The set refers to the enumeration by name, so that type is declared first.
    iCompiler.AddTypeS(QStringLiteral("TWheatstoneInputCommands"), QStringLiteral("set of TWheatstoneInputCommand"));
    iCompiler.AddConstant(QStringLiteral("WHEATSTONE_MIXER_MAX_INPUT"), QStringLiteral("LongInt"),
                          TPSValue::Int(WHEATSTONE_MIXER_MAX_INPUT));
    iCompiler.AddConstant(QStringLiteral("WHEATSTONE_BLADE_MAX_SLIO"), QStringLiteral("LongInt"),
                          TPSValue::Int(WHEATSTONE_BLADE_MAX_SLIO));
}
