/*
 * Runs the Airlite and Webstation remotes against a fake airlite library and checks the traffic
 * both ways. Console events go in through FireEvent and come out as recorded MSG_EXECUTE commands;
 * playout messages and script calls go the other way and come out as text lines in FakeCalls. The
 * fake library is shared by the whole process, so ResetFake has to clear its calls and set its
 * answers before a test relies on them. Start configures and opens the remote, and has to run
 * before events are fired or messages delivered. The mapping, the stored keys and the form are
 * tested without a connection.
 */
#include "modules/Airlite/AirliteRemote.h"

#include "Actions/ActionEnumerationTables.h"
#include "Classes/Config/ConfigStringList.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Foundation/Exceptions.h"
#include "Remotes/Core/RemoteController.h"
#include "Remotes/RemoteTestSupport.h"
#include "Support/FakeLibraries/FakeLibrary.h"
#include "modules/Airlite/AirliteEnumerationTables.h"
#include "modules/Airlite/AirliteModule.h"
#include "modules/Airlite/AirliteRemoteConfigForm.h"
#include "modules/Airlite/Bindings/AirliteBindings.h"
#include "Classes/Objects/Factory.h"
#include "Classes/Objects/FactoryConstructors.h"
#include "Remotes/FakeScript.h"
#include "scripting/KestrovaScript.h"

#include <QRegularExpression>

#include <array>

using namespace AirliteTypes;

namespace {

TFakeLibrary& FakeAirlite()
{
    // Created on first use and kept until the process ends. Start gives the remote the same
    // library path, so that the remote's calls and the test's resets meet in one loaded library.
    static TFakeLibrary library(KESTROVA_FAKE_AIRLITE);
    return library;
}

// iOpenHandle is the handle the next airlite_open gives, 0 meaning no connection; iResult is what
// the remote functions return. The list of calls starts empty again, so a test can reset after
// Start to leave out the opening calls.
void ResetFake(quint32 iOpenHandle = 1, int iResult = 0)
{
    FakeAirlite().Function<void (*)(quint32, qint32)>("fake_airlite_reset")(iOpenHandle, iResult);
}

QStringList FakeCalls(const QString& iPrefix = {})
{
    return FakeAirlite().Calls("fake_airlite_calls", iPrefix);
}

bool FireEvent(int iId, const void* iData, int iSize)
{
    // The fixed 1 is the event's type, which the debug log shows as "type 1".
    return FakeAirlite().Function<int (*)(qint32, qint32, const void*, int)>("fake_airlite_event")(iId, 1, iData,
                                                                                                   iSize) != 0;
}

bool FireModules(int iId, std::array<qint32, 11> iStates)
{
    // A cue report has 11 states (44 bytes), the other module reports 8 (32 bytes). Callers may
    // give fewer values: the array fills up with zeros, so {0, 0, 0, 1} sets module 4 alone.
    return FireEvent(iId, iStates.data(), iId == cAirliteEventStateCue ? 11 * 4 : 8 * 4);
}

bool FireInteger(int iId, qint32 iValue)
{
    // Points at the parameter itself, so the data is valid only until this call returns.
    return FireEvent(iId, &iValue, 4);
}

bool FireButtons(quint16 iMask)
{
    // Bit 0 is button 1, so 0x0001 is 1A and 0x0100 is button 9, 1B.
    return FireEvent(cAirliteEventCtrlSwitch, &iMask, 2);
}

class AirliteRemoteTest : public TRemoteTest
{
protected:
    AirliteRemoteTest()
    {
        RegisterActionEnumerationTables();
        RegisterAirliteEnumerationTables();
        ResetFake();
        fController = MakeInstanceObject<TRemoteController>(&fInstance);
        fInstance.SetRemoteController(fController.Get());
        // Executed reads what this recorder has collected, so it is attached before a test creates
        // its remote.
        fController->AddObserver(fRecorder->Handle());
        // One playback control with three players matches the three entries in Config, and 16 cart
        // players fill two columns of eight buttons.
        TPlayoutConfig playout;
        playout.PlaybackControlCount = 1;
        playout.PlayerCount[0] = 3;
        playout.CartPlayerCount = 16;
        fInstance.SetPlayoutConfig(playout);
    }
    ~AirliteRemoteTest() override
    {
        // fRemote is null in tests that make their own remote or have released it. The remote is
        // turned off and released while the controller is still set in fInstance.
        if (fRemote)
            fRemote->SetActive(false);
        fRemote.Reset();
        fInstance.SetRemoteController(nullptr);
    }

