/*
 * Drives TAxiaRemote from three sides: the parser AxiaGPOCommands on its own, the settings round
 * trip, and a live connection to a fake "lwrp" console. A GPO line is turned into free commands
 * and player commands by the port mapping and the playout's counts, and pin settings travel back
 * as GPI lines. On connecting, the remote sends LOGIN and ADD GPO, so the live tests wait for two
 * lines before they act and count later lines from there. The action and the script plugin reach
 * the remote through the instance's controller, not by a direct reference.
 */
#include "modules/Axia/AxiaRemote.h"

#include "Actions/ActionEnumerationTables.h"
#include "Classes/Config/ConfigStringList.h"
#include "Remotes/FakeScript.h"
#include "Remotes/LineConsoleTestSupport.h"
#include "Support/LoopbackCapture.h"
#include "modules/Axia/AxiaEnumerationTables.h"
#include "modules/Axia/AxiaModule.h"
#include "modules/Axia/AxiaScriptPlugin.h"
#include "modules/Axia/LivewireSetGPIAction.h"

using namespace AxiaTypes;

namespace {

// Player 1-2 on GPIO port 3 (PFL and PAUSE/STOP, the defaults), player
// 1-1 on port 5 without options; free commands on port 3.
TAxiaRemoteConfigData Mapping()
{
    TAxiaRemoteConfigData data;
    data.PlayerConfig.At(0, 1).GPIO = 3;
    data.PlayerConfig.At(0, 0).GPIO = 5;
    data.PlayerConfig.At(0, 0).Options = {};
    // Event takes port, pin and level, with true for high. Pins count from 1 in the order of the
    // characters in a GPO line: ON, OFF, PREV, START, STOP. So (3, 4, false) answers the L in "GPO
    // 3 hhhLh".
    data.Event(3, 4, false) = QStringLiteral("START PRESSED");
    data.Event(3, 3, false) = QStringLiteral("PREV PRESSED");
    data.Event(3, 1, true) = QStringLiteral("ON RELEASED");
    return data;
}

class AxiaRemoteTest : public TLineConsoleTest
{
protected:
    AxiaRemoteTest()
    {
        // The option names and the playout must be in place before a remote is made or a line is
        // mapped. One playlist with two players makes 1-1 and 1-2 the valid players, and a mapping
        // to a player beyond these counts yields no command.
        RegisterActionEnumerationTables();
        RegisterAxiaEnumerationTables();
        fPlayout.PlaybackControlCount = 1;
        fPlayout.PlayerCount[0] = 2;
        fInstance.SetPlayoutConfig(fPlayout);
    }

