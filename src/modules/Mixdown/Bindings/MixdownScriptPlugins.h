#pragma once

// The mixdown's script functions, in every script: DefaultMixdownOptions,
// MixdownPlaylist, MixdownPlaylistEx and MixdownPlaylistWithOptions. They
// render on the script's thread without a progress window; a failure
// reaches the script as a run-time error.

#include "scripting/BaseScriptPlugin.h"

#include <QStringList>

class TMixdownScriptPlugin : public TBaseScriptPlugin
{
    KV_CLASS(TMixdownScriptPlugin, TBaseScriptPlugin)

public:
    explicit TMixdownScriptPlugin(IInstanceData* iInstance);

    // The headers declared by OnCompile, in order.
    static QStringList FunctionHeaders();

    // Adds the unit "MixdownInterfaces".
    void OnCreate(IScript* iScript) override;
    void OnCompile(IScript* iScript) override;
    void Finalize() override {}

protected:
    ~TMixdownScriptPlugin() override;
};
