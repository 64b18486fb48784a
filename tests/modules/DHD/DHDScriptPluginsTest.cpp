// The DHD script plug-ins: the remote functions over the remote list, the
// event procedures fed by a remote on the fake console, and a real script
// that compiles against the DHD declarations and drives the remote.

#include "modules/DHD/Bindings/DHDScriptPlugins.h"

#include "Actions/ActionEnumerationTables.h"
#include "Classes/Objects/Factory.h"
#include "Classes/Objects/FactoryConstructors.h"
#include "Remotes/Core/RemoteController.h"
#include "Remotes/FakeScript.h"
#include "Remotes/RemoteTestSupport.h"
#include "Support/FakeConsole.h"
#include "modules/DHD/Bindings/DHDBindingsModule.h"
#include "modules/DHD/Bindings/DHDTypesBinding.h"
#include "modules/DHD/DHDEnumerationTables.h"
#include "modules/DHD/DHDPacketProtocol.h"
#include "modules/DHD/DHDRemote.h"
#include "modules/DHD/RM2200DRemote.h"
#include "scripting/KestrovaScript.h"

#include "modules/DHD/DHDTestSupport.h"

#include <QDeadlineTimer>
#include <QThread>

#include <mutex>

namespace {

// Holds a controller, a fake console and, once StartRemote has run, one remote joined to both.
// fInstance comes from the base class and ties them together: the plug-ins are made with it alone,
// so the remotes they find are those of the controller set on it.
class DHDScriptPluginsTest : public TRemoteTest
{
protected:
    DHDScriptPluginsTest()
    {
        RegisterActionEnumerationTables();
        RegisterDHDEnumerationTables();
        fInstance.SetRemoteController(fController.Get());
    }
    ~DHDScriptPluginsTest() override
    {
        // fRemote stays null in tests that do not call StartRemote. It is stopped here while the
        // console and the controller still exist, as members are destroyed only after this body.
        if (fRemote)
            fRemote->SetActive(false);
        fController->Clear();
        fInstance.SetRemoteController(nullptr);
    }

    void StartRemote()
    {
        ASSERT_TRUE(fConsole.Available()) << fConsole.Error().toStdString();
        fRemote = Make<TDHDRemote>();
        fRemote->SetHostname(QStringLiteral("127.0.0.1"));
        fRemote->SetTCPPort(fConsole.Port());
        fController->Add(fRemote.Get());
        // Activated last, with host, port and list membership in place, so that it connects to the
        // fake console.
        fRemote->SetActive(true);
        ASSERT_TRUE(fConsole.WaitFor(QStringLiteral("connected"), 1, 30000));
    }

