#include "scripting/Engine/ScriptCompiler.h"
#include "scripting/Engine/ScriptTestRun.h"

TEST(ScriptEngineTest, Smoke)
{
    const auto r = RunScriptText(QStringLiteral("var i, s: integer; begin s := 0; for i := 1 to 10 do s := s + i; WriteLn(s); WriteLn('a' + IntToStr(s)); end."));
    EXPECT_TRUE(r.Compiled) << r.Messages.toStdString();
    EXPECT_EQ(r.Output.toStdString(), "55\na55\n");
    EXPECT_EQ(r.Error.toStdString(), "");
}
