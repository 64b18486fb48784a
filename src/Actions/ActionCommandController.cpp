/*
 * Turns announced command texts into background runs of the matching action lists. The constructor
 * creates the command list, AfterConstruction puts it under the controller's lock and subscribes
 * to the remote controller if the instance has one, and from then on messages drive the work:
 * DoProcessMessage filters them and RunMatching selects and starts the lists.
 */
#include "Actions/ActionCommandController.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/InstanceObject.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Remotes/Core/RemoteControllerIntf.h"

#include <QList>

KV_DEFINE_CLASS(TAtionCommandController, [](TClassInfoBuilder<TAtionCommandController>& b) {
    b.Implements<IActionCommandController>();
    b.Attribute(MessageQueueTypeAttribute(mqtDefault));
})

TAtionCommandController::TAtionCommandController(IInstanceData* iInstance)
    : TUpdateObject(iInstance)
    , fCommands(MakeInstanceObject<TActionCommandList>(iInstance, false))
{
}

TAtionCommandController::~TAtionCommandController() = default;

void TAtionCommandController::AfterConstruction()
{
    TUpdateObject::AfterConstruction();
    fCommands->SetSharedLock(ObjectLock().Get());
    if (IRemoteController* router = Instance()->GetRemoteController())
        MessageQueue()->BeginObserve(router);
}

TRef<IActionCommandList> TAtionCommandController::GetCommands() const
{
    return fCommands;
}

void TAtionCommandController::DoProcessMessage(const TMessageRec& iMessage)
{
    TUpdateObject::DoProcessMessage(iMessage);
    if (iMessage.MessageType == MSG_EXECUTE && fCommands->GetActive())
        RunMatching(iMessage.Data.value(0).toString());
}

void TAtionCommandController::RunMatching(const QString& iCommand)
{
    // Matches are collected under the read lock and started after its release, so starting runs
    // does not hold up edits to the commands. With two enabled commands "JINGLE" and one "jingle",
    // announcing "JINGLE" collects two lists. The references keep them alive until they are
    // started.
    QList<TRef<IActionList>> matches;
    RunInRead([&] {
        for (int index = 0; index < fCommands->GetCount(); ++index) {
            const TRef<IActionCommand> command = fCommands->GetItem(index);
            if (command->GetEnabled() && command->GetCommand() == iCommand)
                matches.append(command->GetActions());
        }
    });
    for (const TRef<IActionList>& actions : matches)
        actions->ExecuteAsync(0, 0);
}