    TRef<TRemoteController> fController = MakeInstanceObject<TRemoteController>(&fInstance);
    TFakeConsole fConsole{QStringLiteral("dhd-tcp")};
    TRef<TDHDRemote> fRemote;
};

TEST_F(DHDScriptPluginsTest, TheRemoteFunctionsCountOnlyTheirKindInListOrder)
{
    EXPECT_EQ(ModuleRegistrations(ClassOf<TDHDBindingsModule>()),
              (QStringList{"class TDHDScriptPlugin", "class TDHDNotificationScriptPlugin"}));
    // The RM2200D remote takes list position 0 and the DHD remote position 1, so DHDRemote(0)
    // finds the latter only if the index counts remotes of its own kind.
    const TRef<TRM2200DRemote> rm2200d = MakeInstanceObject<TRM2200DRemote>(&fInstance);
    const TRef<TDHDRemote> dhd = MakeInstanceObject<TDHDRemote>(&fInstance);
    fController->Add(rm2200d.Get());
    fController->Add(dhd.Get());
    const TRef<TDHDScriptPlugin> plugin = MakeInstanceObject<TDHDScriptPlugin>(&fInstance);
    const TRef<TFakeScript> script = MakeRef<TFakeScript>();
    plugin->OnCreate(script.Get());
    plugin->OnCompile(script.Get());
    EXPECT_EQ(script->Plugins, (QStringList{"DHDTypes", "DHDInterfaces"}));
    EXPECT_EQ(script->Headers, TDHDScriptPlugin::FunctionHeaders());
    // Calls a function by the name it was registered under, with the index as its one argument,
    // and unwraps the interface from the returned variant.
    const auto call = [&](const char* iFunction, int iIndex) {
        return script->Functions.value(QString::fromLatin1(iFunction))({iIndex}).value<TRef<IInterface>>();
    };
    EXPECT_EQ(Query<IDHDRemote>(call("DHDRemote", 0)).Get(), static_cast<IDHDRemote*>(dhd.Get()));
    EXPECT_EQ(Query<IRM2200DRemote>(call("RM2200DRemote", 0)).Get(), static_cast<IRM2200DRemote*>(rm2200d.Get()));
    struct TRow
    {
        const char* Function;
        int Index;
    };
    // Index 1 is past the one DHD remote although the list holds two remotes, -1 is below the
    // range, and no remote of the third kind was added.
    for (const TRow& row : {TRow{"DHDRemote", 1}, TRow{"DHDRemote", -1}, TRow{"DHDControlAPIRemote", 0}}) {
        SCOPED_TRACE(row.Function);
        try {
            call(row.Function, row.Index);
            ADD_FAILURE() << row.Index;
        } catch (const Exception& error) {
            EXPECT_EQ(error.Message(), QStringLiteral("Unable to locate remote: No such item"));
        }
    }
}

TEST_F(DHDScriptPluginsTest, EventProceduresGetTheConsolesEventsWithTheSendingRemote)
{
    StartRemote();
    const TRef<TDHDNotificationScriptPlugin> plugin = MakeInstanceObject<TDHDNotificationScriptPlugin>(&fInstance);
    const TRef<TFakeScript> script = MakeRef<TFakeScript>();
    std::mutex lock;
    QStringList calls;
    for (const char* name : {"OnDHDCommand", "OnDHDLogic"}) {
        const QString procedure = QString::fromLatin1(name);
        // The name is captured by value, since the loop's copy ends with each pass while the
        // script keeps the lambda.
        script->Procedures.insert(procedure, [&, procedure](const QVariantList& iArguments) {
            QStringList parts{procedure};
            const TRef<IDHDRemote> sender = Query<IDHDRemote>(iArguments.value(0).value<TRef<IInterface>>());
            parts.append(!sender ? QStringLiteral("nil")
                                 : sender.Get() == static_cast<IDHDRemote*>(fRemote.Get()) ? QStringLiteral("remote")
                                                                                            : QStringLiteral("other"));
            for (int index = 1; index < iArguments.size(); ++index)
                parts.append(iArguments[index].toString());
            const std::lock_guard guard(lock);
            calls.append(parts.join(QLatin1Char(' ')));
            return QVariant();
        });
    }
    plugin->AfterCompile(script.Get());
    // Polls until iCount calls have arrived or 30 seconds have passed, and returns a copy either
    // way, so a timeout shows up as a differing list. The inner block frees the lock before the
    // sleep, so that the procedures can append meanwhile.
    const auto waitFor = [&](qsizetype iCount) {
        const QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired()) {
            {
                const std::lock_guard guard(lock);
                if (calls.size() >= iCount)
                    return calls;
            }
            QThread::msleep(10);
        }
        const std::lock_guard guard(lock);
        return calls;
    };
    // 0x12345678 is 305419896 in decimal. The procedure gets the identifier, the data length 3 and
    // then eight values, the unused five filled with 0.
    fConsole.SendPacket(0x12345678, QByteArray::fromHex("0a0b0c"));
    // Two packets make three calls: a logic packet runs OnDHDCommand with its raw bytes 0, 12 and
    // 1, then OnDHDLogic with the decoded 12 and true.
    fConsole.SendPacket(cLogic, LogicData(12, true));
    const QStringList expected{
        "OnDHDCommand remote 305419896 3 10 11 12 0 0 0 0 0",
        QStringLiteral("OnDHDCommand remote %1 3 0 12 1 0 0 0 0 0").arg(cLogic),
        "OnDHDLogic remote 12 true",
    };
    EXPECT_EQ(waitFor(3), expected);
    // A remote no longer in the list is passed as nil.
    fController->Clear();
    // The next packet needs a live connection, so a remote that Clear has stopped is started
    // again; the console then reports its second connection.
    if (!fRemote->GetActive()) {
        fRemote->SetActive(true);
        ASSERT_TRUE(fConsole.WaitFor(QStringLiteral("connected"), 2, 30000));
    }
    fConsole.SendPacket(0x1, QByteArray::fromHex("ff"));
    EXPECT_EQ(waitFor(4).value(3), QStringLiteral("OnDHDCommand nil 1 1 255 0 0 0 0 0 0 0"));
}

