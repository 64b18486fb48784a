#pragma once

// The script host of a background script: the host's script plug-ins, then
// the core notification plug-in (the events and timers) and every
// notification plug-in class the modules registered under
// INotificationScriptPlugin, in the factory's order. After a successful
// compilation each notification plug-in binds its event procedures and
// names the procedures others call directly; those the script declares are
// kept, upper-cased, as its cached methods.

#include "scripting/BaseScriptPlugin.h"
#include "scripting/KestrovaScript.h"

#include <QList>
#include <QStringList>

#include <vector>

class TKestrovaNotificationScript : public TKestrovaScript
{
public:
    // iMessageHandle: the queue of the owning background script, where the
    // script's timer messages go.
    TKestrovaNotificationScript(IInstanceData* iInstance, TMessageHandle iMessageHandle);
    ~TKestrovaNotificationScript() override;

    // The host's compilation, then each notification plug-in's binding.
    void Compile() override;

    // Every plug-in's types in plug-in order (a type may repeat).
    QList<TMessageType> GetSubscribedMessages() const { return fSubscribedMessageTypes; }
    const QStringList& CachedMethods() const { return fCachedMethods; }
    // Hands the message to each notification plug-in in order; an exception
    // of a script procedure leaves at once.
    void ProcessMessage(const TMessageRec& iMessage);

protected:
    void OnCompileHook(TScriptCompiler& iCompiler) override;

private:
    void CreateNotificationPlugins();

    TMessageHandle fMessageHandle;
    std::vector<TRef<INotificationScriptPlugin>> fNotificationPlugins;
    QList<TMessageType> fSubscribedMessageTypes;
    QStringList fCachedMethods;
};
