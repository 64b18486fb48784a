/*
 * Runs a script against a live remote and an action, and checks on the fake console what it sends.
 * The script writes one line through the remote directly but only changes the action, which sends
 * nothing until the test executes it.
 */
#include "modules/Axia/Bindings/AxiaInterfacesBinding.h"

#include "Actions/ActionEnumerationTables.h"
#include "Remotes/LineConsoleTestSupport.h"
#include "Remotes/ScriptRunSupport.h"
#include "modules/Axia/AxiaEnumerationTables.h"
#include "modules/Axia/AxiaRemote.h"
#include "modules/Axia/LivewireSetGPIAction.h"

namespace {

class AxiaBindingsTest : public TLineConsoleTest
{
protected:
    AxiaBindingsTest()
    {
        RegisterActionEnumerationTables();
        RegisterAxiaEnumerationTables();
    }
};

TEST_F(AxiaBindingsTest, AScriptSetsPinsThroughTheRemoteAndTheAction)
{
    // Has to come before RunScript, whose script imports both units by name.
    RegisterAxiaScriptBindings();
    TFakeConsole console(QStringLiteral("lwrp"));
    const TRef<TAxiaRemote> remote = Start<TAxiaRemote>(console);
    ASSERT_TRUE(console.WaitFor(QStringLiteral("line"), 2));
    const TRef<TLivewireSetGPIAction> action = MakeInstanceObject<TLivewireSetGPIAction>(&fInstance);
    // The result joins the state as set, without padding, with the highest port, the highest pin
    // and the ordinal of apoUsePause: "LH 24 5 1".
    EXPECT_EQ(RunScript(&fInstance, {QStringLiteral("AxiaTypes"), QStringLiteral("AxiaInterfaces")},
                        QStringLiteral("function Run(iRemote: IAxiaRemote; iAction: ILivewireSetGPIAction): string;\n"
                                       "begin iRemote.WriteLine('GPI 4 HHxxx'); iAction.SetPort(9);\n"
                                       "  iAction.SetState('LH');\n"
                                       "  Result := Format('%s %d %d %d', [iAction.GetState, AXIA_MAX_PORT, AXIA_MAX_PIN,"
                                       " Ord(apoUsePause)]); end;\n"),
                        {QVariant::fromValue(TRef<IInterface>(static_cast<IAxiaRemote*>(remote.Get()))),
                         QVariant::fromValue(TRef<IInterface>(static_cast<ILivewireSetGPIAction*>(action.Get())))}),
              "LH 24 5 1");
    action->Execute(-1, 0);
    // Four lines are LOGIN, ADD GPO, the script's and the action's; mid(2) leaves out the first
    // two.
    ASSERT_TRUE(console.WaitFor(QStringLiteral("line"), 4));
    EXPECT_EQ(console.Lines().mid(2), (QStringList{"GPI 4 HHxxx", "GPI 9 LHxxx"}));
}

} // namespace
