#include "modules/DHD/DHDRemote.h"

#include "Actions/ActionEnumerationTables.h"
#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/Fakes/FakePlaylistItems.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Remotes/RemoteTestSupport.h"
#include "Remotes/Serial/SerialPortManager.h"
#include "Support/FakeConsole.h"
#include "Support/LoopbackCapture.h"
#include "Support/PseudoTerminalPair.h"
#include "modules/DHD/DHDEnumerationTables.h"
#include "modules/DHD/DHDModule.h"

#include "modules/DHD/DHDTestSupport.h"

#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>

// Found by the checks' printing, beside the packet's class.
inline void PrintTo(const TFakeConsole::TPacket& iPacket, std::ostream* oStream)
{
    *oStream << std::hex << iPacket.ID << std::dec << ": " << iPacket.Data.toHex(' ').toStdString();
}

namespace {

constexpr quint32 cFaderOn = 0x11020000;
constexpr quint32 cFaderLevel = 0x11030000;
constexpr quint32 cChannelDisplay = 0x11140000;
constexpr quint32 cRM3200DLogic = 0x10E;

// Players 1-1 and 1-2, two cart players, the voice-tracking player A, and
// global states on logics of their own:
//   1-1: start 10, PFL 11, state logics 20/21/22, channel 5, motor fader
//        and channel label on (besides the default PFL and UsePause);
//   1-2: start 12 (also the VT player A's), PFL only: stops with STOP;
//   cart 1: Tally on 30, cart 2: Pulse on 31;
//   on air on 40, automation 1 on 41 inverted, PFL 42 with the console as
//   master; logic 50 runs commands of its own.
class DHDRemoteTest : public TRemoteTest
{
protected:
    DHDRemoteTest()
    {
        RegisterActionEnumerationTables();
        RegisterDHDEnumerationTables();
        TPlayoutConfig playout;
        playout.PlaybackControlCount = 1;
        playout.PlayerCount[0] = 2;
        playout.CartPlayerCount = 2;
        fInstance.SetPlayoutConfig(playout);
    }
    ~DHDRemoteTest() override
    {
        if (fRemote)
            fRemote->SetActive(false);
        fRemote.Reset();
        fInstance.SetSerialPortManager(nullptr);
        fManager.Reset();
        fInstance.SetConfig(nullptr);
    }

    static TDHDRemoteConfigData Mapping()
    {
        TDHDRemoteConfigData data;
        TDHDPlayerConfig& first = data.PlayerConfig.At(0, 0);
        first.StartLogic = 10;
        first.PFLLogic = 11;
        first.StateLogic = {20, 21, 22};
        first.FaderChannel = 5;
        first.Options.Include(dpoMotorFaderControl);
        first.Options.Include(dpoChannelLabel);
        TDHDPlayerConfig& second = data.PlayerConfig.At(0, 1);
        second.StartLogic = 12;
        second.Options = {dpoPFL};
        data.VTConfig[vtcPlayerA].StartLogic = 12;
        data.CartPlayerConfig[0].StartLogic = 30;
        data.CartPlayerConfig[0].StartLogicType = ltTally;
        data.CartPlayerConfig[1].StartLogic = 31;
        data.GlobalStateConfig[gsOnAir].Logic = 40;
        data.GlobalStateConfig[gsAutomation1].Logic = 41;
        data.GlobalStateConfig[gsAutomation1].Options = {gsoInvert};
        data.GlobalStateConfig[gsPFL].Logic = 42;
        data.GlobalStateConfig[gsPFL].Options = {gsoConsoleIsMaster};
        data.LogicCommands[50] = {QStringLiteral("LOGIC 50 WENT OFF"), QStringLiteral("LOGIC 50 WENT ON")};
        return data;
    }

    void StartOnTCP(TFakeConsole& iConsole)
    {
        ASSERT_TRUE(iConsole.Available()) << iConsole.Error().toStdString();
        fRemote = Make<TDHDRemote>();
        fRemote->SetConfigData(Mapping());
        fRemote->SetHostname(QStringLiteral("127.0.0.1"));
        fRemote->SetTCPPort(iConsole.Port());
        fRemote->SetActive(true);
        ASSERT_TRUE(iConsole.WaitFor(QStringLiteral("connected")));
    }

