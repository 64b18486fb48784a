#pragma once

// The Nexus script plug-in: makes the Nexus types and interfaces known to
// every script ("NexusTypes", then "NexusInterfaces") and adds two
// functions: GetNexusBackendSettings, the core module's live connection
// list (the same list on every call), and CreateNexusBackend, a new server
// client on its own copy of the given settings, with its own token cache,
// freed with the script's last reference.

#include "scripting/BaseScriptPlugin.h"

class TNexusScriptPlugin : public TBaseScriptPlugin
{
    KV_CLASS(TNexusScriptPlugin, TBaseScriptPlugin)

public:
    explicit TNexusScriptPlugin(IInstanceData* iInstance);

    void OnCreate(IScript* iScript) override;
    void OnCompile(IScript* iScript) override;
    void Finalize() override {}

protected:
    ~TNexusScriptPlugin() override;
};
