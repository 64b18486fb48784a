#pragma once

// The script declarations of the hardware remotes' interfaces (joystick,
// HID, IO-Warrior, K8055) and the raw I/O port ("CoreRemoteInterfaces"),
// one table per interface generated from the C++ headers by
// scripts/gen-script-bindings.py (CoreRemoteInterfacesTables1.cpp, from
// CoreRemoteInterfaces.list).
//
// The joystick's and the K8055's configuration records cross by hand
// (CoreRemoteInterfacesOverrides.list names the rows): the script records
// of "CoreRemoteTypes" index the K8055's inputs 1 to 5 where the program's
// array keeps an unused element 0, and both index their commands by a
// Boolean (pressed or released, on or off). A record of the wrong shape is
// refused with "Type mismatch".

#include "scripting/ScriptBinding.h"
#include "scripting/ScriptInterfaceTable.h"

class TPSImport_CoreRemoteInterfaces : public TPSPlugin
{
public:
    void CompileImport1(TScriptCompiler& iCompiler) override;
    static const std::vector<TScriptInterfaceTable>& Tables();
};

TPSNativeRoutine JoystickGetConfigDataRoutine();
TPSNativeRoutine JoystickSetConfigDataRoutine();
TPSNativeRoutine K8055GetConfigDataRoutine();
TPSNativeRoutine K8055SetConfigDataRoutine();

void AppendCoreRemoteInterfacesTables1(std::vector<TScriptInterfaceTable>& ioTables);
QStringList ListedCoreRemoteInterfaces();
