/*
 * Runs TAirenceRemote against a fake device library: the tests fire switch and encoder callbacks
 * through it and read back the calls it recorded. Switch changes become commands, which the
 * fixture's recorder sees as MSG_EXECUTE, and lamp changes end as calls to the library. The fake
 * is one static object shared by the tests, so the fixtures reset it before use. Commands and lamp
 * messages pass through queues, so a check first waits for a marker, a number of results or a
 * state. Button mapping, stored keys, the form, scripts and a real player are covered too.
 */
#include "modules/Airence/AirenceRemote.h"

#include "Actions/ActionEnumerationTables.h"
#include "Classes/Config/ConfigStringList.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Foundation/Exceptions.h"
#include "Playout/RemotePlayoutTestBase.h"
#include "Remotes/Core/RemoteController.h"
#include "Remotes/RemoteTestSupport.h"
#include "Support/FakeLibraries/FakeLibrary.h"
#include "modules/Airence/AirenceEnumerationTables.h"
#include "modules/Airence/AirenceModule.h"
#include "modules/Airence/Bindings/AirenceBindings.h"
#include "Classes/Objects/Factory.h"
#include "Classes/Objects/FactoryConstructors.h"
#include "Remotes/FakeScript.h"
#include "scripting/KestrovaScript.h"
#include "modules/Airence/AirenceRemoteConfigForm.h"

using namespace AirenceTypes;

namespace {

// Created on first use and kept until the process ends. The remote loads the same path by itself,
// and both have to reach the same copy: FireSwitch needs the callbacks the remote registered, and
// FakeCalls the calls it made.
TFakeLibrary& FakeAirence()
{
    static TFakeLibrary library(KESTROVA_FAKE_AIRENCE);
    return library;
}

// Forgets the recorded calls and sets the code that airenceOpen returns from now on; 0 lets it
// succeed. Tests also call it in mid-test, so that FakeCalls shows only what follows.
void ResetFake(int iOpenResult = 0)
{
    FakeAirence().Function<void (*)(int)>("fake_airence_reset")(iOpenResult);
}

QStringList FakeCalls(const QString& iPrefix = {})
{
    return FakeAirence().Calls("fake_airence_calls", iPrefix);
}

// False means that no callback is registered, as after the remote was turned off.
bool FireSwitch(int iSwitch, bool iState)
{
    return FakeAirence().Function<int (*)(int, int)>("fake_airence_switch")(iSwitch, iState ? 1 : 0) != 0;
}

bool FireEncoder(int iDirection, int iValue)
{
    return FakeAirence().Function<int (*)(int, int)>("fake_airence_encoder")(iDirection, iValue) != 0;
}

class AirenceRemoteTest : public TRemoteTest
{
protected:
    AirenceRemoteTest()
    {
        RegisterActionEnumerationTables();
        RegisterAirenceEnumerationTables();
        ResetFake();
        // The controller is handed to the instance before any remote exists, and the recorder
        // observes it so that Executed can list what it ran.
        fController = MakeInstanceObject<TRemoteController>(&fInstance);
        fInstance.SetRemoteController(fController.Get());
        fController->AddObserver(fRecorder->Handle());
        TPlayoutConfig playout;
        // One playback control with two players gives the names PLAYER 1-1 and PLAYER 1-2 in the
        // commands. The 24 cart players exceed what the "A" buttons reach, so player 9 exists but
        // has no lamp.
        playout.PlaybackControlCount = 1;
        playout.PlayerCount[0] = 2;
        playout.CartPlayerCount = 24;
        fInstance.SetPlayoutConfig(playout);
    }
    ~AirenceRemoteTest() override
    {
        // The remote is turned off and released first, while the instance still has its
        // controller; only then is the controller taken away.
        if (fRemote)
            fRemote->SetActive(false);
        fRemote.Reset();
        fInstance.SetRemoteController(nullptr);
    }

