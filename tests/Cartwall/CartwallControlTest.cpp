/*
 * Drives a TCartwallControl through its public calls and checks what it then reports: grid size,
 * numbering, on-air mode, page list, player states and preset files. MakeControl builds the
 * controller in fControl, AddCart puts a cart on a page, and a cart is waited for until loaded
 * before it is played. Effects that arrive through the dispatcher or the logic engine are polled
 * with WaitFor, while Settle precedes checks that nothing changed. One test holds the control's
 * lock on the main thread while a second thread works on a page.
 */
#include "Cartwall/CartwallControl.h"

#include "Cartwall/CartwallTestSupport.h"
#include "Foundation/SXMLDocument.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <thread>

namespace {

class CartwallControlTest : public CartwallTestBase
{
protected:
    void SetUp() override
    {
        // The base set-up goes first because the recorder is built on the dispatcher of the base
        // fixture's instance.
        CartwallTestBase::SetUp();
        fObserver = std::make_unique<TPostRecorder>(fInstance.Dispatcher());
    }

    void TearDown() override
    {
        // Reverse order of SetUp: the control goes while the recorder still exists, Settle comes
        // in between, and the base is torn down last because the recorder depends on its
        // dispatcher.
        fControl = nullptr;
        Settle();
        fObserver.reset();
        CartwallTestBase::TearDown();
    }

    QString LogicValue(const QString& iID) const
    {
        TParameterValue value;
        return fLogicEngine->TryGetParameterValue(iID, value) ? value.ToString() : QStringLiteral("<none>");
    }

    // Picks the mode messages out of the recording in the order they came, as pairs of old mode
    // and new mode; other message types are skipped.
    QList<QPair<int, int>> ModeChanges() const
    {
        QList<QPair<int, int>> result;
        for (const TMessageRec& message : fObserver->Messages())
            if (message.MessageType == MSG_CARTWALLCONTROL_ONAIRMODECHANGE)
                result.append({message.Data.value(0).toInt(), message.Data.value(1).toInt()});
        return result;
    }

    // Made and dropped with the dispatch threads: what it records refers to items.
    std::unique_ptr<TPostRecorder> fObserver;
};

} // namespace

TEST_F(CartwallControlTest, ANewControllerTakesTheDefaultsAndClampsTheGrid)
{
    // Made directly instead of through MakeControl, which takes a grid size, so that the default 3
    // x 1 grid shows.
    fControl = MakeInstanceObject<TCartwallControl>(&fInstance);
    EXPECT_EQ(fControl->GetGridWidth(), 3);
    EXPECT_EQ(fControl->GetGridHeight(), 1);
    EXPECT_EQ(fControl->GetPlayerCount(), 3);
    EXPECT_EQ(fControl->GetOptions(),
              (TCartwallOptions{coLogging, coAlwaysShowGrid, coAlwaysShowGridNumbers, coOnAirButton, coPFLButton,
                                coShowIcons, coFlashEOFWarning, coSaveConfirmation}));
    EXPECT_EQ(fControl->GetEOFWarning(), 10.0);
    EXPECT_EQ(fControl->GetNumbering(), cnLeftToRight);
    EXPECT_EQ(fControl->GetOnAirMode(), oamOnAir);
    EXPECT_EQ(fControl->GetPages()->GetCount(), 1);
    EXPECT_EQ(fControl->GetActivePageIndex(), 0);
    EXPECT_EQ(LogicValue(QStringLiteral("Cartwall/Mode")), QStringLiteral("OnAir"));
    // Three players give values for Player 1 to Player 3. An unused player reads "Empty", whereas
    // Player 4 has no value at all.
    EXPECT_EQ(LogicValue(QStringLiteral("Cartwall/Players/Player 3/State")), QStringLiteral("Empty"));
    EXPECT_EQ(LogicValue(QStringLiteral("Cartwall/Players/Player 4/State")), QStringLiteral("<none>"));
    fControl = nullptr;

    // Configured before the next controller is made, because it takes these settings up as it is
    // created. The unknown numbering name falls back to cnLeftToRight, and "off" removes coLogging
    // from the default options.
    Configure(QStringLiteral("Numbering"), QStringLiteral("Nonsense"));
    Configure(QStringLiteral("DefaultOnAirMode"), QStringLiteral("PFL"));
    Configure(QStringLiteral("Logging"), QStringLiteral("off"));
    MakeControl(40, 0);
    // Sizes are clamped, not refused: a width of 40 becomes 32 and a height of 0 becomes 1.
    EXPECT_EQ(fControl->GetGridWidth(), 32);
    EXPECT_EQ(fControl->GetGridHeight(), 1);
    EXPECT_EQ(fControl->GetNumbering(), cnLeftToRight);
    EXPECT_EQ(fControl->GetOnAirMode(), oamPFL);
    EXPECT_FALSE(fControl->GetOptions().Contains(coLogging));
}

