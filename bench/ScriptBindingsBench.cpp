// 1 M calls of bound interface methods from a script, through the binding
// tables' thunks (Self query, argument conversion, the program method).
// Goal: under 0.3 µs a call.

#include "scripting/Engine/ScriptCompiler.h"
#include "scripting/Engine/ScriptRuntime.h"
#include "scripting/bindings/KestrovaTypesBinding.h"
#include "scripting/bindings/PersistentStorageInterfaceBinding.h"

#include <benchmark/benchmark.h>

namespace {

// Serves as both the loop bound in the scripts and the item count, so the reported rate is per
// call. The 0.3 µs goal means 300 ms for one pass.
constexpr int cCalls = 1000000;

// Compiles the text once, outside the timed loop. Each pass then times building a fresh runtime
// and running the main block.
void RunScript(benchmark::State& iState, const QString& iText)
{
    TScriptCompiler compiler;
    // Both imports must come before Compile, because the scripts name types and functions such as
    // IPersistentNumber and CreatePersistentNumber.
    TPSImport_KestrovaTypes().CompileImport1(compiler);
    TPSImport_PersistentStorageInterface().CompileImport1(compiler);
    if (!compiler.Compile(iText, QString(), {}))
        qFatal("%s", qPrintable(compiler.Messages().front().Formatted()));
    const std::unique_ptr<TScriptProgram> program = compiler.TakeProgram();
    for (auto _ : iState) {
        TScriptRuntime runtime(*program);
        runtime.RunMain();
    }
    iState.SetItemsProcessed(iState.iterations() * cCalls);
}

void BM_ScriptBindings_SetterCalls(benchmark::State& iState)
{
    RunScript(iState, QStringLiteral("var n: IPersistentNumber; i: integer;\n"
                                     "begin n := CreatePersistentNumber(0); for i := 1 to %1 do n.SetValue(i); end.")
                          .arg(cCalls));
}
BENCHMARK(BM_ScriptBindings_SetterCalls)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ScriptBindings_StringArgumentCalls(benchmark::State& iState)
{
    // The key is stored before the loop, so HasName looks for a name that exists, and each call
    // has one string argument to convert.
    RunScript(iState, QStringLiteral("var o: IPersistentObject; i: integer; b: boolean;\n"
                                     "begin o := CreatePersistentObject; o.SetString('key', 'value');\n"
                                     "  for i := 1 to %1 do b := o.HasName('key'); end.")
                          .arg(cCalls));
}
BENCHMARK(BM_ScriptBindings_StringArgumentCalls)->Unit(benchmark::kMillisecond)->Iterations(3);

// The loop alone, for the cost of the calls themselves.
void BM_ScriptBindings_EmptyLoop(benchmark::State& iState)
{
    // Subtract this time from the setter benchmark's: 250 ms there and 50 ms here would mean 0.2
    // µs a call.
    RunScript(iState, QStringLiteral("var i, x: integer; begin for i := 1 to %1 do x := i; end.").arg(cCalls));
}
BENCHMARK(BM_ScriptBindings_EmptyLoop)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
