#pragma once

// TDummyAction ("DummyAction", "No action"): does nothing; it keeps a place
// in a list or marks a point in it.

#include "Actions/BaseAction.h"

class IDummyAction : public virtual IInterface
{
    KV_INTERFACE_ID("{E4097C5B-3A18-4D6F-8E21-9B5D0C7A2F36}")
protected:
    ~IDummyAction() override = default;
};

class TDummyAction final : public TBaseAction, public virtual IDummyAction
{
    KV_CLASS(TDummyAction, TBaseAction)

public:
    explicit TDummyAction(IInstanceData* iInstance);

protected:
    ~TDummyAction() override;

    void DoExecute(int iDefaultPlaylist, double iTimeOffset) override;
};
