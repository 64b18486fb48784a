#include "Remotes/Network/NetworkSyncModule.h"

#include "Foundation/PersistentStorage.h"
#include "Remotes/Core/RemoteController.h"
#include "Remotes/RemoteTestSupport.h"

#include <QThread>

namespace {

// One instance on loopback: its controller and its sync module, sending to
// the loopback broadcast address on a shared port.
struct TSyncInstance
{
    TSyncInstance(const QString& iIdentity, int iPort)
    {
        Controller = MakeInstanceObject<TRemoteController>(&Instance);
        Instance.SetRemoteController(Controller.Get());
        Recorder.emplace(Instance.Dispatcher());
        Controller->AddObserver(Recorder->Handle());
        Module = MakeInstanceObject<TNetworkSyncModule>(&Instance);
        Module->AddObserver(Recorder->Handle());
        Module->SetSenderIdentity(iIdentity);
        Module->Initialize();
        Module->BeginUpdate();
        Module->SetBroadcastAddress(QStringLiteral("127.255.255.255"));
        Module->SetUDPPort(iPort);
        Module->SetUDPEnabled(true);
        Module->EndUpdate();
    }
    ~TSyncInstance()
    {
        Module->Finalize();
        Module.Reset();
        Instance.SetRemoteController(nullptr);
        Controller.Reset();
    }

    QStringList Executed() const
    {
        QStringList texts;
        for (const TMessageRec& message : Recorder->MessagesOf(MSG_EXECUTE))
            texts.append(message.Data.value(0).toString());
        return texts;
    }
    QStringList ReceivedTypes() const
    {
        QStringList types;
        for (const TMessageRec& message : Recorder->MessagesOf(MSG_MESSAGE_RECEIVED))
            types.append(message.Data.value(0).toString());
        return types;
    }

    TFakeInstanceData Instance;
    TRef<TRemoteController> Controller;
    std::optional<TPostRecorder> Recorder;
    TRef<TNetworkSyncModule> Module;
};

class NetworkSyncModuleTest : public TRemoteTest
{
protected:
    static int FreeUDPPort()
    {
        const TProcessResult free = RunPython(QStringLiteral(
            "import socket\ns=socket.socket(socket.AF_INET,socket.SOCK_DGRAM)\ns.bind(('127.0.0.1',0))\n"
            "print(s.getsockname()[1])\ns.close()"));
        return free.Output.trimmed().toInt();
    }

    // Sends datagrams to 127.0.0.1 as another program would.
    static void SendDatagrams(int iPort, const QStringList& iDatagrams)
    {
        const TProcessResult result = RunPython(QStringLiteral(R"(
import socket, sys, time
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
for d in sys.argv[2:]:
    s.sendto(d.encode(), ('127.0.0.1', int(sys.argv[1])))
    time.sleep(0.02)
)"),
                                                QStringList{QString::number(iPort)} + iDatagrams);
        EXPECT_EQ(result.ExitCode, 0) << result.Errors.toStdString();
    }

