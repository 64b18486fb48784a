/*
 * Runs serial remotes against a real port manager whose COM1 is one end of a pseudo-terminal pair,
 * so bytes written to the cable pass through the port, the remote's line splitting and the message
 * queue before a test reads them back as commands. Tests of line splitting post blocks straight to
 * the remote instead, because a terminal need not keep block boundaries. The later tests drive the
 * manager, the port adapter and the parsing of line settings without a remote. Delivery is
 * asynchronous, so results are polled with a time limit and never read right after a write. The
 * config has to be in the instance before a manager is made, and a changed config is followed by a
 * new manager.
 */
#include "Remotes/Serial/SerialRemote.h"

#include "Actions/ActionEnumerationTables.h"
#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Foundation/Exceptions.h"
#include "Foundation/StringsAdapter.h"
#include "Remotes/Core/RemoteController.h"
#include "Remotes/RemoteTestSupport.h"
#include "Remotes/Serial/SerialPortManager.h"
#include "Support/PseudoTerminalPair.h"

#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <thread>

namespace {

// An instance whose COM1 is one end of a pseudo-terminal pair and whose
// COM2 names a device that does not exist.
class SerialRemoteTest : public TRemoteTest
{
protected:
    // The cable and the folder are members, so they exist before this body runs and their paths
    // can go into the config. COM2 gets a path inside the empty temporary folder, which guarantees
    // that its device is absent.
    SerialRemoteTest()
    {
        RegisterActionEnumerationTables();
        fConfig = MakeRef<TIniFileConfiguration>(fConfigDir.path());
        fConfig->WriteString(QStringLiteral("serial"), QStringLiteral("COM1"), QStringLiteral("Device"),
                             fCable.Device());
        fConfig->WriteString(QStringLiteral("serial"), QStringLiteral("COM2"), QStringLiteral("Device"),
                             fConfigDir.path() + QStringLiteral("/absent"));
        fInstance.SetConfig(fConfig.Get());
    }
    // The instance belongs to the base class and outlives the members here, and it was given plain
    // pointers. Each pointer is therefore cleared before the object behind it is released. The
    // base destructor then ends the recorder and the dispatch threads.
    ~SerialRemoteTest() override
    {
        fInstance.SetSerialPortManager(nullptr);
        fManager.Reset();
        fInstance.SetConfig(nullptr);
    }

    // The cable is checked here because an ASSERT cannot return from a constructor. When it fails,
    // the test body does not run and no manager is made; the destructor copes with that, as it
    // only resets an empty reference.
    void SetUp() override
    {
        ASSERT_TRUE(fCable.IsReady());
        MakeManager();
    }

    // Tests call this again to get a manager that has handed out no port yet or that sees a
    // changed config. The instance lets go of the old manager first, since the assignment drops
    // the fixture's reference to it.
    void MakeManager()
    {
        fInstance.SetSerialPortManager(nullptr);
        fManager = MakeInstanceObject<TSerialPortManager>(&fInstance);
        fInstance.SetSerialPortManager(fManager.Get());
    }

    // The remote is made through Make, so fRecorder sees its commands. The port is set while the
    // remote is still off, so no restart happens, and turning it on is left to the test.
    TRef<TSerialRemote> MakeRemote(const QString& iPort)
    {
        const TRef<TSerialRemote> remote = Make<TSerialRemote>();
        remote->SetPort(iPort);
        return remote;
    }

    // Polls for at most 5 s (500 rounds of 10 ms). On a timeout it returns what did come, so the
    // caller's comparison fails and prints the actual list. With iCount 0 the loop ends at once
    // and only the 100 ms wait below remains, which is how a test shows that nothing arrives.
    QStringList WaitForCommands(qsizetype iCount)
    {
        for (int attempt = 0; attempt < 500 && Commands().size() < iCount; ++attempt)
            QThread::msleep(10);
        // Nothing more than expected may follow.
        QThread::msleep(100);
        return Commands();
    }

    // Hands iBlock to the remote as if its port had received it.
    void Receive(TSerialRemote* iRemote, const QByteArray& iBlock)
    {
        // The data has the layout a port uses for its observers: the port name, then the bytes.
        // Posting it directly keeps each block exactly as the test wrote it.
        fInstance.Dispatcher().PostMessage(iRemote->GetMessageHandle(), 0, MSG_COMPORT_DATA,
                                           TVariantArray{QStringLiteral("COM1"), iBlock}, {});
    }

