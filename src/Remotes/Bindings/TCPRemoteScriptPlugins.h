#pragma once

// The script plug-ins of the TCP remote module (one object of each per
// script):
//
// - TTCPRemoteScriptPlugin makes the network remotes' types known to the
//   script and declares the functions that find the configured remotes and
//   send text or JSON to any host (Remotes/TCPRemoteScriptFunctions.h).
//   The sends block the script's thread and raise the socket errors into it.
// - TTCPRemoteNotificationScriptPlugin turns the JSON remotes' messages into
//   calls of the script's event procedures OnJSONServerRemoteClientConnect,
//   ...Disconnect, ...Data, ...DataObject and OnJSONClientRemoteConnect,
//   ...Disconnect, ...Data, ...DataObject, on its queue's thread (the shared
//   "Default" one), one at a time. A procedure the script does not define is
//   skipped; the DataObject forms get JSON objects only. The JSON clients'
//   connect and disconnect procedures get client ID 0.

#include "Classes/Objects/InstanceObject.h"
#include "modules/Scripting/ScriptPluginIntf.h"

#include <QStringList>

#include <mutex>

class TTCPRemoteScriptPlugin : public TInstanceObject, public virtual IScriptPlugin
{
    KV_CLASS(TTCPRemoteScriptPlugin, TInstanceObject)

public:
    explicit TTCPRemoteScriptPlugin(IInstanceData* iInstance);

    // The headers declared by OnCompile, in order.
    static QStringList FunctionHeaders();

    void OnCreate(IScript* iScript) override;
    void OnCompile(IScript* iScript) override;
    void AfterCompile(IScript*) override {}
    void Finalize() override {}

protected:
    ~TTCPRemoteScriptPlugin() override;
};

class TTCPRemoteNotificationScriptPlugin : public TInstanceObject, public virtual IScriptPlugin
{
    KV_CLASS(TTCPRemoteNotificationScriptPlugin, TInstanceObject)

public:
    explicit TTCPRemoteNotificationScriptPlugin(IInstanceData* iInstance);

    void OnCreate(IScript*) override {}
    void OnCompile(IScript*) override {}
    // Binds each event procedure the script defines.
    void AfterCompile(IScript* iScript) override;
    // Unbinds everything: no procedure runs afterwards.
    void Finalize() override;

protected:
    ~TTCPRemoteNotificationScriptPlugin() override;

    // Subscribes to the JSON remotes' six message types.
    void AfterConstruction() override;
    void DoProcessMessage(const TMessageRec& iMessage) override;

private:
    struct TProcedures
    {
        TScriptRoutine OnJSONServerRemoteClientConnect;
        TScriptRoutine OnJSONServerRemoteClientDisconnect;
        TScriptRoutine OnJSONServerRemoteClientData;
        TScriptRoutine OnJSONServerRemoteClientDataObject;
        TScriptRoutine OnJSONClientRemoteConnect;
        TScriptRoutine OnJSONClientRemoteDisconnect;
        TScriptRoutine OnJSONClientRemoteData;
        TScriptRoutine OnJSONClientRemoteDataObject;
    };

    TProcedures Procedures() const;
    void Dispatch(const TProcedures& iProcedures, const TMessageRec& iMessage) const;

    // Bound on the script's thread, called on the queue's.
    mutable std::mutex fProceduresLock;
    TProcedures fProcedures;
};
