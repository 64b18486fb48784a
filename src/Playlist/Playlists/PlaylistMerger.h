#pragma once

// The three-way merge of a playlist that was changed by the user (ours)
// while somebody else stored another version (theirs), both starting from
// one base. The three item sequences are lined up by a longest common
// subsequence of item identities into diff rows; a row conflicts when both
// sides changed the same item (or its play state) differently. Once every
// conflict has a resolution, TryMerge builds the merged playlist.
//
// Call order: SetPlaylist for each side, Diff, optionally AutoResolve, then
// TryMerge, which may be repeated after further resolutions. Used on one
// thread; it reads clones of the given playlists, so those may change
// meanwhile.

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Interface.h"
#include "Foundation/Set.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Items/PlaylistItemMetadataIntf.h"

#include <QList>
#include <QString>

#include "Classes/Lists/PlaylistMergerTypes.h"

#include <array>
#include <memory>
#include <vector>

class IInstanceData;

KV_ENUM(TMergeSide, quint8, msBase, msOurs, msTheirs)
// The item with its content, or its play state in the playlist.
KV_ENUM(TItemComponent, quint8, icItem, icState)


inline constexpr int cMergeSideCount = msTheirs + 1;
inline constexpr int cItemComponentCount = icState + 1;
inline constexpr int cConflictResolutionCount = crBoth + 1;

// As users see them: "Select...", "Keep local change", ...
QString ConflictResolutionCaption(TConflictResolution iValue);

// This side of a row compared with another side. Same: both absent, or
// both present with equal content hashes; OnlyHere: present on this side
// only; OnlyThere: present on the other side only; Different: present on
// both with different content.
KV_ENUM(TDiffState, quint8, dsSame, dsOnlyHere, dsOnlyThere, dsDifferent)

// Equal when the unique IDs are equal, or else when the summaries are.
struct TItemID
{
    TRef<IPlaylistItem> Item;
    TRef<IPlaylistItemMetadata> Metadata;

    bool operator==(const TItemID& iOther) const;
};

struct TSideData
{
    // A clone of the given playlist, which the merger reads.
    TRef<IPlaylist> Playlist;
    TRef<IPlaylist> OrigPlaylist;
    // Kept for the caller.
    QString OrigPlaylistHash;
    QList<TItemID> IDList;
    // The range of items taking part; a caller may narrow it after SetPlaylist.
    int StartIndex = 0;
    int EndIndex = -1;
};

struct TDiffSideInfo
{
    // Null when the side does not have the row's item.
    TRef<IPlaylistItem> Item;
    TRef<IPlaylistItemMetadata> Metadata;
    // [other side][component]: whether this side differs from that side.
    std::array<std::array<bool, cItemComponentCount>, cMergeSideCount> Changed{};
    std::array<TDiffState, cMergeSideCount> DiffState{};
};

class TDiffItem
{
public:
    TItemID ID;
    std::array<TDiffSideInfo, cMergeSideCount> SideInfo;
    std::array<bool, cItemComponentCount> Conflict{};
    std::array<TConflictResolution, cItemComponentCount> Resolution{crUnknown, crUnknown};
    std::array<TMergeSide, cItemComponentCount> PreferSide{msBase, msBase};
};

class TPlaylistMerger
{
public:
    // iSides is 2 (no base) or 3.
    TPlaylistMerger(IInstanceData* iInstance, int iSides);

    void SetPlaylist(TMergeSide iSide, IPlaylist* iValue);
    TSideData& SideData(TMergeSide iSide) { return fSideData[iSide]; }
    const TSideData& SideData(TMergeSide iSide) const { return fSideData[iSide]; }

    void Diff();
    // Resolves every row that conflicts on iComponent; others stay as they are.
    void AutoResolve(TItemComponent iComponent, TConflictResolution iResolution);
    // False, with oResult null, while a conflict is unresolved or a state
    // conflict is resolved as both (a state cannot be kept twice).
    bool TryMerge(TRef<IPlaylist>& oResult);

    int Sides() const { return fSides; }
    int ItemCount() const { return static_cast<int>(fItems.size()); }
    TDiffItem& Item(int iIndex) { return *fItems.at(static_cast<size_t>(iIndex)); }
    const TDiffItem& Item(int iIndex) const { return *fItems.at(static_cast<size_t>(iIndex)); }

private:
    QList<TItemID> IDsInRange(TMergeSide iSide) const;
    void MatchSide(TMergeSide iSide);
    void CompareSides(TDiffItem& ioRow) const;
    static void FindConflicts(TDiffItem& ioRow);
    int FindRow(int iFrom, const TItemID& iID) const;

    IInstanceData* fInstance;
    int fSides;
    std::array<TSideData, cMergeSideCount> fSideData;
    std::vector<std::unique_ptr<TDiffItem>> fItems;
};
