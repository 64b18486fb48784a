// The DHD actions against DHD remotes on the fake console, how they load
// older settings, and the hidden module that provides them.

#include "modules/DHD/DHDActions.h"

#include "Actions/ActionEnumerationTables.h"
#include "Classes/Objects/Factory.h"
#include "Foundation/SXMLDocument.h"
#include "Foundation/PersistentStorage.h"
#include "Remotes/Core/RemoteController.h"
#include "Remotes/RemoteTestSupport.h"
#include "Support/FakeConsole.h"
#include "modules/DHD/DHDActionsModule.h"
#include "modules/DHD/DHDEnumerationTables.h"
#include "modules/DHD/DHDPacketProtocol.h"
#include "modules/DHD/DHDRemote.h"
#include "modules/SAS/SASTransports.h"

#include "modules/DHD/DHDTestSupport.h"

// Lets GoogleTest print a packet readably in failures, as the ID in hex and then the data bytes.
// It stands outside the unnamed namespace because GoogleTest finds it by argument-dependent
// lookup.
inline void PrintTo(const TFakeConsole::TPacket& iPacket, std::ostream* oStream)
{
    *oStream << std::hex << iPacket.ID << std::dec << ": " << iPacket.Data.toHex(' ').toStdString();
}

namespace {

// Turns a packet of the protocol code into the type the fake console records, so the two can be
// compared directly.
TFakeConsole::TPacket Expected(const TDHDPacket& iPacket)
{
    return {iPacket.ID, iPacket.Data};
}

// The actions reach their remotes through the controller registered with the instance. Tests that
// need connected remotes call AddRemotes() first; the others start with an empty controller.
class DHDActionsTest : public TRemoteTest
{
protected:
    DHDActionsTest()
    {
        RegisterActionEnumerationTables();
        RegisterDHDEnumerationTables();
        fInstance.SetRemoteController(fController.Get());
    }
    // The remotes are disconnected while their consoles still exist, since the members are
    // destroyed after this body. The instance comes from the base class and outlives fController,
    // so its pointer is cleared last.
    ~DHDActionsTest() override
    {
        for (const TRef<TDHDRemote>& remote : fDHD)
            remote->SetActive(false);
        fController->Clear();
        fInstance.SetRemoteController(nullptr);
    }

    // The remote list DHD, SAS, DHD, each DHD remote on a console of its own.
    void AddRemotes()
    {
        for (int index = 0; index < 2; ++index) {
            TFakeConsole& console = *fConsoles[index];
            ASSERT_TRUE(console.Available()) << console.Error().toStdString();
            const TRef<TDHDRemote> remote = Make<TDHDRemote>();
            remote->SetHostname(QStringLiteral("127.0.0.1"));
            remote->SetTCPPort(console.Port());
            fController->Add(remote.Get());
            // The SAS remote goes in between the two DHD ones, so a position in the list and a
            // RemoteID differ from the second DHD remote on.
            if (index == 0)
                fController->Add(MakeInstanceObject<TIPSASRemote>(&fInstance).Get());
            remote->SetActive(true);
            // Connecting runs in the background, and a packet sent too early could be lost, so
            // each console must report the connection first.
            ASSERT_TRUE(console.WaitFor(QStringLiteral("connected"), 1, 30000));
            fDHD.append(remote);
        }
        // Drops what the consoles recorded while connecting, so the tests count packets from zero.
        for (const auto& console : fConsoles)
            console->Forget();
    }

    // The remote ID counts from 0, so the default addresses the first DHD remote.
    template <class T>
    TRef<T> Action(int iRemoteID = 0)
    {
        TRef<T> action = MakeInstanceObject<T>(&fInstance);
        action->SetRemoteID(iRemoteID);
        return action;
    }

    // Returns the message of the exception, or an empty text when the action succeeds, so a test
    // can compare failures as strings.
    static QString Failure(IAction* iAction)
    {
        try {
            iAction->Execute(-1, 0);
        } catch (const Exception& error) {
            return error.Message();
        }
        return QString();
    }

