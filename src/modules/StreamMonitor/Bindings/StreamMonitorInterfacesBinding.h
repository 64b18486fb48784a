#pragma once

// The script declarations of the stream monitor's interfaces (the monitored streams, their list and the module) ("StreamMonitorInterfaces"), one table per
// interface generated from the C++ headers by scripts/gen-script-bindings.py
// (StreamMonitorInterfacesTables1.cpp, from StreamMonitorInterfaces.list).

#include "scripting/ScriptBinding.h"
#include "scripting/ScriptInterfaceTable.h"

class TPSImport_StreamMonitorInterfaces : public TPSPlugin
{
public:
    void CompileImport1(TScriptCompiler& iCompiler) override;
    static const std::vector<TScriptInterfaceTable>& Tables();
};

void AppendStreamMonitorInterfacesTables1(std::vector<TScriptInterfaceTable>& ioTables);
QStringList ListedStreamMonitorInterfaces();
