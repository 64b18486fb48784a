/*
 * Implements an item whose one field of its own is a file name, stored under "Filename" and
 * accessed through the locked helpers; nothing here opens the file.
 */
#include "Playlist/Items/CartwallPagePlaylistItem.h"

#include "Foundation/KestrovaAttributes.h"

KV_DEFINE_CLASS(TCartwallPagePlaylistItem, [](TClassInfoBuilder<TCartwallPagePlaylistItem>& b) {
    b.Implements<IDBAddablePlaylistItem, IAddablePlaylistItem, ICartwallPagePlaylistItem>();
    b.Attribute(ClassIDAttribute(QStringLiteral("CartwallPage")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Cartwall Page")));
    b.Field("fFilename", &TCartwallPagePlaylistItem::fFilename,
            PersistentStringAttribute(QStringLiteral("Filename"), QString()));
})

void TCartwallPagePlaylistItem::SetDefaults()
{
    TPlaylistItem::SetDefaults();
    fItemType = pitCartwallPage;
}

QString TCartwallPagePlaylistItem::GetFilename() const
{
    // Returned by value, so a later SetFilename does not alter what the caller holds.
    return LockedRead(fFilename);
}

void TCartwallPagePlaylistItem::SetFilename(const QString& iValue)
{
    LockedWrite(fFilename, iValue);
}
