/*
 * Drives the Ember+ configuration forms through their widgets, without showing them, and checks
 * what they write back to the remotes and rules. The consumer form is tested in two states: with
 * an inactive remote it opens a link of its own when the monitor is checked, and with an active
 * one it uses the remote's link. Tests with a link talk to a peer provider and are skipped if that
 * is not available. Replies arrive through the event loop, so those tests pump events until the
 * tree or the monitor list shows the expected state.
 */
#include "modules/EmberPlus/Forms/EmberPlusCommandConfigForm.h"
#include "modules/EmberPlus/Forms/EmberPlusConsumerRemoteConfigForms.h"
#include "modules/EmberPlus/Forms/EmberPlusFormsModule.h"
#include "modules/EmberPlus/Forms/EmberPlusProviderRemoteConfigForm.h"

#include "Actions/ActionEnumerationTables.h"
#include "Remotes/RemoteTestSupport.h"
#include "Support/EmberPlusPeerProvider.h"
#include "Support/FreePort.h"
#include "lib/emberplus/EmberTestSupport.h"
#include "modules/EmberPlus/EmberPlusConsumerRemote.h"
#include "modules/EmberPlus/EmberPlusEnumerationTables.h"
#include "modules/EmberPlus/EmberPlusProviderRemote.h"
#include "modules/EmberPlus/LawoEmberPlusConsumerRemote.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace {

