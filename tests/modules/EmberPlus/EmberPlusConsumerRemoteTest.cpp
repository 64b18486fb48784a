/*
 * Runs the Ember+ consumer remotes against a fake provider in a process of its own. A test sets up
 * a remote, connects it and waits until its tree equals the provider's, then changes values on
 * either side and compares the commands that come out. The provider's events, the controller's
 * announcements and the log arrive on their own time, so the tests wait for them with a limit, and
 * add a short pause where nothing more may come. Plain remotes run the rules of their command
 * list; Lawo remotes turn fader, channel and PFL states into player commands.
 */
#include "modules/EmberPlus/EmberPlusConsumerRemote.h"

#include "Actions/ActionEnumerationTables.h"
#include "Classes/Config/ConfigStringList.h"
#include "Foundation/ClassAttributeLookup.h"
#include "Foundation/KestrovaAttributes.h"
#include "lib/emberplus/EmberTestSupport.h"
#include "modules/EmberPlus/EmberPlusEnumerationTables.h"
#include "modules/EmberPlus/EmberPlusModule.h"
#include "modules/EmberPlus/EmberPlusTreeJson.h"
#include "modules/EmberPlus/LawoEmberPlusConsumerRemote.h"
#include "Remotes/Core/RemoteController.h"
#include "Remotes/RemoteTestSupport.h"
#include "Support/FakeEmberProvider.h"
#include "Support/ScopedLocale.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QThread>

#include <algorithm>
#include <csignal>

namespace {

class EmberPlusConsumerRemoteTest : public TRemoteTest
{
protected:
    EmberPlusConsumerRemoteTest()
    {
        RegisterActionEnumerationTables();
        RegisterEmberPlusEnumerationTables();
        fController = MakeInstanceObject<TRemoteController>(&fInstance);
        fInstance.SetRemoteController(fController.Get());
        fController->AddObserver(fRecorder->Handle());
        TPlayoutConfig playout;
        // One playback control with two players: At(0, 0) and At(0, 1) in the Lawo settings are
        // players 1-1 and 1-2.
        playout.PlaybackControlCount = 1;
        playout.PlayerCount[0] = 2;
        fInstance.SetPlayoutConfig(playout);
    }
    ~EmberPlusConsumerRemoteTest() override
    {
        // A failed assertion can leave a test with its remote still switched on. All of them are
        // switched off here, before the controller is taken away.
        for (const TRef<TBaseEmberPlusConsumerRemote>& remote : fRemotes)
            remote->SetActive(false);
        fInstance.SetRemoteController(nullptr);
    }

    // The set-up runs before SetActive, so rules, options and the keep-alive interval are in place
    // when the first value arrives. On return the provider has seen the connection, but the tree
    // may still be incomplete.
    template <class T>
    TRef<T> Connect(TFakeEmberProvider& iProvider, const std::function<void(T&)>& iSetUp = {})
    {
        EXPECT_TRUE(iProvider.Available()) << iProvider.Error().toStdString();
        TRef<T> remote = Make<T>();
        remote->SetHost("127.0.0.1");
        remote->SetPort(iProvider.Port());
        if (iSetUp)
            iSetUp(*remote);
        remote->SetActive(true);
        // Keeps the remote alive beyond the test's own reference until the destructor has switched
        // it off.
        fRemotes.append(TRef<TBaseEmberPlusConsumerRemote>(remote.Get()));
        EXPECT_TRUE(iProvider.WaitFor("connected"));
        return remote;
    }

    // The provider's tree and ours agree (10 s at most).
    ::testing::AssertionResult TreesAgree(TBaseEmberPlusConsumerRemote& iRemote, TFakeEmberProvider& iProvider)
    {
        // Taken once, before the wait: the provider must not be changed while the trees are being
        // compared.
        const QJsonArray expected = Sorted(iProvider.Dump());
        QJsonArray ours;
        const bool agree = WaitUntil([&] {
            const auto consumer = iRemote.Consumer();
            // There is no consumer as long as there is no link; that counts as not yet equal and
            // is tried again.
            if (!consumer)
                return false;
            // Holds the tree while it is turned into JSON, so that arriving values cannot change
            // it halfway.
            TEmberPlusTreeLock tree(*consumer);
            ours = TreeAsJson(*tree);
            return ours == expected;
        });
        if (agree)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "provider:\n"
                                             << Pretty(expected).toStdString() << "ours:\n"
                                             << Pretty(ours).toStdString();
    }

