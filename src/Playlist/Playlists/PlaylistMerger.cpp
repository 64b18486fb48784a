/*
 * Lines the three playlists up in one list of rows and builds the merged playlist from it.
 * SetPlaylist stores a clone per side, and Diff turns the base items into rows, weaves the items
 * of ours and then theirs into them, and marks in each row what changed and what conflicts.
 * AutoResolve and the caller write their choices into those same rows, where TryMerge reads them.
 * Diff therefore has to run before either, and running it again discards the choices made so far.
 */
#include "Playlist/Playlists/PlaylistMerger.h"

#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/Exceptions.h"
#include "Playlist/Playlists/LongestCommonSubsequence.h"

#include <QUuid>

namespace {

// The order matters in TryMerge: when both items of a row are kept, ours is added before theirs.
constexpr std::array<TMergeSide, cMergeSideCount> cAllSides{msBase, msOurs, msTheirs};

TRef<IPlaylistItem> CloneItem(const IPlaylistItem* iItem)
{
    return QueryForced<IPlaylistItem>(iItem->Clone());
}

TRef<IPlaylistItemMetadata> CloneMetadata(const IPlaylistItemMetadata* iMetadata)
{
    return QueryForced<IPlaylistItemMetadata>(iMetadata->Clone());
}

} // namespace

QString ConflictResolutionCaption(TConflictResolution iValue)
{
    switch (iValue) {
    case crUnknown:
        return QStringLiteral("Select...");
    case crOurs:
        return QStringLiteral("Keep local change");
    case crTheirs:
        return QStringLiteral("Keep remote change");
    case crBoth:
        return QStringLiteral("Keep both items");
    }
    // A value without a case gets an empty caption.
    return QString();
}

// An item edited on one side keeps its row through its unique ID; one that was added anew under
// another ID can still match by its summary. A missing item or metadata on either side skips that
// comparison, so two empty identities are not equal.
bool TItemID::operator==(const TItemID& iOther) const
{
    if (Metadata && iOther.Metadata && Metadata->GetUniqueID() == iOther.Metadata->GetUniqueID())
        return true;
    return Item && iOther.Item && Item->GetSummary() == iOther.Item->GetSummary();
}

// iInstance is kept as a plain pointer and used by TryMerge, so it must outlive the merger.
TPlaylistMerger::TPlaylistMerger(IInstanceData* iInstance, int iSides)
    : fInstance(iInstance)
    , fSides(iSides)
{
    if (iSides != 2 && iSides != 3)
        throw EAssertionFailed(QStringLiteral("A merge has 2 or 3 sides, not %1").arg(iSides));
}

// Null is accepted and makes an empty side. The range is reset to the whole list, so narrowing it
// must come after this call; existing rows stay as they are until the next Diff.
void TPlaylistMerger::SetPlaylist(TMergeSide iSide, IPlaylist* iValue)
{
    TSideData& side = fSideData[iSide];
    side.OrigPlaylist = TRef<IPlaylist>(iValue);
    side.Playlist = iValue ? QueryForced<IPlaylist>(iValue->CloneList()) : TRef<IPlaylist>();
    side.StartIndex = 0;
    side.EndIndex = side.Playlist ? side.Playlist->GetCount() - 1 : -1;
    side.IDList.clear();
}

QList<TItemID> TPlaylistMerger::IDsInRange(TMergeSide iSide) const
{
    const TSideData& side = fSideData[iSide];
    QList<TItemID> result;
    if (!side.Playlist)
        return result;
    // The range can be set from outside through SideData, so it is clamped to the list: 2 to 99 in
    // a list of 5 gives items 2 to 4.
    const int last = std::min(side.EndIndex, side.Playlist->GetCount() - 1);
    for (int index = std::max(side.StartIndex, 0); index <= last; ++index)
        result.append({side.Playlist->GetItem(index), side.Playlist->GetMetadata(index)});
    return result;
}