    // Players 1-1 (default options, track state), 1-2 (no voice tracking:
    // "NOVT ") and 1-3 (disabled on a Line source) on USB 1; the cartwall on
    // USB 2; module 4's start and switch 1A's commands.
    static TAirliteRemoteConfigData Config()
    {
        TAirliteRemoteConfigData data;
        data.PlayerConfig.At(0, 0).USBChannel = 1;
        data.PlayerConfig.At(0, 0).Options.Include(apoTrackState);
        data.PlayerConfig.At(0, 1).USBChannel = 1;
        data.PlayerConfig.At(0, 1).Options = {apoDisableDuringVT, apoPFL};
        data.PlayerConfig.At(0, 2).USBChannel = 1;
        data.PlayerConfig.At(0, 2).Options = {apoDisableLine};
        data.ModuleCommands[3][mcStart][1] = QStringLiteral("MODULE 4 STARTED");
        data.SwitchCommands[alsButton1A][1] = QStringLiteral("1A DOWN");
        data.SwitchCommands[alsButton1A][0] = QStringLiteral("1A UP");
        data.SwitchCommands[alsNonStop][1] = QStringLiteral("NONSTOP ON");
        // Reserved for Step, which uses this command as its end marker.
        data.SwitchCommands[alsMicOn][1] = QStringLiteral("MARK");
        return data;
    }

    template <class T = TAirliteRemote>
    void Start()
    {
        auto remote = Make<T>();
        fRemote = TRef<TBaseAirliteRemote>(remote.Get());
        // All settings come before SetActive, which loads the library and opens the connection
        // with them.
        fRemote->SetConfigData(Config());
        fRemote->SetLibrary(QStringLiteral(KESTROVA_FAKE_AIRLITE));
        fRemote->SetCartwallUSBChannel(2);
        fRemote->SetActive(true);
    }

    QStringList Executed() const
    {
        // Gives every command since the test began; nothing is removed, so callers compare with an
        // earlier count.
        QStringList result;
        for (const TMessageRec& message : fRecorder->MessagesOf(MSG_EXECUTE))
            result.append(message.Data.value(0).toString());
        return result;
    }

    // What iFire gives, closed by the mic key's marker.
    template <class F>
    QStringList Step(F&& iFire)
    {
        // Commands arrive some time after the event is fired. The mic event is fired second, so
        // once its MARK is recorded, the commands of iFire's event are in too. This lets a test
        // prove that nothing ran without a fixed wait. MARK is then taken out of the result.
        const qsizetype before = Executed().size();
        EXPECT_TRUE(iFire());
        EXPECT_TRUE(FireInteger(cAirliteEventMicOn, 1));
        EXPECT_TRUE(WaitUntil([&] { return Executed().mid(before).contains(QStringLiteral("MARK")); }));
        QStringList added = Executed().mid(before);
        added.removeAll(QStringLiteral("MARK"));
        return added;
    }

    void Deliver(TMessageType iType, TVariantArray iData)
    {
        // Only posts the message, so a test has to wait before it looks at the library's calls.
        fInstance.Dispatcher().PostMessage(fRemote->GetMessageHandle(), TMessageRec::Create(0, iType, std::move(iData), {}));
    }

