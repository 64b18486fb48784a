/*
 * Looks an ID up in fCache, asks the database on a miss and hands out clones, so that the cached
 * item is not the one a caller goes on to change.
 */
#include "DB/DBItemCache.h"

#include "DB/DBAccessIntf.h"
#include "Foundation/Exceptions.h"
#include "Playlist/Items/PlaylistItemIntf.h"

namespace {

TRef<IPlaylistItem> CloneOf(const TRef<IPlaylistItem>& iItem)
{
    return QueryForced<IPlaylistItem>(iItem->Clone());
}

} // namespace

TDBItemCache::TDBItemCache(IInstanceData* iInstance, IDBAccess* iDatabase)
    : fInstance(iInstance)
    , fDatabase(iDatabase)
{
}

TDBItemCache::~TDBItemCache() = default;

TRef<IPlaylistItem> TDBItemCache::CreatePlaylistItem(const QString& iID)
{
    TRef<IPlaylistItem> item;
    CreatePlaylistItemEx(iID, item);
    return item;
}

bool TDBItemCache::CreatePlaylistItemEx(const QString& iID, TRef<IPlaylistItem>& oItem)
{
    if (const auto cached = fCache.constFind(iID); cached != fCache.cend()) {
        oItem = CloneOf(*cached);
        return true;
    }
    try {
        const TRef<IPlaylistItem> item = fDatabase->CreatePlaylistItem(iID, false);
        // A null answer becomes an error before the insert, so the cache holds no null item.
        if (!item)
            throw EMessage(QStringLiteral("Item %1 not found").arg(iID));
        fCache.insert(iID, item);
        oItem = CloneOf(item);
        return true;
    } catch (const Exception& error) {
        if (!fOnInvalidItem)
            throw;
        // Cleared first, so a handler that supplies nothing leaves null, which CreatePlaylistItem
        // returns without a further sign.
        oItem = nullptr;
        fOnInvalidItem(iID, error.Message(), oItem);
        return false;
    }
}
