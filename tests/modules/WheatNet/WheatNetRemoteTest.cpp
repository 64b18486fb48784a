/*
 * Checks the WheatNet mixer and blade remotes against a fake console on the loopback: which
 * subscriptions they send, how the console's event lines become commands, and what they do on a
 * reconnect or a number out of range. The mixer's line parsing is also tested without a
 * connection. Further tests cover the keep-alive, the stored settings and the script plugins.
 * Replies are handled asynchronously, so the tests wait for a line, a state or a command count
 * before they compare.
 */
#include "modules/WheatNet/WheatNetBladeRemote.h"
#include "modules/WheatNet/WheatNetMixerRemote.h"

#include "Remotes/FakeScript.h"
#include "Remotes/LineConsoleTestSupport.h"
#include "Support/LoopbackCapture.h"
#include "modules/WheatNet/WheatNetEnumerationTables.h"
#include "modules/WheatNet/WheatstoneModule.h"
#include "modules/WheatNet/WheatstoneScriptPlugins.h"

#include <QMutex>

namespace {

class WheatNetRemoteTest : public TLineConsoleTest
{
protected:
    WheatNetRemoteTest() { RegisterWheatNetEnumerationTables(); }

    // Input 3 has only its ChannelOff command, input 5 its cue commands.
    static TWheatNetMixerRemoteConfigData MixerMapping()
    {
        TWheatNetMixerRemoteConfigData data;
        data.Command(3, icChannelOff) = QStringLiteral("INPUT 3 OFF");
        data.Command(5, icCueOn) = QStringLiteral("INPUT 5 CUE; PLAYER 1-1 PFL ON");
        data.Command(5, icCueOff) = QStringLiteral("INPUT 5 NO CUE");
        data.Command(64, icChannelOn) = QStringLiteral("INPUT 64 ON");
        return data;
    }
    // SLIO 7 with both commands, SLIO 192 with its On command.
    static TWheatNetBladeRemoteConfigData BladeMapping()
    {
        TWheatNetBladeRemoteConfigData data;
        // The Off command comes first in the initializer, then On. The array counts from 0, so
        // index 6 is SLIO 7 and index 191 is SLIO 192.
        data.SLIOCommands[6] = {QStringLiteral("SLIO 7 OFF"), QStringLiteral("SLIO 7 ON")};
        data.SLIOCommands[191].On = QStringLiteral("SLIO 192 ON");
        return data;
    }
};

TEST_F(WheatNetRemoteTest, TheModuleRegistersBothRemotesAndTheScriptPlugins)
{
    // The lists are compared in order, so a registration added to the module or moved within it
    // has to be followed here.
    EXPECT_EQ(ModuleRegistrations(ClassOf<TWheatstoneModule>()),
              (QStringList{"class TWheatNetMixerRemote", "class TWheatNetBladeRemote", "class TWheatstoneScriptPlugin",
                           "class TWheatstoneNotificationScriptPlugin"}));
    EXPECT_EQ(Make<TWheatNetMixerRemote>()->GetPort(), 55777);
    EXPECT_EQ(Make<TWheatNetBladeRemote>()->GetPort(), 55776);
}

TEST_F(WheatNetRemoteTest, TheMixerMapsInputEventsToTheirCommands)
{
    // Each row gives a line from the console and the command it has to yield, where an empty
    // string means that nothing runs. Beside the mapped events the rows cover an unknown level
    // (CUE:2), an unknown function (MUTE), inputs on either side of 1 to 64, a number too long for
    // an integer, and text after the closing bracket. The last two rows use input 64 with ON:1,
    // which does have a command, so only the trailing character can be what makes them empty.
    struct TCase
    {
        const char* Line;
        const char* Command;
    };
    const TCase cases[] = {
        {"<INPUT_EVENT:3|ON:0>", "INPUT 3 OFF"},
        // Only ChannelOff is set: ON with 1 runs the empty ChannelOn.
        {"<INPUT_EVENT:3|ON:1>", ""},
        {"<INPUT_EVENT:5|CUE:1>", "INPUT 5 CUE; PLAYER 1-1 PFL ON"},
        {"<INPUT_EVENT:5|CUE:0>", "INPUT 5 NO CUE"},
        {"<INPUT_EVENT:64|ON:1>", "INPUT 64 ON"},
        {"<INPUT_EVENT:5|CUE:2>", ""},
        {"<INPUT_EVENT:5|MUTE:1>", ""},
        {"<INPUT_EVENT:65|ON:1>", ""},
        {"<INPUT_EVENT:0|ON:1>", ""},
        {"<INPUT_EVENT:99999999999|ON:1>", ""},
        {"<INPUT_EVENT:64|ON:1> ", ""},
        {"<INPUT_EVENT:64|ON:1>x", ""},
    };
    const TWheatNetMixerRemoteConfigData mapping = MixerMapping();
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.Line);
        EXPECT_EQ(TWheatNetMixerRemote::CommandForLine(QString::fromUtf8(row.Line), mapping),
                  QString::fromUtf8(row.Command));
    }
}