TEST_F(CartwallControlTest, IndexToPositionAndSinks)
{
    MakeControl(3, 2);
    // Numbers start at 1, so number 5 is the fifth cell. Row by row in a 3 x 2 grid, 4 / 3 = 1 and
    // 4 % 3 = 1 give column 1, row 1; column by column, 4 / 2 = 2 and 4 % 2 = 0 give column 2, row
    // 0.
    EXPECT_EQ(fControl->IndexToPosition(5), QPoint(1, 1));
    fControl->SetNumbering(cnTopToBottom);
    EXPECT_EQ(fControl->IndexToPosition(5), QPoint(2, 0));
    fControl->SetNumbering(cnLeftToRightOccupied);
    // When only occupied cells are numbered, or none are, a number has no fixed cell, and (-1, -1)
    // says so.
    EXPECT_EQ(fControl->IndexToPosition(5), QPoint(-1, -1));
    fControl->SetNumbering(cnNone);
    EXPECT_EQ(fControl->IndexToPosition(5), QPoint(-1, -1));

    // Cleared so that the list holds just the requests made below. Two calls for the same player
    // and type leave one routing ID, which shows that the second call got the existing sink.
    fRoutingIDs.clear();
    const TRef<IAudioSink> sink = fControl->GetAudioSink(2, cstPFL);
    EXPECT_EQ(fControl->GetAudioSink(2, cstPFL).Get(), sink.Get());
    EXPECT_EQ(fRoutingIDs, QStringList{QStringLiteral("Cartwall_2_PFL")});
    fControl->GetAudioSink(0, cstVT);
    EXPECT_EQ(fRoutingIDs.last(), QStringLiteral("Cartwall_0_VT"));
    // The 3 x 2 grid has six players, so 7 is out of range, while 0 was accepted above.
    EXPECT_THROW(fControl->GetAudioSink(7, cstOnAir), EArgumentOutOfRangeException);
}

TEST_F(CartwallControlTest, ModeLocksAndForcedVoiceTracking)
{
    MakeControl(3, 1);
    fControl->AddObserver(fObserver->Handle());
    const TRef<TAudioCartwallItem> item = AddCart(QStringLiteral("tone"), 0, 0);
    ASSERT_TRUE(Loaded(item.Get()));
    // A cart playing on another page than the active one keeps the mode too.
    fControl->AddPage(true);
    // SetOptions replaces the whole set, so the option is added to a copy of the current one.
    fControl->SetOptions(TCartwallOptions(fControl->GetOptions()).Include(coLockOnAir));
    fControl->GetPages()->GetItem(0)->GetPlayerControlOfItem(item.Get())->Play();
    // With the lock option set and a cart playing, the request is dropped without an exception.
    // After Stop the next change goes through.
    fControl->SetOnAirMode(oamOffAir);
    EXPECT_EQ(fControl->GetOnAirMode(), oamOnAir);
    fControl->GetPages()->GetItem(0)->GetPlayerControlOfItem(item.Get())->Stop();
    fControl->SetOnAirMode(oamVT);
    EXPECT_EQ(fControl->GetOnAirMode(), oamVT);
    // Plain SetOnAirMode does not lead out of oamVT here; SetOnAirModeEx with true does.
    fControl->SetOnAirMode(oamOnAir);
    EXPECT_EQ(fControl->GetOnAirMode(), oamVT);
    fControl->SetOnAirModeEx(oamOnAir, true);
    EXPECT_EQ(fControl->GetOnAirMode(), oamOnAir);
    // Four mode requests were made but two took effect. Comparing the full list, not just its
    // size, shows that the refused ones posted no message.
    ASSERT_TRUE(WaitFor([&] { return ModeChanges().size() >= 2; }));
    EXPECT_EQ(ModeChanges(), (QList<QPair<int, int>>{{oamOnAir, oamVT}, {oamVT, oamOnAir}}));

    // The logic value switches the mode; an unknown key keeps it.
    fLogicEngine->UpdateParameterValue(QStringLiteral("Cartwall/Mode"), TParameterValue(QStringLiteral("PFL")));
    ASSERT_TRUE(WaitFor([&] { return fControl->GetOnAirMode() == oamPFL; }));
    fLogicEngine->UpdateParameterValue(QStringLiteral("Cartwall/Mode"), TParameterValue(QStringLiteral("XYZ")));
    // Nothing is expected to change, so there is no condition to wait for; Settle gives the value
    // time to have an effect before the mode is read.
    Settle();
    EXPECT_EQ(fControl->GetOnAirMode(), oamPFL);
}

