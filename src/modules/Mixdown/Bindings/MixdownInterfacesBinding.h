#pragma once

// The script unit "MixdownInterfaces": the record TMixdownOptions and the
// interface IMixdownModule. The interfaces its declarations name
// (IPlaylist, IFileEncoderSettings, IStreamDSPPluginList, IModule) are
// declared here too when no unit has declared them yet, so scripts can pass
// them on; their own units complete them.

#include "scripting/ScriptBinding.h"

class TPSImport_MixdownInterfaces : public TPSPlugin
{
public:
    void CompileImport1(TScriptCompiler& iCompiler) override;
};

// Registers the unit with the binding registry (once; called from main and tests).
void RegisterMixdownScriptBindings();
