/*
 * Lays items out on one time line by giving entries an offset, a region and a level, and derives
 * the list's durations and a CUE sheet from that layout. Adding works in two stages: items are
 * first collected into a plain list, with CollectEntry and CollectMultiPlaylist calling each other
 * to expand nested content, and AddEntries then adds the result in one update. The rest of the
 * code relies on CreateMetadata supplying metadata that can hold these values. CalculateTimes
 * replaces the one-after-another calculation of TPlaylist and takes the latest end instead of a
 * sum.
 */
#include "Playlist/Playlists/MultiPlaylist.h"

#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/Playlists/CueSheetWriter.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// A null list contains nothing, so callers can pass an optional blacklist straight through.
bool ContainsItem(IPlaylist* iList, IPlaylistItem* iItem)
{
    return iList && iList->Contains(iItem);
}

} // namespace

// ---- TMultiPlaylistItemMetadata ----

// Stored beside the item's ID and state, so a saved multi-track layout keeps
// each track's place on the time line.
KV_DEFINE_CLASS(TMultiPlaylistItemMetadata, [](TClassInfoBuilder<TMultiPlaylistItemMetadata>& b) {
    b.Field("fLevel", &TMultiPlaylistItemMetadata::fLevel,
            PersistentIntegerAttribute(QStringLiteral("Level"), 0, true, pidMetadata, cdMDGeneral));
    b.Field("fRegion", &TMultiPlaylistItemMetadata::fRegion,
            PersistentIntegerAttribute(QStringLiteral("Region"), 0, true, pidMetadata, cdMDGeneral));
    b.Field("fExpanded", &TMultiPlaylistItemMetadata::fExpanded,
            PersistentBooleanAttribute(QStringLiteral("Expanded"), false, true, pidMetadata, cdMDGeneral));
    // Registered with cdMDOffset, not cdMDGeneral as the fields above: cdMDGeneral is the flag on
    // which TPlaylist::MetadataChanged drops its unique ID counts.
    b.Field("fOffset", &TMultiPlaylistItemMetadata::fOffset,
            PersistentTimeValueAttribute(QStringLiteral("Offset"), 0.0, true, pidMetadata, cdMDOffset));
})

TMultiPlaylistItemMetadata::~TMultiPlaylistItemMetadata() = default;

int TMultiPlaylistItemMetadata::GetLevel() const
{
    return LockedRead(fLevel);
}

void TMultiPlaylistItemMetadata::SetLevel(int iValue)
{
    LockedWrite(fLevel, iValue);
}

int TMultiPlaylistItemMetadata::GetRegion() const
{
    return LockedRead(fRegion);
}

void TMultiPlaylistItemMetadata::SetRegion(int iValue)
{
    LockedWrite(fRegion, iValue);
}

bool TMultiPlaylistItemMetadata::GetExpanded() const
{
    return LockedRead(fExpanded);
}

void TMultiPlaylistItemMetadata::SetExpanded(bool iValue)
{
    LockedWrite(fExpanded, iValue);
}

double TMultiPlaylistItemMetadata::GetOffset() const
{
    return LockedRead(fOffset);
}

void TMultiPlaylistItemMetadata::SetOffset(double iValue)
{
    LockedWrite(fOffset, iValue);
}

// ---- TMultiPlaylist ----

KV_DEFINE_CLASS(TMultiPlaylist, [](TClassInfoBuilder<TMultiPlaylist>& b) {
    b.Attribute(ListGUIDAttribute(IMultiPlaylist::InterfaceID()));
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("MultiPlaylist")));
})

TMultiPlaylist::~TMultiPlaylist() = default;

// Call it with the list's lock held. The plain pointer is kept alive by the list's own entry,
// since the reference returned by QueryForced ends with this statement.
IMultiPlaylistItemMetadata* TMultiPlaylist::DoGetMultiPlaylistMetadata(int iIndex) const
{
    return QueryForced<IMultiPlaylistItemMetadata>(DoGetPlaylistItemMetadata(iIndex)).Get();
}

// The reference is taken while the read lock is held, so the metadata stays alive for the caller
// even if its entry is removed afterwards.
TRef<IMultiPlaylistItemMetadata> TMultiPlaylist::GetMultiPlaylistMetadata(int iIndex) const
{
    return RunInRead([&] { return TRef<IMultiPlaylistItemMetadata>(DoGetMultiPlaylistMetadata(iIndex)); });
}

// Reads the regions stored with the entries, whereas the inherited GetRegions(quint8) unites what
// the items themselves report. A region that does not fit the set is left out.
TSetOfByte TMultiPlaylist::GetRegions() const
{
    return RunInRead([&] {
        TSetOfByte result;
        for (int index = 0; index < ItemCount(); ++index) {
            const int region = DoGetMultiPlaylistMetadata(index)->GetRegion();
            if (region >= 0 && region < int(result.size()))
                result.set(static_cast<size_t>(region));
        }
        return result;
    });
}

