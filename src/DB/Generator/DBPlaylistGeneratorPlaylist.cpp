#include "DB/Generator/DBPlaylistGeneratorPlaylist.h"

#include "DB/DBExceptions.h"

// SCAFFOLD: to be written.
TRef<IDBPlaylistGeneratorPlaylist> CreateDBPlaylistGeneratorPlaylist(IInstanceData*)
{
    throw EDBNotSupported(QStringLiteral("not built yet"));
}
TRef<IPlaylistItem> CreateHandleLaterPlaylistItem(IInstanceData*, IDBTemplateItem*)
{
    throw EDBNotSupported(QStringLiteral("not built yet"));
}
TRef<IPlaylistItem> CreateAutoRemovePlaylistItem(IInstanceData*) { throw EDBNotSupported(QStringLiteral("not built yet")); }
