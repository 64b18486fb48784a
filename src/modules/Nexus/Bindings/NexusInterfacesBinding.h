#pragma once

// The script declarations of the Nexus link's interfaces ("NexusInterfaces"):
// a connection's settings and their
// list, the server client, the Nexus database, the schedule importer and
// the modules, one table per interface generated from the C++ headers by
// scripts/gen-script-bindings.py (NexusInterfacesTables1.cpp, from
// NexusInterfaces.list). The client's request and reply records cross as
// script records.

#include "scripting/ScriptBinding.h"
#include "scripting/ScriptInterfaceTable.h"

class TPSImport_NexusInterfaces : public TPSPlugin
{
public:
    void CompileImport1(TScriptCompiler& iCompiler) override;
    static const std::vector<TScriptInterfaceTable>& Tables();
};

void AppendNexusInterfacesTables1(std::vector<TScriptInterfaceTable>& ioTables);
QStringList ListedNexusInterfaces();
