/*
 * Checks how the view follows its playlist and players: options, row states and heights, focus and
 * selection, underrun rows, and the messages that refresh rows. A test changes the fake control's
 * data first and then lets the view notice. Structural changes reach the rows through the event
 * loop, so such tests wait with Synced or WaitFor before they look. Player and item messages are
 * instead built by hand and passed straight to DoProcessMessageEx, which shows exactly which bits
 * have an effect.
 */
#include "GUI/PlaybackTreeView/PlaybackTreeViewTestSupport.h"

#include "Classes/Lists/ObservableList.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Playlist/Items/PlaylistItemMetadataIntf.h"

#include <QScrollBar>

namespace {

class PlaybackTreeViewTest : public PlaybackTreeViewTestBase
{
};

TEST_F(PlaybackTreeViewTest, OptionsComeFromThePlaylistsSectionWithTheTablesDefaults)
{
    // The control is made with index 3, so its keys are read from Playlist3. The Playlist0 key is
    // a decoy: if it were read, TimeFormatDuration would be "x" and not "nn:ss".
    const QString gui = QStringLiteral("gui");
    fConfig->WriteOnOff(gui, QStringLiteral("Playlist3"), QStringLiteral("AlbumArt"), true);
    fConfig->WriteOnOff(gui, QStringLiteral("Playlist3"), QStringLiteral("SaveConfirmation"), false);
    fConfig->WriteOnOff(gui, QStringLiteral("Playlist3"), QStringLiteral("ProgressBarSplit"), false);
    fConfig->WriteString(gui, QStringLiteral("Playlist3"), QStringLiteral("TimeFormatRamp"), QStringLiteral("s.z"));
    // The doubled backslash puts a backslash and an "n" into the configuration, not a line break.
    // The view turns the pair into CR LF, as AutoCommentFormat shows below.
    fConfig->WriteString(gui, QStringLiteral("Playlist3"), QStringLiteral("AutoCommentFormat"),
                         QStringLiteral("%a\\n%b"));
    fConfig->WriteString(gui, QStringLiteral("Playlist0"), QStringLiteral("TimeFormatDuration"), QStringLiteral("x"));
    const TRef<TTestPlaybackControl> control = MakeControl({}, 0, 3);
    const TPlaybackTreeView view(nullptr, control.Get(), nullptr, &Instance());

    // AlbumArt is the only option here that the configuration switched on; the others are
    // defaults. SaveConfirmation was written as off and so is missing.
    TPlaylistGUIOptions expected{plgoRampOverlay,   plgoTruncateTime,     plgoScrollIntoView, plgoColorRibbon,
                                 plgoItemColorsRibbon, plgoBreakDuration, plgoAutoRecycle,    plgoAlbumArt};
    EXPECT_EQ(view.Options(), expected);
    // ProgressBarSplit was written as off, which leaves these two.
    EXPECT_EQ(view.ProgressBarOptions(), (TProgressBarOptions{pboEnabled, pboRamp}));
    EXPECT_EQ(view.TimeFormatDuration(), QStringLiteral("nn:ss"));
    EXPECT_EQ(view.TimeFormatRamp(), QStringLiteral("s.z"));
    // No key was written for the overlay, and it shows the "s.z" given for the ramp. The EOF
    // warning overlay does not follow it and stays at "nn:ss".
    EXPECT_EQ(view.TimeFormatRampOverlay(), QStringLiteral("s.z"));
    EXPECT_EQ(view.TimeFormatEOFWarningOverlay(), QStringLiteral("nn:ss"));
    EXPECT_EQ(view.ClockFormat(), QStringLiteral("tt"));
    EXPECT_EQ(view.AutoCommentFormat(), QStringLiteral("%a\r\n%b"));
    EXPECT_EQ(view.RampSeparator(), QStringLiteral("/"));
    EXPECT_EQ(view.AccessibilityFormat(), QStringLiteral("%b - %a"));
    // QTimer counts in milliseconds, so the view updates about 20 times a second from its
    // construction on.
    EXPECT_EQ(view.UpdateTimer()->interval(), 50);
    EXPECT_TRUE(view.UpdateTimer()->isActive());
}

TEST_F(PlaybackTreeViewTest, RowStatesFollowMetadataAndPlayers)
{
    const TRef<TTestPlaybackControl> control = MakeControl({"a", "b", "c", "d", "e", "f"});
    TPlaybackTreeView view(nullptr, control.Get(), nullptr, &Instance());
    ASSERT_EQ(Rows(view), (QStringList{"a", "b", "c", "d", "e", "f"}));
    const auto metadata = [&](int iIndex) { return control->GetMetadata(iIndex); };
    // b: played, and loaded again; c: error; d: overflow; e: next and in PFL; f: playing.
    metadata(1)->SetState(pisPlayed);
    // b is in a loaded player, yet the expected state is psPlayed: having been played outranks
    // being loaded, while InPlayer still names player 0.
    control->Players[0]->Item = control->GetItem(1);
    control->Players[0]->State = psLoaded;
    metadata(2)->SetStatusFlags(TPlaylistItemStatusFlags{pisfPrebufferError});
    metadata(3)->SetStatusFlags(TPlaylistItemStatusFlags{pisfOverflow});
    // e has three claims at once: loaded, next and PFL. PFL wins, and once it is switched off next
    // wins over loaded.
    control->Players[1]->Item = control->GetItem(4);
    control->Players[1]->State = psLoaded;
    control->Players[1]->IsNext = true;
    control->Players[1]->PFL = true;

    struct TCase
    {
        int Row;
        TPlayerState State;
        int InPlayer;
    };
    for (const TCase& row : {TCase{0, psEmpty, -1}, TCase{1, psPlayed, 0}, TCase{2, psError, -1},
                             TCase{3, psOverflow, -1}, TCase{4, psPFL, 1}}) {
        PPlaylistNodeData node = view.GetPlaylistNodeData(row.Row);
        // Cleared so that the state has to be worked out again, and so that finding the flag set
        // afterwards proves UpdateNodeState set it.
        node->CacheValid = false;
        view.UpdateNodeState(node);
        EXPECT_EQ(node->State, row.State) << row.Row;
        EXPECT_EQ(node->InPlayer, row.InPlayer) << row.Row;
        EXPECT_TRUE(node->CacheValid);
    }
    control->Players[1]->PFL = false;
    PPlaylistNodeData next = view.GetPlaylistNodeData(4);
    next->CacheValid = false;
    view.UpdateNodeState(next);
    EXPECT_EQ(next->State, psNext);

    // Removed but still shown: empty, and asked again every time.
    PPlaylistNodeData removed = view.GetPlaylistNodeData(5);
    // Keeps the item alive after the playlist has let go of it.
    const TRef<IPlaylistItem> item = removed->Item;
    removed->CacheValid = false;
    // The event loop does not run after this, so the row is still in the view and the node pointer
    // stays usable.
    control->Delete(5);
    view.UpdateNodeState(removed);
    EXPECT_EQ(removed->State, psEmpty);
    EXPECT_EQ(removed->InPlayer, -1);
    // A row whose item has left the playlist never gets a valid cache, unlike the rows checked
    // above.
    EXPECT_FALSE(removed->CacheValid);
}

TEST_F(PlaybackTreeViewTest, RowsAre48PixelsAnd64WhilePlaying)
{
    const TRef<TTestPlaybackControl> control = MakeControl({"a", "b"});
    TTestPlaybackTreeView view(nullptr, control.Get(), nullptr, &Instance());
    view.resize(800, 600);
    view.show();
    EXPECT_EQ(view.Heights().Height(0), 48);
    EXPECT_EQ(view.Heights().Height(1), 48);
    // Neither field write sends a message, so row 1 keeps its height of 48 until the message
    // below.
    control->Players[0]->Item = control->GetItem(1);
    control->Players[0]->State = psPlaying;
    TMessageRec message;
    message.MessageType = MSG_PLAYERCONTROL_CHANGE;
    // The last number is the player's index, here player 0, and the first holds the change bits.
    message.Data = {1, 0, 0};
    view.DoProcessMessageEx(message, 0, true);
    EXPECT_EQ(view.Heights().Height(1), 64);
    EXPECT_EQ(view.Heights().Top(1), 48);
    // 48 for the idle row and 64 for the playing one make 112.
    EXPECT_EQ(view.Heights().Total(), 112);
    // RowAt counts from the top of the viewport, header included. Row 0 ends at offset 47 below
    // the header, row 1 covers 48 to 111, and 112 is past the last row.
    EXPECT_EQ(view.RowAt(view.HeaderHeight() + 47), 0);
    EXPECT_EQ(view.RowAt(view.HeaderHeight() + 48), 1);
    EXPECT_EQ(view.RowAt(view.HeaderHeight() + 112), -1);
}

// The tree turns row heights into row tops and finds the row at a given offset. A row owns the
// offsets from its top up to, but not including, the top of the next row; offsets below 0 or from
// Total on give -1.
TEST(RowHeightTreeTest, PrefixSumsFindRowsAndFollowChanges)
{
    TRowHeightTree tree;
    std::vector<int> heights;
    // Heights run from 10 to 16 in a cycle of seven, so a tree that assumed equal rows would fail.
    for (int row = 0; row < 1000; ++row)
        heights.push_back(10 + row % 7);
    tree.Reset(heights);
    qint64 top = 0;
    for (int row = 0; row < 1000; ++row) {
        ASSERT_EQ(tree.Top(row), top);
        // The first and the last pixel of each row are tested, where an error of one would show.
        ASSERT_EQ(tree.RowAt(top), row);
        ASSERT_EQ(tree.RowAt(top + heights[size_t(row)] - 1), row);
        top += heights[size_t(row)];
    }
    EXPECT_EQ(tree.Total(), top);
    EXPECT_EQ(tree.RowAt(top), -1);
    EXPECT_EQ(tree.RowAt(-1), -1);
    // Row 500 had height 13, since 500 % 7 is 3, so the total grows by 87 and the rows after it
    // move down by as much.
    tree.Set(500, 100);
    EXPECT_EQ(tree.Total(), top - heights[500] + 100);
    EXPECT_EQ(tree.RowAt(tree.Top(500) + 99), 500);
    EXPECT_EQ(tree.RowAt(tree.Top(501)), 501);
    // An empty tree has total 0, and even offset 0 then belongs to no row.
    tree.Reset({});
    EXPECT_EQ(tree.Total(), 0);
    EXPECT_EQ(tree.RowAt(0), -1);
}

TEST_F(PlaybackTreeViewTest, TenStructuralChangesInABatchAreOneSynchronisation)
{
    const TRef<TTestPlaybackControl> control = MakeControl({"a"});
    TPlaybackTreeView view(nullptr, control.Get(), nullptr, &Instance());
    // Building the view may already have counted synchronisations, so the test measures from here.
    const int before = view.SyncCount();
    for (int k = 0; k < 10; ++k)
        control->Add(NewItem(QString::number(k)).Get());
    // The ten additions above ran without the event loop. It first gets its turn here, and by then
    // one synchronisation has to cover them all.
    ASSERT_TRUE(Synced(view, *control));
    EXPECT_EQ(view.SyncCount(), before + 1);
    // Gives a second, superfluous synchronisation the chance to show itself.
    QCoreApplication::processEvents();
    EXPECT_EQ(view.SyncCount(), before + 1);
    EXPECT_EQ(view.RowCount(), 11);
    // Every row is found by its item.
    for (int row = 0; row < view.RowCount(); ++row)
        EXPECT_EQ(view.NodeOfItem(view.GetPlaylistNodeData(row)->Item.Get()), view.GetPlaylistNodeData(row));
}

TEST_F(PlaybackTreeViewTest, FocusAndSelectionFollowDeletionsAndMoves)
{
    const TRef<TTestPlaybackControl> control = MakeControl({"a", "b", "c", "d"});
    TPlaybackTreeView view(nullptr, control.Get(), nullptr, &Instance());
    const auto focused = [&] { return view.GetFocusedItem() ? view.GetFocusedItem()->GetTitle() : QString(); };

    // Moved: the same item keeps focus and selection.
    view.SetFocusedNode(view.GetPlaylistNodeData(1));
    view.SetSelected(view.GetPlaylistNodeData(1), true);
    // The order is now a, c, d, b.
    control->Move(1, 3);
    ASSERT_TRUE(Synced(view, *control));
    EXPECT_EQ(focused(), QStringLiteral("b"));
    // Asks for the node again through the item, so the check does not depend on whether the move
    // kept the old node.
    EXPECT_TRUE(view.NodeOfItem(view.GetFocusedItem().Get())->Selected);
    EXPECT_EQ(Titles(*view.GetSelection()), (QStringList{"b"}));
    EXPECT_EQ(view.GetFocusedIndex(), 3);

    // Deleted: the next row, or the previous one at the end.
    view.SetFocusedNode(view.GetPlaylistNodeData(1));
    // Deletes the focused c. The rows are a, d, b, and focus goes to d, which took its place.
    control->Delete(1);
    ASSERT_TRUE(Synced(view, *control));
    EXPECT_EQ(focused(), QStringLiteral("d"));
    // Deletes b, which has no focus, so focus stays on d.
    control->Delete(2);
    ASSERT_TRUE(Synced(view, *control));
    EXPECT_EQ(focused(), QStringLiteral("d"));
    view.SetFocusedNode(view.GetPlaylistNodeData(1));
    // Deletes d, now the last row, so there is no next one and focus falls back to a.
    control->Delete(1);
    ASSERT_TRUE(Synced(view, *control));
    EXPECT_EQ(focused(), QStringLiteral("a"));
    // With nothing after a, the result is empty and does not hold a alone.
    EXPECT_EQ(Titles(*view.GetFocusedAndNext()), QStringList());
}

TEST_F(PlaybackTreeViewTest, NeighboursOfTheFocusSkipUnderrunRows)
{
    const TRef<TTestPlaybackControl> control = MakeControl({"a", "b", "c"});
    TPlaybackTreeView view(nullptr, control.Get(), nullptr, &Instance());
    // Underrun rows belong to the item below them, so this one stands directly before b.
    control->GetMetadata(1)->SetCalculatedDuration(cdtUnderrun, 5);
    view.RefreshUnderrunRows();
    ASSERT_EQ(Rows(view), (QStringList{"a", "~b", "b", "c"}));
    // Row 2 is b. The row directly above it is its underrun row, which must not count as the
    // previous item.
    view.SetFocusedNode(view.GetPlaylistNodeData(2));
    EXPECT_EQ(Titles(*view.GetFocusedAndPrevious()), (QStringList{"a", "b"}));
    EXPECT_EQ(Titles(*view.GetFocusedAndNext()), (QStringList{"b", "c"}));
    EXPECT_EQ(Titles(*view.GetFocusedAndPreviousAndNext()), (QStringList{"a", "b", "c"}));
    TRef<IPlaylistItem> a, b;
    view.GetVTItems(a, b);
    EXPECT_EQ(a->GetTitle(), QStringLiteral("b"));
    EXPECT_EQ(b->GetTitle(), QStringLiteral("c"));
    int index = -1;
    EXPECT_TRUE(view.GetCurrentInsertionPoint(index));
    // The insertion point is an index in the playlist, where b is 1, not its row number 2.
    EXPECT_EQ(index, 1);

    // The underrun row is no item: focused, there are no neighbours.
    view.SetFocusedNode(view.GetPlaylistNodeData(1));
    EXPECT_FALSE(view.GetFocusedItem());
    EXPECT_EQ(view.GetFocusedIndex(), -1);
    EXPECT_EQ(Titles(*view.GetFocusedAndPreviousAndNext()), QStringList());
    // The row itself can be selected, but the selection lists items only and stays empty.
    view.SetSelected(view.GetPlaylistNodeData(1), true);
    EXPECT_EQ(view.GetSelection()->GetCount(), 0);
}

TEST_F(PlaybackTreeViewTest, UnderrunRowsComeAndGo)
{
    const TRef<TTestPlaybackControl> control = MakeControl({"a", "b", "c"});
    TPlaybackTreeView view(nullptr, control.Get(), nullptr, &Instance());
    EXPECT_EQ(Rows(view), (QStringList{"a", "b", "c"}));
    control->GetMetadata(2)->SetCalculatedDuration(cdtUnderrun, 12);
    // RefreshUnderrunRows is not called here: the view has to notice the new metadata by itself
    // while the event loop runs.
    ASSERT_TRUE(WaitFor([&] { return Rows(view) == QStringList({"a", "b", "~c", "c"}); }));
    // Two rows carry c now. The lookup by item must give the item row 3, not the underrun row 2
    // above it.
    EXPECT_EQ(view.NodeOfItem(control->GetItem(2).Get()), view.GetPlaylistNodeData(3));
    // The underrun row is 64 pixels high by the built-in skin.
    EXPECT_EQ(view.GetNodeLayout(view.GetPlaylistNodeData(2), 600).TotalHeight, 8 + 64 + 8);
    control->GetMetadata(2)->SetCalculatedDuration(cdtUnderrun, 0);
    ASSERT_TRUE(WaitFor([&] { return Rows(view) == QStringList({"a", "b", "c"}); }));
}

TEST_F(PlaybackTreeViewTest, NewMetadataRepaintsTheRowAndTheSameChangesNothing)
{
    const TRef<TTestPlaybackControl> control = MakeControl({"a"});
    TPlaybackTreeView view(nullptr, control.Get(), nullptr, &Instance());
    PPlaylistNodeData node = view.GetPlaylistNodeData(0);
    view.UpdateNodeState(node);
    ASSERT_TRUE(node->CacheValid);
    // The same object again must not cost the row its cached state.
    view.SetMetadata(node, node->Metadata.Get());
    EXPECT_TRUE(node->CacheValid);
    // A second playlist holding the same item has its own metadata object for it, which gives the
    // node something new without changing the item.
    const TRef<IPlaylist> other = fEnvironment.Factory().CreatePlaylist();
    other->Add(node->Item.Get());
    view.SetMetadata(node, other->GetMetadata(0).Get());
    EXPECT_FALSE(node->CacheValid);
    EXPECT_EQ(node->Metadata, other->GetMetadata(0));
}

TEST_F(PlaybackTreeViewTest, PlayerChangesRefreshTheRowsOfThatPlayerButNotForBitsTwo)
{
    const TRef<TTestPlaybackControl> control = MakeControl({"a", "b"});
    TTestPlaybackTreeView view(nullptr, control.Get(), nullptr, &Instance());
    control->Players[1]->Item = control->GetItem(0);
    TMessageRec message;
    message.MessageType = MSG_PLAYERCONTROL_CHANGE;
    PPlaylistNodeData node = view.GetPlaylistNodeData(0);
    node->CacheValid = false;
    view.UpdateNodeState(node);
    ASSERT_EQ(node->InPlayer, 1);
    // The node knows its player, which is still empty. This is the old state that the ignored
    // message below must leave alone.
    ASSERT_EQ(node->State, psEmpty);
    control->Players[1]->State = psPlaying;
    // The two messages differ only in their bits: 2 leaves the row as it was, 4 makes it read the
    // player's new state. Both name player 1 in the last number.
    message.Data = {2, 0, 1};
    view.DoProcessMessageEx(message, 0, true);
    EXPECT_EQ(node->State, psEmpty);
    message.Data = {4, 0, 1};
    view.DoProcessMessageEx(message, 0, true);
    EXPECT_EQ(node->State, psPlaying);
}

TEST_F(PlaybackTreeViewTest, SelectItemsSelectsRowsAndFocusesTheFirst)
{
    const TRef<TTestPlaybackControl> control = MakeControl({"a", "b", "c"});
    TPlaybackTreeView view(nullptr, control.Get(), nullptr, &Instance());
    // The items are passed as c, b. Focus goes to the first one passed, while the selection is
    // listed in row order: b, c.
    view.SelectItems({control->GetItem(2), control->GetItem(1)});
    EXPECT_EQ(view.GetFocusedItem()->GetTitle(), QStringLiteral("c"));
    EXPECT_EQ(Titles(*view.GetSelection()), (QStringList{"b", "c"}));
    // Cleared first, so that finding no focus afterwards shows that an item from outside the
    // playlist sets none.
    view.SetFocusedNode(nullptr);
    view.SelectItems({NewItem(QStringLiteral("elsewhere"))});
    EXPECT_FALSE(view.GetFocusedItem());
    EXPECT_EQ(view.GetSelection()->GetCount(), 0);
}

TEST_F(PlaybackTreeViewTest, AnItemsCommentChangeRebuildsItsRowAndAStartScrollsToIt)
{
    QStringList titles;
    // Forty rows of 48 pixels are 1920 high, far more than the 300 of the view, so row 35 starts
    // out of sight.
    for (int k = 0; k < 40; ++k)
        titles.append(QString::number(k));
    const TRef<TTestPlaybackControl> control = MakeControl(titles);
    TTestPlaybackTreeView view(nullptr, control.Get(), nullptr, &Instance());
    view.resize(400, 300);
    // Only the bits of texts, colours, content, icon and type rebuild a row.
    control->GetItem(3)->SetComment(QStringLiteral("Now with a comment"));
    const auto itemChange = [&](quint32 iBits) {
        TMessageRec message;
        message.MessageType = MSG_PLAYLIST_ITEMCHANGE;
        // The payload pairs an item's object ID with its change bits; the view finds the row
        // through that ID.
        message.ExtData = MakeRef<TObjectsChangeMessagePayload>(
            TObjectChangesArray{TObjectChanges{control->GetItem(3)->GetObjectID(), iBits}});
        view.DoProcessMessageEx(message, 0, true);
    };
    // The item already has its comment, but 0x20 is not one of the bits that rebuild a row, so the
    // cached text is still empty.
    itemChange(0x20);
    EXPECT_TRUE(view.GetPlaylistNodeData(3)->DataCacheComment.isEmpty());
    itemChange(0x400);
    EXPECT_EQ(view.GetPlaylistNodeData(3)->DataCacheComment, QStringLiteral("Now with a comment"));
    EXPECT_TRUE(view.GetPlaylistNodeData(3)->CanExpand);

    // A player that starts brings its item's row into view.
    ASSERT_EQ(view.verticalScrollBar()->value(), 0);
    control->Players[1]->Item = control->GetItem(35);
    TMessageRec message;
    message.MessageType = MSG_PLAYERCONTROL_START;
    // The start message carries no Data in this test; the view recognises the player by its object
    // ID.
    message.Sender = control->Players[1]->GetObjectID();
    view.DoProcessMessageEx(message, 0, true);
    // The row must lie fully between the header and the lower edge of the viewport, since the
    // header covers the top.
    const QRect row = view.RowRect(35);
    EXPECT_GE(row.top(), view.HeaderHeight());
    EXPECT_LE(row.bottom(), view.viewport()->height());
}

TEST_F(PlaybackTreeViewTest, AnItemRowWithoutMetadataIsAnAssertion)
{
    const TRef<TTestPlaybackControl> control = MakeControl({});
    TPlaybackTreeView view(nullptr, control.Get(), nullptr, &Instance());
    TPlaylistNodeData node;
    const TRef<IPlaylistItem> item = NewItem(QStringLiteral("x"));
    // Calls InitItemNode directly with a null metadata. An item row cannot do without it, so the
    // call throws instead of building half a row.
    EXPECT_THROW(view.InitItemNode(&node, item.Get(), nullptr), EAssertionFailed);
}

} // namespace
