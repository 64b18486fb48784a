#pragma once

// The script plug-ins of the DHD module (one object of each per script):
//
// - TDHDScriptPlugin makes the DHD types, constants and interfaces known to
//   the script and declares DHDRemote, RM2200DRemote and
//   DHDControlAPIRemote(iIndex): the iIndex-th remote of that kind in the
//   instance's remote list (from 0), raising "Unable to locate remote: %s"
//   with the lookup's message when there is none.
// - TDHDNotificationScriptPlugin turns the DHD and Control API remotes'
//   messages into calls of the script's On... procedures, each with the
//   sending remote (nil when it is no longer in the remote list), on its
//   queue's thread; at most one procedure per message.

#include "Classes/Objects/InstanceObject.h"
#include "modules/DHD/DHDRemoteIntf.h"
#include "modules/Scripting/ScriptPluginIntf.h"

#include <QStringList>

#include <mutex>

class TDHDScriptPlugin : public TInstanceObject, public virtual IScriptPlugin
{
    KV_CLASS(TDHDScriptPlugin, TInstanceObject)

public:
    explicit TDHDScriptPlugin(IInstanceData* iInstance);

    static QStringList FunctionHeaders();

    void OnCreate(IScript* iScript) override;
    void OnCompile(IScript* iScript) override;
    void AfterCompile(IScript*) override {}
    void Finalize() override {}

protected:
    ~TDHDScriptPlugin() override;
};

class TDHDNotificationScriptPlugin : public TInstanceObject, public virtual IScriptPlugin
{
    KV_CLASS(TDHDNotificationScriptPlugin, TInstanceObject)

public:
    explicit TDHDNotificationScriptPlugin(IInstanceData* iInstance);

    void OnCreate(IScript*) override {}
    void OnCompile(IScript*) override {}
    void AfterCompile(IScript* iScript) override;
    void Finalize() override;

protected:
    ~TDHDNotificationScriptPlugin() override;

    void AfterConstruction() override;
    void DoProcessMessage(const TMessageRec& iMessage) override;

private:
    struct TProcedures
    {
        TScriptRoutine OnDHDCommand;
        TScriptRoutine OnDHDFaderOn;
        TScriptRoutine OnDHDFaderPFL;
        TScriptRoutine OnDHDFaderLevel;
        TScriptRoutine OnDHDLogic;
        TScriptRoutine OnDHDControlAPIConnected;
        TScriptRoutine OnDHDControlAPIDisconnected;
        TScriptRoutine OnDHDControlAPILogic;
        TScriptRoutine OnDHDControlAPIChannelOn;
    };

    TProcedures Procedures() const;
    void Dispatch(const TProcedures& iProcedures, const TMessageRec& iMessage) const;
    template <class I>
    TRef<IInterface> Sender(TObjectID iSender) const;

    mutable std::mutex fProceduresLock;
    TProcedures fProcedures;
};