    TPlayoutConfig fPlayout;
};

TEST_F(AxiaRemoteTest, TheModuleRegistersTheRemoteTheActionAndTheScriptPlugin)
{
    EXPECT_EQ(ModuleRegistrations(ClassOf<TAxiaModule>()),
              (QStringList{"class TAxiaRemote", "class TLivewireSetGPIAction", "class TAxiaScriptPlugin"}));
    const TRef<TAxiaRemote> remote = Make<TAxiaRemote>();
    EXPECT_EQ(remote->GetHost(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(remote->GetPort(), 93);
}

// Only capital letters trigger commands: "hhHhh" switches PFL off, while the lower-case h at the
// same place in "hhhLh" does nothing. For one pin the free command comes before the player
// command, and the pins are worked off from left to right.
TEST_F(AxiaRemoteTest, GPOLinesBecomeEventAndPlayerCommands)
{
    struct TCase
    {
        const char* Line;
        QStringList Commands;
    };
    const TCase cases[] = {
        {"GPO 3 hhhLh", {"START PRESSED", "PLAYER 1-2 START"}},
        {"GPO 3 hhhhL", {"PLAYER 1-2 PAUSE/STOP"}},
        {"GPO 3 hhLhh", {"PREV PRESSED", "PLAYER 1-2 PFL ON"}},
        {"GPO 3 hhHhh", {"PLAYER 1-2 PFL OFF"}},
        {"GPO 3 Hhhhh", {"ON RELEASED"}},
        // Without options: STOP, and PREV drives no PFL.
        {"GPO 5 hhLLL", {"PLAYER 1-1 START", "PLAYER 1-1 STOP"}},
        // High of START and STOP, and the pins ON and OFF, only run free commands.
        {"GPO 3 hLhHH", {}},
        {"GPO  3\thhhLh trailing", {"START PRESSED", "PLAYER 1-2 START"}},
        // Six pins are read as five; four are no GPO line.
        {"GPO 3 hhhLhL", {"START PRESSED", "PLAYER 1-2 START"}},
        {"GPO 3 LLLL", {}},
        {"GPO 25 LLLLL", {}},
        {"GPO 0 LLLLL", {}},
        {"GPO 99999999999 LLLLL", {}},
        {"GPI 3 hhhLh", {}},
        {"gpo 3 hhhLh", {}},
        {"", {}},
    };
    const TAxiaRemoteConfigData mapping = Mapping();
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.Line);
        // The parser needs no remote and no connection, only the line, the mapping and the
        // playout, so each row stands alone.
        EXPECT_EQ(AxiaGPOCommands(QString::fromUtf8(row.Line), mapping, fPlayout), row.Commands);
    }
}

TEST_F(AxiaRemoteTest, APortBeyondThirtyTwoBitsIsReportedAndIgnored)
{
    QString warning;
    // The number does not fit 32 bits, so the line gives no commands and the warning quotes both
    // the number and the whole line.
    EXPECT_TRUE(AxiaGPOCommands(QStringLiteral("GPO 99999999999 LLLLL"), Mapping(), fPlayout, &warning).isEmpty());
    EXPECT_EQ(warning, QStringLiteral("Number out of range: 99999999999 in \"GPO 99999999999 LLLLL\""));
    // Cleared so that the old text cannot pass for a new warning. Port 25 fits an integer and is
    // merely above the last port, 24, so it is ignored silently.
    warning.clear();
    AxiaGPOCommands(QStringLiteral("GPO 25 LLLLL"), Mapping(), fPlayout, &warning);
    EXPECT_TRUE(warning.isEmpty());
}

TEST_F(AxiaRemoteTest, TwoPlayersOnOnePortBothStartInPlaylistAndPlayerOrder)
{
    TPlayoutConfig playout = fPlayout;
    playout.PlaybackControlCount = 2;
    playout.PlayerCount[1] = 1;
    TAxiaRemoteConfigData mapping;
    // The indexes are playlist and player, both from zero, so At(1, 0) is player 2-1. It is set
    // first here, yet its command comes second, because the order follows the indexes and not the
    // order of assignment.
    mapping.PlayerConfig.At(1, 0).GPIO = 7;
    mapping.PlayerConfig.At(0, 1).GPIO = 7;
    // A player beyond the playout's counts is not used.
    mapping.PlayerConfig.At(0, 4).GPIO = 7;
    EXPECT_EQ(AxiaGPOCommands(QStringLiteral("GPO 7 hhhLh"), mapping, playout),
              (QStringList{"PLAYER 1-2 START", "PLAYER 2-1 START"}));
}

// Pins the key names, since saved configurations depend on them, and then checks that a second
// remote loaded from the same values ends up with equal data.
TEST_F(AxiaRemoteTest, TheSettingsKeepTheirKeysAndEmptyCommandsAreNotWritten)
{
    const TRef<TAxiaRemote> remote = Make<TAxiaRemote>();
    TAxiaRemoteConfigData empty;
    empty.PlayerConfig.At(0, 1).GPIO = 3;
    remote->SetConfigData(empty);
    const TRef<IConfigValues> emptyConfig = remote->GetConfig();
    QStringList written;
    for (int index = 0; index < emptyConfig->GetCount(); ++index)
        written.append(emptyConfig->GetItem(index));
    EXPECT_TRUE(written.contains(QStringLiteral("Player_0_1_GPIO=3")));
    // The test set no options for this player, so "on" comes from the defaults of a new
    // configuration.
    EXPECT_TRUE(written.contains(QStringLiteral("Player_0_1_PFL=on"))) << written.join(u'|').toStdString();
    // High and Low occur in the keys of the free commands, so any line with either word would mean
    // that an empty command was written.
    for (const QString& line : written)
        EXPECT_FALSE(line.contains(QStringLiteral("High")) || line.contains(QStringLiteral("Low"))) << line.toStdString();

    remote->SetConfigData(Mapping());
    const TRef<IConfigValues> config = remote->GetConfig();
    // A key is made of pin name, port and level: Event(3, 4, false) becomes START3Low, and
    // Event(3, 1, true) becomes ON3High.
    EXPECT_EQ(config->ReadString(QStringLiteral("START3Low"), QString()), QStringLiteral("START PRESSED"));
    EXPECT_EQ(config->ReadString(QStringLiteral("ON3High"), QString()), QStringLiteral("ON RELEASED"));
    const TRef<TAxiaRemote> copy = Make<TAxiaRemote>();
    copy->SetConfig(config.Get());
    EXPECT_TRUE(copy->GetConfigData() == Mapping());
}

TEST_F(AxiaRemoteTest, TheRemoteLogsInSubscribesAndRunsWhatTheDeviceReports)
{
    TFakeConsole console(QStringLiteral("lwrp"));
    // The capture records the raw bytes of both directions, which the console's split lines cannot
    // show, and it has to be ready before the remote connects or the login would be missing from
    // it.
    TLoopbackCapture capture(console.Port());
    ASSERT_TRUE(capture.IsReady()) << capture.Error().toStdString();
    const TRef<TAxiaRemote> remote =
        Start<TAxiaRemote>(console, [](TAxiaRemote& ioRemote) { ioRemote.SetConfigData(Mapping()); });
    ASSERT_TRUE(console.WaitFor(QStringLiteral("line"), 2));
    EXPECT_EQ(console.Lines(), (QStringList{"LOGIN", "ADD GPO"}));

    Mark();
    // The device's answers to the login are no GPO lines; an overlong line
    // is dropped and the line after it read.
    console.SendLine(QStringLiteral("VER LWRP:1.4 DEVN:\"xNode\""));
    // Gives a log entry and no command.
    console.SendLine(QStringLiteral("GPO 99999999999 hhhLh"));
    // Surplus pins are ignored, so if this line were parsed, its first five L's would run port 3's
    // commands. The exact list of two commands below shows that it was not.
    console.Send("GPO 3 " + QByteArray(70000, 'L') + "\r\n");
    console.SendLine(QStringLiteral("GPO 3 hhhLh"));
    EXPECT_EQ(WaitForCommands(2), (QStringList{"START PRESSED", "PLAYER 1-2 START"}));
    // Exactly one entry is expected, for the one line with the oversized port.
    EXPECT_TRUE(WaitUntil([&] {
        return LogTexts().filter(QStringLiteral("Number out of range: 99999999999")).size() == 1;
    })) << LogTexts().join(u'\n').toStdString();

    // Scripts set pins with WriteLine.
    remote->WriteLine(QStringLiteral("GPI 2 LxxxH"));
    ASSERT_TRUE(console.WaitFor(QStringLiteral("line"), 3));
    EXPECT_EQ(console.Count(QStringLiteral("error")), 0);
    remote->SetActive(false);
    ASSERT_TRUE(console.WaitFor(QStringLiteral("disconnected")));

    // The capture may lag behind the console, so it is stopped only after the last line has been
    // seen. The test for an empty map comes first because first() needs an element.
    EXPECT_TRUE(capture.WaitUntil([&](const QMap<int, TLoopbackCapture::TStream>& iStreams) {
        return !iStreams.isEmpty() && iStreams.first().ToPort.contains("GPI 2");
    }));
    capture.Stop();
    const QMap<int, TLoopbackCapture::TStream> streams = capture.Streams();
    ASSERT_EQ(streams.size(), 1);
    // Shows the line ends too: each line goes out once, closed by CR and LF.
    EXPECT_EQ(streams.first().ToPort, QByteArray("LOGIN\r\nADD GPO\r\nGPI 2 LxxxH\r\n"));
    EXPECT_TRUE(streams.first().FromPort.endsWith("GPO 3 hhhLh\r\n"));
}

// The state is normalised when it is sent, not when it is set: "HL" goes out as "HLxxx", while the
// caption still shows "HL".
TEST_F(AxiaRemoteTest, TheSetGPIActionSendsFivePinCharacters)
{
    TFakeConsole console(QStringLiteral("lwrp"));
    const TRef<TAxiaRemote> remote = Start<TAxiaRemote>(console);
    ASSERT_TRUE(console.WaitFor(QStringLiteral("line"), 2));
    struct TCase
    {
        int Port;
        const char* State;
        const char* Line;
    };
    const TCase cases[] = {
        {1, "HL", "GPI 1 HLxxx"},
        // Lower case counts as "x", a sixth character is dropped.
        {7, "hLxHLH", "GPI 7 xLxHL"},
        {2, "", "GPI 2 xxxxx"},
        {24, "LLLLL", "GPI 24 LLLLL"},
    };
    QStringList expected{"LOGIN", "ADD GPO"};
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.State);
        const TRef<TLivewireSetGPIAction> action = MakeInstanceObject<TLivewireSetGPIAction>(&fInstance);
        action->SetPort(row.Port);
        action->SetState(QString::fromUtf8(row.State));
        action->Execute(-1, 0);
        expected.append(QString::fromUtf8(row.Line));
        // The login lines count as well, so the first row waits for the third line and the last
        // row for the sixth.
        ASSERT_TRUE(console.WaitFor(QStringLiteral("line"), int(expected.size())));
        EXPECT_EQ(action->GetCaption(), QStringLiteral("Set GPI %1 %2").arg(row.Port).arg(QString::fromUtf8(row.State)));
    }
    EXPECT_EQ(console.Lines(), expected);
    EXPECT_EQ(console.Count(QStringLiteral("error")), 0);
}

