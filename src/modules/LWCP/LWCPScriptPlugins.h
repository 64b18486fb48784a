#pragma once

// The script plug-ins of the LWCP module (one object of each per script):
//
// - TLWCPScriptPlugin declares "function VXLWCPRemote(iIndex: integer):
//   IVXLWCPRemote;", the iIndex-th VX remote (from 0) of the remote list;
//   none raises "No such remote (%d).".
// - TLWCPNotificationScriptPlugin calls the script's OnLWCPCommand(Remote,
//   Command, ObjectName, Data) for every parsed message of any LWCP remote
//   and OnVXLineEvent(Remote, Line, Hybrid, Comment, State, CallState, Time,
//   Cause, Busy, RemoteNumber, CallerID, Direction) for every line event,
//   on its queue's thread (the shared "Default" one). Remote is the remote
//   that sent the message, or nil when it is no longer in the list.

#include "Classes/Objects/InstanceObject.h"
#include "modules/Scripting/ScriptPluginIntf.h"

#include <QStringList>

#include <mutex>

class TLWCPScriptPlugin : public TInstanceObject, public virtual IScriptPlugin
{
    KV_CLASS(TLWCPScriptPlugin, TInstanceObject)

public:
    explicit TLWCPScriptPlugin(IInstanceData* iInstance);

    static QStringList FunctionHeaders();

    void OnCreate(IScript* iScript) override;
    void OnCompile(IScript* iScript) override;
    void AfterCompile(IScript*) override {}
    void Finalize() override {}

protected:
    ~TLWCPScriptPlugin() override;
};

class TLWCPNotificationScriptPlugin : public TInstanceObject, public virtual IScriptPlugin
{
    KV_CLASS(TLWCPNotificationScriptPlugin, TInstanceObject)

public:
    explicit TLWCPNotificationScriptPlugin(IInstanceData* iInstance);

    void OnCreate(IScript*) override {}
    void OnCompile(IScript*) override {}
    void AfterCompile(IScript* iScript) override;
    void Finalize() override;

protected:
    ~TLWCPNotificationScriptPlugin() override;

    void AfterConstruction() override;
    void DoProcessMessage(const TMessageRec& iMessage) override;

private:
    struct TProcedures
    {
        TScriptRoutine OnLWCPCommand;
        TScriptRoutine OnVXLineEvent;
    };
    TProcedures Procedures() const;

    mutable std::mutex fProceduresLock;
    TProcedures fProcedures;
};