void TMultiPlaylist::AddItem(IPlaylistItem* iItem, double iOffset, bool iExpand, quint8 iRegion, int iLevel,
                             IPlaylist* iBlacklist)
{
    if (ContainsItem(iBlacklist, iItem))
        return;
    // Nothing has been added yet while this list is filled: if expanding the item throws, the
    // playlist stays as it was.
    QList<TEntryToAdd> entries;
    CollectEntry(entries, TRef<IPlaylistItem>(iItem), iOffset, iExpand, iRegion, iLevel);
    AddEntries(entries);
}

// Each list involved (the source, the blacklist, an expanded item's
// content) is read under its own lock alone, and this list's lock is taken
// only to add what was collected: a copy never holds two lists' locks.
void TMultiPlaylist::AddPlaylist(IPlaylist* iList, double iOffset, bool iExpand, quint8 iRegion, int iLevel,
                                 double iExtraOffset, IPlaylist* iBlacklist)
{
    QList<TRef<IPlaylistItem>> items;
    {
        TListReadLock lock(iList);
        const int count = iList->GetCount();
        for (int index = 0; index < count; ++index)
            items.append(iList->GetItem(index));
    }
    QList<TEntryToAdd> entries;
    // Where the next item's cue-in belongs on the time line. With iOffset 0, a first item with
    // cue-in 2, no preroll and duration 10 gets offset -2 and moves the position to 10; a second
    // with cue-in 1 and preroll 3 then gets offset 10 - 1 - 3 = 6.
    double position = iOffset;
    for (int index = 0; index < items.size(); ++index) {
        const TRef<IPlaylistItem>& item = items[index];
        // A skipped item leaves the position alone, so it makes no gap between its neighbours.
        if (Supports<IErrorPlaylistItem>(item) || ContainsItem(iBlacklist, item.Get()) || !item->IsCueable())
            continue;
        // The item's cue-in (and, after the first, its preroll) lies before its place.
        double offset = position - item->GetEffectiveCuePosition(ptCueIn);
        if (index != 0)
            offset -= item->GetEffectivePreroll();
        const double padding = item->GetPadding();
        if (padding > 0.0) {
            // Laid over the item it is padded to: the position stays.
            CollectEntry(entries, item, offset + padding, iExpand, iRegion, iLevel);
            continue;
        }
        CollectEntry(entries, item, offset, iExpand, iRegion, iLevel);
        // A negative iExtraOffset makes neighbours overlap, a positive one leaves a pause between
        // them.
        position += item->GetEffectivePlaybackDuration() + iExtraOffset;
        if (index == 0)
            position += item->GetEffectivePreroll();
    }
    AddEntries(entries);
}

void TMultiPlaylist::AddMultiPlaylist(IMultiPlaylist* iList, double iOffset, bool iExpand, quint8 iRegion, int iLevel,
                                      IPlaylist* /*iBlacklist*/)
{
    QList<TEntryToAdd> entries;
    try {
        // Nested content is collected into the same list, so on a failure deep inside, the entries
        // found before it are still there to be added.
        CollectMultiPlaylist(entries, iList, iOffset, iExpand, iRegion, iLevel);
    } catch (...) {
        // What came before the failing item is added, as it always was.
        AddEntries(entries);
        throw;
    }
    AddEntries(entries);
}

// Passes on the entries of iList with their offsets shifted by iOffset. The members are copied out
// first, so that expanding them, which may lock further lists, happens after iList's lock is
// released.
void TMultiPlaylist::CollectMultiPlaylist(QList<TEntryToAdd>& ioEntries, IMultiPlaylist* iList, double iOffset,
                                          bool iExpand, quint8 iRegion, int iLevel)
{
    QList<std::pair<TRef<IPlaylistItem>, TRef<IMultiPlaylistItemMetadata>>> members;
    {
        TListReadLock lock(iList);
        const int count = iList->GetCount();
        for (int index = 0; index < count; ++index)
            members.append({iList->GetItem(index), iList->GetMultiPlaylistMetadata(index)});
    }
    for (const auto& [item, metadata] : members) {
        // Region 0 on either side means unspecified. With iRegion 2, an entry of region 0 becomes
        // 2, one of region 2 stays and one of region 3 is left out; with iRegion 0 the entries
        // keep their own regions.
        int region = metadata->GetRegion();
        if (region == 0)
            region = iRegion;
        else if (iRegion != 0 && iRegion != region)
            continue;
        // Tested after the region, so an item that is filtered out anyway cannot make the whole
        // call fail.
        if (!item->IsCueable())
            throw EMessage(Tr("Item '%1' is not cueable.").arg(item->GetSummary()));
        CollectEntry(ioEntries, item, metadata->GetOffset() + iOffset, iExpand, static_cast<quint8>(region), iLevel);
    }
}

