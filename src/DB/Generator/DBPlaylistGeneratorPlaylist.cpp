/*
 * Builds the generator's working playlist and its two placeholder items, and hands them out
 * through interfaces by way of the factory functions at the end. The playlist overrides
 * CreateMetadata, so the metadata it creates for its entries carries the ResetTiming flag, and
 * GetSchedulerMetadata relies on that when it asks for the extended interface. The placeholders
 * build on the dummy item and differ by the interface they implement, which is how a later pass
 * can tell them apart. The KV_DEFINE_CLASS blocks register those interfaces and the stored field.
 */
#include "DB/Generator/DBPlaylistGeneratorPlaylist.h"

#include "Classes/Objects/InstanceObject.h"
#include "DB/Templates/DBTemplateIntf.h"
#include "Foundation/KestrovaAttributes.h"
#include "Playlist/Items/DummyPlaylistItem.h"
#include "Playlist/Items/PlaylistItemMetadata.h"
#include "Playlist/Playlists/Playlist.h"

// ---- the entries' metadata ----

class TDBPlaylistGeneratorPlaylistItemMetadata final : public TPlaylistItemMetadata,
                                                       public virtual IDBPlaylistGeneratorPlaylistItemMetadata
{
    KV_CLASS(TDBPlaylistGeneratorPlaylistItemMetadata, TPlaylistItemMetadata)

public:
    using TPlaylistItemMetadata::TPlaylistItemMetadata;

    // Read and written through the locked helpers, so the flag is not touched directly from
    // outside the class.
    bool GetResetTiming() const override { return LockedRead(fResetTiming); }
    void SetResetTiming(bool iValue) override { LockedWrite(fResetTiming, iValue); }

protected:
    ~TDBPlaylistGeneratorPlaylistItemMetadata() override = default;

private:
    bool fResetTiming = false;
};

KV_DEFINE_CLASS(TDBPlaylistGeneratorPlaylistItemMetadata,
                [](TClassInfoBuilder<TDBPlaylistGeneratorPlaylistItemMetadata>& b) {
                    b.Implements<IDBPlaylistGeneratorPlaylistItemMetadata>();
                    // Ties the member to its stored name; the default given here has to agree with
                    // the member's initial value, which is false.
                    b.Field("fResetTiming", &TDBPlaylistGeneratorPlaylistItemMetadata::fResetTiming,
                            PersistentBooleanAttribute(QStringLiteral("ResetTiming"), false, true, pidMetadata,
                                                       cdMDGeneral));
                })

// ---- the working playlist ----

class TDBPlaylistGeneratorPlaylist final : public TPlaylist, public virtual IDBPlaylistGeneratorPlaylist
{
    KV_CLASS(TDBPlaylistGeneratorPlaylist, TPlaylist)

public:
    using TPlaylist::TPlaylist;

    // Typed access to the metadata of the entry at iIndex.
    TRef<IDBPlaylistGeneratorPlaylistItemMetadata> GetSchedulerMetadata(int iIndex) const override
    {
        // The forced query fits because CreateMetadata below makes objects that implement this
        // interface.
        return QueryForced<IDBPlaylistGeneratorPlaylistItemMetadata>(GetPlaylistItemMetadata(iIndex).Get());
    }

protected:
    ~TDBPlaylistGeneratorPlaylist() override = default;

    // Decides the metadata class for this playlist's entries. The item itself does not matter, so
    // the argument stays unnamed.
    TRef<IInterface> CreateMetadata(IInterface* /*iItem*/) override
    {
        return MakeInstanceObject<TDBPlaylistGeneratorPlaylistItemMetadata>(Instance(), this);
    }
};

KV_DEFINE_CLASS(TDBPlaylistGeneratorPlaylist, [](TClassInfoBuilder<TDBPlaylistGeneratorPlaylist>& b) {
    b.Implements<IDBPlaylistGeneratorPlaylist>();
})

// ---- the placeholders ----

class THandleLaterPlaylistItem final : public TDummyPlaylistItem, public virtual IHandleLaterPlaylistItem
{
    KV_CLASS(THandleLaterPlaylistItem, TDummyPlaylistItem)

public:
    using TDummyPlaylistItem::TDummyPlaylistItem;

    TRef<IDBTemplateItem> GetTemplateItem() const override { return fTemplateItem; }
    // Not part of IHandleLaterPlaylistItem: the template entry is set at creation, and users of
    // the interface can just read it.
    void SetTemplateItem(IDBTemplateItem* iValue) { fTemplateItem = TRef<IDBTemplateItem>(iValue); }

protected:
    ~THandleLaterPlaylistItem() override = default;

private:
    // A counted reference, so the template entry lives at least as long as its placeholder.
    TRef<IDBTemplateItem> fTemplateItem;
};

KV_DEFINE_CLASS(THandleLaterPlaylistItem, [](TClassInfoBuilder<THandleLaterPlaylistItem>& b) {
    b.Implements<IHandleLaterPlaylistItem>();
})

class TAutoRemovePlaylistItem final : public TDummyPlaylistItem, public virtual IAutoRemovePlaylistItem
{
    KV_CLASS(TAutoRemovePlaylistItem, TDummyPlaylistItem)

public:
    using TDummyPlaylistItem::TDummyPlaylistItem;

protected:
    ~TAutoRemovePlaylistItem() override = default;
};

KV_DEFINE_CLASS(TAutoRemovePlaylistItem, [](TClassInfoBuilder<TAutoRemovePlaylistItem>& b) {
    b.Implements<IAutoRemovePlaylistItem>();
})

TRef<IDBPlaylistGeneratorPlaylist> CreateDBPlaylistGeneratorPlaylist(IInstanceData* iInstance)
{
    return MakeInstanceObject<TDBPlaylistGeneratorPlaylist>(iInstance);
}

TRef<IPlaylistItem> CreateHandleLaterPlaylistItem(IInstanceData* iInstance, IDBTemplateItem* iTemplateItem)
{
    // Held by its concrete class first, because SetTemplateItem is not reachable through
    // IPlaylistItem.
    const TRef<THandleLaterPlaylistItem> item = MakeInstanceObject<THandleLaterPlaylistItem>(iInstance);
    item->SetTemplateItem(iTemplateItem);
    return item;
}

TRef<IPlaylistItem> CreateAutoRemovePlaylistItem(IInstanceData* iInstance)
{
    return MakeInstanceObject<TAutoRemovePlaylistItem>(iInstance);
}