    QStringList Executed(qsizetype iCount)
    {
        // With a count of 0 this returns at once, and the pause below is what gives an unwanted
        // command time to show up.
        WaitUntil([&] { return fRecorder->MessagesOf(MSG_EXECUTE).size() >= iCount; });
        QThread::msleep(200);
        QStringList result;
        for (const TMessageRec& message : fRecorder->MessagesOf(MSG_EXECUTE))
            result.append(message.Data.value(0).toString());
        return result;
    }

    // Like Executed, but for the commands that Commands() of the base class collects, which is
    // where the Lawo player commands are seen.
    QStringList RemoteCommands(qsizetype iCount)
    {
        WaitUntil([&] { return Commands().size() >= iCount; });
        QThread::msleep(200);
        return Commands();
    }

    TRef<TRemoteController> fController;
    QList<TRef<TBaseEmberPlusConsumerRemote>> fRemotes;
};

TEST_F(EmberPlusConsumerRemoteTest, TheEnumeratedTreeEqualsTheProvidersOwn)
{
    TScopedLocale locale{QLocale(QLocale::C)};
    TFakeEmberProvider provider;
    const TRef<TEmberPlusConsumerRemote> remote = Connect<TEmberPlusConsumerRemote>(provider);
    EXPECT_TRUE(TreesAgree(*remote, provider));
    // The identifier that begins with a digit is found as it stands.
    EXPECT_EQ(remote->GetParameterValue("/Studio/3rd/Mute"), "false");
    // The leading slash is optional. A parameter that does not exist and a node without a value
    // both read as an empty text, not as an error.
    EXPECT_EQ(remote->GetParameterValue("Studio/Gain"), "-12");
    EXPECT_EQ(remote->GetParameterValue("Studio/Nothing"), "");
    EXPECT_EQ(remote->GetParameterValue("Studio"), "");
    // Matrices are not enumerated by the remote: only what came with the root.
    EXPECT_FALSE(provider.Records("getdir").contains(QJsonObject{{"event", "getdir"}, {"path", QJsonArray{3}}}));
}

TEST_F(EmberPlusConsumerRemoteTest, ValuesWeSetBecomeTheProvidersAndChangesRunTheRules)
{
    TScopedLocale locale{QLocale(QLocale::C)};
    TFakeEmberProvider provider;
    const TRef<TEmberPlusConsumerRemote> remote =
        Connect<TEmberPlusConsumerRemote>(provider, [](TEmberPlusConsumerRemote& iRemote) {
            const TRef<IEmberPlusCommandList> rules = iRemote.GetCommands();
            const auto add = [&](const QString& iParameter, TDataCondition iCondition, const QString& iValue,
                                 const QString& iCommand) {
                // Each rule is made with the remote's own instance, then handed to the list, which
                // keeps it after this lambda returns.
                const TRef<TEmberPlusCommand> rule = MakeInstanceObject<TEmberPlusCommand>(iRemote.Instance());
                rule->SetParameter(iParameter);
                rule->SetValueCondition(iCondition);
                rule->SetValue(iValue);
                rule->SetCommand(iCommand);
                rules->Add(rule.Get());
            };
            // On Air is true from the start: its first announcement runs nothing.
            add("Studio/On Air", dcEquals, "true", "ON AIR");
            add("Studio/On Air", dcEquals, "false", "OFF AIR");
            add("Studio/Gain", dcGreater, "0", "GAIN $VALUE");
            add("Studio/Name", dcAny, "", "TITLE $VALUE");
        });
    // Once the trees agree, the first announcements are over. None of them may have run a rule,
    // not even the one for Studio/Name, which accepts any value.
    ASSERT_TRUE(TreesAgree(*remote, provider));
    EXPECT_TRUE(Executed(0).isEmpty());

    remote->SetParameterValue("/Studio/Gain", "5");
    ASSERT_TRUE(provider.WaitFor("set"));
    EXPECT_EQ(provider.Records("set").first().value("value").toInt(), 5);
    // The text 5 has to leave as a number, in the type the parameter has in the tree.
    EXPECT_TRUE(provider.Records("set").first().value("value").isDouble());
    // The provider's answer comes from its connection's thread: the changes
    // below, from its main thread, follow it once we have it.
    ASSERT_TRUE(WaitUntil([&] { return remote->GetParameterValue("Studio/Gain") == "5"; }));
    provider.Set("Studio/On Air", false);
    provider.Set("Studio/Name", "MIC 2; PLAYER 1-1 STOP");
    // 5 is greater than 0 and fires GAIN; On Air goes from true to false and fires only the OFF
    // AIR rule. The semicolon in the name stays inside TITLE, so it cannot stop a player.
    EXPECT_EQ(Executed(3), (QStringList{"GAIN 5", "OFF AIR", "TITLE MIC 2; PLAYER 1-1 STOP"}));
    EXPECT_TRUE(TreesAgree(*remote, provider));

    // A text for a Boolean parameter goes out as a Boolean.
    remote->SetParameterValue("Studio/3rd/Mute", "TRUE");
    ASSERT_TRUE(provider.WaitFor("set", 2));
    // TRUE in capitals is taken as a Boolean as well and arrives as the JSON value true, not as a
    // text.
    EXPECT_EQ(provider.Records("set").last().value("value"), QJsonValue(true));
    EXPECT_THROW(remote->SetParameterValue("Studio/None", "1"), EGlowTreeError);

    // Switched off: no link.
    remote->SetActive(false);
    // Reading without a link gives an empty text, while writing raises an error, so a lost change
    // does not go unnoticed.
    EXPECT_EQ(remote->GetParameterValue("Studio/Gain"), "");
    EXPECT_THROW(remote->SetParameterValue("Studio/Gain", "1"), ENotConnected);
}

TEST_F(EmberPlusConsumerRemoteTest, KeepAlivesAreAnsweredBothWays)
{
    TFakeEmberProvider provider;
    const TRef<TEmberPlusConsumerRemote> remote = Connect<TEmberPlusConsumerRemote>(
        provider, [](TEmberPlusConsumerRemote& iRemote) { iRemote.SetKeepaliveInterval(1); });
    // The provider asks first, and the remote has to answer.
    provider.KeepAlive();
    EXPECT_TRUE(provider.WaitFor("keepalive-response"));
    // Our own request comes after a second of silence and is answered, so
    // the link stays up.
    EXPECT_TRUE(provider.WaitFor("keepalive-request", 2));
    // A second request can only follow if the first one did not end the link; the provider has
    // seen no disconnection.
    EXPECT_EQ(provider.Count("disconnected"), 0);
    EXPECT_FALSE(LogTexts().join('\n').contains("Read timeout"));
}

TEST_F(EmberPlusConsumerRemoteTest, AStoppedProviderIsDisconnectedAndReconnectedWhenItGoesOn)
{
    TFakeEmberProvider provider;
    const TRef<TEmberPlusConsumerRemote> remote = Connect<TEmberPlusConsumerRemote>(
        provider, [](TEmberPlusConsumerRemote& iRemote) { iRemote.SetKeepaliveInterval(1); });
    // Waits until the remote has begun to read the tree, so that the provider is stopped in the
    // middle of a working link.
    ASSERT_TRUE(provider.WaitFor("getdir"));
    // A stopped process keeps its sockets open, so the remote sees no closed connection. Only the
    // missing answers to its keep-alives can tell it that the provider is gone.
    ASSERT_EQ(::kill(pid_t(provider.ProcessId()), SIGSTOP), 0);
    // The result is kept instead of asserted, so that the provider is continued in any case; a
    // return here would leave it stopped.
    const bool timedOut = WaitUntil([&] { return LogTexts().join('\n').contains("Ember+ Consumer: Read timeout"); }, 30000);
    ASSERT_EQ(::kill(pid_t(provider.ProcessId()), SIGCONT), 0);
    EXPECT_TRUE(timedOut) << LogTexts().join('\n').toStdString();
    // The old connection ends, a new one asks for the root again.
    EXPECT_TRUE(provider.WaitFor("connected", 2, 30000));
    // The tree has to be complete again after the new connection, not just the link.
    EXPECT_TRUE(TreesAgree(*remote, provider));
}

// Ruby's source MIC 1 on player 1-2.
void TieMic1(TLawoEmberPlusConsumerRemote& iRemote, TLawoEmberPlusConsumerPlayerOptions iOptions)
{
    // Reads the settings, changes them and puts them back as a whole, so fields not named here
    // keep their values. SetConfigData is what makes the change count.
    TLawoEmberPlusConsumerRemoteConfigData data = iRemote.GetConfigData();
    data.ProductID = "Ruby";
    data.PlayerConfig.At(0, 1).SourceName = "MIC 1";
    data.PlayerConfig.At(0, 1).Options = iOptions;
    iRemote.SetConfigData(data);
}

// These paths begin with the ProductID and contain the SourceName that TieMic1 sets; the remote
// finds the states of a source only if both fit.
const QString cFader = "Ruby/Sources/MIC 1/States/Fader Result Start";
const QString cChannel = "Ruby/Sources/MIC 1/DSP/Input/Channel On";
const QString cPFL = "Ruby/Sources/MIC 1/States/PFL1 active";

TEST_F(EmberPlusConsumerRemoteTest, LawoFaderStartWithChannelOnStartsItsPlayer)
{
    // The player runs while fader and channel are both on. Whichever goes off first stops it: the
    // fader in the first round, the channel in the second. With poUsePause the stop is PAUSE/STOP,
    // and without poPFL the two PFL changes give no command, which leaves four of the six.
    const struct {
        const char* Name;
        TLawoEmberPlusConsumerPlayerOptions Options;
        QStringList Commands;
    } rows[] = {
        {"both options", {poPFL, poUsePause},
         {"PLAYER 1-2 START", "PLAYER 1-2 PAUSE/STOP", "PLAYER 1-2 PFL ON", "PLAYER 1-2 PFL OFF", "PLAYER 1-2 START",
          "PLAYER 1-2 PAUSE/STOP"}},
        {"no options", {}, {"PLAYER 1-2 START", "PLAYER 1-2 STOP", "PLAYER 1-2 START", "PLAYER 1-2 STOP"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        // A new recorder for each row, so that the commands of the first do not count in the
        // second.
        fRecorder.emplace(fInstance.Dispatcher());
        TFakeEmberProvider provider;
        const TRef<TLawoEmberPlusConsumerRemote> remote = Connect<TLawoEmberPlusConsumerRemote>(
            provider, [&](TLawoEmberPlusConsumerRemote& iRemote) { TieMic1(iRemote, row.Options); });
        ASSERT_TRUE(TreesAgree(*remote, provider));
        // The fader alone does nothing; the channel then starts the player.
        provider.Set(cFader, true);
        ASSERT_TRUE(WaitUntil([&] { return remote->GetParameterValue(cFader) == "true"; }));
        // The fader state is known to have arrived, so an empty list means that it was seen and
        // ignored, not that it is still on its way.
        EXPECT_TRUE(Commands().isEmpty());
        provider.Set(cChannel, true);
        provider.Set(cFader, false);
        provider.Set(cPFL, true);
        provider.Set(cPFL, false);
        // The channel going off while the fader is open stops it too.
        provider.Set(cFader, true);
        provider.Set(cChannel, false);
        EXPECT_EQ(RemoteCommands(row.Commands.size()), row.Commands);
        // fRemotes still holds the remote, so without this it would stay active after this row's
        // provider is gone.
        remote->SetActive(false);
    }
}

TEST_F(EmberPlusConsumerRemoteTest, ALawoSourceAlreadyOnAtConnectionStartsItsPlayerOnce)
{
    TFakeEmberProvider provider;
    // Both states are set before the connection and reach the remote with the tree itself. Unlike
    // a rule of the plain consumer, a Lawo source reacts to this first value.
    provider.Set(cFader, true);
    provider.Set(cChannel, true);
    const TRef<TLawoEmberPlusConsumerRemote> remote = Connect<TLawoEmberPlusConsumerRemote>(
        provider, [](TLawoEmberPlusConsumerRemote& iRemote) { TieMic1(iRemote, {poPFL, poUsePause}); });
    ASSERT_TRUE(TreesAgree(*remote, provider));
    EXPECT_EQ(RemoteCommands(1), QStringList{"PLAYER 1-2 START"});
    // A new connection reads the whole tree again and finds the same states: nothing more.
    const int directories = provider.Count("getdir");
    provider.CloseConnection();
    ASSERT_TRUE(provider.WaitFor("connected", 2));
    ASSERT_TRUE(provider.WaitFor("getdir", 2 * directories));
    EXPECT_TRUE(TreesAgree(*remote, provider));
    // A second START would come late if at all, so there is some time for it before the list is
    // compared. The remote has to remember over the break that the player was started.
    QThread::msleep(300);
    EXPECT_EQ(Commands(), QStringList{"PLAYER 1-2 START"});
}

TEST_F(EmberPlusConsumerRemoteTest, TheLawoSettingsAreStoredPerPlayer)
{
    const TRef<TLawoEmberPlusConsumerRemote> remote = Make<TLawoEmberPlusConsumerRemote>();
    // The numbers in the names count from 0: Player_0_1 is player 1-2.
    remote->SetConfig(MakeRef<TConfigStringList>(QStringList{"ProductID=Ruby", "Player_0_1_SourceName=MIC 1",
                                                             "Player_0_1_PFL=off", "Player_0_0_SourceName=MIC 2"})
                          .Get());
    const TLawoEmberPlusConsumerRemoteConfigData data = remote->GetConfigData();
    EXPECT_EQ(data.ProductID, "Ruby");
    EXPECT_EQ(data.PlayerConfig.At(0, 1).SourceName, "MIC 1");
    // PFL is switched off by name and UsePause is not mentioned, so it stays on. For player 0
    // neither is mentioned, and both are on.
    EXPECT_EQ(data.PlayerConfig.At(0, 1).Options, TLawoEmberPlusConsumerPlayerOptions{poUsePause});
    EXPECT_EQ(data.PlayerConfig.At(0, 0).Options, (TLawoEmberPlusConsumerPlayerOptions{poPFL, poUsePause}));
    const TRef<IConfigValues> stored = remote->GetConfig();
    EXPECT_EQ(stored->ReadString("Player_0_1_SourceName", ""), "MIC 1");
    // The default passed in is the opposite of the expected value here and in the next line, so a
    // line missing from the config fails the test.
    EXPECT_FALSE(stored->ReadOnOff("Player_0_1_PFL", true));
    EXPECT_TRUE(stored->ReadOnOff("Player_0_1_UsePause", false));
    EXPECT_EQ(stored->ReadString("ProductID", ""), "Ruby");
}

TEST(EmberPlusModuleTest, ProvidesTheRulesAndBothRemotes)
{
    // The list is compared as a whole, so a class added to the module has to be added here too.
    EXPECT_EQ(ModuleRegistrations(ClassOf<TEmberPlusModule>()),
              (QStringList{"class TEmberPlusCommand", "class TEmberPlusConsumerRemote",
                           "class TLawoEmberPlusConsumerRemote"}));
    // The second argument serves only to name the attribute's type; its empty text is not used. A
    // class without the attribute gives an empty text, which then fails the comparison.
    const auto text = [](TClass iClass, auto iAttribute) {
        using A = decltype(iAttribute);
        const A* attribute = FindClassAttribute<A>(iClass, true);
        return attribute ? attribute->Value() : QString();
    };
    EXPECT_EQ(text(ClassOf<TEmberPlusModule>(), ClassIDAttribute(QString())), "EmberPlus");
    EXPECT_EQ(text(ClassOf<TEmberPlusModule>(), ClassDescriptionAttribute(QString())), "Ember+ Consumer");
    // The two remotes need IDs that differ, as the Lawo remote has its own beside the plain
    // EmberPlusConsumer.
    EXPECT_EQ(text(ClassOf<TLawoEmberPlusConsumerRemote>(), ClassIDAttribute(QString())), "Lawo EmberPlusConsumer");
    EXPECT_EQ(text(ClassOf<TLawoEmberPlusConsumerRemote>(), ClassDescriptionAttribute(QString())),
              "Ember+ Consumer (Lawo)");
    EXPECT_EQ(text(ClassOf<TEmberPlusConsumerRemote>(), ClassIDAttribute(QString())), "EmberPlusConsumer");
    EXPECT_EQ(text(ClassOf<TLawoEmberPlusConsumerRemote>(), ClassCategoryAttribute(QString())), "Ember+");
}

} // namespace
