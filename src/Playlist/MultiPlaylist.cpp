/*
 * Lays playlist items out on one time line, where each entry's metadata holds its offset in
 * seconds, region and nesting level. The public Add methods work out an offset and region and end
 * in AddEntry, which either appends the item or, when asked to expand an aggregated one, calls
 * AddMultiPlaylist with its content, so the two recurse through nested containers. CreateCueSheet
 * and CalculateTimes later read those offsets back. Additions run inside an update of this list,
 * and lists used as a source are read-locked meanwhile.
 */
#include "Playlist/MultiPlaylist.h"

#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/CueSheetWriter.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// A null list contains nothing, so callers can pass a null blacklist to let all items through.
bool ContainsItem(IPlaylist* iList, IPlaylistItem* iItem)
{
    return iList && iList->Contains(iItem);
}

} // namespace

// ---- TMultiPlaylistItemMetadata ----

KV_DEFINE_CLASS(TMultiPlaylistItemMetadata, [](TClassInfoBuilder<TMultiPlaylistItemMetadata>&) {})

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

void TMultiPlaylistItemMetadata::AssignFields(const ISerializable* iSource, bool iCopy)
{
    TPlaylistItemMetadata::AssignFields(iSource, iCopy);
    // Metadata from another kind of playlist lacks this interface; the four fields then keep their
    // present values.
    if (const TRef<const IMultiPlaylistItemMetadata> source = Query<const IMultiPlaylistItemMetadata>(iSource)) {
        fLevel = source->GetLevel();
        fRegion = source->GetRegion();
        fExpanded = source->GetExpanded();
        fOffset = source->GetOffset();
    }
}

// ---- TMultiPlaylist ----

KV_DEFINE_CLASS(TMultiPlaylist, [](TClassInfoBuilder<TMultiPlaylist>& b) {
    b.Attribute(ListGUIDAttribute(IMultiPlaylist::InterfaceID()));
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("MultiPlaylist")));
})

TMultiPlaylist::~TMultiPlaylist() = default;

// Returns a borrowed pointer: the temporary reference ends here, and the list's own hold on the
// metadata keeps it alive. Use it only while the list is locked or being updated. The forced query
// relies on CreateMetadata making this metadata class.
IMultiPlaylistItemMetadata* TMultiPlaylist::DoGetMultiPlaylistMetadata(int iIndex) const
{
    return QueryForced<IMultiPlaylistItemMetadata>(DoGetPlaylistItemMetadata(iIndex)).Get();
}

TRef<IMultiPlaylistItemMetadata> TMultiPlaylist::GetMultiPlaylistMetadata(int iIndex) const
{
    // The reference is taken while the lock is held, so the metadata outlives a later removal of
    // the entry.
    return RunInRead([&] { return TRef<IMultiPlaylistItemMetadata>(DoGetMultiPlaylistMetadata(iIndex)); });
}

TSetOfByte TMultiPlaylist::GetRegions() const
{
    return RunInRead([&] {
        TSetOfByte result;
        for (int index = 0; index < ItemCount(); ++index) {
            const int region = DoGetMultiPlaylistMetadata(index)->GetRegion();
            // A region is stored as an int, so one that does not fit the set is left out instead
            // of making set() throw.
            if (region >= 0 && region < int(result.size()))
                result.set(static_cast<size_t>(region));
        }
        return result;
    });
}

void TMultiPlaylist::AddItem(IPlaylistItem* iItem, double iOffset, bool iExpand, quint8 iRegion, int iLevel,
                             IPlaylist* iBlacklist)
{
    RunInUpdate([&] {
        if (!ContainsItem(iBlacklist, iItem))
            AddEntry(iItem, iOffset, iExpand, iRegion, iLevel);
    });
}

void TMultiPlaylist::AddPlaylist(IPlaylist* iList, double iOffset, bool iExpand, quint8 iRegion, int iLevel,
                                 double iExtraOffset, IPlaylist* iBlacklist)
{
    RunInUpdate([&] {
        // Held for the whole loop, so the count and the indexes stay valid while items are copied
        // over.
        TListReadLock lock(iList);
        // The place where the next item should be heard. With iOffset 10, no extra offset and no
        // padding, a first item with cue-in 2, no preroll and a playback duration of 180 gets
        // offset 8 and moves the position to 190. A second with cue-in 1 and preroll 3 then gets
        // 190 - 1 - 3 = 186.
        double position = iOffset;
        const int count = iList->GetCount();
        for (int index = 0; index < count; ++index) {
            const TRef<IPlaylistItem> item = iList->GetItem(index);
            // Items that cannot be placed are passed over silently and take up no time;
            // AddMultiPlaylist raises for an item that is not cueable.
            if (Supports<IErrorPlaylistItem>(item) || ContainsItem(iBlacklist, item.Get()) || !item->IsCueable())
                continue;
            // The item's cue-in (and, after the first, its preroll) lies before its place.
            double offset = position - item->GetEffectiveCuePosition(ptCueIn);
            if (index != 0)
                offset -= item->GetEffectivePreroll();
            const double padding = item->GetPadding();
            if (padding > 0.0) {
                // Laid over the item it is padded to: the position stays.
                AddEntry(item.Get(), offset + padding, iExpand, iRegion, iLevel);
                continue;
            }
            AddEntry(item.Get(), offset, iExpand, iRegion, iLevel);
            position += item->GetEffectivePlaybackDuration() + iExtraOffset;
            if (index == 0)
                position += item->GetEffectivePreroll();
        }
    });
}

