#pragma once

// Binding units: each teaches the compiler the declarations of one program
// unit as script text (CompileImport1) and binds what needs a program
// routine or class at run time (ExecImport1). A script keeps its units in
// the order they were added; every compilation runs CompileImport1 of all
// of them, in that order, before the script's own text.
//
// Units are found by name in TScriptBindingRegistry, so plug-ins of any
// library can ask for them without linking the scripting library.

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TScriptCompiler;
class TScriptRuntime;
class TScriptProgram;

class TPSPlugin
{
public:
    virtual ~TPSPlugin() = default;
    virtual void CompileImport1(TScriptCompiler& iCompiler) = 0;
    virtual void ExecImport1(TScriptRuntime& iRuntime) { (void)iRuntime; }
};

using TPSPluginFactory = std::function<std::unique_ptr<TPSPlugin>()>;

// Process-wide; the scripting library's own units are registered on first use.
class TScriptBindingRegistry
{
public:
    static void Register(const QString& iName, TPSPluginFactory iFactory);
    // A new unit of that name (compared without case); null when none is registered.
    static std::unique_ptr<TPSPlugin> Create(const QString& iName);
    static QStringList Names();
};
