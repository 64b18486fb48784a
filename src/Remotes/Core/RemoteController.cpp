#include "Remotes/Core/RemoteController.h"

#include "Classes/Instance/BugReport.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageDispatcher.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/ObservableIntf.h"
#include "Foundation/Exceptions.h"
#include "Remotes/Core/CommandPolicy.h"
#include "Remotes/Core/CommandWaitScope.h"
#include "Remotes/Core/CommandSplitter.h"
#include "logging/SystemLogIntf.h"

#include <QRegularExpression>

#include <chrono>
#include <thread>

namespace {

// The milliseconds of a "SLEEP n" command; nothing for any other command.
std::optional<qint32> SleepTime(const QString& iCommand)
{
    static const QRegularExpression sleep(QStringLiteral("^SLEEP (\\d+)"));
    const QRegularExpressionMatch match = sleep.match(iCommand);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const QString digits = match.captured(1);
    const qint32 milliseconds = digits.toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(digits));
    if (milliseconds > cMaxCommandSleep)
        throw EConvertError(
            QStringLiteral("SLEEP %1 is longer than the longest wait allowed, %2 ms").arg(digits).arg(cMaxCommandSleep));
    return milliseconds;
}

} // namespace

KV_DEFINE_CLASS(TRemoteController, [](TClassInfoBuilder<TRemoteController>& b) { b.Implements<IRemoteController>(); })

TRemoteController::TRemoteController(IInstanceData* iInstance)
    : TRemoteList(iInstance, true)
{
}

TRemoteController::~TRemoteController() = default;

TRef<IBaseList> TRemoteController::CreateEmpty() const
{
    return MakeInstanceObject<TRemoteList>(Instance());
}

void TRemoteController::ExecuteCommand(const QString& iCommand)
{
    Run(SplitCommands(iCommand), std::nullopt);
}

void TRemoteController::ExecuteCommandWithPolicy(const QString& iCommand, const TCommandPolicy& iPolicy)
{
    Run(SplitCommands(iCommand), iPolicy);
}

void TRemoteController::Run(const QStringList& iCommands, const std::optional<TCommandPolicy>& iPolicy)
{
    for (qsizetype index = 0; index < iCommands.size(); ++index) {
        const QString& command = iCommands.at(index);
        if (const std::optional<qint32> sleep = SleepTime(command)) {
            // The caller's thread is not ours to hold (a receiver, a server,
            // a playback control, a shared dispatch thread) unless it lent
            // itself: else the rest comes back through the bus's delay queue.
            if (TCommandWaitScope::Active() && !CurrentThreadIsSharedDispatchThread()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(*sleep));
                continue;
            }
            const QStringList rest = iCommands.mid(index + 1);
            if (!rest.isEmpty())
                PostMessageDelayedIntf(GetMessageHandle(), *sleep, MSG_EXECUTE,
                                       TDataWrapper<TPendingCommands>::Create({rest, iPolicy}));
            return;
        }
        if (command == QLatin1String("BUGREPORT")) {
            SaveBugReport(Instance(), true);
            continue;
        }
        if (iPolicy && !PolicyAllows(*iPolicy, command))
            continue;
        Announce(command, iPolicy);
    }
}

bool TRemoteController::PolicyAllows(const TCommandPolicy& iPolicy, const QString& iCommand) const
{
    const QString refusal = CheckCommandPolicy(Instance(), iPolicy, iCommand);
    if (refusal.isEmpty())
        return true;
    if (ISystemLog* log = Instance()->GetSystemLog())
        log->Log(lcWarning, QStringLiteral("%1: command \"%2\" refused: %3").arg(iPolicy.Source, iCommand, refusal));
    return false;
}

void TRemoteController::AddCommandHandler(TMessageHandle iHandler, const QString& iWord)
{
    const std::lock_guard lock(fHandlersLock);
    for (TCommandHandler& handler : fHandlers)
        if (handler.Handler == iHandler) {
            handler.Word = iWord;
            return;
        }
    fHandlers.push_back({iHandler, iWord});
}

void TRemoteController::RemoveCommandHandler(TMessageHandle iHandler)
{
    const std::lock_guard lock(fHandlersLock);
    std::erase_if(fHandlers, [iHandler](const TCommandHandler& iEntry) { return iEntry.Handler == iHandler; });
}

void TRemoteController::Announce(const QString& iCommand, const std::optional<TCommandPolicy>& iPolicy)
{
    // The policy goes along for handlers that run more commands for the
    // source (an action list file).
    const TRef<IInterface> policy =
        iPolicy ? TRef<IInterface>(TDataWrapper<TCommandPolicy>::Create(*iPolicy)) : TRef<IInterface>();
    const TVariantArray data = iPolicy ? TVariantArray{iCommand, true} : TVariantArray{iCommand};
    NotifyObservers(MSG_EXECUTE, data, policy);
    std::vector<TMessageHandle> addressed;
    {
        const std::lock_guard lock(fHandlersLock);
        for (const TCommandHandler& handler : fHandlers)
            if (!handler.Word.isEmpty() && iCommand.startsWith(handler.Word)
                && (iCommand.size() == handler.Word.size() || iCommand.at(handler.Word.size()) == u' '))
                addressed.push_back(handler.Handler);
    }
    if (addressed.empty())
        return;
    IMessageDispatcher* dispatcher = Instance()->GetMessageDispatcher();
    for (const TMessageHandle handler : addressed)
        dispatcher->PostMessage(handler, GetObjectID(), MSG_EXECUTE, data, policy);
}

std::optional<TCommandPolicy> TRemoteController::PolicyOfRemote(TObjectID iSender) const
{
    return RunInRead([&]() -> std::optional<TCommandPolicy> {
        for (int index = 0; index < ItemCount(); ++index) {
            IInterface* item = ItemAt(index);
            const TRef<IObservable> observable = Query<IObservable>(item);
            if (!observable || observable->GetObjectID() != iSender)
                continue;
            if (const TRef<IRemoteCommandPolicy> own = Query<IRemoteCommandPolicy>(item))
                return own->GetCommandPolicy();
            TCommandPolicy policy;
            policy.Source = QueryForced<IRemote>(item)->GetCaption();
            return policy;
        }
        return std::nullopt;
    });
}

void TRemoteController::DoProcessMessage(const TMessageRec& iMessage)
{
    TRemoteList::DoProcessMessage(iMessage);
    if (iMessage.MessageType == MSG_REMOTE_COMMAND) {
        const QString command = iMessage.Data.value(0).toString();
        // A text from none of the remotes (a message through the bus) is
        // treated as one from outside the machine.
        std::optional<TCommandPolicy> policy = PolicyOfRemote(iMessage.Sender);
        if (!policy)
            policy = TCommandPolicy{false, QStringLiteral("Unknown remote")};
        Run(SplitCommands(command), policy);
        return;
    }
    if (iMessage.MessageType == MSG_EXECUTE && iMessage.Sender == GetObjectID()) {
        if (const TRef<IDataWrapper<TPendingCommands>> pending =
                Query<IDataWrapper<TPendingCommands>>(iMessage.ExtData.Get())) {
            const TPendingCommands& rest = pending->GetData();
            Run(rest.Commands, rest.Policy);
        }
    }
}
