// The Ember+ script plug-in: EmberPlusConsumerRemote over the remote
// controller, and a real script that compiles against the declarations.

#include "modules/EmberPlus/Bindings/EmberPlusScriptPlugin.h"

#include "Actions/ActionEnumerationTables.h"
#include "Classes/Objects/Factory.h"
#include "Classes/Objects/FactoryConstructors.h"
#include "Remotes/Core/RemoteController.h"
#include "Remotes/FakeScript.h"
#include "Remotes/RemoteTestSupport.h"
#include "lib/emberplus/EmberTestSupport.h"
#include "modules/EmberPlus/Bindings/EmberPlusBindingsModule.h"
#include "modules/EmberPlus/EmberPlusConsumerRemote.h"
#include "modules/EmberPlus/EmberPlusEnumerationTables.h"
#include "modules/EmberPlus/EmberPlusProviderRemote.h"
#include "modules/EmberPlus/LawoEmberPlusConsumerRemote.h"
#include "scripting/KestrovaScript.h"

namespace {

// Puts a provider, a plain consumer and a Lawo consumer into one controller, in this order. The
// tests rely on it: the provider takes the first place in the list without being a consumer.
class EmberPlusBindingsTest : public TRemoteTest
{
protected:
    EmberPlusBindingsTest()
    {
        RegisterActionEnumerationTables();
        RegisterEmberPlusEnumerationTables();
        fInstance.SetRemoteController(fController.Get());
        fController->Add(static_cast<IRemote*>(fProvider.Get()));
        fController->Add(static_cast<IRemote*>(fConsumer.Get()));
        fController->Add(static_cast<IRemote*>(fLawo.Get()));
    }
    ~EmberPlusBindingsTest() override
    {
        // Breaks the links between controller, remotes and instance while all of them still exist;
        // the members are released after this body.
        fController->Clear();
        fInstance.SetRemoteController(nullptr);
    }

    // The members are made with fInstance, which belongs to the base class and so exists before
    // them.
    TRef<TRemoteController> fController = MakeInstanceObject<TRemoteController>(&fInstance);
    TRef<TEmberPlusProviderRemote> fProvider = MakeInstanceObject<TEmberPlusProviderRemote>(&fInstance);
    TRef<TEmberPlusConsumerRemote> fConsumer = MakeInstanceObject<TEmberPlusConsumerRemote>(&fInstance);
    TRef<TLawoEmberPlusConsumerRemote> fLawo = MakeInstanceObject<TLawoEmberPlusConsumerRemote>(&fInstance);
};

TEST_F(EmberPlusBindingsTest, TheFunctionCountsOnlyConsumerRemotesAndNamesAFailure)
{
    EXPECT_EQ(ModuleRegistrations(ClassOf<TEmberPlusBindingsModule>()), QStringList{"class TEmberPlusScriptPlugin"});
    const TRef<TEmberPlusScriptPlugin> plugin = MakeInstanceObject<TEmberPlusScriptPlugin>(&fInstance);
    const TRef<TFakeScript> script = MakeRef<TFakeScript>();
    // The fake script only records what the plug-in declares in these two calls, so the
    // declarations can be checked without compiling anything.
    plugin->OnCreate(script.Get());
    plugin->OnCompile(script.Get());
    EXPECT_EQ(script->Plugins, (QStringList{"EmberPlusTypes", "EmberPlusInterfaces"}));
    EXPECT_EQ(script->Headers,
              QStringList{"function EmberPlusConsumerRemote(iIndex: integer): IBaseEmberPlusConsumerRemote;"});
    const TScriptRoutine find = script->Functions.value(QStringLiteral("EmberPlusConsumerRemote"));
    // Calling an empty routine would end the test with an exception, so its presence is asserted
    // first.
    ASSERT_TRUE(find);
    // Index 0 passes over the provider and gives the consumer in second place; index 1 gives the
    // Lawo remote, which counts as a consumer too.
    EXPECT_EQ(Query<IBaseEmberPlusConsumerRemote>(find({0}).value<TRef<IInterface>>()).Get(),
              static_cast<IBaseEmberPlusConsumerRemote*>(fConsumer.Get()));
    EXPECT_EQ(Query<IBaseEmberPlusConsumerRemote>(find({1}).value<TRef<IInterface>>()).Get(),
              static_cast<IBaseEmberPlusConsumerRemote*>(fLawo.Get()));
    // Two consumers make 0 and 1 the valid indexes. One past the end and a negative one must both
    // fail, with the index in the message.
    for (const int index : {2, -1}) {
        try {
            find({index});
            ADD_FAILURE() << index;
        } catch (const EMessage& error) {
            EXPECT_EQ(error.Message(), QStringLiteral("Unable to locate remote: No such remote (%1).").arg(index));
        }
    }
}

TEST_F(EmberPlusBindingsTest, AScriptCompilesAgainstTheDeclarationsAndReadsTheRemote)
{
    TFactory factory(&fInstance, TFactoryConstructors{});
    fInstance.SetFactory(&factory);
    factory.RegisterClass(IScriptPlugin::InterfaceID(), TInstanceObject::CreateAdapter(ClassOf<TEmberPlusScriptPlugin>()), 0);
    // Gives the remote one rule, so that the script has a count and a parameter to read back.
    const TRef<TEmberPlusCommand> rule = MakeInstanceObject<TEmberPlusCommand>(&fInstance);
    rule->SetParameter("Studio/On Air");
    fConsumer->GetCommands()->Add(static_cast<IEmberPlusCommand*>(rule.Get()));
    QString output;
    QString error;
    {
        TKestrovaScript script(&fInstance, nullptr);
        // Reaches through the remote to its list and on to a rule, which needs all three
        // interfaces declared. The remote was never switched on, so the parameter value is empty;
        // the brackets make that visible in the output.
        script.SetText(QStringLiteral(
            "var r: IBaseEmberPlusConsumerRemote; o: TLawoEmberPlusConsumerPlayerOptions;\n"
            "begin\n"
            "  r := EmberPlusConsumerRemote(0);\n"
            "  o := [poPFL];\n"
            "  WriteLn(r.GetCommands.GetCount, ' ', r.GetCommands.GetItem(0).GetParameter, ' [',\n"
            "          r.GetParameterValue('Studio/Gain'), '] ', poPFL in o);\n"
            "end."));
        script.SetOutput([&](const QString& iText) { output += iText; });
        try {
            script.Compile();
            script.Execute();
        } catch (const Exception& e) {
            // The error is only noted here, so that the factory is reset whether the script works
            // or not.
            error = e.Message();
        }
    }
    // The instance lives longer than the local factory and must not keep a pointer to it.
    fInstance.SetFactory(nullptr);
    ASSERT_EQ(error.toStdString(), "");
    // One rule, its parameter with the space kept, an empty value between the brackets, and TRUE
    // because poPFL is in the set.
    EXPECT_EQ(output.toStdString(), "1 Studio/On Air [] TRUE\n");
}

} // namespace