TEST_F(WheatNetRemoteTest, AnInputBeyondThirtyTwoBitsIsReportedAndIgnored)
{
    QString warning;
    // 4294967297 is 2^32 + 1 and would become input 1 if it were cut to 32 bits. Input 1 has no
    // command in the mapping, so the empty result alone would not show the difference; the warning
    // does.
    EXPECT_EQ(TWheatNetMixerRemote::CommandForLine(QStringLiteral("<INPUT_EVENT:4294967297|ON:1>"), MixerMapping(),
                                                   &warning),
              QString());
    EXPECT_EQ(warning, QStringLiteral("Number out of range: 4294967297 in \"<INPUT_EVENT:4294967297|ON:1>\""));
}

TEST_F(WheatNetRemoteTest, TheMixerSubscribesOnlyInputsWithCommandsAndRunsThemThroughTheController)
{
    // The commands are awaited as MSG_EXECUTE, the form they have after the controller has split
    // them, so the two halves of input 5's cue command count as two.
    fCommandType = MSG_EXECUTE;
    TFakeConsole console(QStringLiteral("wheatnet"));
    // The console hands out whole lines. The capture records the bytes on its port, which is what
    // the check of the line ends below needs, and it has to be running before the remote connects.
    TLoopbackCapture capture(console.Port());
    ASSERT_TRUE(capture.IsReady()) << capture.Error().toStdString();
    const TRef<TWheatNetMixerRemote> remote = Start<TWheatNetMixerRemote>(
        console, [](TWheatNetMixerRemote& ioRemote) { ioRemote.SetConfigData(MixerMapping()); });
    // One subscription per input and function pair that has a command. Input 3 has only an Off
    // command and still subscribes ON with 1, and input 5 subscribes CUE alone.
    const QStringList subscriptions{"<INPUTSUBSCRIBE:3|ON:1>", "<INPUTSUBSCRIBE:5|CUE:1>", "<INPUTSUBSCRIBE:64|ON:1>"};
    ASSERT_TRUE(console.WaitFor(QStringLiteral("line"), 3));
    // The wait above ends with the third line. Settling leaves time for a surplus subscription to
    // show up before the lines are compared.
    console.Settle();
    EXPECT_EQ(console.Lines(), subscriptions);

    Mark();
    // The input out of range goes first: if it ran a command, that would come ahead of the two
    // expected ones.
    console.SendLine(QStringLiteral("<INPUT_EVENT:65|ON:1>"));
    console.SendLine(QStringLiteral("<INPUT_EVENT:5|CUE:1>"));
    // The controller splits the command at ";".
    EXPECT_EQ(WaitForCommands(2), (QStringList{"INPUT 5 CUE", "PLAYER 1-1 PFL ON"}));
    remote->SetActive(false);
    ASSERT_TRUE(console.WaitFor(QStringLiteral("disconnected")));
    // The capture may lag behind the connection, so this waits for the last subscription's bytes
    // before the capture is stopped.
    EXPECT_TRUE(capture.WaitUntil([&](const QMap<int, TLoopbackCapture::TStream>& iStreams) {
        return !iStreams.isEmpty() && iStreams.first().ToPort.contains("64|ON");
    }));
    capture.Stop();
    const QMap<int, TLoopbackCapture::TStream> streams = capture.Streams();
    // A single stream means that the remote connected once. Its bytes are the three subscriptions,
    // each closed by CR LF, the last one included.
    ASSERT_EQ(streams.size(), 1);
    EXPECT_EQ(streams.first().ToPort, subscriptions.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
}

TEST_F(WheatNetRemoteTest, TheBladesFirstReportOnlyRecordsTheLevelTheNextRunsTheCommandAndTheScriptEvent)
{
    const TRef<TWheatstoneNotificationScriptPlugin> plugin =
        MakeInstanceObject<TWheatstoneNotificationScriptPlugin>(&fInstance);
    const TRef<TFakeScript> script = MakeRef<TFakeScript>();
    QMutex lock;
    QStringList calls;
    const auto recordCall = [&](const char* iName) {
        return [&, iName](const QVariantList& iArguments) {
            QMutexLocker locker(&lock);
            calls.append(QStringLiteral("%1 %2 %3 %4")
                             .arg(QLatin1String(iName))
                             .arg(iArguments.value(1).toInt())
                             .arg(iArguments.value(2).toBool() ? "true" : "false")
                             .arg(Query<IWheatNetBladeRemote>(iArguments.value(0).value<TRef<IInterface>>()) ? "remote"
                                                                                                               : "nil"));
            return QVariant();
        };
    };
    script->Procedures.insert(QStringLiteral("OnWheatNetBladeSLIOEvent"), recordCall("event"));
    script->Procedures.insert(QStringLiteral("OnWheatNetBladeSLIOState"), recordCall("state"));
    // The procedures are in the script before the plugin gets it, as they would be after a real
    // compilation.
    plugin->AfterCompile(script.Get());
    const auto callCount = [&] {
        QMutexLocker locker(&lock);
        return calls.size();
    };

    TFakeConsole console(QStringLiteral("wheatnet"));
    const TRef<TWheatNetBladeRemote> remote = Start<TWheatNetBladeRemote>(
        console, [](TWheatNetBladeRemote& ioRemote) { ioRemote.SetConfigData(BladeMapping()); });
    // The subscriptions carry no line end.
    ASSERT_TRUE(console.WaitFor(QStringLiteral("line"), 2));
    EXPECT_EQ(console.Lines(), (QStringList{"<SLIOSUB:7|LVL:1>", "<SLIOSUB:192|LVL:1>"}));

    Mark();
    console.SendLine(QStringLiteral("<SLIOEVENT:7|LVL:1>"));
    // This first report has to be taken before the next ones are sent. It sets the level but runs
    // neither a command nor a script event.
    ASSERT_TRUE(WaitUntil([&] { return remote->GetSLIOState(7); }));
    console.SendLine(QStringLiteral("<SLIOEVENT:7|LVL:0>"));
    console.SendLine(QStringLiteral("<SLIOEVENT:7|LVL:1>"));
    // SLIO 193 is beyond the range and the long number does not fit an integer. Neither adds a
    // command or a script call, and the second is reported in the log.
    console.SendLine(QStringLiteral("<SLIOEVENT:193|LVL:1>"));
    console.SendLine(QStringLiteral("<SLIOEVENT:99999999999|LVL:1>"));
    EXPECT_EQ(WaitForCommands(2), (QStringList{"SLIO 7 OFF", "SLIO 7 ON"}));
    EXPECT_TRUE(WaitUntil([&] { return !LogTexts().filter(QStringLiteral("Number out of range: 99999999999")).isEmpty(); }));
    // A query's answer records the level and tells the script, no command.
    console.SendLine(QStringLiteral("<SLIO:20|LVL:1>"));
    // Three calls in all: two events for SLIO 7, from its second and third report, and one state
    // for SLIO 20.
    ASSERT_TRUE(WaitUntil([&] { return callCount() >= 3; }));
    EXPECT_TRUE(remote->GetSLIOState(20));
    // Still the two commands since the mark, so the answer for SLIO 20 added none.
    EXPECT_EQ(Texts(MSG_REMOTE_COMMAND).size(), fMark + 2);
    {
        QMutexLocker locker(&lock);
        EXPECT_EQ(calls, (QStringList{"event 7 false remote", "event 7 true remote", "state 20 true remote"}));
    }

    // After a reconnect the first report only records again; the levels stay.
    console.CloseConnection();
    // The remote connects again by itself, which may take a while, hence the 20 s. Lines three and
    // four are the two subscriptions, sent anew on the new connection.
    ASSERT_TRUE(console.WaitFor(QStringLiteral("connected"), 2, 20000));
    ASSERT_TRUE(console.WaitFor(QStringLiteral("line"), 4));
    EXPECT_TRUE(remote->GetSLIOState(7));
    Mark();
    console.SendLine(QStringLiteral("<SLIOEVENT:192|LVL:1>"));
    // Both reports carry level 1, yet the second one runs the On command. What counts is that a
    // report came before it on this connection, not that the level changed.
    console.SendLine(QStringLiteral("<SLIOEVENT:192|LVL:1>"));
    EXPECT_EQ(WaitForCommands(1), QStringList{"SLIO 192 ON"});
    // The recorders hold lock and calls by reference, and these locals are destroyed before the
    // plugin and the script, which were declared earlier. The plugin is therefore finalized while
    // they still exist.
    plugin->Finalize();
}

TEST_F(WheatNetRemoteTest, TheBladesOperationsSendTheirMessagesAndCheckTheRange)
{
    TFakeConsole console(QStringLiteral("wheatnet"));
    const TRef<TWheatNetBladeRemote> remote = Start<TWheatNetBladeRemote>(console);
    ASSERT_TRUE(console.WaitFor(QStringLiteral("connected")));
    // The console sees the connection at its own end. The client's state is awaited too, since the
    // messages below are sent from that side.
    ASSERT_TRUE(WaitUntil([&] { return remote->TCPClient()->State() == csConnected; }));
    remote->SetSLIO(4, true);
    remote->SetSLIO(4, false);
    remote->QuerySLIO(9);
    remote->SubscribeSLIO(10);
    ASSERT_TRUE(console.WaitFor(QStringLiteral("line"), 4));
    EXPECT_EQ(console.Lines(), (QStringList{"<SLIO:4|LVL:1>", "<SLIO:4|LVL:0>", "<SLIO:9?LVL>", "<SLIOSUB:10|LVL:1>"}));
    EXPECT_EQ(console.Count(QStringLiteral("error")), 0);
    // 1 and 192 are the ends of the range. A SLIO without a report reads as false, while 0 and 193
    // throw instead of returning a level.
    EXPECT_FALSE(remote->GetSLIOState(1));
    EXPECT_FALSE(remote->GetSLIOState(192));
    EXPECT_THROW(remote->GetSLIOState(0), EArgumentOutOfRangeException);
    EXPECT_THROW(remote->GetSLIOState(193), EArgumentOutOfRangeException);
}

TEST_F(WheatNetRemoteTest, TheKeepAliveAsksForTheModelEveryThirtySecondsWhileConnected)
{
    TFakeConsole console(QStringLiteral("wheatnet"));
    QMutex lock;
    QList<int> delays;
    const TRef<TWheatNetMixerRemote> remote = Make<TWheatNetMixerRemote>();
    // The test is the clock: it delivers each period at once.
    remote->SetKeepAlivePoster([&](int iDelayMs) {
        QMutexLocker locker(&lock);
        delays.append(iDelayMs);
    });
    const auto tick = [&] {
        fInstance.Dispatcher().PostMessage(remote->GetMessageHandle(), 0, MSG_WHEATSTONE_KEEPALIVE, {}, {});
    };
    const auto delayCount = [&] {
        QMutexLocker locker(&lock);
        return delays.size();
    };
    // Not connected: nothing is sent, the next period is still planned.
    tick();
    // The first tick has to be handled before the remote is activated, or it could find the
    // connection already open and send a line.
    ASSERT_TRUE(WaitUntil([&] { return delayCount() == 1; }));

    // Connected by hand, because the poster and the unconnected tick have to come before the
    // connection.
    remote->SetHost(QStringLiteral("127.0.0.1"));
    remote->SetPort(console.Port());
    remote->SetActive(true);
    fStarted.append(TRef<IRemote>(static_cast<IRemote*>(remote.Get())));
    ASSERT_TRUE(WaitUntil([&] { return remote->TCPClient()->State() == csConnected; }));
    tick();
    tick();
    ASSERT_TRUE(console.WaitFor(QStringLiteral("line"), 2));
    EXPECT_EQ(console.Lines(), (QStringList{"<SYS?MODEL>", "<SYS?MODEL>"}));
    // One delay per tick, whether connected or not: one from before the connection and two after
    // it. If a tick did not plan the next one, the keep-alive would end there.
    ASSERT_TRUE(WaitUntil([&] { return delayCount() == 3; }));
    QMutexLocker locker(&lock);
    EXPECT_EQ(delays, (QList<int>{30000, 30000, 30000}));
}

TEST_F(WheatNetRemoteTest, TheSettingsKeepTheirKeys)
{
    const TRef<TWheatNetMixerRemote> mixer = Make<TWheatNetMixerRemote>();
    mixer->SetConfigData(MixerMapping());
    const TRef<IConfigValues> mixerConfig = mixer->GetConfig();
    // The key is made of the input's number and the function's name. These names are in stored
    // configurations, so a changed one would lose the user's commands.
    EXPECT_EQ(mixerConfig->ReadString(QStringLiteral("Input5CueOff"), QString()), QStringLiteral("INPUT 5 NO CUE"));
    // An empty command writes no key, and reading the configuration back gives the empty command
    // again, as the comparison with the copy shows.
    EXPECT_EQ(mixerConfig->IndexOfName(QStringLiteral("Input3ChannelOn")), -1);
    const TRef<TWheatNetMixerRemote> mixerCopy = Make<TWheatNetMixerRemote>();
    mixerCopy->SetConfig(mixerConfig.Get());
    EXPECT_TRUE(mixerCopy->GetConfigData() == MixerMapping());

    const TRef<TWheatNetBladeRemote> blade = Make<TWheatNetBladeRemote>();
    blade->SetConfigData(BladeMapping());
    const TRef<IConfigValues> bladeConfig = blade->GetConfig();
    // Here the key carries the SLIO's number, not its index: index 6 is stored as SLIO7On.
    EXPECT_EQ(bladeConfig->ReadString(QStringLiteral("SLIO7On"), QString()), QStringLiteral("SLIO 7 ON"));
    EXPECT_EQ(bladeConfig->IndexOfName(QStringLiteral("SLIO192Off")), -1);
    const TRef<TWheatNetBladeRemote> bladeCopy = Make<TWheatNetBladeRemote>();
    bladeCopy->SetConfig(bladeConfig.Get());
    EXPECT_TRUE(bladeCopy->GetConfigData() == BladeMapping());
}

TEST_F(WheatNetRemoteTest, TheScriptFunctionsFindTheRemotesByKindAndPosition)
{
    const TRef<TWheatstoneScriptPlugin> plugin = MakeInstanceObject<TWheatstoneScriptPlugin>(&fInstance);
    const TRef<TFakeScript> script = MakeRef<TFakeScript>();
    // The plugin puts its functions into the script here, so they can be looked up only
    // afterwards.
    plugin->OnCompile(script.Get());
    const TRef<TWheatNetMixerRemote> mixer = Make<TWheatNetMixerRemote>();
    const TRef<TWheatNetBladeRemote> blade = Make<TWheatNetBladeRemote>();
    fController->Add(static_cast<IRemote*>(mixer.Get()));
    fController->Add(static_cast<IRemote*>(blade.Get()));
    const TScriptRoutine findBlade = script->Functions.value(QStringLiteral("WheatNetBladeRemote"));
    // The position counts from 0 among the remotes of the same kind. The blade was added second
    // but is blade 0.
    EXPECT_EQ(Query<IWheatNetBladeRemote>(findBlade({0}).value<TRef<IInterface>>()).Get(),
              static_cast<IWheatNetBladeRemote*>(blade.Get()));
    // Two remotes are in the controller, but one of each kind, so position 1 is beyond the end for
    // both functions and throws instead of returning nil.
    EXPECT_THROW(findBlade({1}), EMessage);
    EXPECT_THROW(script->Functions.value(QStringLiteral("WheatNetMixerRemote"))({1}), EMessage);
}

} // namespace
