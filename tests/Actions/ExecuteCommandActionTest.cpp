/*
 * Runs command actions through a real remote controller attached to the test instance. The
 * controller splits a text at its semicolons and announces the commands it carries out as
 * MSG_EXECUTE, which the fixture's queue collects; a refused command leaves no message. Comparing
 * the collected texts therefore shows what ran and in which order, also while a command policy is
 * in force.
 */
#include "Actions/ExecuteCommandAction.h"

#include "Actions/ActionTestSupport.h"
#include "Actions/BackgroundActionLists.h"
#include "Classes/Instance/CommandPolicyScope.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/MessageTestSupport.h"
#include "Remotes/Core/RemoteController.h"

#include <QElapsedTimer>

namespace {

class ExecuteCommandActionTest : public ActionTestBase
{
protected:
    void SetUp() override
    {
        ActionTestBase::SetUp();
        fController = MakeInstanceObject<TRemoteController>(&fInstance);
        fInstance.SetRemoteController(fController.Get());
        // The handler captures this and writes to fAnnounced, so the queue must not outlive the
        // fixture. Messages of other types are ignored.
        fObserver = fInstance.Dispatcher().CreateQueue(
            [this](const TMessageRec& iMessage) {
                if (iMessage.MessageType == MSG_EXECUTE)
                    fAnnounced.Append(iMessage);
            },
            false);
        fController->AddObserver(fObserver);
    }
    void TearDown() override
    {
        // The queue goes first, so its handler is out of the way before the controller is detached
        // and released.
        fInstance.Dispatcher().DeleteQueue(fObserver);
        fInstance.SetRemoteController(nullptr);
        fController.Reset();
        ActionTestBase::TearDown();
    }

    TRef<TExecuteCommandAction> NewCommand(const QString& iCommand)
    {
        const TRef<TExecuteCommandAction> action = MakeInstanceObject<TExecuteCommandAction>(&fInstance);
        action->SetCommand(iCommand);
        return action;
    }
    // Slot 0 of the message carries the text of the single command. The list grows over the whole
    // test, so later steps must allow for the earlier entries.
    QStringList Announced() const
    {
        QStringList texts;
        for (const TMessageRec& message : fAnnounced.Items())
            texts.append(message.Data.value(0).toString());
        return texts;
    }

    TRef<TRemoteController> fController;
    TMessageHandle fObserver = 0;
    TRecorder<TMessageRec> fAnnounced;
};

TEST_F(ExecuteCommandActionTest, TheTextGoesThroughTheRouterWithItsSleepsOnTheListsThread)
{
    const TRef<TExecuteCommandAction> action = NewCommand(QStringLiteral("PLAYLIST 1 NEXT;SLEEP 500;PLAYLIST 1 STOP"));
    // Addresses are in the text: the action's playlist plays no part.
    action->SetPlaylist(4);
    QElapsedTimer timer;
    timer.start();
    action->Execute(0, 0);
    // Execute returns only when the whole text is done, so the sleep holds up the calling thread.
    // SLEEP itself does not show among the announced commands.
    EXPECT_GE(timer.elapsed(), 500);
    EXPECT_EQ(Announced(), (QStringList{"PLAYLIST 1 NEXT", "PLAYLIST 1 STOP"}));
    const QList<TMessageRec> messages = fAnnounced.Items();
    // The total time alone would not show where the pause fell; the message stamps prove that it
    // lies between the two commands.
    EXPECT_GE(messages.at(1).Created - messages.at(0).Created, 500);
}

TEST_F(ExecuteCommandActionTest, CaptionAndStoredForm)
{
    const TRef<TExecuteCommandAction> action = NewCommand(QStringLiteral("CARTWALL 3 START"));
    EXPECT_EQ(action->GetCaption(), QStringLiteral("Execute command (CARTWALL 3 START)"));
    const QString xml =
        QStringLiteral("<Action Class=\"ExecuteCommand\"><Command>CARTWALL 3 START</Command></Action>");
    EXPECT_EQ(action->GetXML(false), xml);
    // The clone is handed out as a plain action, so the command has to be read through the
    // specific interface.
    const TRef<IAction> copy = action->CloneAsAction();
    EXPECT_EQ(QueryForced<IExecuteCommandAction>(copy)->GetCommand(), QStringLiteral("CARTWALL 3 START"));
}

TEST_F(ExecuteCommandActionTest, UnderAPolicyEveryCommandOfTheTextIsChecked)
{
    struct TCase
    {
        const char* Name;
        QString Text;
        QStringList Announced;
    };
    // The texts pair a refused command with a permitted one, in either order. One refusal must not
    // stop the rest, and neither a leading blank nor quotes may carry a command past the check.
    const QList<TCase> cases{
        {"a file command after the first", QStringLiteral("SYSTEMLOG x;PLAYLIST 1 LOAD /etc/hostname"), {"SYSTEMLOG x"}},
        {"a leading blank", QStringLiteral(" PLAYLIST 1 LOAD /etc/hostname;SYSTEMLOG y"), {"SYSTEMLOG y"}},
        {"a quoted first part", QStringLiteral("\"PLAYLIST 1 LOAD /etc/hostname\";SYSTEMLOG z"), {"SYSTEMLOG z"}},
        {"a script", QStringLiteral("PLAYLIST 1 NEXT;RUNSCRIPT /tmp/x.kvs"), {"PLAYLIST 1 NEXT"}},
    };
    // The policy holds as long as this object lives, here for the whole loop.
    const TCommandPolicyScope scope(TCommandPolicy{false, QStringLiteral("Test remote")});
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        // Earlier cases have left their messages in the record, so only those after this mark
        // belong to the present one.
        const qsizetype before = Announced().size();
        NewCommand(test.Text)->Execute(0, 0);
        EXPECT_EQ(Announced().mid(before), test.Announced);
    }
}

TEST_F(ExecuteCommandActionTest, AListStartedUnderAPolicyRunsUnderItInTheBackground)
{
    const TRef<IActionList> list = fInstance.GetFactory()->CreateActionList();
    list->Add(NewCommand(QStringLiteral("SYSTEMLOG a;PLAYLIST 1 LOAD /etc/hostname;SYSTEMLOG b")).Get());
    {
        const TCommandPolicyScope scope(TCommandPolicy{false, QStringLiteral("Test remote")});
        // The scope closes right after the start, possibly before the first command runs. The list
        // must therefore take the policy along to its background thread.
        list->ExecuteAsync(0, 0);
    }
    ASSERT_TRUE(fAnnounced.WaitForCount(2));
    // Two messages may be there while the list is still running. Waiting for its end makes sure
    // that a wrongly permitted third one would be seen.
    ASSERT_TRUE(WaitForBackgroundActionLists(std::chrono::seconds(10)));
    EXPECT_EQ(Announced(), (QStringList{"SYSTEMLOG a", "SYSTEMLOG b"}));
    // Outside the scope the program's own lists run every command.
    list->Execute(0, 0);
    // Two commands ran under the policy and all three run now, which makes 2 + 3 = 5.
    EXPECT_EQ(Announced().size(), 5);
}

TEST_F(ExecuteCommandActionTest, WithoutARouterTheActionFails)
{
    // TearDown clears the controller once more, which does no harm.
    fInstance.SetRemoteController(nullptr);
    EXPECT_THROW(NewCommand(QStringLiteral("ON AIR"))->Execute(0, 0), EAssertionFailed);
}

} // namespace
