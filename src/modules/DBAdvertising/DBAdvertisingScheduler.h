#pragma once

// What advertising block b of a station holds in one hour slot: for a block
// fed from the database, the campaigns booked for that weekday or calendar
// day, hour and block, ordered by position wish, priority and a key that is
// pseudo-random per slot, split per region where the campaigns differ by
// region, framed by opener, inliners and closer and wrapped in an
// advertising container when configured. Blocks of an external import
// source come from that source. One scheduler serves one run on one thread.

#include "Foundation/DateTimeTools.h"
#include "Foundation/Interface.h"
#include "modules/DBAdvertising/DBAdvertisingConfig.h"
#include "modules/DBAdvertising/DBCampaign.h"
#include "DB/DBItemCache.h"

#include <QHash>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class IDBAccess;
class IInstanceData;
class IPlaylist;
class IPlaylistItem;
class TPlaylistImportManager;

struct TAdScheduleResultItem
{
    QString ID;                            // library item ID of the spot
    const TDBCampaign* Campaign = nullptr; // not owned
};

struct TAdScheduleResult
{
    bool IsRegionalized = false;
    // Items[0]: the block's spots when it is not regional; else Items[r] for region r.
    std::array<std::vector<TAdScheduleResultItem>, 256> Items;
};

using TAdLogEvent = std::function<void(const QString& iMessage)>;
using TDBCampaignList = std::vector<std::unique_ptr<TDBCampaign>>;

class TDBAdvertisingScheduler
{
public:
    // Reads the station's "AdvertisingConfig" once.
    TDBAdvertisingScheduler(IInstanceData* iInstance, IDBAccess* iDatabase, const QString& iStation);
    ~TDBAdvertisingScheduler();
    TDBAdvertisingScheduler(const TDBAdvertisingScheduler&) = delete;
    TDBAdvertisingScheduler& operator=(const TDBAdvertisingScheduler&) = delete;

    // A new playlist: the block's spots, or one container holding them.
    // Raises "Advertising block %d is not defined" outside 1..BlockCount.
    TRef<IPlaylist> GetAdBlock(int iBlock, TDateTime iSlot);

    // The station's campaigns and, by database ID, the items they and the
    // internal blocks' openers, closers and inliners name.
    static void LoadCampaignData(IInstanceData* iInstance, IDBAccess* iDatabase, const QString& iStation,
                                 const TDBAdvertisingConfig& iAdConfig, TDBCampaignList& oCampaigns,
                                 QHash<QString, TRef<IPlaylistItem>>& oItemMap);
    // The campaigns of an internal block in their order; nothing for an
    // external block.
    static void ScheduleBlock(const TAdBlockInfo& iBlockInfo, const QString& iStation,
                              const std::vector<const TDBCampaign*>& iCampaigns, TDateTime iSlot, int iBlock,
                              TAdScheduleResult& oResult);
    // The ordering key of equal spots: the lower-case hex MD5 of the slot
    // number (15 significant digits, always with ".") + " " + the item ID.
    static QString SlotOrderKey(TDateTime iSlot, const QString& iItemID);

    const TDBAdvertisingConfig& AdConfig() const { return fAdConfig; }
    void SetOnLog(TAdLogEvent iHandler) { fOnLog = std::move(iHandler); }

private:
    TRef<IPlaylist> SpotPlaylist(const std::vector<TAdScheduleResultItem>& iItems);
    void Frame(const TAdBlockInfo& iBlock, IPlaylist& ioSpots);
    TRef<IPlaylist> ImportedPlaylist(const TAdBlockInfo& iBlock, int iRegion, TDateTime iSlot);
    TPlaylistImportManager& ImportManager(int iSource);
    TRef<IPlaylistItem> CachedItem(const QString& iID);
    void Log(const QString& iMessage) const;

    IInstanceData* fInstance;
    TRef<IDBAccess> fDatabase;
    QString fStation;
    QHash<QString, TRef<IPlaylistItem>> fItemMap;
    TDBItemCache fItemCache;
    std::array<std::unique_ptr<TPlaylistImportManager>, cAdImportSourceCount> fImportManagers;
    TDBAdvertisingConfig fAdConfig;
    TDBCampaignList fCampaigns;
    bool fCampaignDataLoaded = false;
    TAdLogEvent fOnLog;
};
