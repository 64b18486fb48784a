#pragma once

// The standard REST plug-ins: command execution, running a restricted
// action list, and read-only status. Each class ID is also the permission
// a user needs to reach the plug-in. The REST module registers
// TExecuteCommandRESTPlugin and TGeneralReadRESTPlugin with the factory;
// every REST remote also makes all three itself, so a remote works without
// the module.

#include "Remotes/REST/RESTPlugin.h"

#include <QStringList>

class IInstanceData;

// The class ID (the permission) and the description of a plug-in, as the
// permission editor lists them.
struct TRESTPluginDescription
{
    QString ClassID;
    QString Description;
};

// The plug-ins every REST remote makes itself, in the order it asks them.
QList<TRESTPluginDescription> CoreRESTPluginDescriptions();
// New instances of them, in that order.
QList<TRef<IRESTPlugin>> CreateCoreRESTPlugins(IInstanceData* iInstance);

// POST /execute with "command": the text goes to the remote controller
// under the remote's command policy. Changing state wants POST and a bearer
// token, so a page that a browser opens with cached Basic credentials
// cannot run commands.
class TExecuteCommandRESTPlugin final : public TBaseInstanceRESTPlugin
{
    KV_CLASS(TExecuteCommandRESTPlugin, TBaseInstanceRESTPlugin)

public:
    explicit TExecuteCommandRESTPlugin(IInstanceData* iInstance);

protected:
    ~TExecuteCommandRESTPlugin() override;
};

// POST /actions: an action list as the JSON body, run asynchronously. It
// has its own permission, and only actions of the allowed classes run;
// every command of the command actions passes the remote's command policy
// when it runs (CommandPolicyScope.h).
class TExecuteActionsRESTPlugin final : public TBaseRESTPlugin
{
public:
    explicit TExecuteActionsRESTPlugin(IInstanceData* iInstance);
    QString GetObjectClassID() const override { return QStringLiteral("ExecuteActions"); }

    static const QStringList& AllowedActionClasses();

protected:
    ~TExecuteActionsRESTPlugin() override = default;

private:
    IInstanceData* fInstance;
};

// GET /status/onair, /runtimedata/<name>, /logic/<parameter>; raw GET /bugreport.
class TGeneralReadRESTPlugin final : public TBaseInstanceRESTPlugin
{
    KV_CLASS(TGeneralReadRESTPlugin, TBaseInstanceRESTPlugin)

public:
    explicit TGeneralReadRESTPlugin(IInstanceData* iInstance);
    void HandleRequestRaw(const TRawRESTRequest& iRequest, TRawRESTResponse& oResponse) override;

protected:
    ~TGeneralReadRESTPlugin() override;
};
