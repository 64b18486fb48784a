/*
 * Drives the Auron remote against an Ember+ provider that serves a console tree from a JSON file,
 * and checks both directions: a value set at the provider must come out as playout commands, and a
 * cart player's state must come back as lamp writes. A test with a provider builds it first, since
 * the remote needs its port, and is skipped when the provider is not available. It then waits
 * until the tree is read, because a first reading runs no commands. The AuronConfigTest and
 * AuronModuleTest cases need no connection, while AuronPlayoutTest puts a real playback control
 * behind the remote.
 */
#include "modules/Auron/AuronRemote.h"

#include "Actions/ActionEnumerationTables.h"
#include "Classes/Config/ConfigStringList.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Playout/RemotePlayoutTestBase.h"
#include "Remotes/Core/RemoteController.h"
#include "Remotes/RemoteTestSupport.h"
#include "Support/EmberPlusPeerProvider.h"
#include "lib/emberplus/EmberTestSupport.h"
#include "modules/Auron/AuronEnumerationTables.h"
#include "modules/Auron/AuronModule.h"

#include <QDeadlineTimer>
#include <QThread>

using namespace AuronTypes;

namespace {

QString AuronTree()
{
    return QStringLiteral(KESTROVA_TEST_DATA_DIR) + QStringLiteral("/emberplus/auron-tree.json");
}

// Polls every 10 ms and tests the condition before the deadline, so a condition that already holds
// returns true at once. The calling thread sleeps in between and runs no event loop here, so the
// condition must come true through work on other threads.
bool WaitUntil(const std::function<bool()>& iDone, int iTimeoutMs = 10000)
{
    QDeadlineTimer deadline(iTimeoutMs);
    while (!iDone()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(10);
    }
    return true;
}

// The remote has read the last element of the console's tree it reads.
bool TreeRead(TAuronRemote& iRemote)
{
    return WaitUntil([&] {
        // No consumer yet counts as not read, and the poll goes on.
        const auto consumer = iRemote.Consumer();
        if (!consumer)
            return false;
        // The lock object lives for one check and is gone while WaitUntil sleeps, so the wait does
        // not hold it throughout.
        TEmberPlusTreeLock tree(*consumer);
        return tree->TryFindElementByIdentifierPath("auron/amu/studio/control/b_4/state") != nullptr &&
               tree->TryFindElementByIdentifierPath("auron/amu/control/b_8/color_off") != nullptr &&
               tree->TryFindElementByIdentifierPath("auron/modules/module_41/control/sw_4/state") != nullptr;
    });
}

class AuronRemoteTest : public TRemoteTest
{
protected:
    // One playback control with two players matches the entries At(0, 0) and At(0, 1) that
    // Config() fills. The recorder is attached before a remote exists, so it sees commands from
    // the very start of a connection.
    AuronRemoteTest()
    {
        RegisterActionEnumerationTables();
        RegisterAuronEnumerationTables();
        fController = MakeInstanceObject<TRemoteController>(&fInstance);
        fInstance.SetRemoteController(fController.Get());
        fController->AddObserver(fRecorder->Handle());
        TPlayoutConfig playout;
        playout.PlaybackControlCount = 1;
        playout.PlayerCount[0] = 2;
        fInstance.SetPlayoutConfig(playout);
    }
    ~AuronRemoteTest() override
    {
        // A skipped test ends before Start(), so the remote can be null here. The provider is a
        // local of the test body and is already destroyed by now; the remote is switched off and
        // released before the instance loses its controller.
        if (fRemote)
            fRemote->SetActive(false);
        fRemote.Reset();
        fInstance.SetRemoteController(nullptr);
    }

    // Player 1-1 on module 3, player 1-2 on module 4 without options, the
    // cartwall on module 1 with the A and B buttons left to right.
    static TAuronRemoteConfigData Config()
    {
        // Module and button indexes count from 0, and each command pair is {off, on}: [2][0] is
        // sw_1 of module_3, where state true runs MIC ON. [39][3] is sw_4 of module_40, so the
        // module_41 row of the change test must not run LAST MODULE.
        TAuronRemoteConfigData data;
        data.PlayerConfig.At(0, 0).Channel = 3;
        data.PlayerConfig.At(0, 1).Channel = 4;
        data.PlayerConfig.At(0, 1).Options = {};
        data.CartwallChannel = 1;
        data.CartwallButtons = acbAandBButtonsHorizontal;
        data.ChannelButtonCommands[2][0] = {"MIC OFF", "MIC ON"};
        data.ChannelButtonCommands[39][3] = {"", "LAST MODULE"};
        data.ControlButtonCommands[abcB][1] = {"B2 UP", "B2 DOWN"};
        data.CRMButtonCommands[abcA][3] = {"", "CRM MST"};
        data.StudioButtonCommands[abcB][3] = {"TB MON OFF", "TB MON ON"};
        return data;
    }