    void StartOnSerial(TDHDConsoleType iType)
    {
        fConfig = MakeRef<TIniFileConfiguration>(fConfigDir.path());
        fConfig->WriteString(QStringLiteral("serial"), QStringLiteral("COM1"), QStringLiteral("Device"),
                             fCable.Device());
        fInstance.SetConfig(fConfig.Get());
        fManager = MakeInstanceObject<TSerialPortManager>(&fInstance);
        fInstance.SetSerialPortManager(fManager.Get());
        fRemote = Make<TDHDRemote>();
        fRemote->SetConfigData(Mapping());
        fRemote->SetConsoleType(iType);
        fRemote->SetCommunicationMode(cmSerial);
        fRemote->SetSerialPort(QStringLiteral("COM1"));
        fRemote->SetActive(true);
    }

    // Commands from here on count for WaitForCommands.
    void Mark() { fMark = Commands().size(); }
    // Waits for iCount commands since the mark, then lets late ones arrive.
    QStringList WaitForCommands(qsizetype iCount)
    {
        const QDeadlineTimer deadline(10000);
        while (Commands().size() < fMark + iCount && !deadline.hasExpired())
            QThread::msleep(5);
        QThread::msleep(100);
        return Commands().mid(fMark);
    }

    void Post(TMessageType iType, const TVariantArray& iData)
    {
        fInstance.Dispatcher().PostMessage(fRemote->GetMessageHandle(), 0, iType, iData, {});
    }
    void PlayerState(int iPlayer, TPlayerState iOld, TPlayerState iNew, IPlaylistItem* iItem = nullptr)
    {
        const TRef<IInterface> item(iItem);
        Post(MSG_PLAYERCONTROL_STATECHANGE,
             {0, 0, iPlayer, int(iOld), int(iNew), item ? QVariant::fromValue(item) : QVariant(), false});
    }

