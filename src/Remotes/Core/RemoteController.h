#pragma once

// TRemoteController: the instance's one command router and the list of its
// remotes (see RemoteControllerIntf.h for the command language's split
// rules). Every command handler of the system observes it (or subscribes
// to MSG_EXECUTE) and picks out the commands addressed to it, or registers
// the word its commands begin with and is posted only those; the router
// knows none but "SLEEP n" and "BUGREPORT".
//
// Its queue is served on the shared "Default" dispatch thread: the
// MSG_REMOTE_COMMAND [text] its remotes post run there, each under the
// policy of the remote that sent it. A SLEEP never waits on the caller's
// thread (the router owns none): the commands after it are posted to the
// controller itself through the bus's delay queue and announced when due.

#include "Classes/Messaging/KestrovaTypes.h"
#include "Remotes/Core/RemoteList.h"

#include <QString>
#include <QStringList>

#include <mutex>
#include <optional>
#include <vector>

class TRemoteController final : public TRemoteList, public virtual IRemoteController
{
    KV_CLASS(TRemoteController, TRemoteList)

public:
    explicit TRemoteController(IInstanceData* iInstance);

    void ExecuteCommand(const QString& iCommand) override;
    void ExecuteCommandWithPolicy(const QString& iCommand, const TCommandPolicy& iPolicy) override;
    void AddCommandHandler(TMessageHandle iHandler, const QString& iWord) override;
    void RemoveCommandHandler(TMessageHandle iHandler) override;

    // A passive TRemoteList: a copy routes nothing and switches no remote.
    TRef<IBaseList> CreateEmpty() const override;

protected:
    ~TRemoteController() override;

    void DoProcessMessage(const TMessageRec& iMessage) override;

private:
    struct TCommandHandler
    {
        TMessageHandle Handler = 0;
        QString Word;
    };

    // The commands still to run after a SLEEP.
    struct TPendingCommands
    {
        QStringList Commands;
        std::optional<TCommandPolicy> Policy;
    };

    void Run(const QStringList& iCommands, const std::optional<TCommandPolicy>& iPolicy);
    bool PolicyAllows(const TCommandPolicy& iPolicy, const QString& iCommand) const;
    // MSG_EXECUTE [command], with the policy of its source as the extra
    // data; [command, true] for a command from a source with a policy: the
    // files its handler reads on its own (the includes of a playlist it
    // loads) must lie inside the allowed folders too.
    void Announce(const QString& iCommand, const std::optional<TCommandPolicy>& iPolicy);
    // Null for a sender that is none of the remotes; a remote without its
    // own policy gets the default one.
    std::optional<TCommandPolicy> PolicyOfRemote(TObjectID iSender) const;

    // Its own small lock: commands run on many threads and take no object lock.
    mutable std::mutex fHandlersLock;
    std::vector<TCommandHandler> fHandlers;
};