TEST_F(DHDScriptPluginsTest, AScriptCompilesAgainstTheDHDDeclarationsAndDrivesARemote)
{
    StartRemote();
    // Drops anything received while connecting, so that packet 0 below is the one the script
    // sends.
    fConsole.Forget();
    TFactory factory(&fInstance, TFactoryConstructors{});
    fInstance.SetFactory(&factory);
    for (TClass plugin : {ClassOf<TDHDScriptPlugin>(), ClassOf<TDHDNotificationScriptPlugin>()})
        factory.RegisterClass(IScriptPlugin::InterfaceID(), TInstanceObject::CreateAdapter(plugin), 0);
    QString output;
    QString error;
    {
        // The script has a block of its own so that it is gone before the factory is taken away.
        TKestrovaScript script(&fInstance, nullptr);
        script.SetText(QStringLiteral(
            "var r: IDHDRemote; s: TDHDChannelState; o: TDHDPlayerOptions;\n"
            "begin\n"
            "  r := DHDRemote(0);\n"
            "  r.SetLogic(12, True);\n"
            "  o := [dpoPFL, dpoUsePause];\n"
            "  WriteLn(MAX_DHD_LOGIC, ' ', MAX_DHD_GLOBALLABEL, ' ', RM2200D_CMD_PARAM_FADERASSIGN, ' ',\n"
            "          DefaultDHDPlayerOptions, ' ', dpoUsePause in o, ' ', r.TryGetChannelState(1, s), ' ',\n"
            "          Length(r.GetChannels), ' ', r.GetConsoleType = ctFirmware7);\n"
            "end."));
        script.SetOutput([&](const QString& iText) { output += iText; });
        try {
            script.Compile();
            script.Execute();
        } catch (const Exception& e) {
            error = e.Message();
        }
    }
    // fInstance holds a pointer to a local factory, so it is reset before the first ASSERT that
    // can leave the test. For the same reason an exception's text is kept above and checked only
    // below.
    fInstance.SetFactory(nullptr);
    ASSERT_EQ(error.toStdString(), "");
    // StartRemote sets up no channels, hence FALSE for the state of channel 1 and a length of 0.
    // The TRUE before them shows that the set literal kept dpoUsePause.
    EXPECT_EQ(output.toStdString(), "4095 500 203 1 TRUE FALSE 0 TRUE\n");
    ASSERT_TRUE(fConsole.WaitForPackets(1, 30000));
    // The expected packet comes from the module's own encoder, so this checks the way from the
    // script to the console, not the byte layout.
    const TDHDPacket logic = TDHDCommandPackets().SetLogic(12, true);
    EXPECT_EQ(fConsole.Packets().value(0).ID, logic.ID);
    EXPECT_EQ(fConsole.Packets().value(0).Data, logic.Data);
}

TEST(DHDScriptTypesTest, TheDeclarationsFollowTheirOrder)
{
    const auto ranges = TPSImport_DHDTypes::RangeConstants();
    ASSERT_EQ(ranges.size(), 13u);
    EXPECT_EQ(ranges.front().Name, QStringLiteral("MIN_DHD_LOGIC"));
    EXPECT_EQ(ranges.back().Name, QStringLiteral("MAX_DHD_FADER"));
    EXPECT_EQ(ranges.back().Value, 96);
    const auto types = TPSImport_DHDTypes::TypeDeclarations();
    ASSERT_EQ(types.size(), 22u);
    // A Pascal enumeration numbers its names by position, so their order counts as much as their
    // spelling: ctFirmware7 is 0 and ctRM3200D is 3.
    EXPECT_EQ(types[1].second, QStringLiteral("( ctFirmware7, ctFirmware6, ctFirmware5, ctRM3200D )"));
    EXPECT_EQ(types[5].second, QStringLiteral("( dpoPFL, dpoUsePause, dpoPausedChannelOn, dpoDisableChannelOnOff, "
                                              "dpoMotorFaderControl, dpoChannelLabel )"));
    EXPECT_EQ(types.back().first, QStringLiteral("TDHDRESTLogInterfaceGlobalLabelConfig"));
}

} // namespace
