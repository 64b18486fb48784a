/*
 * Backs the list fakes with class attributes and start times kept in per-entry metadata.
 * AddWithStartTime writes a calculated start there, and GetStartTime reads it back by index.
 */
#include "Classes/Fakes/FakePlaylist.h"

#include "Classes/Fakes/FakePlaylistItems.h"

// Without a message queue: tests need no shared dispatch threads for it.
KV_DEFINE_CLASS(TFakePlaylist, [](TClassInfoBuilder<TFakePlaylist>& b) {
    b.Attribute(MessageQueueTypeAttribute(mqtNone));
    b.Attribute(ListGUIDAttribute(IPlaylist::InterfaceID()));
    b.Attribute(ItemGUIDAttribute(IPlaylistItem::InterfaceID()));
})

KV_DEFINE_CLASS(TFakeMultiPlaylist, [](TClassInfoBuilder<TFakeMultiPlaylist>& b) {
    b.Attribute(ListGUIDAttribute(IMultiPlaylist::InterfaceID()));
})

void TFakePlaylist::AddWithStartTime(const TRef<IPlaylistItem>& iItem, TDateTime iStartTime)
{
    // The base Add is called by name because it returns the index needed below; the TRef overload
    // returns nothing.
    const int index = TSerializableList::Add(iItem.Get());
    GetMetadata(index)->SetStartTime(sttCalculated, iStartTime);
}

TRef<IPlaylistItemMetadata> TFakePlaylist::GetMetadataOfItem(const IPlaylistItem* iItem) const
{
    const int index = IndexOf(const_cast<IPlaylistItem*>(iItem));
    return index < 0 ? TRef<IPlaylistItemMetadata>() : GetMetadata(index);
}

// iIndex must name an entry that has metadata, as the result is dereferenced directly.
TDateTime TFakePlaylist::GetStartTime(int iIndex, TStartTimeType iType) const
{
    return GetMetadata(iIndex)->GetStartTime(iType);
}

TRef<IInterface> TFakePlaylist::CreateMetadata(IInterface* /*iItem*/)
{
    // The item plays no part.
    return MakeRef<TFakePlaylistItemMetadata>(cNoStartTime);
}
