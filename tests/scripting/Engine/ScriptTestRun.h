#pragma once

// Compiles and runs a script text with the engine alone and returns what it wrote.

#include "scripting/Engine/ScriptCompiler.h"
#include "scripting/Engine/ScriptRuntime.h"

#include <gtest/gtest.h>

struct TScriptTestResult
{
    bool Compiled = false;
    QString Messages;  // formatted, one per line
    QString Output;
    QString Error;     // the run-time error, if any
};

inline TScriptTestResult RunScriptText(const QString& iText, const TScriptBudget& iBudget = {},
                                       const std::function<void(TScriptCompiler&)>& iDeclare = {})
{
    TScriptTestResult result;
    TScriptCompiler compiler;
    if (iDeclare)
        iDeclare(compiler);
    result.Compiled = compiler.Compile(iText, QString(), {});
    for (const auto& m : compiler.Messages())
        result.Messages += m.Formatted() + QLatin1Char('\n');
    if (!result.Compiled)
        return result;
    const std::unique_ptr<TScriptProgram> program = compiler.TakeProgram();
    TScriptRuntime runtime(*program);
    runtime.SetBudget(iBudget);
    runtime.SetOutput([&](const QString& iText) { result.Output += iText; });
    try {
        runtime.RunMain();
    } catch (const EScriptException& e) {
        result.Error = QStringLiteral("(%1,%2) %3").arg(e.Pos().Row).arg(e.Pos().Col).arg(e.Message());
    } catch (const EScriptAborted& e) {
        result.Error = QStringLiteral("aborted (%1,%2) %3").arg(e.Pos().Row).arg(e.Pos().Col).arg(e.Message());
    }
    return result;
}