    TRef<TRemoteController> fController;
    TRef<TBaseAirliteRemote> fRemote;
};

TEST_F(AirliteRemoteTest, TurnOnOpensWithHostAndBothPortsAndRequestsInOrder)
{
    Start();
    ASSERT_TRUE(fRemote->GetActive()) << LogTexts().join(u'\n').toStdString();
    EXPECT_EQ(FakeCalls(), (QStringList{"airlite_open(127.0.0.1, 19550, 19551)", "airlite_register_callback(1)",
                                        "airlite_request(1, 100)", "airlite_ctrl_led(1, 255, 0)",
                                        "airlite_request(1, 106)", "airlite_request(1, 98)", "airlite_request(1, 96)",
                                        "airlite_request(1, 97)", "airlite_request(1, 111)"}));
    ResetFake();
    // The console gets its last messages while the handle is still open, and the callback is
    // unregistered before the close. USB 1 is module 4 on this model, hence index 3 in the track
    // state.
    fRemote->SetActive(false);
    // Player 1-1 sends track states: it is told it stopped.
    EXPECT_EQ(FakeCalls(), (QStringList{"airlite_track_state(1, 3, 0)", "airlite_ctrl_led(1, 255, 0)",
                                        "airlite_unregister_callback(1)", "airlite_close(1)"}));
    EXPECT_FALSE(fRemote->IsOpen());
}

TEST_F(AirliteRemoteTest, WebstationUsesItsOwnPorts)
{
    Start<TWebstationRemote>();
    // Stops the test here if nothing was called, as first() must not be used on an empty list.
    ASSERT_FALSE(FakeCalls().isEmpty());
    EXPECT_EQ(FakeCalls().first(), QStringLiteral("airlite_open(127.0.0.1, 18152, 18153)"));
    EXPECT_EQ(fRemote->GetModelConfig(), WebstationModel());
}

TEST_F(AirliteRemoteTest, AZeroHandleOrAMissingLibraryLeavesTheRemoteOff)
{
    // A handle of 0 makes the open fail although the library itself loads.
    ResetFake(0);
    Start();
    EXPECT_FALSE(fRemote->GetActive());
    EXPECT_TRUE(LogTexts().last().endsWith(QStringLiteral("airlite_open: no connection to 127.0.0.1")))
        << LogTexts().last().toStdString();
    // After a failed open nothing else may be called: no callback, no request and no close.
    EXPECT_EQ(FakeCalls(), QStringList{"airlite_open(127.0.0.1, 19550, 19551)"});
    // Without a connection the script functions throw instead of returning a result.
    EXPECT_THROW(fRemote->RemoteOn(almModule1, alaActivate), EMessage);
    EXPECT_THROW(fRemote->SetLED(1, alcRed), EMessage);
    fRemote->SetActive(false);
    fRemote.Reset();

    ResetFake();
    // SetLibrary is not called here, so the default airlite.dll is looked for and isn't found. The
    // fake is ready to accept a connection, so only the load can fail.
    auto remote = Make<TAirliteRemote>();
    remote->SetActive(true);
    EXPECT_FALSE(remote->GetActive());
    EXPECT_TRUE(LogTexts().last().endsWith(QStringLiteral("Error loading airlite.dll")));
    // Covers the log of both halves; "no connection to" doesn't contain "connected", so the first
    // error doesn't match.
    EXPECT_FALSE(LogTexts().join(u'\n').contains(QStringLiteral("connected"), Qt::CaseInsensitive));
    EXPECT_THROW(remote->RemoteCueReset(), EMessage);
    EXPECT_TRUE(FakeCalls().isEmpty());
}

TEST_F(AirliteRemoteTest, ModuleReportsDriveTheUSBPlayersAfterTheFirstOne)
{
    Start();
    ASSERT_TRUE(fRemote->GetActive());
    // Module 4 (USB 1) is on its USB source; modules 4 and 5 are already
    // started in the first report, which only records.
    ASSERT_TRUE(FireModules(cAirliteEventSourceSelect, {0, 0, 0, 1}));
    EXPECT_EQ(Step([] { return FireModules(cAirliteEventStateModule, {0, 0, 0, 1, 1}); }), QStringList());
    // Only module 4 goes from 1 to 0; module 5 stays at 1, so the cartwall gets nothing. Player
    // 1-1 has the default options plus track state and gets PAUSE/STOP, while the others, with
    // their options replaced, get STOP.
    EXPECT_EQ(Step([] { return FireModules(cAirliteEventStateModule, {0, 0, 0, 0, 1}); }),
              (QStringList{"PLAYER 1-1 PAUSE/STOP", "NOVT PLAYER 1-2 STOP", "PLAYER 1-3 STOP"}));
    // The module's own command comes before those of the players. The stop above had none, as
    // Config sets only the start.
    EXPECT_EQ(Step([] { return FireModules(cAirliteEventStateModule, {0, 0, 0, 1, 1}); }),
              (QStringList{"MODULE 4 STARTED", "PLAYER 1-1 START", "NOVT PLAYER 1-2 START", "PLAYER 1-3 START"}));
    // Module 4 set to Line: player 1-3 is left alone.
    ASSERT_TRUE(FireModules(cAirliteEventSourceSelect, {0, 0, 0, 0}));
    EXPECT_EQ(Step([] { return FireModules(cAirliteEventStateModule, {0, 0, 0, 0, 1}); }),
              (QStringList{"PLAYER 1-1 PAUSE/STOP", "NOVT PLAYER 1-2 STOP"}));
    // Module 5 is USB 2, the cartwall's.
    EXPECT_EQ(Step([] { return FireModules(cAirliteEventStateModule, {0, 0, 0, 0, 0}); }),
              QStringList{"CARTWALL MODE OFF AIR IF ON AIR"});
    // Cue: the first cue report records; then PFL for the players with the option.
    EXPECT_EQ(Step([] { return FireModules(cAirliteEventStateCue, {}); }), QStringList());
    // Player 1-3 is missing because its only option is apoDisableLine.
    EXPECT_EQ(Step([] { return FireModules(cAirliteEventStateCue, {0, 0, 0, 1, 1}); }),
              (QStringList{"PLAYER 1-1 PFL ON", "NOVT PLAYER 1-2 PFL ON", "CARTWALL MODE PFL IF OFF AIR"}));
    // After a new turn-on the states are unknown again.
    fRemote->SetActive(false);
    fRemote->SetActive(true);
    // The last module report before the turn-off had module 4 at 0. If that state were kept, this
    // 1 would count as a start and run the commands.
    EXPECT_EQ(Step([] { return FireModules(cAirliteEventStateModule, {0, 0, 0, 1}); }), QStringList());
}

TEST_F(AirliteRemoteTest, ButtonsAndKeysRunTheirCommands)
{
    Start<TWebstationRemote>();
    // In this layout the players run across the rows: 1A is 1, 1B is 2, 2A is 3 and so on.
    fRemote->SetCartwallButtons(acbAandBButtonsHorizontal);
    // 1A pressed: cart player 1, then its own command; released: only that.
    EXPECT_EQ(Step([] { return FireButtons(0x0001); }), (QStringList{"CARTWALL 1 CLICK", "1A DOWN"}));
    EXPECT_EQ(Step([] { return FireButtons(0x0000); }), QStringList{"1A UP"});
    // Button 9 (1B) is cart player 2.
    EXPECT_EQ(Step([] { return FireButtons(0x0100); }), QStringList{"CARTWALL 2 CLICK"});
    // Webstation has six rows: button 7 (7A) is none.
    EXPECT_EQ(Step([] { return FireButtons(0x0140); }), QStringList());
    EXPECT_EQ(Step([] { return FireInteger(cAirliteEventNonStop, 1); }), QStringList{"NONSTOP ON"});
    // No command is set for non-stop off, so the event runs nothing.
    EXPECT_EQ(Step([] { return FireInteger(cAirliteEventNonStop, 0); }), QStringList());
}

TEST_F(AirliteRemoteTest, PlayoutStatesGoToTheConsole)
{
    Start<TWebstationRemote>();
    fRemote->SetCartwallButtons(acbAandBButtonsHorizontal);
    ResetFake();
    // A null item fills the item's place in the state messages.
    const QVariant noItem = QVariant::fromValue(TRef<IInterface>());
    // Webstation USB 1 is module 3 (index 2).
    Deliver(MSG_PLAYERCONTROL_STATECHANGE, {0, 0, 0, int(psLoaded), int(psPlaying), noItem, false});
    Deliver(MSG_PLAYERCONTROL_EOFWARNING, {0, 0, 0});
    Deliver(MSG_PLAYERCONTROL_STATECHANGE, {0, 0, 0, int(psPlaying), int(psFading), noItem, true});
    Deliver(MSG_PLAYERCONTROL_STATECHANGE, {0, 0, 0, int(psFading), int(psStopped), noItem, true});
    // Player 1-2 has no track state, but automatic PFL.
    Deliver(MSG_PLAYERCONTROL_STATECHANGE, {0, 0, 1, int(psLoaded), int(psPlaying), noItem, false});
    // PFL on and off become cue 1 and 0 for player 1-2. The same message for player 1-3 below
    // gives no call, as it lacks apoPFL.
    Deliver(MSG_PLAYERCONTROL_PFLON, {0, 0, 1});
    Deliver(MSG_PLAYERCONTROL_PFLOFF, {0, 0, 1});
    Deliver(MSG_PLAYERCONTROL_PFLON, {0, 0, 2});
    // Cart player 12 is lamp 14 (index 13); 13 has none on six rows.
    Deliver(MSG_CARTWALLCONTROL_PLAYERSTATECHANGE, {12, int(psLoaded), int(psPlaying)});
    Deliver(MSG_CARTWALLCONTROL_PLAYERSTATECHANGE, {13, int(psLoaded), int(psPlaying)});
    Deliver(MSG_CARTWALLCONTROL_PLAYERSTATECHANGE, {12, int(psPlaying), int(psError)});
    // Playing sends 1, the end warning 2, fading with the last field true 2 again, and stopped 0.
    // A playing cart player lights its lamp steadily, and an error makes it blink. Player 1-2's
    // start and cart player 13 leave no line.
    const QStringList expected{"airlite_track_state(1, 2, 1)", "airlite_track_state(1, 2, 2)",
                               "airlite_track_state(1, 2, 2)", "airlite_track_state(1, 2, 0)",
                               "airlite_remote_cue(1, 2, 1)",  "airlite_remote_cue(1, 2, 0)",
                               "airlite_ctrl_led(1, 13, 1)",   "airlite_ctrl_led_blink(1, 13, 1, 0, 2)"};
    // Waits for the number of calls only, so that a wrong call still reaches the full comparison
    // below.
    ASSERT_TRUE(WaitUntil([&] { return FakeCalls().size() >= expected.size(); })) << FakeCalls().join(u'\n').toStdString();
    EXPECT_EQ(FakeCalls(), expected);
}

TEST_F(AirliteRemoteTest, ScriptCallsReachTheLibraryWithTheirResults)
{
    Start();
    // 42 is an arbitrary result that has to come back unchanged from each remote function.
    ResetFake(1, 42);
    EXPECT_EQ(fRemote->RemoteOn(almModule3, alaToggle), 42);
    EXPECT_EQ(fRemote->RemoteVT(almModuleAll, alaActivate), 42);
    EXPECT_EQ(fRemote->RemoteCue(actAll, alaDeactivate), 42);
    EXPECT_EQ(fRemote->RemoteCue(actAir, alaActivate), 42);
    EXPECT_EQ(fRemote->RemoteNonStop(alaToggle), 42);
    EXPECT_EQ(fRemote->RemoteCueReset(), 42);
    // Lamps count from 1 here and from 0 in the library, so 16 arrives as 15; green arrives as 2.
    fRemote->SetLED(16, alcGreen);
    EXPECT_EQ(FakeCalls(), (QStringList{"airlite_remote_on(1, 2, 2)", "airlite_remote_vt(1, 255, 1)",
                                        "airlite_remote_cue(1, 255, 0)", "airlite_remote_cue(1, 10, 1)",
                                        "airlite_remote_non_stop(1, 2)", "airlite_remote_cue_reset(1)",
                                        "airlite_ctrl_led(1, 15, 2)"}));
}

TEST(AirliteMappingTest, ButtonsAndLampsOfTheLayouts)
{
    struct Row
    {
        TAirliteCartwallButtons Layout;
        int Rows;
        int Button;
        // -1 stands for a button without a cart player.
        int Player;
    };
    // Buttons 1 to 8 are column A and 9 to 16 column B, whatever the number of rows. With six rows
    // the vertical layout gives 9 (1B) player 6 + 1 = 7, and the horizontal one gives 14 (6B)
    // player 2 * 6 = 12. Button 7 (7A) is then outside the rows and has none.
    const Row rows[] = {
        {acbAButtons, 8, 1, 1},   {acbAButtons, 8, 9, -1},  {acbBButtons, 8, 9, 1},   {acbBButtons, 8, 3, -1},
        {acbAandBButtonsVertical, 8, 9, 9},   {acbAandBButtonsVertical, 6, 9, 7},
        {acbAandBButtonsVertical, 6, 7, -1},  {acbAandBButtonsHorizontal, 6, 9, 2},
        {acbAandBButtonsHorizontal, 6, 1, 1}, {acbAandBButtonsHorizontal, 6, 14, 12},
        {acbAandBButtonsHorizontal, 8, 16, 16},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(QStringLiteral("layout %1 rows %2 button %3").arg(int(row.Layout)).arg(row.Rows).arg(row.Button).toStdString());
        EXPECT_EQ(AirliteCartwallPlayerOfButton(row.Layout, row.Button, row.Rows), row.Player);
        // Where there is a player, the lamp has to lead back to the same button; -1 can't be
        // looked up.
        if (row.Player > 0) {
            EXPECT_EQ(AirliteLampOfCartwallPlayer(row.Layout, row.Player, row.Rows), row.Button);
        }
    }
    // Player 13 would need a seventh row.
    EXPECT_EQ(AirliteLampOfCartwallPlayer(acbAandBButtonsHorizontal, 13, 6), -1);
    EXPECT_EQ(AirliteLampOfCartwallPlayer(acbAandBButtonsHorizontal, 12, 6), 14);
}

TEST(AirliteConfigTest, KeysFollowTheModel)
{
    RegisterAirliteEnumerationTables();
    TPlayoutConfig playout;
    playout.PlaybackControlCount = 1;
    playout.PlayerCount[0] = 1;
    TAirliteRemoteConfigData data;
    data.PlayerConfig.At(0, 0).USBChannel = 2;
    data.PlayerConfig.At(0, 0).Options = {apoTrackState, apoDisableLine};
    data.SwitchCommands[alsSilenceDetection][1] = QStringLiteral("SILENCE");
    data.ModuleCommands[5][mcVT][0] = QStringLiteral("VT OFF 6");
    data.ModuleCommands[7][mcCue][1] = QStringLiteral("CUE 8");
    // The module count limits which module keys are written: with six, the command of module 8 is
    // left out.
    const TRef<IConfigValues> webstation = data.GetConfig(playout, WebstationModel().ModuleCount);
    EXPECT_EQ(webstation->ReadString(QStringLiteral("Switch_SilenceDetection_On"), {}), QStringLiteral("SILENCE"));
    EXPECT_EQ(webstation->ReadString(QStringLiteral("Module_6_VT_Off"), {}), QStringLiteral("VT OFF 6"));
    // The Webstation has six modules.
    EXPECT_EQ(webstation->ReadString(QStringLiteral("Module_8_Cue_On"), QStringLiteral("none")), QStringLiteral("none"));
    EXPECT_TRUE(webstation->ReadOnOff(QStringLiteral("Player_0_0_DisableLine"), false));
    // The default is the opposite of the expected value, here and in the line above, so a missing
    // key would fail the test.
    EXPECT_FALSE(webstation->ReadOnOff(QStringLiteral("Player_0_0_PFL"), true));
    const TRef<IConfigValues> airlite = data.GetConfig(playout, AirliteModel().ModuleCount);
    TAirliteRemoteConfigData read;
    // Reads with the same eight modules it was written with, so that "CUE 8" comes back as well.
    read.SetConfig(airlite.Get(), playout, AirliteModel().ModuleCount);
    EXPECT_EQ(read, data);
}

TEST(AirliteModuleTest, ProvidesBothModels)
{
    const QStringList registrations = ModuleRegistrations(ClassOf<TAirliteModule>());
    EXPECT_TRUE(registrations.contains(QStringLiteral("class TAirliteRemote")));
    EXPECT_TRUE(registrations.contains(QStringLiteral("class TWebstationRemote")));
}

} // namespace