    QTemporaryDir fConfigDir;
    TPseudoTerminalPair fCable{QStringLiteral("dhd"), false};
    TRef<TIniFileConfiguration> fConfig;
    TRef<TSerialPortManager> fManager;
    TRef<TDHDRemote> fRemote;
    qsizetype fMark = 0;
};

TEST_F(DHDRemoteTest, ConsoleLogicsBecomeTheMappedCommands)
{
    TFakeConsole console(QStringLiteral("dhd-tcp"));
    StartOnTCP(console);
    struct TRow
    {
        int Logic;
        bool On;
        QStringList Expected;
    };
    const TRow rows[] = {
        {10, true, {"PLAYER 1-1 START"}},
        {10, false, {"PLAYER 1-1 PAUSE/PAUSE/STOP"}},
        {11, true, {"PLAYER 1-1 PFL ON"}},
        {11, false, {"PLAYER 1-1 PFL OFF"}},
        // The start logic of a voice-tracking channel keeps its player out of voice tracking.
        {12, true, {"NOVT PLAYER 1-2 START", "VT PLAYER A START"}},
        {12, false, {"NOVT PLAYER 1-2 STOP", "VT PLAYER A STOP"}},
        {30, true, {"CARTWALL 1 START"}},
        {30, false, {"CARTWALL 1 STOP"}},
        {31, true, {"CARTWALL 2 CLICK"}},
        {31, false, {}},
        {40, true, {"ON AIR"}},
        {40, false, {"OFF AIR"}},
        {41, true, {"AUTOMATION 1 OFF"}},
        {41, false, {"AUTOMATION 1 ON"}},
        {50, true, {"LOGIC 50 WENT ON"}},
        {50, false, {"LOGIC 50 WENT OFF"}},
        {51, true, {}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(testing::Message() << "logic " << row.Logic << (row.On ? " on" : " off"));
        Mark();
        console.SendPacket(cLogic, LogicData(row.Logic, row.On));
        EXPECT_EQ(WaitForCommands(row.Expected.size()), row.Expected);
    }
    // A frame that claims more than 8 data bytes is refused and logged; the next one is read.
    Mark();
    QByteArray bad(16, '\0');
    bad[0] = 9;
    console.Send(bad);
    console.SendPacket(cLogic, LogicData(10, true));
    EXPECT_EQ(WaitForCommands(1), QStringList{"PLAYER 1-1 START"});
    EXPECT_TRUE(LogTexts().join('\n').contains(QStringLiteral("DHD Error: ")));
}

TEST_F(DHDRemoteTest, PlayerStatesReachTheLogicsFadersAndChannelDisplay)
{
    TFakeConsole console(QStringLiteral("dhd-tcp"));
    StartOnTCP(console);
    // On connecting: the global states the program is master of, a request for the one the console is.
    ASSERT_TRUE(console.WaitForPackets(3));
    console.Settle();
    EXPECT_EQ(console.Packets(), (QList<TFakeConsole::TPacket>{{cLogic, LogicData(40, false)},
                                                               {cLogic, Word(42)},
                                                               {cLogic, LogicData(41, true)}}));
    const int fader = 5 + 4096;
    struct TStep
    {
        TPlayerState Old;
        TPlayerState New;
        QList<TFakeConsole::TPacket> Expected;
    };
    const TRef<TFakePlaylistItem> item = MakeInstanceObject<TFakePlaylistItem>(&fInstance);
    item->SetTitle(QStringLiteral("Morning News"));
    const QByteArray channel = Word(5);
    const TStep steps[] = {
        // Ready when loaded, and the title in four blocks of four characters.
        {psEmpty, psLoaded,
         {{cLogic, LogicData(20, false)},
          {cLogic, LogicData(21, true)},
          {cChannelDisplay, channel + QByteArray("\0\0Morn", 6)},
          {cChannelDisplay, channel + QByteArray("\1\0ing ", 6)},
          {cChannelDisplay, channel + QByteArray("\2\0News", 6)},
          {cChannelDisplay, channel + QByteArray("\3\0    ", 6)}}},
        // Active when playing: the motor fader up to 0 dB, the channel on.
        {psLoaded, psPlaying,
         {{cFaderLevel, Word(fader) + Word(0)},
          {cFaderOn, Word(fader) + '\1'},
          {cLogic, LogicData(21, false)},
          {cLogic, LogicData(22, true)}}},
        // Stopped: channel off, the fader to the bottom, Ready again.
        {psPlaying, psStopped,
         {{cFaderOn, Word(fader) + '\0'},
          {cFaderLevel, Word(fader) + Word(0x8000)},
          {cLogic, LogicData(21, true)},
          {cLogic, LogicData(22, false)}}},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(testing::Message() << int(step.Old) << " to " << int(step.New));
        console.Forget();
        PlayerState(0, step.Old, step.New, item.Get());
        ASSERT_TRUE(console.WaitForPackets(int(step.Expected.size())));
        console.Settle();
        EXPECT_EQ(console.Packets(), step.Expected);
    }
    // The second player maps no logics nor faders: nothing goes out.
    console.Forget();
    PlayerState(1, psLoaded, psPlaying);
    console.Settle();
    EXPECT_EQ(console.Count(QStringLiteral("packet")), 0);

    // Global states both ways: the program's on-air goes out on the state's logic.
    Post(MSG_INSTANCE_ONAIRCHANGE, {true});
    ASSERT_TRUE(console.WaitForPackets(1));
    EXPECT_EQ(console.Packets().value(0), (TFakeConsole::TPacket{cLogic, LogicData(40, true)}));

    // Turning off switches the state logics off and resets the label.
    console.Forget();
    fRemote->SetActive(false);
    ASSERT_TRUE(console.WaitFor(QStringLiteral("disconnected")));
    const QList<TFakeConsole::TPacket> off = console.Packets();
    EXPECT_TRUE(off.contains(TFakeConsole::TPacket{cLogic, LogicData(21, false)}));
    EXPECT_TRUE(off.contains(TFakeConsole::TPacket{cChannelDisplay, channel}));
    EXPECT_TRUE(off.contains(TFakeConsole::TPacket{cLogic, LogicData(40, false)}));
    EXPECT_FALSE(off.contains(TFakeConsole::TPacket{cLogic, LogicData(42, false)}));
}

TEST_F(DHDRemoteTest, TheWireCarriesSixteenByteFramesBothWays)
{
    TFakeConsole console(QStringLiteral("dhd-tcp"));
    ASSERT_TRUE(console.Available()) << console.Error().toStdString();
    TLoopbackCapture capture(console.Port());
    ASSERT_TRUE(capture.IsReady()) << capture.Error().toStdString();
    StartOnTCP(console);
    ASSERT_TRUE(console.WaitForPackets(3));
    console.SendPacket(cLogic, LogicData(10, true));
    ASSERT_EQ(WaitForCommands(1), QStringList{"PLAYER 1-1 START"});
    fRemote->SetActive(false);
    ASSERT_TRUE(console.WaitFor(QStringLiteral("disconnected")));
    const qsizetype received = console.ReceivedBytes().size();
    EXPECT_TRUE(capture.WaitUntil([&](const QMap<int, TLoopbackCapture::TStream>& iStreams) {
        return !iStreams.isEmpty() && iStreams.first().ToPort.size() >= received && !iStreams.first().FromPort.isEmpty();
    }));
    capture.Stop();

    const QMap<int, TLoopbackCapture::TStream> streams = capture.Streams();
    ASSERT_EQ(streams.size(), 1);
    const TLoopbackCapture::TStream& stream = streams.first();
    // Logic 10 on: length 3, 0, the identifier 11 0E 00 00, the data, zeros to 16 bytes.
    EXPECT_EQ(stream.FromPort, QByteArray::fromHex("0300110e0000000a0100000000000000"));
    // The connect's first three: logic 40 off, the request of logic 42, logic 41 on.
    EXPECT_EQ(stream.ToPort.left(48), QByteArray::fromHex("0300110e000000280000000000000000"
                                                          "0200110e0000002a0000000000000000"
                                                          "0300110e000000290100000000000000"));
    // Everything the console read, as it read it.
    QByteArray expected;
    for (const TFakeConsole::TPacket& packet : console.Packets()) {
        QByteArray frame(2, '\0');
        frame[0] = char(packet.Data.size());
        for (const int shift : {24, 16, 8, 0})
            frame.append(char((packet.ID >> shift) & 0xFF));
        frame += packet.Data;
        expected += frame.leftJustified(16, '\0');
    }
    EXPECT_EQ(stream.ToPort, expected);
}

// The serial framings, each against the console's own framing on a pty.
struct TSerialCase
{
    const char* Framing;
    TDHDConsoleType Type;
    quint32 LogicID;
};

class DHDRemoteSerialTest : public DHDRemoteTest, public testing::WithParamInterface<TSerialCase>
{
};

TEST_P(DHDRemoteSerialTest, FramesAreAcknowledgedBothWaysAndBadOnesRefused)
{
    ASSERT_TRUE(fCable.IsReady());
    TFakeConsole console(QString::fromLatin1(GetParam().Framing), fCable.Peer());
    ASSERT_TRUE(console.Available()) << console.Error().toStdString();
    StartOnSerial(GetParam().Type);
    // The state logics of the connect, each acknowledged by the console.
    ASSERT_TRUE(console.WaitForPackets(2));
    console.SendPacket(GetParam().LogicID, LogicData(10, true));
    EXPECT_EQ(WaitForCommands(1), QStringList{"PLAYER 1-1 START"});
    ASSERT_TRUE(console.WaitFor(QStringLiteral("ack")));
    EXPECT_EQ(console.Count(QStringLiteral("nak")), 0);

    // A frame whose check byte is wrong gets NAK and runs nothing.
    Mark();
    const TDHDPacket packet{GetParam().Type == ctRM3200D ? cRM3200DLogic : cLogic, LogicData(11, true)};
    QByteArray frame =
        GetParam().Type == ctRM3200D ? EncodeDHDRM3200DFrame(packet) : EncodeDHDFirmwareFrame(packet);
    // The byte before the end: a checksum or CRC byte of the content, one bit changed.
    frame[frame.size() - 2] = char(frame[frame.size() - 2] ^ 0x01);
    console.Send(frame);
    ASSERT_TRUE(console.WaitFor(QStringLiteral("nak")));
    EXPECT_EQ(WaitForCommands(0), QStringList{});
}

INSTANTIATE_TEST_SUITE_P(Framings, DHDRemoteSerialTest,
                         testing::Values(TSerialCase{"dhd-firmware", ctFirmware7, cLogic},
                                         TSerialCase{"dhd-rm3200d", ctRM3200D, cRM3200DLogic}),
                         [](const testing::TestParamInfo<TSerialCase>& iInfo) {
                             return iInfo.param.Type == ctRM3200D ? std::string("RM3200D") : std::string("Firmware");
                         });

} // namespace

namespace {

TEST(DHDModuleTest, ProvidesTheThreeRemotesAndTheRESTOutput)
{
    EXPECT_EQ(ModuleRegistrations(ClassOf<TDHDModule>()),
              (QStringList{"class TDHDRemote", "class TRM2200DRemote", "class TDHDControlAPIRemote",
                           "class TDHDRESTLogInterface"}));
}

} // namespace

