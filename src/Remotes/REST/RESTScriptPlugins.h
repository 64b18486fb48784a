#pragma once

// What scripts reach of the REST module.
//
// Functions (plain C++ here, declared to scripts by TRESTScriptPlugin):
// RESTRemote finds a configured REST remote, RESTExecuteCommand
// (Remotes/RESTClient.h) posts a command to another instance, _RESTError
// answers the REST request a script serves with an HTTP error, and the two
// CreateRESTClient... functions (Remotes/RESTClient.h) make a JSON client
// for any REST server.
//
// TRESTNotificationScriptPlugin hands the REST remotes' WebSocket events
// (a connection opened or closed, a text message) to the script's
// procedures OnWebSocketServerNewConnection, ...ConnectionClosed and
// ...TextData, one at a time on its queue's thread (the shared "Default"
// one). Each gets one record, a variant map: "Remote" (the IRESTRemote, to
// answer on), "Document" (the endpoint's path), "ConnectionInfo" (a map
// with "ID", "IP", "Port", "UserID", "UserName") and, for text, "Data".

#include "Classes/Objects/InstanceObject.h"
#include "Remotes/REST/RESTClient.h"
#include "Remotes/REST/RESTPlugin.h"
#include "modules/Scripting/ScriptPluginIntf.h"

#include <QStringList>
#include <QVariantMap>

#include <mutex>

class IInstanceData;
struct TMessageRec;

// The iIndex-th remote (from 0, in list order) of the remote controller's
// list that is a REST remote; raises EMessage "Unable to locate remote: %s"
// with the reason when there is none.
TRef<IRESTRemote> RESTRemote(IInstanceData* iInstance, int iIndex);
// Raises ERESTException with these values (the script's _RESTError).
[[noreturn]] void RaiseRESTError(int iCode, const QString& iErrorMessage, const QString& iContent);

// The record a script procedure gets for a WebSocket event message (210 to
// 212); an empty map for another message or one without its remote.
QVariantMap RESTWSEventRecord(const TMessageRec& iMessage);

class TRESTScriptPlugin : public TInstanceObject, public virtual IScriptPlugin
{
    KV_CLASS(TRESTScriptPlugin, TInstanceObject)

public:
    explicit TRESTScriptPlugin(IInstanceData* iInstance);

    // The headers declared by OnCompile, in order.
    static QStringList FunctionHeaders();

    // Adds the import units "RESTTypes" and "RESTInterfaces".
    void OnCreate(IScript* iScript) override;
    void OnCompile(IScript* iScript) override;
    void AfterCompile(IScript*) override {}
    void Finalize() override {}

protected:
    ~TRESTScriptPlugin() override;
};

class TRESTNotificationScriptPlugin : public TInstanceObject, public virtual IScriptPlugin
{
    KV_CLASS(TRESTNotificationScriptPlugin, TInstanceObject)

public:
    explicit TRESTNotificationScriptPlugin(IInstanceData* iInstance);

    void OnCreate(IScript*) override {}
    void OnCompile(IScript*) override {}
    // Binds each event procedure the script defines.
    void AfterCompile(IScript* iScript) override;
    // Unbinds everything: no procedure runs afterwards.
    void Finalize() override;

protected:
    ~TRESTNotificationScriptPlugin() override;

    // Subscribes to the three WebSocket event messages.
    void AfterConstruction() override;
    void DoProcessMessage(const TMessageRec& iMessage) override;

private:
    struct TProcedures
    {
        TScriptRoutine OnNewConnection;
        TScriptRoutine OnConnectionClosed;
        TScriptRoutine OnTextData;
    };

    TProcedures Procedures() const;

    // Bound on the script's thread, called on the queue's.
    mutable std::mutex fProceduresLock;
    TProcedures fProcedures;
};