namespace {

TEST_F(AirliteRemoteTest, TheFormFollowsTheModel)
{
    // This remote is never turned on, so the form needs no library.
    auto remote = Make<TWebstationRemote>();
    TAirliteRemoteConfigData data = Config();
    data.ModuleCommands[4][mcFader][0] = QStringLiteral("FADER 5 DOWN");
    remote->SetConfigData(data);
    TAirliteRemoteConfigForm form(nullptr, nullptr, &fInstance);
    form.Load(remote.Get());
    QStringList channels;
    for (int index = 0; index < form.USBChannelBox()->count(); ++index)
        channels.append(form.USBChannelBox()->itemText(index));
    // The first entry is "none", so an entry's index is its USB channel number; index 3, chosen
    // below, is saved as channel 3.
    EXPECT_EQ(channels, (QStringList{"none", "Module 3 (USB 1)", "Module 4 (USB 2)", "Module 5 (USB 3)"}));
    EXPECT_TRUE(form.SwitchGrid()->isRowHidden(alsButton7A));
    EXPECT_TRUE(form.SwitchGrid()->isRowHidden(alsButton8B));
    EXPECT_FALSE(form.SwitchGrid()->isRowHidden(alsMicOn));
    // The grid puts all modules into one list: row = module index * commands per module + command.
    // Index 6 starts module 7, which the Webstation doesn't have; index 5 is module 6, its last.
    EXPECT_TRUE(form.ModuleGrid()->isRowHidden(6 * cAirliteModuleCommandCount));
    EXPECT_FALSE(form.ModuleGrid()->isRowHidden(5 * cAirliteModuleCommandCount + mcVT));
    EXPECT_EQ(form.ModuleGrid()->Command(4 * cAirliteModuleCommandCount + mcFader, TAirliteRemoteConfigForm::cOffColumn),
              QStringLiteral("FADER 5 DOWN"));
    // The send port is the second port passed to airlite_open.
    EXPECT_EQ(form.SendPortEdit()->text(), QStringLiteral("18153"));
    form.ReceivePortEdit()->setText(QStringLiteral("20000"));
    form.CartwallUSBChannelBox()->setCurrentIndex(3);
    form.SwitchGrid()->SetCommand(alsSilenceDetection, TAirliteRemoteConfigForm::cOnColumn, QStringLiteral("SILENT"));
    form.Save(remote.Get());
    EXPECT_EQ(remote->GetReceivePort(), 20000);
    EXPECT_EQ(remote->GetCartwallUSBChannel(), 3);
    EXPECT_EQ(remote->GetConfigData().SwitchCommands[alsSilenceDetection][1], QStringLiteral("SILENT"));
    // Wasn't touched in the form, so Save must not lose it.
    EXPECT_EQ(remote->GetConfigData().ModuleCommands[4][mcFader][0], QStringLiteral("FADER 5 DOWN"));
}

} // namespace

