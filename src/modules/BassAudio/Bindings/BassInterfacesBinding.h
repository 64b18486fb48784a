#pragma once

// The script declarations of the audio engine's interfaces
// ("BassInterfaces"): the device accessors and managers, the module, the
// parameterized DSP plug-ins, record devices and audio sources, one table
// per interface generated from the C++ headers by
// scripts/gen-script-bindings.py (BassInterfacesTables1.cpp, from
// BassInterfaces.list). The engine's script plug-in adds it before
// "BassTypes", so headers naming the types of that unit (the module's
// options) keep their places without being callable.

#include "scripting/ScriptBinding.h"
#include "scripting/ScriptInterfaceTable.h"

class TPSImport_BassInterfaces : public TPSPlugin
{
public:
    void CompileImport1(TScriptCompiler& iCompiler) override;
    static const std::vector<TScriptInterfaceTable>& Tables();
};

void AppendBassInterfacesTables1(std::vector<TScriptInterfaceTable>& ioTables);
QStringList ListedBassInterfaces();
