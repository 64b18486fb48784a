#pragma once

// TExecuteCommandAction ("ExecuteCommand"): hands its command text (one or
// more commands separated by ";") to the instance's remote controller, so an
// action can do whatever a remote can. A SLEEP in the text waits on the
// list's thread. The action's playlist is not used: addresses are part of
// the text. Run under a command policy (CommandPolicyScope.h), every command
// of the text must pass that policy.

#include "Actions/BaseAction.h"

#include <QString>

class IExecuteCommandAction : public virtual IInterface
{
    KV_INTERFACE_ID("{5C2E8B17-9D46-4A03-B7F1-2E6A9C4D8B50}")
public:
    virtual QString GetCommand() const = 0;
    virtual void SetCommand(const QString& iValue) = 0;

protected:
    ~IExecuteCommandAction() override = default;
};

class TExecuteCommandAction final : public TBaseAction, public virtual IExecuteCommandAction
{
    KV_CLASS(TExecuteCommandAction, TBaseAction)

public:
    explicit TExecuteCommandAction(IInstanceData* iInstance);

    // "Execute command (<command>)".
    QString GetCaption() const override;
    QString GetCommand() const override;
    void SetCommand(const QString& iValue) override;

protected:
    ~TExecuteCommandAction() override;

    // The command with its variables expanded when the action uses them.
    // Raises EAssertionFailed when the instance has no remote controller.
    void DoExecute(int iDefaultPlaylist, double iTimeOffset) override;

private:
    QString fCommand;
};
