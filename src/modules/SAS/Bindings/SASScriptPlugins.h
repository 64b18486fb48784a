#pragma once

// The script plug-ins of the SAS module (one object of each per script):
//
// - TSASScriptPlugin makes the SAS types, constants and interfaces known to
//   the script and declares SASRemote(iIndex), the iIndex-th SAS remote of
//   the instance's remote list (serial or TCP, counted from 0), raising
//   "No such remote (%d)." when there is none.
// - TSASNotificationScriptPlugin turns the SAS remotes' messages into calls
//   of the script's procedures OnSASCommand (the low byte of the code, the
//   data as a string), OnSASPFLOn/OnSASPFLOff (the source name) and
//   OnSASGPIOn/OnSASGPIOff (the GPI 1 to 64), each with the sending remote
//   (nil when it is not in the remote list), on its queue's thread.

#include "Classes/Objects/InstanceObject.h"
#include "modules/SAS/SASRemoteIntf.h"
#include "modules/Scripting/ScriptPluginIntf.h"

#include <QStringList>

#include <mutex>

// The iIndex-th SAS remote of the instance; raises "No such remote (%d).".
TRef<ISASRemote> SASRemote(IInstanceData* iInstance, int iIndex);

class TSASScriptPlugin : public TInstanceObject, public virtual IScriptPlugin
{
    KV_CLASS(TSASScriptPlugin, TInstanceObject)

public:
    explicit TSASScriptPlugin(IInstanceData* iInstance);

    static QStringList FunctionHeaders();

    void OnCreate(IScript* iScript) override;
    void OnCompile(IScript* iScript) override;
    void AfterCompile(IScript*) override {}
    void Finalize() override {}

protected:
    ~TSASScriptPlugin() override;
};

class TSASNotificationScriptPlugin : public TInstanceObject, public virtual IScriptPlugin
{
    KV_CLASS(TSASNotificationScriptPlugin, TInstanceObject)

public:
    explicit TSASNotificationScriptPlugin(IInstanceData* iInstance);

    void OnCreate(IScript*) override {}
    void OnCompile(IScript*) override {}
    void AfterCompile(IScript* iScript) override;
    void Finalize() override;

protected:
    ~TSASNotificationScriptPlugin() override;

    void AfterConstruction() override;
    void DoProcessMessage(const TMessageRec& iMessage) override;

private:
    struct TProcedures
    {
        TScriptRoutine OnSASCommand;
        TScriptRoutine OnSASPFLOn;
        TScriptRoutine OnSASPFLOff;
        TScriptRoutine OnSASGPIOn;
        TScriptRoutine OnSASGPIOff;
    };

    TProcedures Procedures() const;
    void Dispatch(const TProcedures& iProcedures, const TMessageRec& iMessage) const;
    TRef<ISASRemote> Sender(TObjectID iSender) const;

    mutable std::mutex fProceduresLock;
    TProcedures fProcedures;
};
