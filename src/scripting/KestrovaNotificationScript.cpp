/*
 * Extends the plain script host with notification plug-ins that react to messages. Construction
 * gathers the plug-ins and the message types they want. Compile then lets each one bind to the new
 * runtime and collects the procedure names it wants cached. ProcessMessage walks the same list, so
 * the order set at construction is also the order of binding and delivery.
 */
#include "scripting/KestrovaNotificationScript.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "scripting/CoreNotificationScriptPlugin.h"

TKestrovaNotificationScript::TKestrovaNotificationScript(IInstanceData* iInstance, TMessageHandle iMessageHandle)
    : TKestrovaScript(iInstance, nullptr), fMessageHandle(iMessageHandle)
{
    // The host's constructor made its own plug-ins; these come after them.
    CreateNotificationPlugins();
}

TKestrovaNotificationScript::~TKestrovaNotificationScript() = default;

void TKestrovaNotificationScript::CreateNotificationPlugins()
{
    // A null reference is skipped, so a factory object that does not offer the interface never
    // enters the list and the loops elsewhere need no null test.
    const auto add = [this](TRef<INotificationScriptPlugin> iPlugin) {
        if (!iPlugin)
            return;
        // Must come before the move below, which leaves iPlugin empty.
        fSubscribedMessageTypes += iPlugin->GetSubscribedMessages();
        fNotificationPlugins.push_back(std::move(iPlugin));
    };
    add(TRef<INotificationScriptPlugin>(
        MakeInstanceObject<TCoreNotificationScriptPlugin>(fInstance, fMessageHandle).Get()));
    IFactory* factory = fInstance ? fInstance->GetFactory() : nullptr;
    if (!factory)
        return;
    const QUuid id = INotificationScriptPlugin::InterfaceID();
    const int count = int(factory->GetClasses(id).size());
    for (int i = 0; i < count; ++i)
        add(Query<INotificationScriptPlugin>(factory->CreateObject(id, i).Get()));
}

void TKestrovaNotificationScript::OnCompileHook(TScriptCompiler& iCompiler)
{
    TKestrovaScript::OnCompileHook(iCompiler);
    for (const TRef<INotificationScriptPlugin>& plugin : fNotificationPlugins)
        plugin->OnCompile(this);
}

void TKestrovaNotificationScript::Compile()
{
    // Throws when the text does not compile, so the binding below runs only with a fresh runtime
    // in place.
    TKestrovaScript::Compile();
    fCachedMethods.clear();
    for (const TRef<INotificationScriptPlugin>& plugin : fNotificationPlugins) {
        plugin->AfterCompile(this);
        QStringList names;
        plugin->GetCachedMethodNames(names);
        for (const QString& name : names) {
            const QString upper = name.toUpper();
            // A name is kept only if the script declares it, and once even if two plug-ins ask for
            // it.
            if (FindProcedure(upper) && !fCachedMethods.contains(upper))
                fCachedMethods << upper;
        }
    }
}

void TKestrovaNotificationScript::ProcessMessage(const TMessageRec& iMessage)
{
    for (const TRef<INotificationScriptPlugin>& plugin : fNotificationPlugins)
        plugin->ProcessMessage(iMessage);
}
