#include "Actions/ExecuteCommandAction.h"

#include "Classes/Instance/CommandPolicyScope.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Remotes/Core/CommandWaitScope.h"
#include "Remotes/Core/RemoteControllerIntf.h"

KV_DEFINE_CLASS(TExecuteCommandAction, [](TClassInfoBuilder<TExecuteCommandAction>& b) {
    b.Implements<IExecuteCommandAction>();
    b.Attribute(ClassIDAttribute(QStringLiteral("ExecuteCommand")));
    b.Attribute(ClassCategoryAttribute(QStringLiteral("Miscellaneous")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Execute command")));
    b.Field("fCommand", &TExecuteCommandAction::fCommand,
            PersistentStringAttribute(QStringLiteral("Command"), QString()));
})

TExecuteCommandAction::TExecuteCommandAction(IInstanceData* iInstance)
    : TBaseAction(iInstance)
{
}

TExecuteCommandAction::~TExecuteCommandAction() = default;

QString TExecuteCommandAction::GetCaption() const
{
    return QStringLiteral("%1 (%2)").arg(TBaseAction::GetCaption(), GetCommand());
}

QString TExecuteCommandAction::GetCommand() const
{
    return LockedRead(fCommand);
}

void TExecuteCommandAction::SetCommand(const QString& iValue)
{
    LockedWrite(fCommand, iValue);
}

void TExecuteCommandAction::DoExecute(int /*iDefaultPlaylist*/, double iTimeOffset)
{
    const QString command = ExpandVariables(GetCommand(), iTimeOffset, false);
    IRemoteController* controller = Instance()->GetRemoteController();
    if (!controller)
        throw EAssertionFailed(QStringLiteral("The instance has no remote controller"));
    // Checked by the router command by command: the text is split there,
    // after the variables have been expanded. The list goes on after the
    // whole text, its sleeps included.
    const TCommandWaitScope wait;
    if (const std::optional<TCommandPolicy> policy = TCommandPolicyScope::Current())
        controller->ExecuteCommandWithPolicy(command, *policy);
    else
        controller->ExecuteCommand(command);
}
