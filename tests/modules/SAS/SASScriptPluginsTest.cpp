// The SAS script plug-ins: SASRemote over the remote list, the event
// procedures fed by the remotes' messages, and a real script that compiles
// against the SAS types, constants and interfaces and drives a remote.

#include "modules/SAS/Bindings/SASScriptPlugins.h"

#include "Actions/ActionEnumerationTables.h"
#include "Classes/Objects/Factory.h"
#include "Classes/Objects/FactoryConstructors.h"
#include "Remotes/Core/RemoteController.h"
#include "Remotes/FakeScript.h"
#include "Remotes/RemoteTestSupport.h"
#include "modules/SAS/BaseSASRemote.h"
#include "modules/SAS/Bindings/SASBindingsModule.h"
#include "modules/SAS/Bindings/SASTypesBinding.h"
#include "modules/SAS/SASTransports.h"
#include "scripting/KestrovaScript.h"

#include "modules/SAS/SASTestSupport.h"

#include <QThread>

#include <mutex>

namespace {

// A SAS remote whose console's packets a test hands over directly; it keeps what it sends.
class TFedSASRemote final : public TBaseSASRemote
{
    KV_CLASS(TFedSASRemote, TBaseSASRemote)

public:
    using TBaseSASRemote::TBaseSASRemote;

    // Takes the packet through the same decoding as real input: it is encoded into wire bytes
    // first, so the start byte, length and checksum are checked on the way in.
    void Feed(quint16 iCommand, const QByteArray& iData)
    {
        RunInUpdate([&] { ReceiveBytes(EncodeSASPacket(iCommand, iData)); });
    }
    // Returns a copy made under the lock, because the remote may send from another thread while a
    // test reads.
    QByteArray Sent() const
    {
        const std::lock_guard lock(fLock);
        return fSent;
    }

protected:
    ~TFedSASRemote() override = default;
    // Replaces the transport. Only writes that begin with the start byte of a packet are kept, so
    // single-byte answers do not get into what the tests search.
    void SendData(const QByteArray& iBytes) override
    {
        const std::lock_guard lock(fLock);
        if (iBytes.startsWith(cSASSTX))
            fSent += iBytes;
    }

private:
    mutable std::mutex fLock;
    QByteArray fSent;
};

KV_DEFINE_CLASS(TFedSASRemote, [](TClassInfoBuilder<TFedSASRemote>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("FedSAS")));
})

class SASScriptPluginsTest : public TRemoteTest
{
protected:
    SASScriptPluginsTest()
    {
        RegisterActionEnumerationTables();
        fInstance.SetRemoteController(fController.Get());
    }
    // The controller is destroyed with this fixture's members, before the instance in the base
    // class, so the instance must let go of it here.
    ~SASScriptPluginsTest() override { fInstance.SetRemoteController(nullptr); }

    TRef<TRemoteController> fController = MakeInstanceObject<TRemoteController>(&fInstance);
};

TEST_F(SASScriptPluginsTest, TheBindingsModuleProvidesBothPlugins)
{
    EXPECT_EQ(ModuleRegistrations(ClassOf<TSASBindingsModule>()),
              (QStringList{"class TSASScriptPlugin", "class TSASNotificationScriptPlugin"}));
}

// The index a script uses counts from 0 in the order the remotes were added, across both
// transports.
TEST_F(SASScriptPluginsTest, SASRemoteCountsOnlyTheSASRemotesInListOrder)
{
    const TRef<TSerialSASRemote> serial = MakeInstanceObject<TSerialSASRemote>(&fInstance);
    const TRef<TIPSASRemote> tcp = MakeInstanceObject<TIPSASRemote>(&fInstance);
    fController->Add(serial.Get());
    fController->Add(tcp.Get());
    const TRef<TSASScriptPlugin> plugin = MakeInstanceObject<TSASScriptPlugin>(&fInstance);
    const TRef<TFakeScript> script = MakeRef<TFakeScript>();
    plugin->OnCreate(script.Get());
    plugin->OnCompile(script.Get());
    EXPECT_EQ(script->Plugins, (QStringList{"SASTypes", "SASInterfaces"}));
    EXPECT_EQ(script->Headers, QStringList{"function SASRemote(iIndex: integer): ISASRemote;"});
    const TScriptRoutine find = script->Functions.value(QStringLiteral("SASRemote"));
    // Calling an empty function would throw, so a missing registration ends the test here.
    ASSERT_TRUE(find);
    // Both sides are converted to ISASRemote before the comparison, since an object with several
    // base classes can have a different address for each.
    EXPECT_EQ(Query<ISASRemote>(find({0}).value<TRef<IInterface>>()).Get(), static_cast<ISASRemote*>(serial.Get()));
    EXPECT_EQ(Query<ISASRemote>(find({1}).value<TRef<IInterface>>()).Get(), static_cast<ISASRemote*>(tcp.Get()));
    // One past the last remote, and a negative index, which must not reach the list.
    for (const int index : {2, -1}) {
        try {
            find({index});
            ADD_FAILURE() << index;
        } catch (const EMessage& error) {
            EXPECT_EQ(error.Message(), QStringLiteral("No such remote (%1).").arg(index));
        }
    }
}

