/*
 * Checks a three-way merge of playlists: a common base and two changed versions, ours and theirs.
 * The sides are set first, then Diff lines their items up into rows that record differences and
 * conflicts, and TryMerge builds a new playlist from those rows. It fails while a conflict is
 * open, and AutoResolve settles all conflicts of one kind, item or state. The longest common
 * subsequence helper is tested separately.
 */
#include "Playlist/Playlists/PlaylistMerger.h"

#include "Playlist/Playlists/LongestCommonSubsequence.h"
#include "Playlist/Playlists/Playlist.h"
#include "Playlist/PlaylistTestSupport.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

class PlaylistMergerTest : public testing::Test
{
protected:
    // Items titled by the letters of iTitles, 60 s each.
    TRef<IPlaylist> PlaylistOf(const QString& iTitles)
    {
        const TRef<IPlaylist> playlist = fEnvironment.Factory().CreatePlaylist();
        playlist->BeginUpdate();
        for (const QChar title : iTitles)
            playlist->Add(fEnvironment.NewItem(QString(title), 60.0).Get());
        playlist->EndUpdate();
        return playlist;
    }

    // The copy has items of its own, so a test can change one side without touching the base or
    // the other side.
    static TRef<IPlaylist> CloneOf(const IPlaylist* iPlaylist)
    {
        return QueryForced<IPlaylist>(iPlaylist->CloneList());
    }

    // Gives the first match, or -1 if there is none. The helpers below pass the result straight on
    // as an index, so the title they are given must exist.
    static int IndexOfTitle(const IPlaylist* iPlaylist, const QString& iTitle)
    {
        for (int index = 0; index < iPlaylist->GetCount(); ++index) {
            if (iPlaylist->GetItem(index)->GetTitle() == iTitle)
                return index;
        }
        return -1;
    }

    // Changes the item's content, not its identity.
    static void ChangeContent(IPlaylist* iPlaylist, const QString& iTitle, double iDuration)
    {
        iPlaylist->GetItem(IndexOfTitle(iPlaylist, iTitle))->SetDuration(iDuration);
    }

    // The state belongs to the playlist's metadata for the entry, not to the item, which is why it
    // can conflict separately from the item's content. The change is made between BeginUpdate and
    // EndUpdate.
    static void SetState(IPlaylist* iPlaylist, const QString& iTitle, TPlaylistItemState iState)
    {
        iPlaylist->BeginUpdate();
        iPlaylist->GetMetadata(IndexOfTitle(iPlaylist, iTitle))->SetState(iState);
        iPlaylist->EndUpdate();
    }

    // Diff comes last because it compares the sides as they are then; the rows and TryMerge depend
    // on its result.
    std::unique_ptr<TPlaylistMerger> Merge(IPlaylist* iBase, IPlaylist* iOurs, IPlaylist* iTheirs)
    {
        auto merger = std::make_unique<TPlaylistMerger>(&fEnvironment.Instance(), 3);
        merger->SetPlaylist(msBase, iBase);
        merger->SetPlaylist(msOurs, iOurs);
        merger->SetPlaylist(msTheirs, iTheirs);
        merger->Diff();
        return merger;
    }

    // Rows cover all sides together, so an item deleted on one side still has a row and its title
    // still appears here.
    static QStringList RowTitles(const TPlaylistMerger& iMerger)
    {
        QStringList result;
        for (int index = 0; index < iMerger.ItemCount(); ++index)
            result.append(iMerger.Item(index).ID.Item->GetTitle());
        return result;
    }

    // A failed merge must leave the reference null. It is returned as a marker text, so that tests
    // can compare success and failure in the same way.
    static QStringList MergedTitles(TPlaylistMerger& iMerger)
    {
        TRef<IPlaylist> merged;
        if (!iMerger.TryMerge(merged)) {
            EXPECT_FALSE(merged);
            return {QStringLiteral("(no merge)")};
        }
        return TitlesOf(*merged);
    }

    TPlaylistTestEnvironment fEnvironment;
};

