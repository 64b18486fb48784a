#pragma once

// TActionListAction ("ActionContainer") runs a nested action list, and its
// emergency variant TEmergencyActionListAction ("EmergencyActionContainer")
// does the same but, being an emergency action, runs only after another
// action of its list failed. The nested list absorbs its own failures, so
// these actions never fail for them (and their retries never apply).
// Stored as the element "Actions" (JSON member "Actions"), left out while
// the nested list is empty.

#include "Actions/BaseAction.h"

class IActionListAction : public virtual IInterface
{
    KV_INTERFACE_ID("{A81F3D62-4B7C-4E05-9A2D-6C3E1F8B7D94}")
public:
    // The action's own nested list (not a copy), edited in place.
    virtual TRef<IActionList> GetActionList() const = 0;

protected:
    ~IActionListAction() override = default;
};

class TActionListAction : public TBaseAction, public virtual IActionListAction
{
    KV_CLASS(TActionListAction, TBaseAction)

public:
    // The nested list comes from the factory, empty.
    explicit TActionListAction(IInstanceData* iInstance);

    TRef<IActionList> GetActionList() const override;

protected:
    ~TActionListAction() override;

    // The nested list with the caller's default playlist, at the caller's
    // offset plus this action's own TimeOffset.
    void DoExecute(int iDefaultPlaylist, double iTimeOffset) override;

private:
    TRef<IActionList> fActionList;
};

class TEmergencyActionListAction final : public TActionListAction, public virtual IEmergencyAction
{
    KV_CLASS(TEmergencyActionListAction, TActionListAction)

public:
    using TActionListAction::TActionListAction;

protected:
    ~TEmergencyActionListAction() override;
};
