/*
 * Checks the rules that turn a changed Ember+ parameter into commands. A rule is first asked
 * whether a path and a received value match, then its command is filled with the value, split and
 * run through the remote controller, whose announcements a recorder collects. The recorder has to
 * observe the controller before a rule fires, and the tests wait for the announcements because
 * they may come later than the call. The last test reads rules from a remote's config and writes
 * them back.
 */
#include "modules/EmberPlus/EmberPlusCommand.h"

#include "Actions/ActionEnumerationTables.h"
#include "Classes/Config/ConfigStringList.h"
#include "Remotes/Core/CommandSplitter.h"
#include "Remotes/Core/RemoteController.h"
#include "Remotes/RemoteTestSupport.h"
#include "Support/ScopedLocale.h"
#include "lib/emberplus/EmberTestSupport.h"
#include "modules/EmberPlus/EmberPlusConsumerRemote.h"

#include <QThread>

namespace {

// Copies the config line by line in its own order, so that a test can look for whole Name=Value
// lines.
QStringList Lines(const IConfigValues& iConfig)
{
    QStringList result;
    for (int index = 0; index < iConfig.GetCount(); ++index)
        result.append(iConfig.GetItem(index));
    return result;
}

class EmberPlusCommandTest : public TRemoteTest
{
protected:
    EmberPlusCommandTest()
    {
        RegisterActionEnumerationTables();
        fController = MakeInstanceObject<TRemoteController>(&fInstance);
        fInstance.SetRemoteController(fController.Get());
        // From here on each command the controller announces ends up in fRecorder, where Executed
        // finds it.
        fController->AddObserver(fRecorder->Handle());
    }
    ~EmberPlusCommandTest() override { fInstance.SetRemoteController(nullptr); }

    // The rule is left enabled, as it is made; a test that wants it off has to say so.
    TRef<TEmberPlusCommand> Rule(const QString& iParameter, TDataCondition iCondition, const QString& iValue,
                                 const QString& iCommand)
    {
        TRef<TEmberPlusCommand> rule = MakeInstanceObject<TEmberPlusCommand>(&fInstance);
        rule->SetParameter(iParameter);
        rule->SetValueCondition(iCondition);
        rule->SetValue(iValue);
        rule->SetCommand(iCommand);
        return rule;
    }

    // The single commands the controller announced, after iCount arrived
    // (or 10 s) and a moment for any more.
    QStringList Executed(qsizetype iCount)
    {
        // Polls 1000 times for 10 ms at most and stops as soon as enough commands are there. Too
        // few do not fail here: the caller's comparison shows what is missing.
        for (int i = 0; i < 1000 && fRecorder->MessagesOf(MSG_EXECUTE).size() < iCount; ++i)
            QThread::msleep(10);
        // Gives a surplus command time to arrive, so that it shows up as a longer list.
        QThread::msleep(100);
        QStringList result;
        for (const TMessageRec& message : fRecorder->MessagesOf(MSG_EXECUTE))
            result.append(message.Data.value(0).toString());
        return result;
    }

    TRef<TRemoteController> fController;
};

TEST_F(EmberPlusCommandTest, ConditionsCompareTextsExactlyAndNumbersAsTheLocaleReadsThem)
{
    // The rows write numbers with a decimal point, which another locale could read differently.
    TScopedLocale locale{QLocale(QLocale::C)};
    // The received value stands on the left of the condition: for dcGreaterOrEqual with 10, a
    // received 9.5 asks whether 9.5 >= 10 and does not fire. Equals and NotEquals compare letter
    // by letter, so True is not true, while -3.0 counts as -3 in the ordered ones. A text that is
    // no number, such as abc, counts as less than 0.5.
    const struct {
        TDataCondition Condition;
        const char* Value;
        const char* Received;
        bool Fires;
    } rows[] = {
        {dcEquals, "true", "true", true},
        {dcEquals, "true", "True", false},
        {dcNotEquals, "true", "True", true},
        {dcNotEquals, "true", "true", false},
        {dcLess, "0.5", "abc", true},
        {dcGreater, "0.5", "abc", false},
        {dcGreater, "0.5", "0.6", true},
        {dcLessOrEqual, "-3", "-3.0", true},
        {dcGreaterOrEqual, "10", "9.5", false},
        // Single precision: the two are the same float.
        {dcGreater, "0.1", "0.10000000001", false},
        {dcAny, "", "whatever", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.Value) + " vs " + row.Received);
        const TRef<TEmberPlusCommand> rule = Rule("Ruby/On", row.Condition, row.Value, "X");
        EXPECT_EQ(rule->Matches("Ruby/On", row.Received), row.Fires);
        // The parameter path is compared with its case: ruby/On must not match a rule for Ruby/On,
        // whatever the value.
        EXPECT_FALSE(rule->Matches("ruby/On", row.Received));
    }
}

