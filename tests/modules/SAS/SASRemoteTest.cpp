// The SAS remote over TCP against the fake console: the link's start, what
// the console's packets do to players, the cartwall, voice tracking and
// GPI commands, what the playout sends back, the operations of
// ISASRemote, and how the connection comes, goes and comes back.

#include "modules/SAS/SASTransports.h"

#include "Actions/ActionEnumerationTables.h"
#include "Classes/Fakes/FakePlayout.h"
#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Objects/ModuleList.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Foundation/StringsAdapter.h"
#include "Remotes/Core/RemoteController.h"
#include "Remotes/RemoteTestSupport.h"
#include "Remotes/Serial/SerialPortManager.h"
#include "Support/PseudoTerminalPair.h"
#include "Support/FakeConsole.h"
#include "Support/LoopbackCapture.h"

#include "modules/SAS/SASTestSupport.h"

#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QTcpServer>
#include <QThread>

// GoogleTest finds this function by argument-dependent lookup when a packet comparison fails,
// which is why it stands outside the anonymous namespace. The command code is printed in decimal
// and the data in hex, so switching GPI 1 on reads "33: 00 01".
inline void PrintTo(const TFakeConsole::TPacket& iPacket, std::ostream* oStream)
{
    *oStream << iPacket.ID << ": " << iPacket.Data.toHex(' ').toStdString();
}

namespace {

using TPacketList = QList<TFakeConsole::TPacket>;

// Faders the fake console puts the sources on.
constexpr int cMic = 5;
// One fader for a source name that two players share, so a status on it has to be resolved to one
// of them.
constexpr int cDup = 6;
constexpr int cCart = 7;
constexpr int cVTA = 8;
constexpr int cVTB = 9;
constexpr int cVTMic = 10;
// The console knows this source only by its first 8 characters, "CD PLAYE". The fader therefore
// belongs to that short name and not to the configured "CD PLAYER 1".
constexpr int cLong = 11;

// Two playlists of two players:
//   1-1 "MIC1" (PFL, PAUSE/STOP), 1-2 and 2-2 "DUP" (1-2 PFL only, 2-2 no options),
//   2-1 "CD PLAYER 1" (longer than the console's 8 characters);
//   cartwall "CART" with all four options, voice tracking "VTA", "VTB", "VTMIC",
//   another source "EXTRA"; GPI 1 on and GPI 64 off have commands.
class SASRemoteTest : public TRemoteTest
{
protected:
    // Builds a playout of two playlists with two players each around fakes that record their
    // calls. The recorder observes the remote controller, which is how the tests later see the
    // remote's messages and routed commands. No remote is created here: a test does that itself or
    // through Start.
    SASRemoteTest()
    {
        RegisterActionEnumerationTables();
        TPlayoutConfig playout;
        playout.PlaybackControlCount = 2;
        playout.PlayerCount[0] = 2;
        playout.PlayerCount[1] = 2;
        fInstance.SetPlayoutConfig(playout);
        fControls = {MakeRef<TFakePlaybackControl>(TRef<IPlaylist>(), 2), MakeRef<TFakePlaybackControl>(TRef<IPlaylist>(), 2)};
        fEngine = MakeRef<TFakePlayoutEngine>(QList<TRef<IPlaybackControl>>{fControls[0], fControls[1]});
        fInstance.SetModules(fModules.Get());
        fModules->Add(MakeInstanceObject<TFakePlayoutModule>(&fInstance, fEngine).Get());
        fInstance.SetRemoteController(fController.Get());
        fController->AddObserver(fRecorder->Handle());
    }
    // The remote is turned off and released while the controller and modules are still installed.
    // The instance belongs to the base class and outlives this fixture's members, so its plain
    // pointers to them are cleared before those members are destroyed.
    ~SASRemoteTest() override
    {
        if (fRemote)
            fRemote->SetActive(false);
        fRemote.Reset();
        fInstance.SetRemoteController(nullptr);
        fInstance.SetModules(nullptr);
    }

    // The indexes of PlayerConfig count from 0, playlist first, so At(1, 0) is player 2-1. MIC1
    // only gets a name and keeps the default options, and the tests rely on those including both
    // PFL and PAUSE/STOP. GPICommands is indexed by the GPI number as counted from 1, then by 1
    // for on or 0 for off.
    static TSASRemoteConfigData Mapping()
    {
        TSASRemoteConfigData data;
        data.PlayerConfig.At(0, 0).SourceName = QStringLiteral("MIC1");
        data.PlayerConfig.At(0, 1) = {QStringLiteral("DUP"), {spoPFL}};
        data.PlayerConfig.At(1, 1) = {QStringLiteral("DUP"), {}};
        data.PlayerConfig.At(1, 0).SourceName = QStringLiteral("CD PLAYER 1");
        // The position decides the role: cartwall, voice tracking player A, player B, then the
        // microphone.
        data.Sources = {QStringLiteral("CART"), QStringLiteral("VTA"), QStringLiteral("VTB"), QStringLiteral("VTMIC")};
        data.CartwallOptions = {scoFaderOn, scoChannelOn, scoFaderOff, scoChannelOff};
        data.OtherSources = {QStringLiteral("EXTRA")};
        data.GPICommands[1][1] = QStringLiteral("GPI ONE ON");
        data.GPICommands[64][0] = QStringLiteral("GPI SIXTYFOUR OFF");
        return data;
    }

