/*
 * Sends text commands to a playback tree view and checks what they do to the playlist, focus,
 * selection, options and overlays. A command names its playlist counting from 1, while the
 * configuration section of the same view, Playlist0, counts from 0. Where the view hands work on,
 * asks a question or reads the time, a test puts its own function in place to record the call or
 * control the answer. The last test sends the command as a message instead of calling
 * ExecuteCommand().
 */
#include "GUI/PlaybackTreeView/PlaybackTreeViewTestSupport.h"

namespace {

class PlaybackTreeViewCommandTest : public PlaybackTreeViewTestBase
{
protected:
    // Gives an empty string when nothing has the focus, so the items of these tests need titles
    // for the two cases to differ.
    static QString Focused(const TPlaybackTreeView& iView)
    {
        return iView.GetFocusedItem() ? iView.GetFocusedItem()->GetTitle() : QString();
    }
};

TEST_F(PlaybackTreeViewCommandTest, MovesFollowTheFocusedItemOfThisPlaylistOnly)
{
    const TRef<TTestPlaybackControl> control = MakeControl({"a", "b", "c"});
    TPlaybackTreeView view(nullptr, control.Get(), nullptr, &Instance());
    view.SetFocusedNode(view.GetPlaylistNodeData(0));
    // The result tells whether the command was meant for this view, not whether anything changed:
    // playlist 2 is refused, while moving the top item up is accepted and leaves the order as it
    // was.
    EXPECT_FALSE(view.ExecuteCommand(QStringLiteral("PLAYLIST 2 MOVE DOWN")));
    EXPECT_TRUE(view.ExecuteCommand(QStringLiteral("PLAYLIST 1 MOVE UP")));
    EXPECT_EQ(Titles(*control), (QStringList{"a", "b", "c"}));
    view.ExecuteCommand(QStringLiteral("PLAYLIST 1 MOVE DOWN"));
    EXPECT_EQ(Titles(*control), (QStringList{"b", "a", "c"}));
    EXPECT_EQ(Rows(view), (QStringList{"b", "a", "c"}));
    EXPECT_EQ(Focused(view), QStringLiteral("a"));
    view.ExecuteCommand(QStringLiteral("PLAYLIST 1 MOVE DOWN"));
    // The item is already last after the previous command (b, c, a), so this one must leave it
    // there and not wrap round as the cursor does.
    view.ExecuteCommand(QStringLiteral("PLAYLIST 1 MOVE DOWN"));
    EXPECT_EQ(Titles(*control), (QStringList{"b", "c", "a"}));
    // Commands are case-sensitive.
    EXPECT_FALSE(view.ExecuteCommand(QStringLiteral("PLAYLIST 1 move up")));
}

TEST_F(PlaybackTreeViewCommandTest, TheCursorWrapsAndSelectsOnlyTheFocusedRow)
{
    const TRef<TTestPlaybackControl> control = MakeControl({"a", "b", "c"});
    TPlaybackTreeView view(nullptr, control.Get(), nullptr, &Instance());
    // Nothing has the focus yet, so going up starts at the last row. Going down from there wraps
    // to the first.
    view.ExecuteCommand(QStringLiteral("PLAYLIST 1 CURSOR UP"));
    EXPECT_EQ(Focused(view), QStringLiteral("c"));
    view.ExecuteCommand(QStringLiteral("PLAYLIST 1 CURSOR DOWN"));
    EXPECT_EQ(Focused(view), QStringLiteral("a"));
    view.ExecuteCommand(QStringLiteral("PLAYLIST 1 CURSOR DOWN"));
    EXPECT_EQ(Focused(view), QStringLiteral("b"));
    EXPECT_EQ(Titles(*view.GetSelection()), (QStringList{"b"}));
    // The focus is on b at this point, so a cursor that ends on c must have followed the item of
    // the fading player.
    control->Players[1]->Item = control->GetItem(2);
    control->Players[1]->State = psFading;
    view.ExecuteCommand(QStringLiteral("PLAYLIST 1 CURSOR CURRENT"));
    EXPECT_EQ(Focused(view), QStringLiteral("c"));
    view.ExecuteCommand(QStringLiteral("PLAYLIST 1 CURSOR CLEAR"));
    EXPECT_EQ(Focused(view), QString());
    EXPECT_EQ(view.GetSelection()->GetCount(), 0);
}

TEST_F(PlaybackTreeViewCommandTest, OptionsTimingLinksAndStates)
{
    const TRef<TTestPlaybackControl> control = MakeControl({"a", "b"});
    TPlaybackTreeView view(nullptr, control.Get(), nullptr, &Instance());
    int changes = 0;
    view.OnOptionsChange = [&] { ++changes; };
    view.ExecuteCommand(QStringLiteral("PLAYLIST 1 GUIOPTION albumart ON"));
    EXPECT_TRUE(view.Options().Contains(plgoAlbumArt));
    EXPECT_EQ(changes, 1);
    // The option is already on, so this reports no change. Together with the OFF below and the
    // unknown name after it, the count ends at 2.
    view.ExecuteCommand(QStringLiteral("PLAYLIST 1 GUIOPTION AlbumArt on"));
    view.ExecuteCommand(QStringLiteral("PLAYLIST 1 GUIOPTION AlbumArt OFF"));
    EXPECT_FALSE(view.Options().Contains(plgoAlbumArt));
    view.ExecuteCommand(QStringLiteral("PLAYLIST 1 GUIOPTION Bogus ON"));
    EXPECT_EQ(changes, 2);
    // ON/OFF toggles, and the option starts switched off. Progress bar options are kept apart from
    // the view's own, so OnOptionsChange is not called and the count stays at 2.
    view.ExecuteCommand(QStringLiteral("PLAYLIST 1 PROGRESSBAR autohide ON/OFF"));
    EXPECT_TRUE(view.ProgressBarOptions().Contains(pboAutoHide));
    EXPECT_EQ(changes, 2);

    // Both rows are selected because the timing commands act on the whole selection, not just on
    // the focused row.
    view.SelectItems({control->GetItem(0), control->GetItem(1)});
    view.ExecuteCommand(QStringLiteral("PLAYLIST 1 TIMING Soft"));
    EXPECT_EQ(control->GetItem(0)->GetTiming(), timSoft);
    EXPECT_EQ(control->GetItem(1)->GetTiming(), timSoft);
    view.ExecuteCommand(QStringLiteral("PLAYLIST 1 TIMING HARD"));
    EXPECT_EQ(control->GetItem(1)->GetTiming(), timHard);
    // An unknown timing name leaves the item as the previous command set it.
    view.ExecuteCommand(QStringLiteral("PLAYLIST 1 TIMING Sometimes"));
    EXPECT_EQ(control->GetItem(1)->GetTiming(), timHard);
    // Toggles the link: the items start unlinked, so the first command links them, and the
    // explicit UNLINK then takes the link away.
    view.ExecuteCommand(QStringLiteral("PLAYLIST 1 LINK/UNLINK"));
    EXPECT_TRUE(control->GetItem(0)->GetOptions().Contains(pioLinked));
    view.ExecuteCommand(QStringLiteral("PLAYLIST 1 UNLINK"));
    EXPECT_FALSE(control->GetItem(0)->GetOptions().Contains(pioLinked));

    view.ExecuteCommand(QStringLiteral("PLAYLIST 1 MARKASPLAYED"));
    EXPECT_EQ(control->GetMetadata(0)->GetState(), pisSkipped);
    view.ExecuteCommand(QStringLiteral("PLAYLIST 1 RECYCLE ALL"));
    EXPECT_EQ(control->GetMetadata(0)->GetState(), pisNormal);
    view.ExecuteCommand(QStringLiteral("PLAYLIST 1 SKIPTOHERE"));
    EXPECT_EQ(control->Calls.last(), QStringLiteral("SkipTo"));
}

TEST_F(PlaybackTreeViewCommandTest, ContentCommandsPlayerLoadAndMixEditor)
{
    const TRef<TTestPlaybackControl> control = MakeControl({"a"});
    TPlaybackTreeView view(nullptr, control.Get(), nullptr, &Instance());
    QList<TPlaylistContentCommand> content;
    view.OnPlaylistContentCommand = [&](TPlaylistContentCommand iCommand) { content.append(iCommand); };
    QList<TMixEditorMode> modes;
    view.OnMixEditorInMode = [&](TMixEditorMode iMode) { modes.append(iMode); };
    // The view carries out none of these itself but passes them to its callback, so the recorded
    // list must show the same four in the same order.
    for (const char* command : {"LOAD", "INSERT", "APPEND", "SAVE"})
        view.ExecuteCommand(QStringLiteral("PLAYLIST 1 ") + QLatin1String(command));
    EXPECT_EQ(content, (QList<TPlaylistContentCommand>{pccOpen, pccInsert, pccAppend, pccSave}));
    view.ExecuteCommand(QStringLiteral("PLAYLIST 1 SAVEAS /tmp/x.kvp"));
    EXPECT_EQ(control->Calls.last(), QStringLiteral("ContentSaveAsFile /tmp/x.kvp"));
    // A relative name is below the root folder, as the command policy reads it.
    view.ExecuteCommand(QStringLiteral("PLAYLIST 1 SAVEAS shows/x.kvp"));
    // The expected path joins folder and name without adding a separator, so the root folder has
    // to end with one.
    EXPECT_EQ(control->Calls.last(), QStringLiteral("ContentSaveAsFile ") + Instance().GetRootFolder() +
                                         QStringLiteral("shows/x.kvp"));
    view.ExecuteCommand(QStringLiteral("PLAYLIST 1 MIXEDITOR NEXT"));
    EXPECT_EQ(modes, (QList<TMixEditorMode>{memThisAndNext}));

    // PLAYER 1-d LOAD: only players 1 .. count, only with a focused item.
    int edits = 0;
    view.OnEditItem = [&] { ++edits; };
    // Without a focused item the command must not reach the callback; the same command counts once
    // the row has the focus.
    view.ExecuteCommand(QStringLiteral("PLAYLIST 1 EDIT"));
    EXPECT_EQ(edits, 0);
    view.SetFocusedNode(view.GetPlaylistNodeData(0));
    view.ExecuteCommand(QStringLiteral("PLAYLIST 1 EDIT"));
    EXPECT_EQ(edits, 1);
    // Player 0 is outside the valid range, yet the result is true because the command addresses
    // this playlist. Only the last one, for playlist 2, is refused.
    EXPECT_TRUE(view.ExecuteCommand(QStringLiteral("PLAYER 1-0 LOAD")));
    EXPECT_TRUE(view.ExecuteCommand(QStringLiteral("PLAYER 1-3 LOAD")));
    EXPECT_FALSE(view.ExecuteCommand(QStringLiteral("PLAYER 2-1 LOAD")));
}

TEST_F(PlaybackTreeViewCommandTest, OverlaysTimeOutAndJoinWithSlashes)
{
    const TRef<TTestPlaybackControl> control = MakeControl({"a"});
    TPlaybackTreeView view(nullptr, control.Get(), nullptr, &Instance());
    // With the timer stopped, the overlay is updated only by the ticks the test makes itself.
    view.UpdateTimer()->stop();
    // Milliseconds of a clock the test moves. Set at 1000 with a timeout of 5 seconds, the text is
    // still there at 6000 and gone at 6001, so the limit itself still counts as shown.
    qint64 now = 1000;
    view.TickCount = [&] { return now; };
    view.ExecuteCommand(QStringLiteral("PLAYLIST 1 SETOVERLAYTIMEOUT 5 Back soon"));
    // The fixed text is stored at once, but the displayed string takes it over only with the next
    // tick.
    EXPECT_EQ(view.FixedOverlayString(), QStringLiteral("Back soon"));
    view.UpdateTimerTick();
    EXPECT_EQ(view.OverlayString(), QStringLiteral("Back soon"));
    now += 5000;
    view.UpdateTimerTick();
    EXPECT_EQ(view.OverlayString(), QStringLiteral("Back soon"));
    now += 1;
    view.UpdateTimerTick();
    EXPECT_EQ(view.OverlayString(), QString());
    // Set without a timeout, the text outlasts a jump of 100 seconds.
    view.ExecuteCommand(QStringLiteral("PLAYLIST 1 SETOVERLAY Live"));
    now += 100000;
    view.UpdateTimerTick();
    EXPECT_EQ(view.OverlayString(), QStringLiteral("Live"));

    // Two players at their end with the EOF overlay on.
    view.SetOptions(TPlaylistGUIOptions(view.Options()).Include(plgoEOFWarningOverlay));
    control->Players[0]->State = psEOF;
    control->Players[1]->State = psEOF;
    view.UpdateTimerTick();
    // The fixed text comes first, followed by one entry for each player at its end. Clearing the
    // overlay removes just the fixed text, and the player entries remain.
    EXPECT_EQ(view.OverlayString(), QStringLiteral("Live / EOF / EOF"));
    view.ExecuteCommand(QStringLiteral("PLAYLIST 1 CLEAROVERLAY"));
    view.UpdateTimerTick();
    EXPECT_EQ(view.OverlayString(), QStringLiteral("EOF / EOF"));
}

TEST_F(PlaybackTreeViewCommandTest, ATimedOverlayDisappearsByItself)
{
    const TRef<TTestPlaybackControl> control = MakeControl({"a"});
    TPlaybackTreeView view(nullptr, control.Get(), nullptr, &Instance());
    qint64 now = 0;
    view.TickCount = [&] { return now; };
    view.ExecuteCommand(QStringLiteral("PLAYLIST 1 SETOVERLAYTIMEOUT 5 Soon"));
    // The text must have appeared before the clock moves on; otherwise the wait for an empty
    // string could succeed without the overlay ever having been shown.
    ASSERT_TRUE(WaitFor([&] { return view.OverlayString() == QStringLiteral("Soon"); }));
    now = 5001;
    // The 50 ms timer clears it without being asked.
    EXPECT_TRUE(WaitFor([&] { return view.OverlayString().isEmpty(); }));
}

TEST_F(PlaybackTreeViewCommandTest, DeletingAsksForTheConfiguredTypesAndCutCopiesWhatWentAway)
{
    fConfig->WriteString(QStringLiteral("gui"), QStringLiteral("Playlist0"),
                         QStringLiteral("DeleteConfirmationItemTypes"), QStringLiteral("Music"));
    const TRef<TTestPlaybackControl> control = MakeControl({"a", "b", "c"});
    control->GetItem(0)->SetItemType(pitMusic);
    control->GetItem(1)->SetItemType(pitMusic);
    TPlaybackTreeView view(nullptr, control.Get(), nullptr, &Instance());
    ASSERT_EQ(view.DeleteConfirmationItemTypes(), TPlaylistItemTypes{pitMusic});
    QStringList questions;
    bool answer = false;
    // Stands in for the dialog: it keeps each question and returns whatever the answer variable
    // holds at that moment.
    view.Confirm = [&](const QString& iQuestion) {
        questions.append(iQuestion);
        return answer;
    };
    view.SelectItems({control->GetItem(0), control->GetItem(1)});
    view.ExecuteCommand(QStringLiteral("PLAYLIST 1 DELETE"));
    ASSERT_EQ(questions.size(), 1);
    // The question names every item concerned, each title ending in a carriage return. It was
    // answered with no, so all three items stay.
    EXPECT_EQ(questions[0], QStringLiteral("Do you really want to delete these items?\r\ra\rb\r"));
    EXPECT_EQ(control->GetCount(), 3);
    // A move asks nothing.
    answer = true;
    // The selection survived the refused deletion, so the same two items go now. They are returned
    // in a playlist of their own, and the unchanged number of questions shows that none was asked.
    const TRef<IPlaylist> moved = view.DeleteSelectedItems(true);
    EXPECT_EQ(questions.size(), 1);
    EXPECT_EQ(Titles(*moved), (QStringList{"a", "b"}));
    EXPECT_EQ(Titles(*control), (QStringList{"c"}));
}

TEST_F(PlaybackTreeViewCommandTest, CommandsArriveFromTheRemoteController)
{
    const TRef<TTestPlaybackControl> control = MakeControl({"a", "b"});
    TTestPlaybackTreeView view(nullptr, control.Get(), nullptr, &Instance());
    view.SetFocusedNode(view.GetPlaylistNodeData(1));
    TMessageRec message;
    message.MessageType = MSG_EXECUTE;
    // The command text travels as the first entry of the message data and has the same effect as a
    // direct call: b, which has the focus, moves above a.
    message.Data = {QStringLiteral("PLAYLIST 1 MOVE UP")};
    view.DoProcessMessageEx(message, 0, true);
    EXPECT_EQ(Titles(*control), (QStringList{"b", "a"}));
}

} // namespace