    // Returns void because ASSERT_TRUE leaves the function it stands in with a plain return.
    // Mapping, host and port are set before SetActive(true), which starts the connection, and the
    // wait for the tree makes a value set afterwards count as a change.
    void Start(TEmberPlusPeerProvider& iProvider)
    {
        fRemote = Make<TAuronRemote>();
        fRemote->SetConfigData(Config());
        fRemote->SetHost("127.0.0.1");
        fRemote->SetPort(iProvider.Port());
        fRemote->SetActive(true);
        ASSERT_TRUE(iProvider.WaitFor("connected"));
        ASSERT_TRUE(TreeRead(*fRemote));
    }

    // The cartwall modes the remote had the router run.
    QStringList Modes() const
    {
        // Mode switches are picked out of the MSG_EXECUTE messages, in recorded order, by the
        // command text in the first data item. They are compared separately from what Commands()
        // returns.
        QStringList result;
        for (const TMessageRec& message : fRecorder->MessagesOf(MSG_EXECUTE))
            if (message.Data.value(0).toString().startsWith("CARTWALL MODE"))
                result.append(message.Data.value(0).toString());
        return result;
    }

    TRef<TRemoteController> fController;
    TRef<TAuronRemote> fRemote;
};

// The rows run in order over one connection, so each starts from the values the earlier ones left:
// module_3 must be switched on before switching it off is a change.
TEST_F(AuronRemoteTest, ConsoleChangesRunTheMappedCommandsButNotTheFirstReading)
{
    TEmberPlusPeerProvider provider(AuronTree());
    if (!provider.Available())
        GTEST_SKIP() << provider.Error().toStdString();
    Start(provider);
    // module_2 is on in the tree read at connecting: nothing ran.
    QThread::msleep(200);
    EXPECT_TRUE(Commands().isEmpty()) << Commands().join(u'\n').toStdString();
    EXPECT_TRUE(Modes().isEmpty());

    // Expected lists what Commands() gained first and what Modes() gained after it, whatever order
    // they arrived in.
    struct Row
    {
        const char* Path;
        bool Value;
        QStringList Expected;
    };
    // With the buttons left to right, A1 is player 1, B1 is 2, A2 is 3, B2 is 4 and A3 is 5. So
    // b_2 clicks cart 4 and then runs its own B2 DOWN; its release has no click, just B2 UP.
    const Row rows[] = {
        {"auron/modules/module_3/active", true, {"PLAYER 1-1 START"}},
        {"auron/modules/module_3/active", false, {"PLAYER 1-1 PAUSE/STOP"}},
        {"auron/modules/module_4/active", true, {"PLAYER 1-2 START"}},
        {"auron/modules/module_4/active", false, {"PLAYER 1-2 STOP"}},
        {"auron/modules/module_3/routing/pfl", true, {"PLAYER 1-1 PFL ON"}},
        // Player 1-2 has no automatic PFL.
        {"auron/modules/module_4/routing/pfl", true, {}},
        {"auron/modules/module_1/active", true, {"CARTWALL MODE ON AIR"}},
        {"auron/modules/module_1/active", false, {"CARTWALL MODE OFF AIR IF ON AIR"}},
        {"auron/modules/module_1/routing/pfl", true, {"CARTWALL MODE PFL IF OFF AIR"}},
        {"auron/modules/module_1/routing/pfl", false, {"CARTWALL MODE OFF AIR IF PFL"}},
        {"auron/modules/module_3/control/sw_1/state", true, {"MIC ON"}},
        {"auron/modules/module_3/control/sw_1/state", false, {"MIC OFF"}},
        {"auron/amu/control/b_2/state", true, {"CARTWALL 4 CLICK", "B2 DOWN"}},
        {"auron/amu/control/b_2/state", false, {"B2 UP"}},
        {"auron/amu/control/a_3/state", true, {"CARTWALL 5 CLICK"}},
        {"auron/amu/crm/control/a_4/state", true, {"CRM MST"}},
        {"auron/amu/studio/control/b_4/state", true, {"TB MON ON"}},
        {"auron/modules/module_41/control/sw_4/state", true, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Path);
        // The recorder keeps everything since the start, so the sizes before the change mark where
        // this row's own entries begin.
        const qsizetype commandsBefore = Commands().size();
        const qsizetype modesBefore = Modes().size();
        const auto added = [&] { return Commands().mid(commandsBefore) + Modes().mid(modesBefore); };
        ASSERT_TRUE(provider.Set(row.Path, row.Value));
        // The result is ignored because the comparison below shows the actual lists when something
        // is missing. For an empty Expected this returns at once, as 0 >= 0, and the sleep that
        // follows is the whole time in which an unwanted command can show up.
        WaitUntil([&] { return added().size() >= row.Expected.size(); });
        // Nothing more follows.
        QThread::msleep(150);
        EXPECT_EQ(added(), row.Expected);
    }
}

TEST_F(AuronRemoteTest, CartPlayerStatesLightTheirButtons)
{
    TEmberPlusPeerProvider provider(AuronTree());
    if (!provider.Available())
        GTEST_SKIP() << provider.Error().toStdString();
    Start(provider);
    // Posts the message straight to the remote's handle, so no cartwall is needed. The data are
    // the player number, psLoaded and the state whose lamp is expected.
    const auto deliver = [&](int iPlayer, TPlayerState iState) {
        fInstance.Dispatcher().PostMessage(fRemote->GetMessageHandle(),
                                           TMessageRec::Create(0, MSG_CARTWALLCONTROL_PLAYERSTATECHANGE,
                                                               {iPlayer, psLoaded, iState}, {}));
    };
    // Player 17 has no button; player 4 is b_2 from left to right.
    deliver(17, psPlaying);
    // Config() sets no lamps, so the default lamp for psError applies.
    deliver(4, psError);
    // The writes that changed a value (the package reports no others): every
    // color_off of the tree starts yellow.
    const auto writes = [&] {
        QStringList result;
        // The prefix is 14 characters long and the name ends at the bracket: in a text starting
        // with "set value for mode(" the bracket is at 18, and 18 - 14 = 4 characters give "mode".
        for (const QJsonObject& record : provider.Records("request"))
            if (const QString text = record.value("text").toString(); text.startsWith("set value for "))
                result.append(text.mid(14, text.indexOf('(') - 14));
        return result;
    };
    ASSERT_TRUE(WaitUntil([&] {
        // Waits up to 50 ms for one more request, then the writes are counted again; requests that
        // are not writes do not end the outer wait.
        provider.WaitFor("request", provider.Count("request") + 1, 50);
        return writes().size() >= 3;
    })) << LogTexts().join(u'\n').toStdString();
    // Running into this timeout is fine. It leaves time for a surplus write, which the exact
    // comparison would then catch.
    provider.WaitFor("request", provider.Count("request") + 1, 500);
    EXPECT_EQ(writes(), (QStringList{"mode", "color_on", "color_off"}));
    QStringList values;
    // The path up to and including "b_2/" has 22 characters, so mid(22) leaves the bare element
    // name. QJsonValue::toString() is empty for anything but a string, so the expected values rely
    // on the dump holding them as text.
    for (const QJsonValue& element : provider.Dump())
        if (element.toObject().value("identifierPath").toString().startsWith("auron/amu/control/b_2/"))
            values.append(element.toObject().value("identifierPath").toString().mid(22) + "=" +
                          element.toObject().value("value").toString());
    // Error: red, blinking fast (speed 3, mode 3 + 1), second colour off.
    EXPECT_EQ(values, (QStringList{"state=false", "mode=4", "color_on=1", "color_off=0"}));
}

TEST_F(AuronRemoteTest, SilenceCountsFromTheConnectionSoAnIdleLinkStays)
{
    TEmberPlusPeerProvider provider(AuronTree());
    if (!provider.Available())
        GTEST_SKIP() << provider.Error().toStdString();
    Start(provider);
    // A few idle seconds: each runs the link's silence check, which would
    // time out at once if silence counted from the clock's origin.
    provider.WaitFor("disconnected", 1, 3500);
    EXPECT_EQ(provider.Count("disconnected"), 0);
    // Still one connection, so the link was not dropped and quietly set up again.
    EXPECT_EQ(provider.Count("connected"), 1);
    EXPECT_FALSE(LogTexts().join(u'\n').contains("Read timeout")) << LogTexts().join(u'\n').toStdString();
}

// Player 0 means that the button has no cart in this layout. The way back is checked just for real
// players, since 0 has no button to return to.
TEST(AuronConfigTest, ButtonsMapToCartPlayersAndBackByLayout)
{
    struct Row
    {
        TAuronCartwallButtons Layout;
        TAuronControlButton Button;
        int Player;
    };
    // From top to bottom the B row follows the eight A buttons, so b_1 is 8 + 1 = 9. From left to
    // right the rows alternate, so b_2 is 2 * 2 = 4 and b_8 is 16.
    const Row rows[] = {
        {acbNone, acb_a_1, 0},
        {acbAButtons, acb_a_3, 3},
        {acbAButtons, acb_b_3, 0},
        {acbBButtons, acb_b_8, 8},
        {acbBButtons, acb_a_1, 0},
        {acbAandBButtonsVertical, acb_a_8, 8},
        {acbAandBButtonsVertical, acb_b_1, 9},
        {acbAandBButtonsHorizontal, acb_a_1, 1},
        {acbAandBButtonsHorizontal, acb_b_2, 4},
        {acbAandBButtonsHorizontal, acb_b_8, 16},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << int(row.Layout) << " " << int(row.Button));
        EXPECT_EQ(AuronCartwallPlayerOfButton(row.Layout, row.Button), row.Player);
        TAuronControlButton back{};
        if (row.Player > 0) {
            ASSERT_TRUE(AuronButtonOfCartwallPlayer(row.Layout, row.Player, back));
            EXPECT_EQ(back, row.Button);
        }
    }
    // Players past the end must be refused: 9 with one row of eight buttons, 17 with both rows,
    // and any number such as 1 without a layout.
    TAuronControlButton none{};
    EXPECT_FALSE(AuronButtonOfCartwallPlayer(acbAButtons, 9, none));
    EXPECT_FALSE(AuronButtonOfCartwallPlayer(acbAandBButtonsHorizontal, 17, none));
    EXPECT_FALSE(AuronButtonOfCartwallPlayer(acbNone, 1, none));
}