// With two sides the base stays empty: an item found on one side is then a change of that side and
// is taken, and one found on both with different content is a conflict.
void TPlaylistMerger::Diff()
{
    for (const TMergeSide side : cAllSides)
        fSideData[side].IDList = IDsInRange(side);

    fItems.clear();
    for (const TItemID& id : fSideData[msBase].IDList) {
        auto row = std::make_unique<TDiffItem>();
        row->ID = id;
        row->SideInfo[msBase].Item = id.Item;
        row->SideInfo[msBase].Metadata = id.Metadata;
        fItems.push_back(std::move(row));
    }
    // Ours goes first, so theirs is matched against rows that already hold the additions of ours.
    // From base A C, ours A X C and theirs A Y C come the rows A X Y C.
    MatchSide(msOurs);
    MatchSide(msTheirs);
    // Comparing has to wait until both sides are matched, as a row made for ours may still receive
    // its item from theirs.
    for (const std::unique_ptr<TDiffItem>& row : fItems) {
        CompareSides(*row);
        FindConflicts(*row);
    }
}

// Searches forward from iFrom and returns ItemCount() when no row matches.
int TPlaylistMerger::FindRow(int iFrom, const TItemID& iID) const
{
    int index = iFrom;
    while (index < ItemCount() && !(fItems[static_cast<size_t>(index)]->ID == iID))
        ++index;
    return index;
}

// A side's items that no row matches go right before the next row they
// have in common, or after the last common row when there is none.
void TPlaylistMerger::MatchSide(TMergeSide iSide)
{
    const QList<TItemID>& own = fSideData[iSide].IDList;
    QList<TItemID> rows;
    rows.reserve(ItemCount());
    for (const std::unique_ptr<TDiffItem>& row : fItems)
        rows.append(row->ID);
    const auto equal = [](const TItemID& a, const TItemID& b) { return a == b; };
    const QList<TItemID> common = LongestCommonSubsequence(own, rows, equal);

    // j is the row to look at or insert before next, k the next common item. Rows A B C with own
    // items A X C have A C in common: A fills row 0, X moves j on to C at 2 and is inserted there,
    // giving A B X C, and C is then found at 3.
    int j = 0;
    qsizetype k = 0;
    for (const TItemID& id : own) {
        if (k < common.size() && id == common[k]) {
            j = FindRow(j, common[k]);
            if (j >= ItemCount())
                break; // cannot happen: the common items are rows in this order
            TDiffSideInfo& info = fItems[static_cast<size_t>(j)]->SideInfo[iSide];
            info.Item = id.Item;
            info.Metadata = id.Metadata;
            ++k;
            ++j;
        } else {
            if (k < common.size())
                j = FindRow(j, common[k]);
            auto row = std::make_unique<TDiffItem>();
            row->ID = id;
            row->SideInfo[iSide].Item = id.Item;
            row->SideInfo[iSide].Metadata = id.Metadata;
            fItems.insert(fItems.begin() + std::min(j, ItemCount()), std::move(row));
            ++j;
        }
    }
}

void TPlaylistMerger::CompareSides(TDiffItem& ioRow) const
{
    // Hashed once per side, since each hash is used in several comparisons below.
    std::array<QString, cMergeSideCount> hashes;
    for (const TMergeSide side : cAllSides) {
        if (const TRef<IPlaylistItem>& item = ioRow.SideInfo[side].Item)
            hashes[side] = item->GetHash(0);
    }
    for (const TMergeSide a : cAllSides) {
        TDiffSideInfo& here = ioRow.SideInfo[a];
        for (const TMergeSide b : cAllSides) {
            if (a == b)
                continue;
            const TDiffSideInfo& there = ioRow.SideInfo[b];
            TDiffState state = dsSame;
            if (here.Item && !there.Item)
                state = dsOnlyHere;
            else if (!here.Item && there.Item)
                state = dsOnlyThere;
            else if (here.Item && there.Item && hashes[a] != hashes[b])
                state = dsDifferent;
            here.DiffState[b] = state;
            here.Changed[b][icItem] = state != dsSame;
            // Without metadata on both sides the state counts as unchanged; a missing item is
            // already reported by icItem.
            if (here.Metadata && there.Metadata)
                here.Changed[b][icState] = here.Metadata->GetState() != there.Metadata->GetState();
        }
    }
}

