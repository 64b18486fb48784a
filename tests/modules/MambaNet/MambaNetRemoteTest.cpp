/*
 * Drives TMambaNetRemote against a fake library that records each call it gets as a line of text.
 * Tests turn the remote on and compare the recorded calls, or write to an object from the
 * library's side and wait for the commands the remote sends out. The library's record and its
 * failure mode are shared by the whole process, so they are reset before a test relies on them.
 * The form, the stored configuration, the module registrations and the script binding are checked
 * around the same remote.
 */
#include "modules/MambaNet/MambaNetRemote.h"

#include "Classes/Config/ConfigStringList.h"
#include "Foundation/Exceptions.h"
#include "Remotes/RemoteTestSupport.h"
#include "Support/FakeLibraries/FakeLibrary.h"
#include "modules/MambaNet/MambaNetEnumerationTables.h"
#include "modules/MambaNet/MambaNetModule.h"
#include "modules/MambaNet/MambaNetRemoteConfigForm.h"
#include "modules/MambaNet/Bindings/MambaNetBindings.h"
#include "Remotes/Core/RemoteController.h"
#include "Classes/Objects/Factory.h"
#include "Classes/Objects/FactoryConstructors.h"
#include "Remotes/FakeScript.h"
#include "scripting/KestrovaScript.h"

using namespace MambaNetTypes;

namespace {

// Loaded on first use and kept until the process ends. The remote is given the same
// KESTROVA_FAKE_MBN, so its calls show up in the record read here.
TFakeLibrary& FakeMbn()
{
    static TFakeLibrary library(KESTROVA_FAKE_MBN);
    return library;
}

// Clears the recorded calls but leaves a running remote online. iFailure chooses what fails next:
// 0 nothing, 1 the network (opening a connection or listing interfaces), 2 mbnInit.
void ResetFake(int iFailure = 0)
{
    FakeMbn().Function<void (*)(int)>("fake_mbn_reset")(iFailure);
}

QStringList FakeCalls()
{
    return FakeMbn().Calls("fake_mbn_calls");
}

// Enters from the library's side, as a write to one of the node's objects; gives 0 when it is
// accepted and -1 when it is refused.
int Write(int iObject, unsigned iValue)
{
    return FakeMbn().Function<int (*)(int, unsigned)>("fake_mbn_write")(iObject, iValue);
}

// "<kind> <description> min <min> max <max>", empty for no object.
QString Object(int iNumber)
{
    char text[128] = {};
    const int kind = FakeMbn().Function<int (*)(int, char*, int)>("fake_mbn_object")(iNumber, text, int(sizeof text));
    if (kind == 0)
        return {};
    // The fake writes only the description and the limits into the text; the kind comes back as
    // the result, where 1 is an actuator.
    return (kind == 1 ? QStringLiteral("actuator ") : QStringLiteral("sensor ")) + QString::fromLatin1(text);
}

class MambaNetRemoteTest : public TRemoteTest
{
protected:
    MambaNetRemoteTest()
    {
        // gtest builds a new fixture for each test, so this runs every time and no test sees the
        // calls or the failure mode of the one before.
        RegisterMambaNetEnumerationTables();
        ResetFake();
    }
    ~MambaNetRemoteTest() override
    {
        // This body runs before fRemote and the inherited fInstance are destroyed, so the remote
        // turns off while both still exist. fRemote is null in a test that never made one.
        if (fRemote)
            fRemote->SetActive(false);
    }

    void Start(TCommunicationMode iMode = cmTCP)
    {
        fRemote = Make<TMambaNetRemote>();
        TMambaNetRemoteConfigData data;
        // Each pair is {off, on}, indexed by the value written. Only the first and the last
        // actuator get commands, which covers both ends of the range.
        data.ActuatorCommands[0] = {QStringLiteral("PLAYER 1-1 STOP"), QStringLiteral("PLAYER 1-1 START")};
        data.ActuatorCommands[63] = {QStringLiteral("LAST OFF"), QStringLiteral("LAST ON")};
        fRemote->SetConfigData(data);
        fRemote->SetLibrary(QStringLiteral(KESTROVA_FAKE_MBN));
        fRemote->SetIP(QStringLiteral("127.0.0.1"));
        fRemote->SetEthernetDevice(QStringLiteral("fake0"));
        fRemote->SetCommunicationMode(iMode);
        // Comes last, because turning on uses the library, address and mode set above.
        fRemote->SetActive(true);
    }