// Runs the GUI thread's events until iDone holds (10 s at most).
bool Pump(const std::function<bool()>& iDone, int iTimeoutMs = 10000)
{
    QDeadlineTimer deadline(iTimeoutMs);
    while (!iDone()) {
        if (deadline.hasExpired())
            return false;
        // Without WaitForMoreEvents this returns at once when nothing is pending, so the loop
        // polls; the 20 ms limit keeps a steady stream of events from holding up the next check of
        // iDone.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

QStringList TopLevelTexts(QTreeWidget* iTree)
{
    QStringList result;
    for (int index = 0; index < iTree->topLevelItemCount(); ++index)
        result.append(iTree->topLevelItem(index)->text(0));
    return result;
}

// Fixture for the form tests. It registers the enumeration tables before a test body builds a form
// or remote, and switches off the remotes that a test has put into fRemotes.
class EmberPlusFormsTest : public TRemoteTest
{
protected:
    EmberPlusFormsTest()
    {
        RegisterActionEnumerationTables();
        RegisterEmberPlusEnumerationTables();
    }
    ~EmberPlusFormsTest() override
    {
        // This body runs before the members and the TRemoteTest part are destroyed, so the remotes
        // are switched off while the fixture is still whole. It also runs after a failed ASSERT.
        for (const TRef<TBaseEmberPlusConsumerRemote>& remote : fRemotes)
            remote->SetActive(false);
    }

    // Accepts every rule it is given, with this command.
    TEmberPlusRuleEditor AcceptingEditor(const QString& iCommand)
    {
        // The command is captured by value, but the fixture by pointer, so the editor must not be
        // called after the test has ended. Returning true makes the form keep the rule.
        return [this, iCommand](QWidget*, IInstanceData*, IEmberPlusCommand* iRule) {
            fOffered.append(iRule->GetParameter() + "=" + iRule->GetValue());
            iRule->SetCommand(iCommand);
            return true;
        };
    }

    // The rules offered to the editor, in order, as "parameter=value" before the command is set.
    QStringList fOffered;
    // Remotes a test has activated; add one before the first ASSERT that could leave the test
    // early.
    QList<TRef<TBaseEmberPlusConsumerRemote>> fRemotes;
};

// The remote stays inactive here, so the form has to connect by itself. The steps build on each
// other: connect, expand, change a value, make rules from the lines, save, disconnect.
TEST_F(EmberPlusFormsTest, TheOwnLinkReadsNodesOnExpansionListsChangesAndMakesRules)
{
    TEmberPlusPeerProvider provider;
    if (!provider.Available())
        GTEST_SKIP() << provider.Error().toStdString();
    const TRef<TEmberPlusConsumerRemote> remote = Make<TEmberPlusConsumerRemote>();
    TEmberPlusConsumerRemoteConfigForm form(nullptr, nullptr, &fInstance);
    form.Load(remote.Get());
    EXPECT_FALSE(form.SharesRemoteLink());
    form.CommandsEditor()->SetRuleEditor(AcceptingEditor("GAIN $VALUE"));
    form.HostEdit()->setText("127.0.0.1");
    form.PortEdit()->setText(QString::number(provider.Port()));
    // Checking the box connects with the host and port as they are now, so both are typed in
    // first. They stay locked while the link is up.
    form.EnableMonitorCheck()->setChecked(true);
    EXPECT_FALSE(form.HostEdit()->isEnabled());
    EXPECT_FALSE(form.PortEdit()->isEnabled());

    // Only the root's directory is read at first.
    ASSERT_TRUE(Pump([&] { return form.ParameterTree()->topLevelItemCount() == 3; }));
    EXPECT_EQ(TopLevelTexts(form.ParameterTree()), (QStringList{"Router", "Ruby", "Studio"}));
    // No children are known until the node is expanded, which is what requests its directory.
    EXPECT_EQ(form.TreeItem("Studio")->childCount(), 0);
    form.ParameterTree()->expandItem(form.TreeItem("Studio"));
    ASSERT_TRUE(Pump([&] { return form.TreeItem("Studio/Gain") != nullptr; }));
    EXPECT_EQ(form.TreeItem("Studio/Gain")->text(1), "-12");
    // Ruby was never expanded, so its children are still unread.
    EXPECT_EQ(form.TreeItem("Ruby/Sources"), nullptr);

    ASSERT_TRUE(provider.Set("Studio/Gain", 5));
    // The value first read, -12, adds no monitor line; the change to 5 gives the first one.
    ASSERT_TRUE(Pump([&] { return form.MonitorList()->topLevelItemCount() == 1; }));
    QTreeWidgetItem* line = form.MonitorList()->topLevelItem(0);
    EXPECT_EQ(line->text(0), "Studio/Gain");
    EXPECT_EQ(line->text(1), "5");
    EXPECT_EQ(form.TreeItem("Studio/Gain")->text(1), "5");

    // A double click makes a rule of the line, which is marked.
    form.MonitorLineDoubleClicked(line);
    EXPECT_TRUE(line->data(0, TBaseEmberPlusConsumerRemoteConfigForm::cAddedRole).toBool());
    // The same parameter and value again: a second rule is added, as duplicates are not merged.
    form.TreeItemDoubleClicked(form.TreeItem("Studio/Gain"));
    // A node makes no rule.
    form.TreeItemDoubleClicked(form.TreeItem("Studio"));
    EXPECT_EQ(fOffered, (QStringList{"Studio/Gain=5", "Studio/Gain=5"}));
    ASSERT_EQ(form.CommandsEditor()->View()->topLevelItemCount(), 2);
    EXPECT_EQ(form.CommandsEditor()->View()->topLevelItem(0)->text(3), "GAIN $VALUE");
    // New rules stay in the form's own list until Save copies them to the remote.
    EXPECT_EQ(remote->GetCommands()->GetCount(), 0);
    form.Save(remote.Get());
    ASSERT_EQ(remote->GetCommands()->GetCount(), 2);
    EXPECT_EQ(remote->GetCommands()->GetItem(0)->GetParameter(), "Studio/Gain");

    form.EnableMonitorCheck()->setChecked(false);
    EXPECT_EQ(form.ParameterTree()->topLevelItemCount(), 0);
    EXPECT_TRUE(form.HostEdit()->isEnabled());
}

// Nothing listens on the port from FreePort, so the connection fails. The checks follow without
// pumping events, so the form must report the error and undo the check mark before setChecked
// returns.
TEST_F(EmberPlusFormsTest, AFailedConnectUndoesTheMonitorAndShowsTheError)
{
    const TRef<TEmberPlusConsumerRemote> remote = Make<TEmberPlusConsumerRemote>();
    TEmberPlusConsumerRemoteConfigForm form(nullptr, nullptr, &fInstance);
    QStringList errors;
    // Set before the monitor is checked, so that the message ends up in the list.
    form.SetErrorReporter([&](QWidget*, const QString& iMessage) { errors.append(iMessage); });
    form.Load(remote.Get());
    form.HostEdit()->setText("127.0.0.1");
    form.PortEdit()->setText(QString::number(FreePort()));
    form.EnableMonitorCheck()->setChecked(true);
    EXPECT_FALSE(form.EnableMonitorCheck()->isChecked());
    EXPECT_TRUE(form.HostEdit()->isEnabled());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().startsWith("Unable to connect to 127.0.0.1:")) << errors.first().toStdString();
}

// Lines are added directly, without a link. Of 150 lines the first 50 are dropped, so index 0
// holds "51" and index 99 holds "150": the oldest line stays on top and new ones go to the end.
TEST_F(EmberPlusFormsTest, TheMonitorKeepsTheNewestHundredLines)
{
    const TRef<TEmberPlusConsumerRemote> remote = Make<TEmberPlusConsumerRemote>();
    TEmberPlusConsumerRemoteConfigForm form(nullptr, nullptr, &fInstance);
    form.Load(remote.Get());
    for (int line = 1; line <= 150; ++line)
        form.AddMonitorLine("A/B", QString::number(line));
    ASSERT_EQ(form.MonitorList()->topLevelItemCount(), TBaseEmberPlusConsumerRemoteConfigForm::cMonitorLines);
    EXPECT_EQ(form.MonitorList()->topLevelItem(0)->text(1), "51");
    EXPECT_EQ(form.MonitorList()->topLevelItem(99)->text(1), "150");
}

TEST_F(EmberPlusFormsTest, WithTheRemoteRunningTheFormSharesItsLink)
{
    TEmberPlusPeerProvider provider;
    if (!provider.Available())
        GTEST_SKIP() << provider.Error().toStdString();
    const TRef<TEmberPlusConsumerRemote> remote = Make<TEmberPlusConsumerRemote>();
    remote->SetHost("127.0.0.1");
    remote->SetPort(provider.Port());
    // The remote must be running before the form loads it, since Load is where the form picks the
    // link.
    remote->SetActive(true);
    fRemotes.append(TRef<TBaseEmberPlusConsumerRemote>(remote.Get()));
    // Waits for a deep value in each of two branches, because the form is expected to show them
    // right after Load, with no pumping in between.
    ASSERT_TRUE(Pump([&] {
        return !remote->GetParameterValue("Studio/3rd/Mute").isEmpty() &&
               !remote->GetParameterValue("Ruby/Sources/MIC 1/DSP/Input/Channel On").isEmpty();
    }));

    TEmberPlusConsumerRemoteConfigForm form(nullptr, nullptr, &fInstance);
    form.Load(remote.Get());
    EXPECT_TRUE(form.SharesRemoteLink());
    EXPECT_FALSE(form.HostEdit()->isEnabled());
    EXPECT_FALSE(form.PortEdit()->isEnabled());
    // The monitor is on and cannot be switched off here, and host and port are locked, since the
    // link belongs to the remote.
    EXPECT_TRUE(form.EnableMonitorCheck()->isChecked());
    EXPECT_FALSE(form.EnableMonitorCheck()->isEnabled());
    // The whole tree the remote read, at once.
    ASSERT_NE(form.TreeItem("Studio/3rd/Mute"), nullptr);
    EXPECT_NE(form.TreeItem("Ruby/Sources/MIC 1/DSP/Input/Channel On"), nullptr);
    EXPECT_EQ(form.TreeItem("Studio/On Air")->text(1), "true");

    ASSERT_TRUE(provider.Set("Studio/On Air", false));
    ASSERT_TRUE(Pump([&] { return form.MonitorList()->topLevelItemCount() == 1; }));
    EXPECT_EQ(form.MonitorList()->topLevelItem(0)->text(0), "Studio/On Air");
    EXPECT_EQ(form.MonitorList()->topLevelItem(0)->text(1), "false");
    EXPECT_EQ(form.TreeItem("Studio/On Air")->text(1), "false");
}

// Covers the three remaining forms one after the other: load an object, change widgets, save, and
// read the object back.
TEST_F(EmberPlusFormsTest, TheLawoProviderAndRuleFormsBindTheirKeys)
{
    TPlayoutConfig playout;
    // One playback control with two players, so the second tab stands for player (0, 1).
    playout.PlaybackControlCount = 1;
    playout.PlayerCount[0] = 2;
    fInstance.SetPlayoutConfig(playout);
    const TRef<TLawoEmberPlusConsumerRemote> lawo = Make<TLawoEmberPlusConsumerRemote>();
    lawo->SetKeepaliveInterval(7);
    TLawoEmberPlusConsumerRemoteConfigForm lawoForm(nullptr, nullptr, &fInstance);
    lawoForm.Load(lawo.Get());
    EXPECT_EQ(lawoForm.KeepaliveIntervalEdit()->text(), "7");
    EXPECT_EQ(lawoForm.ProductIDBox()->count(), 3);
    lawoForm.ProductIDBox()->setCurrentText("SapphireCompact");
    // The edits below apply to the selected tab's player, so the tab is switched first.
    lawoForm.PlayerTabs()->setCurrentIndex(1);
    lawoForm.SourceNameEdit()->setText("MIC 2");
    lawoForm.OptionsList()->item(1)->setCheckState(Qt::Unchecked);
    lawoForm.KeepaliveIntervalEdit()->setText("12");
    lawoForm.Save(lawo.Get());
    const TLawoEmberPlusConsumerRemoteConfigData data = lawo->GetConfigData();
    EXPECT_EQ(data.ProductID, "SapphireCompact");
    EXPECT_EQ(data.PlayerConfig.At(0, 1).SourceName, "MIC 2");
    // Both options were on for a new player; unchecking the second leaves poPFL.
    EXPECT_EQ(data.PlayerConfig.At(0, 1).Options, TLawoEmberPlusConsumerPlayerOptions{poPFL});
    // The first player keeps its empty name, so the edit did not leak to the other tab.
    EXPECT_EQ(data.PlayerConfig.At(0, 0).SourceName, "");
    EXPECT_EQ(lawo->GetKeepaliveInterval(), 12);

    const TRef<TEmberPlusProviderRemote> provider = Make<TEmberPlusProviderRemote>();
    TEmberPlusProviderRemoteConfigForm providerForm(nullptr, nullptr, &fInstance);
    providerForm.Load(provider.Get());
    EXPECT_FALSE(providerForm.ReadOnlyCheck()->isChecked());
    EXPECT_EQ(providerForm.PortEdit()->text(), "9000");
    providerForm.ReadOnlyCheck()->setChecked(true);
    providerForm.Save(provider.Get());
    EXPECT_TRUE(provider->GetReadOnly());

    const TRef<TEmberPlusCommand> rule = MakeInstanceObject<TEmberPlusCommand>(&fInstance);
    rule->SetParameter("Studio/Gain");
    rule->SetValueCondition(dcGreater);
    TEmberPlusCommandConfigForm ruleForm(nullptr, nullptr, &fInstance);
    ruleForm.Load(rule.Get());
    EXPECT_EQ(ruleForm.ParameterEdit()->text(), "Studio/Gain");
    EXPECT_EQ(ruleForm.ValueConditionBox()->count(), 7);
    EXPECT_EQ(ruleForm.ValueConditionBox()->currentText(), ">");
    ruleForm.ValueEdit()->setText("3");
    // The box lists the conditions in enumeration order, so the enumeration value serves as the
    // index.
    ruleForm.ValueConditionBox()->setCurrentIndex(int(dcAny));
    ruleForm.CommandBox()->setCurrentText("PLAYER 1-1 START");
    ruleForm.Save(rule.Get());
    EXPECT_EQ(rule->GetValue(), "3");
    EXPECT_EQ(rule->GetValueCondition(), dcAny);
    EXPECT_EQ(rule->GetCommand(), "PLAYER 1-1 START");
}

// Compares the whole list including its order, so adding, removing or moving a registration in the
// module means changing this list too.
TEST(EmberPlusFormsModuleTest, TheHiddenModuleProvidesEveryForm)
{
    EXPECT_EQ(ModuleRegistrations(ClassOf<TEmberPlusFormsModule>()),
              (QStringList{"form TEmberPlusCommandConfigForm", "form TBaseEmberPlusConsumerRemoteConfigForm",
                           "form TEmberPlusConsumerRemoteConfigForm", "form TLawoEmberPlusConsumerRemoteConfigForm",
                           "form TEmberPlusProviderRemoteConfigForm"}));
}

} // namespace
