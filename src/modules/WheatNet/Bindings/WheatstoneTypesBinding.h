#pragma once

// The script declarations of the mixer's input commands and the input and SLIO limits ("WheatstoneTypes").

#include "scripting/ScriptBinding.h"

class TPSImport_WheatstoneTypes : public TPSPlugin
{
public:
    void CompileImport1(TScriptCompiler& iCompiler) override;
};
