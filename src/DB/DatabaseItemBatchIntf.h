#pragma once

// What a database offers that makes many of its items in one request: the
// browse tree's item nodes keep only their row's caption, duration and ID,
// and their full items are made when a drag, the clipboard or the item
// dialog asks for them.

#include "Foundation/Interface.h"

#include <QList>
#include <QStringList>

class IPlaylistItem;

class IDatabaseItemBatch : public virtual IInterface
{
    KV_INTERFACE_ID("{8B1E4D27-5C3A-4F96-A0D2-7E61B9C54F38}")
public:
    // One entry per ID of iIDs, in that order; null for an ID the database
    // does not hold (an ID given twice gets two items). Raises when the
    // database cannot be asked.
    virtual QList<TRef<IPlaylistItem>> CreatePlaylistItems(const QStringList& iIDs) = 0;

protected:
    ~IDatabaseItemBatch() override = default;
};
