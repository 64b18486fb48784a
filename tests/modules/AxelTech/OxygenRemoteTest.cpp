#include "modules/AxelTech/OxygenRemote.h"

#include "Remotes/LineConsoleTestSupport.h"
#include "Support/LoopbackCapture.h"
#include "modules/AxelTech/AxelTechEnumerationTables.h"
#include "modules/AxelTech/AxelTechModule.h"

namespace {

// Players 1-1 and 2-1 on channel 2 (2-1 without options), the cartwall on
// channel 4, free commands on channel 2 and 9.
TOxygenRemoteConfigData Mapping()
{
    TOxygenRemoteConfigData data;
    data.PlayerConfig.At(0, 0).Channel = 2;
    data.PlayerConfig.At(1, 0).Channel = 2;
    data.PlayerConfig.At(1, 0).Options = {};
    data.CartwallChannel = 4;
    data.Command(2, occChannelOn) = QStringLiteral("CH2 ON");
    data.Command(2, occFaderstartOff) = QStringLiteral("CH2 FS OFF");
    data.Command(2, occPFLOn) = QStringLiteral("CH2 PFL");
    data.Command(9, occChannelOff) = QStringLiteral("CH9 OFF");
    return data;
}

class OxygenRemoteTest : public TLineConsoleTest
{
protected:
    OxygenRemoteTest()
    {
        RegisterAxelTechEnumerationTables();
        fPlayout.PlaybackControlCount = 2;
        fPlayout.PlayerCount[0] = 1;
        fPlayout.PlayerCount[1] = 1;
        fInstance.SetPlayoutConfig(fPlayout);
    }

    TPlayoutConfig fPlayout;
};

TEST_F(OxygenRemoteTest, TheModuleRegistersTheRemote)
{
    EXPECT_EQ(ModuleRegistrations(ClassOf<TAxelTechModule>()), QStringList{"class TOxygenRemote"});
    EXPECT_EQ(Make<TOxygenRemote>()->GetPort(), 93);
}

TEST_F(OxygenRemoteTest, ChannelReportsBecomeCommandsOnlyWhenTheStateChanges)
{
    // One console's reports in order: each row sees the state the rows
    // before it left.
    struct TStep
    {
        const char* Line;
        QStringList Commands;
    };
    const TStep steps[] = {
        // The gain is still 0.0, above -50: on is a fader start.
        {"CH 2 ON=1", {"CH2 ON", "PLAYER 1-1 START", "PLAYER 2-1 START"}},
        {"CH 2 ON=1", {}},
        // A gain report alone stops the players (PAUSE/STOP by default).
        {"CH 2 GAIN=-60", {"CH2 FS OFF", "PLAYER 1-1 PAUSE/STOP", "PLAYER 2-1 STOP"}},
        {"CH 2 GAIN=-49,5", {"PLAYER 1-1 START", "PLAYER 2-1 START"}},
        // -50 counts as not started: the comparison is strict.
        {"CH 2 GAIN=-50", {"CH2 FS OFF", "PLAYER 1-1 PAUSE/STOP", "PLAYER 2-1 STOP"}},
        {"CH 2 GAIN=-12.5", {"PLAYER 1-1 START", "PLAYER 2-1 START"}},
        // An unparsable gain keeps the old one.
        {"CH 2 GAIN=loud", {}},
        // PFL only for the player with the option; the free command first.
        {"CH 2 PFL=1", {"CH2 PFL", "PLAYER 1-1 PFL ON"}},
        {"CH 2 PFL=0", {"PLAYER 1-1 PFL OFF"}},
        {"CH 2 MUTE=1", {}},
        {"CH 17 ON=1", {}},
        {"CH 0 ON=1", {}},
        {"CH 99999999999 ON=1", {}},
        {"ch 2 ON=0", {}},
        // The cartwall's channel switches its mode with the cartwall's own commands.
        {"CH 4 ON=1", {"CARTWALL MODE ON AIR IF OFF AIR"}},
        {"CH 4 PFL=1", {"CARTWALL MODE PFL IF OFF AIR"}},
        {"CH 4 PFL=0", {"CARTWALL MODE OFF AIR IF PFL"}},
        {"CH 4 ON=0", {"CARTWALL MODE OFF AIR IF ON AIR"}},
        {"CH 9 ON=1", {}},
        // Anything but "1" is off, text after the value too.
        {"CH 9 ON=1 trailing", {"CH9 OFF"}},
        {"CH 9 ON=0", {}},
    };
    TOxygenChannelMapper mapper;
    const TOxygenRemoteConfigData mapping = Mapping();
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.Line);
        EXPECT_EQ(mapper.Handle(QString::fromUtf8(step.Line), mapping, fPlayout), step.Commands);
    }
}

