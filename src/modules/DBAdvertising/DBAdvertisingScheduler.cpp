/*
 * Builds the playlist for one advertising block in one hour slot. GetAdBlock is the entry point: a
 * block with Source 0 goes through ScheduleBlock, which filters and sorts the campaigns into item
 * IDs, and SpotPlaylist, which turns those IDs into items; other blocks are filled by an import
 * manager. Both paths put opener, inliners and closer around the spots with Frame, and the result
 * may then be wrapped in a container. Campaigns and their items are loaded on the first
 * database-fed block and shared by later calls, as are the import managers.
 */
#include "modules/DBAdvertising/DBAdvertisingScheduler.h"

#include "Classes/Instance/BugReport.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "DB/DBAccessIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/Importers/PlaylistImportSettings.h"
#include "Playlist/Items/ErrorPlaylistItem.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QCryptographicHash>

#include <algorithm>
#include <cmath>

namespace {

// Enabled and the station list are checked before anything else, so they also block calendar-day
// bookings. A campaign that lists no station applies nowhere.
bool CampaignApplies(const TDBCampaign& iCampaign, const QString& iStation, TDateTime iSlot, int iWeekday,
                     TDateTime iDay, int iHour, int iBlock)
{
    if (!iCampaign.Enabled || iCampaign.Stations->IndexOf(iStation) < 0)
        return false;
    // A calendar-day booking airs whatever the date range and grid say.
    if (iCampaign.HasExtEntry(iHour, iBlock, iDay))
        return true;
    // The range includes NotBefore and excludes NotAfter: with NotAfter at 18:00 the 17:00 slot
    // still airs and the 18:00 slot does not. A limit of 0 leaves that side open, and the weekly
    // grid must match as well.
    return (iCampaign.NotBefore.Value() == 0 || iSlot >= iCampaign.NotBefore)
           && (iCampaign.NotAfter.Value() == 0 || iSlot < iCampaign.NotAfter)
           && iCampaign.HasEntry(iWeekday, iHour, iBlock);
}

} // namespace

TDBAdvertisingScheduler::TDBAdvertisingScheduler(IInstanceData* iInstance, IDBAccess* iDatabase,
                                                 const QString& iStation)
    : fInstance(iInstance)
    , fDatabase(iDatabase)
    , fStation(iStation)
    , fItemCache(iInstance, iDatabase)
    , fAdConfig(iInstance, iDatabase->GetStationConfigValue(iStation, QStringLiteral("AdvertisingConfig"), QString()))
{
    // An item the cache reports as invalid is replaced by an error item carrying the message, so
    // the problem shows up in the playlist as well as in the log. The handler captures this, which
    // holds because the scheduler cannot be copied.
    fItemCache.SetOnInvalidItem([this](const QString&, const QString& iMessage, TRef<IPlaylistItem>& oItem) {
        Log(QStringLiteral("Error: %1").arg(iMessage));
        oItem = TErrorPlaylistItem::CreateWithMessage(fInstance, iMessage);
    });
}

// Defined here because the header only forward declares TPlaylistImportManager, and unique_ptr
// needs the full type to delete it.
TDBAdvertisingScheduler::~TDBAdvertisingScheduler() = default;

void TDBAdvertisingScheduler::Log(const QString& iMessage) const
{
    if (fOnLog)
        fOnLog(iMessage);
}