namespace {

TEST_F(AirliteRemoteTest, ScriptsReachTheConsolesRemoteFunctions)
{
    Start();
    // As the only remote in the controller it has index 0, which the script passes to
    // AirliteRemote.
    fController->Add(static_cast<IRemote*>(fRemote.Get()));
    fRemote->SetActive(true);
    ASSERT_TRUE(fRemote->IsOpen());
    const TRef<TAirliteScriptPlugin> plugin = MakeInstanceObject<TAirliteScriptPlugin>(&fInstance);
    const TRef<TFakeScript> fake = MakeRef<TFakeScript>();
    // The plugin is first run by hand against a fake script, which records the names and headers
    // it registers.
    plugin->OnCreate(fake.Get());
    plugin->OnCompile(fake.Get());
    EXPECT_EQ(fake->Plugins, (QStringList{"AirliteTypes", "AirliteInterfaces"}));
    EXPECT_EQ(fake->Headers, QStringList{"function AirliteRemote(iIndex: integer): IAirliteRemote;"});
    EXPECT_EQ(ModuleRegistrations(ClassOf<TAirliteBindingsModule>()), QStringList{"class TAirliteScriptPlugin"});
    // Clears the opening calls and makes the remote functions return 7, the number the script
    // prints.
    ResetFake(1, 7);

    TFactory factory(&fInstance, TFactoryConstructors{});
    // fInstance now points to a local object. Until the pointer is cleared again below, nothing
    // may leave the test early; that is why script errors are caught and checked only afterwards.
    // The inner block also ends the script before the factory is detached.
    fInstance.SetFactory(&factory);
    factory.RegisterClass(IScriptPlugin::InterfaceID(), TInstanceObject::CreateAdapter(ClassOf<TAirliteScriptPlugin>()), 0);
    QString output;
    QString error;
    {
        TKestrovaScript script(&fInstance, nullptr);
        script.SetText(QStringLiteral("var r: IAirliteRemote;\n"
                                      "begin\n"
                                      "  r := AirliteRemote(0);\n"
                                      "  WriteLn(r.RemoteOn(almModule2, alaActivate), ' ', r.RemoteCue(actAux, alaToggle));\n"
                                      "  r.SetLEDBlink(2, alcRed, alcGreen, albsSlow);\n"
                                      "end."));
        script.SetOutput([&](const QString& iText) { output += iText; });
        try {
            script.Compile();
            script.Execute();
        } catch (const Exception& e) {
            error = e.Message();
        }
    }
    fInstance.SetFactory(nullptr);
    ASSERT_EQ(error.toStdString(), "");
    EXPECT_EQ(output.toStdString(), "7 7\n");
    // Names arrive as the library's numbers: almModule2 as 1, actAux as 8, toggle as 2. The blink
    // call has lamp 2 as index 1, then red 1, green 2 and slow 0.
    EXPECT_EQ(FakeCalls(), (QStringList{"airlite_remote_on(1, 1, 1)", "airlite_remote_cue(1, 8, 2)",
                                        "airlite_ctrl_led_blink(1, 1, 1, 2, 0)"}));
}

} // namespace

