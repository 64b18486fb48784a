/*
 * Rebuilds advertising containers in a playlist and inserts the blocks an hour slot lacks, taking
 * the content from TDBAdvertisingScheduler::GetAdBlock in both cases. The refresh first collects
 * the containers at any depth, then finds the connection and station for each, builds the block
 * anew and copies it over only if it differs. The insertion looks at top-level items only, notes
 * which blocks of the slot are present and places the others in order of projected time.
 */
#include "modules/DBAdvertising/DBAdvertisingPlaylists.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "DB/DBAccessIntf.h"
#include "DB/DatabaseIntf.h"
#include "Foundation/DateTimeFormat.h"
#include "Foundation/Exceptions.h"
#include "Foundation/ProgressIndicator.h"
#include "Foundation/StringsAdapter.h"
#include "Foundation/UpdateScope.h"
#include "Playlist/Formats/BaseFileStorage.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Items/PlaylistItemMetadataIntf.h"
#include "Playlist/Playlists/FixTimeRules.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "modules/DBAdvertising/DBAdvertisingScheduler.h"

#include <QCoreApplication>

#include <algorithm>
#include <map>
#include <memory>
#include <numeric>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("DBAdvertising", iText);
}

// Timing and run-time metadata differ between two builds of the same block.
constexpr quint32 cBlockComparisonFilter = pidTiming | pidMetadata;

// The references keep a nested item alive even if updating a container around it replaces that
// container's content before the item's turn comes.
struct TFoundContainer
{
    TRef<IPlaylistItem> Item;
    TRef<IAdContainer> Address;
    TRef<IPlaylistItem> TopLevel; // null for a top-level container
};

// Walks the item depth first and records a container before going into it, so an outer container
// stands ahead of those inside it.
void Collect(const TRef<IPlaylistItem>& iItem, const TRef<IPlaylistItem>& iTopLevel, QList<TFoundContainer>& ioFound)
{
    if (!iItem)
        return;
    if (const TRef<IAdContainer> address = Query<IAdContainer>(iItem.Get()))
        ioFound.append({iItem, address, iTopLevel});
    // Fixed at the first level and passed down unchanged, so a container two levels inside a
    // playlist item still names that outermost item.
    const TRef<IPlaylistItem> top = iTopLevel ? iTopLevel : iItem;
    const auto collectAll = [&](const TRef<IPlaylist>& iPlaylist) {
        if (iPlaylist)
            for (int index = 0; index < iPlaylist->GetCount(); ++index)
                Collect(iPlaylist->GetItem(index), top, ioFound);
    };
    // Regional containers are tested first and the other kind only in the else branch, so an item
    // that supports both interfaces is not walked twice.
    if (const TRef<IRegionContainerPlaylistItem> regional = Query<IRegionContainerPlaylistItem>(iItem.Get())) {
        // The counter is an int because a quint8 would wrap from 255 to 0 and the loop would never
        // end.
        for (int region = 1; region <= 255; ++region)
            if (regional->HasContent(quint8(region)))
                collectAll(regional->GetContent(quint8(region)));
    } else if (const TRef<IContainerLikePlaylistItem> container = Query<IContainerLikePlaylistItem>(iItem.Get())) {
        collectAll(container->GetPlaylist());
    }
}

bool SameContent(IRegionContainerPlaylistItem& iOld, IRegionContainerPlaylistItem& iNew, quint8 iRegion)
{
    const bool oldHas = iOld.HasContent(iRegion) && iOld.GetContent(iRegion)->GetCount() > 0;
    const bool newHas = iNew.HasContent(iRegion) && iNew.GetContent(iRegion)->GetCount() > 0;
    // A region without content and one with an empty playlist count as the same. If just one side
    // has items the regions differ, and the full comparison is reached only when both have some.
    if (!oldHas || !newHas)
        return oldHas == newHas;
    return iOld.GetContent(iRegion)->Equals(iNew.GetContent(iRegion).Get(), cBlockComparisonFilter);
}

// The first library connection that answers for unknown databases.
TRef<IDBConnection> DefaultConnection(IDatabaseList& iDatabases)
{
    for (int index = 0; index < iDatabases.GetCount(); ++index) {
        // The list can hold databases of other types; for those the query gives null and they are
        // passed over.
        const TRef<IDBConnection> connection = Query<IDBConnection>(iDatabases.GetItem(index).Get());
        if (connection && connection->CreateAccess(false)->GetOptions().Contains(dboUpdateAdvertisingDefault))
            return connection;
    }
    return {};
}

// The scheduler gets the access as a plain pointer. Members are destroyed in reverse order, so
// with Access declared first the scheduler goes before the access it was given.
struct TSchedulerEntry
{
    TRef<IDBAccess> Access;
    std::unique_ptr<TDBAdvertisingScheduler> Scheduler;
};

} // namespace

