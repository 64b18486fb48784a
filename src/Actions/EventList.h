#pragma once

// TEventList: the scheduled events of an instance. It keeps the event due
// next (chosen again at the end of every update that changed the list or
// one of its events) and announces it from its thread "EventList
// ExecuteThread", which polls every 100 ms: MSG_EVENTLIST_EVENT [object ID,
// false] to its observers, then the event's LastExecution set to the
// instance's time, which moves it on. At most one event fires per poll.
//
// A change of the instance's time correction makes every event recompute
// from the corrected time before the next poll looks at them, so nothing
// fires in the span the correction skipped.
//
// The list does not own its events; each keeps its own lock (lock order:
// the list, then an event). Loading reads every child of an "EventList"
// element as an event; an event that fails to load or has bad patterns is
// logged and the others are read on. Past the first ten such events one
// line counts the rest; a file's events beyond cMaxEvents are left out
// (also counted in one line).

#include "Actions/ActionListIntf.h"
#include "Classes/Lists/SerializableList.h"
#include "Foundation/SimpleThread.h"

#include <memory>
#include <optional>

// The most events one load takes: far beyond any station's schedule.
inline constexpr int cMaxEvents = 10000;

class TEventList : public TSerializableList, public virtual IEventList
{
    KV_CLASS(TEventList, TSerializableList)

public:
    explicit TEventList(IInstanceData* iInstance);

    TRef<IEventListItem> GetItem(int iIndex) const override;
    TDateTime GetNextExecution() const override;
    TRef<IEventListItem> GetNextItem() const override;
    bool GetEnabled() const override;
    void SetEnabled(bool iValue) override;
    // An "EventList" root is read; any other root has each of its
    // "EventList" children read in turn (the last one stays); without any
    // the list keeps its content.
    void LoadFromFile(const QString& iFilename) override;

protected:
    ~TEventList() override;

    // Starts the thread and listens for time-correction changes.
    void AfterConstruction() override;
    // Stops the thread.
    void BeforeDestroy() override;
    // Then chooses the earliest event.
    void IncrementUpdateState() override;
    void DoProcessMessage(const TMessageRec& iMessage) override;
    void CheckInsert(IInterface* iItem, IInterface* iMetadata, int iIndex) override;
    void LoadFieldsFromXML(ISXMLNode* iNode) override;
    // The factory's event, whatever the element names as its class.
    TRef<ISerializable> CreateItem(const QString& iClassID) override;

private:
    void Execute();
    // One poll of the thread: the due event, if any, announced and moved on.
    void Poll();
    // Every event recomputes, then the list chooses again.
    void RecomputeAll();
    // The earliest next execution among the events; the first in the list on a tie.
    void ChooseNextItem();

    bool fEnabled = true;
    TDateTime fNextExecution{-1};
    TRef<IEventListItem> fNextItem;
    // The time correction the events were last computed with; the thread's
    // own once it runs.
    std::optional<double> fKnownTimeCorrection;
    std::unique_ptr<TSimpleThread> fExecuteThread;
};
