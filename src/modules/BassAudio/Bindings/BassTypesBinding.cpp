/*
 * Declares the engine's types and constants to a script compiler and registers both binding units.
 * Two static lists hold the material, type declarations as script source text and constants as
 * name, type and value, and CompileImport1 walks them in order. Enumerations take their members
 * from the program's type information, so those stay in step with the C++ side, while the
 * declarations written out as text must be kept in step by hand.
 */
#include "modules/BassAudio/Bindings/BassTypesBinding.h"

#include "modules/BassAudio/BassErrors.h"
#include "modules/BassAudio/BassTypes.h"
#include "modules/BassAudio/Bindings/BassInterfacesBinding.h"
#include "scripting/Engine/ScriptCompiler.h"

#include <mutex>

namespace {

// Writes an enumeration as a script declaration, such as "( wmShared, wmExclusive )" for
// TWASAPIMode. The members keep the order of the type information, which fixes their ordinals in
// scripts.
template <class E>
QString EnumText()
{
    return QStringLiteral("( %1 )").arg(EnumTypeInfoOf(E{}).Names.join(QStringLiteral(", ")));
}

}  // namespace

// The order matters, because the compiler gets the entries one by one: each enumeration stands
// before the set built on it. An empty text marks an exception class instead of a type
// declaration.
std::vector<std::pair<QString, QString>> TPSImport_BassTypes::TypeDeclarations()
{
    return {
        {QStringLiteral("TFloatArray"), QStringLiteral("array of single")},
        {QStringLiteral("TBassNativePlaybackDeviceOption"), EnumText<TBassNativePlaybackDeviceOption>()},
        {QStringLiteral("TBassNativePlaybackDeviceOptions"), QStringLiteral("set of TBassNativePlaybackDeviceOption")},
        {QStringLiteral("TBassNativeRecordDeviceOption"), EnumText<TBassNativeRecordDeviceOption>()},
        {QStringLiteral("TBassNativeRecordDeviceOptions"), QStringLiteral("set of TBassNativeRecordDeviceOption")},
        {QStringLiteral("TBassOption"), EnumText<TBassOption>()},
        {QStringLiteral("TBassOptions"), QStringLiteral("set of TBassOption")},
        {QStringLiteral("TAudioMode"), QStringLiteral("( amMono, amStereo, amJointStereo )")},
        {QStringLiteral("TEncoderWMAOption"), QStringLiteral("( ewoWMAPro, ewoVariableBitrate )")},
        {QStringLiteral("TEncoderWMAOptions"), QStringLiteral("set of TEncoderWMAOption")},
        {QStringLiteral("TBassLevelData"),
         QStringLiteral("record ChannelCount : integer; Levels : TChannelLevelStateArray; TempLevels : TLevelArray; "
                        "WindowSize : integer; CurSample : integer; NextChannel : integer; DSP : cardinal; end")},
        {QStringLiteral("EBassAudio"), QString()},  // the exception class
        {QStringLiteral("TRecordChannelPair"), QStringLiteral("record RecordChannel : cardinal; SplitChannel : cardinal; end")},
        {QStringLiteral("TWASAPIMode"), EnumText<TWASAPIMode>()},
        {QStringLiteral("TWASAPIOption"), EnumText<TWASAPIOption>()},
        {QStringLiteral("TWASAPIOptions"), QStringLiteral("set of TWASAPIOption")},
        {QStringLiteral("TBassASIODeviceOption"), EnumText<TBassASIODeviceOption>()},
        {QStringLiteral("TBassASIODeviceOptions"), QStringLiteral("set of TBassASIODeviceOption")},
        {QStringLiteral("TBassNoAudioClockSource"), EnumText<TBassNoAudioClockSource>()},
        {QStringLiteral("TBassNoAudioClockSources"), QStringLiteral("set of TBassNoAudioClockSource")},
    };
}

