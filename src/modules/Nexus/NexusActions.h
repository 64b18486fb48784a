#pragma once

// The two actions that bring the on-air playlist up to date with a schedule
// changed on the Nexus server: "Synchronize Playlist" and "Update
// unscheduled positions". Both work on the first Nexus database of the
// database list and on the first playlist of the playout, whatever
// playlist the action itself names: the schedule belongs to the main
// playlist. The work itself is the database's (SyncPlaybackControl,
// UpdateUnscheduledPositions).

#include "Actions/BaseAction.h"

class INexusDatabase;
class IPlaybackControl;

class TBaseNexusAction : public TBaseAction
{
    KV_CLASS(TBaseNexusAction, TBaseAction)

public:
    using TBaseAction::TBaseAction;

protected:
    ~TBaseNexusAction() override;

    void DoExecute(int iDefaultPlaylist, double iTimeOffset) override;
    virtual void DoRun(INexusDatabase* iDatabase, IPlaybackControl* iControl) = 0;
};

class TNexusSyncAction : public TBaseNexusAction
{
    KV_CLASS(TNexusSyncAction, TBaseNexusAction)

public:
    using TBaseNexusAction::TBaseNexusAction;

protected:
    ~TNexusSyncAction() override;
    void DoRun(INexusDatabase* iDatabase, IPlaybackControl* iControl) override;
};

class TNexusUpdateUnscheduledPositionsAction : public TBaseNexusAction
{
    KV_CLASS(TNexusUpdateUnscheduledPositionsAction, TBaseNexusAction)

public:
    using TBaseNexusAction::TBaseNexusAction;

protected:
    ~TNexusUpdateUnscheduledPositionsAction() override;
    void DoRun(INexusDatabase* iDatabase, IPlaybackControl* iControl) override;
};

// The first database of the instance's list that is a Nexus database, found
// under the list's read lock; "Nexus database not found" when there is none.
TRef<INexusDatabase> FirstNexusDatabase(IInstanceData* iInstance);
