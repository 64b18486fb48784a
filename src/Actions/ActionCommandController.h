#pragma once

// TAtionCommandController (so spelled): the instance's action commands. It
// observes the remote controller and, while its list is active (during the
// playout), starts the action list of every enabled command whose text
// equals an announced command exactly (case-sensitive, the stored text not
// trimmed) in the background, with default playlist 0 and offset 0. Every
// match runs; the command still reaches every other handler as well.
// Handled on the shared "Default" dispatch thread; the list shares the
// controller's lock.

#include "Actions/ActionCommand.h"
#include "Classes/Objects/UpdateObject.h"

class TAtionCommandController final : public TUpdateObject, public virtual IActionCommandController
{
    KV_CLASS(TAtionCommandController, TUpdateObject)

public:
    explicit TAtionCommandController(IInstanceData* iInstance);

    TRef<IActionCommandList> GetCommands() const override;

protected:
    ~TAtionCommandController() override;

    void AfterConstruction() override;
    void DoProcessMessage(const TMessageRec& iMessage) override;

private:
    void RunMatching(const QString& iCommand);

    TRef<TActionCommandList> fCommands;
};
