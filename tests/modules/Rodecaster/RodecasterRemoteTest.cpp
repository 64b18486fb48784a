// The RODECaster remotes on a fake MIDI device layer: the mapping of
// faders, MUTE, PFL and pads to commands, the tracked fader state and its
// corrections, the MIDI input base (which device, shared devices, failed
// turn-ons, system-exclusive data), the stored keys and the form.

#include "modules/Rodecaster/RodecasterRemote.h"

#include "Actions/ActionEnumerationTables.h"
#include "Classes/Config/ConfigStringList.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Objects/ModuleList.h"
#include "Remotes/RemoteTestSupport.h"
#include "Remotes/SerialRemoteTestSupport.h"
#include "modules/Rodecaster/RodecasterEnumerationTables.h"
#include "modules/Rodecaster/RodecasterModule.h"
#include "modules/Rodecaster/RodecasterRemoteConfigForm.h"
#include "modules/WindowsMidi/FakeMidiLayer.h"
#include "modules/WindowsMidi/WindowsMidiModule.h"

#include <mutex>

namespace {

TPlayoutConfig TwoByTwo()
{
    TPlayoutConfig playout;
    playout.PlaybackControlCount = 2;
    playout.PlayerCount[0] = 2;
    playout.PlayerCount[1] = 2;
    return playout;
}

// 1-1 and 1-2 on fader 1 (1-2 without pause), 2-1 on fader 2, 2-2 on none.
TRodecasterProRemoteConfigData Assignments()
{
    TRodecasterProRemoteConfigData data;
    data.PlayerConfig.At(0, 0).Fader = 1;
    data.PlayerConfig.At(0, 1).Fader = 1;
    data.PlayerConfig.At(0, 1).Options = {};
    data.PlayerConfig.At(1, 0).Fader = 2;
    return data;
}

struct TMidi
{
    int Status;
    int Data1;
    int Data2;
};

TEST(RodecasterMappingTest, FadersMutesPFLKeysAndPadsGiveTheirCommands)
{
    struct TCase
    {
        const char* Name;
        QList<TMidi> Messages;
        QStringList Expected;
    };
    const TCase cases[] = {
        {"a muted channel whose fader is raised starts nothing until unmuted",
         {{176, 15, 40}, {176, 27, 1}},
         {"PLAYER 1-1 START", "PLAYER 1-2 START"}},
        {"MUTE on an open channel stops, a second press starts again",
         {{176, 27, 1}, {176, 15, 40}, {176, 27, 1}, {176, 27, 1}},
         {"PLAYER 1-1 START", "PLAYER 1-2 START", "PLAYER 1-1 PAUSE/STOP", "PLAYER 1-2 STOP", "PLAYER 1-1 START",
          "PLAYER 1-2 START"}},
        {"a fader moved from 10 to 60 gives nothing more",
         {{177, 27, 1}, {177, 15, 10}, {177, 15, 60}, {177, 15, 0}},
         {"PLAYER 2-1 START", "PLAYER 2-1 PAUSE/STOP"}},
        {"MUTE reported with 0 is ignored", {{177, 15, 10}, {177, 27, 0}}, {}},
        {"PFL toggles", {{177, 24, 1}, {177, 24, 0}, {177, 24, 1}}, {"PLAYER 2-1 PFL ON", "PLAYER 2-1 PFL OFF"}},
        {"PFL on a channel no player uses", {{179, 24, 1}}, {}},
        {"pads on channel 16", {{191, 0, 127}, {191, 0, 0}, {191, 11, 64}},
         {"CARTWALL 1 START", "CARTWALL 1 STOP", "CARTWALL 12 STOP"}},
        {"notes, program changes and channel 9 are ignored", {{144, 15, 40}, {192, 1, 0}, {184, 27, 1}}, {}},
    };
    for (const TCase& c : cases) {
        TRodecasterFaderStateArray state{};
        QStringList commands;
        for (const TMidi& m : c.Messages) {
            bool faderMessage = false;
            commands.append(RodecasterMidiCommands(m.Status, m.Data1, m.Data2, Assignments(), TwoByTwo(), state,
                                                   faderMessage));
        }
        EXPECT_EQ(commands, c.Expected) << c.Name;
    }
}

TEST(RodecasterMappingTest, EveryControlChangeOfChannels1To8IsAFaderMessageEvenADuosFifth)
{
    TRodecasterFaderStateArray state{};
    bool faderMessage = false;
    RodecasterMidiCommands(180, 99, 5, Assignments(), TwoByTwo(), state, faderMessage);
    EXPECT_TRUE(faderMessage);
    RodecasterMidiCommands(183, 15, 90, Assignments(), TwoByTwo(), state, faderMessage);
    EXPECT_TRUE(faderMessage);
    EXPECT_EQ(state[7].Level, 90);
    RodecasterMidiCommands(191, 0, 127, Assignments(), TwoByTwo(), state, faderMessage);
    EXPECT_FALSE(faderMessage);
}

TEST(RodecasterConfigDataTest, PlayersTheCartwallAndTheDefaultMuteAndPFLAreStoredButNotTheLevel)
{
    RegisterRodecasterEnumerationTables();
    TPlayoutConfig playout;
    playout.PlaybackControlCount = 1;
    playout.PlayerCount[0] = 1;
    TRodecasterProRemoteConfigData data;
    data.PlayerConfig.At(0, 0).Fader = 3;
    data.PlayerConfig.At(0, 0).Options = {};
    data.CartwallConfig.Fader = 2;
    data.DefaultFaderState[0] = {100, false, true};
    const QStringList keys = data.GetConfig(playout)->AsStrings()->ToStringArray();
    for (const char* key : {"Player_0_0_Fader=3", "Player_0_0_UsePause=off", "CartwallFader=2",
                            "Fader_1_DefaultMute=off", "Fader_1_DefaultPFL=on", "Fader_8_DefaultMute=on"})
        EXPECT_TRUE(keys.contains(QLatin1String(key))) << key << "\n" << keys.join('\n').toStdString();
    EXPECT_EQ(keys.filter(QStringLiteral("Level")), QStringList());

    TRodecasterProRemoteConfigData read;
    read.SetConfig(data.GetConfig(playout).Get(), playout);
    EXPECT_EQ(read.PlayerConfig, data.PlayerConfig);
    EXPECT_EQ(read.CartwallConfig.Fader, 2);
    EXPECT_EQ(read.DefaultFaderState[0], (TRodecasterFaderState{0, false, true}));

    TRodecasterProRemoteConfigData missing;
    missing.SetConfig(MakeRef<TConfigStringList>(QStringList{}).Get(), playout);
    EXPECT_EQ(missing.PlayerConfig.At(0, 0), TRodecasterProRemotePlayerConfig());
    EXPECT_TRUE(missing.PlayerConfig.At(0, 0).Options.Contains(rpoUsePause));
    EXPECT_TRUE(missing.DefaultFaderState[4].Mute);
}

class RodecasterRemoteTest : public TRemoteTest
{
protected:
    RodecasterRemoteTest()
    {
        RegisterActionEnumerationTables();
        RegisterRodecasterEnumerationTables();
        fInstance.SetPlayoutConfig(TwoByTwo());
        fModule = MakeInstanceObject<TWindowsMidiModule>(&fInstance, std::make_unique<TFakeMidiLayer>(fLayer, QStringList{QStringLiteral("RODECaster"), QStringLiteral("Other")}, QStringList{}));
        fModule->Initialize();
        fModules->Add(fModule.Get());
        fInstance.SetModules(fModules.Get());
    }
    ~RodecasterRemoteTest() override
    {
        fModule->Finalize();
        fInstance.SetModules(nullptr);
    }

