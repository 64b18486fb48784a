#pragma once

// The stream monitor's script plug-in: makes its types and interfaces
// known to every script ("StreamMonitorTypes", then
// "StreamMonitorInterfaces") and declares "function StreamMonitor:
// IStreamMonitorModule;", the instance's stream monitor module (raising
// "Module not found" without one). The stream monitor's module provides it.

#include "scripting/BaseScriptPlugin.h"

class TStreamMonitorScriptPlugin : public TBaseScriptPlugin
{
    KV_CLASS(TStreamMonitorScriptPlugin, TBaseScriptPlugin)

public:
    explicit TStreamMonitorScriptPlugin(IInstanceData* iInstance);

    void OnCreate(IScript* iScript) override;
    void OnCompile(IScript* iScript) override;
    void Finalize() override {}

protected:
    ~TStreamMonitorScriptPlugin() override;
};
