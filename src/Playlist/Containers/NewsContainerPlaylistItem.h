#pragma once

// The news container packages a bulletin as one item: the content playlist
// (the news items) framed by up to five role items (opener, a music bed
// under the content, a bumper between content items, a bumper between the
// items of containers in the content, and a closer). When it plays, the
// parts are laid out on one time line and played as one source.
//
// The content playlist is made by the item, shares its lock and is
// observed; role items keep their own locks. The layout is made of copies,
// so role and content items are never changed by it.

#include "Playlist/Containers/AggregatedPlaylistItem.h"
#include "Playlist/Containers/ContainerItemTypes.h"
#include "Playlist/Containers/ContainerPlaylistItem.h"

#include <array>

class INewsContainerPlaylistItem : public virtual IAggregatedPlaylistItem
{
    KV_INTERFACE_ID("{6B0E2D47-91C3-4F5A-8E27-3D9A1C4B7F60}")
public:
    // The content playlist itself: editing it edits the item.
    virtual TRef<IPlaylist> GetContent() = 0;
    // Null when the role is unset.
    virtual TRef<IPlaylistItem> GetItem(TNewsContainerItemRole iRole) const = 0;
    // A content change when it differs from the item held.
    virtual void SetItem(TNewsContainerItemRole iRole, IPlaylistItem* iValue) = 0;

protected:
    ~INewsContainerPlaylistItem() override = default;
};

// The stored key of a role ("Opener", "MusicBed", ...).
QString NewsContainerItemRoleKey(TNewsContainerItemRole iRole);

class TNewsContainerPlaylistItem : public TAggregatedPlaylistItem,
                                   public virtual IDBAddablePlaylistItem,
                                   public virtual IAddablePlaylistItem,
                                   public virtual INewsContainerPlaylistItem
{
    KV_CLASS(TNewsContainerPlaylistItem, TAggregatedPlaylistItem)

public:
    explicit TNewsContainerPlaylistItem(IInstanceData* iInstance);

    TRef<IPlaylist> GetContent() override;
    TRef<IPlaylistItem> GetItem(TNewsContainerItemRole iRole) const override;
    void SetItem(TNewsContainerItemRole iRole, IPlaylistItem* iValue) override;

protected:
    ~TNewsContainerPlaylistItem() override;

    // Titled "News", item type news, the automatic start-next.
    void SetDefaults() override;
    void AfterConstruction() override;
    void SetMutex(TRef<IMutex> iMutex) override;
    // A change of the content or of an observed role item is a content change.
    void DoProcessMessage(const TMessageRec& iMessage) override;
    void DoTraverse(const TItemCallbackEx& iBeforeCallback, const TItemCallbackEx& iAfterCallback,
                    const TSetOfByte& iRegions, const TPlaylistItemPath& iPath) override;
    // The content's; role items do not count.
    bool DoIsContentEmpty(bool iUseRegionMapping) const override;
    void LoadFieldsFromXML(ISXMLNode* iNode) override;
    void SaveFieldsToXML(ISXMLNode* iNode, quint32 iFilter) const override;
    void LoadFields(const IPersistentObject* iObject) override;
    TRef<IPersistentObject> SaveFields(quint32 iFilter) const override;
    // The copy holds clones of the source's role items.
    void AssignFields(const ISerializable* iSource, bool iCopy) override;
    // Opener, then the music bed under the content (bumpers between the
    // content items), then the closer.
    TRef<IMultiPlaylist> DoGetMultiPlaylist(IPlaylist* iBlacklist, int& oErrorCount) override;

private:
    // Stores without observing (loading, assigning, clearing).
    void ReplaceItem(TNewsContainerItemRole iRole, TRef<IPlaylistItem> iValue);
    void ReleaseItems();

    TContainerPlaylist* fInner = nullptr;
    TRef<IPlaylist> fContent;
    std::array<TRef<IPlaylistItem>, ncirCloser + 1> fItems;
    std::array<bool, ncirCloser + 1> fObserved{};
};