// A change made by one side wins; the same change made by both is no
// conflict; different changes by both are.
void TPlaylistMerger::FindConflicts(TDiffItem& ioRow)
{
    for (int component = 0; component < cItemComponentCount; ++component) {
        const bool ours = ioRow.SideInfo[msOurs].Changed[msBase][component];
        const bool theirs = ioRow.SideInfo[msTheirs].Changed[msBase][component];
        const bool differ = ioRow.SideInfo[msOurs].Changed[msTheirs][component];
        ioRow.Conflict[component] = false;
        if (ours && theirs && differ) {
            ioRow.Conflict[component] = true;
            // Only a placeholder: TryMerge goes by the resolution when there is a conflict.
            ioRow.PreferSide[component] = msBase;
        } else if (ours) {
            // Also reached when both sides made the same change. If both deleted the item, ours is
            // preferred, has no item, and the row adds nothing.
            ioRow.PreferSide[component] = msOurs;
        } else if (theirs) {
            ioRow.PreferSide[component] = msTheirs;
        } else {
            ioRow.PreferSide[component] = msBase;
        }
    }
}

// Overwrites choices already made on conflicting rows, too.
void TPlaylistMerger::AutoResolve(TItemComponent iComponent, TConflictResolution iResolution)
{
    for (const std::unique_ptr<TDiffItem>& row : fItems) {
        if (row->Conflict[iComponent])
            row->Resolution[iComponent] = iResolution;
    }
}

// The merged playlist gets copies of the chosen items: an item lives in one
// owning playlist at a time, and the dialog merges again after each choice.
bool TPlaylistMerger::TryMerge(TRef<IPlaylist>& oResult)
{
    // Cleared first and set only at the end, so a refused or failed merge leaves no partial
    // result.
    oResult = nullptr;
    const TRef<IPlaylist> result = fInstance->GetFactory()->CreatePlaylist();
    // One update around all additions, so the times are calculated once; every way out below has
    // to end it.
    result->BeginUpdate();
    try {
        for (const std::unique_ptr<TDiffItem>& row : fItems) {
            std::array<bool, cMergeSideCount> take{};
            if (row->Conflict[icItem]) {
                switch (row->Resolution[icItem]) {
                case crUnknown:
                    result->EndUpdate();
                    return false;
                case crOurs:
                    take[msOurs] = true;
                    break;
                case crTheirs:
                    take[msTheirs] = true;
                    break;
                case crBoth:
                    take[msOurs] = true;
                    take[msTheirs] = true;
                    break;
                }
            } else {
                // The preferred side may lack the item, which is how a deletion by one side is
                // carried out.
                take[row->PreferSide[icItem]] = true;
            }

            TMergeSide stateSide = row->PreferSide[icState];
            if (row->Conflict[icState]) {
                const TConflictResolution resolution = row->Resolution[icState];
                if (resolution != crOurs && resolution != crTheirs) {
                    result->EndUpdate();
                    return false;
                }
                stateSide = resolution == crOurs ? msOurs : msTheirs;
            }

            // Where theirs has metadata, it is the basis for whichever item is taken, and ours
            // contributes at most its play state.
            const TRef<IPlaylistItemMetadata>& theirs = row->SideInfo[msTheirs].Metadata;
            const TRef<IPlaylistItemMetadata>& state = row->SideInfo[stateSide].Metadata;
            QString usedID;
            for (const TMergeSide side : cAllSides) {
                const TDiffSideInfo& info = row->SideInfo[side];
                if (!take[side] || !info.Item)
                    continue;
                const TRef<IPlaylistItemMetadata> metadata = CloneMetadata(theirs ? theirs.Get() : info.Metadata.Get());
                // Null for a row the base lacks, for example; the cloned metadata then keeps its
                // own state.
                if (state)
                    metadata->SetState(state->GetState());
                // Both items of a row kept: the second must not share the first's ID.
                if (!usedID.isEmpty() && metadata->GetUniqueID() == usedID)
                    metadata->SetUniqueID(QUuid::createUuid().toString(QUuid::WithBraces).toUpper());
                usedID = metadata->GetUniqueID();
                result->AddWithMetadata(CloneItem(info.Item.Get()).Get(), metadata.Get());
            }
        }
    } catch (...) {
        result->EndUpdate();
        throw;
    }
    result->EndUpdate();
    oResult = result;
    return true;
}
