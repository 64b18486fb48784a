#pragma once

// The script declarations of the WheatNet-IP remotes' interfaces (the
// module, the mixer and the blade) ("WheatstoneInterfaces"), one table per
// interface generated from the C++ headers by scripts/gen-script-bindings.py
// (WheatstoneInterfacesTables1.cpp, from WheatstoneInterfaces.list).
// RegisterWheatNetScriptBindings registers it and the types unit
// "WheatstoneTypes" (once); the unit table calls it at start-up.

#include "scripting/ScriptBinding.h"
#include "scripting/ScriptInterfaceTable.h"

class TPSImport_WheatstoneInterfaces : public TPSPlugin
{
public:
    void CompileImport1(TScriptCompiler& iCompiler) override;
    static const std::vector<TScriptInterfaceTable>& Tables();
};

void AppendWheatstoneInterfacesTables1(std::vector<TScriptInterfaceTable>& ioTables);
QStringList ListedWheatstoneInterfaces();
void RegisterWheatNetScriptBindings();
