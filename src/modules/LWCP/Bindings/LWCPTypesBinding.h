#pragma once

// The script declarations of the LWCP token and value types ("LWCPTypes").

#include "scripting/ScriptBinding.h"

class TPSImport_LWCPTypes : public TPSPlugin
{
public:
    void CompileImport1(TScriptCompiler& iCompiler) override;
};