// The key depends on nothing but slot and item, so scheduling an hour again repeats its order,
// while another hour shuffles the same spots differently. Changing the text format would reorder
// hours that were already scheduled.
QString TDBAdvertisingScheduler::SlotOrderKey(TDateTime iSlot, const QString& iItemID)
{
    // Written with "." on every computer, so an hour's spots come in the
    // same order wherever it is scheduled.
    const QString text = QString::number(iSlot.Value(), 'g', 15) + u' ' + iItemID;
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

void TDBAdvertisingScheduler::LoadCampaignData(IInstanceData* iInstance, IDBAccess* iDatabase, const QString& iStation,
                                               const TDBAdvertisingConfig& iAdConfig, TDBCampaignList& oCampaigns,
                                               QHash<QString, TRef<IPlaylistItem>>& oItemMap)
{
    Q_UNUSED(iInstance);
    // Both outputs are emptied first, so a repeated call replaces the old data instead of adding
    // to it.
    oItemMap.clear();
    oCampaigns.clear();
    QStringList ids;
    const TRef<IPersistentStorage> reply =
        iDatabase->ProcessRequestForStation(QStringLiteral("GET"), QStringLiteral("/campaigns"), iStation, nullptr,
                                            nullptr, nullptr);
    const TRef<IPersistentArray> documents = reply->AsArray();
    for (int index = 0; index < documents->GetCount(); ++index) {
        auto campaign = std::make_unique<TDBCampaign>(iDatabase);
        campaign->Load(*documents->GetItem(index)->AsObject());
        ids.append(campaign->Item);
        if (!campaign->Reminder.isEmpty())
            ids.append(campaign->Reminder);
        oCampaigns.push_back(std::move(campaign));
    }
    // Blocks are numbered from 1. Only database-fed blocks add their framing items here; a
    // container filler is not collected and is fetched through the item cache when needed.
    for (int number = 1; number <= iAdConfig.GetBlockCount(); ++number) {
        const TAdBlockInfo& block = iAdConfig.Blocks[size_t(number)];
        if (block.Source != 0)
            continue;
        for (const QString& id : {block.Opener, block.Closer, block.Inliner})
            if (!id.isEmpty())
                ids.append(id);
    }
    // Several campaigns may book the same item; it is requested once and found in the map by its
    // ID.
    ids.removeDuplicates();
    ids.sort();
    const TRef<IStrings> idList = MakeRef<TStringsAdapter>(ids);
    // With icons: the items are those a request for each one gives.
    const TRef<IPersistentArray> items = iDatabase->GetPlaylistItemDataMulti(idList.Get(), true, nullptr);
    for (int index = 0; index < items->GetCount(); ++index) {
        const TRef<IPersistentObject> object = items->GetItem(index)->AsObject();
        const TRef<IPlaylistItem> item = iDatabase->DeserializePlaylistItem(object.Get());
        // An item that cannot be deserialized stays out of the map, and CachedItem then asks the
        // item cache for it.
        if (item)
            oItemMap.insert(item->GetDatabaseID(), item);
    }
}

// Works on its arguments alone and fills oResult with IDs and campaign pointers, so the campaigns
// must outlive the result.
void TDBAdvertisingScheduler::ScheduleBlock(const TAdBlockInfo& iBlockInfo, const QString& iStation,
                                            const std::vector<const TDBCampaign*>& iCampaigns, TDateTime iSlot,
                                            int iBlock, TAdScheduleResult& oResult)
{
    // The caller may pass a used result, so old lists are cleared even for an external block.
    oResult.IsRegionalized = false;
    for (std::vector<TAdScheduleResultItem>& list : oResult.Items)
        list.clear();
    if (iBlockInfo.Source != 0)
        return;
    // Qt counts Monday as 1 and Sunday as 7, the same range as the weekly grid. For a slot value
    // of 45000.75 the day is 45000 and the hour 18; the time must be cut off because calendar days
    // are compared exactly.
    const int weekday = iSlot.ToQDate().dayOfWeek();
    const TDateTime day(std::trunc(iSlot.Value()));
    const int hour = iSlot.Decode().Hour;
    // The mask holds the regions this block really has. With RegionCount 3 it is {1, 2, 3}; with 0
    // it is empty and the block can never become regional.
    TSetOfByte regionMask;
    for (int region = 1; region <= std::min(iBlockInfo.RegionCount, 255); ++region)
        regionMask.set(size_t(region));

    std::vector<const TDBCampaign*> candidates;
    for (const TDBCampaign* campaign : iCampaigns) {
        if (!campaign || !CampaignApplies(*campaign, iStation, iSlot, weekday, day, hour, iBlock))
            continue;
        candidates.push_back(campaign);
        // Only the block's own regions count. With three regions, a campaign for {1, 2} splits the
        // block, while one for {1, 2, 3, 7} does not, as it covers all three.
        if (campaign->Regions.any() && (campaign->Regions & regionMask) != regionMask)
            oResult.IsRegionalized = true;
    }

    // Keys are computed once per candidate, since the sort compares each campaign several times
    // and hashing every time would be wasteful.
    QHash<const TDBCampaign*, QString> keys;
    for (const TDBCampaign* campaign : candidates)
        keys.insert(campaign, SlotOrderKey(iSlot, campaign->Item));
    // Position outranks priority, and a lower priority number comes first. A cpBeginning campaign
    // with priority 5 precedes a cpAnywhere one with priority 1, and a cpEnd one with priority 0
    // still comes last. The key decides only between campaigns equal in both.
    std::sort(candidates.begin(), candidates.end(), [&](const TDBCampaign* iA, const TDBCampaign* iB) {
        if ((iA->Position == cpBeginning) != (iB->Position == cpBeginning))
            return iA->Position == cpBeginning;
        if ((iA->Position == cpEnd) != (iB->Position == cpEnd))
            return iB->Position == cpEnd;
        if (iA->Priority != iB->Priority)
            return iA->Priority < iB->Priority;
        return keys.value(iA) < keys.value(iB);
    });

    // Region 0 stands for the undivided block and takes every candidate. For campaigns A and B
    // where only A has a reminder, the list is A, B, reminder of A.
    const auto fill = [&](int iRegion) {
        std::vector<TAdScheduleResultItem>& list = oResult.Items[size_t(iRegion)];
        const auto airsHere = [&](const TDBCampaign* iCampaign) {
            return iRegion == 0 || iCampaign->Regions.test(size_t(iRegion));
        };
        for (const TDBCampaign* campaign : candidates)
            if (airsHere(campaign))
                list.push_back({campaign->Item, campaign});
        // Reminders after every spot, in the same order.
        for (const TDBCampaign* campaign : candidates)
            if (!campaign->Reminder.isEmpty() && airsHere(campaign))
                list.push_back({campaign->Reminder, campaign});
    };
    // The undivided list goes to Items[0] and the region lists stay empty; a regional result
    // leaves Items[0] empty instead. Callers must check IsRegionalized before choosing an index.
    if (!oResult.IsRegionalized) {
        fill(0);
        return;
    }
    // Items has 256 places, so region numbers stop at 255 whatever the configuration says.
    for (int region = 1; region <= std::min(iBlockInfo.RegionCount, 255); ++region)
        fill(region);
}

// A loaded item is cloned, because the same ID can be used many times in one block, as an inliner
// is, and each place needs its own object.
TRef<IPlaylistItem> TDBAdvertisingScheduler::CachedItem(const QString& iID)
{
    // The campaigns' items came in one request with the campaigns; the
    // others one by one.
    if (const auto loaded = fItemMap.constFind(iID); loaded != fItemMap.cend())
        return QueryForced<IPlaylistItem>((*loaded)->Clone());
    return fItemCache.CreatePlaylistItem(iID);
}

// Keeps the order of the entries and leaves out those for which no item is obtained.
TRef<IPlaylist> TDBAdvertisingScheduler::SpotPlaylist(const std::vector<TAdScheduleResultItem>& iItems)
{
    const TRef<IPlaylist> spots = fInstance->GetFactory()->CreatePlaylist();
    for (const TAdScheduleResultItem& entry : iItems)
        if (const TRef<IPlaylistItem> item = CachedItem(entry.ID))
            spots->Add(item.Get());
    return spots;
}

// Opener, inliners and closer around the spots; none without spots.
void TDBAdvertisingScheduler::Frame(const TAdBlockInfo& iBlock, IPlaylist& ioSpots)
{
    if (ioSpots.GetCount() == 0)
        return;
    // Inliners go in before the opener, so positions count from the first spot. Each insertion
    // lengthens the list, hence the step of 2: A B C becomes A i B C, then A i B i C, and position
    // 5 ends the loop. No inliner follows the last spot.
    if (!iBlock.Inliner.isEmpty())
        for (int position = 1; position < ioSpots.GetCount(); position += 2)
            if (const TRef<IPlaylistItem> inliner = CachedItem(iBlock.Inliner))
                ioSpots.Insert(position, inliner.Get());
    if (!iBlock.Opener.isEmpty())
        if (const TRef<IPlaylistItem> opener = CachedItem(iBlock.Opener))
            ioSpots.Insert(0, opener.Get());
    if (!iBlock.Closer.isEmpty())
        if (const TRef<IPlaylistItem> closer = CachedItem(iBlock.Closer))
            ioSpots.Add(closer.Get());
}

// Source numbers start at 1 and the arrays at 0. A manager is created on first use and kept as
// long as the scheduler, so the returned reference stays valid between calls.
TPlaylistImportManager& TDBAdvertisingScheduler::ImportManager(int iSource)
{
    if (iSource < 1 || iSource > cAdImportSourceCount)
        throw EAssertionFailed(QStringLiteral("Import source %1 does not exist").arg(iSource));
    std::unique_ptr<TPlaylistImportManager>& manager = fImportManagers[size_t(iSource - 1)];
    if (!manager)
        manager = std::make_unique<TPlaylistImportManager>(fInstance, Query<IItemLookup>(fDatabase.Get()).Get(),
                                                           fAdConfig.ImportSources[size_t(iSource - 1)].Get());
    return *manager;
}

// A failing source gives the block (or region) one error item; a report
// file is written only in debug mode.
TRef<IPlaylist> TDBAdvertisingScheduler::ImportedPlaylist(const TAdBlockInfo& iBlock, int iRegion, TDateTime iSlot)
{
    // Creating the manager, importing and framing are all covered, so an Exception from any of
    // them stays within this block or region and the others are still built.
    try {
        const TRef<IPlaylist> imported = ImportManager(iBlock.Source).GetPlaylist(iBlock.ImportBlockNumber, iRegion, iSlot);
        const TRef<IPlaylist> spots = fInstance->GetFactory()->CreatePlaylist();
        // The import is copied into a new playlist, so framing does not alter the one the manager
        // returned. No playlist counts as an empty one and gets no frame.
        if (imported)
            spots->AssignCopy(imported.Get());
        Frame(iBlock, *spots);
        return spots;
    } catch (const Exception& error) {
        // Starts again from an empty playlist, so a failure halfway leaves just the error item and
        // no partial spots.
        const TRef<IPlaylist> spots = fInstance->GetFactory()->CreatePlaylist();
        spots->Add(TErrorPlaylistItem::CreateWithMessage(fInstance, error.Message()).Get());
        Log(QStringLiteral("Error: %1").arg(error.Message()));
        SaveBugReport(fInstance, false);
        return spots;
    }
}

// An undefined block raises to the caller, unlike a failing import, which becomes an error item.
TRef<IPlaylist> TDBAdvertisingScheduler::GetAdBlock(int iBlock, TDateTime iSlot)
{
    const TRef<IPlaylist> result = fInstance->GetFactory()->CreatePlaylist();
    if (iBlock < 1 || iBlock > fAdConfig.GetBlockCount())
        throw EMessage(QStringLiteral("Advertising block %1 is not defined").arg(iBlock));
    const TAdBlockInfo& block = fAdConfig.Blocks[size_t(iBlock)];
    IFactory* factory = fInstance->GetFactory();
    // The branches below set either container, for regional content, or spots; the code after them
    // relies on one of the two being there.
    TRef<IPlaylistItem> container;
    TRef<IPlaylist> spots;

    const auto regionContainer = [&]() {
        const TRef<IAdRegionContainerPlaylistItem> created = factory->CreateAdRegionContainerPlaylistItem();
        created->SetAdDatabase(fDatabase->GetDatabaseUniqueID());
        created->SetAdStation(fStation);
        created->SetAdSlot(iSlot);
        created->SetAdBlock(iBlock);
        return created;
    };
    // Called once the regions have their content. Filling is set up here for regional containers
    // only; the plain container further down gets no filler.
    const auto finishRegionContainer = [&](const TRef<IAdRegionContainerPlaylistItem>& iContainer) {
        iContainer->SetAutoFillMethod(block.ContainerAutoFillMethod);
        if (!block.ContainerFiller.isEmpty())
            if (const TRef<IPlaylistItem> filler = CachedItem(block.ContainerFiller))
                iContainer->SetFiller(filler.Get());
        container = QueryForced<IPlaylistItem>(iContainer.Get());
    };

    if (block.Source == 0) {
        // Loading waits for the first database-fed block, so a run with imported blocks only makes
        // no campaign request. The flag is set after the load, so if loading throws, the next call
        // tries again.
        if (!fCampaignDataLoaded) {
            LoadCampaignData(fInstance, fDatabase.Get(), fStation, fAdConfig, fCampaigns, fItemMap);
            fCampaignDataLoaded = true;
        }
        std::vector<const TDBCampaign*> campaigns;
        campaigns.reserve(fCampaigns.size());
        for (const std::unique_ptr<TDBCampaign>& campaign : fCampaigns)
            campaigns.push_back(campaign.get());
        TAdScheduleResult schedule;
        ScheduleBlock(block, fStation, campaigns, iSlot, iBlock, schedule);
        // Each region is framed on its own, so a region without spots stays empty and gets no
        // opener or closer.
        if (schedule.IsRegionalized) {
            const TRef<IAdRegionContainerPlaylistItem> regional = regionContainer();
            for (int region = 1; region <= std::min(block.RegionCount, 255); ++region) {
                const TRef<IPlaylist> regionSpots = SpotPlaylist(schedule.Items[size_t(region)]);
                Frame(block, *regionSpots);
                regional->GetContent(quint8(region))->AssignCopy(regionSpots.Get());
            }
            finishRegionContainer(regional);
        } else {
            spots = SpotPlaylist(schedule.Items[0]);
            Frame(block, *spots);
        }
    } else if (block.RegionCount > 0) {
        // Every region is imported separately; if region 2 fails, it holds an error item while
        // regions 1 and 3 keep their spots.
        const TRef<IAdRegionContainerPlaylistItem> regional = regionContainer();
        for (int region = 1; region <= std::min(block.RegionCount, 255); ++region)
            regional->GetContent(quint8(region))->AssignCopy(ImportedPlaylist(block, region, iSlot).Get());
        finishRegionContainer(regional);
    } else {
        spots = ImportedPlaylist(block, 0, iSlot);
    }

    // A regional block already has its container, so only undivided spots are wrapped here, even
    // when there are none.
    if (!container && block.AlwaysContainer) {
        const TRef<IAdContainerPlaylistItem> wrapper = factory->CreateAdContainerPlaylistItem();
        wrapper->SetAdDatabase(fDatabase->GetDatabaseUniqueID());
        wrapper->SetAdStation(fStation);
        wrapper->SetAdSlot(iSlot);
        wrapper->SetAdBlock(iBlock);
        wrapper->GetPlaylist()->AssignCopy(spots.Get());
        container = QueryForced<IPlaylistItem>(wrapper.Get());
    }
    // Title, artist, type and color belong to the container, so bare spots are returned before
    // those are set.
    if (!container) {
        result->AssignCopy(spots.Get());
        return result;
    }
    const QString title = block.ContainerTitle.isEmpty() ? fAdConfig.GetBlockName(iBlock, false) : block.ContainerTitle;
    container->SetTitle(title);
    container->SetArtist(block.ContainerArtist);
    container->SetItemType(block.ContainerItemType);
    container->SetColor(block.ContainerColor);
    result->Add(container.Get());
    return result;
}
