#pragma once

// The script declarations of the LWCP remotes' interfaces (the base remote
// and the VX phone-system remote) ("LWCPInterfaces"), one table per
// interface generated from the C++ headers by scripts/gen-script-bindings.py
// (LWCPInterfacesTables1.cpp, from LWCPInterfaces.list).
// RegisterLWCPScriptBindings registers it and the types unit "LWCPTypes"
// (once); the unit table calls it at start-up.

#include "scripting/ScriptBinding.h"
#include "scripting/ScriptInterfaceTable.h"

class TPSImport_LWCPInterfaces : public TPSPlugin
{
public:
    void CompileImport1(TScriptCompiler& iCompiler) override;
    static const std::vector<TScriptInterfaceTable>& Tables();
};

void AppendLWCPInterfacesTables1(std::vector<TScriptInterfaceTable>& ioTables);
QStringList ListedLWCPInterfaces();
void RegisterLWCPScriptBindings();