TEST_F(EmberPlusCommandTest, MatchingRulesRunTheirCommandsWithTheValueFilledIn)
{
    // Both places of $VALUE are filled.
    Rule("a/b", dcAny, "", "TITLE $VALUE and $VALUE")->ExecuteIfMatches("a/b", "42");
    // A disabled rule never fires; another parameter does not match.
    const TRef<TEmberPlusCommand> disabled = Rule("a/b", dcAny, "", "DISABLED");
    disabled->SetEnabled(false);
    disabled->ExecuteIfMatches("a/b", "1");
    Rule("a/c", dcAny, "", "OTHER")->ExecuteIfMatches("a/b", "1");
    // The command's own parts run in order; a value holding ";" stays in its one command.
    Rule("a/b", dcAny, "", "FIRST $VALUE;SECOND")->ExecuteIfMatches("a/b", "x; PLAYER 1-1 STOP");
    // Neither DISABLED nor OTHER may appear. The rule's own semicolon makes two commands, FIRST
    // and SECOND, while the one in the value stays inside FIRST, so no PLAYER command is run from
    // a received text.
    EXPECT_EQ(Executed(3), (QStringList{"TITLE 42 and 42", "FIRST x; PLAYER 1-1 STOP", "SECOND"}));
}

TEST_F(EmberPlusCommandTest, FilledCommandsSplitOnlyWhereTheRuleSplits)
{
    // A value with a semicolon puts the whole command in quotes, and quotes inside it are doubled:
    // with say "hi"; bye the result is "A say ""hi""; bye". In the last row the semicolon between
    // Q and R is quoted by the rule itself and does not split either.
    const struct {
        const char* Command;
        const char* Value;
        QStringList Commands;
    } rows[] = {
        {"A $VALUE", "1", {"A 1"}},
        {"A $VALUE; B", "1", {"A 1", "B"}},
        {"A $VALUE", "x;y", {"\"A x;y\""}},
        {"A $VALUE", "say \"hi\"; bye", {"\"A say \"\"hi\"\"; bye\""}},
        {"\"Q;R\";$VALUE", "S", {"\"Q;R\"", "S"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Command);
        const QStringList filled = FillEmberPlusCommand(row.Command, row.Value);
        EXPECT_EQ(filled, row.Commands);
        // Each is exactly one command for the controller.
        for (const QString& command : filled)
            EXPECT_EQ(SplitCommands(command).size(), 1);
    }
}

TEST_F(EmberPlusCommandTest, TheRemoteStoresItsRulesAsNumberedGroups)
{
    const TRef<TEmberPlusConsumerRemote> remote = Make<TEmberPlusConsumerRemote>();
    // The rules share the config with the remote's own settings, such as Host. Groups are read
    // from 0 up to the first missing number: there is no Command2, so Command3 is not reached.
    remote->SetConfig(MakeRef<TConfigStringList>(QStringList{
                                                     "Host=console",
                                                     "Command0_Parameter=Ruby/On",
                                                     "Command0_ValueCondition=NotEquals",
                                                     "Command0_Value=true",
                                                     "Command0_Command=ON AIR",
                                                     "Command1_Parameter=Ruby/Level",
                                                     "Command1_Enabled=off",
                                                     "Command3_Parameter=never read",
                                                 })
                          .Get());
    const TRef<IEmberPlusCommandList> rules = remote->GetCommands();
    // Asserted, since the items are fetched by index below.
    ASSERT_EQ(rules->GetCount(), 2);
    EXPECT_EQ(rules->GetItem(0)->GetValueCondition(), dcNotEquals);
    EXPECT_EQ(rules->GetItem(0)->GetCommand(), "ON AIR");
    // Group 1 names no condition, and Equals is what it gets.
    EXPECT_EQ(rules->GetItem(1)->GetValueCondition(), dcEquals);
    EXPECT_FALSE(rules->GetItem(1)->GetEnabled());

    const QStringList stored = Lines(*remote->GetConfig());
    EXPECT_TRUE(stored.contains("Command0_Parameter=Ruby/On"));
    EXPECT_TRUE(stored.contains("Command0_ValueCondition=NotEquals"));
    EXPECT_TRUE(stored.contains("Command1_Enabled=off"));
    // The port was not in the config given, so the default is written out with the rest.
    EXPECT_TRUE(stored.contains("Port=9000")) << stored.join('\n').toStdString();
    EXPECT_FALSE(stored.join('\n').contains("Command2_"));
}

} // namespace
