#pragma once

// The scripting module: runs script files once on request (the text
// command "RUNSCRIPT <file>", the run-script action and IScriptingModule),
// and owns the background scripts of configuration category "scripting",
// sections "NotificationScript0" ... (switched on at the instance's
// start-up in the playout). Text commands are handled on the module's own
// thread: a script started by one runs to its end before the next command.

#include "Classes/Objects/Module.h"
#include "modules/Scripting/ScriptingModuleIntf.h"

class TScriptingModule : public TModule, public virtual IScriptingModule
{
    KV_CLASS(TScriptingModule, TModule)

public:
    explicit TScriptingModule(IInstanceData* iInstance);

    void Initialize() override;
    void Finalize() override;

    void RunScript(const QString& iFilename, const QStringList& iParameters, IPlaylist* iPlaylist) override;
    TRef<INotificationScriptList> GetNotificationScripts() const override;

    // iFilename as RunScript opens it.
    QString ResolveScriptFilename(const QString& iFilename) const;
    // The file name of a "RUNSCRIPT" command (trimmed), or empty when the
    // text is no such command.
    static QString RunScriptCommandFile(const QString& iCommand);

protected:
    ~TScriptingModule() override;

    void DoProcessMessage(const TMessageRec& iMessage) override;

private:
    TRef<INotificationScriptList> fNotificationScripts;
    TRef<IObservable> fRemoteController;
};
