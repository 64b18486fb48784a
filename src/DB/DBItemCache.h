#pragma once

// Turns library item IDs into playlist items once per run: the first
// request of an ID asks the database, later ones clone the cached item.
// Callers always get their own copy.

#include "Foundation/Interface.h"

#include <QHash>
#include <QString>

#include <functional>

class IDBAccess;
class IInstanceData;
class IPlaylistItem;

// (iID, iMessage, oItem): supplies the item to use for an ID the database
// cannot resolve.
using TInvalidItemEvent = std::function<void(const QString& iID, const QString& iMessage, TRef<IPlaylistItem>& oItem)>;

class TDBItemCache
{
public:
    TDBItemCache(IInstanceData* iInstance, IDBAccess* iDatabase);
    ~TDBItemCache();
    TDBItemCache(const TDBItemCache&) = delete;
    TDBItemCache& operator=(const TDBItemCache&) = delete;

    TRef<IPlaylistItem> CreatePlaylistItem(const QString& iID);
    // False when the handler supplied a stand-in (not cached, so the next
    // request asks again). Without a handler the database's error passes.
    bool CreatePlaylistItemEx(const QString& iID, TRef<IPlaylistItem>& oItem);

    void SetOnInvalidItem(TInvalidItemEvent iHandler) { fOnInvalidItem = std::move(iHandler); }

private:
    IInstanceData* fInstance;
    TRef<IDBAccess> fDatabase;
    QHash<QString, TRef<IPlaylistItem>> fCache;
    TInvalidItemEvent fOnInvalidItem;
};
