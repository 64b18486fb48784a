#pragma once

// The script declarations of the Axia player options and the port and pin limits ("AxiaTypes").

#include "scripting/ScriptBinding.h"

class TPSImport_AxiaTypes : public TPSPlugin
{
public:
    void CompileImport1(TScriptCompiler& iCompiler) override;
};
