/*
 * Tests a cart tile in two layers. The plain table tests call the free functions that choose a
 * tile's category, layout and status words, with values passed in and no window. The fixture tests
 * build a tile over a control, a page and a loaded audio cart, change things through the control,
 * the item, the player or mouse events, and wait where the tile follows later. Where the claim is
 * that a click plays nothing, they let the GUI settle before they read the player. The tile is
 * made after the control and the cart, and is destroyed before the base fixture tears down.
 */
#include "GUI/Cartwall/CartPlayerForm.h"

#include "GUI/Controls/VolumeFader.h"

#include "Classes/Messaging/KestrovaMessages.h"
#include "GUI/Cartwall/CartwallGUITestSupport.h"
#include "GUI/ExtraPFL.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QBuffer>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// ---- the rules as tables ----

TEST(CartTileRulesTest, CategoryByModeStateSelectionAndEOFFlash)
{
    const TCartwallOptions flash{coFlashEOFWarning};
    struct TRow
    {
        const char* Name;
        // Filled in the order mode, cartwall options, player state, selected, past the warning,
        // time in seconds.
        TCartTileState State;
        TCartwallPlayerStateCategory Expected;
    };
    // The rows test which condition wins: off air beats playing and selected, and playing beats
    // selected. Flashing needs the option, a passed warning and an even half second together. 10.2
    // s lies in half second 20 (10.2 times 2 is 20.4) and flashes; 10.7 s lies in number 21 and
    // keeps the active category.
    const TRow rows[] = {
        {"off air playing", {oamOffAir, {}, psPlaying, false, false, 0}, cpscDisabledPlayer},
        {"off air idle", {oamOffAir, {}, psStopped, true, false, 0}, cpscDisabledPlayer},
        {"idle", {oamOnAir, {}, psStopped, false, false, 0}, cpscInactivePlayer},
        {"idle selected", {oamPFL, {}, psLoaded, true, false, 0}, cpscSelectedPlayer},
        {"paused", {oamOnAir, {}, psPaused, false, false, 0}, cpscInactivePlayer},
        {"playing", {oamOnAir, {}, psPlaying, true, false, 0}, cpscActivePlayer},
        {"fading", {oamVT, {}, psFading, false, false, 0}, cpscActivePlayer},
        {"past warning, no flash option", {oamOnAir, {}, psPlaying, false, true, 10.2}, cpscActivePlayer},
        {"flash, even half second", {oamOnAir, flash, psPlaying, false, true, 10.2}, cpscFlashEOF},
        {"flash, odd half second", {oamOnAir, flash, psPlaying, false, true, 10.7}, cpscActivePlayer},
        {"flash option before the warning", {oamOnAir, flash, psPlaying, false, false, 10.2}, cpscActivePlayer},
    };
    for (const TRow& row : rows) {
        // The expectation is one line for the whole table, so the row's name is what tells a
        // failure apart.
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(CartTileCategory(row.State), row.Expected);
    }
    // AutoOnAir turns off air into on air and leaves a chosen mode such as PFL alone.
    EXPECT_EQ(CartTileMode(oamOffAir, TCartwallOptions{coAutoOnAir}), oamOnAir);
    EXPECT_EQ(CartTileMode(oamOffAir, {}), oamOffAir);
    EXPECT_EQ(CartTileMode(oamPFL, TCartwallOptions{coAutoOnAir}), oamPFL);
}

