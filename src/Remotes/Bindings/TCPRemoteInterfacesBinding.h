#pragma once

// The script declarations of the network remotes' interfaces (the module, the TCP, JSON and UDP remotes and the network log outputs) ("TCPRemoteInterfaces"), one table per
// interface generated from the C++ headers by scripts/gen-script-bindings.py
// (TCPRemoteInterfacesTables1.cpp, from TCPRemoteInterfaces.list).

#include "scripting/ScriptBinding.h"
#include "scripting/ScriptInterfaceTable.h"

class TPSImport_TCPRemoteInterfaces : public TPSPlugin
{
public:
    void CompileImport1(TScriptCompiler& iCompiler) override;
    static const std::vector<TScriptInterfaceTable>& Tables();
};

void AppendTCPRemoteInterfacesTables1(std::vector<TScriptInterfaceTable>& ioTables);
QStringList ListedTCPRemoteInterfaces();
