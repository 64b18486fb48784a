#pragma once

// The script declarations of the stream monitor's types
// ("StreamMonitorTypes"): the stream states and action lists (written from
// the program's member lists), the configuration category's name and the
// change detail of a stream's state.

#include "scripting/ScriptBinding.h"

class TPSImport_StreamMonitorTypes : public TPSPlugin
{
public:
    void CompileImport1(TScriptCompiler& iCompiler) override;
};

// Registers "StreamMonitorTypes" and "StreamMonitorInterfaces" (once).
void RegisterStreamMonitorScriptBindings();