TEST_F(CartwallControlTest, LeavingOnAirStopsThePlayersOfEveryPage)
{
    MakeControl(3, 1);
    const TRef<TAudioCartwallItem> first = AddCart(QStringLiteral("first"), 0, 0);
    const TRef<ICartwallPageControl> firstPage = fControl->GetActivePage();
    fControl->AddPage(true);
    const TRef<TAudioCartwallItem> second = AddCart(QStringLiteral("second"), 1, 0);
    // The first cart now sits on a background page, so its player is asked for through firstPage,
    // which was kept before the second page became active.
    ASSERT_TRUE(WaitFor([&] { return firstPage->GetPlayerControlOfItem(first.Get())->GetState() == psStopped; }));
    ASSERT_TRUE(Loaded(second.Get()));
    const TRef<ICartPlayerControl> players[] = {firstPage->GetPlayerControlOfItem(first.Get()),
                                                PlayerOf(second.Get())};
    for (const TRef<ICartPlayerControl>& player : players)
        player->Play();
    // The lock option is not set in this test, so playing carts do not hold the mode; the change
    // stops them instead.
    fControl->SetOnAirMode(oamPFL);
    for (const TRef<ICartPlayerControl>& player : players)
        EXPECT_TRUE(WaitFor([&] { return player->GetState() == psStopped; }));
}

TEST_F(CartwallControlTest, DeletingAndMovingPagesKeepsTheActivePage)
{
    MakeControl(3, 1);
    const TRef<ICartwallPageControl> first = fControl->GetActivePage();
    const TRef<ICartwallPageControl> second = fControl->AddPage(false);
    const TRef<ICartwallPageControl> third = fControl->AddPage(true);
    EXPECT_EQ(fControl->GetActivePageIndex(), 2);
    // A page before the active one goes: the same page stays active.
    fControl->DeletePage(0);
    EXPECT_EQ(fControl->GetActivePage().Get(), third.Get());
    // The list is now second, third with index 1 active. Moving 1 to 0 makes it third, second, and
    // the active index follows the page to 0.
    fControl->MovePage(1, 0);
    EXPECT_EQ(fControl->GetActivePageIndex(), 0);
    EXPECT_EQ(fControl->GetActivePage().Get(), third.Get());
    // Two pages are left, so 2 is past the end both as a target and as an active index.
    EXPECT_THROW(fControl->MovePage(0, 2), EListError);
    EXPECT_THROW(fControl->SetActivePageIndex(2), EListError);
    // The last page while active: the one before becomes active.
    fControl->SetActivePageIndex(1);
    fControl->DeletePage(1);
    EXPECT_EQ(fControl->GetActivePage().Get(), third.Get());
    // With no page left the index is -1 and the active page is null, so callers have to test for
    // it.
    fControl->DeletePage(0);
    EXPECT_EQ(fControl->GetActivePageIndex(), -1);
    EXPECT_FALSE(fControl->GetActivePage());
}