    TRef<TRemoteController> fController = MakeInstanceObject<TRemoteController>(&fInstance);
    std::unique_ptr<TFakeConsole> fConsoles[2] = {std::make_unique<TFakeConsole>(QStringLiteral("dhd-tcp")),
                                                  std::make_unique<TFakeConsole>(QStringLiteral("dhd-tcp"))};
    QList<TRef<TDHDRemote>> fDHD;
};

TEST_F(DHDActionsTest, EachActionSendsItsPacketToTheAddressedConsole)
{
    AddRemotes();
    // Builds the expected packets with the protocol's own functions. The test thus checks which
    // packet an action chooses, and not how its bytes are made up.
    const TDHDCommandPackets packets;
    // Takes the common base class, so PFL and fader actions share it. A fixed fader n gives word n
    // - 1, so fader 3 gives 2. With fader 0 the word is 4096 plus the fader channel, so channel 7
    // gives 4103.
    const auto channel = [&](TRef<TBaseDHDChannelValueAction> iAction, int iFader, int iFaderChannel, bool iValue) {
        iAction->SetField(QStringLiteral("Fader"), iFader);
        iAction->SetField(QStringLiteral("FaderChannel"), iFaderChannel);
        iAction->SetValue(iValue);
        return TRef<IAction>(iAction.Get());
    };
    const auto pfl = [&](int iFader, int iFaderChannel, bool iValue, bool iAutoMute, int iRemoteID = 0) {
        const TRef<TDHDSetPFLAction> action = Action<TDHDSetPFLAction>(iRemoteID);
        // Auto mute belongs to the PFL action, so it is set before the action is passed on as its
        // base class.
        action->SetAutoMute(iAutoMute);
        return channel(action, iFader, iFaderChannel, iValue);
    };
    const auto logic = [&](int iAddress, bool iValue) {
        const TRef<TDHDSetLogicAction> action = Action<TDHDSetLogicAction>();
        action->SetAddress(iAddress);
        action->SetValue(iValue);
        return TRef<IAction>(action.Get());
    };
    struct TRow
    {
        const char* Case;
        TRef<IAction> Action;
        // Index into fConsoles of the console that must receive the packet; the other one must
        // stay silent.
        int Console;
        TDHDPacket Packet;
    };
    const TRow rows[] = {
        {"a fixed fader wins: word 2", channel(Action<TDHDSetFaderOnAction>(), 3, 7, true), 0,
         packets.SetFaderOn(2, true)},
        {"fader channel 7: word 4103", channel(Action<TDHDSetFaderOnAction>(), 0, 7, false), 0,
         packets.SetFaderOn(4103, false)},
        {"neither: word 4096", pfl(0, 0, true, false), 0, packets.SetPFL(4096, true, false)},
        {"PFL with auto mute", pfl(1, 0, true, true), 0, packets.SetPFL(0, true, true)},
        // The SAS remote between the two does not count.
        {"RemoteID 1: the third remote of the list", pfl(0, 9, false, false, 1), 1, packets.SetPFL(4105, false, false)},
        {"all PFL off", TRef<IAction>(Action<TDHDSetAllPFLOffAction>().Get()), 0, packets.AllPFLOff()},
        {"logic 12 on", logic(12, true), 0, packets.SetLogic(12, true)},
        {"logic 4095 off", logic(4095, false), 0, packets.SetLogic(4095, false)},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Case);
        row.Action->Execute(-1, 0);
        TFakeConsole& console = *fConsoles[row.Console];
        ASSERT_TRUE(console.WaitForPackets(1, 30000));
        // That nothing arrives can be checked only after giving it time, so the other console
        // settles before its list is expected to be empty. With two consoles, 1 - index is the
        // other one.
        fConsoles[1 - row.Console]->Settle();
        EXPECT_EQ(console.Packets(), QList<TFakeConsole::TPacket>{Expected(row.Packet)});
        EXPECT_TRUE(fConsoles[1 - row.Console]->Packets().isEmpty());
        // Both start the next row empty, since the comparison expects exactly one packet.
        for (const auto& each : fConsoles)
            each->Forget();
    }
}

TEST_F(DHDActionsTest, AMissingRemoteFailsWithNoSuchItem)
{
    const TRef<TDHDSetAllPFLOffAction> action = Action<TDHDSetAllPFLOffAction>();
    // The controller has no remotes yet, so even ID 0 finds nothing.
    EXPECT_EQ(Failure(action.Get()), QStringLiteral("No such item"));
    AddRemotes();
    // With two DHD remotes the valid IDs are 0 and 1. The list itself has three entries, so ID 2
    // would find the last one if the SAS remote were counted.
    action->SetRemoteID(2);
    EXPECT_EQ(Failure(action.Get()), QStringLiteral("No such item"));
    action->SetRemoteID(-1);
    EXPECT_EQ(Failure(action.Get()), QStringLiteral("No such item"));
}