namespace {

TEST_F(AirliteRemoteTest, TheDebugModeLogsEveryCallback)
{
    Start();
    EXPECT_EQ(Step([] { return FireInteger(cAirliteEventNonStop, 1); }), QStringList{"NONSTOP ON"});
    // The event before this ran its command but wasn't logged, as debug mode is still off.
    EXPECT_TRUE(LogTexts().filter(QStringLiteral("Airlite callback")).isEmpty());
    fInstance.SetOptions({goDebugMode});
    Step([] { return FireInteger(cAirliteEventSilenceDetection, 1); });
    const QStringList log = LogTexts();
    // The pointer differs from run to run, so only its form of eight hex digits is checked. Step's
    // mic event is logged too, so the line is searched for by its id 105 and not taken from the
    // end.
    const qsizetype first = log.indexOf(QRegularExpression(QStringLiteral("^Airlite callback, id 105, type 1, data ptr [0-9a-f]{8}$")));
    ASSERT_GE(first, 0) << log.join(u'\n').toStdString();
    // The decoded value has to follow directly, so there must be a next line before it is read.
    ASSERT_LT(first + 1, log.size());
    EXPECT_EQ(log.at(first + 1), QStringLiteral("MSG_AIRLITE_CB_SILENCE_DETECTION 1"));
}

} // namespace