TEST_F(OxygenRemoteTest, AChannelBeyondThirtyTwoBitsIsReportedAndIgnored)
{
    TOxygenChannelMapper mapper;
    QString warning;
    EXPECT_TRUE(mapper.Handle(QStringLiteral("CH 99999999999 ON=1"), Mapping(), fPlayout, &warning).isEmpty());
    EXPECT_EQ(warning, QStringLiteral("Number out of range: 99999999999 in \"CH 99999999999 ON=1\""));
}

TEST_F(OxygenRemoteTest, TheRemoteSubscribesItsChannelsAndRunsTheReports)
{
    TFakeConsole console(QStringLiteral("oxygen"));
    TLoopbackCapture capture(console.Port());
    ASSERT_TRUE(capture.IsReady()) << capture.Error().toStdString();
    const TRef<TOxygenRemote> remote =
        Start<TOxygenRemote>(console, [](TOxygenRemote& ioRemote) { ioRemote.SetConfigData(Mapping()); });
    // The players' channel (twice), the cartwall's, then those with commands.
    QStringList subscriptions;
    for (const int channel : {2, 2, 4, 2, 9})
        for (const char* parameter : {"ON", "GAIN", "PFL"})
            subscriptions.append(QStringLiteral("CH %1 %2 +").arg(channel).arg(QLatin1String(parameter)));
    ASSERT_TRUE(console.WaitFor(QStringLiteral("line"), int(subscriptions.size())));
    EXPECT_EQ(console.Lines(), subscriptions);
    EXPECT_EQ(console.Count(QStringLiteral("error")), 0);

    Mark();
    console.SendLine(QStringLiteral("CH 2 ON=1"));
    EXPECT_EQ(WaitForCommands(3), (QStringList{"CH2 ON", "PLAYER 1-1 START", "PLAYER 2-1 START"}));
    // The state survives a reconnect: the same report after it issues nothing.
    console.CloseConnection();
    ASSERT_TRUE(console.WaitFor(QStringLiteral("connected"), 2, 20000));
    ASSERT_TRUE(console.WaitFor(QStringLiteral("line"), int(2 * subscriptions.size())));
    Mark();
    console.SendLine(QStringLiteral("CH 2 ON=1"));
    console.SendLine(QStringLiteral("CH 2 GAIN=-60"));
    EXPECT_EQ(WaitForCommands(3), (QStringList{"CH2 FS OFF", "PLAYER 1-1 PAUSE/STOP", "PLAYER 2-1 STOP"}));

    remote->SetActive(false);
    capture.Stop();
    ASSERT_GE(capture.Streams().size(), 1);
    EXPECT_TRUE(capture.Streams().first().ToPort.startsWith("CH 2 ON +\r\nCH 2 GAIN +\r\nCH 2 PFL +\r\n"));
}

TEST_F(OxygenRemoteTest, TheSettingsKeepTheirKeys)
{
    const TRef<TOxygenRemote> remote = Make<TOxygenRemote>();
    remote->SetConfigData(Mapping());
    const TRef<IConfigValues> config = remote->GetConfig();
    EXPECT_EQ(config->ReadInteger(QStringLiteral("Cartwall_Channel"), 0), 4);
    EXPECT_EQ(config->ReadInteger(QStringLiteral("Player_1_0_Channel"), 0), 2);
    EXPECT_FALSE(config->ReadOnOff(QStringLiteral("Player_1_0_UsePause"), true));
    EXPECT_EQ(config->ReadString(QStringLiteral("ChannelCommand_2_FaderstartOff"), QString()),
              QStringLiteral("CH2 FS OFF"));
    EXPECT_EQ(config->IndexOfName(QStringLiteral("ChannelCommand_2_FaderstartOn")), -1);
    const TRef<TOxygenRemote> copy = Make<TOxygenRemote>();
    copy->SetConfig(config.Get());
    EXPECT_TRUE(copy->GetConfigData() == Mapping());
}

} // namespace
