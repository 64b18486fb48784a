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

// What a script keeps from one call to the next counts against its memory
// cap, however little each call adds: the script ends with an error, its
// values are dropped, and every later call fails at once. Values shared
// by many references count once.
TEST(ScriptBudgetTest, ValuesKeptAcrossCallsEndTheScriptAtItsMemoryCap)
{
    TScriptBudget budget;
    budget.MaxLiveBytes = 16 * 1024 * 1024;
    const struct
    {
        const char* Name;
        const char* Text;
        bool Ends;
    } cases[] = {
        {"a global string", "var s: string;\nprocedure Grow; begin s := s + StringOfChar('x', 100000); end;", true},
        {"an array of strings",
         "var a: array of string;\n"
         "procedure Grow; var n: integer; begin n := Length(a); SetLength(a, n + 1); a[n] := StringOfChar('x', 100000); end;",
         true},
        {"a string list",
         "var l: TStringList;\n"
         "procedure Grow; begin if not Assigned(l) then l := TStringList.Create; l.Add(StringOfChar('x', 100000)); end;",
         true},
        {"records",
         "type TRec = record A, B: string; C: integer; end;\nvar r: array of TRec;\n"
         "procedure Grow; begin SetLength(r, Length(r) + 2000); end;",
         true},
        {"one string held many times",
         "var s: string; a: array of string;\n"
         "procedure Grow; var n: integer; begin if s = '' then s := StringOfChar('x', 1000000);\n"
         "  n := Length(a); SetLength(a, n + 1); a[n] := s; end;",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TScriptCompiler compiler;
        ASSERT_TRUE(compiler.Compile(QString::fromLatin1(c.Text), QString(), {}));
        const auto program = compiler.TakeProgram();
        TScriptRuntime runtime(*program);
        runtime.SetBudget(budget);
        const int grow = runtime.FindRoutine(QStringLiteral("Grow"));
        ASSERT_GE(grow, 0);
        QString error;
        int calls = 0;
        for (; calls < 400 && error.isEmpty(); ++calls) {
            std::vector<TPSValue> none;
            try {
                runtime.Call(grow, none);
            } catch (const EScriptAborted& e) {
                error = e.Message();
            }
        }
        if (!c.Ends) {
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
            continue;
        }
        EXPECT_TRUE(error.contains(QLatin1String("Out of memory"))) << error.toStdString() << " after " << calls;
        // About 200 kB a call: the cap of 16 MiB ends it soon after it is passed.
        EXPECT_LT(calls, 110);
        EXPECT_LT(runtime.MeasureLiveBytes(), 64 * 1024);
        std::vector<TPSValue> none;
        EXPECT_THROW(runtime.Call(grow, none), EScriptAborted);
    }
}
