/*
 * Registers the break item and presets its title and type; it has no stored fields of its own.
 */
#include "Playlist/Items/BreakPlaylistItem.h"

#include "Foundation/KestrovaAttributes.h"

KV_DEFINE_CLASS(TBreakPlaylistItem, [](TClassInfoBuilder<TBreakPlaylistItem>& b) {
    b.Implements<IDBAddablePlaylistItem, IAddablePlaylistItem, IBreakPlaylistItem>();
    b.Attribute(ClassIDAttribute(QStringLiteral("Break")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Automation Break Point")));
    b.Attribute(ItemCategoryAttribute(picBreak));
})

void TBreakPlaylistItem::SetDefaults()
{
    // Runs first, so the base class cannot replace the title and type set below.
    TPlaylistItem::SetDefaults();
    // Not translated, unlike the class description.
    fTitle = QStringLiteral("BREAK");
    fItemType = pitBreak;
}
