#pragma once

// A library facade over a test library's SQL database, as the database
// window's hour editing uses it, with what the tests of this folder watch:
// loads that fail on demand and are counted, and the station automix rules
// it was asked for.

#include "Classes/Config/AutoMixRuleList.h"
#include "DB/BaseSQLDBAccess.h"
#include "DB/DBExceptions.h"
#include "DB/Support/TestItemLibrary.h"
#include "Playlist/Items/PlaylistItemIntf.h"

class TPlaylistTestAccess : public TBaseSQLDBAccess
{
    KV_CLASS(TPlaylistTestAccess, TBaseSQLDBAccess)

public:
    using TBaseSQLDBAccess::TBaseSQLDBAccess;
    using TDBAccess::Open;

    TRef<IPlaylistItem> DeserializePlaylistItem(IPersistentObject* iObject) override
    {
        const TRef<IPlaylistItem> item = Instance()->GetFactory()->CreatePlaylistItemFromPersistentObject(iObject);
        item->SetDatabase(GetDatabaseUniqueID());
        return item;
    }
    TRef<IPlaylist> GetPlaylist(TDateTime iSlot, const QString& iStation, int iSubPlaylist,
                                TPlaylistVersionInfo& oVersionInfo) override
    {
        ++Reads;
        if (FailLoads)
            throw EDBBackendException(503, {}, QStringLiteral("server gone"));
        return TBaseSQLDBAccess::GetPlaylist(iSlot, iStation, iSubPlaylist, oVersionInfo);
    }
    TRef<IAutoMixRuleList> GetAutoMixRulesForStation(const QString& iStation) override
    {
        StationAsked = iStation;
        return StationRules;
    }

    bool FailLoads = false;
    int Reads = 0;
    QString StationAsked;
    TRef<IAutoMixRuleList> StationRules;

protected:
    ~TPlaylistTestAccess() override = default;
};

// A new facade of the administrator on the library, default station "1".
inline TRef<TPlaylistTestAccess> NewPlaylistTestAccess(TTestItemLibrary& iLibrary, IInstanceData& iInstance)
{
    TSQLDBBackendSettings settings;
    settings.ServerType = iLibrary.ServerType();
    settings.AuthData = TDBAuthData::NewCredentials(DB_ADMIN_USER, QStringLiteral("secret"));
    TDBAccessConfig config;
    config.DatabaseCaption = QStringLiteral("Library");
    config.DefaultStation = QStringLiteral("1");
    const TRef<TPlaylistTestAccess> access = MakeInstanceObject<TPlaylistTestAccess>(
        &iInstance, false, settings, iLibrary.Database().ConnectionString(), config);
    access->Open();
    return access;
}
