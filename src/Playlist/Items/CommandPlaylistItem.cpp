/*
 * Implements an item that keeps a command text, stored under "Command" and accessed through the
 * locked helpers. The text is neither parsed nor run here.
 */
#include "Playlist/Items/CommandPlaylistItem.h"

#include "Foundation/KestrovaAttributes.h"

KV_DEFINE_CLASS(TCommandPlaylistItem, [](TClassInfoBuilder<TCommandPlaylistItem>& b) {
    b.Implements<IDBAddablePlaylistItem, IAddablePlaylistItem, ICommandPlaylistItem>();
    b.Attribute(ClassIDAttribute(QStringLiteral("Command")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Command")));
    b.Attribute(ItemCategoryAttribute(picCommand));
    b.Field("fCommand", &TCommandPlaylistItem::fCommand, PersistentStringAttribute(QStringLiteral("Command"), QString()));
})

QString TCommandPlaylistItem::GetCommand() const
{
    return LockedRead(fCommand);
}

void TCommandPlaylistItem::SetCommand(const QString& iValue)
{
    LockedWrite(fCommand, iValue, cdPIItemData);
}

void TCommandPlaylistItem::SetDefaults()
{
    // Runs first, so the base class cannot replace the title, type and timing set below.
    TPlaylistItem::SetDefaults();
    // Not translated, unlike the class description.
    fTitle = QStringLiteral("COMMAND");
    fItemType = pitCommand;
    fTiming = timExcluded;
}
