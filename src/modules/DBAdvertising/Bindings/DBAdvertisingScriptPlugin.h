#pragma once

// The advertising procedures of every script, provided by the advertising
// module:
//   UpdateAdvertising(iItems) refreshes the playlist's advertising
//     containers, writes each error line to the system log and then the
//     number of containers inspected and changed;
//   UpdateAdvertisingEx(iItems, oInspected, oChanged, oErrors) refreshes
//     them and hands the counts and the error lines to the script, logging
//     nothing.
// Both run on the script's thread without a progress window; a failure of
// the refresh reaches the script as a run-time error.

#include "scripting/BaseScriptPlugin.h"

#include <QStringList>

class TDBAdvertisingScriptPlugin : public TBaseScriptPlugin
{
    KV_CLASS(TDBAdvertisingScriptPlugin, TBaseScriptPlugin)

public:
    explicit TDBAdvertisingScriptPlugin(IInstanceData* iInstance);

    // The headers declared by OnCompile, in order.
    static QStringList FunctionHeaders();

    void OnCreate(IScript*) override {}
    void OnCompile(IScript* iScript) override;
    void Finalize() override {}

protected:
    ~TDBAdvertisingScriptPlugin() override;
};
