#pragma once

// The script declarations of the network remotes' types ("TCPRemoteTypes"):
// none so far; the unit is there so the plug-in's order holds when some come.

#include "scripting/ScriptBinding.h"

class TPSImport_TCPRemoteTypes : public TPSPlugin
{
public:
    void CompileImport1(TScriptCompiler&) override {}
};

// Registers "TCPRemoteTypes" and "TCPRemoteInterfaces" (once).
void RegisterTCPRemoteScriptBindings();
