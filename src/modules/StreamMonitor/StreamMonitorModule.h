#pragma once

// The stream monitor: the configured fallback streams (category
// "StreamMonitor", sections "Stream0" ...) are kept open in the playout run
// and the available ones of the lowest priority value play on the node
// "StreamMonitor". When the first stream goes on air the "OnAir" action list
// runs, when the last one is lost the "OffAir" list (files
// StreamMonitorOnAirActions.kva and StreamMonitorOffAirActions.kva in the
// configuration folder).
//
// Served on the shared "Default" dispatch thread: the on-air choice runs
// there, one change of the streams at a time.

#include "Classes/Objects/Module.h"
#include "modules/StreamMonitor/StreamMonitorIntf.h"

#include <array>

class TMonitoredStreamList;

class TStreamMonitorModule : public TModule, public virtual IStreamMonitorModule
{
    KV_CLASS(TStreamMonitorModule, TModule)

public:
    explicit TStreamMonitorModule(IInstanceData* iInstance);

    TRef<IMonitoredStreamList> GetStreams() const override;
    TRef<IActionList> GetActionList(TStreamMonitorActionList iType) const override;

    void Initialize() override;
    void Finalize() override;

    // Some stream is available or on air (tests).
    bool IsOnAir() const { return LockedRead(fOnAir); }

    // "StreamMonitor" + key + "Actions.kva" in the configuration folder.
    static QString ActionListFileName(IInstanceData* iInstance, TStreamMonitorActionList iType);

protected:
    ~TStreamMonitorModule() override;

    void AfterConstruction() override;
    void BeforeDestroy() override;
    void DoProcessMessage(const TMessageRec& iMessage) override;

private:
    void UpdateOnAir();
    void LogStateChange(const TMessageRec& iMessage) const;

    TRef<TMonitoredStreamList> fStreams;
    std::array<TRef<IActionList>, 2> fActionLists;
    bool fOnAir = false;
    bool fObserving = false;
};