TEST_F(PlaylistMergerTest, LongestCommonSubsequenceKeepsOrderAndTakesFromFirstList)
{
    // Ignores case so that the result shows which list it came from: "a" matched with "A" must
    // come out as "a".
    const auto equal = [](const QString& a, const QString& b) { return a.toLower() == b.toLower(); };
    struct Case
    {
        QStringList First, Second, Expected;
    };
    // In the fourth case "q" is in both lists but on opposite sides of "a" and "b". Order must be
    // kept, so it is either "q" alone or "a", "b", and the longer one wins.
    const QList<Case> cases{
        {{}, {"a"}, {}},
        {{"a", "b", "c"}, {"a", "b", "c"}, {"a", "b", "c"}},
        {{"a", "x", "b", "c"}, {"A", "b", "y", "C"}, {"a", "b", "c"}},
        {{"q", "a", "b"}, {"a", "z", "b", "q"}, {"a", "b"}},
        {{"a", "b"}, {"c", "d"}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LongestCommonSubsequence(c.First, c.Second, equal), c.Expected) << c.First.join(',').toStdString();
}

TEST_F(PlaylistMergerTest, AnItemAddedAndOneDeletedByOneSideAreMerged)
{
    const TRef<IPlaylist> base = PlaylistOf(QStringLiteral("AB"));
    const TRef<IPlaylist> ours = CloneOf(base.Get());
    // Ours becomes A, C while theirs stays A, B. The deleted B keeps a row, and the added C is
    // placed before it, after the last common item A.
    ours->Delete(1);
    ours->Add(fEnvironment.NewItem(QStringLiteral("C"), 60.0).Get());
    const TRef<IPlaylist> theirs = CloneOf(base.Get());

    auto merger = Merge(base.Get(), ours.Get(), theirs.Get());
    EXPECT_EQ(RowTitles(*merger), (QStringList{"A", "C", "B"}));
    const TDiffItem& added = merger->Item(1);
    EXPECT_EQ(added.SideInfo[msOurs].DiffState[msBase], dsOnlyHere);
    // The states are read from ours towards the base: C is only here, B is only there. Theirs left
    // both alone, so neither is a conflict and the merge follows ours.
    EXPECT_EQ(merger->Item(2).SideInfo[msOurs].DiffState[msBase], dsOnlyThere);
    for (int index = 0; index < merger->ItemCount(); ++index)
        EXPECT_FALSE(merger->Item(index).Conflict[icItem]);
    EXPECT_EQ(MergedTitles(*merger), (QStringList{"A", "C"}));
}

TEST_F(PlaylistMergerTest, ChangeAgainstDeletionConflictsUntilResolved)
{
    const TRef<IPlaylist> base = PlaylistOf(QStringLiteral("AB"));
    const TRef<IPlaylist> ours = CloneOf(base.Get());
    ChangeContent(ours.Get(), QStringLiteral("B"), 90.0);
    const TRef<IPlaylist> theirs = CloneOf(base.Get());
    theirs->Delete(1);

    auto merger = Merge(base.Get(), ours.Get(), theirs.Get());
    ASSERT_EQ(RowTitles(*merger), (QStringList{"A", "B"}));
    // Ours changed B and theirs deleted it. Neither can be chosen without losing the other's
    // intent, so no playlist is produced until a resolution is given.
    EXPECT_TRUE(merger->Item(1).Conflict[icItem]);
    EXPECT_EQ(merger->Item(1).SideInfo[msOurs].DiffState[msBase], dsDifferent);
    EXPECT_EQ(MergedTitles(*merger), QStringList{"(no merge)"});

    const struct
    {
        TConflictResolution Resolution;
        QStringList Expected;
    } cases[]{{crOurs, {"A", "B"}}, {crTheirs, {"A"}}, {crBoth, {"A", "B"}}, {crUnknown, {"(no merge)"}}};
    // The same diff is resolved again and again without a new Diff. Keeping both gives one B, as
    // theirs has none to add. crUnknown comes after real choices and must reopen the conflict, not
    // leave the last choice standing.
    for (const auto& c : cases) {
        merger->AutoResolve(icItem, c.Resolution);
        EXPECT_EQ(MergedTitles(*merger), c.Expected) << static_cast<int>(c.Resolution);
    }
    merger->AutoResolve(icItem, crOurs);
    TRef<IPlaylist> merged;
    ASSERT_TRUE(merger->TryMerge(merged));
    // 90 s is the changed length, so it is our version of B that was taken, not the base's 60 s.
    EXPECT_DOUBLE_EQ(merged->GetItem(1)->GetDuration(), 90.0);
    // The given playlists are untouched by the merge.
    EXPECT_EQ(TitlesOf(*ours), (QStringList{"A", "B"}));
    EXPECT_EQ(TitlesOf(*theirs), QStringList{"A"});
}

TEST_F(PlaylistMergerTest, BothKeptGivesTheSecondItemANewUniqueID)
{
    const TRef<IPlaylist> base = PlaylistOf(QStringLiteral("AB"));
    const TRef<IPlaylist> ours = CloneOf(base.Get());
    ChangeContent(ours.Get(), QStringLiteral("B"), 90.0);
    const TRef<IPlaylist> theirs = CloneOf(base.Get());
    ChangeContent(theirs.Get(), QStringLiteral("B"), 120.0);

    auto merger = Merge(base.Get(), ours.Get(), theirs.Get());
    ASSERT_TRUE(merger->Item(1).Conflict[icItem]);
    // Both versions of B go in, ours with 90 s before theirs with 120 s.
    merger->AutoResolve(icItem, crBoth);
    TRef<IPlaylist> merged;
    ASSERT_TRUE(merger->TryMerge(merged));
    ASSERT_EQ(TitlesOf(*merged), (QStringList{"A", "B", "B"}));
    EXPECT_DOUBLE_EQ(merged->GetItem(1)->GetDuration(), 90.0);
    EXPECT_DOUBLE_EQ(merged->GetItem(2)->GetDuration(), 120.0);
    const QString theirID = theirs->GetMetadata(1)->GetUniqueID();
    // Two entries must not share an ID within one playlist. The first B keeps the known one, and
    // the second gets a new one that is not empty.
    EXPECT_EQ(merged->GetMetadata(1)->GetUniqueID(), theirID);
    EXPECT_NE(merged->GetMetadata(2)->GetUniqueID(), theirID);
    EXPECT_FALSE(merged->GetMetadata(2)->GetUniqueID().isEmpty());
}

TEST_F(PlaylistMergerTest, TheSameAdditionOnBothSidesIsOneRowAddedOnce)
{
    const TRef<IPlaylist> base = PlaylistOf(QStringLiteral("A"));
    const TRef<IPlaylist> ours = CloneOf(base.Get());
    ours->Add(fEnvironment.NewItem(QStringLiteral("N"), 60.0).Get());
    const TRef<IPlaylist> theirs = CloneOf(base.Get());
    // A clone added to another playlist does not by itself count as the same entry, so the ID is
    // copied over as well. Both sides then hold the same addition, which the base lacks.
    theirs->Add(ours->GetItem(1)->Clone().Get());
    theirs->BeginUpdate();
    theirs->GetMetadata(1)->SetUniqueID(ours->GetMetadata(1)->GetUniqueID());
    theirs->EndUpdate();

    auto merger = Merge(base.Get(), ours.Get(), theirs.Get());
    ASSERT_EQ(RowTitles(*merger), (QStringList{"A", "N"}));
    EXPECT_FALSE(merger->Item(1).Conflict[icItem]);
    EXPECT_EQ(MergedTitles(*merger), (QStringList{"A", "N"}));
}

TEST_F(PlaylistMergerTest, StateChangesConflictOnlyWhenTheyDiffer)
{
    const TRef<IPlaylist> base = PlaylistOf(QStringLiteral("AB"));
    const TRef<IPlaylist> ours = CloneOf(base.Get());
    const TRef<IPlaylist> theirs = CloneOf(base.Get());
    // Both sides make the same change to A, so there is nothing to decide. For B they choose
    // different states, which conflicts in the state only, as the item itself is unchanged.
    SetState(ours.Get(), QStringLiteral("A"), pisPlayed);
    SetState(theirs.Get(), QStringLiteral("A"), pisPlayed);
    SetState(ours.Get(), QStringLiteral("B"), pisPlayed);
    SetState(theirs.Get(), QStringLiteral("B"), pisSkipped);

    auto merger = Merge(base.Get(), ours.Get(), theirs.Get());
    EXPECT_FALSE(merger->Item(0).Conflict[icState]);
    EXPECT_TRUE(merger->Item(1).Conflict[icState]);
    EXPECT_FALSE(merger->Item(1).Conflict[icItem]);
    EXPECT_EQ(MergedTitles(*merger), QStringList{"(no merge)"});
    // A state cannot be kept twice.
    merger->AutoResolve(icState, crBoth);
    EXPECT_EQ(MergedTitles(*merger), QStringList{"(no merge)"});

    // Picks pisSkipped for B. A keeps pisPlayed whichever side is chosen, because both agree on
    // it.
    merger->AutoResolve(icState, crTheirs);
    TRef<IPlaylist> merged;
    ASSERT_TRUE(merger->TryMerge(merged));
    EXPECT_EQ(merged->GetMetadata(0)->GetState(), pisPlayed);
    EXPECT_EQ(merged->GetMetadata(1)->GetState(), pisSkipped);
    merger->AutoResolve(icState, crOurs);
    // TryMerge may be called again with a reference that already holds a playlist; it then
    // receives the new result.
    ASSERT_TRUE(merger->TryMerge(merged));
    EXPECT_EQ(merged->GetMetadata(1)->GetState(), pisPlayed);
}

TEST_F(PlaylistMergerTest, EqualSummariesAreTheSameItemAndTheirIDsSurvive)
{
    const TRef<IPlaylist> base = PlaylistOf(QStringLiteral("AB"));
    const TRef<IPlaylist> ours = CloneOf(base.Get());
    // Built anew instead of cloned, so the items look the same but have other IDs. The check below
    // makes sure of that, as otherwise matching by ID would be enough to pass.
    const TRef<IPlaylist> theirs = PlaylistOf(QStringLiteral("AB"));
    ASSERT_NE(theirs->GetMetadata(0)->GetUniqueID(), base->GetMetadata(0)->GetUniqueID());

    auto merger = Merge(base.Get(), ours.Get(), theirs.Get());
    EXPECT_EQ(RowTitles(*merger), (QStringList{"A", "B"}));
    TRef<IPlaylist> merged;
    ASSERT_TRUE(merger->TryMerge(merged));
    // Items with different IDs were paired by their equal summaries, giving two rows instead of
    // four. The merged entries take the IDs of theirs, not those shared by base and ours.
    EXPECT_EQ(merged->GetMetadata(0)->GetUniqueID(), theirs->GetMetadata(0)->GetUniqueID());
    EXPECT_EQ(merged->GetMetadata(1)->GetUniqueID(), theirs->GetMetadata(1)->GetUniqueID());
}

TEST_F(PlaylistMergerTest, AdditionsOfBothSidesLandBeforeTheirNextCommonRow)
{
    const TRef<IPlaylist> base = PlaylistOf(QStringLiteral("AB"));
    const TRef<IPlaylist> ours = CloneOf(base.Get());
    // X and Y are put in at the same place, between A and B. This is no conflict: both are kept,
    // ours first, ahead of the common B. Z has no common row after it and goes to the end.
    ours->Insert(1, fEnvironment.NewItem(QStringLiteral("X"), 60.0).Get());
    const TRef<IPlaylist> theirs = CloneOf(base.Get());
    theirs->Insert(1, fEnvironment.NewItem(QStringLiteral("Y"), 60.0).Get());
    theirs->Add(fEnvironment.NewItem(QStringLiteral("Z"), 60.0).Get());

    auto merger = Merge(base.Get(), ours.Get(), theirs.Get());
    EXPECT_EQ(RowTitles(*merger), (QStringList{"A", "X", "Y", "B", "Z"}));
    EXPECT_EQ(MergedTitles(*merger), (QStringList{"A", "X", "Y", "B", "Z"}));
}

TEST_F(PlaylistMergerTest, ANarrowedRangeLeavesTheRestOut)
{
    const TRef<IPlaylist> base = PlaylistOf(QStringLiteral("ABC"));
    TPlaylistMerger merger(&fEnvironment.Instance(), 3);
    for (const TMergeSide side : {msBase, msOurs, msTheirs}) {
        merger.SetPlaylist(side, base.Get());
        // Set after the playlist and before Diff, which reads it. All sides hold A, B, C and start
        // at index 1, so A gets no row even though it is the same everywhere.
        merger.SideData(side).StartIndex = 1;
    }
    merger.Diff();
    EXPECT_EQ(RowTitles(merger), (QStringList{"B", "C"}));
}

TEST_F(PlaylistMergerTest, OnlyTwoOrThreeSides)
{
    // The number of sides is checked in the constructor, so a wrong one fails at once and not
    // later in Diff.
    EXPECT_THROW(TPlaylistMerger(&fEnvironment.Instance(), 4), EAssertionFailed);
    EXPECT_EQ(ConflictResolutionCaption(crBoth), QStringLiteral("Keep both items"));
}

} // namespace