TEST_F(DHDActionsTest, OlderSettingsLoadAndSaveUnderTheCurrentNames)
{
    // "Channel" of older settings is the fixed fader, from JSON and from XML alike.
    const TRef<TDHDSetFaderOnAction> fromTree = Action<TDHDSetFaderOnAction>();
    const TRef<IPersistentObject> tree = CreatePersistentObject();
    tree->SetNumber(QStringLiteral("Channel"), 5);
    fromTree->Load(tree.Get());
    EXPECT_EQ(fromTree->GetField(QStringLiteral("Fader")).toInt(), 5);
    // Saving moves the value to the new name: "Fader" holds the 5 and the old name is gone, so a
    // setting is converted once it is saved.
    const TRef<IPersistentObject> saved = fromTree->Save(0);
    EXPECT_FALSE(saved->HasName(QStringLiteral("Channel")));
    EXPECT_EQ(saved->FindInteger(QStringLiteral("Fader"), 0), 5);

    struct TRow
    {
        const char* XML;
        int Fader;
    };
    // When both names are present, the older one wins if it is a number: 2 and 6 give 6. Text such
    // as "six" is ignored, and the 2 from "Fader" stays.
    const TRow rows[] = {
        {"<Action><Channel>5</Channel></Action>", 5},
        {"<Action><Fader>2</Fader><Channel>6</Channel></Action>", 6},
        {"<Action><Fader>2</Fader><Channel>six</Channel></Action>", 2},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.XML);
        const TRef<TDHDSetPFLAction> action = Action<TDHDSetPFLAction>();
        const TRef<TSXMLDocument> document = MakeRef<TSXMLDocument>();
        document->SetXML(QString::fromLatin1(row.XML));
        action->LoadFromXML(document->GetDocumentElement().Get());
        EXPECT_EQ(action->GetField(QStringLiteral("Fader")).toInt(), row.Fader);
    }

    // The older class IDs find the actions, which save under their own.
    TFactory factory(&fInstance, TFactoryConstructors{});
    fInstance.SetFactory(&factory);
    for (const TClass actionClass : {ClassOf<TDHDSetPFLAction>(), ClassOf<TDHDSetAllPFLOffAction>(),
                                     ClassOf<TDHDSetFaderOnAction>(), ClassOf<TDHDSetLogicAction>()})
        ProvideClass(&factory, actionClass, 0);
    struct TIDRow
    {
        const char* Older;
        const char* Current;
        const char* Caption;
    };
    const TIDRow ids[] = {
        {"RM4200DSetPFL", "DHDSetPFL", "Set PFL"},
        {"RM4200DSetAllPFLOff", "DHDSetAllPFLOff", "Set all PFL off"},
        {"RM4200DSetFaderOn", "DHDSetFaderOn", "Set Fader On/Off"},
        {"RM4200DSetLogic", "DHDSetLogic", "Set Logic"},
    };
    for (const TIDRow& row : ids) {
        SCOPED_TRACE(row.Older);
        // Either ID must create the same action, and the object reports the current ID in both
        // cases. Settings with an older ID therefore still load and take the new one when saved.
        for (const char* id : {row.Older, row.Current}) {
            const TRef<IInterface> object = factory.CreateObjectByClassID(IAction::InterfaceID(), QString::fromLatin1(id));
            const TRef<IUpdateObject> action = Query<IUpdateObject>(object);
            ASSERT_TRUE(action);
            EXPECT_EQ(action->GetObjectClassID(), QString::fromLatin1(row.Current));
            EXPECT_EQ(action->GetObjectClassDescription(), QString::fromLatin1(row.Caption));
            EXPECT_TRUE(Query<IDHDAction>(object));
        }
    }
    fInstance.SetFactory(nullptr);
}

TEST_F(DHDActionsTest, TheHiddenModuleProvidesTheFourActions)
{
    // The lists are compared in order, so rearranging the registrations in the module fails this
    // test too.
    EXPECT_EQ(ModuleRegistrations(ClassOf<TDHDActionsModule>()),
              (QStringList{"class TDHDSetPFLAction", "class TDHDSetFaderOnAction", "class TDHDSetLogicAction",
                           "class TDHDSetAllPFLOffAction"}));
    EXPECT_FALSE(ClassOf<TDHDActionsModule>()->Attributes<HiddenModuleAttribute>().isEmpty());
}

} // namespace