TEST_F(CartwallControlTest, APageHoldingALockOfItsOwnNeverWaitsForTheControl)
{
    MakeControl(3, 2);
    // Makes the last case go through the column interlock, which has to look at the other items of
    // the page.
    fControl->SetOptions(TCartwallOptions(fControl->GetOptions()).Include(coSelectionInterlockColumn));
    // As a page is once it has left the list while a thread still works on it.
    const TRef<TCartwallPageControl> page =
        MakeInstanceObject<TCartwallPageControl>(&fInstance, TRef<IMutex>(), fControl.Get());
    const TRef<IPlaylist> playlist = fFactory->CreatePlaylist();
    playlist->Add(MakeFileItem(QStringLiteral("tone.wav")).Get());
    struct TCase
    {
        const char* Name;
        std::function<void()> Step;
    };
    // The order matters: the third step adds the item that the fourth one selects. The lambdas run
    // inside the loop below, so GetItem(0) is not evaluated before the item exists.
    const QList<TCase> cases{
        {"the end of an update numbers the items", [&] { page->SetCaption(QStringLiteral("Own lock")); }},
        {"a free cell", [&] {
             QPoint cell;
             page->GetFirstFreeSpot(QPoint(0, 0), cell);
         }},
        {"adding items", [&] { page->AddPlaylistItems(playlist.Get(), QPoint(0, 0), false); }},
        {"selecting in a column", [&] { page->SelectItem(page->GetItems()->GetItem(0).Get()); }},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        // The control's lock is held as DeletePage holds it while it waits for the page.
        fControl->BeginUpdate();
        std::promise<void> done;
        std::future<void> finished = done.get_future();
        // An exception leaving a thread function would end the whole process, so it is caught
        // here. The promise is set either way, so the wait below measures blocking and not
        // success; what the steps achieved is checked after the loop.
        std::thread racer([&] {
            try {
                test.Step();
            } catch (...) {
            }
            done.set_value();
        });
        // A step that needs the control's lock cannot finish while this thread holds it, so the
        // wait times out and ran stays false.
        const bool ran = finished.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        // Lets a racer that waits for the control go on, so a failure does not hang.
        fControl->EndUpdate();
        // A std::thread still joinable when destroyed terminates the process, so the join comes
        // before the check and after the lock is released.
        racer.join();
        EXPECT_TRUE(ran);
    }
    EXPECT_EQ(page->GetItems()->GetCount(), 1);
    EXPECT_TRUE(page->GetItems()->GetItem(0)->GetSelected());
}

TEST_F(CartwallControlTest, APageWithAPlayingCartCannotBeDeleted)
{
    MakeControl(3, 1);
    const TRef<TAudioCartwallItem> item = AddCart(QStringLiteral("tone"), 0, 0);
    ASSERT_TRUE(Loaded(item.Get()));
    PlayerOf(item.Get())->Play();
    // Both ways of deleting refuse while the cart plays: the list returns false, and the control's
    // DeletePage leaves the page in place without throwing.
    EXPECT_FALSE(fControl->GetPages()->Delete(0));
    fControl->DeletePage(0);
    EXPECT_EQ(fControl->GetPages()->GetCount(), 1);
    PlayerOf(item.Get())->Stop();
    EXPECT_TRUE(fControl->GetPages()->Delete(0));
}

