#pragma once

// The script declarations of the DHD remotes', actions' and REST log
// output's interfaces ("DHDInterfaces"), one table per interface in the
// order of declaration; the configuration record's getter and setter keep
// their places as placeholders that scripts cannot call.

#include "scripting/ScriptBinding.h"
#include "scripting/ScriptInterfaceTable.h"

class TPSImport_DHDInterfaces : public TPSPlugin
{
public:
    void CompileImport1(TScriptCompiler& iCompiler) override;
    static const std::vector<TScriptInterfaceTable>& Tables();
};
