/*
 * Checks how skin lines are parsed and how they turn into row colours, columns and fonts. A line's
 * name is a prefix plus a property name: the prefix becomes a mask of criteria, and of the lines
 * whose mask fits a row the last one gives the value. The first tests drive that lookup and the
 * merging of lines without a view. The later ones install a core module, make a control and only
 * then build the view over both. Rows cache their state, so tests that change players or items by
 * hand clear CacheValid before they ask again.
 */
#include "GUI/PlaybackTreeView/PlaybackTreeViewTestSupport.h"

#include "Classes/Messaging/KestrovaMessages.h"

namespace {

class PlaybackTreeViewSkinTest : public PlaybackTreeViewTestBase
{
};

// A prefix is read from left to right with every part optional: alternate, node type, player
// index, player state, item type, item category, font category. Text that fits no further part
// makes SetupMask refuse the whole prefix, so "MusicAlternate" fails while the long row with all
// seven parts in order passes.
TEST_F(PlaybackTreeViewSkinTest, PrefixesReadInTheirFixedOrder)
{
    struct TCase
    {
        const char* Prefix;
        bool Accepted;
        TSkinCriteria Mask;
    };
    const TCase cases[] = {
        {"", true, {}},
        {"Alternate", true, {scAlternate}},
        {"Underrun", true, {scNodeType}},
        {"Player0", true, {scPlayerIndex}},
        {"Player-1", true, {scPlayerIndex}},
        {"Playing", true, {scPlayerState}},
        // A player state before an item type, an item type before a category.
        {"Error", true, {scPlayerState}},
        {"Stream", true, {scItemType}},
        {"Music", true, {scItemType}},
        {"MusicTitle", true, {scItemType, scFontCategory}},
        {"AlternateItemPlayer2PlayingMusicFileTitle", true,
         {scAlternate, scNodeType, scPlayerIndex, scPlayerState, scItemType, scItemCategory, scFontCategory}},
        {"PlayerName", false, {}},
        {"Header", false, {}},
        {"MusicAlternate", false, {}},
        {"alternate", false, {}},
    };
    for (const TCase& row : cases) {
        TSkinEntryMask entry;
        EXPECT_EQ(entry.SetupMask(QString::fromLatin1(row.Prefix)), row.Accepted) << row.Prefix;
        // The mask is compared for accepted prefixes only; what a refused one leaves in the entry
        // is not fixed by this test.
        if (row.Accepted) {
            EXPECT_EQ(entry.Mask, row.Mask) << row.Prefix;
        }
    }
    // The mask says only that a player index was given, so the value is checked apart from it. The
    // minus sign belongs to the number: "Player-1" gives -1, the index that stands for no player.
    TSkinEntryMask player;
    ASSERT_TRUE(player.SetupMask(QStringLiteral("Player-1")));
    EXPECT_EQ(player.PlayerIndex, -1);
    TSkinEntryMask error;
    ASSERT_TRUE(error.SetupMask(QStringLiteral("Error")));
    EXPECT_EQ(error.PlayerState, psError);
}

TEST_F(PlaybackTreeViewSkinTest, TheLastMatchingLineWinsAndDefaultsCanBeSkipped)
{
    TIntegerSkinEntryList list(QStringLiteral("RowHeight"));
    // Four of the seven lines are kept: 32, 64, 40 and 50. "PlayerName" is no valid prefix, "x" is
    // no integer and so leaves the default at 32, and "rowheight" differs in case.
    list.LoadSkin(ParseSkinLines({"RowHeight=32", "UnderrunRowHeight=64", "PlayerNameRowHeight=5", "RowHeight=x",
                                  "Player0RowHeight=40", "MusicRowHeight=50", "rowheight=1"}));
    EXPECT_EQ(list.DefaultValue(), 32);
    EXPECT_EQ(list.Entries().size(), 4);
    const auto value = [&](const TSkinSelector& iSelector, bool iIgnoreDefault) {
        // No line holds -7, so it comes back only when GetValue finds nothing and leaves the
        // result as it was.
        int result = -7;
        list.GetValue(iSelector, result, iIgnoreDefault);
        return result;
    };
    // Only the plain RowHeight=32 fits this selector, so nothing is left once defaults are
    // skipped.
    const TSkinSelector idle = TSkinSelector::Create(false, ntItem, -1, psEmpty, pitVoice, picFile, plfcTitle);
    const TSkinSelector music = TSkinSelector::Create(false, ntItem, 0, psPlaying, pitMusic, picFile, plfcTitle);
    const TSkinSelector underrun = TSkinSelector::Create(false, ntUnderrun, -1, psEmpty, pitUnknown, picOther, plfcTitle);
    EXPECT_EQ(value(idle, false), 32);
    EXPECT_EQ(value(idle, true), -7);
    // Both Player0RowHeight=40 and MusicRowHeight=50 fit; the later line gives 50.
    EXPECT_EQ(value(music, false), 50);
    EXPECT_EQ(value(underrun, false), 64);
}

TEST_F(PlaybackTreeViewSkinTest, MergingReplacesInPlaceDeletesOnEmptyAndAppends)
{
    TSkinLines lines = ParseSkinLines({"A=1", "B=2", "C=3"});
    // B keeps its place and takes 20, the empty C removes the old line, D goes to the end, and the
    // empty E has nothing to remove and adds nothing.
    MergeSkinLines(lines, ParseSkinLines({"B=20", "C=", "D=4", "E="}));
    EXPECT_EQ(lines, (TSkinLines{{"A", "1"}, {"B", "20"}, {"D", "4"}}));
}

TEST_F(PlaybackTreeViewSkinTest, RowColoursByPlayerAlternateAndItemColours)
{
    TTestCoreGUIModule& core = UseCoreModule("[Playlist]\n"
                                             "RowColor=#101010\n"
                                             "AlternateRowColor=#202020\n"
                                             "Player0RowColor=#303030\n"
                                             "Player-1RowColor=#404040\n"
                                             "VoiceRowColor=#505050\n");
    // TColor has red in its low byte, so 0x0000FF is red, not blue. The greys in the skin read the
    // same in either byte order.
    core.Colors[pitMusic] = 0x0000FF;
    const TRef<TTestPlaybackControl> control = MakeControl({"a", "b", "c", "d"});
    // d is in no player, just like a and b, but VoiceRowColor stands after Player-1RowColor in the
    // skin and therefore wins for it.
    control->GetItem(3)->SetItemType(pitVoice);
    control->Players[0]->Item = control->GetItem(2);
    TPlaybackTreeView view(nullptr, control.Get(), nullptr, &Instance());
    const auto rowColor = [&](int iRow) {
        PPlaylistNodeData node = view.GetPlaylistNodeData(iRow);
        // The event loop does not run between the steps of this test, so without this a row could
        // answer from the state cached before the last change.
        node->CacheValid = false;
        return view.GetNodeSkin(node).Color(ctRow);
    };
    // Not in a player: "Player-1" is the last line for a and b; c is in player 0.
    EXPECT_EQ(rowColor(0), 0x404040);
    EXPECT_EQ(rowColor(1), 0x404040);
    EXPECT_EQ(rowColor(2), 0x303030);
    EXPECT_EQ(rowColor(3), 0x505050);

    // The underrun row is never alternate and in no player.
    control->GetMetadata(1)->SetCalculatedDuration(cdtUnderrun, 3);
    // Brings the underrun row in at once, without waiting for the event loop. The rows are then a,
    // the underrun row of b, b, c, d.
    view.RefreshUnderrunRows();
    ASSERT_EQ(view.GetPlaylistNodeData(1)->NodeType, ntUnderrun);
    EXPECT_EQ(rowColor(1), 0x404040);

    // Item colours: the item's own, else its type's; skin lines still win
    // unless item colours are fixed.
    control->GetItem(3)->SetItemType(pitMusic);
    // SetOptions replaces the whole set, so the current options are copied and one is added.
    view.SetOptions(TPlaylistGUIOptions(view.Options()).Include(plgoItemColorsRow));
    control->Players[0]->Item = nullptr;
    // The underrun row has pushed d from row 3 to row 4, so its row is looked up by item instead
    // of by number.
    const auto rowOfD = [&] { return view.RowOf(view.NodeOfItem(control->GetItem(3).Get())); };
    // d is music now, so VoiceRowColor no longer fits and Player-1RowColor gives the colour, ahead
    // of the item colour.
    EXPECT_EQ(rowColor(rowOfD()), 0x404040);
    view.SetOptions(TPlaylistGUIOptions(view.Options()).Include(plgoFixedItemColors));
    EXPECT_EQ(rowColor(rowOfD()), 0x0000FF);
    control->GetItem(3)->SetColor(0x00FF00);
    EXPECT_EQ(rowColor(rowOfD()), 0x00FF00);
}

TEST_F(PlaybackTreeViewSkinTest, ColumnsAttributesAndTheAutoSizeColumn)
{
    // The second Title and the unknown Bogus drop out of the order. Ramp is not one of the listed
    // columns, and the title column is the one that sizes itself instead.
    UseCoreModule("[Playlist]\n"
                  "Columns=Title, Time, Title, Bogus\n"
                  "Attribute2=Genre\n"
                  "AutoSizeColumn=Ramp\n");
    const TRef<TTestPlaybackControl> control = MakeControl({"a"});
    const TPlaybackTreeView view(nullptr, control.Get(), nullptr, &Instance());
    EXPECT_EQ(view.LayoutColumnOrder(), (QList<TLayoutColumn>{lcTitle, lcTime}));
    EXPECT_EQ(view.AutoSizeColumn(), lcTitle);
    // Attribute2 is not in the column order, yet its caption, width and alignment can still be
    // asked for.
    EXPECT_EQ(view.HeaderCaption(lcAttribute2), QStringLiteral("Genre"));
    EXPECT_EQ(view.ColumnInfo(lcAttribute2).Width, 150);
    EXPECT_EQ(view.ColumnInfo(lcAttribute2).Alignment, lcaLeft);
    EXPECT_EQ(view.ColumnInfo(lcTime).Width, 80);
    EXPECT_EQ(view.ColumnInfo(lcTime).Alignment, lcaLeft);
    EXPECT_EQ(view.ColumnInfo(lcDuration).Alignment, lcaRight);
    EXPECT_EQ(view.ColumnInfo(lcPlayer).Width, 48);
}

TEST_F(PlaybackTreeViewSkinTest, WithoutAColumnsKeyTheShownColumnsAreTheVisibleOnes)
{
    // The control has index 0, so the section with that number applies to it. Attribute2 is shown
    // because it has a name, Attribute3 has one but is switched off, and Attribute1 is given no
    // name here and stays out.
    UseCoreModule("[Playlist0]\n"
                  "Attribute2=Genre\n"
                  "Attribute3=Mood\n"
                  "Attribute3ColumnVisible=off\n"
                  "PeakmeterColumnVisible=off\n");
    const TRef<TTestPlaybackControl> control = MakeControl({"a"});
    TPlaybackTreeView view(nullptr, control.Get(), nullptr, &Instance());
    const QList<TLayoutColumn> order = view.LayoutColumnOrder();
    EXPECT_TRUE(order.contains(lcAttribute2));
    EXPECT_FALSE(order.contains(lcAttribute3));
    EXPECT_FALSE(order.contains(lcAttribute1));
    EXPECT_FALSE(order.contains(lcPeakmeter));
    EXPECT_EQ(order.first(), lcPlayer);
    EXPECT_EQ(view.HeaderCaption(lcTiming), QString());
    EXPECT_EQ(view.HeaderCaption(lcTitle), QStringLiteral("Title"));

    // The title column takes what the others leave, never less than its width.
    view.resize(2000, 400);
    const TNodeLayout wide = view.GetNodeLayout(view.GetPlaylistNodeData(0), 2000);
    // Sums what the title column cannot have: the padding of each column after the first, the
    // title's own included, and the width of each column except the title.
    int others = 0;
    for (int k = 0; k < order.size(); ++k)
        others += (k > 0 ? view.ColumnInfo(order[k]).Padding : 0) +
                  (order[k] != lcTitle ? view.ColumnInfo(order[k]).Width : 0);
    // Four more pixels go off the 2000 before the title column gets the rest.
    EXPECT_EQ(wide.ColumnRect[lcTitle].width(), 2000 - 2 - 2 - others);
    const TNodeLayout narrow = view.GetNodeLayout(view.GetPlaylistNodeData(0), 200);
    EXPECT_EQ(narrow.ColumnRect[lcTitle].width(), view.ColumnInfo(lcTitle).Width);
}

TEST_F(PlaybackTreeViewSkinTest, FontsByCategoryWithAnEmptyStyleBeingRegular)
{
    UseCoreModule("[Playlist]\n"
                  "MusicTitleFontColor=#112233\n"
                  "PlayedFontColor=#808080\n");
    const TRef<TTestPlaybackControl> control = MakeControl({"a", "b"});
    control->GetItem(0)->SetItemType(pitMusic);
    // PlayedFontColor names no font category in its prefix, so it reaches the title font of b too.
    control->GetMetadata(1)->SetState(pisPlayed);
    TPlaybackTreeView view(nullptr, control.Get(), nullptr, &Instance());
    // The skin gives music only a title colour. The sizes, the font name and the bold title come
    // from the built-in values.
    const TNodeSkin& music = view.GetNodeSkin(view.GetPlaylistNodeData(0));
    EXPECT_EQ(music.Font(plfcTitle).Color, 0x332211);  // TColor keeps blue in the high byte
    EXPECT_TRUE(music.Font(plfcTitle).Style.testFlag(fsBold));
    EXPECT_FALSE(music.Font(plfcArtist).Style.testFlag(fsBold));
    EXPECT_EQ(music.Font(plfcContent).Size, 10);
    EXPECT_EQ(music.Font(plfcArtist).Size, 14);
    EXPECT_EQ(music.Font(plfcArtist).Name, QStringLiteral("Arial"));
    EXPECT_GT(music.Font(plfcArtist).Height, 0);
    EXPECT_EQ(music.TitleDisplayMode, tdmJoinTitleArtist);
    PPlaylistNodeData played = view.GetPlaylistNodeData(1);
    played->CacheValid = false;
    EXPECT_EQ(view.GetNodeSkin(played).Font(plfcTitle).Color, 0x808080);
}

TEST_F(PlaybackTreeViewSkinTest, TheCoreModulesColourChangeReachesTheRows)
{
    // Written before the view is built; the view takes its options from the section numbered like
    // the control's index, here 0.
    fConfig->WriteOnOff(QStringLiteral("gui"), QStringLiteral("Playlist0"), QStringLiteral("ItemColorsRow"), true);
    TTestCoreGUIModule& core = UseCoreModule();
    const TRef<TTestPlaybackControl> control = MakeControl({"a"});
    control->GetItem(0)->SetItemType(pitMusic);
    TTestPlaybackTreeView view(nullptr, control.Get(), nullptr, &Instance());
    PPlaylistNodeData node = view.GetPlaylistNodeData(0);
    const TColor before = view.GetNodeSkin(node).Color(ctRow);
    // A plain field write, which tells the view nothing by itself.
    core.Colors[pitMusic] = 0x00FF00;
    TMessageRec message;
    message.MessageType = MSG_CHANGE;
    message.Sender = core.GetObjectID();
    // Other change bits leave the colours.
    message.Data = {1};
    // The new colour is already in place here, yet the row must go on showing the old one.
    view.DoProcessMessageEx(message, 0, true);
    EXPECT_EQ(view.GetNodeSkin(node).Color(ctRow), before);
    message.Data = {2};
    // The test does not clear CacheValid, so handling this message has to be enough to make the
    // row drop its old colour.
    view.DoProcessMessageEx(message, 0, true);
    EXPECT_EQ(view.GetNodeSkin(node).Color(ctRow), 0x00FF00);
}

} // namespace
