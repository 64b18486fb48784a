/*
 * Stands in for a compiled script in tests: what plug-ins register is recorded in public
 * containers, and FindProcedure searches what a test has put in Procedures. Compiling and
 * executing do nothing.
 */
#pragma once

// A compiled script as the script plug-ins see it: what they added, and the
// procedures a test defines.

#include "Foundation/Interface.h"
#include "modules/Scripting/ScriptPluginIntf.h"

#include <QHash>
#include <QStringList>

class TFakeScript final : public TRefCounted, public IScript
{
public:
    void AddPSPlugin(const QString& iName) override { Plugins.append(iName); }
    void AddFunction(const QString& iHeader, TScriptRoutine iRoutine) override
    {
        Headers.append(iHeader);
        // The key is the bare name: "function Foo(A: Integer)" is cut to "Foo(A:" and then to
        // "Foo".
        Functions.insert(iHeader.section(QLatin1Char(' '), 1, 1).section(QLatin1Char('('), 0, 0), iRoutine);
    }
    TScriptRoutine FindProcedure(const QString& iName) const override
    {
        // A scan, because a QHash lookup by key would be case-sensitive.
        for (auto it = Procedures.begin(); it != Procedures.end(); ++it)
            if (it.key().compare(iName, Qt::CaseInsensitive) == 0)
                return it.value();
        return {};
    }
    void Compile() override {}
    void Execute() override {}

    QStringList Plugins;
    QStringList Headers;
    QHash<QString, TScriptRoutine> Functions;
    QHash<QString, TScriptRoutine> Procedures;

private:
    ~TFakeScript() override = default;
};
