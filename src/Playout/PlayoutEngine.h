#pragma once

// TPlayoutEngine: the root of everything that plays on air in a playout
// run. It owns one playback control per configured playlist ("General"/
// "PlaylistCount", clamped to 0..32), the cartwall control when the program
// has a cartwall and "Cartwall"/"Enabled" is on, and the event list,
// loaded from the first event file that exists: "events.kve" in the
// configuration folder, else "standard0.kve", else "standard.kve" in the
// root folder. It keeps the players that play, the most recently started
// first, and runs the events the list announces when their mode and on-air
// conditions hold ("Executing event %s"), with the event's playlist as the
// actions' default playlist.
//
// Its messages (player starts and stops, due events) are handled on the
// shared "Default" dispatch thread; event actions run on threads of their
// own, so the engine never waits for them.

#include "Classes/Objects/UpdateObject.h"
#include "Playout/PlayoutEngineIntf.h"
#include "Playout/PlayoutTypes.h"

#include <QList>

#include <functional>
#include <mutex>
#include <vector>

class IEventList;
class IEventListItem;

// Makes the playback control of playlist iIndex (0-based).
using TPlaybackControlConstructor = std::function<TRef<IPlaybackControl>(IInstanceData* iInstance, int iIndex)>;
// Makes the cartwall control. An empty constructor stands for a program
// without a cartwall.
using TCartwallControlConstructor = std::function<TRef<ICartwallControl>(IInstanceData* iInstance)>;

class TPlayoutEngine : public TUpdateObject, public virtual IPlayoutEngine
{
    KV_CLASS(TPlayoutEngine, TUpdateObject)

public:
    // Only stores: the engine starts in AfterConstruction. With
    // iEventListLater the event list stays empty until LoadEventList, so a
    // long event file does not hold up what starts in between (the remotes).
    TPlayoutEngine(IInstanceData* iInstance, TPlaybackControlConstructor iPlaybackControls,
                   TCartwallControlConstructor iCartwall, bool iEventListLater = false);

    TRef<IEventList> GetEventList() const override;
    void SaveEventList() override;
    int GetPlaybackControlCount() const override;
    TRef<IPlaybackControl> GetPlaybackControl(int iIndex) const override;
    TRef<ICartwallControl> GetCartwallControl() const override;
    QList<TRef<IPlayerControl>> GetActivePlayers() const override;

    TEngineOptions GetEngineOptions() const { return fOptions; }
    // The event list file the engine loaded; empty when none existed.
    QString LoadedEventFile() const { return fLoadedEventFile; }
    // Loads the first event file that exists (see above); errors are logged.
    void LoadEventList();

protected:
    // Releases the active players, the cartwall, the event list and the
    // playback controls, in this order. The event list is not saved.
    ~TPlayoutEngine() override;

    // The start: options, event list, playback controls, cartwall.
    void AfterConstruction() override;
    void DoProcessMessage(const TMessageRec& iMessage) override;

private:
    void CreatePlaybackControls();
    void CreateCartwall();
    void Observe(IInterface* iObject);
    void PlayerStarted(const TMessageRec& iMessage);
    void PlayerStopped(const TMessageRec& iMessage);
    TRef<IPlayerControl> SendingPlayer(const TMessageRec& iMessage) const;
    void ExecuteEvent(qint64 iObjectID, bool iForced);
    bool ModeConditionHolds(const IEventListItem& iEvent, bool iForced) const;
    void LogStatus(const char* iText) const;

    const TPlaybackControlConstructor fPlaybackControlConstructor;
    const TCartwallControlConstructor fCartwallConstructor;
    const bool fEventListLater;
    TEngineOptions fOptions;
    // Fixed for the engine's life once AfterConstruction is done.
    std::vector<TRef<IPlaybackControl>> fPlaybackControls;
    TRef<ICartwallControl> fCartwallControl;
    TRef<IEventList> fEventList;
    QString fLoadedEventFile;
    mutable std::mutex fActivePlayersLock;
    QList<TRef<IPlayerControl>> fActivePlayers;
};