TEST_F(AxiaRemoteTest, TheSetGPIActionWithoutItsRemoteFailsAndSendsNothing)
{
    TFakeConsole console(QStringLiteral("lwrp"));
    const TRef<TAxiaRemote> remote = Start<TAxiaRemote>(console);
    ASSERT_TRUE(console.WaitFor(QStringLiteral("line"), 2));
    const TRef<TLivewireSetGPIAction> action = MakeInstanceObject<TLivewireSetGPIAction>(&fInstance);
    EXPECT_EQ(action->GetState(), QStringLiteral("xxxxx"));
    EXPECT_EQ(action->GetPort(), 1);
    // Only one remote is running, and the default ID of the test before this one finds it, so ID 1
    // has no remote behind it.
    action->SetRemoteID(1);
    try {
        action->Execute(-1, 0);
        // FAIL returns from the test without throwing, so the handler below does not catch it.
        FAIL() << "no error";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("No such item"));
    }
    // A count taken at once could miss a line that is still on its way.
    console.Settle();
    EXPECT_EQ(console.Lines().size(), 2);
}

TEST_F(AxiaRemoteTest, TheScriptFunctionFindsTheAxiaRemoteByPosition)
{
    const TRef<TAxiaScriptPlugin> plugin = MakeInstanceObject<TAxiaScriptPlugin>(&fInstance);
    const TRef<TFakeScript> script = MakeRef<TFakeScript>();
    // The function is registered before the remote exists and still finds it later, so the lookup
    // happens when a script calls it.
    plugin->OnCompile(script.Get());
    const TRef<TAxiaRemote> remote = Make<TAxiaRemote>();
    fController->Add(static_cast<IRemote*>(remote.Get()));
    const TScriptRoutine find = script->Functions.value(QStringLiteral("AxiaRemote"));
    // Both sides are brought to the same interface type, since pointers to different bases of one
    // object may differ.
    EXPECT_EQ(Query<IAxiaRemote>(find({0}).value<TRef<IInterface>>()).Get(), static_cast<IAxiaRemote*>(remote.Get()));
    try {
        find({1});
        FAIL() << "no error";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Unable to locate remote: No such item"));
    }
}

} // namespace