    template <class T = TRodecasterProRemote>
    TRef<T> MakeRemote(int iDevice)
    {
        TRef<T> remote = Make<T>();
        remote->SetConfigData(Assignments());
        remote->SetInputDevice(iDevice);
        remote->SetActive(true);
        return remote;
    }

    void Inject(int iDevice, TMidi iMessage, bool iSysEx = false)
    {
        TMidiInputEvent event;
        event.SysEx = iSysEx;
        event.Status = quint8(iSysEx ? 0xF0 : iMessage.Status);
        event.Data1 = quint8(iMessage.Data1);
        event.Data2 = quint8(iMessage.Data2);
        if (iSysEx)
            event.SysExData = QByteArray::fromHex("F0B01B01F7");
        const std::lock_guard lock(fLayer->Lock);
        if (fLayer->Handler)
            fLayer->Handler(iDevice, event);
    }

    QStringList LayerCalls() const
    {
        const std::lock_guard lock(fLayer->Lock);
        return fLayer->Calls;
    }

    QStringList CommandsAfter(qsizetype iCount)
    {
        WaitFor([&] { return Commands().size() >= iCount; });
        QThread::msleep(100);
        return Commands();
    }

    qsizetype FaderStateMessages() const { return fRecorder->MessagesOf(MSG_RODECASTER_FADERSTATE_CHANGE).size(); }