TEST_F(CartwallControlTest, ThePlayerStateTableFollowsTheActivePage)
{
    MakeControl(3, 2);
    fControl->AddObserver(fObserver->Handle());
    const TRef<TAudioCartwallItem> item = AddCart(QStringLiteral("tone"), 0, 0);
    ASSERT_TRUE(Loaded(item.Get()));
    PlayerOf(item.Get())->Play();
    const QString state = QStringLiteral("Cartwall/Players/Player 1/State");
    // The cart at (0, 0) has number 1, which makes it Player 1 in the table. The value is updated
    // some time after Play, hence the wait.
    ASSERT_TRUE(WaitFor([&] { return LogicValue(state) == QStringLiteral("Playing"); }));
    EXPECT_EQ(LogicValue(QStringLiteral("Cartwall/Players/Player 1/Title")), QStringLiteral("tone.wav"));
    ASSERT_TRUE(WaitForMessage(*fObserver, MSG_CARTWALLCONTROL_PLAYERSTATECHANGE, 1));
    PlayerOf(item.Get())->Stop();
    ASSERT_TRUE(WaitFor([&] { return LogicValue(state) == QStringLiteral("Stopped"); }));

    // Number 7 of a 3 x 2 grid is not in the table.
    fControl->SetNumbering(cnLeftToRightOccupied);
    for (int column = 1; column < 3; ++column)
        AddCart(QStringLiteral("more%1").arg(column), column, 0);
    for (int column = 0; column < 3; ++column)
        AddCart(QStringLiteral("row%1").arg(column), column, 1);
    // The six cells of the grid are taken, so this cart, placed outside the grid at (5, 5), is
    // counted seventh by the occupied scheme.
    const TRef<TAudioCartwallItem> seventh = AddCart(QStringLiteral("seventh"), 5, 5);
    ASSERT_TRUE(WaitFor([&] { return seventh->GetIndex() == 7; }));
    TCartwallPlayerStateInfoArray states;
    fControl->GetActivePagePlayerStates(states);
    // The array has one entry more than the grid has players, 3 * 2 + 1 = 7, so its size alone
    // does not show that the seventh cart was left out; the titles do.
    ASSERT_EQ(states.size(), 7);
    for (const TCartwallPlayerStateInfo& info : states)
        EXPECT_NE(info.Title, QStringLiteral("seventh.wav"));
}

TEST_F(CartwallControlTest, PresetsNamePageFilesAndAMissingFileGivesAnEmptyPage)
{
    MakeControl(3, 1);
    // A page never saved is not written.
    const QString empty = Path(QStringLiteral("empty.kcpx"));
    // The page has no file name to list, so the preset comes out empty, and loading it replaces
    // the one page with none.
    fControl->SavePageListToFile(empty);
    fControl->LoadPageListFromFile(empty);
    EXPECT_EQ(fControl->GetPages()->GetCount(), 0);
    EXPECT_EQ(fControl->GetActivePageIndex(), -1);

    // A page is needed again before a cart can be added, since the load left none.
    fControl->AddPage(true);
    AddCart(QStringLiteral("a"), 0, 0);
    const QString pageFile = Path(QStringLiteral("a.kcp"));
    Page().SaveToFile(pageFile);
    const QString preset = Path(QStringLiteral("three.kcpx"));
    QFile out(preset);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // The root has another name and a foreign element stands between the pages, yet the three
    // CartwallPage elements are still read. The same file is named first and last and yields two
    // separate pages.
    out.write(QStringLiteral("<Other><CartwallPage Filename=\"%1\"/><Comment/><CartwallPage Filename=\"%2\"/>"
                             "<CartwallPage Filename=\"%1\"/></Other>")
                  .arg(pageFile, Path(QStringLiteral("missing.kcp")))
                  .toUtf8());
    out.close();
    fControl->LoadPageListFromFile(preset);
    ASSERT_EQ(fControl->GetPages()->GetCount(), 3);
    EXPECT_EQ(fControl->GetActivePageIndex(), 0);
    EXPECT_EQ(fControl->GetPages()->GetItem(0)->GetItems()->GetCount(), 1);
    EXPECT_EQ(fControl->GetPages()->GetItem(1)->GetItems()->GetCount(), 0);
    EXPECT_EQ(fControl->GetPages()->GetItem(2)->GetItems()->GetCount(), 1);

    const QString saved = Path(QStringLiteral("saved.kcpx"));
    // The page for the missing file has no file name, so two of the three pages are written. They
    // are counted by xmllint, independently of the program's own reader.
    fControl->SavePageListToFile(saved);
    const QString names = RunTool(QStringLiteral("xmllint"),
                                  {QStringLiteral("--xpath"), QStringLiteral("count(/CartwallPages/CartwallPage)"), saved});
    EXPECT_EQ(names.trimmed(), QStringLiteral("2"));
    // A preset that cannot be read leaves the pages alone.
    EXPECT_THROW(fControl->LoadPageListFromFile(Path(QStringLiteral("none.kcpx"))), Exception);
    EXPECT_EQ(fControl->GetPages()->GetCount(), 3);
}