void TMultiPlaylist::CollectEntry(QList<TEntryToAdd>& ioEntries, const TRef<IPlaylistItem>& iItem, double iOffset,
                                  bool iExpand, quint8 iRegion, int iLevel)
{
    TRef<IAggregatedPlaylistItem> aggregated;
    if (iExpand && Supports<IAggregatedPlaylistItem>(iItem, aggregated)) {
        int errorCount = 0;
        const TRef<IMultiPlaylist> content = aggregated->GetMultiPlaylist(nullptr, errorCount);
        // The content takes the place of the aggregated item, which gets no entry itself. Offsets
        // add up: content at 5 inside an item placed at 100 lands at 105, one level deeper.
        CollectMultiPlaylist(ioEntries, content.Get(), iOffset, true, iRegion, iLevel + 1);
        return;
    }
    ioEntries.append({iItem, iOffset, iRegion, iLevel});
}

void TMultiPlaylist::AddEntries(const QList<TEntryToAdd>& iEntries)
{
    if (iEntries.isEmpty())
        return;
    // One update for the whole batch, with the metadata filled in before it ends, so the
    // calculation at its end sees the final offsets and not the default 0.
    RunInUpdate([&] {
        for (const TEntryToAdd& entry : iEntries) {
            const int index = Add(entry.Item.Get());
            IMultiPlaylistItemMetadata* metadata = DoGetMultiPlaylistMetadata(index);
            metadata->SetOffset(entry.Offset);
            metadata->SetRegion(entry.Region);
            metadata->SetLevel(entry.Level);
        }
    });
}

TRef<IStrings> TMultiPlaylist::CreateCueSheet(const QString& iFilename, double iMinCueIn, const TSetOfByte& iRegions,
                                              TPlaylistItemTypes iItemTypes) const
{
    TCueSheetWriter writer(iFilename);
    RunInRead([&] {
        for (int index = 0; index < ItemCount(); ++index) {
            IPlaylistItem* item = DoGetPlaylistItem(index);
            const IMultiPlaylistItemMetadata* metadata = DoGetMultiPlaylistMetadata(index);
            const int region = metadata->GetRegion();
            // The range check comes first so that test is called only with values from 0 to 255;
            // an entry with a region outside that range is listed whatever iRegions holds.
            const bool inRegions = region < 0 || region > 255 || iRegions.test(static_cast<size_t>(region));
            if (!iItemTypes.Contains(item->GetItemType()) || !inRegions)
                continue;
            const bool cueable = item->IsCueable();
            const double cueIn = cueable ? item->GetEffectiveCuePosition(ptCueIn) : 0.0;
            // The time at which the item's cue-in is heard, counted from iMinCueIn and never below
            // 0. Offset 100, cue-in 2 and iMinCueIn 10 give 92.
            const double start = std::max(0.0, metadata->GetOffset() + cueIn - iMinCueIn);
            writer.AddTrack({start, item->GetArtist(), item->GetTitle(), item->GetItemType()});
            if (!cueable)
                continue;
            const double playbackEnd = item->GetEffectivePlaybackEnd();
            const TRef<ICueData> cueData = item->GetCueData();
            for (int marker = 0; marker < cueData->GetCount(); ++marker) {
                const TRef<ITrackCueDataItem> track = Query<ITrackCueDataItem>(cueData->GetItem(marker));
                if (!track)
                    continue;
                const double position = track->GetPosition();
                const TPlaylistItemType type = track->GetItemType();
                // Markers outside the played part are dropped. One of type pitUnknown passes the
                // type filter, as there is no type to compare.
                if (position < cueIn || position > playbackEnd || (type != pitUnknown && !iItemTypes.Contains(type)))
                    continue;
                // Marker positions count from the start of the item, so the cue-in is taken off
                // again: with start 92 and cue-in 2, a marker at 32 is listed at 122.
                writer.AddTrack({start + position - cueIn, track->GetArtist(), track->GetTitle(), type});
            }
        }
    });
    const TRef<IStrings> result = MakeRef<TStringsAdapter>();
    result->AddStringArray(writer.Lines());
    return result;
}

TRef<IInterface> TMultiPlaylist::CreateMetadata(IInterface* /*iItem*/)
{
    return MakeInstanceObject<TMultiPlaylistItemMetadata>(Instance(), this);
}

// Entries may overlap, so the latest end counts: ends at 30 and 25 give 30, not 55. Both durations
// start from 0, so an empty list has none. The base time plays no part, as offsets are relative.
void TMultiPlaylist::CalculateTimes(TDateTime /*iBaseTime*/)
{
    TPlaylistTimes times;
    for (int index = 0; index < ItemCount(); ++index) {
        IPlaylistItem* item = DoGetPlaylistItem(index);
        const double offset = DoGetMultiPlaylistMetadata(index)->GetOffset();
        // An item that cannot be cued has no fade; it ends where it stops playing.
        const double fadeEnd = item->IsCueable() ? item->GetFadeEnd() : item->GetEffectivePlaybackEnd();
        times.Duration = std::max(times.Duration, offset + fadeEnd);
        times.EffectiveDuration = std::max(times.EffectiveDuration, offset + item->GetEffectivePlaybackEnd());
    }
    SetTimes(std::move(times));
}

// Must stay false while CalculateTimes is overridden: a deferred request builds a
// TPlaylistTimeCalculation directly in ReadForRequest and would bypass the override.
bool TMultiPlaylist::DefersTimeCalculation() const
{
    return false;
}
