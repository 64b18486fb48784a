/*
 * Builds the tables of type declarations and constants that scripts need for the encoder, and
 * feeds them to the script compiler, types first. The enumerations' texts come from the program's
 * type information, while the sets and the record are written out by hand and refer to other types
 * by name. Registration stores a factory for this unit and one for the interfaces unit, so plug-in
 * objects are created only when a factory is called.
 */
#include "modules/Encoder/Bindings/EncoderTypesBinding.h"

#include "modules/Encoder/Bindings/EncoderInterfacesBinding.h"
#include "modules/Encoder/EncoderTypes.h"
#include "scripting/Engine/ScriptCompiler.h"

#include <QStringList>

#include <mutex>

namespace {

// "( a, b, c )" of the enumeration's members.
template <class E>
QString EnumText()
{
    // The value E{} serves only to select the type information. Names a, b and c give "( a, b, c
    // )", and their order decides the ordinals in the script, so it has to match the program's.
    return QStringLiteral("( %1 )").arg(EnumTypeInfoOf(E{}).Names.join(QStringLiteral(", ")));
}

// A set holding the members of ordinals 0 and 2 gives 1 + 4 = 5.
template <class E>
qint64 MaskOf(TSet<E> iSet)
{
    return qint64(iSet.Mask());
}

}  // namespace

// The order matters: each set follows the enumeration it names, and a new set type belongs below
// its own enumeration. TSetOfByte, used by the record, is not declared here, so the compiler has
// to know it already.
std::vector<std::pair<QString, QString>> TPSImport_EncoderTypes::TypeDeclarations()
{
    return {
        {QStringLiteral("TBassStreamingFormat"), EnumText<TBassStreamingFormat>()},
        {QStringLiteral("TBassStreamingFormats"), QStringLiteral("set of TBassStreamingFormat")},
        {QStringLiteral("TEncoderState"), EnumText<TEncoderState>()},
        {QStringLiteral("TEncoderConnectionState"), EnumText<TEncoderConnectionState>()},
        {QStringLiteral("TEncoderConnectionCharset"), EnumText<TEncoderConnectionCharset>()},
        {QStringLiteral("TEncoderConnectionCharsets"), QStringLiteral("set of TEncoderConnectionCharset")},
        {QStringLiteral("TEncoderOption"), EnumText<TEncoderOption>()},
        {QStringLiteral("TEncoderOptions"), QStringLiteral("set of TEncoderOption")},
        {QStringLiteral("TEncoderMixer"), EnumText<TEncoderMixer>()},
        {QStringLiteral("TEncoderMixers"), QStringLiteral("set of TEncoderMixer")},
        {QStringLiteral("TEncoderStereoMix"), EnumText<TEncoderStereoMix>()},
        {QStringLiteral("TEncoderBus"), EnumText<TEncoderBus>()},
        {QStringLiteral("TEncoderBusses"), QStringLiteral("set of TEncoderBus")},
        {QStringLiteral("TEncoderInput"), EnumText<TEncoderInput>()},
        {QStringLiteral("TEncoderInputs"), QStringLiteral("set of TEncoderInput")},
        {QStringLiteral("TEncoderStereoMixConfig"), QStringLiteral("record Regions : TSetOfByte; end")},
    };
}

// Set masks are declared as LongInt and the change details as LongWord. The 64-bit Value field
// holds the range of both without a change of sign.
std::vector<TPSImport_EncoderTypes::TConstant> TPSImport_EncoderTypes::Constants()
{
    const QString longInt = QStringLiteral("LongInt");
    const QString longWord = QStringLiteral("LongWord");
    return {
        {QStringLiteral("DefaultEncoderOptions"), longInt, MaskOf(DefaultEncoderOptions)},
        {QStringLiteral("AllBassStreamingFormats"), longInt, MaskOf(AllBassStreamingFormats)},
        {QStringLiteral("PlayerInputs"), longInt, MaskOf(PlayerInputs)},
        {QStringLiteral("MicInputs"), longInt, MaskOf(MicInputs)},
        {QStringLiteral("RecordInputs"), longInt, MaskOf(RecordInputs)},
        {QStringLiteral("MixerInputs"), longInt, MaskOf(MixerInputs)},
        {QStringLiteral("MixerOutputs"), longInt, MaskOf(MixerOutputs)},
        {QStringLiteral("cdECGeneral"), longWord, cdECGeneral},
        {QStringLiteral("cdECState"), longWord, cdECState},
        {QStringLiteral("cdECConnectionDetails"), longWord, cdECConnectionDetails},
        {QStringLiteral("cdECMetadata"), longWord, cdECMetadata},
        {QStringLiteral("cdECListeners"), longWord, cdECListeners},
        {QStringLiteral("cdECBusAudioSink"), longWord, cdECBusAudioSink},
    };
}

void TPSImport_EncoderTypes::CompileImport1(TScriptCompiler& iCompiler)
{
    for (const auto& [name, text] : TypeDeclarations())
        iCompiler.AddTypeS(name, text);
    // The connections' channel mode, unless another unit has it.
    if (!iCompiler.FindType(QStringLiteral("TAudioMode")))
        iCompiler.AddTypeS(QStringLiteral("TAudioMode"), EnumText<TAudioMode>());
    // The value is passed as an integer in both cases; the type name alone decides how the script
    // sees the constant.
    for (const TConstant& constant : Constants())
        iCompiler.AddConstant(constant.Name, constant.TypeName, TPSValue::Int(constant.Value));
}

void RegisterEncoderScriptBindings()
{
    static std::once_flag once;
    // Concurrent first callers wait here until the registration has finished, so both units are
    // available to whoever returns from this function.
    std::call_once(once, [] {
        TScriptBindingRegistry::Register(QStringLiteral("EncoderTypes"),
                                         [] { return std::make_unique<TPSImport_EncoderTypes>(); });
        TScriptBindingRegistry::Register(QStringLiteral("EncoderInterfaces"),
                                         [] { return std::make_unique<TPSImport_EncoderInterfaces>(); });
    });
}