TAdvertisingUpdateResult UpdatePlaylistAdvertising(IInstanceData* iInstance, IPlaylist* iPlaylist,
                                                   IProgressIndicator* iProgress)
{
    TAdvertisingUpdateResult result;
    if (!iPlaylist)
        return result;
    QList<TFoundContainer> found;
    // Collecting is finished before anything is changed, so the walk does not run over playlists
    // that are being rewritten.
    for (int index = 0; index < iPlaylist->GetCount(); ++index)
        Collect(iPlaylist->GetItem(index), nullptr, found);
    if (found.isEmpty())
        return result;

    const TRef<IProgressIndicator> progress = ProgressOrDummy(iProgress);
    const TRef<IProgressIndicatorAccess> access = progress->StartProgressWithCount(found.size(), rmNumber);
    std::map<QString, TSchedulerEntry> schedulers;
    const TRef<IStrings> errors = MakeRef<TStringsAdapter>();
    for (const TFoundContainer& entry : found) {
        const TRef<IProgressIndicator> step =
            access ? access->CreateProgressIndicator(entry.Item->GetTitle(), true, acAlways) : TRef<IProgressIndicator>();
        const QString databaseID = entry.Address->GetAdDatabase();
        if (databaseID.isEmpty())
            throw EMessage(QStringLiteral("Database information missing"));
        IDatabaseList* databases = iInstance->GetDatabases();
        // Three outcomes: a known library connection is used, a known database of another type
        // raises, and only an unknown ID is passed to DefaultConnection. The check after this
        // block catches both a missing database list and a missing default.
        TRef<IDatabase> database = databases ? databases->FindByUniqueID(databaseID) : TRef<IDatabase>();
        TRef<IDBConnection> connection;
        if (database) {
            connection = Query<IDBConnection>(database.Get());
            if (!connection)
                throw EMessage(QStringLiteral("Invalid database type"));
        } else if (databases) {
            connection = DefaultConnection(*databases);
        }
        if (!connection)
            throw EMessage(Tr("Unknown database: %1").arg(databaseID));
        QString station = entry.Address->GetAdStation();
        // Filled in before the key is made, so a container without a station shares the scheduler
        // of one that names the default station of the same database.
        if (station.isEmpty())
            station = connection->GetDefaultStation();

        // One scheduler per database ID and station serves the whole run. The index operator adds
        // an empty entry for a new key, which the test below then fills.
        TSchedulerEntry& scheduler = schedulers[databaseID + u'\n' + station];
        if (!scheduler.Scheduler) {
            scheduler.Access = connection->CreateAccess(false);
            scheduler.Scheduler = std::make_unique<TDBAdvertisingScheduler>(iInstance, scheduler.Access.Get(), station);
        }
        // Counted before the checks that can skip the container, so refused and unchanged blocks
        // are included in Inspected.
        ++result.Inspected;
        const TRef<IPlaylist> fresh = scheduler.Scheduler->GetAdBlock(entry.Address->GetAdBlock(), entry.Address->GetAdSlot());

        if (scheduler.Access->GetOptions().Contains(dboUpdateAdvertisingRefuseOnError)) {
            const TRef<IProgressIndicator> check =
                step ? step->StartProgress()->CreateProgressIndicator(Tr("Error Check"), false, acAlways)
                     : TRef<IProgressIndicator>();
            // A positive count leaves the old content in place and moves on to the next container.
            // The findings collect in the shared list, followed by a line naming the time and
            // block.
            if (fresh->ErrorCheck(errors.Get(), check.Get()) > 0) {
                errors->Add(Tr("%1, block %2 has errors, refusing to update")
                                .arg(FormatDateTimeEx(QStringLiteral("ttttt"), false, entry.Address->GetAdSlot()))
                                .arg(entry.Address->GetAdBlock()));
                continue;
            }
        }
        // The old container can only be matched with a single new item; with none or several it is
        // left as it is.
        if (fresh->GetCount() != 1)
            continue;
        const TRef<IPlaylistItem> built = fresh->GetItem(0);
        bool changed = false;
        const TRef<IAdContainerPlaylistItem> oldPlain = Query<IAdContainerPlaylistItem>(entry.Item.Get());
        const TRef<IAdContainerPlaylistItem> newPlain = Query<IAdContainerPlaylistItem>(built.Get());
        const TRef<IAdRegionContainerPlaylistItem> oldRegional = Query<IAdRegionContainerPlaylistItem>(entry.Item.Get());
        const TRef<IAdRegionContainerPlaylistItem> newRegional = Query<IAdRegionContainerPlaylistItem>(built.Get());
        if (oldPlain && newPlain) {
            if (!oldPlain->GetPlaylist()->Equals(newPlain->GetPlaylist().Get(), cBlockComparisonFilter)) {
                // The content is copied into the existing playlist, so the container item keeps
                // its identity and its place.
                oldPlain->GetPlaylist()->AssignCopy(newPlain->GetPlaylist().Get());
                changed = true;
            }
        } else if (oldRegional && newRegional) {
            bool differs = false;
            // Stops at the first region that differs; one difference is enough to bring over the
            // regions as a whole.
            for (int region = 1; region <= 255 && !differs; ++region)
                differs = !SameContent(*oldRegional, *newRegional, quint8(region));
            if (differs) {
                for (int region = 1; region <= 255; ++region) {
                    // A region the new block no longer has is emptied, since otherwise its old
                    // spots would stay in the container.
                    if (newRegional->HasContent(quint8(region)))
                        oldRegional->GetContent(quint8(region))->AssignCopy(newRegional->GetContent(quint8(region)).Get());
                    else if (oldRegional->HasContent(quint8(region)))
                        oldRegional->GetContent(quint8(region))->Clear();
                }
                changed = true;
            }
        }
        // Any other case (spots without a container now, another kind of
        // container): the old container keeps its content.
        if (changed) {
            // For a nested container the outermost item is marked as customized; a top-level
            // container has no such item and gets no mark.
            if (entry.TopLevel)
                entry.TopLevel->SetCustomized(true);
            ++result.Changed;
        }
    }
    for (int index = 0; index < errors->GetCount(); ++index)
        result.Errors.append(errors->GetItem(index));
    return result;
}

