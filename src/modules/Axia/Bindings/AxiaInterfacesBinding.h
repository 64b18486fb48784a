#pragma once

// The script declarations of the Axia Livewire interfaces (the module, the
// GPIO remote and the Livewire actions) ("AxiaInterfaces"), one table per
// interface generated from the C++ headers by scripts/gen-script-bindings.py
// (AxiaInterfacesTables1.cpp, from AxiaInterfaces.list).
// RegisterAxiaScriptBindings registers it and the types unit "AxiaTypes"
// (once); the unit table calls it at start-up.

#include "scripting/ScriptBinding.h"
#include "scripting/ScriptInterfaceTable.h"

class TPSImport_AxiaInterfaces : public TPSPlugin
{
public:
    void CompileImport1(TScriptCompiler& iCompiler) override;
    static const std::vector<TScriptInterfaceTable>& Tables();
};

void AppendAxiaInterfacesTables1(std::vector<TScriptInterfaceTable>& ioTables);
QStringList ListedAxiaInterfaces();
void RegisterAxiaScriptBindings();
