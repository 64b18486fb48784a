#pragma once

// TEmbeddedPlaylistPlaylistItem: a whole playlist inside a playlist. It is
// not playable; its duration is its inner playlist's effective duration,
// recalculated on every inner change message. The inner playlist stores its
// items with their metadata and times them from its own base time, like a
// playlist of its own.

#include "Playlist/Containers/InnerPlaylist.h"
#include "Playlist/Items/PlaylistItem.h"

// The inner playlist: a plain playlist that keeps its items' metadata when stored.
class TEmbeddedPlaylist : public TInnerPlaylist
{
    KV_CLASS(TEmbeddedPlaylist, TInnerPlaylist)

public:
    using TInnerPlaylist::TInnerPlaylist;

protected:
    ~TEmbeddedPlaylist() override;
};

class TEmbeddedPlaylistPlaylistItem : public TPlaylistItem,
                                      public virtual IDBAddablePlaylistItem,
                                      public virtual IAddablePlaylistItem,
                                      public virtual IEmbeddedPlaylistPlaylistItem
{
    KV_CLASS(TEmbeddedPlaylistPlaylistItem, TPlaylistItem)

public:
    explicit TEmbeddedPlaylistPlaylistItem(IInstanceData* iInstance);

    // The inner playlist itself, without a lock.
    TRef<IPlaylist> GetPlaylist() override;

protected:
    ~TEmbeddedPlaylistPlaylistItem() override;

    void SetDefaults() override;
    void AfterConstruction() override;
    void SetMutex(TRef<IMutex> iMutex) override;
    // Every inner change message is a content change of its own.
    void DoProcessMessage(const TMessageRec& iMessage) override;
    // On cdPIContent the duration becomes the inner effective duration.
    void IncrementUpdateState() override;
    // The inner items' errors as "summary: message", joined by ", ".
    void DoErrorCheck(QString& oResult) override;
    void DoTraverse(const TItemCallbackEx& iBeforeCallback, const TItemCallbackEx& iAfterCallback,
                    const TSetOfByte& iRegions, const TPlaylistItemPath& iPath) override;
    void LoadFieldsFromXML(ISXMLNode* iNode) override;
    void SaveFieldsToXML(ISXMLNode* iNode, quint32 iFilter) const override;
    void LoadFields(const IPersistentObject* iObject) override;
    TRef<IPersistentObject> SaveFields(quint32 iFilter) const override;
    void AssignFields(const ISerializable* iSource, bool iCopy) override;

private:
    // The same object as fPlaylist, which the field declaration needs as an interface.
    TEmbeddedPlaylist* fInner = nullptr;
    TRef<IPlaylist> fPlaylist;
};