// Stored settings depend on these key names, so they are compared as literal text before the
// values are read into a second object.
TEST(AuronConfigTest, TheSettingsKeepTheirKeysAndReadBack)
{
    RegisterActionEnumerationTables();
    RegisterAuronEnumerationTables();
    TPlayoutConfig playout;
    playout.PlaybackControlCount = 1;
    playout.PlayerCount[0] = 1;
    TAuronRemoteConfigData data;
    // Naming just apoPFL leaves apoUsePause out, which must be stored as "off" rather than
    // omitted.
    data.PlayerConfig.At(0, 0) = {7, {apoPFL}};
    data.CartwallChannel = 12;
    data.CartwallButtons = acbBButtons;
    // The order is colour, blink, second colour, speed.
    data.CartwallLEDConfig[psPaused] = {aucYellow, true, aucRed, aubsSlow};
    // The keys count modules and buttons from 1, so [39][3][1] becomes Channel_40_Button_4_on.
    // Player keys keep the zero-based indexes, as in Player_0_0_Channel.
    data.ChannelButtonCommands[39][3][1] = "LAST";
    data.ControlButtonCommands[abcA][7][0] = "A8 UP";
    data.CRMButtonCommands[abcB][0][1] = "SUB";
    data.StudioButtonCommands[abcA][3][1] = "TB PHONES";
    const TRef<IConfigValues> config = data.GetConfig(playout);
    struct Row
    {
        const char* Key;
        const char* Value;
    };
    const Row rows[] = {
        {"Player_0_0_Channel", "7"},
        {"Player_0_0_PFL", "on"},
        {"Player_0_0_UsePause", "off"},
        {"CartwallChannel", "12"},
        {"CartwallButtons", "BButtons"},
        {"CartwallPausedColor", "Yellow"},
        {"CartwallPausedBlink", "on"},
        {"CartwallPausedBlinkSpeed", "Slow"},
        {"CartwallPausedBlinkColor", "Red"},
        {"CartwallErrorBlinkSpeed", "Fast"},
        {"CartwallPlayingColor", "Red"},
        {"CartwallEmptyColor", "None"},
        {"Channel_40_Button_4_on", "LAST"},
        {"Channel_1_Button_1_off", ""},
        {"ControlButton_A8_off", "A8 UP"},
        {"CRMButton_B1_on", "SUB"},
        {"StudioButton_A4_on", "TB PHONES"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Key);
        // The default "<missing>" tells an absent key from one stored with an empty value, such as
        // Channel_1_Button_1_off.
        EXPECT_EQ(config->ReadString(row.Key, "<missing>"), QString::fromUtf8(row.Value));
    }
    // Every module button is written, empty or not; the others only when set.
    EXPECT_TRUE(config->AsStrings()->IndexOfName("Channel_1_Button_1_on") >= 0);
    EXPECT_EQ(config->ReadString("ControlButton_A1_on", "<missing>"), "<missing>");
    // The states without a stored lamp keep their defaults.
    EXPECT_EQ(config->ReadString("CartwallLoadedColor", "<missing>"), "<missing>");

    // Starts from the defaults, so a setting without a stored key must still compare equal to the
    // original.
    TAuronRemoteConfigData read;
    read.SetConfig(config.Get(), playout);
    EXPECT_TRUE(read == data);
    EXPECT_EQ(read.CartwallLEDConfig[psFlashEOF], (TAuronColorConfig{aucRed, true, aucNone, aubsNormal}));
}

