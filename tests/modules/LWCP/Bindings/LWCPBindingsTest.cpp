#include "modules/LWCP/Bindings/LWCPInterfacesBinding.h"

#include "Remotes/LineConsoleTestSupport.h"
#include "Remotes/ScriptRunSupport.h"
#include "modules/LWCP/VXLWCPRemote.h"

namespace {

class LWCPBindingsTest : public TLineConsoleTest
{
};

TEST_F(LWCPBindingsTest, AScriptControlsTheVXLinesAndSeesNoPassword)
{
    RegisterLWCPScriptBindings();
    TFakeConsole console(QStringLiteral("lwcp"));
    const TRef<TVXLWCPRemote> remote = Start<TVXLWCPRemote>(console);
    ASSERT_TRUE(console.WaitFor(QStringLiteral("line")));
    const QVariant argument = QVariant::fromValue(TRef<IInterface>(static_cast<IVXLWCPRemote*>(remote.Get())));
    EXPECT_EQ(RunScript(&fInstance, {QStringLiteral("LWCPTypes"), QStringLiteral("LWCPInterfaces")},
                        QStringLiteral("function Run(iRemote: IVXLWCPRemote): string;\n"
                                       "begin iRemote.CallNumber(3, '555'); iRemote.HoldCall(0, True);\n"
                                       "  iRemote.SelectStudio('Studio 2');\n"
                                       "  Result := Format('ok %d %d', [Ord(vtNull), Ord(ttEOF)]); end;\n"),
                        {argument}),
              "ok 4 8");
    ASSERT_TRUE(console.WaitFor(QStringLiteral("line"), 4));
    EXPECT_EQ(console.Lines().mid(1), (QStringList{R"(call studio.line#3 number="555")", "hold studio.line ready=TRUE",
                                                   R"(select studio name="Studio 2")"}));
    // The settings are not offered to scripts.
    EXPECT_EQ(RunScript(&fInstance, {QStringLiteral("LWCPInterfaces")},
                        QStringLiteral("function Run(iRemote: IVXLWCPRemote): string;\n"
                                       "begin Result := iRemote.GetPassword; end;\n"),
                        {argument})
                  .rfind("error: ", 0),
              0u);
}

} // namespace