    QTemporaryDir fConfigDir;
    TRef<TIniFileConfiguration> fConfig;
    TPseudoTerminalPair fCable{QStringLiteral("remote")};
    TRef<TSerialPortManager> fManager;
};

TEST_F(SerialRemoteTest, ALineReceivedOnThePortRunsAsACommand)
{
    // The first write ends in the middle of a word: "PLAY" stays buffered and becomes "PLAYER 1-1
    // START" when the second write brings "ER 1-1 START" and its carriage return. The line feed
    // after NEXT must be gone, or the second command would start with it.
    const TRef<TSerialRemote> remote = MakeRemote(QStringLiteral("COM1"));
    EXPECT_EQ(remote->GetCaption(), QStringLiteral("Serial port (COM1)"));
    remote->SetActive(true);
    ASSERT_TRUE(remote->GetActive()) << LogTexts().join(u'\n').toStdString();

    ASSERT_TRUE(fCable.Write("PLAYLIST 1 NEXT\r\nPLAY"));
    EXPECT_EQ(WaitForCommands(1), QStringList{"PLAYLIST 1 NEXT"});
    // The rest waits for its carriage return; 8-bit text is Windows-1252.
    ASSERT_TRUE(fCable.Write("ER 1-1 START\rSHOWMESSAGE \xDC\x62\x65r\r"));
    // The byte DC must come out as U+00DC. In the write above, "b" and "e" are spelled \x62 and
    // \x65 because both are hex digits and would otherwise be read as part of the \xDC escape.
    EXPECT_EQ(WaitForCommands(3), (QStringList{"PLAYLIST 1 NEXT", "PLAYER 1-1 START",
                                               QStringLiteral("SHOWMESSAGE \u00DCber")}));
}

TEST_F(SerialRemoteTest, LinesEndAtACarriageReturnAndDropOneLineFeedAfterIt)
{
    // A line feed is dropped only directly after a carriage return in the same block: "A\r\n\nB\r"
    // gives "A" and "\nB", and "A\r" followed by "\nB\r" gives the same. In "\r\r\n\rC\r" three
    // empty lines pass without a command before "C".
    const struct
    {
        const char* Name;
        QList<QByteArray> Blocks;
        QStringList Commands;
    } rows[] = {
        {"CR LF in one block", {"A\r\nB\r\n"}, {"A", "B"}},
        {"a line across blocks", {"PLAY", "LIST 1 ", "NEXT\r"}, {"PLAYLIST 1 NEXT"}},
        {"LF in the next block stays", {"A\r", "\nB\r"}, {"A", "\nB"}},
        {"LF alone ends nothing", {"A\nB\r"}, {"A\nB"}},
        {"empty lines send nothing", {"\r\r\n\rC\r"}, {"C"}},
        {"two LFs: the second stays", {"A\r\n\nB\r"}, {"A", "\nB"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        const TRef<TSerialRemote> remote = MakeRemote(QStringLiteral("COM1"));
        remote->SetActive(true);
        ASSERT_TRUE(remote->GetActive());
        for (const QByteArray& block : row.Blocks)
            Receive(remote.Get(), block);
        EXPECT_EQ(WaitForCommands(row.Commands.size()), row.Commands);
        // The remote still has the old recorder's handle as an observer, so it is turned off
        // before emplace destroys that recorder. The new recorder starts empty, which lets the
        // next row compare its whole command list.
        remote->SetActive(false);
        fRecorder.emplace(fInstance.Dispatcher());
    }
}

TEST_F(SerialRemoteTest, ARemoteThatIsOffIgnoresWhatItsPortReceived)
{
    // The block goes to the remote's own handle and not through the port, so a closed port cannot
    // be what stops it: the remote itself has to ignore it.
    const TRef<TSerialRemote> remote = MakeRemote(QStringLiteral("COM1"));
    remote->SetActive(true);
    remote->SetActive(false);
    Receive(remote.Get(), "A\r");
    EXPECT_EQ(WaitForCommands(0), QStringList{});
}

TEST_F(SerialRemoteTest, TwoRemotesShareThePortAndTurningOneOffLeavesItOpen)
{
    const TRef<TSerialRemote> first = MakeRemote(QStringLiteral("COM1"));
    const TRef<TSerialRemote> second = MakeRemote(QStringLiteral("COM1"));
    first->SetActive(true);
    second->SetActive(true);
    ASSERT_TRUE(first->GetActive() && second->GetActive());
    // The manager returns the same object for the same name, so this is the port both remotes use,
    // and its state can be watched while one of them goes off.
    auto* port = dynamic_cast<TComPortAdapter*>(fManager->GetPort(QStringLiteral("COM1")));
    ASSERT_NE(port, nullptr);

    ASSERT_TRUE(fCable.Write("A\r"));
    // Commands add up over the test: A reaches both remotes (2), B only the second (3 in all), and
    // C both again (5).
    EXPECT_EQ(WaitForCommands(2), (QStringList{"A", "A"}));
    first->SetActive(false);
    EXPECT_TRUE(port->IsOpen());
    ASSERT_TRUE(fCable.Write("B\r"));
    EXPECT_EQ(WaitForCommands(3), (QStringList{"A", "A", "B"}));
    // Turned on again, it uses the port that stayed open.
    first->SetActive(true);
    ASSERT_TRUE(fCable.Write("C\r"));
    EXPECT_EQ(WaitForCommands(5), (QStringList{"A", "A", "B", "C", "C"}));
}

TEST_F(SerialRemoteTest, APortTheMachineLacksLeavesTheRemoteOff)
{
    // COM2 has a device path that does not exist, COM51 lies beyond the highest name in the list,
    // and the last name is empty. Turning the remote on throws for none of them; the failure shows
    // only in its state and in the log.
    for (const QString& name : {QStringLiteral("COM2"), QStringLiteral("COM51"), QString()}) {
        SCOPED_TRACE(name.toStdString());
        const TRef<TSerialRemote> remote = MakeRemote(name);
        remote->SetActive(true);
        EXPECT_FALSE(remote->GetActive());
        EXPECT_TRUE(LogTexts().join(u'\n').contains(QStringLiteral("Invalid serial port: %1").arg(name)))
            << LogTexts().join(u'\n').toStdString();
    }
}

TEST_F(SerialRemoteTest, ThePortIsStoredAsPortAndAChangeRestartsTheRemote)
{
    const TRef<TSerialRemote> remote = MakeRemote(QStringLiteral("COM1"));
    EXPECT_EQ(remote->GetConfig()->GetValue(QStringLiteral("Port")), QStringLiteral("COM1"));
    remote->SetActive(true);
    ASSERT_TRUE(remote->GetActive());
    // The restart on a port that does not exist fails with the manager's error.
    EXPECT_THROW(remote->SetPort(QStringLiteral("COM2")), EMessage);
    // The new name is stored before the restart is tried, so it stays in place although SetPort
    // threw.
    EXPECT_EQ(remote->GetPort(), QStringLiteral("COM2"));

    // The second remote starts with an empty port and takes COM2 from the config of the first. It
    // is never turned on, so the absent device does not matter.
    const TRef<TSerialRemote> loaded = MakeRemote(QString());
    loaded->SetConfig(remote->GetConfig().Get());
    EXPECT_EQ(loaded->GetPort(), QStringLiteral("COM2"));
}

TEST_F(SerialRemoteTest, LinesReachTheRemoteControllerAsCommands)
{
    const TRef<TRemoteController> controller = MakeInstanceObject<TRemoteController>(&fInstance);
    fInstance.SetRemoteController(controller.Get());
    TPostRecorder announced(fInstance.Dispatcher());
    controller->AddObserver(announced.Handle());
    // Made without Make, since here the controller's announcements count and not what the remote
    // itself sends.
    const TRef<TSerialRemote> remote = MakeInstanceObject<TSerialRemote>(&fInstance);
    remote->SetPort(QStringLiteral("COM1"));
    controller->Add(static_cast<IRemote*>(remote.Get()));
    controller->SetActive(true);
    ASSERT_TRUE(remote->GetActive()) << LogTexts().join(u'\n').toStdString();

    ASSERT_TRUE(fCable.Write("PLAYER 1-1 START;PLAYER 1-2 START\r"));
    // WaitForCommands reads fRecorder, so this test polls its own recorder. The list is rebuilt
    // each round because MessagesOf gives all messages so far. One received line must yield two
    // texts, split at the semicolon.
    QStringList texts;
    for (int attempt = 0; attempt < 500 && texts.size() < 2; ++attempt) {
        QThread::msleep(10);
        texts.clear();
        for (const TMessageRec& message : announced.MessagesOf(MSG_EXECUTE))
            texts.append(message.Data.value(0).toString());
    }
    EXPECT_EQ(texts, (QStringList{"PLAYER 1-1 START", "PLAYER 1-2 START"}));

    // The instance holds a plain pointer to a controller that is local to this test, so it is
    // cleared before the controller goes.
    controller->SetActive(false);
    controller->Clear();
    fInstance.SetRemoteController(nullptr);
}

// ---- the manager and its ports ----

TEST_F(SerialRemoteTest, TheManagerHandsOutOnePortPerName)
{
    IComPort* port = fManager->GetPort(QStringLiteral("COM1"));
    EXPECT_EQ(fManager->GetPort(QStringLiteral("COM1")), port);
    EXPECT_EQ(port->GetPort(), 1);
    // Any case finds a port that exists ...
    EXPECT_EQ(fManager->GetPort(QStringLiteral("com1")), port);

    // ... but a new name must be written as the list writes it.
    MakeManager();
    // With a new manager no port has been handed out, so "com1" finds no existing one and is
    // refused, though it was found above. COM2 is refused because its device is absent.
    const struct
    {
        QString Name;
    } refused[] = {{QStringLiteral("com1")}, {QStringLiteral("COM2")}, {QStringLiteral("COM51")},
                   {QStringLiteral("COM0")}, {QStringLiteral("COM")},   {QStringLiteral("COM1 ")},
                   {QStringLiteral("LPT1")}, {QString()}};
    for (const auto& row : refused) {
        SCOPED_TRACE(row.Name.toStdString());
        try {
            fManager->GetPort(row.Name);
            ADD_FAILURE() << "no exception";
        } catch (const EMessage& error) {
            EXPECT_EQ(error.Message(), QStringLiteral("Invalid serial port: %1").arg(row.Name));
        }
    }
}

TEST_F(SerialRemoteTest, ThePortListHoldsThePortsOfThisMachineOrAllWithShowAllPorts)
{
    const TRef<IStrings> list = fManager->GetPortList();
    QStringList names;
    for (int index = 0; index < list->GetCount(); ++index)
        names.append(list->GetItem(index));
    // Only COM1 and COM2 are checked by name, because the machine running the test may have serial
    // lines of its own in the list.
    EXPECT_TRUE(names.contains(QStringLiteral("COM1")));
    EXPECT_FALSE(names.contains(QStringLiteral("COM2")));
    // A copy each time.
    list->Clear();
    EXPECT_GT(fManager->GetPortList()->GetCount(), 0);

    fConfig->WriteOnOff(QStringLiteral("serial"), QStringLiteral("Options"), QStringLiteral("ShowAllPorts"), true);
    MakeManager();
    const TRef<IStrings> all = fManager->GetPortList();
    ASSERT_EQ(all->GetCount(), 50);
    EXPECT_EQ(all->GetItem(0), QStringLiteral("COM1"));
    EXPECT_EQ(all->GetItem(49), QStringLiteral("COM50"));
    // With ShowAllPorts the manager hands out COM2 without its device being there; the limit of 50
    // names still holds.
    EXPECT_EQ(fManager->GetPort(QStringLiteral("COM2"))->GetPort(), 2);
    EXPECT_THROW(fManager->GetPort(QStringLiteral("COM51")), EMessage);
}

TEST_F(SerialRemoteTest, APortSendsInOrderAndTellsItsObserversWhatItReceived)
{
    IComPort* port = fManager->GetPort(QStringLiteral("COM1"));
    TPostRecorder received(fInstance.Dispatcher());
    port->AddObserver(received.Handle());
    // The first send opens the port; opening it again changes nothing.
    std::thread other([port] { port->SendStr("one,"); });
    // Joining before the next send fixes the order, so the bytes read must be "one," and "two," (4
    // each) and then the 2 binary bytes, 10 in all. Those two are given with a length because the
    // first is a NUL.
    other.join();
    port->Open();
    port->SendStr("two,");
    port->SendStr(QByteArray("\0\xFF", 2));
    EXPECT_EQ(fCable.Read(10), QByteArray("one,two,\0\xFF", 10));

    ASSERT_TRUE(fCable.Write("ping"));
    ASSERT_TRUE(received.WaitForCount(1));
    QByteArray data;
    // The four bytes may arrive split over several messages, so they are joined until all are
    // there, for about 1 s at most. Each round starts from empty, as MessagesOf returns the
    // earlier messages again.
    for (int attempt = 0; attempt < 100 && data.size() < 4; ++attempt) {
        data.clear();
        for (const TMessageRec& message : received.MessagesOf(MSG_COMPORT_DATA)) {
            EXPECT_EQ(message.Data.value(0).toString(), QStringLiteral("COM1"));
            data.append(message.Data.value(1).toByteArray());
        }
        QThread::msleep(10);
    }
    EXPECT_EQ(data, QByteArray("ping"));
    // The manager keeps the port beyond this test's recorder, so the handle is taken off before
    // the recorder goes.
    port->RemoveObserver(received.Handle());
}

TEST_F(SerialRemoteTest, APortNeedsACOMNameAndADeviceThatOpens)
{
    EXPECT_THROW(MakeOwnedInstanceObject<TComPortAdapter>(&fInstance, QStringLiteral("LPT1")), EMessage);
    // A missing device does not stop the adapter from being made: the path is only tried in Open,
    // which fails with EInOutError, while a name that is not a COM name already fails above with
    // EMessage.
    auto absent = MakeOwnedInstanceObject<TComPortAdapter>(&fInstance, QStringLiteral("COM2"));
    EXPECT_EQ(absent->GetDevice(), fConfigDir.path() + QStringLiteral("/absent"));
    EXPECT_THROW(absent->Open(), EInOutError);
    EXPECT_FALSE(absent->IsOpen());
    // Without a device key, port n is the system's n-th serial line.
    EXPECT_EQ(TComPortAdapter::DeviceOf(fConfig.Get(), QStringLiteral("COM7"), 7), QStringLiteral("/dev/ttyS6"));
}

TEST_F(SerialRemoteTest, APortTakesItsLineSettingsFromItsSection)
{
    // COM5 has no section yet, so each value is a default; the device comes from the number, 5 - 1
    // = 4.
    const TSerialPortSettings defaults = ComPortSettings(fConfig.Get(), QStringLiteral("COM5"), 5);
    EXPECT_EQ(defaults.Device, QStringLiteral("/dev/ttyS4"));
    EXPECT_EQ(defaults.BaudRate, 9600);
    EXPECT_EQ(defaults.DataBits, 8);
    EXPECT_EQ(defaults.Parity, u'N');
    EXPECT_EQ(defaults.StopBits, 1);
    EXPECT_EQ(defaults.RxBuffer, 4096);
    EXPECT_FALSE(defaults.HardwareFlow);
    EXPECT_FALSE(defaults.DTR);

    const struct
    {
        const char* Key;
        const char* Value;
        // Looks at the one setting its key affects. The flow control rows also check that UseRTS
        // leaves DTR off and that UseDTR leaves hardware flow off. Out-of-range numbers move to
        // the nearest limit, such as a baud rate of -5 to 1 or an RxBuffer of 0 to 64.
        std::function<bool(const TSerialPortSettings&)> Holds;
    } rows[] = {
        {"BaudRate", "115200", [](const auto& s) { return s.BaudRate == 115200; }},
        {"BaudRate", "-5", [](const auto& s) { return s.BaudRate == 1; }},
        {"ByteSize", "5", [](const auto& s) { return s.DataBits == 7; }},
        {"ByteSize", "9", [](const auto& s) { return s.DataBits == 8; }},
        {"Parity", "Odd", [](const auto& s) { return s.Parity == u'O'; }},
        {"Parity", "even", [](const auto& s) { return s.Parity == u'E'; }},
        {"Parity", "space", [](const auto& s) { return s.Parity == u'S'; }},
        {"StopBits", "1.5", [](const auto& s) { return s.StopBits == 2; }},
        {"StopBits", "2", [](const auto& s) { return s.StopBits == 2; }},
        {"StopBits", "3", [](const auto& s) { return s.StopBits == 1; }},
        {"RxBuffer", "2000000000", [](const auto& s) { return s.RxBuffer == 1024 * 1024; }},
        {"RxBuffer", "0", [](const auto& s) { return s.RxBuffer == 64; }},
        {"UseRTS", "on", [](const auto& s) { return s.HardwareFlow && !s.DTR; }},
        {"RequireCTS", "on", [](const auto& s) { return s.HardwareFlow; }},
        {"UseDTR", "on", [](const auto& s) { return s.DTR && !s.HardwareFlow; }},
        {"Device", " /dev/ttyUSB0 ", [](const auto& s) { return s.Device == QStringLiteral("/dev/ttyUSB0"); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.Key << "=" << row.Value);
        // Without this, keys of earlier rows would stay: UseRTS=on would keep HardwareFlow set and
        // make the UseDTR row fail.
        fConfig->EraseSection(QStringLiteral("serial"), QStringLiteral("COM5"));
        fConfig->WriteString(QStringLiteral("serial"), QStringLiteral("COM5"), QString::fromLatin1(row.Key),
                             QString::fromLatin1(row.Value));
        EXPECT_TRUE(row.Holds(ComPortSettings(fConfig.Get(), QStringLiteral("COM5"), 5)));
    }
}

} // namespace