    // Both players on USB 1; player 1-2 without options.
    static TAirenceRemoteConfigData Config()
    {
        // Indexes count from 0, names from 1: At(0, 1) is player 1-2, and SwitchCommands[28]
        // belongs to switch 29. The second index is 1 for pressed and 0 for released.
        TAirenceRemoteConfigData data;
        data.PlayerConfig.At(0, 0).USBChannel = 1;
        data.PlayerConfig.At(0, 1).USBChannel = 1;
        // Without options this player gets STOP instead of PAUSE/STOP and no PFL from the cue key,
        // which lets the switch table tell the two players apart.
        data.PlayerConfig.At(0, 1).Options = {};
        data.SwitchCommands[28][1] = QStringLiteral("CUE PRESSED");
        // Index 38 is switch 39, the encoder. A turn up uses the on command and a turn down the
        // off command, with $VALUE replaced by the number of steps.
        data.SwitchCommands[38][1] = QStringLiteral("PLAYER 1-1 VOLUME $VALUE");
        data.SwitchCommands[38][0] = QStringLiteral("PLAYER 1-1 VOLUME -$VALUE");
        // The marker that ends each step below.
        data.SwitchCommands[25][1] = QStringLiteral("MARK");
        return data;
    }

    void Start(const QString& iLibrary = QStringLiteral(KESTROVA_FAKE_AIRENCE))
    {
        fRemote = Make<TAirenceRemote>();
        fRemote->SetConfigData(Config());
        // The library is chosen before the turn-on, because turning on is what loads it. A failure
        // does not throw here; the tests look at GetActive.
        fRemote->SetLibrary(iLibrary);
        fRemote->SetActive(true);
    }

    // What the remote controller ran.
    QStringList Executed() const
    {
        QStringList result;
        for (const TMessageRec& message : fRecorder->MessagesOf(MSG_EXECUTE))
            result.append(message.Data.value(0).toString());
        return result;
    }

    // The commands a switch change gives: the non-stop key's marker, pressed
    // after it, closes the step (the remote's queue keeps the order).
    QStringList Step(int iSwitch, bool iState)
    {
        // Remembers how many commands ran before, so that only the new ones are returned. With 3
        // earlier commands, a release of cue adds PFL OFF and MARK; mid(3) gives these two, and
        // without the marker PFL OFF remains. A switch that does nothing is thus proven by the
        // marker's arrival, not by waiting for a timeout.
        const qsizetype before = Executed().size();
        EXPECT_TRUE(FireSwitch(iSwitch, iState));
        EXPECT_TRUE(FireSwitch(cAirenceSwitchNonStop, true));
        EXPECT_TRUE(WaitUntil([&] { return Executed().mid(before).contains(QStringLiteral("MARK")); }));
        QStringList added = Executed().mid(before);
        added.removeAll(QStringLiteral("MARK"));
        return added;
    }

