#pragma once

// The stream monitor's script plug-in: makes its types and interfaces
// known to every script ("StreamMonitorTypes", then
// "StreamMonitorInterfaces"); it declares no functions. The stream
// monitor's module provides it.

#include "scripting/BaseScriptPlugin.h"

class TStreamMonitorScriptPlugin : public TBaseScriptPlugin
{
    KV_CLASS(TStreamMonitorScriptPlugin, TBaseScriptPlugin)

public:
    explicit TStreamMonitorScriptPlugin(IInstanceData* iInstance);

    void OnCreate(IScript* iScript) override;
    void OnCompile(IScript*) override {}
    void Finalize() override {}

protected:
    ~TStreamMonitorScriptPlugin() override;
};
