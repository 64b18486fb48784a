/*
 * Runs Pascal scripts against the WheatNet bindings and checks both ends: the text that arrives at
 * a fake console and the string the script returns. The blade remote is connected first, then
 * handed to the script as an interface argument. One script uses the operations and constants, a
 * second one provokes a range error.
 */
#include "modules/WheatNet/Bindings/WheatstoneInterfacesBinding.h"

#include "Remotes/LineConsoleTestSupport.h"
#include "Remotes/ScriptRunSupport.h"
#include "modules/WheatNet/WheatNetBladeRemote.h"

namespace {

class WheatNetBindingsTest : public TLineConsoleTest
{
};

TEST_F(WheatNetBindingsTest, AScriptSetsAndReadsTheBladesSLIOs)
{
    RegisterWheatNetScriptBindings();
    TFakeConsole console(QStringLiteral("wheatnet"));
    const TRef<TWheatNetBladeRemote> remote = Start<TWheatNetBladeRemote>(console);
    // SetSLIO and QuerySLIO are called as soon as the script starts, so the client has to be
    // connected before.
    ASSERT_TRUE(WaitUntil([&] { return remote->TCPClient()->State() == csConnected; }));
    const QVariant argument = QVariant::fromValue(TRef<IInterface>(static_cast<IWheatNetBladeRemote*>(remote.Get())));
    EXPECT_EQ(RunScript(&fInstance, {QStringLiteral("WheatstoneTypes"), QStringLiteral("WheatstoneInterfaces")},
                        QStringLiteral("function Run(iRemote: IWheatNetBladeRemote): string;\n"
                                       "begin iRemote.SetSLIO(12, True); iRemote.QuerySLIO(12);\n"
                                       "  if iRemote.GetSLIOState(12) then Result := 'on' else Result := 'off';\n"
                                       "  Result := Format('%s %d %d %d', [Result, WHEATSTONE_MIXER_MAX_INPUT,"
                                       " WHEATSTONE_BLADE_MAX_SLIO, Ord(icCueOff)]); end;\n"),
                        {argument}),
              "off 64 192 3");
    // GetSLIOState leaves no line at the console. It answers from the level the remote has
    // recorded, and since the console reported none for SLIO 12 the script returns 'off'.
    ASSERT_TRUE(console.WaitFor(QStringLiteral("line"), 2));
    EXPECT_EQ(console.Lines(), (QStringList{"<SLIO:12|LVL:1>", "<SLIO:12?LVL>"}));
    // The range error reaches the script.
    EXPECT_EQ(RunScript(&fInstance, {QStringLiteral("WheatstoneInterfaces")},
                        QStringLiteral("function Run(iRemote: IWheatNetBladeRemote): string;\n"
                                       "begin if iRemote.GetSLIOState(193) then Result := 'x'; end;\n"),
                        {argument})
                  .rfind("error: ", 0),
              0u);
}

} // namespace
