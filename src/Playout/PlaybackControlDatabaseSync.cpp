// The playback control's hours from the audio database: each loaded item
// carries its hour in "$PLAYLISTSLOT", and the control remembers the
// database version of each hour it holds. A sync reads the versions
// without the lock, fetches the hours that changed and then, in one
// update, replaces what has not played yet of each such hour with the new
// version's items after an item both versions share.

#include "Playout/PlaybackControl.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "DB/DBAccessIntf.h"
#include "DB/DatabaseIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/UpdateScope.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "logging/SystemLogIntf.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// Slots compare to the second.
qint64 SlotKey(TDateTime iSlot)
{
    // Rounding to whole seconds gives one key to two values of the same hour that differ only in
    // their last floating-point digits. The value counts in days, so 0.25 becomes 21600.
    return std::llround(iSlot.Value() * cSecondsPerDay);
}

// Carries one changed hour from the fetch, which runs off the lock, to the update that puts it
// into the list.
struct TWorkSlotInfo
{
    TDateTime Slot;
    TRef<IPlaylist> Playlist;
    TPlaylistVersionInfo VersionInfo;
};

} // namespace

bool TPlaybackControl::ContainsSlot(TDateTime iSlot) const
{
    // The qualified name picks the base class's method; unqualified, this would call itself.
    return TPlaylist::ContainsSlot(iSlot);
}

void TPlaybackControl::SetLastKnownDatabasePlaylistVersion(TDateTime iSlot, const QString& iVersion)
{
    RunInUpdate([&] {
        // An empty version removes the entry, so the next sync treats the hour like one whose
        // version was never recorded.
        if (iVersion.isEmpty())
            fLastKnownDatabasePlaylistVersion.erase(SlotKey(iSlot));
        else
            fLastKnownDatabasePlaylistVersion[SlotKey(iSlot)] = iVersion;
    });
}

void TPlaybackControl::SyncDatabasePlaylists(IDatabase* iDatabase)
{
    // Checked before anything is read or changed: a database without this interface ends the sync
    // with an exception and leaves the control as it was.
    const TRef<IDBConnection> connection = Query<IDBConnection>(iDatabase);
    if (!connection)
        throw EMessage(QStringLiteral("Invalid database type"));
    const TRef<IDBAccess> access = connection->CreateAccess(false);
    const QString station = connection->GetDefaultStation();

    struct TKnownSlot
    {
        TDateTime Slot;
        QString Version;
    };
    std::vector<TKnownSlot> knownSlots;
    RunInRead([&] {
        std::set<qint64> seen;
        for (int index = 0; index < ItemCount(); ++index) {
            TDateTime slot;
            // Items whose slot text does not parse are passed over, and the failed insert skips
            // repeats: an hour with twenty items is asked for once.
            if (!TryISOToDateTime(PlaylistSlotOf(index), slot) || !seen.insert(SlotKey(slot)).second)
                continue;
            const auto known = fLastKnownDatabasePlaylistVersion.find(SlotKey(slot));
            knownSlots.push_back({slot, known != fLastKnownDatabasePlaylistVersion.end() ? known->second : QString()});
        }
    });

    // The database is asked without the lock: players and rules go on.
    std::vector<TWorkSlotInfo> work;
    for (const TKnownSlot& known : knownSlots) {
        const TPlaylistVersionInfo current = access->GetPlaylistVersionInfo(station, known.Slot, 0);
        // With "3" known, a current "4" is fetched and a current "3" is not. A current "1" is not
        // fetched, whatever is known. An hour without a recorded version has an empty one here,
        // which differs from any non-empty answer.
        if (current.Version != QLatin1String("1") && current.Version != known.Version) {
            if (ISystemLog* log = Instance()->GetSystemLog()) {
                log->Log(lcInfo, Tr("Updating playlist for %1 from version %2 to version %3")
                                     .arg(QLocale().toString(known.Slot.ToQDateTime(), QLocale::ShortFormat),
                                          known.Version, current.Version));
            }
            TWorkSlotInfo slot{known.Slot, {}, {}};
            slot.Playlist = access->GetPlaylist(known.Slot, station, 0, slot.VersionInfo);
            work.push_back(std::move(slot));
        }
        // Also for an hour that does not change: it is not fetched again
        // before the next version.
        SetLastKnownDatabasePlaylistVersion(known.Slot, current.Version);
    }

    // Runs after the versions were recorded above, so it also drops the entry of an hour whose
    // last item left the list while the database was being asked.
    RunInUpdate([&] {
        std::set<qint64> present;
        for (int index = 0; index < ItemCount(); ++index) {
            TDateTime slot;
            if (TryISOToDateTime(PlaylistSlotOf(index), slot))
                present.insert(SlotKey(slot));
        }
        std::erase_if(fLastKnownDatabasePlaylistVersion,
                      [&](const auto& iEntry) { return !present.contains(iEntry.first); });
    });

    // The hours were collected in list order, which need not be the order of time.
    std::sort(work.begin(), work.end(),
              [](const TWorkSlotInfo& iA, const TWorkSlotInfo& iB) { return iA.Slot < iB.Slot; });
    // The content may have changed since it was read: every index is found anew.
    RunInUpdate([&] {
        for (const TWorkSlotInfo& slot : work)
            SyncDatabaseSlot(slot.Slot, slot.Playlist.Get());
    });
}