TEST(CartTileRulesTest, LayoutHidesTheBarOfALowTileAndGivesItsHeightToTheBands)
{
    struct TRow
    {
        const char* Name;
        int TileHeight;
        bool BarEnabled;
        bool Numbered;
        // The expected heights agree with a quarter of what the bar leaves, raised to 24 if
        // smaller: (164 - 12) / 4 = 38 with the bar, 120 / 4 = 30 without it, while (81 - 12) / 4
        // = 17 becomes 24. At 80 the needed 81 is missed by one pixel, so the bar goes. A tile
        // without a number gets index height 0 and keeps its time height.
        TCartTileLayout Expected;
    };
    // Fonts 16, 13, 16 pixels: a = 24, c = 24, texts and bar need 24 + 21 + 24 + 12 = 81.
    const TRow rows[] = {
        {"design size", 164, true, true, {true, 38, 38}},
        {"just high enough", 81, true, true, {true, 24, 24}},
        {"too low for the bar", 80, true, true, {false, 24, 24}},
        {"low tile, no bar: the whole height", 120, false, true, {false, 30, 30}},
        {"not numbered", 164, true, false, {true, 0, 38}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        const TCartTileLayout layout = CartTileLayout(row.TileHeight, 12, 16, 13, 16, row.BarEnabled, row.Numbered);
        EXPECT_EQ(layout.ProgressBarVisible, row.Expected.ProgressBarVisible);
        EXPECT_EQ(layout.IndexHeight, row.Expected.IndexHeight);
        EXPECT_EQ(layout.TimeHeight, row.Expected.TimeHeight);
    }
}

TEST(CartTileRulesTest, StatusWordsReadTriggerNextLoop)
{
    // The first argument stands for LOOP although that word is written last. Each word brings its
    // own trailing space, so the time can follow directly, as in "TRIGGER NEXT 0:05".
    EXPECT_EQ(CartTileStatusWords(true, true, true), QStringLiteral("TRIGGER NEXT LOOP "));
    EXPECT_EQ(CartTileStatusWords(true, false, false), QStringLiteral("LOOP "));
    EXPECT_EQ(CartTileStatusWords(false, true, true), QStringLiteral("TRIGGER NEXT "));
    EXPECT_EQ(CartTileStatusWords(false, false, false), QString());
}

// ---- the tile over a real cartwall ----

class TTestCartPlayerForm : public TCartPlayerForm
{
public:
    using TCartPlayerForm::TCartPlayerForm;
    // Hands a message straight to the handler, so its effect can be checked as soon as the call
    // returns.
    void Process(const TMessageRec& iMessage) { DoProcessMessage(iMessage); }
};

// A test calls MakeControl first, then adds its cart, then calls MakeTile, because the tile's
// constructor is given the cart's player, the page and the control.
class CartPlayerFormTest : public CartwallGUITestBase
{
protected:
    void TearDown() override
    {
        // The tile was given pointers to fInstance and fSkin, so it goes before the base tears
        // down. The PFL routines are cleared too: their lambdas may capture locals of the test
        // body, which has ended by now.
        fTile.reset();
        SetExtraPFLRoutines({});
        CartwallGUITestBase::TearDown();
    }

    // fTile owns the tile, so the returned reference holds until TearDown or the next MakeTile.
    TTestCartPlayerForm& MakeTile(ICartwallItem* iItem)
    {
        fTile = std::make_unique<TTestCartPlayerForm>(nullptr, nullptr, &fInstance, &fSkin, PlayerOf(iItem),
                                                      TRef<ICartwallPageControl>(&Page()),
                                                      TRef<ICartwallControl>(fControl.Get()));
        return *fTile;
    }

    TColor SkinColor(TCartwallOnAirMode iMode, TCartwallPlayerStateCategory iCategory) const
    {
        // Passes the skin's entry through Resolve, so the tests compare final colours and need no
        // fixed colour values of their own.
        return TCartwallSkin::Resolve(nullptr, fSkin.GetStateColor(iMode, iCategory));
    }

    static void Press(QWidget* iWidget, QEvent::Type iType, const QPoint& iPosition)
    {
        const QPoint global = iWidget->mapToGlobal(iPosition);
        // A release reports no button as held, since Qt describes the buttons as they are after
        // the event; the left button is still named as its cause. The event is sent directly, so
        // the widget's handler has run when this returns.
        QMouseEvent event(iType, QPointF(iPosition), QPointF(global), Qt::LeftButton,
                          iType == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(iWidget, &event);
    }

    std::unique_ptr<TTestCartPlayerForm> fTile;
};

TEST_F(CartPlayerFormTest, ColourAndCaptionsFollowTheStateAndTheMode)
{
    MakeControl(3, 1);
    const TRef<TAudioCartwallItem> item = AddCart(QStringLiteral("tone"), 0, 0);
    ASSERT_TRUE(Loaded(item.Get()));
    TTestCartPlayerForm& tile = MakeTile(item.Get());
    EXPECT_EQ(tile.GetIndexCaption(), QStringLiteral("1"));
    EXPECT_EQ(tile.GetTitleCaption(), QStringLiteral("tone.wav"));
    EXPECT_EQ(tile.GetCategory(), cpscInactivePlayer);
    EXPECT_EQ(tile.GetColor(), SkinColor(oamOnAir, cpscInactivePlayer));
    // The timer is expected to run while the cart plays and to be off before and after that.
    EXPECT_FALSE(tile.IsTimerActive());
    // The time left to the display end, as durations show it.
    EXPECT_EQ(tile.GetTimeCaption(), QStringLiteral("0:05"));

    PlayerOf(item.Get())->Play();
    // The tile may learn of the player's change later than the call, so the category is polled.
    // Colour and timer are then read without another wait, so the tile has to update them together
    // with the category.
    ASSERT_TRUE(WaitForGUI([&] { return tile.GetCategory() == cpscActivePlayer; }));
    EXPECT_EQ(tile.GetColor(), SkinColor(oamOnAir, cpscActivePlayer));
    EXPECT_TRUE(tile.IsTimerActive());
    PlayerOf(item.Get())->Stop();
    ASSERT_TRUE(WaitForGUI([&] { return tile.GetCategory() == cpscInactivePlayer; }));
    EXPECT_FALSE(tile.IsTimerActive());

    fControl->SetOnAirMode(oamOffAir);
    ASSERT_TRUE(WaitForGUI([&] { return tile.GetCategory() == cpscDisabledPlayer; }));
    EXPECT_EQ(tile.GetColor(), SkinColor(oamOffAir, cpscDisabledPlayer));

    // Off air with AutoOnAir the tile shows the on-air colours.
    fControl->SetOptions(TCartwallOptions(fControl->GetOptions()).Include(coAutoOnAir));
    ASSERT_TRUE(WaitForGUI([&] { return tile.GetCategory() == cpscInactivePlayer; }));
    EXPECT_EQ(tile.GetColor(), SkinColor(oamOnAir, cpscInactivePlayer));

    // An idle cart with a colour of its own shows it.
    item->GetPlaylistItem()->SetColor(0x0000FF);
    ASSERT_TRUE(WaitForGUI([&] { return tile.GetColor() == 0x0000FF; }));
    // The cart's own colour replaces the one that is painted, not the state behind it.
    EXPECT_EQ(tile.GetCategory(), cpscInactivePlayer);
}

TEST_F(CartPlayerFormTest, TextColourFollowsTheBrightnessOfTheTile)
{
    MakeControl(3, 1);
    const TRef<TAudioCartwallItem> item = AddCart(QStringLiteral("tone"), 0, 0);
    ASSERT_TRUE(Loaded(item.Get()));
    TTestCartPlayerForm& tile = MakeTile(item.Get());
    // The cart is idle, so its own colour shows and gives the tile a known brightness: near black
    // must lead to white text, near white to dark text.
    item->GetPlaylistItem()->SetColor(0x101010);
    ASSERT_TRUE(WaitForGUI([&] { return tile.GetColor() == 0x101010; }));
    EXPECT_TRUE(tile.IsDarkBackground());
    EXPECT_EQ(tile.GetTextColor(), 0xFFFFFF);
    item->GetPlaylistItem()->SetColor(0xF0F0F0);
    ASSERT_TRUE(WaitForGUI([&] { return tile.GetColor() == 0xF0F0F0; }));
    EXPECT_FALSE(tile.IsDarkBackground());
    EXPECT_EQ(tile.GetTextColor(), 0x101010);
}

TEST_F(CartPlayerFormTest, TheStatusLineReadsTriggerNextLoopAndTheSideControlsFollowTheOptions)
{
    MakeControl(3, 1);
    const TRef<TAudioCartwallItem> item = AddCart(QStringLiteral("tone"), 0, 0);
    ASSERT_TRUE(Loaded(item.Get()));
    TTestCartPlayerForm& tile = MakeTile(item.Get());
    EXPECT_FALSE(tile.IsPeakmeterShown());
    EXPECT_FALSE(tile.IsVolumeFaderShown());
    // Three sources feed the status words: the item's loop option, its trigger list and the page's
    // sequence.
    item->SetOptions(TCartwallItemOptions{cioLoop});
    item->GetTriggers()->Add(MakeInstanceObject<TCartwallTrigger>(&fInstance).Get());
    const TRef<IStrings> sequence = Page().GetSequence();
    sequence->Add(item->GetID());
    Page().SetSequence(sequence.Get());
    // SetOptions takes a complete set, so the new options are added to a copy of the current one;
    // passing the two alone would drop the rest.
    fControl->SetOptions(TCartwallOptions(fControl->GetOptions()).Include(coPeakmeterVisible).Include(coVolumeSlider));
    // cioLoop is set by now, yet the awaited caption has no LOOP: that word is not due before the
    // cart plays.
    ASSERT_TRUE(WaitForGUI([&] {
        return tile.GetTimeCaption() == QStringLiteral("TRIGGER NEXT 0:05") && tile.IsPeakmeterShown();
    })) << tile.GetTimeCaption().toStdString();
    EXPECT_TRUE(tile.IsVolumeFaderShown());
    // The skinned fader sets the cart's volume in dB.
    TVolumeFader* fader = tile.GetVolumeFader();
    ASSERT_NE(fader, nullptr);
    // The fixed size gives LevelToY a known height to work with. A click lands on a whole pixel,
    // so the level may miss -10 dB by up to 1 dB, but the player must hold exactly the level that
    // the fader reports.
    fader->resize(40, 200);
    QTest::mouseClick(fader, Qt::LeftButton, {}, QPoint(20, fader->LevelToY(-10.0f)));
    EXPECT_NEAR(fader->GetLevel(), -10.0f, 1.0f);
    EXPECT_EQ(PlayerOf(item.Get())->GetVolume(), fader->GetLevel());
    // The loop is the playing source's.
    PlayerOf(item.Get())->Play();
    ASSERT_TRUE(WaitForGUI([&] { return tile.GetTimeCaption().contains(QStringLiteral("LOOP ")); }))
        << tile.GetTimeCaption().toStdString();
    // NEXT is left open while the cart plays; the checks ask for TRIGGER at the start and LOOP
    // somewhere in the caption.
    EXPECT_TRUE(tile.GetTimeCaption().startsWith(QStringLiteral("TRIGGER "))) << tile.GetTimeCaption().toStdString();
    PlayerOf(item.Get())->Stop();
}

TEST_F(CartPlayerFormTest, ALowTileHidesItsProgressBar)
{
    MakeControl(3, 1);
    const TRef<TAudioCartwallItem> item = AddCart(QStringLiteral("tone"), 0, 0);
    ASSERT_TRUE(Loaded(item.Get()));
    TTestCartPlayerForm& tile = MakeTile(item.Get());
    tile.resize(242, 164);
    tile.show();
    EXPECT_TRUE(tile.IsProgressBarShown());
    const int tall = tile.GetTimeHeight();
    // A visible Qt widget gets its resize event at once, so the new layout can be read without a
    // wait. The time band must shrink although the bar has given up its room, and no room is left
    // for an icon.
    tile.resize(242, 40);
    EXPECT_FALSE(tile.IsProgressBarShown());
    EXPECT_LT(tile.GetTimeHeight(), tall);
    EXPECT_EQ(tile.GetIconSize(), 0);
}

TEST_F(CartPlayerFormTest, WithDragItemsTheCartPlaysOnReleaseNotOnPress)
{
    MakeControl(3, 1);
    const TRef<TAudioCartwallItem> item = AddCart(QStringLiteral("tone"), 0, 0);
    ASSERT_TRUE(Loaded(item.Get()));
    TTestCartPlayerForm& tile = MakeTile(item.Get());
    tile.show();
    const TRef<ICartPlayerControl> player = PlayerOf(item.Get());

    fControl->SetOptions(TCartwallOptions(fControl->GetOptions()).Include(coDragItems));
    const QPoint centre = tile.TitleBox()->rect().center();
    Press(tile.TitleBox(), QEvent::MouseButtonPress, centre);
    // Gives a start that is merely late the time to show up; without this, psStopped could be read
    // too early and prove nothing.
    SettleGUI();
    EXPECT_EQ(player->GetState(), psStopped);
    Press(tile.TitleBox(), QEvent::MouseButtonRelease, centre);
    EXPECT_TRUE(WaitFor([&] { return player->GetState() == psPlaying; }));
    player->Stop();

    // Without it the press plays at once.
    fControl->SetOptions(TCartwallOptions(fControl->GetOptions()).Exclude(coDragItems));
    Press(tile.TitleBox(), QEvent::MouseButtonPress, centre);
    EXPECT_TRUE(WaitFor([&] { return player->GetState() == psPlaying; }));
    Press(tile.TitleBox(), QEvent::MouseButtonRelease, centre);
    player->Stop();

    // A refused press (the grid's design mode) plays nothing.
    tile.SetOnMouseDownIntercept([](Qt::MouseButton, bool& ioAccept, const QPoint&, Qt::KeyboardModifiers) {
        // The flag is passed by reference, and false refuses the press; the release after it must
        // not play the cart either. coDragItems is off here, so this covers the case where the
        // press itself would play.
        ioAccept = false;
    });
    Press(tile.TitleBox(), QEvent::MouseButtonPress, centre);
    Press(tile.TitleBox(), QEvent::MouseButtonRelease, centre);
    SettleGUI();
    EXPECT_EQ(player->GetState(), psStopped);
}

TEST_F(CartPlayerFormTest, IgnoredClicksPlayNothing)
{
    MakeControl(3, 1);
    const TRef<TAudioCartwallItem> item = AddCart(QStringLiteral("tone"), 0, 0);
    ASSERT_TRUE(Loaded(item.Get()));
    TTestCartPlayerForm& tile = MakeTile(item.Get());
    tile.show();
    // Covers both ways to start a cart: on the press without coDragItems, on the release with it.
    for (const TCartwallOptions options : {TCartwallOptions{coIgnoreMouseClicks},
                                           TCartwallOptions{coIgnoreMouseClicks, coDragItems}}) {
        fControl->SetOptions(options);
        const QPoint centre = tile.TitleBox()->rect().center();
        Press(tile.TitleBox(), QEvent::MouseButtonPress, centre);
        Press(tile.TitleBox(), QEvent::MouseButtonRelease, centre);
    }
    SettleGUI();
    EXPECT_EQ(PlayerOf(item.Get())->GetState(), psStopped);
}

QByteArray RedSquarePNG()
{
    // The item takes its icon as bytes, so the picture is encoded as PNG in memory. The buffer
    // writes into bytes through a pointer, so bytes is declared first and outlives it.
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST_F(CartPlayerFormTest, TheIconReplacesTheTitleUnlessTheCartSaysNoIcon)
{
    MakeControl(3, 1);
    const TRef<TAudioCartwallItem> item = AddCart(QStringLiteral("tone"), 0, 0);
    ASSERT_TRUE(Loaded(item.Get()));
    // Icon and option are set before the tile exists, so a new tile has to pick up the state it
    // finds.
    item->GetPlaylistItem()->SetIconData(RedSquarePNG());
    fControl->SetOptions(TCartwallOptions(fControl->GetOptions()).Include(coShowIcons));
    TTestCartPlayerForm& tile = MakeTile(item.Get());
    tile.show();
    tile.resize(242, 164);
    ASSERT_TRUE(WaitForGUI([&] { return tile.GetIconSize() > 0; }));
    // grab() paints the box at once, so IsIconShown is read after a paint with the current
    // options.
    tile.TitleBox()->grab();
    EXPECT_TRUE(tile.IsIconShown());

    item->SetOptions(TCartwallItemOptions{cioNoIcon});
    // This waits for the item, not the tile; SettleGUI then gives the tile time to follow before
    // the second grab.
    ASSERT_TRUE(WaitForGUI([&] { return item->GetOptions().Contains(cioNoIcon); }));
    SettleGUI();
    tile.TitleBox()->grab();
    EXPECT_FALSE(tile.IsIconShown());
}

TEST_F(CartPlayerFormTest, TheOptionsMenuWritesTheCheckedSetAndCloseIsRefusedWhilePlaying)
{
    MakeControl(3, 1);
    const TRef<TAudioCartwallItem> item = AddCart(QStringLiteral("tone"), 0, 0);
    ASSERT_TRUE(Loaded(item.Get()));
    // Set beforehand, so the menu must show it as checked and must keep it on writing: triggering
    // the first entry turns {cioExitLoop} into {cioLoop, cioExitLoop}.
    item->SetOptions(TCartwallItemOptions{cioExitLoop});
    TTestCartPlayerForm& tile = MakeTile(item.Get());
    QMenu* menu = tile.PopupMenu();
    QMenu* options = nullptr;
    QAction* close = nullptr;
    for (QAction* action : menu->actions()) {
        if (action->text() == QStringLiteral("Options"))
            options = action->menu();
        if (action->text() == QStringLiteral("Close"))
            close = action;
    }
    ASSERT_TRUE(options && close);
    ASSERT_EQ(options->actions().size(), 4);
    EXPECT_EQ(options->actions()[0]->text(), QStringLiteral("Enable loop"));
    EXPECT_TRUE(options->actions()[1]->isChecked());
    options->actions()[0]->trigger();
    EXPECT_EQ(item->GetOptions(), (TCartwallItemOptions{cioLoop, cioExitLoop}));

    PlayerOf(item.Get())->Play();
    // Calling PopupMenu again brings the entries up to date. The close pointer comes from the
    // first call, so the menu has to keep its actions between calls; rebuilding them would leave
    // the pointer dangling.
    tile.PopupMenu();
    EXPECT_FALSE(close->isEnabled());
    PlayerOf(item.Get())->Stop();
    tile.PopupMenu();
    ASSERT_TRUE(close->isEnabled());
    close->trigger();
    EXPECT_EQ(Page().GetItems()->GetCount(), 0);
}

TEST_F(CartPlayerFormTest, ExtraPFLCommandsNameTheCartOrTheSelection)
{
    MakeControl(3, 1);
    const TRef<TAudioCartwallItem> item = AddCart(QStringLiteral("tone"), 0, 0);
    ASSERT_TRUE(Loaded(item.Get()));
    QStringList journal;
    TExtraPFLRoutines routines;
    // The routines just note their call, so the journal shows which ones ran and in what order.
    routines.Start = [&](QWidget*, IInstanceData*, bool, IPlaylistItem* iItem, IInterface*) {
        journal.append(QStringLiteral("start ") + iItem->GetTitle());
    };
    routines.Stop = [&](IPlaylistItem*) { journal.append(QStringLiteral("stop")); };
    routines.Toggle = [&](QWidget*, IInstanceData*, bool, IPlaylistItem*, IInterface*) {
        journal.append(QStringLiteral("toggle"));
    };
    SetExtraPFLRoutines(routines);
    TTestCartPlayerForm& tile = MakeTile(item.Get());
    const auto execute = [&](const QString& iCommand) {
        tile.Process(TMessageRec::Create(0, MSG_EXECUTE, {iCommand}, {}));
    };
    // Six commands leave three entries. Cart 2 is not this tile, SELECTED does not match while the
    // cart is unselected, and the lower-case line is not recognised. The first command logs start,
    // SELECTED after the selection logs stop, and ON/OFF logs toggle.
    execute(QStringLiteral("CARTWALL 1 EXTRAPFL ON"));
    execute(QStringLiteral("CARTWALL 2 EXTRAPFL ON"));
    execute(QStringLiteral("CARTWALL SELECTED EXTRAPFL OFF"));
    execute(QStringLiteral("cartwall 1 extrapfl on"));
    item->SetSelected(true);
    execute(QStringLiteral("CARTWALL SELECTED EXTRAPFL OFF"));
    execute(QStringLiteral("CARTWALL 1 EXTRAPFL ON/OFF"));
    EXPECT_EQ(journal, (QStringList{QStringLiteral("start tone.wav"), QStringLiteral("stop"), QStringLiteral("toggle")}));
}

TEST_F(CartPlayerFormTest, TheDragPanelHandsOutAPlaylistWithACopyOnly)
{
    MakeControl(3, 1);
    const TRef<TAudioCartwallItem> item = AddCart(QStringLiteral("tone"), 0, 0);
    ASSERT_TRUE(Loaded(item.Get()));
    TTestCartPlayerForm& tile = MakeTile(item.Get());
    TCartPlayerDragPanel& panel = tile.DragPanel();
    EXPECT_TRUE(panel.HasDragData(IPlaylist::InterfaceID()));
    EXPECT_FALSE(panel.HasDragData(ICartwallItemList::InterfaceID()));
    EXPECT_EQ(panel.GetDragDataLevel(nullptr), -1);
    const TRef<IPlaylist> playlist = Query<IPlaylist>(panel.GetDragData(IPlaylist::InterfaceID()).Get());
    ASSERT_TRUE(playlist);
    ASSERT_EQ(playlist->GetCount(), 1);
    // The playlist holds a different object with the same title, so the receiver does not get the
    // page's own item.
    EXPECT_NE(playlist->GetItem(0).Get(), item->GetPlaylistItem().Get());
    EXPECT_EQ(playlist->GetItem(0)->GetTitle(), QStringLiteral("tone.wav"));
    try {
        // A type that HasDragData denies must throw rather than come back as an empty reference.
        panel.GetDragData(ICartwallItemList::InterfaceID());
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid data type"));
    }
    EXPECT_TRUE(tile.IsOwnDragSource(&panel));
}

} // namespace
