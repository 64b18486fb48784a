// A list of audio files loaded into a playback control plays at once; the
// files' automatic cue points follow from the analysis pool.

#include "Playout/PlaybackControlTestSupport.h"

#include "Classes/FileAccess/FileManager.h"
#include "Classes/ObjectTestSupport.h"
#include "Foundation/FileTools.h"
#include "Playlist/Formats/PlaylistStorageClasses.h"
#include "Playlist/Items/PlaylistItemClasses.h"
#include "Classes/Objects/Module.h"
#include "modules/BassAudio/Analysis/AudioAnalysisClasses.h"
#include "modules/BassAudio/Analysis/AutoCueAnalysisPool.h"

#include <QStringList>

#include <chrono>
#include <thread>

namespace {

// The pool behind Pool() is reached through a static Instance(), so its hold, worker count and
// results outlive a single test. SetUp therefore starts from a stopped pool without results, and
// TearDown puts back what a test changed.
class PlaybackControlAnalysisTest : public PlaybackControlTestBase
{
protected:
    void SetUp() override
    {
        PlaybackControlTestBase::SetUp();
        RegisterPlaylistStorageClasses(*fFactory);
        RegisterPlaylistItemClasses(*fFactory);
        for (const TClass analysisClass : AudioAnalysisClasses())
            ProvideClass(fFactory.get(), analysisClass, 0);
        fFileManager = MakeInstanceObject<TFileManager>(&fInstance);
        fInstance.SetFileManager(fFileManager.Get());
        Pool().Stop();
        Pool().ForgetResults();
    }
    void TearDown() override
    {
        // The order matters: the pool stops first, so no analysis runs while the controls and the
        // file manager go. The instance's file manager is cleared before the reference that keeps
        // it here is dropped.
        Pool().SetHeld(false);
        Pool().Stop();
        Pool().SetWorkerCount(2);
        fControls.clear();
        fInstance.SetFileManager(nullptr);
        fFileManager = nullptr;
        PlaybackControlTestBase::TearDown();
    }

    static TAutoCueAnalysisPool& Pool() { return TAutoCueAnalysisPool::Instance(); }

    // iCount files of a second of silence and 3 s of a tone, in an M3U.
    QString List(int iCount)
    {
        QByteArray text;
        for (int k = 0; k < iCount; ++k) {
            // The pitch differs from file to file, 300, 320 and 340 for a list of three, so no two
            // files have the same content.
            const QString tone = MakeTone(QStringLiteral("t%1.wav").arg(k), 3.0, 300 + 20 * k, -6);
            const QString padded = fRootFolder.filePath(QStringLiteral("song %1.wav").arg(k));
            // The pad puts 1 s of silence before the tone and none after it. That is why the tests
            // expect a cue-in of 1.0 once a file is analysed, against 0.0 before.
            RunTool(QStringLiteral("sox"), {tone, padded, QStringLiteral("pad"), QStringLiteral("1"), QStringLiteral("0")});
            text += padded.toUtf8() + "\r\n";
        }
        const QString list = fRootFolder.filePath(QStringLiteral("list.m3u"));
        WriteFileBytes(list, text);
        return list;
    }

    static double CueIn(const TPlaybackControl& iControl, int iIndex)
    {
        return iControl.GetItem(iIndex)->GetCuePosition(ptCueIn);
    }

    TRef<TFileManager> fFileManager;
};

TEST_F(PlaybackControlAnalysisTest, ALoadedItemPlaysBeforeItsCuePointsArriveAndARemovedOneIsLeftAlone)
{
    Configure(QStringLiteral("PlayerCount"), 1);
    const QString list = List(3);
    // Held: nothing is analysed until the test lets it.
    Pool().SetHeld(true);
    TPlaybackControl& control = MakeControl();
    control.ContentLoadFile(list, nullptr);
    Rules(control);
    ASSERT_EQ(control.GetCount(), 3);
    IPlayerControl& player = *control.Player(0);
    ASSERT_TRUE(WaitFor([&] { return player.GetState() == psLoaded; })) << "loaded while its analysis waits";
    EXPECT_EQ(CueIn(control, 0), 0.0);
    EXPECT_TRUE(Pool().Pending());
    player.ExecutePlayerCommand(pcStart);
    ASSERT_TRUE(WaitFor([&] { return player.GetState() == psPlaying; }));

    // This reference keeps the item readable after the control has deleted it.
    const TRef<IPlaylistItem> removed = control.GetItem(2);
    control.Delete(2);
    Rules(control);

    // The counter is compared as a difference, so what it held before this test does not matter.
    const quint64 appliedBefore = Pool().Counts().Applied;
    Pool().SetHeld(false);
    ASSERT_TRUE(Pool().WaitUntilIdle(30000));
    // The cue point is polled for even though the pool is idle, so the test also holds when a
    // result reaches its item a little later.
    ASSERT_TRUE(WaitFor([&] { return std::abs(CueIn(control, 1) - 1.0) < 0.01; })) << CueIn(control, 1);
    EXPECT_NEAR(CueIn(control, 0), 1.0, 0.01) << "the playing item gets its cue points too";
    EXPECT_EQ(removed->GetCuePosition(ptCueIn), 0.0) << "taken out before its analysis ended";
    // Three files were loaded and one was deleted while the pool was held, so 3 - 1 = 2 results
    // are applied.
    EXPECT_EQ(Pool().Counts().Applied - appliedBefore, 2u);
    player.Stop();
    Rules(control);
}

TEST_F(PlaybackControlAnalysisTest, TheItemsAboutToPlayAreAnalysedFirst)
{
    Configure(QStringLiteral("PlayerCount"), 1);
    Configure(QStringLiteral("PrebufferCount"), 0);
    const QString list = List(6);
    Pool().SetHeld(true);
    // With two workers, two files could finish in either order; a single one makes the order
    // visible.
    Pool().SetWorkerCount(1);
    TPlaybackControl& control = MakeControl();
    control.ContentLoadFile(list, nullptr);
    Rules(control);
    // The operator puts the last item first: it plays next.
    control.Move(5, 0);
    Rules(control);
    // After Move(5, 0) the files stand in the order 5, 0, 1, 2, 3, 4. Index 0 is therefore song 5
    // and index 5 is song 4.
    const TRef<IPlaylistItem> next = control.GetItem(0);
    const TRef<IPlaylistItem> last = control.GetItem(5);
    TPostRecorder recorder(*fInstance.GetMessageDispatcher());
    // Both observers are in place while the pool is still held, so neither item's change can be
    // missed.
    next->AddObserver(recorder.Handle());
    last->AddObserver(recorder.Handle());
    Pool().SetHeld(false);
    ASSERT_TRUE(Pool().WaitUntilIdle(30000));
    ASSERT_TRUE(WaitFor([&] { return recorder.Messages().size() >= 2; }));
    // One worker: the item moved up was filled before the list's later ones.
    EXPECT_EQ(recorder.Messages().first().Sender, next->GetObjectID());
    EXPECT_NEAR(next->GetCuePosition(ptCueIn), 1.0, 0.01);
    EXPECT_NEAR(last->GetCuePosition(ptCueIn), 1.0, 0.01);
    // The recorder is a local, so its handle is taken off both items before it goes out of scope.
    next->RemoveObserver(recorder.Handle());
    last->RemoveObserver(recorder.Handle());
}

} // namespace
