// Compiles arbitrary text as a script and, when it compiles, runs it within
// small budgets: no input may crash, hang or exhaust the process. Includes
// are served from the input itself: "{$I name}" includes the text after the
// first NUL byte, so nesting, cycles and depth limits are reached too.

#include "scripting/Engine/ScriptCompiler.h"
#include "scripting/Engine/ScriptRuntime.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* iData, size_t iSize)
{
    if (iSize > 64 * 1024)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(iData), qsizetype(iSize));
    const qsizetype split = bytes.indexOf('\0');
    const QString text = QString::fromLatin1(split < 0 ? bytes : bytes.left(split));
    const QString included = split < 0 ? QString() : QString::fromLatin1(bytes.mid(split + 1));
    int includes = 0;
    const TScriptIncludeHook hook = [&](const QString& iName, const QString&, QString& oPath, QString& oText) {
        if (split < 0 || ++includes > 64)
            return false;
        oPath = QStringLiteral("/fuzz/") + iName;
        oText = included;
        return true;
    };
    TScriptCompiler compiler;
    if (!compiler.Compile(text, QStringLiteral("/fuzz/main.kvs"), hook))
        return 0;
    for (const auto& message : compiler.Messages())
        (void)message.Formatted();
    const std::unique_ptr<TScriptProgram> program = compiler.TakeProgram();
    TScriptRuntime runtime(*program);
    TScriptBudget budget;
    budget.MaxSteps = 20000;
    budget.MaxMilliseconds = 200;
    budget.MaxElements = 100000;
    budget.MaxStringLength = 1024 * 1024;
    budget.MaxStringCharacters = 8 * 1024 * 1024;
    runtime.SetBudget(budget);
    runtime.SetOutput([](const QString&) {});
    try {
        runtime.RunMain();
    } catch (const Exception&) {
    }
    return 0;
}
