// The D-MAX script plug-in: DMAXRemote over the remote list, and a real
// script compiled against the D-MAX types, constants and interface that
// sets commands and sends GO and PFL frames.

#include "modules/DMAX/Bindings/DMAXBindings.h"

#include "Actions/ActionEnumerationTables.h"
#include "Classes/Objects/Factory.h"
#include "Classes/Objects/FactoryConstructors.h"
#include "Remotes/Core/RemoteController.h"
#include "Remotes/FakeScript.h"
#include "Remotes/SerialRemoteTestSupport.h"
#include "scripting/KestrovaScript.h"

namespace {

// Adds a remote controller to the serial test, because the plug-in looks for its remotes there.
// The remote itself and its cable come from the base class.
class DMAXScriptPluginTest : public TSerialRemoteTest<TDMAXRemote>
{
protected:
    DMAXScriptPluginTest()
    {
        RegisterActionEnumerationTables();
        fInstance.SetRemoteController(fController.Get());
    }
    ~DMAXScriptPluginTest() override
    {
        // The list lets go of its remotes, and the instance of its pointer to the controller,
        // before fController is released right after this body.
        fController->Clear();
        fInstance.SetRemoteController(nullptr);
    }

    TRef<TRemoteController> fController = MakeInstanceObject<TRemoteController>(&fInstance);
};

TEST_F(DMAXScriptPluginTest, DMAXRemoteFindsOnlyDMAXRemotesAndSaysWhenThereIsNone)
{
    const TRef<TSerialRemote> other = MakeInstanceObject<TSerialRemote>(&fInstance);
    fController->Add(other.Get());
    // The controller takes an IRemote; the cast picks that one among the interfaces of the remote.
    fController->Add(static_cast<IRemote*>(fRemote.Get()));
    const TRef<TDMAXScriptPlugin> plugin = MakeInstanceObject<TDMAXScriptPlugin>(&fInstance);
    const TRef<TFakeScript> script = MakeRef<TFakeScript>();
    plugin->OnCreate(script.Get());
    plugin->OnCompile(script.Get());
    EXPECT_EQ(script->Plugins, (QStringList{"DMAXTypes", "DMAXInterfaces"}));
    EXPECT_EQ(script->Headers, QStringList{"function DMAXRemote(iIndex: integer): IDMAXRemote;"});
    const TScriptRoutine find = script->Functions.value(QStringLiteral("DMAXRemote"));
    ASSERT_TRUE(find);
    // The serial remote comes first in the list but is not counted, so index 0 is the D-MAX remote
    // in second place.
    EXPECT_EQ(Query<IDMAXRemote>(find({0}).value<TRef<IInterface>>()).Get(), static_cast<IDMAXRemote*>(fRemote.Get()));
    try {
        // With a single D-MAX remote, index 1 is already one too many and must raise the error;
        // returning at all is a failure.
        find({1});
        ADD_FAILURE();
    } catch (const EMessage& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Unable to locate remote: No such item"));
    }
    EXPECT_EQ(ModuleRegistrations(ClassOf<TDMAXBindingsModule>()), QStringList{"class TDMAXScriptPlugin"});
}

TEST_F(DMAXScriptPluginTest, AScriptSetsCommandsAndSendsGoAndPFL)
{
    ASSERT_TRUE(fCable.IsReady());
    TFactory factory(&fInstance, TFactoryConstructors{});
    fInstance.SetFactory(&factory);
    // Makes the plug-in known under its interface, so that the script engine can create it by
    // itself; the test never hands it over.
    factory.RegisterClass(IScriptPlugin::InterfaceID(), TInstanceObject::CreateAdapter(ClassOf<TDMAXScriptPlugin>()), 0);
    fController->Add(static_cast<IRemote*>(fRemote.Get()));
    fRemote->SetActive(true);
    fCable.Read(24 * 5, 5000);
    QString output;
    QString error;
    {
        // The block ends the script, and with it the references it holds, before the factory is
        // taken away.
        TKestrovaScript script(&fInstance, nullptr);
        // The constants are checked by reading back with plain numbers: DMAX_INPUT_MAX has to be
        // 32 and DMAX_INPUT_MIN 1. No routing report has arrived, so channel 9 has fader 0.
        script.SetText(QStringLiteral(
            "var r: IDMAXRemote; k: TDMAXKeys;\n"
            "begin\n"
            "  r := DMAXRemote(0);\n"
            "  r.SetCommand(dkNext, DMAX_INPUT_MAX, True, 'PLAYLIST 1 NEXT');\n"
            "  r.SetVolumeCommand(DMAX_INPUT_MIN, 'MIXER $DB');\n"
            "  r.SetGoStatus(2, True);\n"
            "  r.SetPFL(0);\n"
            "  k := [dkOPT];\n"
            "  WriteLn(r.GetCommand(dkNext, 32, True), ' ', r.GetVolumeCommand(1), ' ', r.GetFaderOfChannel(9), ' ',\n"
            "          dkOPT in k);\n"
            "end."));
        script.SetOutput([&](const QString& iText) { output += iText; });
        try {
            script.Compile();
            script.Execute();
        } catch (const Exception& e) {
            // Kept and checked later, so that a failing script still reaches the line that resets
            // the factory.
            error = e.Message();
        }
    }
    // The factory is a local variable and the instance outlives it, so the pointer has to go
    // before the test returns.
    fInstance.SetFactory(nullptr);
    ASSERT_EQ(error.toStdString(), "");
    EXPECT_EQ(output.toStdString(), "PLAYLIST 1 NEXT MIXER $DB 0 TRUE\n");
    // Two frames of eight bytes: GO with mask 0x0002 for fader 2, then PFL with an empty mask for
    // fader 0.
    EXPECT_EQ(fCable.Read(16), QByteArray::fromHex("024B010002000203") + QByteArray::fromHex("0233010000000003"));
}

} // namespace
