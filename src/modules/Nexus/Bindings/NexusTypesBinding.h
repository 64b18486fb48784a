#pragma once

// The script declarations of the Nexus link's types ("NexusTypes"): its
// enumerations and sets (written from the program's member lists), the
// attribute field, request and reply records, and the constants.

#include "scripting/ScriptBinding.h"

class TPSImport_NexusTypes : public TPSPlugin
{
public:
    void CompileImport1(TScriptCompiler& iCompiler) override;
};

// Registers "NexusTypes" and "NexusInterfaces" (once).
void RegisterNexusScriptBindings();
