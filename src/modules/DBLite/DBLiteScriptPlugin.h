#pragma once

// The library database's script plug-in: scripts get three
// routines: "DB", the instance's database of an index as a library
// connection (nil for any other kind of database), "DBAccess", a new
// access of that connection (an error for any other kind) and
// "CloneDatabase", the copy of a library to another engine.

#include "scripting/BaseScriptPlugin.h"

#include <QStringList>

class TDBLiteScriptPlugin : public TBaseScriptPlugin
{
    KV_CLASS(TDBLiteScriptPlugin, TBaseScriptPlugin)

public:
    explicit TDBLiteScriptPlugin(IInstanceData* iInstance);

    void OnCreate(IScript* iScript) override;
    void OnCompile(IScript* iScript) override;
    void Finalize() override {}

    // The headers the routines are declared with, in that order.
    static QStringList FunctionHeaders();

protected:
    ~TDBLiteScriptPlugin() override;
};
