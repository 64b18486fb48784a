#pragma once

// The records of REST requests and raw responses as background scripts
// see them ("ScriptingRESTTypes"): TRESTRequest, TRawRESTRequest and
// TRawRESTResponse, fields in the order the REST plug-in fills them. The
// scripting module's TScriptingRESTScriptPlugin adds the unit to every
// script.

#include "scripting/BaseScriptPlugin.h"
#include "scripting/ScriptBinding.h"

class TPSImport_ScriptingRESTTypes : public TPSPlugin
{
public:
    void CompileImport1(TScriptCompiler& iCompiler) override;
};

class TScriptingRESTScriptPlugin : public TBaseScriptPlugin
{
    KV_CLASS(TScriptingRESTScriptPlugin, TBaseScriptPlugin)

public:
    explicit TScriptingRESTScriptPlugin(IInstanceData* iInstance);

    void OnCreate(IScript* iScript) override;
    void OnCompile(IScript*) override {}
    void Finalize() override {}

protected:
    ~TScriptingRESTScriptPlugin() override;
};
