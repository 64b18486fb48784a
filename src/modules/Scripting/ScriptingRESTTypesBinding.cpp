/*
 * Makes the REST request and response records known to scripts, so that their procedures can name
 * these types in their parameters. The plug-in registers the binding unit once and then adds it to
 * each script it is created for.
 */
#include "modules/Scripting/ScriptingRESTTypesBinding.h"

#include "Foundation/KestrovaAttributes.h"
#include "scripting/Engine/ScriptCompiler.h"

#include <mutex>

void TPSImport_ScriptingRESTTypes::CompileImport1(TScriptCompiler& iCompiler)
{
    // Field order matters more than the names: TScriptingRESTPlugin fills these records by
    // position, so a field added or moved here must be changed there too.
    iCompiler.AddTypeS(QStringLiteral("TRESTRequest"),
                       QStringLiteral("record Method : string; Document : string; Parameters : IStrings; "
                                      "UploadDocument : IPersistentStorage; end"));
    iCompiler.AddTypeS(QStringLiteral("TRawRESTRequest"),
                       QStringLiteral("record Method : string; Document : string; Parameters : IStrings; end"));
    iCompiler.AddTypeS(QStringLiteral("TRawRESTResponse"),
                       QStringLiteral("record ResponseNo : integer; ContentType : string; CharSet : string; "
                                      "Data : RawByteString; Handled : boolean; Upgrade : boolean; SendFile : boolean; "
                                      "Filename : string; end"));
}

KV_DEFINE_CLASS(TScriptingRESTScriptPlugin, [](TClassInfoBuilder<TScriptingRESTScriptPlugin>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("ScriptingRESTScriptPlugin")));
})

TScriptingRESTScriptPlugin::TScriptingRESTScriptPlugin(IInstanceData* iInstance) : TBaseScriptPlugin(iInstance) {}

TScriptingRESTScriptPlugin::~TScriptingRESTScriptPlugin() = default;

void TScriptingRESTScriptPlugin::OnCreate(IScript* iScript)
{
    // Plug-in objects are created per script, possibly on different threads; call_once registers
    // the unit a single time and makes the others wait until that is done.
    static std::once_flag once;
    std::call_once(once, [] {
        TScriptBindingRegistry::Register(QStringLiteral("ScriptingRESTTypes"),
                                         [] { return std::make_unique<TPSImport_ScriptingRESTTypes>(); });
    });
    // Must follow the registration, since a unit name not yet registered is skipped without an
    // error.
    iScript->AddPSPlugin(QStringLiteral("ScriptingRESTTypes"));
}
