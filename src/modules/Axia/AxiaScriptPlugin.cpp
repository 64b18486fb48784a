/*
 * Makes Axia remotes reachable from scripts: creating a script pulls in the two binding units, and
 * compiling it adds a lookup function whose declaration comes from FunctionHeaders.
 */
#include "modules/Axia/AxiaScriptPlugin.h"

#include "Foundation/KestrovaAttributes.h"
#include "Remotes/Core/RemoteLookup.h"
#include "modules/Axia/AxiaRemoteIntf.h"

KV_DEFINE_CLASS(TAxiaScriptPlugin, [](TClassInfoBuilder<TAxiaScriptPlugin>& b) {
    b.Implements<IScriptPlugin>();
    b.Attribute(ClassIDAttribute(QStringLiteral("AxiaScriptPlugin")));
})

TAxiaScriptPlugin::TAxiaScriptPlugin(IInstanceData* iInstance)
    : TInstanceObject(iInstance)
{
}

TAxiaScriptPlugin::~TAxiaScriptPlugin() = default;

QStringList TAxiaScriptPlugin::FunctionHeaders()
{
    return {QStringLiteral("function AxiaRemote(iIndex: integer): IAxiaRemote;")};
}

void TAxiaScriptPlugin::OnCreate(IScript* iScript)
{
    iScript->AddPSPlugin(QStringLiteral("AxiaTypes"));
    iScript->AddPSPlugin(QStringLiteral("AxiaInterfaces"));
}

void TAxiaScriptPlugin::OnCompile(IScript* iScript)
{
    // The lambda captures the instance pointer and not this, so a call doesn't go through the
    // plugin object. A missing argument gives an invalid variant, which toInt turns into index 0.
    IInstanceData* instance = Instance();
    iScript->AddFunction(FunctionHeaders().at(0), [instance](const QVariantList& iArguments) {
        const TRef<IAxiaRemote> remote = LocateRemoteOfKind<IAxiaRemote>(instance, iArguments.value(0).toInt());
        return QVariant::fromValue(TRef<IInterface>(remote));
    });
}