    template <class F>
    static bool WaitFor(F iCondition)
    {
        for (int attempt = 0; attempt < 300; ++attempt) {
            if (iCondition())
                return true;
            QThread::msleep(10);
        }
        return iCondition();
    }
};

TEST_F(NetworkSyncModuleTest, ANetworkPrefixedCommandRunsOnTheOtherInstance)
{
    const int port = FreeUDPPort();
    TSyncInstance studio1(QStringLiteral("{A}"), port);
    TSyncInstance studio2(QStringLiteral("{B}"), port);
    ASSERT_NE(studio2.Module->ListeningPort(), 0) << LogTexts().join(u'\n').toStdString();
    studio2.Module->SetCommandPrefixIncoming({QStringLiteral("STUDIO1"), QStringLiteral("STUDIO2")});

    for (const char* text : {"NETWORKSTUDIO2 PLAYLIST 1 STOP", "network STUDIO2 PLAYLIST 1 STOP",
                             "NETWORK STUDIO2 PLAYLIST 1 NEXT", "NETWORK STUDIO3 PLAYLIST 2 NEXT",
                             "NETWORK STUDIO2 SHOWMESSAGE \u00DCber"})
        studio1.Controller->ExecuteCommand(QString::fromUtf8(text));

    ASSERT_TRUE(WaitFor([&] { return studio2.Executed().size() >= 2; }));
    QThread::msleep(100);
    EXPECT_EQ(studio2.Executed(), (QStringList{"PLAYLIST 1 NEXT", QStringLiteral("SHOWMESSAGE \u00DCber")}));
    // Each instance sees the other's messages, never its own.
    EXPECT_EQ(studio2.ReceivedTypes(), QStringList(3, QStringLiteral("EXECUTE")));
    EXPECT_TRUE(studio1.ReceivedTypes().isEmpty());
}

TEST_F(NetworkSyncModuleTest, WithoutIncomingPrefixesAReceivedCommandIsOnlyAnnounced)
{
    const int port = FreeUDPPort();
    TSyncInstance studio(QStringLiteral("{C}"), port);
    SendDatagrams(port, {R"({"Type":"EXECUTE","Sender":"{X}","Data":{"Command":"STUDIO2 PLAYLIST 1 NEXT"}})",
                         "not json", R"(["EXECUTE"])", R"({"Type":"CUSTOM","Data":{"n":1}})"});
    ASSERT_TRUE(WaitFor([&] { return studio.ReceivedTypes().size() >= 2; }));
    QThread::msleep(100);
    EXPECT_EQ(studio.ReceivedTypes(), (QStringList{"EXECUTE", "CUSTOM"}));
    EXPECT_TRUE(studio.Executed().isEmpty());
}

TEST_F(NetworkSyncModuleTest, AStatusOfTheSameGroupTakesTheInstanceOffAirAndARequestPutsItOn)
{
    const int port = FreeUDPPort();
    TSyncInstance studio(QStringLiteral("{D}"), port);
    studio.Module->BeginUpdate();
    studio.Module->SetOnAirSyncEnabled(true);
    studio.Module->SetOnAirSyncGroupID(3);
    studio.Module->SetOnAirSyncClientID(QStringLiteral("S1"));
    studio.Module->EndUpdate();
    studio.Instance.SetOnAir(true);

    SendDatagrams(port, {R"({"Type":"ONAIR_STATUS","Sender":"{X}","Data":{"Group":4,"Client":"S9"}})"});
    ASSERT_TRUE(WaitFor([&] { return studio.ReceivedTypes().size() >= 1; }));
    EXPECT_TRUE(studio.Instance.GetOnAir());
    SendDatagrams(port, {R"({"Type":"ONAIR_STATUS","Sender":"{X}","Data":{"Group":3,"Client":"S9"}})"});
    ASSERT_TRUE(WaitFor([&] { return !studio.Instance.GetOnAir(); }));
    SendDatagrams(port, {R"({"Type":"ONAIR_REQUEST","Sender":"{X}","Data":{"Group":3,"Client":"s1"}})",
                         R"({"Type":"ONAIR_REQUEST","Sender":"{X}","Data":{"Group":3,"Client":"S1"}})"});
    ASSERT_TRUE(WaitFor([&] { return studio.Instance.GetOnAir(); }));
}

TEST_F(NetworkSyncModuleTest, GoingOnAirAnnouncesAndGoingOffByHandAsksTheDefaultClient)
{
    const int port = FreeUDPPort();
    TSyncInstance studio1(QStringLiteral("{E}"), port);
    TSyncInstance studio2(QStringLiteral("{F}"), port);
    studio1.Module->BeginUpdate();
    studio1.Module->SetOnAirSyncEnabled(true);
    studio1.Module->SetOnAirSyncGroupID(7);
    studio1.Module->SetOnAirSyncClientID(QStringLiteral("S1"));
    studio1.Module->SetOnAirSyncDefaultClientID(QStringLiteral("S2"));
    studio1.Module->EndUpdate();

    // The instance broadcasts its changes with their source.
    const auto onAirChange = [&](bool iOnAir, const QString& iSource) {
        studio1.Instance.Dispatcher().BroadcastMessage(
            TMessageRec::Create(0, MSG_INSTANCE_ONAIRCHANGE, TVariantArray{iOnAir, iSource}, {}));
    };
    onAirChange(true, QStringLiteral("operator"));
    onAirChange(false, QStringLiteral("NETWORKSYNC"));
    onAirChange(false, QStringLiteral("operator"));
    ASSERT_TRUE(WaitFor([&] { return studio2.ReceivedTypes().size() >= 2; }));
    QThread::msleep(100);
    EXPECT_EQ(studio2.ReceivedTypes(), (QStringList{"ONAIR_STATUS", "ONAIR_REQUEST"}));
    const QList<TMessageRec> received = studio2.Recorder->MessagesOf(MSG_MESSAGE_RECEIVED);
    ASSERT_EQ(received.size(), 2);
    const auto data = [&](int iIndex) {
        return Query<IPersistentObject>(received[iIndex].Data.value(2).value<TRef<IInterface>>().Get())
            ->AsJSon(false, false);
    };
    EXPECT_EQ(received[0].Data.value(1).toString(), QStringLiteral("{E}"));
    EXPECT_EQ(data(0), QStringLiteral(R"({"Group":7.0,"Client":"S1"})"));
    EXPECT_EQ(data(1), QStringLiteral(R"({"Group":7.0,"Client":"S2"})"));
}

TEST_F(NetworkSyncModuleTest, TheDatagramFormIsCompactEscapedJSON)
{
    const TRef<IPersistentObject> data = CreatePersistentObject();
    data->SetString(QStringLiteral("Command"), QStringLiteral("SHOWMESSAGE \u00DC"));
    EXPECT_EQ(NetworkSyncDatagram(QStringLiteral("EXECUTE"), QStringLiteral("{S}"), data.Get()),
              R"({"Type":"EXECUTE","Sender":"{S}","Data":{"Command":"SHOWMESSAGE \u00DC"}})");
    const std::optional<TNetworkSyncMessage> back =
        ParseNetworkSyncDatagram(NetworkSyncDatagram(QStringLiteral("T"), QString(), nullptr));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Type, QStringLiteral("T"));
    EXPECT_EQ(back->Data->GetCount(), 0);
    EXPECT_FALSE(ParseNetworkSyncDatagram("{\"Type\":"));
}

TEST_F(NetworkSyncModuleTest, TheListenerStaysClosedUntilEnabled)
{
    TFakeInstanceData instance;
    const TRef<TNetworkSyncModule> module = MakeInstanceObject<TNetworkSyncModule>(&instance);
    module->Initialize();
    EXPECT_FALSE(module->GetUDPEnabled());
    EXPECT_EQ(module->GetUDPPort(), 9393);
    EXPECT_EQ(module->GetCommandPrefixOutgoing(), QStringLiteral("NETWORK"));
    EXPECT_EQ(module->ListeningPort(), 0);
    // Nothing goes out while closed.
    module->BroadcastMessage(QStringLiteral("X"), nullptr);
    module->Finalize();
}

} // namespace
