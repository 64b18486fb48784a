/*
 * Gives scripts access to the Ember+ consumer remotes of their instance. OnCreate registers the
 * bindings and adds both plug-ins to the script, which makes the interface type known for the
 * function that OnCompile declares with it. That function only converts its argument and leaves
 * the search to EmberPlusConsumerRemote.
 */
#include "modules/EmberPlus/Bindings/EmberPlusScriptPlugin.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Remotes/Core/RemoteControllerIntf.h"
#include "modules/EmberPlus/Bindings/EmberPlusBindings.h"

#include <QCoreApplication>

TRef<IBaseEmberPlusConsumerRemote> EmberPlusConsumerRemote(IInstanceData* iInstance, int iIndex)
{
    // The throws inside this block are caught below too, so a missing controller reads "Unable to
    // locate remote: No remote controller".
    try {
        IRemoteController* controller = iInstance ? iInstance->GetRemoteController() : nullptr;
        if (!controller)
            throw EMessage(QStringLiteral("No remote controller"));
        int seen = 0;
        for (int index = 0; index < controller->GetCount(); ++index) {
            const TRef<IBaseEmberPlusConsumerRemote> remote =
                Query<IBaseEmberPlusConsumerRemote>(controller->GetItem(index).Get());
            // seen advances only for Ember+ consumers, because && skips the increment for other
            // remotes. With another remote at 0 and consumers at 1 and 2, iIndex 1 returns the one
            // at 2. A negative or too large iIndex matches none and ends in the throw after the
            // loop.
            if (remote && seen++ == iIndex)
                return remote;
        }
        throw EMessage(QStringLiteral("No such remote (%1).").arg(iIndex));
    } catch (const std::exception& e) {
        throw EMessage(QCoreApplication::translate("EmberPlusScriptPlugin", "Unable to locate remote: %1")
                           .arg(QString::fromUtf8(e.what())));
    }
}

KV_DEFINE_CLASS(TEmberPlusScriptPlugin, [](TClassInfoBuilder<TEmberPlusScriptPlugin>& b) {
    b.Implements<IScriptPlugin>();
    b.Attribute(ClassIDAttribute(QStringLiteral("EmberPlusScriptPlugin")));
})

TEmberPlusScriptPlugin::TEmberPlusScriptPlugin(IInstanceData* iInstance)
    : TInstanceObject(iInstance)
{
}

TEmberPlusScriptPlugin::~TEmberPlusScriptPlugin() = default;

QStringList TEmberPlusScriptPlugin::FunctionHeaders()
{
    return {QStringLiteral("function EmberPlusConsumerRemote(iIndex: integer): IBaseEmberPlusConsumerRemote;")};
}

void TEmberPlusScriptPlugin::OnCreate(IScript* iScript)
{
    RegisterEmberPlusScriptBindings();
    iScript->AddPSPlugin(QStringLiteral("EmberPlusTypes"));
    iScript->AddPSPlugin(QStringLiteral("EmberPlusInterfaces"));
}

void TEmberPlusScriptPlugin::OnCompile(IScript* iScript)
{
    IInstanceData* instance = Instance();
    // The function holds the instance pointer, so it may run only while that instance exists. A
    // missing argument reads as 0, the first consumer.
    iScript->AddFunction(FunctionHeaders()[0], [instance](const QVariantList& iArguments) {
        return QVariant::fromValue(TRef<IInterface>(EmberPlusConsumerRemote(instance, iArguments.value(0).toInt())));
    });
}