    TRef<TMambaNetRemote> fRemote;
};

TEST_F(MambaNetRemoteTest, TheNodeOffers128ObjectsFrom1024)
{
    Start();
    ASSERT_TRUE(fRemote->IsOnline()) << LogTexts().join(u'\n').toStdString();
    // The whole record is compared, so the order counts: open, init, start, and no other call.
    EXPECT_EQ(FakeCalls(), (QStringList{"mbnTCPOpen(127.0.0.1, 34848, (null), (null))",
                                        "mbnInit(4660, 0, 8, 1, 1, 128, Kestrova, Kestrova)", "mbnStartInterface()"}));
    EXPECT_TRUE(LogTexts().contains(QStringLiteral("MambaNet connected")));
    // Object number is 1024 plus the index for actuators and 1088 plus the index for sensors: 1024
    // + 63 = 1087 and 1088 + 63 = 1151. 1152 is one past the end.
    EXPECT_EQ(Object(1024), QStringLiteral("actuator Command0 min 0 max 1"));
    EXPECT_EQ(Object(1087), QStringLiteral("actuator Command63 min 0 max 1"));
    EXPECT_EQ(Object(1088), QStringLiteral("sensor Sensor0 min 0 max 1"));
    EXPECT_EQ(Object(1151), QStringLiteral("sensor Sensor63 min 0 max 1"));
    EXPECT_EQ(Object(1152), QString());
    fRemote->SetActive(false);
    EXPECT_FALSE(fRemote->IsOnline());
    EXPECT_EQ(FakeCalls().last(), QStringLiteral("mbnFree()"));
}

TEST_F(MambaNetRemoteTest, EveryCommunicationModeOpensItsInterface)
{
    struct Row
    {
        TCommunicationMode Mode;
        QString Open;
    };
    const Row rows[] = {
        {cmTCP, QStringLiteral("mbnTCPOpen(127.0.0.1, 34848, (null), (null))")},
        {cmUDP, QStringLiteral("mbnUDPOpen(127.0.0.1, 34848, (null))")},
        {cmEthernet, QStringLiteral("mbnEthernetOpen(fake0)")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Open.toStdString());
        // Drops the calls of the previous row; otherwise first() would still be that row's open
        // call.
        ResetFake();
        Start(row.Mode);
        EXPECT_TRUE(fRemote->IsOnline());
        ASSERT_FALSE(FakeCalls().isEmpty());
        EXPECT_EQ(FakeCalls().first(), row.Open);
        // Start() replaces fRemote in the next round, and the fixture's destructor only reaches
        // the last one.
        fRemote->SetActive(false);
    }
}

TEST_F(MambaNetRemoteTest, ActuatorWritesRunCommandsAndOtherObjectsAreRefused)
{
    Start();
    ASSERT_TRUE(fRemote->IsOnline());
    // Value 1 on object 1024 picks ActuatorCommands[0][1], value 0 on 1087 picks
    // ActuatorCommands[63][0]. 1088 is a sensor and 1023 lies below the node's range.
    EXPECT_EQ(Write(1024, 1), 0);
    EXPECT_EQ(Write(1087, 0), 0);
    EXPECT_EQ(Write(1088, 1), -1);
    EXPECT_EQ(Write(1023, 1), -1);
    EXPECT_EQ(Write(1024, 0), 0);
    // Commands may arrive after Write() has returned. The comparison of the full list then shows
    // that they kept their order and that the refused writes added none.
    ASSERT_TRUE(WaitUntil([&] { return Commands().size() >= 3; }));
    EXPECT_EQ(Commands(), (QStringList{"PLAYER 1-1 START", "LAST OFF", "PLAYER 1-1 STOP"}));
}

TEST_F(MambaNetRemoteTest, SensorsArePublishedByTheirObjectNumbers)
{
    Start();
    // Removes the start-up calls, so that the comparison below sees sensor updates alone.
    ResetFake();
    fRemote->SetSensor(0, true);
    fRemote->SetSensor(63, false);
    EXPECT_EQ(FakeCalls(), (QStringList{"mbnUpdateSensorData(1088, 1)", "mbnUpdateSensorData(1151, 0)"}));
    EXPECT_THROW(fRemote->SetSensor(64, true), EAssertionFailed);
    EXPECT_THROW(fRemote->SetSensor(-1, true), EAssertionFailed);
    fRemote->SetActive(false);
    // Off: nothing reaches the library.
    ResetFake();
    // Index 0 is valid, so it is the remote being off that is refused here.
    EXPECT_THROW(fRemote->SetSensor(0, true), EMessage);
    EXPECT_TRUE(FakeCalls().isEmpty());
}

TEST_F(MambaNetRemoteTest, TurnOnFailuresLeaveTheNodeOff)
{
    struct Row
    {
        int Failure;
        int UniqueID;
        QString Library;
        QString Error;
    };
    const Row rows[] = {
        {0, 70000, QStringLiteral(KESTROVA_FAKE_MBN), QStringLiteral("unique ID 70000 is outside 0 to 65535")},
        {1, 1, QStringLiteral(KESTROVA_FAKE_MBN), QStringLiteral("mbnTCPOpen: fake mbn: no network here")},
        {2, 1, QStringLiteral(KESTROVA_FAKE_MBN), QStringLiteral("mbnInit: fake mbn: init refused")},
        {0, 1, QStringLiteral("mbn.dll"), QStringLiteral("Error loading mbn.dll")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Error.toStdString());
        ResetFake(row.Failure);
        fRemote = Make<TMambaNetRemote>();
        fRemote->SetLibrary(row.Library);
        fRemote->SetUniqueID(row.UniqueID);
        fRemote->SetActive(true);
        // A failed start does not throw out of SetActive(): the remote falls back to inactive and
        // the reason goes to the log.
        EXPECT_FALSE(fRemote->GetActive());
        EXPECT_FALSE(fRemote->IsOnline());
        EXPECT_TRUE(LogTexts().last().endsWith(row.Error)) << LogTexts().last().toStdString();
        EXPECT_FALSE(LogTexts().contains(QStringLiteral("MambaNet connected")));
        // Holds in each row, since the failure comes before the interface would be started, or
        // before the library is loaded at all.
        EXPECT_FALSE(FakeCalls().contains(QStringLiteral("mbnStartInterface()")));
    }
    // The upper limit is inclusive: 65535 is accepted unchanged.
    EXPECT_THROW(TMambaNetRemote::NodeInfo(1, 70000), EArgumentOutOfRangeException);
    EXPECT_EQ(TMambaNetRemote::NodeInfo(1, 65535).UniqueIDPerProduct, 65535);
}

TEST(MambaNetConfigTest, OnlySetCommandsAreWritten)
{
    TMambaNetRemoteConfigData data;
    data.ActuatorCommands[0][1] = QStringLiteral("ON ZERO");
    data.ActuatorCommands[63][0] = QStringLiteral("OFF 63");
    const TRef<IConfigValues> config = data.GetConfig();
    // The key is made of the state and the actuator number: [0][1] becomes ActuatorOn0 and [63][0]
    // becomes ActuatorOff63. Commands that are not set leave no line.
    EXPECT_EQ(config->AsStrings()->ToStringArray(), (QStringList{"ActuatorOn0=ON ZERO", "ActuatorOff63=OFF 63"}));
    TMambaNetRemoteConfigData read;
    read.SetConfig(config.Get());
    EXPECT_EQ(read, data);
}

TEST(MambaNetModuleTest, ProvidesTheRemoteAndItsForm)
{
    EXPECT_EQ(ModuleRegistrations(ClassOf<TMambaNetModule>()),
              (QStringList{"class TMambaNetRemote", "form TMambaNetRemoteConfigForm"}));
}

TEST_F(MambaNetRemoteTest, TheFormListsTheLibrarysInterfacesByAddressAndStoresTheName)
{
    fRemote = Make<TMambaNetRemote>();
    fRemote->SetLibrary(QStringLiteral(KESTROVA_FAKE_MBN));
    fRemote->SetUniqueID(7);
    TMambaNetRemoteConfigForm form(nullptr, nullptr, &fInstance);
    form.Load(fRemote.Get());
    // Load() has filled the box from the library the remote names. The box shows the hardware
    // address, while Save() stores the interface name "fake0".
    ASSERT_EQ(form.DeviceBox()->count(), 1);
    EXPECT_EQ(form.DeviceBox()->itemText(0), QStringLiteral("02:00:5e:10:ab:01"));
    form.DeviceBox()->setCurrentIndex(0);
    form.ModeButton(cmEthernet)->setChecked(true);
    form.CommandGrid()->SetCommand(5, TMambaNetRemoteConfigForm::cOnColumn, QStringLiteral("JINGLE"));
    form.Save(fRemote.Get());
    EXPECT_EQ(fRemote->GetEthernetDevice(), QStringLiteral("fake0"));
    EXPECT_EQ(fRemote->GetCommunicationMode(), cmEthernet);
    // Not changed on the form, so it has to survive Load() and Save().
    EXPECT_EQ(fRemote->GetUniqueID(), 7);
    EXPECT_EQ(fRemote->GetConfigData().ActuatorCommands[5][1], QStringLiteral("JINGLE"));
    // A library that reports no interfaces gives its error text.
    ResetFake(1);
    // The error comes back as the result instead of an exception.
    EXPECT_EQ(form.FillDevices(), QStringLiteral("fake mbn: no network here"));
}

} // namespace

