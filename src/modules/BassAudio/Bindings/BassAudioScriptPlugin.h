#pragma once

// The audio engine's script plug-in: makes the engine's interfaces and
// types known to every script ("BassInterfaces", then "BassTypes"); it
// declares no functions of its own. The engine's module provides it.

#include "scripting/BaseScriptPlugin.h"

class TBassAudioScriptPlugin : public TBaseScriptPlugin
{
    KV_CLASS(TBassAudioScriptPlugin, TBaseScriptPlugin)

public:
    explicit TBassAudioScriptPlugin(IInstanceData* iInstance);

    void OnCreate(IScript* iScript) override;
    void OnCompile(IScript*) override {}
    void Finalize() override {}

protected:
    ~TBassAudioScriptPlugin() override;
};