    TRef<TRemoteController> fController;
    TRef<TAirenceRemote> fRemote;
};

TEST_F(AirenceRemoteTest, WithoutTheLibraryTheRemoteStaysOff)
{
    struct Row
    {
        QString Library;
        QString Error;
    };
    const Row rows[] = {
        {QStringLiteral("airence.dll"), QStringLiteral("Error loading airence.dll")},
        {QStringLiteral("/nonexistent/airence.so"), QStringLiteral("Error loading /nonexistent/airence.so")},
        // Another device's library: the first missing entry point refuses it whole.
        {QStringLiteral(KESTROVA_FAKE_OTHER_LIBRARY),
         QStringLiteral("Error loading %1: entry point \"airenceOpen\" not found").arg(KESTROVA_FAKE_OTHER_LIBRARY)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Library.toStdString());
        Start(row.Library);
        EXPECT_FALSE(fRemote->GetActive());
        EXPECT_FALSE(fRemote->IsOpen());
        const QStringList log = LogTexts();
        ASSERT_FALSE(log.isEmpty());
        // Only the end is compared, so whatever the log puts in front of the error does not
        // matter.
        EXPECT_TRUE(log.last().endsWith(row.Error)) << log.last().toStdString();
        EXPECT_FALSE(log.join(u'\n').contains(QStringLiteral("connected"), Qt::CaseInsensitive));
        // Scripts reach nothing through a library that is not there.
        EXPECT_THROW(fRemote->SetLED(1, acRed), EMessage);
        EXPECT_THROW(fRemote->SetLEDBlink(1, acRed, acGreen, absFast), EMessage);
        fRemote.Reset();
    }
    // None of the three failed attempts may have fallen back to the fake device library.
    EXPECT_TRUE(FakeCalls().isEmpty()) << FakeCalls().join(u'\n').toStdString();
}

TEST_F(AirenceRemoteTest, TurnOnAndOffCallTheLibraryInOrder)
{
    Start();
    ASSERT_TRUE(fRemote->GetActive()) << LogTexts().join(u'\n').toStdString();
    // The device is opened first; the read mode and both callbacks follow, and 255, which
    // addresses all lamps, switches them off last.
    EXPECT_EQ(FakeCalls(), (QStringList{"airenceOpen()", "airenceEnableLogging(0)", "airenceSetReadMode(1000)",
                                        "airenceSetControlSignalChangeCB()", "airenceSetEncoderChangeCB()",
                                        "airenceSetLed(255, 0)"}));
    fRemote->SetLED(3, acGreen);
    fRemote->SetLEDBlink(4, acRed, acYellow, absSlow);
    // Drops the calls made so far, so the list below holds nothing but the turn-off.
    ResetFake();
    fRemote->SetActive(false);
    // The lamps go dark while the device is still open, and both callbacks are removed before the
    // close, so none can arrive during or after it.
    EXPECT_EQ(FakeCalls(), (QStringList{"airenceSetLed(255, 0)", "airenceClearControlSignalChangeCB()",
                                        "airenceClearEncoderChangeCB()", "airenceClose()"}));
    EXPECT_THROW(fRemote->SetLED(1, acRed), EMessage);
    // No callback is left registered.
    EXPECT_FALSE(FireSwitch(1, true));
}

TEST_F(AirenceRemoteTest, ScriptLampCallsReachTheLibrary)
{
    Start();
    ResetFake();
    fRemote->SetLED(3, acGreen);
    fRemote->SetLEDBlink(4, acRed, acYellow, absSlow);
    // The enumerations reach the library as numbers: red is 1, green 2, yellow 3, and slow
    // blinking is 0.
    EXPECT_EQ(FakeCalls(), (QStringList{"airenceSetLed(3, 2)", "airenceSetLedBlink(4, 1, 3, 0)"}));
}

TEST_F(AirenceRemoteTest, AFailedOpenStopsTheTurnOnWithTheLibrarysCode)
{
    // The constructor has already reset the fake to success, so this call has to come after it and
    // before Start.
    ResetFake(7);
    Start();
    EXPECT_FALSE(fRemote->GetActive());
    EXPECT_TRUE(LogTexts().last().endsWith(QStringLiteral("airenceOpen: error 7"))) << LogTexts().last().toStdString();
    // After a failed open nothing else is called, not even airenceClose, since there is no open
    // device to close.
    EXPECT_EQ(FakeCalls(), QStringList{"airenceOpen()"});
}

TEST_F(AirenceRemoteTest, SwitchesDriveThePlayersAndTheCartwall)
{
    Start();
    ASSERT_TRUE(fRemote->GetActive()) << LogTexts().join(u'\n').toStdString();
    struct Row
    {
        int Switch;
        bool State;
        QStringList Expected;
    };
    // The rows run in order on one remote and build on each other: the second press of switch 27
    // gives nothing because the first one started the players, and its release further down stops
    // them. Moving a row changes what the later ones have to expect.
    const Row rows[] = {
        {27, true, {"PLAYER 1-1 START", "PLAYER 1-2 START"}},
        // Already started: nothing.
        {27, true, {}},
        // Cue: its own command, then PFL for the player with the option only.
        {29, true, {"CUE PRESSED", "PLAYER 1-1 PFL ON"}},
        {29, false, {"PLAYER 1-1 PFL OFF"}},
        {28, true, {}},
        {27, false, {"PLAYER 1-1 PAUSE/STOP", "PLAYER 1-2 STOP"}},
        // USB 2 has no players.
        {30, true, {}},
        // "A" buttons: switch 1 is cart player 1, switch 2 is none.
        {1, true, {"CARTWALL 1 CLICK"}},
        {1, false, {}},
        {2, true, {}},
        {17, true, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(QStringLiteral("switch %1 %2").arg(row.Switch).arg(row.State).toStdString());
        EXPECT_EQ(Step(row.Switch, row.State), row.Expected);
    }
    // The cartwall off: lamp buttons run no clicks.
    fRemote->SetCartwallEnabled(false);
    // Switch 1 was released again in the table, so this is a fresh press. It gives nothing because
    // the cartwall is off, not because it repeats an earlier state.
    EXPECT_EQ(Step(1, true), QStringList());
}

TEST_F(AirenceRemoteTest, TheEncoderFillsItsValueIntoSwitch39sCommands)
{
    Start();
    ASSERT_TRUE(FireEncoder(1, 5));
    ASSERT_TRUE(FireEncoder(-1, 3));
    ASSERT_TRUE(FireEncoder(0, 9));
    // The turn with direction 0 was fired last and may still be queued when two commands have
    // arrived. That is why the next lines also ask the mapping function directly, which has to
    // give an empty command.
    ASSERT_TRUE(WaitUntil([&] { return Commands().size() >= 2; }));
    EXPECT_EQ(Commands(), (QStringList{"PLAYER 1-1 VOLUME 5", "PLAYER 1-1 VOLUME -3"}));
    EXPECT_EQ(AirenceEncoderCommand(Config(), 0, 9), QString());
}

TEST_F(AirenceRemoteTest, CartPlayerStatesSetTheirLampsPerTheLEDTable)
{
    Start();
    ResetFake();
    // Posts the message straight to the remote's handle, as the cartwall would. The middle value
    // stays the same in all calls; the lamp follows from the player number and the last state.
    const auto deliver = [&](int iPlayer, TPlayerState iState) {
        fInstance.Dispatcher().PostMessage(fRemote->GetMessageHandle(),
                                           TMessageRec::Create(0, MSG_CARTWALLCONTROL_PLAYERSTATECHANGE,
                                                               {iPlayer, psLoaded, iState}, {}));
    };
    // "A" buttons: player 1 is lamp 1, player 9 has none.
    deliver(1, psPlaying);
    deliver(9, psPlaying);
    deliver(1, psError);
    deliver(1, psLoaded);
    deliver(2, psFlashEOF);
    deliver(1, psEmpty);
    // Six messages give five calls, since player 9 has no lamp. With "A" buttons, player 2 sits on
    // lamp 3, hence the 3 in the fourth call. An error blinks red at speed 2, the flashing end at
    // speed 1, and an empty player turns its lamp off.
    const QStringList expected{"airenceSetLed(1, 1)", "airenceSetLedBlink(1, 1, 0, 2)", "airenceSetLed(1, 2)",
                               "airenceSetLedBlink(3, 1, 0, 1)", "airenceSetLed(1, 0)"};
    ASSERT_TRUE(WaitUntil([&] { return FakeCalls().size() >= expected.size(); }));
    EXPECT_EQ(FakeCalls(), expected);
}

TEST(AirenceMappingTest, ButtonsAndLampsOfTheFourLayouts)
{
    struct Row
    {
        TAirenceCartwallButtons Layout;
        int Switch;
        int Player;
    };
    // "A" buttons are the odd switches up to 15, so switch 15 is player (15 + 1) / 2 = 8; "B"
    // buttons are the even ones up to 16, so 16 / 2 = 8. Vertically the odd switches count 1 to 8
    // and the even ones 9 to 16, so switch 2 is player 9; from 17 on the numbers are equal.
    // Horizontally they are equal up to 24. -1 means no player.
    const Row buttons[] = {
        {acbAButtons, 1, 1},   {acbAButtons, 15, 8},  {acbAButtons, 2, -1},  {acbAButtons, 17, -1},
        {acbBButtons, 2, 1},   {acbBButtons, 16, 8},  {acbBButtons, 1, -1},  {acbBButtons, 18, -1},
        {acbAandBButtonsVertical, 1, 1},   {acbAandBButtonsVertical, 2, 9},   {acbAandBButtonsVertical, 16, 16},
        {acbAandBButtonsVertical, 15, 8},  {acbAandBButtonsVertical, 17, 17}, {acbAandBButtonsVertical, 24, 24},
        {acbAandBButtonsHorizontal, 1, 1}, {acbAandBButtonsHorizontal, 2, 2}, {acbAandBButtonsHorizontal, 24, 24},
        {acbAandBButtonsHorizontal, 25, -1}, {acbAButtons, 0, -1},
    };
    for (const Row& row : buttons) {
        SCOPED_TRACE(QStringLiteral("layout %1 switch %2").arg(int(row.Layout)).arg(row.Switch).toStdString());
        EXPECT_EQ(AirenceCartwallPlayerOfSwitch(row.Layout, row.Switch), row.Player);
        // Every button's player lights that button again.
        if (row.Player > 0) {
            // Checks that the lamp mapping is the inverse of the button mapping. Rows without a
            // player have nothing to invert and are left out.
            EXPECT_EQ(AirenceLampOfCartwallPlayer(row.Layout, row.Player, 24), row.Switch);
        }
    }
    // Players that have no lamp: 9 is one too many for a single row of eight, 25 for all 24
    // buttons, and 0 is no player number. The Switch field is not used in these rows.
    const Row lamps[] = {
        {acbAButtons, -1, 9},  {acbBButtons, -1, 9},  {acbAandBButtonsVertical, -1, 25},
        {acbAandBButtonsHorizontal, -1, 25}, {acbAandBButtonsHorizontal, -1, 0},
    };
    for (const Row& row : lamps)
        EXPECT_EQ(AirenceLampOfCartwallPlayer(row.Layout, row.Player, 24), -1) << row.Player;
    // Players beyond the cartwall's count light nothing.
    EXPECT_EQ(AirenceLampOfCartwallPlayer(acbAandBButtonsHorizontal, 13, 12), -1);
}

TEST(AirenceConfigTest, SavingWritesOnlySetCommandsAndTheStoredLampStates)
{
    RegisterAirenceEnumerationTables();
    TPlayoutConfig playout;
    playout.PlaybackControlCount = 1;
    playout.PlayerCount[0] = 1;
    TAirenceRemoteConfigData data;
    data.PlayerConfig.At(0, 0).USBChannel = 3;
    data.PlayerConfig.At(0, 0).Options = {apoUsePause};
    // Index 4 is stored as Switch_5_On: the keys count switches from 1. The player keys do not, so
    // player (0, 0) becomes Player_0_0_USBChannel.
    data.SwitchCommands[4][1] = QStringLiteral("JINGLE");
    data.CartwallLEDConfig[psPlaying].Color = acYellow;
    const TRef<IConfigValues> config = data.GetConfig(playout);
    QStringList keys;
    // Takes the part before the first equals sign, so a value that contains one itself does no
    // harm.
    for (const QString& line : config->AsStrings()->ToStringArray())
        keys.append(line.section(u'=', 0, 0));
    EXPECT_TRUE(keys.contains(QStringLiteral("Switch_5_On")));
    EXPECT_FALSE(keys.contains(QStringLiteral("Switch_5_Off")));
    EXPECT_EQ(keys.filter(QStringLiteral("Switch_")).size(), 1);
    EXPECT_EQ(config->ReadString(QStringLiteral("CartwallPlayingColor"), {}), QStringLiteral("Yellow"));
    // The error state was not touched above, so its default blink speed is written as well, by
    // name. The loaded and EOF states get no keys at all.
    EXPECT_EQ(config->ReadString(QStringLiteral("CartwallErrorBlinkSpeed"), {}), QStringLiteral("Fast"));
    EXPECT_TRUE(keys.filter(QStringLiteral("CartwallLoaded")).isEmpty());
    EXPECT_TRUE(keys.filter(QStringLiteral("CartwallEOF")).isEmpty());
    EXPECT_EQ(config->ReadInteger(QStringLiteral("Player_0_0_USBChannel"), 0), 3);

    TAirenceRemoteConfigData read;
    read.SetConfig(config.Get(), playout);
    // Compares the whole structure, so whatever was not written has to come back as its default.
    EXPECT_EQ(read, data);
}

TEST(AirenceModuleTest, ProvidesTheRemoteAndItsForm)
{
    EXPECT_EQ(ModuleRegistrations(ClassOf<TAirenceModule>()),
              (QStringList{"class TAirenceRemote", "form TAirenceRemoteConfigForm"}));
}

// Fader start on USB 1 through the remote controller to a real player on the
// no-audio device.
class AirencePlayoutTest : public TRemotePlayoutTestBase
{
protected:
    void SetUp() override
    {
        // The base comes first, because it sets up the instance and the controller that the tests
        // here use.
        TRemotePlayoutTestBase::SetUp();
        RegisterAirenceEnumerationTables();
        ResetFake();
    }
    void ReleaseRemote() override { fRemote.Reset(); }

    TRef<TAirenceRemote> fRemote;
};

TEST_F(AirencePlayoutTest, FaderStartOnUSB1StartsARealPlayer)
{
    fRemote = MakeInstanceObject<TAirenceRemote>(&fInstance);
    TAirenceRemoteConfigData data;
    // Only the second player is tied to USB 1. The first one stays unassigned and has to remain
    // loaded while the fader is up.
    data.PlayerConfig.At(0, 1).USBChannel = 1;
    fRemote->SetConfigData(data);
    fRemote->SetLibrary(QStringLiteral(KESTROVA_FAKE_AIRENCE));
    // No SetActive is needed here: being added to the controller is what gets the remote opened,
    // and the wait below makes sure of it before a switch is fired.
    fController->Add(static_cast<IRemote*>(fRemote.Get()));
    ASSERT_TRUE(WaitUntil([&] { return fRemote->IsOpen(); }));
    TPlaybackControl& control = *fControl;
    Add(control, {Tone(QStringLiteral("Jingle"), 20.0), Tone(QStringLiteral("Morning News"), 20.0)});
    ASSERT_EQ(Held(control, 1), QStringLiteral("Morning News"));

    ASSERT_TRUE(FireSwitch(27, true));
    ASSERT_TRUE(WaitFor([&] { return control.Player(1)->GetSnapshot().State == psPlaying; }));
    // A quarter of the sample rate is a quarter of a second in frames, for example 12000 at 48000.
    // Reaching it shows that audio is really rendered, not only that the state says playing.
    const qint64 quarterSecond = qint64(fRate) / 4;
    EXPECT_TRUE(WaitFor([&] { return control.Player(1)->GetSnapshot().Rendered.Frame >= quarterSecond; }));
    EXPECT_EQ(control.Player(0)->GetSnapshot().State, psLoaded);

    ASSERT_TRUE(FireSwitch(27, false));
    ASSERT_TRUE(WaitFor([&] { return control.Player(1)->GetSnapshot().State != psPlaying; }));
    // The options were left at their defaults, so closing the fader pauses the player instead of
    // stopping it.
    EXPECT_EQ(control.Player(1)->GetSnapshot().State, psPaused);
}

} // namespace

namespace {

TEST_F(AirenceRemoteTest, TheFormEditsACopyOfTheSettings)
{
    fRemote = Make<TAirenceRemote>();
    fRemote->SetConfigData(Config());
    TAirenceRemoteConfigForm form(nullptr, nullptr, &fInstance);
    form.Load(fRemote.Get());
    // One row per switch, including the encoder as number 39. Rows count from 0, so row 28 shows
    // the command of switch 29.
    EXPECT_EQ(form.SwitchGrid()->rowCount(), 39);
    EXPECT_EQ(form.SwitchGrid()->Command(28, TAirenceRemoteConfigForm::cOnColumn), QStringLiteral("CUE PRESSED"));
    EXPECT_EQ(form.LibraryEdit()->text(), QStringLiteral("airence.dll"));
    EXPECT_EQ(form.ReadModeBox()->value(), 1000);
    EXPECT_EQ(form.ColorGrid()->rowCount(), 7);
    EXPECT_EQ(form.ColorGrid()->Row(4).Color, int(acRed));
    EXPECT_TRUE(form.ColorGrid()->Row(4).Blink);
    form.SwitchGrid()->SetCommand(0, TAirenceRemoteConfigForm::cOffColumn, QStringLiteral("RELEASED"));
    // Row 2 is the playing state, as the check of CartwallLEDConfig[psPlaying] after saving shows;
    // the first two values are the colour and whether it blinks.
    form.ColorGrid()->SetRow(2, {int(acYellow), false, 0, 1});
    form.CartwallButtonsBox()->setCurrentIndex(int(acbAandBButtonsVertical));
    form.LibraryEdit()->setText(QStringLiteral("/opt/airence/libairence.so"));
    form.Save(fRemote.Get());
    EXPECT_EQ(fRemote->GetConfigData().SwitchCommands[0][0], QStringLiteral("RELEASED"));
    EXPECT_EQ(fRemote->GetConfigData().CartwallLEDConfig[psPlaying].Color, acYellow);
    EXPECT_EQ(fRemote->GetCartwallButtons(), acbAandBButtonsVertical);
    EXPECT_EQ(fRemote->GetLibrary(), QStringLiteral("/opt/airence/libairence.so"));
}

} // namespace

namespace {

TEST_F(AirenceRemoteTest, ScriptsFindTheRemoteAndSetItsLamps)
{
    Start();
    // The list turns what it takes in to its own state (off).
    fController->Add(static_cast<IRemote*>(fRemote.Get()));
    fRemote->SetActive(true);
    ASSERT_TRUE(fRemote->IsOpen());
    const TRef<TAirenceScriptPlugin> plugin = MakeInstanceObject<TAirenceScriptPlugin>(&fInstance);
    const TRef<TFakeScript> fake = MakeRef<TFakeScript>();
    plugin->OnCreate(fake.Get());
    plugin->OnCompile(fake.Get());
    EXPECT_EQ(fake->Plugins, (QStringList{"AirenceTypes", "AirenceInterfaces"}));
    const TScriptRoutine find = fake->Functions.value(QStringLiteral("AirenceRemote"));
    ASSERT_TRUE(find);
    try {
        // The script function counts remotes from 0. The list holds just one, so 1 is past the end
        // and has to throw; reaching the next line means that it did not.
        find({1});
        ADD_FAILURE();
    } catch (const EMessage& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Unable to locate remote: No such item"));
    }
    EXPECT_EQ(ModuleRegistrations(ClassOf<TAirenceBindingsModule>()), QStringList{"class TAirenceScriptPlugin"});

    // The factory is a local object, so the instance must let go of it before the test returns.
    // The plugin is the only class registered, and the script gets AirenceRemote through it.
    TFactory factory(&fInstance, TFactoryConstructors{});
    fInstance.SetFactory(&factory);
    factory.RegisterClass(IScriptPlugin::InterfaceID(), TInstanceObject::CreateAdapter(ClassOf<TAirenceScriptPlugin>()),
                          0);
    ResetFake();
    QString output;
    QString error;
    {
        // The script lives in a block of its own, so that it is gone before the factory is taken
        // from the instance.
        TKestrovaScript script(&fInstance, nullptr);
        script.SetText(QStringLiteral("var r: IAirenceRemote;\n"
                                      "begin\n"
                                      "  r := AirenceRemote(0);\n"
                                      "  r.SetLED(AIRENCE_SW_LED_3, acGreen);\n"
                                      "  r.SetLEDBlink(AIRENCE_LED_ALL, acRed, acYellow, absFast);\n"
                                      "  WriteLn(AIRENCE_SW_USB2_CUE, ' ', AIRENCE_SW_ENCODER_TURN);\n"
                                      "end."));
        script.SetOutput([&](const QString& iText) { output += iText; });
        try {
            script.Compile();
            script.Execute();
        } catch (const Exception& e) {
            // The error is only stored here and checked further down. An assertion at this point
            // would leave the test with the instance still pointing to the local factory.
            error = e.Message();
        }
    }
    fInstance.SetFactory(nullptr);
    ASSERT_EQ(error.toStdString(), "");
    // The constants agree with the switch table: the cue of USB 1 is switch 29 and each USB
    // channel takes three switches, so the cue of USB 2 is 32. The encoder is 39.
    EXPECT_EQ(output.toStdString(), "32 39\n");
    EXPECT_EQ(FakeCalls(), (QStringList{"airenceSetLed(3, 2)", "airenceSetLedBlink(255, 1, 3, 2)"}));
}

} // namespace
