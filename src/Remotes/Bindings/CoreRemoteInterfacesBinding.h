#pragma once

// The script declarations of the hardware remotes' interfaces (joystick, HID, IO-Warrior, K8055) and the raw I/O port ("CoreRemoteInterfaces"), one table per
// interface generated from the C++ headers by scripts/gen-script-bindings.py
// (CoreRemoteInterfacesTables1.cpp, from CoreRemoteInterfaces.list).

#include "scripting/ScriptBinding.h"
#include "scripting/ScriptInterfaceTable.h"

class TPSImport_CoreRemoteInterfaces : public TPSPlugin
{
public:
    void CompileImport1(TScriptCompiler& iCompiler) override;
    static const std::vector<TScriptInterfaceTable>& Tables();
};

void AppendCoreRemoteInterfacesTables1(std::vector<TScriptInterfaceTable>& ioTables);
QStringList ListedCoreRemoteInterfaces();
