#pragma once

// The scripting module: runs script files once on request (the text
// command "RUNSCRIPT <file>", the run-script action and IScriptingModule),
// and owns the background scripts of configuration category "scripting",
// sections "NotificationScript0" ... (switched on at the instance's
// start-up in the playout).
//
// A script a "RUNSCRIPT" command starts runs on a thread of its own (at
// most cMaxCommandScripts at once; more are refused with a log line), so a
// script that runs long holds up neither the next command nor the module.
// Every run-once script, however started, runs under the time limit of
// "Kestrova" / "Options" / "RunScriptTimeLimit" (ms, default
// cDefaultRunScriptTimeLimit, 0: none), which ends it with a log line, and
// the command "STOPSCRIPTS" ends every run-once script running then.

#include "Classes/Objects/Module.h"
#include "modules/Scripting/ScriptingModuleIntf.h"

#include <list>
#include <memory>
#include <mutex>
#include <vector>

class TKestrovaScript;

class TScriptingModule : public TModule, public virtual IScriptingModule
{
    KV_CLASS(TScriptingModule, TModule)

public:
    explicit TScriptingModule(IInstanceData* iInstance);

    void Initialize() override;
    void Finalize() override;

    static constexpr int cDefaultRunScriptTimeLimit = 300000;
    static constexpr int cMaxCommandScripts = 16;

    TRef<IStrings> GetCommandList() override;
    void RunScript(const QString& iFilename, const QStringList& iParameters, IPlaylist* iPlaylist) override;
    TRef<INotificationScriptList> GetNotificationScripts() const override;
    // Ends every run-once script running now at its next check; how many.
    int StopRunningScripts();
    // Run-once scripts running now.
    int RunningScriptCount() const;

    // iFilename as RunScript opens it.
    QString ResolveScriptFilename(const QString& iFilename) const;
    // The file name of a "RUNSCRIPT" command (trimmed), or empty when the
    // text is no such command.
    static QString RunScriptCommandFile(const QString& iCommand);
    static bool IsStopScriptsCommand(const QString& iCommand);

protected:
    ~TScriptingModule() override;

    void DoProcessMessage(const TMessageRec& iMessage) override;

private:
    struct TCommandScript;
    void StartCommandScript(const QString& iFilename);
    // Joins the threads of command scripts that have ended (all: waits for every one).
    void JoinCommandScripts(bool iAll);

    TRef<INotificationScriptList> fNotificationScripts;
    TRef<IObservable> fRemoteController;
    // The run-once scripts running now, for STOPSCRIPTS.
    mutable std::mutex fRunningLock;
    std::vector<TKestrovaScript*> fRunning;
    // From Finalize on, a script that starts is stopped at once.
    bool fClosing = false;
    std::mutex fCommandScriptsLock;
    std::list<std::unique_ptr<TCommandScript>> fCommandScripts;
};
