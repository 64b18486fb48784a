/*
 * Registers the dummy item and adds two things to the base item: an editable duration and its own
 * item type.
 */
#include "Playlist/Items/DummyPlaylistItem.h"

#include "Foundation/KestrovaAttributes.h"

KV_DEFINE_CLASS(TDummyPlaylistItem, [](TClassInfoBuilder<TDummyPlaylistItem>& b) {
    b.Implements<IDBAddablePlaylistItem, IAddablePlaylistItem, IDummyPlaylistItem>();
    b.Attribute(ClassIDAttribute(QStringLiteral("Dummy")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Dummy")));
    b.Attribute(ItemCategoryAttribute(picDummy));
})

TPlaylistItemCapabilities TDummyPlaylistItem::GetCapabilities() const
{
    TPlaylistItemCapabilities result = TPlaylistItem::GetCapabilities();
    result.Include(picEditDuration);
    return result;
}

void TDummyPlaylistItem::SetDefaults()
{
    // The base runs first, so a type it sets cannot replace the one assigned here.
    TPlaylistItem::SetDefaults();
    fItemType = pitDummy;
}
