#pragma once

// TBassCueData: a source's own cue data, whose markers reach the source as
// position syncs on its channel. At the end of every change of the list
// each marker whose position moved (or every marker, when the start
// position moved) gets a new sync; a removed marker loses its sync at once.
// The syncs post MSG_BASS_CUESYNC [sync handle] to the source, which finds
// the marker again with FindItem.

#include "Playlist/Items/CueData/CueData.h"
#include "modules/BassAudio/BassHandle.h"

#include <map>
#include <memory>

struct TBassCallbackInfo;

class IBassCueData : public virtual IInterface
{
    KV_INTERFACE_ID("{9A2D6E41-C73B-4F58-8E1A-5B0C4D7F3E92}")
public:
    virtual void SetChannel(TBassHandle iChannel) = 0;
    // The owning source's record; the syncs post through it.
    virtual void SetCallbackInfo(TBassCallbackInfo* iInfo) = 0;
    // Seconds of the item at the channel's start (multi-item sources).
    virtual void SetStartPos(double iValue) = 0;
    // The first marker whose sync is iSync; null when none.
    virtual TRef<ICueDataItem> FindItem(TBassHandle iSync) const = 0;

protected:
    ~IBassCueData() override = default;
};

class TBassCueData : public TCueData, public virtual IBassCueData
{
    KV_CLASS(TBassCueData, TCueData)

public:
    // With iLock (the source's) the list uses it.
    TBassCueData(IInstanceData* iInstance, TRef<IMutex> iLock);

    void SetChannel(TBassHandle iChannel) override;
    void SetCallbackInfo(TBassCallbackInfo* iInfo) override;
    void SetStartPos(double iValue) override;
    TRef<ICueDataItem> FindItem(TBassHandle iSync) const override;

    // What a sync hands its procedure.
    struct TSyncEntry
    {
        TBassHandle Sync = 0;
        // -1 while the marker has no sync yet.
        double Position = -1.0;
        TBassCallbackInfo* CallbackInfo = nullptr;
    };

protected:
    // Removes every sync.
    ~TBassCueData() override;

    // Refreshes the syncs at the end of each change of the list.
    void IncrementUpdateState() override;
    void ItemRemoved(IInterface* iItem, IInterface* iMetadata, int iIndex) override;

private:
    void RemoveEntry(const IInterface* iItem);

    TBassHandle fChannel = 0;
    TBassCallbackInfo* fCallbackInfo = nullptr;
    double fStartPos = 0.0;
    double fLastStartPos = 0.0;
    // Per marker; the entries' addresses are the syncs' user data.
    std::map<const IInterface*, std::unique_ptr<TSyncEntry>> fEntries;
};
