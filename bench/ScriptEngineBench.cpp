// The script engine's speed: 10 M integer operations and 1 M string appends
// (the same loops in python3 take, on the machine that ran them, the times
// docs/scripting.md notes), 1 M calls of a bound interface method, and the
// compilation of a 5,000-line script.

#include "scripting/Engine/ScriptCompiler.h"
#include "scripting/Engine/ScriptRuntime.h"

#include <benchmark/benchmark.h>

namespace {

class ICounter : public virtual IInterface
{
    KV_INTERFACE_ID("{9A4E2C61-3B7D-4F18-8E25-C0D1B2A3F405}")
public:
    virtual void Add(int iDelta) = 0;
};

class TCounter : public TRefCounted, public ICounter
{
public:
    // Keeps growing from pass to pass, since one counter serves the whole process.
    qint64 Value = 0;
    void Add(int iDelta) override { Value += iDelta; }
};

// Compiles iText and hands back the program, which outlives the local compiler. iDeclare runs
// before Compile, so the names it registers are known to the text; left out, it is an empty
// function and is skipped. A script that fails to compile ends the process with its first message.
std::unique_ptr<TScriptProgram> CompileOrDie(const QString& iText, const std::function<void(TScriptCompiler&)>& iDeclare = {})
{
    TScriptCompiler compiler;
    if (iDeclare)
        iDeclare(compiler);
    if (!compiler.Compile(iText, QString(), {}))
        qFatal("%s", qPrintable(compiler.Messages().front().Formatted()));
    return compiler.TakeProgram();
}

void RunMain(benchmark::State& iState, const TScriptProgram& iProgram)
{
    for (auto _ : iState) {
        TScriptRuntime runtime(iProgram);
        runtime.RunMain();
    }
}

// The mod keeps x below 1000003, so the largest intermediate value is 1000002 + 6000000 - 1 =
// 7000001, which fits a 32-bit integer.
void BM_IntegerOperations(benchmark::State& iState)
{
    // Five operations per pass, 2 M passes.
    const auto program = CompileOrDie(QStringLiteral(
        "var i, x: integer; begin x := 0; for i := 1 to 2000000 do x := (x + i * 3 - 1) mod 1000003; end."));
    RunMain(iState, *program);
}
BENCHMARK(BM_IntegerOperations)->Unit(benchmark::kMillisecond)->Iterations(1);

// The string ends at 1,000,000 characters. Copying it whole on every append would move about 500
// billion characters, so the time shows how the engine handles s := s + 'x'.
void BM_StringAppends(benchmark::State& iState)
{
    const auto program = CompileOrDie(QStringLiteral(
        "var i: integer; s: string; begin for i := 1 to 1000000 do s := s + 'x'; end."));
    RunMain(iState, *program);
}
BENCHMARK(BM_StringAppends)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BoundMethodCalls(benchmark::State& iState)
{
    // Static, so the GetCounter lambda can use it without a capture.
    static TRef<TCounter> counter = MakeRef<TCounter>();
    const auto program = CompileOrDie(
        QStringLiteral("var i: integer; c: ICounter; begin c := GetCounter; for i := 1 to 1000000 do c.Add(1); end."),
        [](TScriptCompiler& c) {
            // The interface comes first: RegisterMethod needs the type returned here, and the
            // declaration of GetCounter names ICounter.
            TPSInterfaceType* intf = c.AddInterface(c.FindInterface(QStringLiteral("IUNKNOWN")), ICounter::InterfaceID(),
                                                    QStringLiteral("ICounter"));
            // Every call queries Self for ICounter again, so that query is part of the measured
            // cost. a[0] is iDelta.
            c.RegisterMethod(intf, QStringLiteral("Procedure Add( iDelta : integer)"), [](TPSCallArgs& a) {
                Query<ICounter>(a.Self()->InterfaceObject())->Add(int(a[0].I));
                return TPSValue();
            });
            c.AddDelphiFunction(QStringLiteral("Function GetCounter : ICounter"),
                                [](TPSCallArgs&) { return TPSValue::Intf(TRef<IInterface>(counter.Get())); });
        });
    RunMain(iState, *program);
}
BENCHMARK(BM_BoundMethodCalls)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Compile5000Lines(benchmark::State& iState)
{
    QString text;
    // Each function takes five lines, counting the blank one, which makes 5,000 for 1,000
    // functions. arg replaces every %1, so the names F0 to F999 are distinct.
    for (int i = 0; i < 1000; ++i)
        text += QStringLiteral("function F%1(a: integer): integer;\nbegin\n  if a > %1 then Result := a - 1 else Result := a + %1;\n"
                               "end;\n\n").arg(i);
    text += QStringLiteral("begin end.");
    for (auto _ : iState) {
        // A new compiler for each pass, so no declarations are left over from the pass before.
        TScriptCompiler compiler;
        benchmark::DoNotOptimize(compiler.Compile(text, QString(), {}));
    }
}
BENCHMARK(BM_Compile5000Lines)->Unit(benchmark::kMillisecond);

}  // namespace