    // The sources as the link start selects them: sorted, 8 characters, blank-padded.
    static TPacketList Selections()
    {
        TPacketList result;
        // The list must stay in sorted order, because the tests compare whole packet sequences.
        // DUP stands here once although two players use it. SourceSelected appends a fader byte to
        // the padded name, and left(8) cuts it off again because a selection carries the name
        // alone.
        for (const char* name : {"CART", "CD PLAYE", "DUP", "EXTRA", "MIC1", "VTA", "VTB", "VTMIC"})
            result.append({SAS_SELECT_SOURCE, SourceSelected(QString::fromLatin1(name), 0).left(8)});
        return result;
    }

    // Returns void because the ASSERT macros leave the function with a plain return. The mapping,
    // host and port are set before the remote is turned on, so the first connection already
    // selects the mapped sources.
    void Start(TFakeConsole& iConsole)
    {
        ASSERT_TRUE(iConsole.Available()) << iConsole.Error().toStdString();
        fRemote = Make<TIPSASRemote>();
        fRemote->SetConfigData(Mapping());
        fRemote->SetHost(QStringLiteral("127.0.0.1"));
        fRemote->SetPort(iConsole.Port());
        fRemote->SetActive(true);
        ASSERT_TRUE(iConsole.WaitFor(QStringLiteral("connected")));
    }

    // Started, and the console answered every selection with its fader.
    void StartSelected(TFakeConsole& iConsole)
    {
        Start(iConsole);
        // Nine packets are the reset and the eight selections.
        ASSERT_TRUE(iConsole.WaitForPackets(9));
        // EXTRA is left without an answer, so only seven sources get a fader. "CD PLAYE" comes
        // last on purpose: once its fader is known, the answers sent before it have been handled
        // as well.
        for (const auto& [name, fader] : {std::pair{"MIC1", cMic}, {"DUP", cDup}, {"CART", cCart}, {"VTA", cVTA},
                                          {"VTB", cVTB}, {"VTMIC", cVTMic}, {"CD PLAYE", cLong}})
            iConsole.SendPacket(SAS_SOURCE_SELECTED, SourceSelected(QString::fromLatin1(name), fader));
        ASSERT_TRUE(WaitUntil([&] { return fRemote->GetFader(QStringLiteral("CD PLAYE")) == cLong; }));
        // Each selection asks for the fader's level and gain.
        ASSERT_TRUE(iConsole.WaitForPackets(9 + 14));
        // Drops what the link start produced, so that a test counts packets from zero. The
        // "connected" record goes too, which matters to a test that waits for a second connection.
        iConsole.Forget();
    }

    // Polls a condition that other threads make true. It is evaluated again after the loop, so a
    // change at the last moment still counts. A condition that holds is therefore evaluated at
    // least twice and must not have side effects.
    template <class F>
    static bool WaitUntil(F&& iCondition, int iTimeoutMs = 10000)
    {
        const QDeadlineTimer deadline(iTimeoutMs);
        while (!iCondition() && !deadline.hasExpired())
            QThread::msleep(5);
        return iCondition();
    }

    // The commands the remote passed on as MSG_EXECUTE, in order of arrival. Cartwall and voice
    // tracking commands arrive here, while the configured GPI commands are read through Commands()
    // instead.
    QStringList Routed() const
    {
        QStringList result;
        for (const TMessageRec& message : fRecorder->MessagesOf(MSG_EXECUTE))
            result.append(message.Data.value(0).toString());
        return result;
    }
    // What every player was told, as "p-n call".
    QStringList PlayerCalls() const
    {
        QStringList result;
        for (int playlist = 0; playlist < 2; ++playlist)
            for (int player = 0; player < 2; ++player)
                for (const QString& call : fControls[playlist]->Player(player)->Calls())
                    result.append(QStringLiteral("%1-%2 %3").arg(playlist + 1).arg(player + 1).arg(call));
        return result;
    }
    // Addresses the remote's own message handle, as the playout's notifications would reach it.
    // Callers wait for packets or a state change afterwards and do not count on the message being
    // handled on return.
    void Post(TMessageType iType, const TVariantArray& iData)
    {
        fInstance.Dispatcher().PostMessage(fRemote->GetMessageHandle(), 0, iType, iData, {});
    }

