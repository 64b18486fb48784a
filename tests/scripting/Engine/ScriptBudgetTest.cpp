#include "scripting/Engine/ScriptTestRun.h"

#include <QThread>

#include <thread>

// A runaway script ends with an error its own try/except cannot catch.
TEST(ScriptBudgetTest, RunawayScriptsStop)
{
    TScriptBudget budget;
    budget.MaxSteps = 100000;
    budget.MaxCallDepth = 100;
    budget.MaxElements = 1000;
    budget.MaxStringLength = 1000;
    budget.MaxStringCharacters = 100000;
    const struct
    {
        const char* Text;
        const char* Error;
    } cases[] = {
        {"begin while true do try except end; end.", "Script step limit reached"},
        {"procedure R; begin R; end;\nbegin try R; except WriteLn('caught'); end; end.", "Stack overflow"},
        {"var a: array of integer; begin SetLength(a, 1001); end.", "too many array elements"},
        {"var a, b: array of integer; begin SetLength(a, 600); SetLength(b, 600); end.", "too many array elements"},
        {"var s: string; begin s := 'x'; while true do s := s + s; end.", "string too long"},
        {"var s: string; begin s := StringOfChar('x', 2000); end.", "string too long"},
        // Copies of strings count, even when each is short enough.
        {"var a: array of string; i: integer; begin SetLength(a, 900); for i := 0 to 899 do a[i] := StringOfChar('x', 900); end.",
         "too many string characters"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        const auto r = RunScriptText(QString::fromLatin1(c.Text), budget);
        ASSERT_TRUE(r.Compiled) << r.Messages.toStdString();
        EXPECT_TRUE(r.Error.startsWith(QLatin1String("aborted"))) << r.Error.toStdString();
        EXPECT_TRUE(r.Error.contains(QLatin1String(c.Error))) << r.Error.toStdString();
        EXPECT_EQ(r.Output.toStdString(), "");
    }
    // Arrays freed give their elements back.
    const auto r = RunScriptText(QStringLiteral("var a: array of integer; i: integer; begin for i := 1 to 50 do "
                                                "SetLength(a, 900); WriteLn(Length(a)); end."), budget);
    EXPECT_EQ(r.Output.toStdString(), "900\n") << r.Error.toStdString();
}

TEST(ScriptBudgetTest, StopFlagEndsARunningScript)
{
    TScriptCompiler compiler;
    ASSERT_TRUE(compiler.Compile(QStringLiteral("begin while true do Sleep(1000); end."), QString(), {}));
    const auto program = compiler.TakeProgram();
    TScriptRuntime runtime(*program);
    std::atomic<bool> stop{false};
    runtime.SetStopFlag(&stop);
    std::thread stopper([&] {
        QThread::msleep(50);
        stop = true;
    });
    EXPECT_THROW(runtime.RunMain(), EScriptAborted);
    stopper.join();
}

// Hostile text gives compile errors, never a crash.
TEST(ScriptBudgetTest, HostileTextIsACompileError)
{
    const std::pair<QString, const char*> cases[] = {
        {QStringLiteral("var x: integer; begin x := ") + QString(5000, QLatin1Char('(')) + QStringLiteral("1"), "Nested too deep"},
        {QStringLiteral("begin ") + QString(5000, QLatin1Char('[')), "Nested too deep"},
        {QStringLiteral("var x: integer; begin x := x") + QString("+x").repeated(5000) + QStringLiteral("; end."), "Expression too complex"},
        {QString("begin ").repeated(5000), "Nested too deep"},
        {QStringLiteral("type T = ") + QString("array of ").repeated(5000) + QStringLiteral("integer;"), "Nested too deep"},
        {QStringLiteral("var a: array[0..2000000000] of integer; begin end."), "Invalid array bounds"},
        {QStringLiteral("var a: array[0..1000, 0..1000, 0..1000] of integer; begin end."), "Data type too large"},
        {QString("{$IFDEF X}").repeated(100), "nested too deep"},
        {QStringLiteral("begin WriteLn('unterminated); end."), "Unterminated string"},
        {QStringLiteral("{ never closed"), "Unterminated comment"},
        {QStringLiteral("uses Forms; begin end."), "not available"},
        {QStringLiteral("function MessageBoxA(h: integer): integer; external 'user32.dll'; begin end."), "DLL calls are not available"},
        {QStringLiteral("var v: Variant; begin v := CreateOleObject('Word.Application'); end."), "not available"},
    };
    for (const auto& [text, error] : cases) {
        SCOPED_TRACE(error);
        const auto r = RunScriptText(text);
        EXPECT_FALSE(r.Compiled);
        EXPECT_TRUE(r.Messages.contains(QLatin1String(error), Qt::CaseInsensitive)) << r.Messages.toStdString();
    }
}

// An array that holds itself is freed with its runtime (LSan checks).
TEST(ScriptBudgetTest, ReferenceCyclesEndWithTheRuntime)
{
    const auto r = RunScriptText(QStringLiteral(
        "type TRec = record V: Variant; end;\n"
        "var a: array of Variant; r: TRec;\n"
        "begin SetLength(a, 1); a[0] := a; r.V := r; WriteLn(Length(a)); end."));
    EXPECT_EQ(r.Output.toStdString(), "1\n") << r.Messages.toStdString() << r.Error.toStdString();
}
