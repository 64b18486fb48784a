/*
 * Ties cue markers to position syncs on a channel, so that playback reaching a marker posts
 * MSG_BASS_CUESYNC to the source's queue. IncrementUpdateState compares marker positions and the
 * start position with those last applied and replaces only the syncs that are out of date. The
 * message carries the sync handle, which FindItem turns back into the marker.
 */
#include "BassCueData.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/MessageDispatcher.h"
#include "modules/BassAudio/Sources/BassAudioSource.h"

#include <utility>

namespace {

void CueSyncProc(TAlHandle iSync, TAlHandle, int64_t, void* iUser)
{
    // An exception must not unwind into the layer that made the callback.
    try {
        const auto& entry = *static_cast<const TBassCueData::TSyncEntry*>(iUser);
        TBassCallbackInfo* info = entry.CallbackInfo;
        if (!info)
            return;
        IInstanceData* instance = info->Instance.load();
        const TMessageHandle handle = info->MessageHandle.load();
        if (instance && handle != 0)
            instance->GetMessageDispatcher()->PostMessage(handle, info->Sender, MSG_BASS_CUESYNC,
                                                          {QVariant(static_cast<quint32>(iSync))}, nullptr);
    } catch (...) {
    }
}

} // namespace

KV_DEFINE_CLASS(TBassCueData, [](TClassInfoBuilder<TBassCueData>&) {})

TBassCueData::TBassCueData(IInstanceData* iInstance, TRef<IMutex> iLock)
    : TCueData(iInstance, false, std::move(iLock))
{
}

TBassCueData::~TBassCueData()
{
    // Each sync holds a raw pointer to its entry, so the syncs go before the map frees the
    // entries.
    for (const auto& [item, entry] : fEntries) {
        if (entry->Sync != 0)
            AlChannelRemoveSync(fChannel, entry->Sync);
    }
}

void TBassCueData::SetChannel(TBassHandle iChannel)
{
    RunInUpdate([&] {
        fChannel = iChannel;
        Invalidate();
    });
}

void TBassCueData::SetCallbackInfo(TBassCallbackInfo* iInfo)
{
    RunInUpdate([&] {
        fCallbackInfo = iInfo;
        for (const auto& [item, entry] : fEntries)
            entry->CallbackInfo = iInfo;
    });
}

void TBassCueData::SetStartPos(double iValue)
{
    LockedWrite(fStartPos, iValue);
}

TRef<ICueDataItem> TBassCueData::FindItem(TBassHandle iSync) const
{
    return RunInRead([&]() -> TRef<ICueDataItem> {
        // Zero marks an entry without a sync and would otherwise match such a marker.
        if (iSync == 0)
            return {};
        for (int i = 0; i < ItemCount(); ++i) {
            const auto entry = fEntries.find(ItemAt(i));
            if (entry != fEntries.end() && entry->second->Sync == iSync)
                return Query<ICueDataItem>(ItemAt(i));
        }
        return {};
    });
}

void TBassCueData::IncrementUpdateState()
{
    TCueData::IncrementUpdateState();
    // Returning before fLastStartPos is updated keeps a changed start pending until there is a
    // channel.
    if (fChannel == 0)
        return;
    const bool startMoved = fStartPos != fLastStartPos;
    for (int i = 0; i < ItemCount(); ++i) {
        IInterface* item = ItemAt(i);
        const TRef<ICueDataItem> marker = Query<ICueDataItem>(item);
        if (!marker)
            continue;
        std::unique_ptr<TSyncEntry>& entry = fEntries[item];
        if (!entry) {
            // Allocated separately because the sync keeps this address, which must not change when
            // the map does.
            entry = std::make_unique<TSyncEntry>();
            entry->CallbackInfo = fCallbackInfo;
        }
        const double position = marker->GetPosition();
        if (position == entry->Position && !startMoved)
            continue;
        if (entry->Sync != 0)
            AlChannelRemoveSync(fChannel, entry->Sync);
        entry->Position = position;
        // Marker positions count from the item, syncs from the channel's start: with fStartPos
        // 10.0, a marker at 12.5 is set at 2.5 seconds.
        entry->Sync = AlChannelSetSync(fChannel, alsPos, AlChannelSecondsToBytes(fChannel, position - fStartPos),
                                       &CueSyncProc, entry.get());
    }
    fLastStartPos = fStartPos;
}

void TBassCueData::ItemRemoved(IInterface* iItem, IInterface* iMetadata, int iIndex)
{
    // The map is keyed by raw pointer; a leftover entry could be taken for a later item at the
    // same address.
    RemoveEntry(iItem);
    TCueData::ItemRemoved(iItem, iMetadata, iIndex);
}

void TBassCueData::RemoveEntry(const IInterface* iItem)
{
    const auto entry = fEntries.find(iItem);
    if (entry == fEntries.end())
        return;
    if (entry->second->Sync != 0)
        AlChannelRemoveSync(fChannel, entry->second->Sync);
    fEntries.erase(entry);
}