// Each fake procedure notes its name, whether the sender is the remote under test, and the
// remaining arguments, so that one list shows content and order of the events together.
TEST_F(SASScriptPluginsTest, EventProceduresGetTheConsolesEventsWithTheSendingRemote)
{
    const TRef<TFedSASRemote> remote = MakeInstanceObject<TFedSASRemote>(&fInstance);
    fController->Add(remote.Get());
    const TRef<TSASNotificationScriptPlugin> plugin = MakeInstanceObject<TSASNotificationScriptPlugin>(&fInstance);
    const TRef<TFakeScript> script = MakeRef<TFakeScript>();
    // The procedures may run on another thread than the test, so the list is written and copied
    // under this lock.
    std::mutex lock;
    QStringList calls;
    for (const char* name : {"OnSASCommand", "OnSASPFLOn", "OnSASPFLOff", "OnSASGPIOn", "OnSASGPIOff"}) {
        const QString procedure = QString::fromLatin1(name);
        // The name is captured by value because it ends with the loop iteration, while the lock
        // and the list outlive the loop and are captured by reference.
        script->Procedures.insert(procedure, [&, procedure](const QVariantList& iArguments) {
            QStringList parts{procedure};
            const TRef<ISASRemote> sender = Query<ISASRemote>(iArguments.value(0).value<TRef<IInterface>>());
            parts.append(sender.Get() == static_cast<ISASRemote*>(remote.Get()) ? QStringLiteral("remote")
                                                                                : QStringLiteral("nil"));
            for (int index = 1; index < iArguments.size(); ++index)
                parts.append(iArguments[index].toString());
            const std::lock_guard guard(lock);
            calls.append(parts.join(QLatin1Char(' ')));
            return QVariant();
        });
    }
    plugin->AfterCompile(script.Get());
    // The selection has to come first: it puts MIC1 on fader 5, and only through that can the
    // later PFL event name its source. A general command event precedes the specific one for the
    // same packet. The code 0x8002 of the channel packet reaches the script as 2, without its high
    // bit.
    remote->Feed(SAS_SOURCE_SELECTED, SourceSelected(QStringLiteral("MIC1"), 5));
    remote->Feed(SAS_EXT_SET_CHANNEL_ON, Bytes({5, 1}));
    remote->Feed(SAS_SET_PRELISTEN1_ON, Bytes({5}));
    remote->Feed(SAS_GPI_EVENT, Bytes({0x3F, 0}));
    // The data cross as 8-bit text: the GPI event's zero byte is part of it.
    const QStringList expected{
        "OnSASCommand remote 8 MIC1    \x05",
        "OnSASCommand remote 2 \x05\x01",
        "OnSASCommand remote 22 \x05",
        "OnSASPFLOn remote MIC1",
        QStringLiteral("OnSASCommand remote 34 ?") + QChar(0),
        "OnSASGPIOff remote 64",
    };
    // Hands out a copy, so that the test can compare it without holding the lock.
    const auto snapshot = [&] {
        const std::lock_guard guard(lock);
        return calls;
    };
    // Waits up to 10 s for the six events.
    for (int attempt = 0; attempt < 1000 && snapshot().size() < 6; ++attempt)
        QThread::msleep(10);
    EXPECT_EQ(snapshot(), expected);

    // Unbound, nothing runs any more.
    plugin->Finalize();
    // Still bound, this packet would add two entries, the general event and the one for GPI 1 on.
    remote->Feed(SAS_GPI_EVENT, Bytes({0, 1}));
    QThread::msleep(200);
    EXPECT_EQ(snapshot().size(), 6);
}

