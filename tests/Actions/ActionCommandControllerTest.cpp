/*
 * Tests that text sent to a TRemoteController starts the actions of matching commands, and that a
 * command list survives saving and loading. The fixture ties one router to two controllers: the
 * one under test and a sentinel whose action marks the end of processing. Run sends a text and
 * then the sentinel command, waits for the marker in the journal, and returns the names of the
 * other actions. A test can thus check that a text started nothing without relying on a fixed
 * delay.
 */
#include "Actions/ActionCommandController.h"

#include "Actions/ActionTestSupport.h"
#include "Actions/BackgroundActionLists.h"
#include "Remotes/Core/RemoteController.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

class ActionCommandControllerTest : public ActionTestBase
{
protected:
    void SetUp() override
    {
        ActionTestBase::SetUp();
        fRouter = MakeInstanceObject<TRemoteController>(&fInstance);
        // The controllers are given nothing but the instance, so the router has to be set there
        // before they are made.
        fInstance.SetRemoteController(fRouter.Get());
        fController = MakeInstanceObject<TAtionCommandController>(&fInstance);
        // Observes the router after fController, so that its run of
        // "SENTINEL" starts after fController has handled what came before.
        fSentinel = MakeInstanceObject<TAtionCommandController>(&fInstance);
        AddCommand(*fSentinel, QStringLiteral("SENTINEL"), QStringLiteral("sentinel"));
        fSentinel->GetCommands()->SetActive(true);
    }
    void TearDown() override
    {
        // Background lists may still be using the actions, so they are awaited first. The
        // controllers then go before the router they observe.
        EXPECT_TRUE(WaitForBackgroundActionLists(std::chrono::seconds(10)));
        fSentinel.Reset();
        fController.Reset();
        fInstance.SetRemoteController(nullptr);
        fRouter.Reset();
        ActionTestBase::TearDown();
    }

    // Returns the command so that a test can still change it once it is in the list, such as by
    // disabling it.
    TRef<TActionCommand> AddCommand(TAtionCommandController& ioController, const QString& iCommand,
                                    const QString& iActionName)
    {
        const TRef<TActionCommand> command = MakeInstanceObject<TActionCommand>(&fInstance);
        command->SetCommand(iCommand);
        command->GetActions()->Add(static_cast<IAction*>(NewAction(iActionName).Get()));
        ioController.GetCommands()->Add(static_cast<IActionCommand*>(command.Get()));
        return command;
    }
    // The actions iText started, in the order they ran.
    QStringList Run(const QString& iText)
    {
        Journal().Clear();
        fRouter->ExecuteCommand(iText);
        fRouter->ExecuteCommand(QStringLiteral("SENTINEL"));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Each pass waits for one attempt more than the journal holds: with two recorded, for the
        // third. If the deadline passes, the loop ends and the result is what has run so far.
        while (!Journal().Names().contains(QStringLiteral("sentinel")) && std::chrono::steady_clock::now() < deadline)
            Journal().WaitForAttempts(Journal().Attempts().size() + 1);
        // The sentinel may finish while lists started before it are still running in the
        // background.
        EXPECT_TRUE(WaitForBackgroundActionLists(std::chrono::seconds(10)));
        QStringList names = Journal().Names();
        names.removeAll(QStringLiteral("sentinel"));
        // Makes the result independent of which background list ran first. Expected lists must be
        // sorted too, with "jingle" before "jingle again".
        names.sort();
        return names;
    }

    TRef<TRemoteController> fRouter;
    TRef<TAtionCommandController> fController;
    TRef<TAtionCommandController> fSentinel;
};

TEST_F(ActionCommandControllerTest, ACommandMatchesItsExactTextWhileTheListIsActive)
{
    AddCommand(*fController, QStringLiteral("JINGLE 1"), QStringLiteral("jingle"));
    AddCommand(*fController, QStringLiteral("JINGLE 1"), QStringLiteral("jingle again"));
    AddCommand(*fController, QStringLiteral("BED "), QStringLiteral("bed"));
    AddCommand(*fController, QStringLiteral("OFF"), QStringLiteral("disabled"))->SetEnabled(false);

    EXPECT_EQ(Run(QStringLiteral("JINGLE 1")), QStringList()) << "the list is off outside the playout";
    fController->GetCommands()->SetActive(true);

    // Matching is case-sensitive and takes the whole command. Blanks around the incoming text are
    // dropped, so " JINGLE 1 " matches, while the command "BED " keeps its blank and never equals
    // the trimmed "BED". A semicolon separates commands, so the fourth text counts as two, of
    // which the second matches.
    const struct
    {
        QString Text;
        QStringList Runs;
    } rows[] = {
        {QStringLiteral("JINGLE 1"), {QStringLiteral("jingle"), QStringLiteral("jingle again")}},
        {QStringLiteral("jingle 1"), {}},
        {QStringLiteral(" JINGLE 1 "), {QStringLiteral("jingle"), QStringLiteral("jingle again")}},
        {QStringLiteral("PLAYLIST 1 NEXT;JINGLE 1"), {QStringLiteral("jingle"), QStringLiteral("jingle again")}},
        {QStringLiteral("BED "), {}},
        {QStringLiteral("OFF"), {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Text.toStdString());
        EXPECT_EQ(Run(row.Text), row.Runs);
    }
    for (const TAttempt& attempt : Journal().Attempts())
        EXPECT_EQ(attempt.ThreadName, QStringLiteral("AL ExecuteAsync"));
}

TEST_F(ActionCommandControllerTest, TheFileIsTheListsXMLAndRoundTrips)
{
    const TRef<TActionCommand> enabled = MakeInstanceObject<TActionCommand>(&fInstance);
    enabled->SetCommand(QStringLiteral("JINGLE 1"));
    const TRef<TActionCommand> disabled = AddCommand(*fController, QStringLiteral("BED"), QStringLiteral("bed"));
    disabled->SetEnabled(false);
    // Goes in ahead of BED, which is already in the list, so BED becomes item 1.
    fController->GetCommands()->Insert(0, static_cast<IActionCommand*>(enabled.Get()));
    EXPECT_EQ(enabled->GetCaption(), QStringLiteral("JINGLE 1"));

    // Defaults are left out: the enabled command has no Enabled element and, having no actions, no
    // Actions element either. The disabled one is written as off.
    const QString xml = QStringLiteral(
        "<TActionCommandList><TActionCommand><Command>JINGLE 1</Command></TActionCommand><TActionCommand>"
        "<Enabled>off</Enabled><Command>BED</Command><Actions Class=\"TActionList\"><Action Class=\"TestAction\">"
        "<Name>bed</Name></Action></Actions></TActionCommand></TActionCommandList>");
    EXPECT_EQ(fController->GetCommands()->GetXML(false), xml);

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString first = folder.filePath(QStringLiteral("ActionCommands.json"));
    fController->GetCommands()->SaveToFile(first);
    // A new controller, so the commands it shows after loading come from the file.
    const TRef<TAtionCommandController> loaded = MakeInstanceObject<TAtionCommandController>(&fInstance);
    loaded->GetCommands()->LoadFromFile(first);
    EXPECT_EQ(loaded->GetCommands()->GetXML(false), xml);
    EXPECT_FALSE(loaded->GetCommands()->GetItem(1)->GetEnabled());
    const QString second = folder.filePath(QStringLiteral("Copy.json"));
    loaded->GetCommands()->SaveToFile(second);
    QFile a(first);
    QFile b(second);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    // Compares the raw bytes, so the second save must match the first in layout as well as in
    // content.
    EXPECT_EQ(a.readAll(), b.readAll());
}

} // namespace
