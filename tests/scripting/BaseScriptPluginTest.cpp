/*
 * Checks that a plug-in's routine fields are tied by name to the procedures of a compiled script,
 * and that message subscriptions declared on a base and a derived class are merged. The two test
 * plug-ins form a small hierarchy in which each class binds its own field or fields after its
 * base. The test compiles a script, hands it to AfterCompile, and then sends messages whose effect
 * is read back from a script global.
 */
#include "scripting/BaseScriptPlugin.h"

#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "scripting/KestrovaScript.h"

#include <gtest/gtest.h>

namespace {

constexpr TMessageType cTestMessage = MSG_SCRIPT_TIMER;
constexpr TMessageType cOtherMessage = MSG_AFTEREDITPLAYLISTITEM;

class TTestBasePlugin : public TBaseNotificationScriptPlugin
{
    KV_CLASS(TTestBasePlugin, TBaseNotificationScriptPlugin)

public:
    using TBaseNotificationScriptPlugin::TBaseNotificationScriptPlugin;
    TScriptRoutine fOnBase;

protected:
    void BindMethods(TScriptMethodBinder& ioBinder) override
    {
        TBaseNotificationScriptPlugin::BindMethods(ioBinder);
        ioBinder.Bind("fOnBase", fOnBase);
    }
};

class TTestPlugin : public TTestBasePlugin
{
    KV_CLASS(TTestPlugin, TTestBasePlugin)

public:
    using TTestBasePlugin::TTestBasePlugin;
    TScriptRoutine fOnFoo;
    TScriptRoutine fOnMissing;
    int Delivered = 0;

protected:
    void BindMethods(TScriptMethodBinder& ioBinder) override
    {
        // Without this call fOnBase would stay unbound, because each level binds just its own
        // fields.
        TTestBasePlugin::BindMethods(ioBinder);
        ioBinder.Bind("fOnFoo", fOnFoo);
        ioBinder.Bind("fOnMissing", fOnMissing);
    }
    void DoProcessMessage(const TMessageRec& iMessage) override
    {
        TTestBasePlugin::DoProcessMessage(iMessage);
        if (iMessage.MessageType != cTestMessage)
            return;
        ++Delivered;
        // A field with no matching procedure tests false, so it is checked before the call.
        if (fOnFoo)
            fOnFoo({iMessage.Data.value(0)});
        if (fOnMissing)
            fOnMissing({});
    }
};

}  // namespace

KV_DEFINE_CLASS(TTestBasePlugin, [](TClassInfoBuilder<TTestBasePlugin>& b) {
    b.Attribute(SubscribeToAttribute(cTestMessage));
})

KV_DEFINE_CLASS(TTestPlugin, [](TClassInfoBuilder<TTestPlugin>& b) {
    // Repeating a type is harmless.
    b.Attribute(SubscribeToAttribute(cTestMessage));
    b.Attribute(SubscribeToAttribute(cOtherMessage));
})

TEST(BaseScriptPluginTest, FieldsBindToProceduresOfTheSameName)
{
    TFakeInstanceData instance;
    const TRef<TTestPlugin> plugin = MakeInstanceObject<TTestPlugin>(&instance);
    // Both classes subscribe to cTestMessage, yet it is listed once, with the base class's entry
    // first.
    EXPECT_EQ(plugin->GetSubscribedMessages(), (QList<TMessageType>{cTestMessage, cOtherMessage}));
    TKestrovaScript script(&instance, nullptr);
    // The lookup has to ignore case and the leading f: onfoo serves fOnFoo.
    script.SetText(QStringLiteral("var total: integer;\nprocedure onfoo(a: integer); begin total := total + a; end;\n"
                                  "procedure OnBase; begin end;\nbegin end."));
    script.Compile();
    plugin->AfterCompile(&script);
    EXPECT_TRUE(plugin->fOnFoo);
    EXPECT_TRUE(plugin->fOnBase);
    EXPECT_FALSE(plugin->fOnMissing);
    TMessageRec message;
    message.MessageType = cTestMessage;
    message.Data = {5};
    plugin->ProcessMessage(message);
    plugin->ProcessMessage(message);
    EXPECT_EQ(plugin->Delivered, 2);
    // The global starts at 0 and gets 5 from each of the two messages, which gives 10.
    EXPECT_EQ(script.Runtime()->Globals[0].I, 10);
}
