/*
 * Connects script plug-in classes to the messages and procedures they name. Subscriptions are
 * collected per class from attributes, while procedures are bound per object after each
 * compilation. The host can then ask a plug-in for its message types and hand it messages, which
 * reach the routines bound here.
 */
#include "scripting/BaseScriptPlugin.h"

#include "Foundation/KestrovaAttributes.h"

// ---- TScriptPluginClassConfig ----

KV_DEFINE_CLASS(TScriptPluginClassConfig, [](TClassInfoBuilder<TScriptPluginClassConfig>&) {})

TScriptPluginClassConfig::TScriptPluginClassConfig(TClass iClass) : TUpdateObjectClassConfig(iClass) {}

// ---- TBaseScriptPlugin ----

KV_DEFINE_CLASS(TBaseScriptPlugin, [](TClassInfoBuilder<TBaseScriptPlugin>& b) {
    b.Attribute(ClassTypeDescriptionAttribute(QStringLiteral("Script plugin")));
    b.Attribute(ClassConfigClassAttribute(ClassOf<TScriptPluginClassConfig>()));
    b.Implements<IScriptPlugin>();
})

TBaseScriptPlugin::TBaseScriptPlugin(IInstanceData* iInstance) : TUpdateObject(iInstance) {}

// ---- TNotificationScriptPluginClassConfig ----

KV_DEFINE_CLASS(TNotificationScriptPluginClassConfig, [](TClassInfoBuilder<TNotificationScriptPluginClassConfig>&) {})

TNotificationScriptPluginClassConfig::TNotificationScriptPluginClassConfig(TClass iClass)
    : TScriptPluginClassConfig(iClass) {}

// Keeps the subscriptions and passes every other attribute to the parent, which would otherwise
// never see it.
void TNotificationScriptPluginClassConfig::HandleAttribute(const TCustomAttribute& iAttribute)
{
    if (const auto* subscribe = AttributeAs<SubscribeToAttribute>(iAttribute)) {
        // A repeated type is delivered once all the same.
        if (!fSubscribedMessageTypes.contains(subscribe->Value()))
            fSubscribedMessageTypes.append(subscribe->Value());
        return;
    }
    TInherited::HandleAttribute(iAttribute);
}

// ---- TBaseNotificationScriptPlugin ----

KV_DEFINE_CLASS(TBaseNotificationScriptPlugin, [](TClassInfoBuilder<TBaseNotificationScriptPlugin>& b) {
    b.Attribute(ClassTypeDescriptionAttribute(QStringLiteral("Background script plugin")));
    // Names the configuration class whose HandleAttribute collects the subscriptions;
    // GetSubscribedMessages reads them from there.
    b.Attribute(ClassConfigClassAttribute(ClassOf<TNotificationScriptPluginClassConfig>()));
    b.Implements<INotificationScriptPlugin>();
})

TBaseNotificationScriptPlugin::TBaseNotificationScriptPlugin(IInstanceData* iInstance) : TUpdateObject(iInstance) {}

// Assigns every listed field anew, so no routine of the previous compilation stays bound. The
// binder holds only addresses of the fields and lives just for this call. For example, "fOnOnAir"
// loses its first letter and is looked up as "ONONAIR".
void TBaseNotificationScriptPlugin::AfterCompile(IScript* iScript)
{
    TScriptMethodBinder binder;
    BindMethods(binder);
    for (const auto& [name, field] : binder.Fields()) {
        // The field prefix "f" is not part of the procedure's name.
        const QString procedure = QString::fromLatin1(name).mid(1).toUpper();
        *field = iScript->FindProcedure(procedure);
    }
}

// The list belongs to the class, so all objects of one class give the same answer.
QList<TMessageType> TBaseNotificationScriptPlugin::GetSubscribedMessages() const
{
    return ::GetClassConfig<TNotificationScriptPluginClassConfig>(&ClassInfo()).SubscribedMessageTypes();
}