    std::shared_ptr<TFakeMidiLayer::TState> fLayer = std::make_shared<TFakeMidiLayer::TState>();
    TRef<TModuleList> fModules = MakeRef<TModuleList>();
    TRef<TWindowsMidiModule> fModule;
};

TEST_F(RodecasterRemoteTest, OnlyTheConfiguredDevicesShortMessagesReachTheMapping)
{
    const TRef<TRodecasterProRemote> remote = MakeRemote(0);
    ASSERT_TRUE(remote->GetActive());
    Inject(1, {176, 27, 1});
    Inject(0, {176, 27, 1}, true);
    Inject(0, {177, 24, 1});
    ASSERT_TRUE(WaitFor([&] { return FaderStateMessages() >= 1; }));
    QThread::msleep(100);
    EXPECT_EQ(Commands(), QStringList{"PLAYER 2-1 PFL ON"});
    EXPECT_EQ(FaderStateMessages(), 1) << "neither the other device nor system-exclusive data";
    EXPECT_TRUE(remote->GetFaderState()[0].Mute);
}

TEST_F(RodecasterRemoteTest, TwoRemotesOnOneDeviceKeepItOpenUntilBothAreOff)
{
    const TRef<TRodecasterProRemote> first = MakeRemote(0);
    const TRef<TRodecasterDuoRemote> second = MakeRemote<TRodecasterDuoRemote>(0);
    EXPECT_EQ(fModule->InputUseCount(0), 2);
    first->SetActive(false);
    EXPECT_EQ(LayerCalls(), QStringList{"open in 0"});
    second->SetActive(false);
    EXPECT_EQ(LayerCalls(), (QStringList{"open in 0", "close in 0"}));
}

TEST_F(RodecasterRemoteTest, ADeviceOutsideTheListFailsTheTurnOnAndTheTurnOffReleasesNothing)
{
    for (const int device : {-1, 2}) {
        const TRef<TRodecasterProRemote> remote = MakeRemote(device);
        EXPECT_FALSE(remote->GetActive()) << device;
        EXPECT_TRUE(LogTexts().join('\n').contains(QStringLiteral("Invalid device"))) << device;
        remote->SetActive(false);
        remote->SetEnabled(false);
    }
    EXPECT_EQ(LayerCalls(), QStringList());
    EXPECT_EQ(fModule->InputUseCount(0), 0);
}

TEST_F(RodecasterRemoteTest, SwitchOnStartsFromTheDefaultAndCorrectionsIssueNoCommand)
{
    const TRef<TRodecasterProRemote> remote = MakeRemote(0);
    Inject(0, {176, 15, 40});
    ASSERT_TRUE(WaitFor([&] { return remote->GetFaderState()[0].Level == 40; }));
    remote->SetFaderStateMute(1, false);
    remote->SetFaderStatePFL(2, true);
    remote->SetFaderStateMute(9, false);
    remote->SetFaderStateMute(0, false);
    QThread::msleep(100);
    EXPECT_EQ(Commands(), QStringList()) << "a correction runs no command";
    EXPECT_FALSE(remote->GetFaderState()[0].Mute);
    EXPECT_TRUE(remote->GetFaderState()[1].PFL);

    // Muting now stops the players: the corrected state is the one tracked.
    Inject(0, {176, 27, 1});
    EXPECT_EQ(CommandsAfter(2), (QStringList{"PLAYER 1-1 PAUSE/STOP", "PLAYER 1-2 STOP"}));

    // A default saved with the fader up is used at the next switch-on.
    TRodecasterProRemoteConfigData data = remote->GetConfigData();
    data.DefaultFaderState[0] = {40, false, false};
    remote->SetConfigData(data);
    remote->SetActive(false);
    remote->SetActive(true);
    EXPECT_EQ(remote->GetFaderState()[0], (TRodecasterFaderState{40, false, false}));
}

TEST_F(RodecasterRemoteTest, AStoppedRemoteTakesANewDefaultAtOnceButOnlyItsMuteAndPFLAreStored)
{
    const TRef<TRodecasterProRemote> remote = Make<TRodecasterProRemote>();
    TRodecasterProRemoteConfigData data;
    data.DefaultFaderState[2] = {90, false, true};
    remote->SetConfigData(data);
    EXPECT_EQ(remote->GetFaderState()[2], (TRodecasterFaderState{90, false, true}));
    // The level is not stored: the program's next start has 0.
    const TRef<TRodecasterProRemote> restarted = Make<TRodecasterProRemote>();
    restarted->SetConfig(remote->GetConfig().Get());
    EXPECT_EQ(restarted->GetFaderState()[2], (TRodecasterFaderState{0, false, true}));
}

TEST_F(RodecasterRemoteTest, TheModelsCountsAndTheModulesRegistrations)
{
    struct TCase
    {
        TRef<IRodecasterRemote> Remote;
        QString ID;
        int Faders, Pads, Banks;
    };
    const TCase cases[] = {
        {TRef<IRodecasterRemote>(Make<TRodecasterProRemote>().Get()), "RodecasterPro", 8, 8, 6},
        {TRef<IRodecasterRemote>(Make<TRodecasterPro2Remote>().Get()), "RodecasterPro2", 6, 8, 6},
        {TRef<IRodecasterRemote>(Make<TRodecasterDuoRemote>().Get()), "RodecasterDuo", 4, 6, 8},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(c.Remote->GetObjectClassID(), c.ID);
        // Each model answers to its own interface only.
        const QString models = QStringLiteral("%1%2%3")
                                   .arg(Supports<IRodecasterProRemote>(c.Remote) ? "Pro " : "")
                                   .arg(Supports<IRodecasterPro2Remote>(c.Remote) ? "Pro2 " : "")
                                   .arg(Supports<IRodecasterDuoRemote>(c.Remote) ? "Duo " : "");
        EXPECT_EQ(models, c.ID.mid(10) + u' ');
        EXPECT_EQ(c.Remote->GetFaderCount(), c.Faders) << c.ID.toStdString();
        EXPECT_EQ(c.Remote->GetSmartPadCount(), c.Pads) << c.ID.toStdString();
        EXPECT_EQ(c.Remote->GetSmartPadBankCount(), c.Banks) << c.ID.toStdString();
    }
    EXPECT_EQ(ModuleRegistrations(ClassOf<TRodecasterModule>()),
              (QStringList{"class TRodecasterProRemote", "class TRodecasterPro2Remote", "class TRodecasterDuoRemote",
                           "form TBaseRodecasterRemoteConfigForm"}));
}

TEST_F(RodecasterRemoteTest, TheFormEditsTheAssignmentsAndCorrectsTheTrackedStateAtOnce)
{
    const TRef<TRodecasterPro2Remote> remote = MakeRemote<TRodecasterPro2Remote>(1);
    TBaseRodecasterRemoteConfigForm form(nullptr, nullptr, &fInstance);
    form.Load(remote.Get());
    EXPECT_EQ(form.InputDeviceBox()->count(), 2);
    EXPECT_EQ(form.InputDeviceBox()->currentIndex(), 1);
    ASSERT_EQ(form.PlayerFaderBox()->count(), 7);
    EXPECT_EQ(form.PlayerFaderBox()->itemText(6), QStringLiteral("Fader 6"));
    EXPECT_EQ(form.PlayerFaderBox()->currentIndex(), 1);
    EXPECT_EQ(form.OptionsList()->item(0)->text(), QStringLiteral("Use PAUSE/STOP"));
    ASSERT_EQ(form.FaderStateList()->rowCount(), 6);
    EXPECT_EQ(form.FaderStateList()->item(0, 1)->checkState(), Qt::Checked);

    // Ticking corrects the remote at once, without a command.
    form.FaderStateList()->item(0, 1)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(remote->GetFaderState()[0].Mute);
    // The remote's own changes reach the list through its message.
    Inject(1, {176, 24, 1});
    EXPECT_TRUE(WaitFor([&] {
        QCoreApplication::processEvents();
        return form.FaderStateList()->item(0, 0)->checkState() == Qt::Checked;
    }));
    form.SaveAsDefaultButton()->click();
    form.PlayerTabs()->setCurrentIndex(1);
    EXPECT_EQ(form.OptionsList()->item(0)->checkState(), Qt::Unchecked);
    form.PlayerFaderBox()->setCurrentIndex(6);
    form.CartwallFaderBox()->setCurrentIndex(3);
    form.InputDeviceBox()->setCurrentIndex(0);
    form.Save(remote.Get());
    const TRodecasterProRemoteConfigData saved = remote->GetConfigData();
    EXPECT_EQ(saved.PlayerConfig.At(0, 1).Fader, 6);
    EXPECT_EQ(saved.CartwallConfig.Fader, 3);
    EXPECT_EQ(saved.DefaultFaderState[0], (TRodecasterFaderState{0, false, true}));
    EXPECT_EQ(remote->GetInputDevice(), 0);
    EXPECT_EQ(Commands(), (QStringList{"PLAYER 1-1 PFL ON", "PLAYER 1-2 PFL ON"}));
}

} // namespace

namespace {

TEST_F(RodecasterRemoteTest, AStoredDeviceBeyondTheListShowsNoSelection)
{
    const TRef<TRodecasterDuoRemote> remote = Make<TRodecasterDuoRemote>();
    remote->SetInputDevice(5);
    TBaseRodecasterRemoteConfigForm form(nullptr, nullptr, &fInstance);
    form.Load(remote.Get());
    EXPECT_EQ(form.InputDeviceBox()->itemText(0), QStringLiteral("RODECaster"));
    EXPECT_EQ(form.InputDeviceBox()->currentIndex(), -1);
    EXPECT_EQ(form.FaderStateList()->rowCount(), 4);
    form.Save(remote.Get());
    EXPECT_EQ(remote->GetInputDevice(), -1);
}

} // namespace