namespace {

TEST_F(MambaNetRemoteTest, ScriptsSetSensors)
{
    const TRef<TRemoteController> controller = MakeInstanceObject<TRemoteController>(&fInstance);
    fInstance.SetRemoteController(controller.Get());
    Start();
    controller->Add(static_cast<IRemote*>(fRemote.Get()));
    fRemote->SetActive(true);
    ASSERT_TRUE(fRemote->IsOnline());
    EXPECT_EQ(ModuleRegistrations(ClassOf<TMambaNetBindingsModule>()), QStringList{"class TMambaNetScriptPlugin"});
    ResetFake();

    TFactory factory(&fInstance, TFactoryConstructors{});
    fInstance.SetFactory(&factory);
    // Makes the plugin available to the script, which uses its MambaNetRemote function and its
    // constants.
    factory.RegisterClass(IScriptPlugin::InterfaceID(), TInstanceObject::CreateAdapter(ClassOf<TMambaNetScriptPlugin>()), 0);
    QString output;
    QString error;
    {
        TKestrovaScript script(&fInstance, nullptr);
        // The last sensor is 63, hence object 1088 + 63 = 1151 in the record below. The second
        // number written is the ordinal of cmEthernet, 2.
        script.SetText(QStringLiteral("var r: IMambaNetRemote;\n"
                                      "begin\n"
                                      "  r := MambaNetRemote(0);\n"
                                      "  r.SetSensor(MAMBANET_SENSOR_COUNT - 1, True);\n"
                                      "  WriteLn(MAMBANET_OBJECT_COUNT, ' ', Ord(cmEthernet));\n"
                                      "end."));
        script.SetOutput([&](const QString& iText) { output += iText; });
        try {
            script.Compile();
            script.Execute();
        } catch (const Exception& e) {
            // Kept for the check further down, so that a failing script still passes the line that
            // takes the factory back.
            error = e.Message();
        }
    }
    // The factory is a local object, so the instance must let go of it before the test ends. The
    // script is already gone, thanks to the inner block.
    fInstance.SetFactory(nullptr);
    ASSERT_EQ(error.toStdString(), "");
    EXPECT_EQ(output.toStdString(), "128 2\n");
    EXPECT_EQ(FakeCalls(), QStringList{"mbnUpdateSensorData(1151, 1)"});
    fRemote->SetActive(false);
    controller->Clear();
    fInstance.SetRemoteController(nullptr);
}

} // namespace
