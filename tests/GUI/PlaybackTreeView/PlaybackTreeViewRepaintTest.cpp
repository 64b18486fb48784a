/*
 * Compares the pixels a long-lived view leaves on screen with those of a new view on the same
 * control, after each edit of a long sequence. An area that should have been repainted but was not
 * shows up as a difference. The edits run on one shared list, each starting from what the previous
 * one left. As painting happens through the event loop, the comparison is repeated until both
 * pictures agree or the time limit ends it.
 */
#include "GUI/PlaybackTreeView/PlaybackTreeViewTestSupport.h"

#include "Classes/Fakes/FakePlaylistItems.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <functional>

namespace {

// The view repaints only what changed on screen: after every kind of edit
// the window must show what a view made afresh of the same list shows.
class PlaybackTreeViewRepaintTest : public PlaybackTreeViewTestBase
{
protected:
    // Sets the nominal and the effective duration to the same value, so the start times that build
    // on it can be worked out from iSeconds alone.
    TRef<IPlaylistItem> Timed(const QString& iTitle, double iSeconds)
    {
        const TRef<TFakePlaylistItem> item =
            MakeInstanceObject<TFakePlaylistItem>(&Instance(), TPlaylistItemCapabilities{picPlayable, picCueable});
        item->SetTitle(iTitle);
        item->SetDuration(iSeconds);
        item->SetEffectivePlaybackDuration(iSeconds);
        return item;
    }
    static void Show(TPlaybackTreeView& ioView)
    {
        // Keeps both windows without activation and focus, so that no focus drawing makes them
        // differ. The common size below matters too, because images of different size are never
        // equal.
        ioView.setAttribute(Qt::WA_ShowWithoutActivating);
        ioView.setFocusPolicy(Qt::NoFocus);
        ioView.resize(900, 700);
        ioView.show();
    }
    // What the window holds now (what was painted, not a fresh rendering).
    static QImage OnScreen(TPlaybackTreeView& iView)
    {
        // Lets pending paint events run first; otherwise the grab would show the state before the
        // repaint.
        QCoreApplication::processEvents();
        const QPixmap window = QGuiApplication::primaryScreen()->grabWindow(iView.winId());
        // The grabbed window includes the parts around the viewport, so the viewport's rectangle
        // is mapped into window coordinates and cut out.
        const QRect viewport(iView.viewport()->mapTo(&iView, QPoint(0, 0)), iView.viewport()->size());
        // One common pixel format, so that comparing two images compares their pixels.
        return window.copy(viewport).toImage().convertToFormat(QImage::Format_RGB32);
    }
    QImage Fresh(IPlaybackControl* iControl)
    {
        // Shares the control but nothing the other view has painted. It exists only during this
        // call; the returned image does not depend on it.
        TPlaybackTreeView fresh(nullptr, iControl, nullptr, &Instance());
        Show(fresh);
        fresh.UpdateTimerTick();
        for (int round = 0; round < 5; ++round)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return OnScreen(fresh);
    }
    // Until the window shows what a fresh view shows (at most 5 s).
    bool ShowsAsFresh(TPlaybackTreeView& iView, IPlaybackControl* iControl)
    {
        QElapsedTimer timer;
        timer.start();
        do {
            // Gives the view time to repaint between comparisons. The loop body runs at least
            // once, so a view that is already right passes without waiting for the limit.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            if (OnScreen(iView) == Fresh(iControl))
                return true;
        } while (timer.elapsed() < 5000);
        static int n = 0; ++n; OnScreen(iView).save(QStringLiteral("/tmp/on%1.png").arg(n)); Fresh(iControl).save(QStringLiteral("/tmp/fr%1.png").arg(n));
        return false;
    }
};

TEST_F(PlaybackTreeViewRepaintTest, AfterEachEditTheWindowShowsWhatAFreshViewShows)
{
    UseCoreModule();
    const TRef<TTestPlaybackControl> control = MakeControl({});
    // Lets the control work out start times, so that changing one duration also alters the rows
    // after it.
    control->CalculatesTimes = true;
    for (int index = 0; index < 60; ++index)
        control->Add(Timed(QStringLiteral("Item %1").arg(index), 120 + index).Get());
    TTestPlaybackTreeView view(nullptr, control.Get(), nullptr, &Instance());
    Show(view);
    ASSERT_TRUE(Synced(view, *control));
    ASSERT_TRUE(ShowsAsFresh(view, control.Get())) << "before any edit";

    // Resolves the index at the time of the call, so after a deletion or move the same number
    // means a different item.
    const auto item = [&](int iIndex) { return control->GetItem(iIndex); };
    const auto retime = [&](int iIndex, double iSeconds) {
        const TRef<TFakePlaylistItem> fake = Query<TFakePlaylistItem>(item(iIndex));
        // Groups both setters into one update, so the view never sees the item with only one of
        // its durations changed.
        const TUpdateScope update(*fake);
        fake->SetEffectivePlaybackDuration(iSeconds);
        fake->SetDuration(iSeconds);
    };
    // As a playback control forwards its items' changes (this one does not).
    const auto retitle = [&](int iIndex, const QString& iTitle) {
        item(iIndex)->SetTitle(iTitle);
        TMessageRec message;
        message.MessageType = MSG_PLAYLIST_ITEMCHANGE;
        message.ExtData = MakeRef<TObjectsChangeMessagePayload>(
            TObjectChangesArray{TObjectChanges{item(iIndex)->GetObjectID(), cdPIItemData}});
        view.DoProcessMessageEx(message, 0, true);
    };
    // The order matters, since the indexes refer to the list as earlier edits left it. Deleting
    // Item 0, inserting at 2 and moving index 1 to 5 leaves Item 3 at index 2, so the player takes
    // the item that was retitled before.
    const std::vector<std::pair<const char*, std::function<void()>>> edits{
        // Every later row's start time moves, its own duration too.
        {"a duration near the top", [&] { retime(1, 300); }},
        {"the same duration again", [&] { retime(1, 300); }},
        {"a title", [&] { retitle(3, QStringLiteral("Retitled")); }},
        {"a duration below the view", [&] { retime(55, 61); }},
        {"two durations in one update",
         [&] {
             // The scope on the control encloses both retimings, so they arrive as a single change
             // that touches two separate rows.
             const TUpdateScope update(*control);
             retime(2, 10);
             retime(4, 500);
         }},
        {"a base time", [&] { control->SetBaseTime(TDateTime(0.25)); }},
        {"an item played", [&] { control->SetItemState(item(0).Get(), pisPlayed); }},
        {"a hard fixed time", [&] {
             // 0.25 days is 6:00, the base time set before, and 1800 seconds add half an hour: the
             // item is fixed at 6:30.
             item(6)->SetFixTime(TDateTime(0.25 + 1800.0 / 86400.0));
             item(6)->SetTiming(timHard);
         }},
        {"an item deleted at the top", [&] { control->Delete(0); }},
        {"an item inserted", [&] {
             control->Insert(2, Timed(QStringLiteral("Inserted"), 42).Get());
         }},
        {"an item moved", [&] { control->Move(1, 5); }},
        {"a duration of the item at the top", [&] { retime(0, 200); }},
        {"a player takes an item", [&] {
             control->Players[0]->Item = item(2);
             control->Players[0]->State = psPlaying;
             // As the player announces it.
             TMessageRec message;
             message.MessageType = MSG_PLAYERCONTROL_CHANGE;
             message.Data = {1, 0, 0};
             view.DoProcessMessageEx(message, 0, true);
             view.UpdateTimerTick();
         }},
        {"then the playing item's title", [&] { retitle(2, QStringLiteral("Now playing")); }},
    };
    for (const auto& [name, edit] : edits) {
        edit();
        // Wrong rows end the test, as later edits would build on them. A wrong picture is only
        // recorded, and the remaining edits still run.
        ASSERT_TRUE(Synced(view, *control)) << name;
        EXPECT_TRUE(ShowsAsFresh(view, control.Get())) << name;
    }
}

} // namespace