    // The same objects the engine holds, kept by their fake type so that PlayerCalls can read what
    // the players were told.
    QList<TRef<TFakePlaybackControl>> fControls;
    TRef<TFakePlayoutEngine> fEngine;
    TRef<TModuleList> fModules = MakeRef<TModuleList>();
    TRef<TRemoteController> fController = MakeInstanceObject<TRemoteController>(&fInstance);
    // Stays null until a test starts a TCP remote, so the destructor checks it. The serial tests
    // leave it null throughout.
    TRef<TIPSASRemote> fRemote;
};

TEST_F(SASRemoteTest, TheLinkStartResetsTheConsoleAndSelectsEverySource)
{
    TFakeConsole console(QStringLiteral("sas"));
    Start(console);
    ASSERT_TRUE(console.WaitForPackets(9));
    // Settling after the expected number of packets gives surplus ones time to arrive, so the
    // comparison of the whole list also proves that nothing more was sent.
    console.Settle();
    EXPECT_EQ(console.Packets(), (TPacketList{{SAS_RESET, {}}} + Selections()));
    EXPECT_EQ(console.Count(QStringLiteral("error")), 0);

    // The console's answers: the fader is known, its level and gain asked for; a failed one is logged.
    console.Forget();
    console.SendPacket(SAS_SOURCE_SELECTED, SourceSelected(QStringLiteral("MIC1"), cMic));
    // Fader 0 in an answer means that the console could not select the source.
    console.SendPacket(SAS_SOURCE_SELECTED, SourceSelected(QStringLiteral("DUP"), 0));
    ASSERT_TRUE(console.WaitForPackets(2));
    console.Settle();
    // Only fader 5 is queried. The failed selection of DUP gets an acknowledgement but causes no
    // queries.
    EXPECT_EQ(console.Packets(), (TPacketList{{SAS_GET_FADER_LEVEL, Bytes({cMic})}, {SAS_GET_FADER_INPUT_GAIN, Bytes({cMic})}}));
    EXPECT_EQ(console.Count(QStringLiteral("ack")), 2);
    EXPECT_EQ(fRemote->GetFader(QStringLiteral("MIC1")), cMic);
    EXPECT_EQ(fRemote->GetFader(QStringLiteral("DUP")), 0);
    const QString log = LogTexts().join('\n');
    EXPECT_TRUE(log.contains(QStringLiteral("SAS: Source \"MIC1\" assigned to fader 5"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("SAS: Error selecting \"DUP\""))) << log.toStdString();

    // A deselected fader forgets its source.
    console.SendPacket(SAS_SOURCE_DESELECTED, Bytes({cMic}));
    EXPECT_TRUE(WaitUntil([&] { return fRemote->GetFader(QStringLiteral("MIC1")) == 0; }));
}

// The rows share one connection and build on each other, so their order matters. A player acts on
// a change only: status 2 starts it, a repeated 2 does nothing, and 0 or 1 stops it. The cartwall
// commands are conditional by their own wording and go out again for a repeated status.
TEST_F(SASRemoteTest, FaderStatusesStartAndStopPlayersTheCartwallAndVoiceTracking)
{
    TFakeConsole console(QStringLiteral("sas"));
    StartSelected(console);
    struct TRow
    {
        const char* Case;
        QByteArray Data;
        // The player calls this packet alone must add, in the form PlayerCalls gives them.
        QStringList Calls;
        // The routed commands this packet alone must add.
        QStringList Routed;
    };
    const TRow rows[] = {
        {"fader open", Bytes({cMic, 2}), {"1-1 Start"}, {}},
        {"open again", Bytes({cMic, 2}), {}, {}},
        {"closed, with PAUSE/STOP", Bytes({cMic, 0}), {"1-1 PauseStop"}, {}},
        {"no status", Bytes({cMic, 0xFF}), {}, {}},
        {"fader 0", Bytes({0, 2}), {}, {}},
        {"three data bytes", Bytes({cMic, 2, 0}), {}, {}},
        // The same source in two playlists: the later playlist's player, stopped without PAUSE/STOP.
        {"the later playlist's player", Bytes({cDup, 2}), {"2-2 Start"}, {}},
        {"and its stop", Bytes({cDup, 1}), {"2-2 Stop"}, {}},
        // The longer name was selected by its first 8 characters: the configured name has no fader.
        {"a source the players name longer", Bytes({cLong, 2}), {}, {}},
        {"cartwall on", Bytes({cCart, 2}), {}, {"CARTWALL MODE ON AIR"}},
        {"cartwall on again", Bytes({cCart, 2}), {}, {"CARTWALL MODE ON AIR"}},
        {"cartwall off", Bytes({cCart, 0}), {}, {"CARTWALL MODE OFF AIR IF ON AIR"}},
        {"cartwall off again", Bytes({cCart, 0}), {}, {"CARTWALL MODE OFF AIR IF ON AIR"}},
        {"VT player A", Bytes({cVTA, 2}), {}, {"VT PLAYER A START"}},
        {"VT player A off", Bytes({cVTA, 0}), {}, {"VT PLAYER A STOP"}},
        {"VT player B", Bytes({cVTB, 2}), {}, {"VT PLAYER B START"}},
        {"VT mic", Bytes({cVTMic, 2}), {}, {"VT RECORD START"}},
        {"VT mic off", Bytes({cVTMic, 0}), {}, {"VT RECORD STOP"}},
        // A fader the console never put a source on matches nothing.
        {"a fader without a source", Bytes({99, 2}), {}, {}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Case);
        const QStringList callsBefore = PlayerCalls();
        const QStringList routedBefore = Routed();
        // WaitFor takes a total and not an increase, so the count before sending is the base.
        // Acknowledgements of earlier rows are still among the records.
        const int acks = console.Count(QStringLiteral("ack"));
        console.SendPacket(SAS_FADERSTATUS, row.Data);
        ASSERT_TRUE(console.WaitFor(QStringLiteral("ack"), acks + 1));
        // The result is ignored on purpose: if something is missing, the comparisons below fail
        // and show both lists.
        WaitUntil([&] { return PlayerCalls().size() >= callsBefore.size() + row.Calls.size() &&
                               Routed().size() >= routedBefore.size() + row.Routed.size(); });
        // A row that expects nothing satisfies the wait at once. The pause gives an unwanted call
        // time to show up before the lists are compared.
        QThread::msleep(50);
        // Skipping the entries from before the row leaves exactly what this packet caused, so an
        // extra call fails the row as much as a missing one.
        EXPECT_EQ(PlayerCalls().mid(callsBefore.size()), row.Calls);
        EXPECT_EQ(Routed().mid(routedBefore.size()), row.Routed);
    }
    // Every packet reached the observers first, the ignored ones too.
    EXPECT_GE(fRecorder->MessagesOf(MSG_SAS_COMMAND).size(), qsizetype(std::size(rows)));
    // The last accepted status counts: MIC1 was closed with 0, and neither the later 0xFF nor the
    // packet with three data bytes replaced it. DUP keeps the 1 of its stop.
    EXPECT_EQ(fRemote->GetFaderStatus(QStringLiteral("MIC1")), 0);
    EXPECT_EQ(fRemote->GetFaderStatus(QStringLiteral("DUP")), 1);
}

// On the wire GPI numbers count from 0, so 0x3F is GPI 64 and 0x40 is GPI 65, which is out of
// range and ignored. The second byte switches on with 1, while both 0 and 2 count as off. Levels
// are signed bytes: 0xFA is -6, and a manual level of 2 on top gives the volume -4.
TEST_F(SASRemoteTest, PFLKeysGPIsLevelsAndStatusRequestsGetTheirAnswers)
{
    TFakeConsole console(QStringLiteral("sas"));
    StartSelected(console);
    struct TRow
    {
        const char* Case;
        quint16 Command;
        QByteArray Data;
        QStringList Calls;
        // Commands configured for a GPI, which run by another way than the routed ones and are
        // therefore compared separately.
        QStringList Commands;
        QStringList Routed;
    };
    // The voice tracking rows depend on their order, because the remote keeps the level and the
    // manual level of a fader between packets. Sending the manual level 2 twice leaves the sum at
    // -4, so the second packet changes no volume.
    const TRow rows[] = {
        {"PFL on", SAS_SET_PRELISTEN1_ON, Bytes({cMic}), {"1-1 PFL ON"}, {}, {}},
        {"PFL off", SAS_SET_PRELISTEN1_OFF, Bytes({cMic}), {"1-1 PFL OFF"}, {}, {}},
        // Without the automatic PFL option the player's PFL stays.
        {"PFL of a player without the option", SAS_SET_PRELISTEN1_ON, Bytes({cDup}), {}, {}, {}},
        {"cartwall PFL", SAS_SET_PRELISTEN1_ON, Bytes({cCart}), {}, {}, {"CARTWALL MODE PFL IF OFF AIR"}},
        {"cartwall PFL off", SAS_SET_PRELISTEN1_OFF, Bytes({cCart}), {}, {}, {"CARTWALL MODE OFF AIR IF PFL"}},
        {"GPI 1 on", SAS_GPI_EVENT, Bytes({0x00, 0x01}), {}, {"GPI ONE ON"}, {}},
        {"GPI 64 off", SAS_GPI_EVENT, Bytes({0x3F, 0x00}), {}, {"GPI SIXTYFOUR OFF"}, {}},
        {"GPI 65", SAS_GPI_EVENT, Bytes({0x40, 0x01}), {}, {}, {}},
        {"GPI 1 off has no command", SAS_GPI_EVENT, Bytes({0x00, 0x02}), {}, {}, {}},
        // Level plus manual level of VT player A's fader: its volume, only when the sum changes.
        {"VT A level", SAS_FADER_LEVEL, Bytes({cVTA, 0xFA}), {}, {}, {"VT PLAYER A VOLUME -6"}},
        {"VT A manual level", SAS_FADER_LEVEL_MANUAL, Bytes({cVTA, 0x02}), {}, {}, {"VT PLAYER A VOLUME -4"}},
        {"VT A same sum", SAS_FADER_LEVEL_MANUAL, Bytes({cVTA, 0x02}), {}, {}, {}},
        {"VT B level", SAS_FADER_LEVEL, Bytes({cVTB, 0x03}), {}, {}, {"VT PLAYER B VOLUME 3"}},
        {"a level of another fader", SAS_FADER_LEVEL, Bytes({cMic, 0x80}), {}, {}, {}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Case);
        const QStringList callsBefore = PlayerCalls();
        const QStringList commandsBefore = Commands();
        const QStringList routedBefore = Routed();
        const int acks = console.Count(QStringLiteral("ack"));
        console.SendPacket(row.Command, row.Data);
        ASSERT_TRUE(console.WaitFor(QStringLiteral("ack"), acks + 1));
        // The three lists are filled independently, so the wait covers them together. As in the
        // fader test, a shortfall is left to the comparisons.
        WaitUntil([&] {
            return PlayerCalls().size() >= callsBefore.size() + row.Calls.size() &&
                   Commands().size() >= commandsBefore.size() + row.Commands.size() &&
                   Routed().size() >= routedBefore.size() + row.Routed.size();
        });
        QThread::msleep(50);
        EXPECT_EQ(PlayerCalls().mid(callsBefore.size()), row.Calls);
        EXPECT_EQ(Commands().mid(commandsBefore.size()), row.Commands);
        EXPECT_EQ(Routed().mid(routedBefore.size()), row.Routed);
    }
    // The level is reported by itself, without the manual level of 2 that went into the volume of
    // -4.
    EXPECT_EQ(fRemote->GetFaderLevel(QStringLiteral("VTA")), -6);
    // Collects the GPI number carried by each message of one type, in order of arrival.
    const auto numbers = [&](TMessageType iType) {
        QList<int> result;
        for (const TMessageRec& message : fRecorder->MessagesOf(iType))
            result.append(message.Data.value(0).toInt());
        return result;
    };
    EXPECT_EQ(numbers(MSG_SAS_GPI_ON), (QList<int>{1}));
    // GPI 1 off is announced to the observers although no command is configured for it. GPI 65
    // appears in neither list.
    EXPECT_EQ(numbers(MSG_SAS_GPI_OFF), (QList<int>{64, 1}));
    // MIC1, DUP and CART each gave one message, so the observers hear of a PFL key even when the
    // player lacks the PFL option.
    EXPECT_EQ(fRecorder->MessagesOf(MSG_SAS_PRELISTEN1_ON).size(), 3);

    // The console's status request is answered; a packet with a wrong checksum gets NAK and does nothing.
    console.Forget();
    console.SendPacket(SAS_GET_DEVSTATUS, {});
    ASSERT_TRUE(console.WaitForPackets(1));
    EXPECT_EQ(console.Packets(), (TPacketList{{SAS_DEVSTATUS, Bytes({0x77})}}));
    const QStringList callsBefore = PlayerCalls();
    // The checksum makes the command and data bytes add up to 0 in 8 bits. Here 04, 05 and 02 give
    // 0B, which needs F5, so the 0A at the end is wrong.
    console.Send(QByteArray::fromHex("02030405020A"));
    ASSERT_TRUE(console.WaitFor(QStringLiteral("nak")));
    console.Settle();
    EXPECT_EQ(PlayerCalls(), callsBefore);
}

// The calls are made in one go and the complete packet sequence is compared, so the order of the
// two lists must match. Setting a level or an input gain is followed by a query for the same
// value, which is why there are more packets than calls.
TEST_F(SASRemoteTest, TheOperationsSendToTheSourcesFaderAndRefuseWhatTheConsoleCannotTake)
{
    TFakeConsole console(QStringLiteral("sas"));
    StartSelected(console);
    const QString mic = QStringLiteral("MIC1");
    fRemote->SetGPI(1, 1);
    fRemote->SetGPI(64, 0);
    // The level travels as a signed byte, so -10 goes out as 0xF6, and the fade of 25 steps
    // follows after a zero byte.
    fRemote->SetFaderLevel(mic, -10, 25);
    // 300 steps would travel as 44 in the byte: the longest fade instead.
    fRemote->SetFaderLevel(mic, 0, 300);
    fRemote->SetFaderInputGain(mic, 3);
    fRemote->SetPrelisten1On(mic);
    fRemote->SetPrelisten1Off(mic);
    fRemote->SetFaderStart(mic, 1);
    fRemote->SetFaderReady(mic);
    fRemote->ResetFaderReady(mic);
    fRemote->FetchFaderStatus(mic);
    fRemote->FetchFaderLevel(mic);
    fRemote->SendCommand(SAS_EXT_SET_CHANNEL_ON, Bytes({cMic, 1}));
    const TPacketList expected{
        {SAS_SET_GPI, Bytes({0x00, 0x01})},
        {SAS_SET_GPI, Bytes({0x3F, 0x00})},
        {SAS_SET_FADER_LEVEL, Bytes({cMic, -10, 0, 25})},
        {SAS_GET_FADER_LEVEL, Bytes({cMic})},
        {SAS_SET_FADER_LEVEL, Bytes({cMic, 0, 0, 255})},
        {SAS_GET_FADER_LEVEL, Bytes({cMic})},
        {SAS_SET_FADER_INPUT_GAIN, Bytes({cMic, 3})},
        {SAS_GET_FADER_INPUT_GAIN, Bytes({cMic})},
        {SAS_SET_PRELISTEN1_ON, Bytes({cMic})},
        {SAS_SET_PRELISTEN1_OFF, Bytes({cMic})},
        {SAS_SET_FADER_START, Bytes({cMic, 1})},
        {SAS_SET_FADER_READY, Bytes({cMic})},
        {SAS_RESET_FADER_READY, Bytes({cMic})},
        {SAS_GET_FADERSTATUS, Bytes({cMic})},
        {SAS_GET_FADER_LEVEL, Bytes({cMic})},
        {SAS_EXT_SET_CHANNEL_ON, Bytes({cMic, 1})},
    };
    ASSERT_TRUE(console.WaitForPackets(expected.size()));
    console.Settle();
    EXPECT_EQ(console.Packets(), expected);
    // The raw form of SetGPI(1, 1): start byte 02, then 03 for three bytes of command and data,
    // command 21, GPI 1 as 00, state 01. The checksum is DE because 21 + 00 + 01 + DE is 100 in
    // hex, which is 0 in 8 bits.
    EXPECT_EQ(console.ReceivedBytes().left(6), QByteArray::fromHex("0203210001DE"));

    // GPI 0 would go out as 0xFF: refused, as are numbers past 64; unknown sources send nothing.
    console.Forget();
    // The values just outside both ends of the range, and the largest the parameter type can hold.
    // The exception must reach the caller and name the number as it was passed in.
    for (const quint8 number : {0, 65, 255}) {
        try {
            fRemote->SetGPI(number, 1);
            ADD_FAILURE() << int(number);
        } catch (const EMessage& error) {
            EXPECT_EQ(error.Message(), QStringLiteral("SAS: GPI number out of range (%1), 1 to 64").arg(number));
        }
    }
    // The first name is configured, but its fader was reported under "CD PLAYE", so a lookup by
    // the full name fails like that of a name nobody configured.
    for (const QString& name : {QStringLiteral("CD PLAYER 1"), QStringLiteral("NOBODY")}) {
        try {
            fRemote->SetPrelisten1On(name);
            ADD_FAILURE() << name.toStdString();
        } catch (const EMessage& error) {
            EXPECT_EQ(error.Message(), QStringLiteral("SAS: Unknown source: \"%1\"").arg(name));
        }
        EXPECT_THROW(fRemote->GetFaderLevel(name), EMessage);
        // GetFader answers 0 for a name without a fader, whereas the operations that need a fader
        // throw.
        EXPECT_EQ(fRemote->GetFader(name), 0);
    }
    console.Settle();
    EXPECT_TRUE(console.Packets().isEmpty());
    // This list holds the configured names in full length, sorted, with DUP once, unlike the
    // 8-character names sent to the console.
    EXPECT_EQ(fRemote->GetAllSources()->ToStringArray(),
              (QStringList{"CART", "CD PLAYER 1", "DUP", "EXTRA", "MIC1", "VTA", "VTB", "VTMIC"}));
}

// The opposite direction: messages from the playout become packets to the console. In the PFL
// messages the second and third values are playlist and player counted from 0, so {0, 1, 1} means
// player 2-2.
TEST_F(SASRemoteTest, PlayerPFLAndCartwallModesReachTheConsole)
{
    TFakeConsole console(QStringLiteral("sas"));
    StartSelected(console);
    Post(MSG_PLAYERCONTROL_PFLON, {0, 0, 0});
    Post(MSG_PLAYERCONTROL_PFLOFF, {0, 0, 0});
    // Player 2-2 lacks the automatic PFL option, player 2-1's source has no fader.
    Post(MSG_PLAYERCONTROL_PFLON, {0, 1, 1});
    Post(MSG_PLAYERCONTROL_PFLON, {0, 1, 0});
    // The two messages that must be ignored were posted last, so a packet caused by them would
    // arrive during the settling and break the comparison.
    ASSERT_TRUE(console.WaitForPackets(2));
    console.Settle();
    EXPECT_EQ(console.Packets(), (TPacketList{{SAS_SET_PRELISTEN1_ON, Bytes({cMic})}, {SAS_SET_PRELISTEN1_OFF, Bytes({cMic})}}));

    struct TRow
    {
        // The packets depend on the mode being left as well as on the new one: leaving PFL for off
        // air only switches the prelisten off and touches neither level nor channel.
        TCartwallOnAirMode Old;
        TCartwallOnAirMode New;
        TPacketList Packets;
    };
    // Going on air raises the fader to 0 and opens the channel. Leaving it sends 0xA6, which is
    // -90 as a signed byte, and closes the channel before PFL is switched on. These level packets
    // end after three bytes, without the number of fade steps that SetFaderLevel sends.
    const TRow rows[] = {
        {oamOffAir, oamOnAir, {{SAS_SET_FADER_LEVEL, Bytes({cCart, 0, 0})}, {SAS_EXT_SET_CHANNEL_ON, Bytes({cCart, 1})}}},
        {oamOnAir, oamPFL,
         {{SAS_SET_FADER_LEVEL, Bytes({cCart, 0xA6, 0})}, {SAS_EXT_SET_CHANNEL_ON, Bytes({cCart, 0})},
          {SAS_SET_PRELISTEN1_ON, Bytes({cCart})}}},
        {oamPFL, oamOffAir, {{SAS_SET_PRELISTEN1_OFF, Bytes({cCart})}}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(int(row.New));
        // Without this the packets of the previous transition would count towards the next one.
        console.Forget();
        Post(MSG_CARTWALLCONTROL_ONAIRMODECHANGE, {int(row.Old), int(row.New)});
        ASSERT_TRUE(console.WaitForPackets(row.Packets.size()));
        console.Settle();
        EXPECT_EQ(console.Packets(), row.Packets);
    }
}

TEST_F(SASRemoteTest, VoiceTrackingPollsBothLevelsEveryTenthOfASecondWhileItRuns)
{
    TFakeConsole console(QStringLiteral("sas"));
    StartSelected(console);
    // Turning voice tracking on twice in quick succession starts no second chain of polls.
    Post(MSG_VT_START, {});
    Post(MSG_VT_STOP, {});
    Post(MSG_VT_START, {});
    // One poll sends four queries, level and manual level for two faders, so 48 packets are twelve
    // polls.
    ASSERT_TRUE(console.WaitForPackets(4 * 12, 20000));
    // The times of the level queries for fader 8, where VTA sits. There is one such query per
    // poll, so the list has one entry per poll.
    const auto polls = [&] {
        QList<double> times;
        for (const QJsonObject& record : console.Records(QStringLiteral("packet")))
            if (record.value(QStringLiteral("id")).toInt() == SAS_GET_FADER_LEVEL &&
                record.value(QStringLiteral("data")).toString() == QStringLiteral("08"))
                times.append(record.value(QStringLiteral("t")).toDouble());
        return times;
    };
    const TPacketList first = console.Packets().mid(0, 4);
    EXPECT_EQ(first, (TPacketList{{SAS_GET_FADER_LEVEL, Bytes({cVTA})},
                                  {SAS_GET_FADER_LEVEL_MANUAL, Bytes({cVTA})},
                                  {SAS_GET_FADER_LEVEL, Bytes({cVTB})},
                                  {SAS_GET_FADER_LEVEL_MANUAL, Bytes({cVTB})}}));
    const QList<double> times = polls();
    // Eleven times are needed to measure ten intervals.
    ASSERT_GE(times.size(), 11);
    // Ten polls take a second: never more often (a doubled chain would halve it).
    const double tenPolls = times[10] - times[0];
    // Ten polls at a tenth of a second take about 1 s. Two chains side by side would bring that
    // down to about 0.5 s and fail the lower bound, while the upper one leaves room for a slow
    // machine.
    EXPECT_GE(tenPolls, 0.9);
    EXPECT_LT(tenPolls, 3.0);

    Post(MSG_VT_STOP, {});
    ASSERT_TRUE(WaitUntil([&] { return !fRemote->GetGlobalState(gsVTActive); }));
    // A poll already on its way when voice tracking stopped may still arrive. It is waited for and
    // forgotten, so that the following 400 ms, long enough for about four polls, must stay empty.
    console.Settle(300);
    console.Forget();
    console.Settle(400);
    EXPECT_TRUE(polls().isEmpty());
}

// Voice tracking is turned on while no source has a fader yet. Nothing is polled at first, and
// polling has to begin by itself when the console's answer comes, without another start message.
TEST_F(SASRemoteTest, VoiceTrackingPollsStartOnceTheConsoleReportsItsSources)
{
    TFakeConsole console(QStringLiteral("sas"));
    Start(console);
    ASSERT_TRUE(console.WaitForPackets(9));
    const auto manualPolls = [&] {
        int count = 0;
        for (const TFakeConsole::TPacket& packet : console.Packets())
            count += packet.ID == SAS_GET_FADER_LEVEL_MANUAL ? 1 : 0;
        return count;
    };
    Post(MSG_VT_START, {});
    ASSERT_TRUE(WaitUntil([&] { return fRemote->GetGlobalState(gsVTActive); }));
    console.Settle(300);
    EXPECT_EQ(manualPolls(), 0);
    console.SendPacket(SAS_SOURCE_SELECTED, SourceSelected(QStringLiteral("VTA"), cVTA));
    // Nine packets from the link start, two queries for the newly known fader, and three polls of
    // two queries each, since VTB still has no fader.
    ASSERT_TRUE(console.WaitForPackets(9 + 2 + 2 * 3));
    EXPECT_GE(manualPolls(), 3);
    Post(MSG_VT_STOP, {});
}

TEST_F(SASRemoteTest, ALostConnectionClearsTheFadersAndTheNextOneStartsAnew)
{
    TFakeConsole console(QStringLiteral("sas"));
    StartSelected(console);
    ASSERT_EQ(fRemote->GetFader(QStringLiteral("MIC1")), cMic);
    // The console closes the connection and the test does nothing more, so the second "connected"
    // comes from the remote's own reconnecting.
    console.CloseConnection();
    // The records of the first connection went with StartSelected.
    ASSERT_TRUE(console.WaitFor(QStringLiteral("connected"), 1, 20000));
    ASSERT_TRUE(console.WaitForPackets(9));
    console.Settle();
    EXPECT_EQ(console.Packets(), (TPacketList{{SAS_RESET, {}}} + Selections()));
    // The new connection selected the sources again but has had no answer, so a fader still known
    // here would be left over from the old one.
    EXPECT_EQ(fRemote->GetFader(QStringLiteral("MIC1")), 0);

    // Turning off resets the console before the connection goes.
    console.Forget();
    fRemote->SetActive(false);
    ASSERT_TRUE(console.WaitFor(QStringLiteral("disconnected")));
    EXPECT_EQ(console.Packets(), (TPacketList{{SAS_RESET, {}}}));
    // Once turned off, the remote refuses a command with an exception and does not drop it
    // silently.
    EXPECT_THROW(fRemote->SendCommand(SAS_RESET, {}), EMessage);
}

TEST_F(SASRemoteTest, OneConnectionCarriesTheResetTheSelectionsAndThePollEveryTenSeconds)
{
    TFakeConsole console(QStringLiteral("sas"));
    // The capture has to run before the remote connects, or the reset at the start of the stream
    // would be missed.
    TLoopbackCapture capture(console.Port());
    ASSERT_TRUE(capture.IsReady()) << capture.Error().toStdString();
    StartSelected(console);
    // The console's status is polled while the link is up, not more often than every 10 s.
    ASSERT_TRUE(console.WaitForPackets(1, 20000));
    EXPECT_EQ(console.Packets().first(), (TFakeConsole::TPacket{SAS_GET_DEVSTATUS, {}}));
    console.Settle(500);
    EXPECT_EQ(console.Packets().size(), 1);
    fRemote->SetActive(false);
    ASSERT_TRUE(console.WaitFor(QStringLiteral("disconnected")));
    // The console's own byte count is the measure for the capture, which may lag behind the
    // sockets.
    const qsizetype received = console.ReceivedBytes().size();
    EXPECT_TRUE(capture.WaitUntil([&](const QMap<int, TLoopbackCapture::TStream>& iStreams) {
        return !iStreams.isEmpty() && iStreams.first().ToPort.size() >= received && !iStreams.first().FromPort.isEmpty();
    }));
    capture.Stop();
    const QMap<int, TLoopbackCapture::TStream> streams = capture.Streams();
    // A single stream proves that the remote did not reconnect in between.
    ASSERT_EQ(streams.size(), 1);
    const QByteArray toConsole = streams.first().ToPort;
    EXPECT_TRUE(toConsole.startsWith(EncodeSASPacket(SAS_RESET, {})));
    EXPECT_TRUE(toConsole.contains(EncodeSASPacket(SAS_GET_DEVSTATUS, {})));
    // The console's first answer: MIC1 on its fader.
    EXPECT_TRUE(streams.first().FromPort.contains(EncodeSASPacket(SAS_SOURCE_SELECTED, SourceSelected(QStringLiteral("MIC1"), cMic))));
}

TEST_F(SASRemoteTest, ARefusingHostIsRetriedAfterAPauseAndNotAfterTurningOff)
{
    // A port nobody listens on.
    QTcpServer probe;
    // The system picks a free port, and closing the listener leaves it unused, so connecting to it
    // is refused.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    fRemote = Make<TIPSASRemote>();
    fRemote->SetHost(QStringLiteral("127.0.0.1"));
    fRemote->SetPort(port);
    // Failed attempts are counted by their log lines, since the remote stays turned on and keeps
    // trying.
    const auto failures = [&] { return LogTexts().filter(QStringLiteral("SAS: Unable to connect")).size(); };
    fRemote->SetActive(true);
    ASSERT_TRUE(WaitUntil([&] { return failures() >= 1; }));
    // The next attempt waits: within a second and a half no second failure, let alone hundreds.
    QThread::msleep(1500);
    EXPECT_EQ(failures(), 1);
    try {
        fRemote->SendCommand(SAS_RESET, {});
        ADD_FAILURE();
    } catch (const EMessage& error) {
        // Being turned on is not enough to send: while there is no connection, the command is
        // refused with this message.
        EXPECT_EQ(error.Message(), QStringLiteral("SAS: Not connected"));
    }
    fRemote->SetActive(false);
    // The base is taken after SetActive has returned, so a failure logged during the turning off
    // is not mistaken for a new attempt.
    const qsizetype after = failures();
    QThread::msleep(300);
    EXPECT_EQ(failures(), after);
}

// The serial remote on one end of a pseudo-terminal pair, the fake console on the other.
class SASSerialRemoteTest : public SASRemoteTest
{
protected:
    // This body runs before the base destructor. The remote is turned off and released while the
    // port manager is still installed, then the manager goes while the configuration is still
    // there, and the configuration is detached last.
    ~SASSerialRemoteTest() override
    {
        if (fSerial)
            fSerial->SetActive(false);
        fSerial.Reset();
        fInstance.SetSerialPortManager(nullptr);
        fManager.Reset();
        fInstance.SetConfig(nullptr);
    }

    // The remote opens COM1, which the configuration maps to the device of the pseudo-terminal.
    // The mapping is written and installed before the port manager is created and before the
    // remote is turned on.
    void StartOnSerial()
    {
        fConfig = MakeRef<TIniFileConfiguration>(fConfigDir.path());
        fConfig->WriteString(QStringLiteral("serial"), QStringLiteral("COM1"), QStringLiteral("Device"), fCable.Device());
        fInstance.SetConfig(fConfig.Get());
        fManager = MakeInstanceObject<TSerialPortManager>(&fInstance);
        fInstance.SetSerialPortManager(fManager.Get());
        fSerial = Make<TSerialSASRemote>();
        fSerial->SetConfigData(Mapping());
        fSerial->SetPort(QStringLiteral("COM1"));
        fSerial->SetActive(true);
    }

    // Members are destroyed in reverse order, so the directory and the cable declared here outlast
    // the configuration, the manager and the remote that use them.
    QTemporaryDir fConfigDir;
    TPseudoTerminalPair fCable{QStringLiteral("sas"), false};
    TRef<TIniFileConfiguration> fConfig;
    TRef<TSerialPortManager> fManager;
    TRef<TSerialSASRemote> fSerial;
};

TEST_F(SASSerialRemoteTest, TheSerialLinkSelectsActsAndResetsWhenTurnedOff)
{
    ASSERT_TRUE(fCable.IsReady());
    // The console is attached to the other end of the pair before the remote opens its port, so
    // the reset has a listener.
    TFakeConsole console(QStringLiteral("sas"), fCable.Peer());
    ASSERT_TRUE(console.Available()) << console.Error().toStdString();
    StartOnSerial();
    ASSERT_TRUE(console.WaitForPackets(9));
    console.Settle();
    EXPECT_EQ(console.Packets(), (TPacketList{{SAS_RESET, {}}} + Selections()));

    console.SendPacket(SAS_SOURCE_SELECTED, SourceSelected(QStringLiteral("MIC1"), cMic));
    ASSERT_TRUE(WaitUntil([&] { return fSerial->GetFader(QStringLiteral("MIC1")) == cMic; }));
    console.SendPacket(SAS_FADERSTATUS, Bytes({cMic, 2}));
    EXPECT_TRUE(WaitUntil([&] { return PlayerCalls() == QStringList{"1-1 Start"}; })) << PlayerCalls().join(',').toStdString();
    // Every packet of the console is acknowledged, a broken one refused.
    EXPECT_TRUE(console.WaitFor(QStringLiteral("ack"), 2));
    // A prelisten packet for fader 5 whose checksum is off by one: 16 + 05 is 1B, which needs E5
    // and not E6.
    console.Send(QByteArray::fromHex("02021605E6"));
    EXPECT_TRUE(console.WaitFor(QStringLiteral("nak")));

    console.Forget();
    fSerial->SetActive(false);
    // On the serial link the reset itself is the sign of the turning off that the test waits for.
    ASSERT_TRUE(console.WaitForPackets(1));
    EXPECT_EQ(console.Packets(), (TPacketList{{SAS_RESET, {}}}));
    EXPECT_EQ(fSerial->GetFader(QStringLiteral("MIC1")), 0);
    try {
        fSerial->SendCommand(SAS_RESET, {});
        ADD_FAILURE();
    } catch (const EMessage& error) {
        // The text differs from that of the TCP remote, which says "Not connected".
        EXPECT_EQ(error.Message(), QStringLiteral("SAS: Serial port is not open."));
    }
}

} // namespace
