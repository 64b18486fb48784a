// A script watching the playout reads what the control and its players
// published: it never waits for a playlist another thread holds (a long
// load, a long edit), and it reads what the locked calls give.

#include "Playout/PlaybackControlTestSupport.h"
#include "scripting/KestrovaScript.h"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

namespace {

// Runs the script on the thread that calls RunOn, so a script that waited for the playlist would
// hold up the test itself.
class ScriptPlayoutReadsTest : public PlaybackControlTestBase
{
protected:
    QString RunOn(IPlaybackControl* iControl, const QString& iText)
    {
        TKestrovaScript script(&fInstance, nullptr);
        script.SetText(iText);
        script.Compile();
        return script.FindProcedure(QStringLiteral("Run"))({QVariant::fromValue(TRef<IInterface>(iControl))}).toString();
    }
};

// Builds a list of words that the test can rebuild from the C++ calls. Players count from 0, so
// GetPlayer(1) is the one called "2". With 1 as the next index and the second player next, a
// running playout gives "playing,1,on air,moving,next in 2".
const char* const cWatchingScript =
    "function Run(c: IPlaybackControl): string;\n"
    "var p: IPlayerControl;\n"
    "begin\n"
    "  p := c.GetPlayer(0);\n"
    "  if c.IsPlaying then Result := 'playing' else Result := 'idle';\n"
    "  Result := Result + ',' + IntToStr(c.GetNextIndex);\n"
    "  if p.GetState = psPlaying then Result := Result + ',on air';\n"
    "  if p.GetPosition > 0 then Result := Result + ',moving';\n"
    "  if c.GetPlayer(1).GetIsNext then Result := Result + ',next in 2';\n"
    "end;\n";

} // namespace

TEST_F(ScriptPlayoutReadsTest, AScriptReadsThePlayersWhileAnotherThreadHoldsThePlaylist)
{
    TPlaybackControl& control = MakeControl();
    Add(control, {Tone(QStringLiteral("On air"), 20.0), Tone(QStringLiteral("Next"), 20.0)});
    IPlayerControl& player = *control.Player(0);
    // Loading and starting finish on their own time, so each state is awaited before the next
    // step.
    ASSERT_TRUE(WaitFor([&] { return player.GetState() == psLoaded; }));
    player.Start();
    ASSERT_TRUE(WaitFor([&] { return player.GetState() == psPlaying; }));
    // Gives the position time to rise above 0; without it the script would leave out "moving".
    PlayFor(0.3);
    Rules(control);

    // What the locked calls give, read before the hold.
    QString expected = control.IsPlaying() ? QStringLiteral("playing") : QStringLiteral("idle");
    expected += u',' + QString::number(control.GetNextIndex()) + QStringLiteral(",on air,moving");
    if (control.Player(1)->GetIsNext())
        expected += QStringLiteral(",next in 2");

    std::atomic<bool> held{false};
    std::atomic<bool> done{false};
    std::atomic<bool> gaveUp{false};
    std::thread holder([&] {
        // The playlist stays held until this function ends, so the script below runs wholly inside
        // the hold.
        const TReadScope<TPlaybackControl> read(control);
        held = true;
        // The time limit turns a deadlock into a failed check: a script that waits for the
        // playlist gets it after 20 seconds, and gaveUp records that the hold ran out first.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done.load() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        gaveUp = !done.load();
    });
    // The script must not start before the playlist is held, or it could pass without meeting the
    // lock.
    while (!held.load())
        std::this_thread::yield();
    const QString result = RunOn(&control, QString::fromLatin1(cWatchingScript));
    // Set before the join, or the holder would sit out its full 20 seconds. The checks come after
    // the join, when gaveUp has its final value.
    done = true;
    holder.join();

    EXPECT_FALSE(gaveUp.load()) << "the script waited for the held playlist";
    EXPECT_EQ(result.toStdString(), expected.toStdString());
    player.Stop();
    Rules(control);
}