TEST_F(SASScriptPluginsTest, AScriptCompilesAgainstTheSASDeclarationsAndDrivesARemote)
{
    // The script finds its plug-ins through this factory, so both are registered before the script
    // is created. The factory is a local object and has to be detached from the instance before
    // the test returns.
    TFactory factory(&fInstance, TFactoryConstructors{});
    fInstance.SetFactory(&factory);
    for (TClass plugin : {ClassOf<TSASScriptPlugin>(), ClassOf<TSASNotificationScriptPlugin>()})
        factory.RegisterClass(IScriptPlugin::InterfaceID(), TInstanceObject::CreateAdapter(plugin), 0);
    const TRef<TFedSASRemote> remote = MakeInstanceObject<TFedSASRemote>(&fInstance);
    fController->Add(remote.Get());
    // Puts MIC1 on fader 5, without which the script's SetFaderLevel would have no fader to
    // address.
    remote->Feed(SAS_SOURCE_SELECTED, SourceSelected(QStringLiteral("MIC1"), 5));
    QString output;
    QString error;
    {
        // The inner block destroys the script while the factory is still installed.
        TKestrovaScript script(&fInstance, nullptr);
        script.SetText(QStringLiteral(
            "var r: ISASRemote; o: TSASPlayerOptions;\n"
            "begin\n"
            "  r := SASRemote(0);\n"
            "  r.SetGPI(1, 1);\n"
            "  r.SetFaderLevel('MIC1', -6, 25);\n"
            "  o := [spoPFL];\n"
            "  WriteLn(r.GetFader('MIC1'), ' ', r.GetAllSources.GetCount, ' ', SAS_EXT_SET_CHANNEL_ON, ' ', SAS_MAX_GPI, ' ',\n"
            "          DefaultSASPlayerOptions, ' ', DefaultSASCartwallOptions, ' ', spoPFL in o);\n"
            "end."));
        script.SetOutput([&](const QString& iText) { output += iText; });
        try {
            script.Compile();
            script.Execute();
        } catch (const Exception& e) {
            // The error is only noted here and asserted after the factory has been detached, since
            // a failed ASSERT returns at once.
            error = e.Message();
        }
    }
    fInstance.SetFactory(nullptr);
    ASSERT_EQ(error.toStdString(), "");
    // In order: the fader of MIC1, no configured sources since the remote got no mapping, 0x8002
    // in decimal, the highest GPI number, the default sets as bit masks, with 1 for spoPFL alone
    // and 0 for none, and the membership test.
    EXPECT_EQ(output.toStdString(), "5 0 32770 64 1 0 TRUE\n");
    EXPECT_TRUE(remote->Sent().contains(QByteArray::fromHex("0203210001DE")));
    // The level of -6 and the 25 steps written in the script arrive in the packet unchanged.
    EXPECT_TRUE(remote->Sent().contains(EncodeSASPacket(SAS_SET_FADER_LEVEL, Bytes({5, -6, 0, 25}))));
}

TEST(SASScriptTypesTest, TheDeclarationsNameEveryCodeAndTheDefaultSets)
{
    const auto constants = TPSImport_SASTypes::Constants();
    // The three besides the command codes are the highest GPI number and the two default sets.
    EXPECT_EQ(constants.size(), SASCommandNames().size() + 3);
    EXPECT_EQ(constants.front().Name, QStringLiteral("SAS_GET_DEVSTATUS"));
    EXPECT_EQ(constants.front().TypeName, QStringLiteral("LongWord"));
    EXPECT_EQ(constants[constants.size() - 2].Name, QStringLiteral("DefaultSASPlayerOptions"));
    // A set is declared by its bit mask: spoPFL is the first name of its enumeration and so has
    // bit 0, which gives 1.
    EXPECT_EQ(constants[constants.size() - 2].Value, 1);
    const auto types = TPSImport_SASTypes::TypeDeclarations();
    ASSERT_EQ(types.size(), 4u);
    // The order of the names fixes the bits of the sets, so a changed order would give the default
    // values another meaning.
    EXPECT_EQ(types[0].second, QStringLiteral("( spoPFL, spoUsePause )"));
    EXPECT_EQ(types[2].second, QStringLiteral("( scoFaderOn, scoChannelOn, scoFaderOff, scoChannelOff )"));
    EXPECT_EQ(types[3].second, QStringLiteral("set of TSASCartwallOption"));
}

} // namespace
