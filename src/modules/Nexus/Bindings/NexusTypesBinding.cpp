/*
 * Declares the Nexus enumerations, sets, records and constants to the script compiler and
 * registers both Nexus bindings under their names. The enumeration texts come from the program's
 * type information, so the member names are not repeated here. The order of the declarations
 * matters: the XML interfaces precede the records that hold them, and each element type precedes
 * the set or array built on it.
 */
#include "modules/Nexus/Bindings/NexusTypesBinding.h"

#include "Foundation/SXMLDocument.h"
#include "modules/Nexus/Bindings/NexusInterfacesBinding.h"
#include "modules/Nexus/NexusTypes.h"
#include "scripting/Engine/ScriptCompiler.h"

#include <mutex>

namespace {

// Writes an enumeration as script source: members named a, b and c give "( a, b, c )".
template <class E>
QString EnumText()
{
    return QStringLiteral("( %1 )").arg(EnumTypeInfoOf(E{}).Names.join(QStringLiteral(", ")));
}

} // namespace

void TPSImport_NexusTypes::CompileImport1(TScriptCompiler& iCompiler)
{
    // The records hold XML nodes: the core's "SimpleXMLInterface" declares them
    // for every script; a forward declaration stands in should it come later.
    DeclareForwardInterfaces(iCompiler, {{QStringLiteral("ISXMLDocument"), ISXMLDocument::InterfaceID()},
                                         {QStringLiteral("ISXMLNode"), ISXMLNode::InterfaceID()}});
    iCompiler.AddTypeS(QStringLiteral("TNexusStationType"), EnumText<TNexusStationType>());
    iCompiler.AddTypeS(QStringLiteral("TNexusStationTypes"), QStringLiteral("set of TNexusStationType"));
    iCompiler.AddTypeS(QStringLiteral("TNexusFixedField"), EnumText<TNexusFixedField>());
    iCompiler.AddTypeS(QStringLiteral("TNexusFixedFields"), QStringLiteral("set of TNexusFixedField"));
    iCompiler.AddTypeS(QStringLiteral("TNexusMetadataSource"), EnumText<TNexusMetadataSource>());
    iCompiler.AddTypeS(QStringLiteral("TNexusMetadataSources"), QStringLiteral("set of TNexusMetadataSource"));
    iCompiler.AddTypeS(QStringLiteral("TNexusOption"), EnumText<TNexusOption>());
    iCompiler.AddTypeS(QStringLiteral("TNexusOptions"), QStringLiteral("set of TNexusOption"));
    iCompiler.AddTypeS(QStringLiteral("TNexusAttributeField"), QStringLiteral("record Name : string; Field : integer; end"));
    iCompiler.AddTypeS(QStringLiteral("TNexusAttributeFieldArray"), QStringLiteral("array of TNexusAttributeField"));
    // The fields must keep the order of TScriptRecord<TNexusRequest>::Fields(), which carries the
    // values across; change both together.
    iCompiler.AddTypeS(QStringLiteral("TNexusRequest"),
                       QStringLiteral("record Document : ISXMLDocument; Contents : ISXMLNode; end"));
    // Bound in the same way to TScriptRecord<TNexusReply>::Fields(): Document, Status, Contents,
    // Errors.
    iCompiler.AddTypeS(QStringLiteral("TNexusReply"),
                       QStringLiteral("record Document : ISXMLDocument; Status : string; Contents : ISXMLNode; "
                                      "Errors : array of string; end"));
    iCompiler.AddConstant(QStringLiteral("ccMusicMaster"), QStringLiteral("String"),
                          TPSValue::Str(QStringLiteral("MusicMaster")));
    // Script-side values: no script operation takes a field set.
    iCompiler.AddConstant(QStringLiteral("AllNexusFixedFields"), QStringLiteral("LongInt"), TPSValue::Int(31));
    // Declared as a LongInt, so a script sees a plain number here and not a TNexusFixedFields
    // value.
    iCompiler.AddConstant(QStringLiteral("ReadOnlyNexusFixedFields"), QStringLiteral("LongInt"), TPSValue::Int(31));
    iCompiler.AddConstant(QStringLiteral("NeverUpdateNexusFixedFields"), QStringLiteral("LongInt"), TPSValue::Int(3));
}

void RegisterNexusScriptBindings()
{
    // Each new script leads here, possibly from several threads; call_once lets one caller
    // register while the others wait for it to finish. What is registered are factories, which
    // make a new binding object per call.
    static std::once_flag once;
    std::call_once(once, [] {
        TScriptBindingRegistry::Register(QStringLiteral("NexusTypes"), [] { return std::make_unique<TPSImport_NexusTypes>(); });
        TScriptBindingRegistry::Register(QStringLiteral("NexusInterfaces"),
                                         [] { return std::make_unique<TPSImport_NexusInterfaces>(); });
    });
}
