/*
 * Declares the player options and the two limits to the script compiler, taking names and values
 * from the C++ declarations so that both sides agree.
 */
#include "modules/Axia/Bindings/AxiaTypesBinding.h"

#include "modules/Axia/AxiaRemoteConfigData.h"
#include "modules/Axia/AxiaTypes.h"
#include "scripting/Engine/ScriptCompiler.h"

namespace {

template <class E>
QString EnumText()
{
    // Builds the script's enum syntax, such as "( apoPFL, apoUsePause )".
    return QStringLiteral("( %1 )").arg(EnumTypeInfoOf(E{}).Names.join(QStringLiteral(", ")));
}

}  // namespace

void TPSImport_AxiaTypes::CompileImport1(TScriptCompiler& iCompiler)
{
    iCompiler.AddTypeS(QStringLiteral("TAxiaPlayerOption"), EnumText<AxiaTypes::TAxiaPlayerOption>());
    // The set refers to the enum by name and so follows its declaration.
    iCompiler.AddTypeS(QStringLiteral("TAxiaPlayerOptions"), QStringLiteral("set of TAxiaPlayerOption"));
    iCompiler.AddConstant(QStringLiteral("AXIA_MAX_PORT"), QStringLiteral("LongInt"), TPSValue::Int(AXIA_MAX_PORT));
    iCompiler.AddConstant(QStringLiteral("AXIA_MAX_PIN"), QStringLiteral("LongInt"), TPSValue::Int(AXIA_MAX_PIN));
}