TEST(AuronConfigTest, OnlyTheRootsAndWhatLeadsToThemAreRead)
{
    struct Row
    {
        const char* Path;
        bool Read;
    };
    // Parents such as auron/amu must be read to reach the branches below them, but that does not
    // open their other children, such as auron/amu/monitor. Matching goes by whole path parts:
    // auron/modulesX begins like auron/modules and is still refused.
    const Row rows[] = {
        {"auron", true},
        {"auron/amu", true},
        {"auron/amu/crm", true},
        {"auron/amu/control/a_1", true},
        {"auron/modules/module_3/routing", true},
        {"auron/setup", false},
        {"auron/amu/monitor", false},
        {"auron/modulesX", false},
        {"other", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Path);
        EXPECT_EQ(TAuronRemote::IsEnumeratedPath(row.Path), row.Read);
    }
}

TEST(AuronModuleTest, TheModuleProvidesTheRemote)
{
    // The whole list is compared, so an additional registration fails the test as well.
    EXPECT_EQ(ModuleRegistrations(ClassOf<TAuronModule>()), QStringList{"class TAuronRemote"});
}

// In front of the real playout: the module switched on starts a real player
// on the no-audio device, switched off pauses or stops it.
class AuronPlayoutTest : public TRemotePlayoutTestBase
{
protected:
    void SetUp() override
    {
        TRemotePlayoutTestBase::SetUp();
        RegisterAuronEnumerationTables();
    }
    // The reference to the remote is held in this class, so the base releases it through this
    // override.
    void ReleaseRemote() override { fRemote.Reset(); }