// The first four entries are the file callback constants, and CompileImport1 picks them out by
// position. A new constant belongs after them, or both loops there need a new bound. The defaults
// are given as the integer masks of their sets, not as set values.
std::vector<TPSImport_BassTypes::TConstant> TPSImport_BassTypes::Constants()
{
    const QString longInt = QStringLiteral("LongInt");
    return {
        {QStringLiteral("BASS_FILE_CLOSE"), longInt, 0},
        {QStringLiteral("BASS_FILE_READ"), longInt, 1},
        {QStringLiteral("BASS_FILE_LEN"), longInt, 3},
        {QStringLiteral("BASS_FILE_SEEK"), longInt, 4},
        {QStringLiteral("DefaultBassOptions"), longInt, TBassOptions{boPitching, boStreamPrescan}.Mask()},
        {QStringLiteral("DefaultBassNativePlaybackDeviceOptions"), longInt,
         TBassNativePlaybackDeviceOptions{bnpdoForceMultichannel, bnpdoEnableMultichannelDevice}.Mask()},
        {QStringLiteral("DefaultBassNativeRecordDeviceOptions"), longInt, TBassNativeRecordDeviceOptions{}.Mask()},
        {QStringLiteral("DefaultWASAPIOptions"), longInt, TWASAPIOptions{}.Mask()},
        {QStringLiteral("DefaultBassASIODeviceOptions"), longInt, TBassASIODeviceOptions{badoIgnoreDevice}.Mask()},
        {QStringLiteral("cdDSPParameter"), QStringLiteral("LongWord"), cdDSPParameter},
    };
}

// Adds the file constants and the driver name first, then the types, then the remaining constants.
void TPSImport_BassTypes::CompileImport1(TScriptCompiler& iCompiler)
{
    const QString longInt = QStringLiteral("LongInt");
    const std::vector<TConstant> constants = Constants();
    for (int i = 0; i < 4; ++i)
        iCompiler.AddConstant(constants[size_t(i)].Name, longInt, TPSValue::Int(constants[size_t(i)].Value));
    iCompiler.AddConstant(QStringLiteral("BASS_NATIVE_AUDIO_NAME"), QStringLiteral("String"),
                          TPSValue::Str(QStringLiteral("DirectSound")));
    // A name the compiler already knows is skipped whole and keeps its earlier declaration; for
    // EBassAudio that would leave out the binding to the program's exception as well.
    for (const auto& [name, text] : TypeDeclarations()) {
        // Another unit (the encoder's) may have declared the channel mode.
        if (iCompiler.FindType(name))
            continue;
        if (!text.isEmpty()) {
            iCompiler.AddTypeS(name, text);
            continue;
        }
        // Program errors of the engine reach scripts as objects of it.
        iCompiler.AddClassN(iCompiler.FindClass(QStringLiteral("EXCEPTION")), name);
        // The dynamic_cast also matches classes derived from EBassAudio and gives null for other
        // exceptions, so those are left to other bindings.
        iCompiler.BindExceptionClass(name, [](const std::exception& e) { return dynamic_cast<const EBassAudio*>(&e) != nullptr; });
    }
    // Starts where the first loop ended; of the ten constants these are the last six, each with
    // the type named in its entry.
    for (size_t i = 4; i < constants.size(); ++i)
        iCompiler.AddConstant(constants[i].Name, constants[i].TypeName, TPSValue::Int(constants[i].Value));
}

// May be called for every script and from several threads: call_once lets one call register while
// others wait for it. What is registered are factories, so each request makes a new unit object.
void RegisterBassAudioScriptBindings()
{
    static std::once_flag once;
    std::call_once(once, [] {
        TScriptBindingRegistry::Register(QStringLiteral("BassInterfaces"),
                                         [] { return std::make_unique<TPSImport_BassInterfaces>(); });
        TScriptBindingRegistry::Register(QStringLiteral("BassTypes"), [] { return std::make_unique<TPSImport_BassTypes>(); });
    });
}
