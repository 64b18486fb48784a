/*
 * Works the playlist view through its context menu, link icon, keys, clipboard and text commands,
 * and checks the effect on the playlist, the options or the recorded calls. PreparePopupMenu fits
 * the menu to the current selection, rights and services, so it is called again after each change
 * before an entry's visibility is read. Entries are found by a path of captions and triggered
 * directly, without opening the menu. The item editors are replaced by a recording module that the
 * view reaches through the instance's module list; tests that set this list clear it again at
 * their end.
 */
#include "GUI/PlaybackTreeView/PlaybackTreeViewTestSupport.h"

#include "GUI/ItemEditingIntf.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTest>

namespace {

// Item editors that record what they were asked.
class TTestItemEditing final : public TModule, public virtual IItemEditingService
{
public:
    explicit TTestItemEditing(IInstanceData* iInstance) : TModule(iInstance) {}
    // Notes the verb and the item's title, for example "Start a". The three PFL calls share one
    // list, so a comparison with it checks their order as well as their number.
    void StartExtraPFL(QWidget*, bool, IPlaylistItem* iItem, IInterface*) override
    {
        Calls.append(QStringLiteral("Start ") + iItem->GetTitle());
    }
    void StopExtraPFL(IPlaylistItem* iItem) override { Calls.append(QStringLiteral("Stop ") + iItem->GetTitle()); }
    void ToggleExtraPFL(QWidget*, bool, IPlaylistItem* iItem, IInterface*) override
    {
        Calls.append(QStringLiteral("Toggle ") + iItem->GetTitle());
    }
    // The editing calls report false and leave no entry, so Calls holds nothing but PFL requests.
    bool MassEdit(QWidget*, IPlaylist*) override { return false; }
    bool EditItem(QWidget*, IPlaylistItem*, IInterface*, bool) override { return false; }
    bool EditItemStepping(QWidget*, IPlaylistItem*, IInterface*, bool, const TEditItemStep&) override { return false; }
    QStringList Calls;

private:
    // Private, so that objects are created through MakeInstanceObject and released by reference
    // counting; one on the stack or an outside delete would not compile.
    ~TTestItemEditing() override = default;
};

class PlaybackTreeViewMenuTest : public PlaybackTreeViewTestBase
{
protected:
    static bool Visible(TPlaybackTreeView& iView, const QString& iPath)
    {
        QAction* action = iView.MenuAction(iPath);
        // An unknown path fails the test and names itself. Without this, a mistyped path would
        // return false and quietly satisfy an EXPECT_FALSE on the result.
        EXPECT_NE(action, nullptr) << iPath.toStdString();
        return action && action->isVisible();
    }
};

TEST_F(PlaybackTreeViewMenuTest, SkipAndRecycleFollowTheSelectedStates)
{
    const TRef<TTestPlaybackControl> control = MakeControl({"a", "b", "c"});
    TPlaybackTreeView view(nullptr, control.Get(), nullptr, &Instance());
    control->GetMetadata(1)->SetState(pisPlayed);
    // One played and two normal items are selected together, so both Skip and Recycle have
    // something to act on.
    view.SelectItems({control->GetItem(0), control->GetItem(1), control->GetItem(2)});
    view.PreparePopupMenu();
    EXPECT_TRUE(Visible(view, QStringLiteral("Skip")));
    EXPECT_TRUE(Visible(view, QStringLiteral("Recycle")));
    view.SelectItems({control->GetItem(0)});
    // With the normal item a alone, Recycle has to disappear; the menu must be prepared again for
    // it to notice the new selection.
    view.PreparePopupMenu();
    EXPECT_TRUE(Visible(view, QStringLiteral("Skip")));
    EXPECT_FALSE(Visible(view, QStringLiteral("Recycle")));
    EXPECT_TRUE(Visible(view, QStringLiteral("Skip to here")));
    EXPECT_TRUE(view.MenuAction(QStringLiteral("Copy"))->isEnabled());

    // The menu's Skip marks the selection skipped.
    view.MenuAction(QStringLiteral("Skip"))->trigger();
    EXPECT_EQ(control->GetMetadata(0)->GetState(), pisSkipped);
}

TEST_F(PlaybackTreeViewMenuTest, PropertiesMassEditAndPFLByRightsAndServices)
{
    const TRef<TTestPlaybackControl> control = MakeControl({"a", "b"});
    TPlaybackTreeView view(nullptr, control.Get(), nullptr, &Instance());
    // Two selected items stay the selection for the whole test, so the later differences come from
    // the services and the rights.
    view.SelectItems({control->GetItem(0), control->GetItem(1)});
    view.PreparePopupMenu();
    EXPECT_FALSE(Visible(view, QStringLiteral("Properties")));
    // Without the item editors there is no mass edit and no extra PFL.
    EXPECT_FALSE(Visible(view, QStringLiteral("Mass Edit")));
    EXPECT_FALSE(Visible(view, QStringLiteral("PFL")));
    EXPECT_FALSE(Visible(view, QStringLiteral("This Playlist.../Update advertising")));
    EXPECT_FALSE(Visible(view, QStringLiteral("Create Multi-Track Container")));
    EXPECT_FALSE(Visible(view, QStringLiteral("Add Hook to Cartwall")));
    EXPECT_TRUE(Visible(view, QStringLiteral("Create Container")));

    const TRef<TTestItemEditing> editing = MakeInstanceObject<TTestItemEditing>(&Instance());
    const TRef<TModuleList> modules = MakeRef<TModuleList>();
    modules->Add(editing.Get());
    // The view already exists when the modules are set, and the next PreparePopupMenu has to find
    // the editors. An answer kept from the view's construction would fail here.
    Instance().SetModules(modules.Get());
    view.PreparePopupMenu();
    EXPECT_TRUE(Visible(view, QStringLiteral("Mass Edit")));
    EXPECT_TRUE(Visible(view, QStringLiteral("PFL")));
    // The visible text follows the selection, while the path used for the lookup stays "PFL".
    EXPECT_EQ(view.MenuAction(QStringLiteral("PFL"))->text(), QStringLiteral("Selection PFL"));
    view.MenuAction(QStringLiteral("PFL"))->trigger();
    // The two selected items lead to a single call with one item titled "Selection PFL", not to
    // one call per row.
    EXPECT_EQ(editing->Calls, QStringList{QStringLiteral("Start Selection PFL")});

    // Without the right to run tasks the entries go away even though the editors are still
    // available.
    Instance().SetTasksAllowed(false);
    view.PreparePopupMenu();
    EXPECT_FALSE(Visible(view, QStringLiteral("Mass Edit")));
    EXPECT_FALSE(Visible(view, QStringLiteral("Properties")));
    Instance().SetTasksAllowed(true);
    // Takes the module list out again while the local references still hold the modules.
    Instance().SetModules(nullptr);
}

TEST_F(PlaybackTreeViewMenuTest, OptionEntriesAreCheckedAndSwitchTheOptions)
{
    const TRef<TTestPlaybackControl> control = MakeControl({"a"});
    TPlaybackTreeView view(nullptr, control.Get(), nullptr, &Instance());
    view.PreparePopupMenu();
    QAction* albumArt = view.MenuAction(QStringLiteral("GUI Options/Show album art"));
    ASSERT_NE(albumArt, nullptr);
    EXPECT_FALSE(albumArt->isChecked());
    // Triggering switches the option at once; the check mark is read only after the menu has been
    // prepared again.
    albumArt->trigger();
    EXPECT_TRUE(view.Options().Contains(plgoAlbumArt));
    view.PreparePopupMenu();
    // Looked up anew instead of through albumArt, so the check does not depend on the action
    // object outliving the preparation.
    EXPECT_TRUE(view.MenuAction(QStringLiteral("GUI Options/Show album art"))->isChecked());
    view.MenuAction(QStringLiteral("Progress Bar/Auto-hide when inactive"))->trigger();
    EXPECT_TRUE(view.ProgressBarOptions().Contains(pboAutoHide));
    EXPECT_TRUE(Visible(view, QStringLiteral("This Playlist.../Open Default")));
}

TEST_F(PlaybackTreeViewMenuTest, AClickOnTheLinkIconTogglesOnlyThatOption)
{
    // The link icon needs its column, and the columns have to be configured before the view is
    // built.
    UseCoreModule("[Playlist]\nColumns=Title, Link\n");
    const TRef<TTestPlaybackControl> control = MakeControl({"a", "b"});
    // An unrelated option that has to survive both clicks, which shows that the toggle does not
    // overwrite the whole set.
    control->GetItem(0)->SetOptions(TPlaylistItemOptions{pioNoLogging});
    TPlaybackTreeView view(nullptr, control.Get(), nullptr, &Instance());
    view.resize(600, 300);
    view.show();
    // Renders the rows so that the node's icon rectangle is filled in before it is read; the
    // ASSERT below stops the test if it is still empty.
    view.viewport()->grab();
    const TPlaylistNodeData* node = view.GetPlaylistNodeData(0);
    ASSERT_GT(node->LinkIconRect.width(), 0);
    const QRect row = view.RowRect(0);
    // The icon rectangle is relative to the row's content, which starts right of the ribbon and
    // its padding. Adding both widths and the row's origin gives the viewport position a mouse
    // event needs.
    const QPoint center = node->LinkIconRect.center() +
                          QPoint(row.left() + view.GlobalDimension(gdtRibbonWidth) + view.GlobalDimension(gdtRibbonPadding),
                                 row.top());
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, center);
    EXPECT_EQ(control->GetItem(0)->GetOptions(), (TPlaylistItemOptions{pioNoLogging, pioLinked}));
    // The same spot again: the first click added pioLinked, this one takes it away.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, center);
    EXPECT_EQ(control->GetItem(0)->GetOptions(), TPlaylistItemOptions{pioNoLogging});
    // The press selected and focused the row.
    EXPECT_EQ(view.GetFocusedItem()->GetTitle(), QStringLiteral("a"));
}