void TMultiPlaylist::AddMultiPlaylist(IMultiPlaylist* iList, double iOffset, bool iExpand, quint8 iRegion, int iLevel,
                                      IPlaylist* /*iBlacklist*/)
{
    RunInUpdate([&] {
        TListReadLock lock(iList);
        const int count = iList->GetCount();
        for (int index = 0; index < count; ++index) {
            const TRef<IMultiPlaylistItemMetadata> metadata = iList->GetMultiPlaylistMetadata(index);
            int region = metadata->GetRegion();
            // Region 0 acts as "unassigned" on both sides. With iRegion 2, entries of region 0 or
            // 2 are added as region 2 and an entry of region 3 is left out; with iRegion 0 each
            // entry keeps its own region.
            if (region == 0)
                region = iRegion;
            else if (iRegion != 0 && iRegion != region)
                continue;
            const TRef<IPlaylistItem> item = iList->GetItem(index);
            // Comes after the region filter, so an entry that is left out cannot raise.
            if (!item->IsCueable())
                throw EMessage(Tr("Item '%1' is not cueable.").arg(item->GetSummary()));
            // Offsets in the source list are relative to its own start: an entry at 30 in a list
            // added at 100 lands at 130.
            AddEntry(item.Get(), metadata->GetOffset() + iOffset, iExpand, static_cast<quint8>(region), iLevel);
        }
    });
}

void TMultiPlaylist::AddEntry(IPlaylistItem* iItem, double iOffset, bool iExpand, quint8 iRegion, int iLevel)
{
    TRef<IAggregatedPlaylistItem> aggregated;
    // An expanded container gets no entry itself; its content takes its place one level deeper.
    // Because true is passed on, containers inside it are expanded too. AddMultiPlaylist opens an
    // update within the caller's, so updates must be able to nest.
    if (iExpand && Supports<IAggregatedPlaylistItem>(iItem, aggregated)) {
        int errorCount = 0;
        const TRef<IMultiPlaylist> content = aggregated->GetMultiPlaylist(nullptr, errorCount);
        AddMultiPlaylist(content.Get(), iOffset, true, iRegion, iLevel + 1, nullptr);
        return;
    }
    // Add creates the metadata along with the entry, so it can be filled in straight away by
    // index.
    const int index = Add(iItem);
    IMultiPlaylistItemMetadata* metadata = DoGetMultiPlaylistMetadata(index);
    metadata->SetOffset(iOffset);
    metadata->SetRegion(iRegion);
    metadata->SetLevel(iLevel);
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
            // Regions outside 0 to 255 count as included. The range tests must come first, since
            // test() throws for a position outside the set.
            const bool inRegions = region < 0 || region > 255 || iRegions.test(static_cast<size_t>(region));
            if (!iItemTypes.Contains(item->GetItemType()) || !inRegions)
                continue;
            const bool cueable = item->IsCueable();
            const double cueIn = cueable ? item->GetEffectiveCuePosition(ptCueIn) : 0.0;
            // Time at which the item is first heard, counted from iMinCueIn and not below 0.
            // Offset 58, cue-in 2 and iMinCueIn 10 give 50.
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
                // Drops markers outside the part that is played. A marker of unknown type passes
                // the type filter, as its item has already passed it.
                if (position < cueIn || position > playbackEnd || (type != pitUnknown && !iItemTypes.Contains(type)))
                    continue;
                // Marker positions count from the start of the item's audio, so the cue-in is
                // taken off: with start 50 and cue-in 2, a marker at 32 is written at 80.
                writer.AddTrack({start + position - cueIn, track->GetArtist(), track->GetTitle(), type});
            }
        }
    });
    const TRef<IStrings> result = MakeRef<TStringsAdapter>();
    result->AddStringArray(writer.Lines());
    return result;
}

// Each entry gets this metadata whatever the item is, which the forced query in
// DoGetMultiPlaylistMetadata depends on.
TRef<IInterface> TMultiPlaylist::CreateMetadata(IInterface* /*iItem*/)
{
    return MakeInstanceObject<TMultiPlaylistItemMetadata>(Instance(), this);
}

void TMultiPlaylist::CalculateTimes(TDateTime /*iBaseTime*/)
{
    TPlaylistTimes times;
    for (int index = 0; index < ItemCount(); ++index) {
        IPlaylistItem* item = DoGetPlaylistItem(index);
        const double offset = DoGetMultiPlaylistMetadata(index)->GetOffset();
        // An item that cannot be cued has no fade; it ends where it stops playing.
        const double fadeEnd = item->IsCueable() ? item->GetFadeEnd() : item->GetEffectivePlaybackEnd();
        // Entries may overlap and need not be in time order, so the length is the latest end, not
        // a sum. Entries at 0 and 190 with fade ends 200 and 60 give max(200, 250) = 250.
        times.Duration = std::max(times.Duration, offset + fadeEnd);
        times.EffectiveDuration = std::max(times.EffectiveDuration, offset + item->GetEffectivePlaybackEnd());
    }
    SetTimes(std::move(times));
}