// Must run inside the caller's update, as the indexes found first are used until the end. With the
// hour at 10 to 14, 10 and 11 played and 12 playing, item 12 is the common one, and 13 to 14 give
// way to what follows it in the new version.
void TPlaybackControl::SyncDatabaseSlot(TDateTime iSlot, IPlaylist* iNewVersion)
{
    ISystemLog* log = Instance()->GetSystemLog();
    const QString slotText = iSlot.ToQTime().toString(QStringLiteral("hh:mm:ss"));
    const qint64 key = SlotKey(iSlot);
    int firstWithThisSlot = -1;
    int lastWithThisSlot = -1;
    int lastPreviousWithOtherSlot = -1;
    int firstNextWithOtherSlot = -1;
    for (int index = 0; index < ItemCount(); ++index) {
        TDateTime slot;
        // An item without a readable slot neither starts nor ends an hour.
        if (!TryISOToDateTime(PlaylistSlotOf(index), slot))
            continue;
        if (SlotKey(slot) == key) {
            if (firstWithThisSlot < 0)
                firstWithThisSlot = index;
            lastWithThisSlot = index;
        } else if (firstWithThisSlot < 0) {
            // Overwritten until the hour begins, so it ends up at the nearest earlier item of
            // another hour.
            lastPreviousWithOtherSlot = index;
        } else if (firstNextWithOtherSlot < 0) {
            firstNextWithOtherSlot = index;
        }
    }
    if (log) {
        log->DebugLog(dlcPlaylistSync, QStringLiteral("%1: firstWithThisSlot: %2, lastWithThisSlot: %3, "
                                                      "lastPreviousWithOtherSlot: %4, firstNextWithOtherSlot: %5")
                                           .arg(slotText)
                                           .arg(firstWithThisSlot)
                                           .arg(lastWithThisSlot)
                                           .arg(lastPreviousWithOtherSlot)
                                           .arg(firstNextWithOtherSlot));
    }
    if (firstWithThisSlot < 0)
        return;
    const int firstIdx = firstWithThisSlot;
    // Items without a slot that follow the hour count as part of it: with the hour at 4 to 8, such
    // an item at 9 and the next hour at 10, the range ends at 9. The last hour reaches to the end
    // of the list.
    const int lastIdx = firstNextWithOtherSlot >= 0 ? firstNextWithOtherSlot - 1 : ItemCount() - 1;

    // The anchor: the first item after the last played one, or the playing one.
    int commonIdx = firstIdx;
    // Walks backwards, lowering the anchor at each step. If nothing in the hour has played or is
    // playing, it arrives at the hour's first item.
    for (int index = lastIdx; index >= firstIdx; --index) {
        const TPlaylistItemState state = MetadataAt(index)->GetState();
        if (state == pisPlayed || state == pisSkipped) {
            commonIdx = index + 1;
            break;
        }
        commonIdx = index;
        const int player = GetPlayerOfItem(DoGetPlaylistItem(index));
        // An item in an active player is an anchor too, even if its state is not yet playing, so
        // it stays in place.
        if (state == pisPlaying || (player >= 0 && fPlayer[size_t(player)]->IsActive()))
            break;
    }
    if (log) {
        log->DebugLog(dlcPlaylistSync, QStringLiteral("%1: firstIdx: %2, lastIdx: %3, commonIdx: %4")
                                           .arg(slotText)
                                           .arg(firstIdx)
                                           .arg(lastIdx)
                                           .arg(commonIdx));
    }
    // The hour's last item has played: the anchor lies one past the range and nothing is left to
    // replace.
    if (commonIdx > lastIdx)
        return;

    // Matched by unique ID, since the item may stand at another position in the new version.
    const QString uniqueID = MetadataAt(commonIdx)->GetUniqueID();
    int position = -1;
    for (int index = 0; index < iNewVersion->GetCount(); ++index) {
        if (iNewVersion->GetMetadata(index)->GetUniqueID() == uniqueID) {
            position = index;
            break;
        }
    }
    // Without the common item there is no telling where the new version continues, so the hour
    // stays as it is.
    if (position < 0) {
        if (log) {
            log->DebugLog(dlcPlaylistSync, QStringLiteral("Common item not found in new version: %1")
                                               .arg(DoGetPlaylistItem(commonIdx)->GetTitle()));
        }
        return;
    }

    // The common item stays in the list, so the tail starts after it. If it is the last of five,
    // the range is 5 to 4, which is empty.
    const TRef<ISerializableList> tail =
        QueryForced<ISerializableList>(iNewVersion->Slice(position + 1, iNewVersion->GetCount() - 1));
    // The previous value is put back on both ways out, so a caller that had already set the flag
    // keeps it.
    const bool old = fDontAddToRecycleBin;
    fDontAddToRecycleBin = true;
    try {
        // Also taken with an empty tail, when the new version ends at the common item but the list
        // still holds items after it.
        if (commonIdx < lastIdx)
            SyncPart(commonIdx + 1, lastIdx, tail.Get());
        else if (tail->GetCount() > 0)
            // Nothing of the hour follows the common item: the new items go in after it.
            InsertList(commonIdx + 1, tail.Get(), true);
    } catch (...) {
        fDontAddToRecycleBin = old;
        throw;
    }
    fDontAddToRecycleBin = old;
}