TEST_F(PlaybackTreeViewMenuTest, KeysMoveTheFocusAndDriveAutomation)
{
    // Both key bindings are configured before the view is made.
    fConfig->WriteOnOff(QStringLiteral("gui"), QStringLiteral("Playlist0"), QStringLiteral("SpacebarAutomationNext"),
                        true);
    fConfig->WriteOnOff(QStringLiteral("gui"), QStringLiteral("Playlist0"), QStringLiteral("EscapeAutomationBreak"),
                        true);
    const TRef<TTestPlaybackControl> control = MakeControl({"a", "b", "c"});
    TPlaybackTreeView view(nullptr, control.Get(), nullptr, &Instance());
    view.resize(600, 400);
    // No row has the focus yet, so Down goes to the first row instead of the second.
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(view.GetFocusedItem()->GetTitle(), QStringLiteral("a"));
    QTest::keyClick(&view, Qt::Key_End);
    EXPECT_EQ(view.GetFocusedItem()->GetTitle(), QStringLiteral("c"));
    // End left the focus on c; Shift+Up extends the selection from there to b, and the selection
    // lists both in playlist order.
    QTest::keyClick(&view, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(Titles(*view.GetSelection()), (QStringList{"b", "c"}));
    QTest::keyClick(&view, Qt::Key_Space);
    QTest::keyClick(&view, Qt::Key_Escape);
    // Each key reaches the control once, in the order pressed, and the navigation keys leave no
    // call behind.
    EXPECT_EQ(control->Calls, (QStringList{"AutomationNext", "AutomationBreak"}));
}

TEST_F(PlaybackTreeViewMenuTest, PasteWithoutAFocusAppendsAndCutPutsTheDeletedItemsOnTheClipboard)
{
    const TRef<TTestPlaybackControl> control = MakeControl({"a", "b", "c"});
    TPlaybackTreeView view(nullptr, control.Get(), nullptr, &Instance());
    view.SelectItems({control->GetItem(0)});
    view.CutSelection();
    EXPECT_EQ(Titles(*control), (QStringList{"b", "c"}));
    // The view's rows must have caught up with the deletion before focus and selection are
    // changed.
    ASSERT_TRUE(Synced(view, *control));
    // Focus and selection are both dropped so that the paste has no row to insert at. The item
    // then goes to the end instead of back to its old index 0.
    view.SetFocusedNode(nullptr);
    view.ClearSelection();
    view.PasteFromClipboard();
    EXPECT_EQ(Titles(*control), (QStringList{"b", "c", "a"}));
}

TEST_F(PlaybackTreeViewMenuTest, ExtraPFLCommandsNeedTheItemEditorsAndAFocusedItem)
{
    const TRef<TTestPlaybackControl> control = MakeControl({"a"});
    TPlaybackTreeView view(nullptr, control.Get(), nullptr, &Instance());
    view.SetFocusedNode(view.GetPlaylistNodeData(0));
    // The command counts as handled even when there are no editors to carry it out.
    EXPECT_TRUE(view.ExecuteCommand(QStringLiteral("PLAYLIST 1 EXTRAPFL ON")));
    const TRef<TTestItemEditing> editing = MakeInstanceObject<TTestItemEditing>(&Instance());
    const TRef<TModuleList> modules = MakeRef<TModuleList>();
    modules->Add(editing.Get());
    Instance().SetModules(modules.Get());
    view.ExecuteCommand(QStringLiteral("PLAYLIST 1 EXTRAPFL ON"));
    view.ExecuteCommand(QStringLiteral("PLAYLIST 1 EXTRAPFL ON/OFF"));
    view.ExecuteCommand(QStringLiteral("PLAYLIST 1 EXTRAPFL OFF"));
    // Without a focused item the next command has no target. Four commands are sent with the
    // editors present, yet only three calls are recorded.
    view.SetFocusedNode(nullptr);
    view.ExecuteCommand(QStringLiteral("PLAYLIST 1 EXTRAPFL ON"));
    EXPECT_EQ(editing->Calls, (QStringList{"Start a", "Toggle a", "Stop a"}));
    Instance().SetModules(nullptr);
}

} // namespace