    TRef<TAuronRemote> fRemote;
};

TEST_F(AuronPlayoutTest, ModuleThreeOnPlaysPlayerOneAndOffPausesIt)
{
    TEmberPlusPeerProvider provider(AuronTree());
    if (!provider.Available())
        GTEST_SKIP() << provider.Error().toStdString();
    fRemote = MakeInstanceObject<TAuronRemote>(&fInstance);
    TAuronRemoteConfigData data;
    data.PlayerConfig.At(0, 0).Channel = 3;
    fRemote->SetConfigData(data);
    fRemote->SetHost(QStringLiteral("127.0.0.1"));
    fRemote->SetPort(provider.Port());
    // The remote is configured before it is added, because this test makes no SetActive call and
    // expects the connection to follow from here.
    fController->Add(static_cast<IRemote*>(fRemote.Get()));
    ASSERT_TRUE(provider.WaitFor(QStringLiteral("connected")));
    ASSERT_TRUE(TreeRead(*fRemote));
    TPlaybackControl& control = *fControl;
    // The playlist is filled before the module goes on, so that the first player has something to
    // start.
    Add(control, {Tone(QStringLiteral("Jingle"), 20.0), Tone(QStringLiteral("Morning News"), 20.0)});

    ASSERT_TRUE(provider.Set(QStringLiteral("auron/modules/module_3/active"), true));
    ASSERT_TRUE(WaitFor([&] { return control.Player(0)->GetSnapshot().State == psPlaying; }))
        << "state " << int(control.Player(0)->GetSnapshot().State);
    // Half the sample rate in frames is half a second of sound, for example 24000 frames at 48000
    // Hz. This proves that audio is rendered and not just that the state changed.
    EXPECT_TRUE(WaitFor([&] { return control.Player(0)->GetSnapshot().Rendered.Frame >= qint64(fRate) / 2; }));

    ASSERT_TRUE(provider.Set(QStringLiteral("auron/modules/module_3/active"), false));
    EXPECT_TRUE(WaitFor([&] { return control.Player(0)->GetSnapshot().State != psPlaying; }))
        << "state " << int(control.Player(0)->GetSnapshot().State);
}

} // namespace