void InsertAdvertising(IInstanceData* iInstance, IPlaylist* iPlaylist, IDBAccess* iDatabase, const QString& iStation,
                       TDateTime iSlot)
{
    const QString databaseID = iDatabase->GetDatabaseUniqueID();
    std::array<bool, MAX_DB_AD_BLOCK + 1> present{};
    TDBAdvertisingScheduler scheduler(iInstance, iDatabase, iStation);
    const TDBAdvertisingConfig& config = scheduler.AdConfig();
    // This check runs before the first change to the playlist, so a refusal leaves no
    // half-inserted slot behind.
    for (int block = 1; block <= config.GetBlockCount(); ++block)
        if (!config.Blocks[size_t(block)].AlwaysContainer)
            throw EMessage(Tr("Cannot execute Insert Advertising because block %1 is not configured as container")
                               .arg(block));

    // Holds the playlist's update open until the function is left, also by an exception.
    const TUpdateScope<IPlaylist> update(*iPlaylist);
    for (int index = 0; index < iPlaylist->GetCount(); ++index) {
        const TRef<IPlaylistItem> item = iPlaylist->GetItem(index);
        const TRef<IAdContainer> address = Query<IAdContainer>(item.Get());
        if (!address || !(Supports<IAdContainerPlaylistItem>(item.Get()) || Supports<IAdRegionContainerPlaylistItem>(item.Get())))
            continue;
        const int block = address->GetAdBlock();
        // The address must match in full, and the station is compared as given: an empty one is
        // not replaced by the default here. The range test comes last but still guards the index
        // into the array.
        if (address->GetAdDatabase() == databaseID && address->GetAdStation() == iStation
            && address->GetAdSlot() == iSlot && block >= 1 && block <= MAX_DB_AD_BLOCK)
            present[size_t(block)] = true;
    }
    // The block count can be -1, which as a size_t would ask for an enormous vector.
    std::vector<int> order(size_t(std::max(config.GetBlockCount(), 0)));
    std::iota(order.begin(), order.end(), 1);
    // Blocks with equal times keep their number order. With times 00:30, 00:10 and 00:10 for
    // blocks 1 to 3 the order is 2, 3, 1.
    std::stable_sort(order.begin(), order.end(), [&](int iA, int iB) {
        return config.Blocks[size_t(iA)].ProjectedTime < config.Blocks[size_t(iB)].ProjectedTime;
    });
    int last = -1;
    for (const int block : order) {
        if (block <= MAX_DB_AD_BLOCK && present[size_t(block)])
            continue;
        const TRef<IPlaylist> fresh = scheduler.GetAdBlock(block, iSlot);
        // Stricter than the refresh, which skips such a block: here it raises, and blocks inserted
        // earlier in the loop stay in the playlist.
        if (fresh->GetCount() != 1)
            throw EAssertionFailed(QStringLiteral("Advertising block %1 is not one container").arg(block));
        // A playlist's calculated times lie on the occurrence of its base
        // time nearest to now, so the slot is taken on that day too.
        const TDateTime target =
            NearestDailyOccurrence(iSlot.TimePart(), iInstance->FakeNow()) + config.Blocks[size_t(block)].ProjectedTime.Value();
        // Repeated for each block, because the one inserted before can shift the calculated start
        // times read below.
        iPlaylist->UpdateBacktiming();
        // The search begins behind the block inserted last, so the sorted order holds even for
        // equal times. It stops at the first item starting at or after the target, or at the end
        // of the playlist.
        int position = last + 1;
        while (position < iPlaylist->GetCount() && iPlaylist->GetStartTime(position, sttCalculated) < target)
            ++position;
        // A clone goes in, so the item is not shared with the playlist the scheduler returned.
        iPlaylist->Insert(position, QueryForced<IPlaylistItem>(fresh->GetItem(0)->Clone()).Get());
        last = position;
    }
}
