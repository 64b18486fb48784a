#pragma once

// A base for the tests' database accesses: the protocol and item calls a
// test does not use raise "not implemented".

#include "DB/DBAccessIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/PersistentStorage.h"
#include "Playlist/Items/PlaylistItemIntf.h"

class TFakeDBAccessBase : public TRefCounted, public IDBAccess
{
public:
    TRef<IPersistentStorage> ProcessRequestForStation(const QString&, const QString&, const QString&, IStrings*,
                                                      IPersistentStorage*, IProgressIndicator*) override
    {
        throw EMessage(QStringLiteral("not implemented"));
    }
    QString GetStationConfigValue(const QString&, const QString&, const QString& iDefault) override
    {
        return iDefault;
    }
    TRef<IPersistentArray> GetPlaylistItemDataMulti(IStrings*, bool, IProgressIndicator*) override
    {
        throw EMessage(QStringLiteral("not implemented"));
    }
    TRef<IPlaylistItem> DeserializePlaylistItem(IPersistentObject*) override
    {
        throw EMessage(QStringLiteral("not implemented"));
    }
    TRef<IPlaylistItem> CreatePlaylistItem(const QString&, bool) override
    {
        throw EMessage(QStringLiteral("not implemented"));
    }

protected:
    ~TFakeDBAccessBase() override = default;
};
