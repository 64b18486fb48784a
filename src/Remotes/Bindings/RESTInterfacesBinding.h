#pragma once

// The script declarations of the REST remote's interfaces (the client, the remote, plug-ins, the action and the log output) ("RESTInterfaces"), one table per
// interface generated from the C++ headers by scripts/gen-script-bindings.py
// (RESTInterfacesTables1.cpp, from RESTInterfaces.list).

#include "scripting/ScriptBinding.h"
#include "scripting/ScriptInterfaceTable.h"

class TPSImport_RESTInterfaces : public TPSPlugin
{
public:
    void CompileImport1(TScriptCompiler& iCompiler) override;
    static const std::vector<TScriptInterfaceTable>& Tables();
};

void AppendRESTInterfacesTables1(std::vector<TScriptInterfaceTable>& ioTables);
QStringList ListedRESTInterfaces();
