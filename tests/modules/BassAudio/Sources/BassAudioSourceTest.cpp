/*
 * Runs two small sources, one over a constant tone and one over a WAV file holding a ramp, through
 * a mixer and checks the samples that come out. Playback advances by what Pull reads from the
 * mixer, so tests can place themselves on an exact frame. Syncs and item changes reach the source
 * as messages on another thread, so a test pulls first and then waits with WaitForSourceMessage or
 * DrainSource before it checks their effects. Proving that something did not happen needs a drain
 * as well, since a message could still be under way.
 */
#include "modules/BassAudio/Sources/BassAudioSource.h"

#include "Classes/Fakes/FakePlaylistItems.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/MessageTestSupport.h"
#include "Classes/ObjectTestSupport.h"
#include "Playlist/Items/CueData/TrackCueDataItem.h"
#include "modules/BassAudio/BassAudioModule.h"
#include "modules/BassAudio/Sources/BassCueData.h"
#include "modules/BassAudio/Mixers/BassMixer.h"
#include "modules/BassAudio/EngineTestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace {

// A stereo DC tone of a fixed length.
struct TToneState
{
    float Value = 1.0f;
    qint64 FramesLeft = 0;
};

// The end flag travels in the same return value as the last frames. With 1000 frames left and 2000
// requested, it writes 1000 and returns 1000 | kAlStreamProcEnd.
uint32_t ToneProc(TAlHandle, float* oBuffer, uint32_t iFrames, void* iUser)
{
    auto& tone = *static_cast<TToneState*>(iUser);
    // The minimum is taken in 64 bits and cannot exceed iFrames, so the cast loses nothing.
    const uint32_t frames = static_cast<uint32_t>(qMin<qint64>(iFrames, tone.FramesLeft));
    std::fill(oBuffer, oBuffer + size_t(frames) * 2, tone.Value);
    tone.FramesLeft -= frames;
    return tone.FramesLeft == 0 ? frames | kAlStreamProcEnd : frames;
}

class TToneSource : public TBaseBassCueableSource
{
    KV_CLASS(TToneSource, TBaseBassCueableSource)

public:
    // iTone is borrowed: the stream's callback writes to it, so it must outlive the channel.
    TToneSource(IInstanceData* iInstance, TRef<IPlaylistItem> iItem, TToneState* iTone)
        : TBaseBassCueableSource(iInstance, std::move(iItem))
    {
        fChannel = AlStreamCreate(AlGetSampleRate(), 2, kAlStreamDecode | kAlSampleFloat, &ToneProc, iTone);
    }

    // The positions of the cue data items reached, in order.
    TRecorder<double> Reached;

protected:
    // Records the position the item has at this moment, so an item moved after the source was made
    // is recorded where it was moved to.
    void CueDataItemReached(ICueDataItem* iItem) override { Reached.Append(iItem->GetPosition()); }
};
KV_DEFINE_CLASS(TToneSource, [](TClassInfoBuilder<TToneSource>&) {})

// Frame f of a ramp carries f / cRampScale on both channels.
constexpr float cRampScale = 100000.0f;

struct TRampState
{
    qint64 Frame = 0;
    qint64 Frames = 0;
};

// Makes every sample name its own frame, so a test can tell from the output which part of the file
// is playing: frame 2400 becomes 0.024, and RampFrame turns that back into 2400. Values stay below
// 1.0 for ramps of up to 100000 frames.
uint32_t RampProc(TAlHandle, float* oBuffer, uint32_t iFrames, void* iUser)
{
    auto& ramp = *static_cast<TRampState*>(iUser);
    const uint32_t frames = static_cast<uint32_t>(qMin<qint64>(iFrames, ramp.Frames - ramp.Frame));
    for (uint32_t f = 0; f < frames; ++f)
        oBuffer[2 * f] = oBuffer[2 * f + 1] = float(ramp.Frame + f) / cRampScale;
    ramp.Frame += frames;
    return ramp.Frame == ramp.Frames ? frames | kAlStreamProcEnd : frames;
}

// A source over a file, as the file sources open theirs.
class TFileSource : public TBaseBassCueableSource
{
    KV_CLASS(TFileSource, TBaseBassCueableSource)

public:
    TFileSource(IInstanceData* iInstance, TRef<IPlaylistItem> iItem, const QString& iPath)
        : TBaseBassCueableSource(iInstance, std::move(iItem))
    {
        fChannel = AlStreamCreateFile(iPath.toStdString(), kAlStreamPrescan);
        // The growing-file test appends to this same path and expects the source to notice.
        SetFileSizeFilename(iPath);
    }
};
KV_DEFINE_CLASS(TFileSource, [](TClassInfoBuilder<TFileSource>&) {})

// Sources are served on the shared "Audio" dispatch thread.
class BassAudioSourceTest : public EngineTestBase
{
protected:
    void SetUp() override
    {
        EngineTestBase::SetUp();
        fRate = static_cast<int>(AlGetSampleRate());
        fMixerChannel = AlMixerCreate(uint32_t(fRate), 2, kAlMixerNonStop);
        ASSERT_NE(fMixerChannel, 0u);
        fSink = MakeInstanceObject<TBassMixer>(&fInstance, fMixerChannel, 1);
        fItem = MakeInstanceObject<TFakePlaylistItem>(&fInstance, TPlaylistItemCapabilities{picCueable});
    }

    // Sources go before the sink they are attached to, and the sink before the mixer channel it
    // was made with; the engine underneath goes last.
    void TearDown() override
    {
        fSource = nullptr;
        fFileSource = nullptr;
        fItem = nullptr;
        fSink = nullptr;
        AlStreamFree(fMixerChannel);
        EngineTestBase::TearDown();
    }

    // The source comes back observed and attached but not started. Positions set on fItem before
    // this call are there from the beginning; later changes arrive by message and need a drain.
    // Use it once per test, because it resets the fTone that an earlier source would still be
    // reading.
    TToneSource& MakeSource(qint64 iFrames)
    {
        fTone.FramesLeft = iFrames;
        fSource = MakeInstanceObject<TToneSource>(&fInstance, TRef<IPlaylistItem>(fItem), &fTone);
        fSource->AddObserver(fObserver.Handle());
        fSource->Attach(fSink.Get());
        fActive = fSource.Get();
        return *fSource;
    }

    // A float WAV file of a ramp of iFrames frames.
    QString WriteRampFile(qint64 iFrames)
    {
        // Declared before the stream that reads it, so it is destroyed after that stream's owner.
        TRampState ramp{0, iFrames};
        const TBassStreamOwner tone(AlStreamCreate(uint32_t(fRate), 2, kAlStreamDecode, &RampProc, &ramp));
        const QString path = fFolder.filePath(QStringLiteral("ramp.wav"));
        const TBassHandle sink = AlFileSinkCreate(tone.Get(), path.toStdString());
        EXPECT_NE(sink, 0u);
        EXPECT_EQ(AlFileSinkRender(sink, iFrames), iFrames);
        // Closed before the path is handed out, so whoever opens the file finds it complete.
        EXPECT_TRUE(AlFileSinkClose(sink));
        return path;
    }

    // Like MakeSource, but over a ramp file written for the purpose. The file name is fixed, so a
    // second call in one test would overwrite the file of the first source.
    TFileSource& MakeFileSource(qint64 iFrames)
    {
        fFileSource = MakeInstanceObject<TFileSource>(&fInstance, TRef<IPlaylistItem>(fItem), WriteRampFile(iFrames));
        fFileSource->AddObserver(fObserver.Handle());
        fFileSource->Attach(fSink.Get());
        fActive = fFileSource.Get();
        return *fFileSource;
    }

    // The frame index a ramp sample stands for.
    static qint64 RampFrame(float iSample) { return qRound64(double(iSample) * cRampScale); }

    // iFrames stereo frames of the mixer.
    std::vector<float> Pull(int iFrames)
    {
        // The tests' signals never reach -7, so a frame the mixer leaves unwritten fails a
        // comparison instead of passing for silence.
        std::vector<float> samples(size_t(iFrames) * 2, -7.0f);
        const qint64 bytes = qint64(samples.size() * sizeof(float));
        EXPECT_EQ(AlChannelGetData(fMixerChannel, samples.data(), uint32_t(bytes)), bytes);
        return samples;
    }

    // Waits until the source sent a message of iType (with iData first when
    // given); false after 10 s.
    bool WaitForSourceMessage(TMessageType iType, const QVariant& iData = QVariant())
    {
        // The search covers everything recorded since the observer was made, so a matching message
        // from earlier in the test satisfies it at once.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            const QList<TMessageRec> seen = fObserver.Messages();
            for (const TMessageRec& message : seen) {
                if (message.MessageType == iType
                    && (!iData.isValid() || (!message.Data.isEmpty() && message.Data[0] == iData)))
                    return true;
            }
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            // Waits for one message more than the copy just searched, so one that arrives between
            // the copy and this call is not slept through.
            fObserver.WaitForCount(seen.size() + 1);
        }
    }

    // Every message the layer raised so far has reached the source and been
    // handled: a marker posted behind them comes back.
    void DrainSource(int iProbe)
    {
        // iProbe must be a value the test has neither used for a drain nor expects as a marker, or
        // the wait below would accept the older message and return too early. That is why
        // successive drains in a test use different position types.
        ASSERT_TRUE(AlSyncFlush(10000));
        // The source answers this with an MSG_AUDIOSOURCE_MARKER carrying the same value. Probes
        // therefore count among the marker messages the observer sees.
        fInstance.Dispatcher().PostMessage(fActive->GetMessageHandle(), 0, MSG_BASS_MARKERSYNC,
                                           {QVariant(iProbe)}, nullptr);
        ASSERT_TRUE(WaitForSourceMessage(MSG_AUDIOSOURCE_MARKER, QVariant(iProbe)));
    }

    int MarkersOf(TCuePositionType iType) const
    {
        int count = 0;
        // A message without data reads as 0 here instead of indexing an empty list.
        for (const TMessageRec& message : fObserver.MessagesOf(MSG_AUDIOSOURCE_MARKER))
            count += message.Data.value(0).toInt() == int(iType) ? 1 : 0;
        return count;
    }

    int fRate = 0;
    TBassHandle fMixerChannel = 0;
    TRef<TBassMixer> fSink;
    TRef<TFakePlaylistItem> fItem;
    // The stream callback holds a plain pointer to this, so it is declared ahead of fSource and
    // outlives it.
    TToneState fTone;
    TPostRecorder fObserver{fInstance.Dispatcher()};
    TRef<TToneSource> fSource;
    QTemporaryDir fFolder;
    TRef<TFileSource> fFileSource;
    // The source the test made.
    TBaseBassCueableSource* fActive = nullptr;
};

} // namespace

TEST_F(BassAudioSourceTest, PlaysIntoItsSinkOnlyWhileStartedAndCountsThere)
{
    TToneSource& source = MakeSource(fRate * 10);
    EXPECT_EQ(Pull(64), std::vector<float>(128, 0.0f));
    source.Start();
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_EQ(fSink->GetActiveSourceCount(), 1);
    EXPECT_EQ(Pull(64), std::vector<float>(128, 1.0f));
    source.Pause();
    EXPECT_EQ(fSink->GetActiveSourceCount(), 0);
    EXPECT_EQ(Pull(64), std::vector<float>(128, 0.0f));
    // Detaching a source that is still playing must give its count back just as Pause does.
    source.Start();
    source.Attach(nullptr);
    EXPECT_EQ(fSink->GetActiveSourceCount(), 0);
    EXPECT_EQ(Pull(64), std::vector<float>(128, 0.0f));
}

// The two levels add up in decibels: -6 + -14 = -20 dB, a factor of 10^(-20/20) = 0.1.
TEST_F(BassAudioSourceTest, VolumeAndAmplificationMakeOneGain)
{
    TToneSource& source = MakeSource(fRate * 10);
    source.SetVolume(-6.0);
    source.SetAmplification(-14.0);
    source.Start();
    for (const float sample : Pull(64))
        EXPECT_NEAR(sample, 0.1f, 1e-6);
}

TEST_F(BassAudioSourceTest, FadeOutSlidesLinearlyToSilenceAndEndsWithEndOfFade)
{
    TToneSource& source = MakeSource(fRate * 10);
    source.Start();
    source.FadeOut(0.1);
    const int fadeFrames = fRate / 10;
    const std::vector<float> samples = Pull(fadeFrames * 2);
    // Ten points along the ramp; at 48000 Hz the fade takes 4800 frames, and frame 2400 should be
    // near 0.5.
    for (int frame = 0; frame < fadeFrames; frame += fadeFrames / 10) {
        SCOPED_TRACE(frame);
        EXPECT_NEAR(samples[size_t(frame) * 2], 1.0f - float(frame) / float(fadeFrames), 0.01f);
    }
    // Exact silence is demanded only from one percent after the fade's end, 48 frames at 48000 Hz.
    for (int frame = fadeFrames + fadeFrames / 100; frame < fadeFrames * 2; ++frame)
        ASSERT_EQ(samples[size_t(frame) * 2], 0.0f) << frame;
    // The state checks below hold only once the end of the fade has been handled, so they wait for
    // its message.
    ASSERT_TRUE(WaitForSourceMessage(MSG_AUDIOSOURCE_ENDOFFADE));
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(fSink->GetActiveSourceCount(), 0);
}

TEST_F(BassAudioSourceTest, FadeOutOnlyWhilePlaying)
{
    TToneSource& source = MakeSource(fRate * 10);
    source.FadeOut(0.01);
    source.Start();
    // Covers twice the length of the requested fade: had FadeOut been remembered until Start,
    // samples would fall below 1.
    for (const float sample : Pull(fRate / 50))
        ASSERT_EQ(sample, 1.0f);
}

TEST_F(BassAudioSourceTest, EndOfTheChannelStopsAndReportsEndOfFile)
{
    TToneSource& source = MakeSource(1000);
    source.Start();
    const std::vector<float> samples = Pull(2000);
    // Frame 999 is the last of the 1000 and frame 1000 the first silent one; times two picks the
    // left channel.
    EXPECT_EQ(samples[999 * 2], 1.0f);
    EXPECT_EQ(samples[1000 * 2], 0.0f);
    ASSERT_TRUE(WaitForSourceMessage(MSG_AUDIOSOURCE_EOF));
    EXPECT_FALSE(source.IsPlaying());
}

TEST_F(BassAudioSourceTest, MarkerSyncFiresAtItsFrame)
{
    const int markerFrame = fRate / 2;
    fItem->SetCuePosition(ptFadeOut, 0.5);
    TToneSource& source = MakeSource(fRate * 10);
    source.Start();
    // Stops one frame short of the marker, in blocks of at most 441 frames: at 48000 Hz the marker
    // is frame 24000 and this loop pulls 23999. The two frames pulled later cross it.
    for (int pulled = 0; pulled < markerFrame - 1;)
        pulled += int(Pull(qMin(441, markerFrame - 1 - pulled)).size() / 2);
    DrainSource(ptAnchor);
    EXPECT_EQ(MarkersOf(ptFadeOut), 0);
    Pull(2);
    ASSERT_TRUE(WaitForSourceMessage(MSG_AUDIOSOURCE_MARKER, QVariant(int(ptFadeOut))));
    // Unset positions have no sync: only the probes and the one marker came.
    Pull(fRate);
    DrainSource(ptHookOut);
    EXPECT_EQ(fObserver.MessagesOf(MSG_AUDIOSOURCE_MARKER).size(), 3);
}

TEST_F(BassAudioSourceTest, MovedCuePositionGetsANewSync)
{
    fItem->SetCuePosition(ptStartNext, 0.01);
    TToneSource& source = MakeSource(fRate * 10);
    fItem->SetCuePosition(ptStartNext, 0.02);
    source.Start();
    // The item's change reaches the source on its queue.
    DrainSource(ptAnchor);
    // At 48000 Hz this pulls 720 frames: past the old position at 480, short of the new one at
    // 960. A sync left behind at the old place would show up here, and the next 480 frames cross
    // the new one.
    Pull(fRate / 100 + fRate / 200);
    DrainSource(ptHookIn);
    EXPECT_EQ(MarkersOf(ptStartNext), 0);
    Pull(fRate / 100);
    ASSERT_TRUE(WaitForSourceMessage(MSG_AUDIOSOURCE_MARKER, QVariant(int(ptStartNext))));
}

// Playback starts at frame 0, not at the cue-in: it is silent up to the cue-in and then rises to
// full level at the fade-in. At 48000 Hz that means 0 until frame 480, 0.5 at frame 720 and 1 at
// frame 960.
TEST_F(BassAudioSourceTest, FadeInRisesFromTheCueInToTheFadeIn)
{
    fItem->SetCuePosition(ptCueIn, 0.01);
    fItem->SetCuePosition(ptFadeIn, 0.02);
    TToneSource& source = MakeSource(fRate * 10);
    source.Start();
    const int step = fRate / 100;
    const std::vector<float> samples = Pull(step * 3);
    EXPECT_EQ(samples[0], 0.0f);
    EXPECT_EQ(samples[size_t(step - 1) * 2], 0.0f);
    EXPECT_NEAR(samples[size_t(step + step / 2) * 2], 0.5f, 0.01f);
    EXPECT_NEAR(samples[size_t(step * 2) * 2], 1.0f, 0.01f);
    EXPECT_EQ(samples[size_t(step * 3 - 1) * 2], 1.0f);
}

TEST_F(BassAudioSourceTest, PositionIsThatOfTheChannel)
{
    TToneSource& source = MakeSource(fRate * 10);
    EXPECT_TRUE(source.IsCueable());
    source.Start();
    Pull(fRate / 10);
    EXPECT_NEAR(source.GetPosition(), 0.1, 1e-9);
}

TEST_F(BassAudioSourceTest, CueDataItemsAreReachedAtTheirPositionsAndFollowTheItem)
{
    const TRef<TTrackCueDataItem> first = MakeInstanceObject<TTrackCueDataItem>(&fInstance);
    first->SetPosition(0.01);
    const TRef<TTrackCueDataItem> second = MakeInstanceObject<TTrackCueDataItem>(&fInstance);
    second->SetPosition(0.1);
    fItem->GetCueData()->Add(first.Get());
    fItem->GetCueData()->Add(second.Get());
    TToneSource& source = MakeSource(fRate * 10);
    // A handle that belongs to none of the items must find nothing.
    EXPECT_FALSE(QueryForced<IBassCueData>(source.GetCueData())->FindItem(TBassHandle(123456)));
    source.Start();
    // Plays 0.02 s, which passes the first item at 0.01 but not the second at 0.1.
    Pull(fRate / 50);
    ASSERT_TRUE(source.Reached.WaitForCount(1));
    EXPECT_EQ(source.Reached.Items(), QList<double>{0.01});

    // Moved ahead of the playback, then the second one removed: the item's
    // change reaches the source, which resynchronises its own list.
    first->SetPosition(0.05);
    fItem->GetCueData()->Remove(second.Get());
    // The title itself does not matter; setting it makes the item report a change.
    fItem->SetTitle(QStringLiteral("changed"));
    DrainSource(ptAnchor);
    // Runs from 0.02 s to 0.22 s, past 0.05 and also past 0.1, so the missing 0.1 below shows that
    // the removed item's sync is gone.
    Pull(fRate / 5);
    DrainSource(ptHookIn);
    EXPECT_EQ(source.Reached.Items(), (QList<double>{0.01, 0.05}));
}

TEST_F(BassAudioSourceTest, LoopsFromTheLoopInAtTheEndWithoutEndOfFile)
{
    const qint64 frames = fRate / 10;
    fItem->SetCuePosition(ptLoopIn, 0.05);
    TFileSource& source = MakeFileSource(frames);
    EXPECT_NEAR(source.GetDuration(), 0.1, 1e-9);
    source.SetOptions({asoLoop});
    source.Start();
    const std::vector<float> samples = Pull(int(frames * 2));
    EXPECT_EQ(RampFrame(samples[size_t(frames - 1) * 2]), frames - 1);
    // The loop must be seamless: at 48000 Hz output frame 4799 is the file's last, and output
    // frame 4800 is already file frame 2400, the loop-in at 0.05 s.
    EXPECT_EQ(RampFrame(samples[size_t(frames) * 2]), frames / 2);
    DrainSource(ptAnchor);
    EXPECT_TRUE(fObserver.MessagesOf(MSG_AUDIOSOURCE_EOF).isEmpty());
    EXPECT_TRUE(source.IsPlaying());
}

TEST_F(BassAudioSourceTest, LoopsAtTheCueOutWithoutItsMarker)
{
    const qint64 frames = fRate / 10;
    fItem->SetCuePosition(ptCueOut, 0.08);
    TFileSource& source = MakeFileSource(frames);
    source.SetOptions({asoLoop});
    source.Start();
    const qint64 cueOut = qRound64(0.08 * fRate);
    const std::vector<float> samples = Pull(int(frames));
    EXPECT_EQ(RampFrame(samples[size_t(cueOut - 1) * 2]), cueOut - 1);
    // No loop-in is set, so the jump goes back to the file's first frame.
    EXPECT_EQ(RampFrame(samples[size_t(cueOut) * 2]), 0);
    DrainSource(ptAnchor);
    EXPECT_EQ(MarkersOf(ptCueOut), 0);

    // Without the loop the cue-out is a marker like the others.
    source.SetOptions({});
    // From 0.07 s the next pull covers 0.02 s, which crosses the cue-out at 0.08 and stays short
    // of the file's end at 0.1.
    source.SetPosition(0.07);
    Pull(int(frames / 5));
    ASSERT_TRUE(WaitForSourceMessage(MSG_AUDIOSOURCE_MARKER, QVariant(int(ptCueOut))));
}

TEST_F(BassAudioSourceTest, CueModeHoldsThePositionAndIgnoresPositionWrites)
{
    TFileSource& source = MakeFileSource(fRate / 10);
    source.SetPosition(0.05);
    EXPECT_NEAR(source.GetPosition(), 0.05, 1e-9);
    source.CueModeOn(0.02);
    EXPECT_NEAR(source.GetPosition(), 0.02, 1e-9);
    // Neither this write nor the pull after it may move the position away from the 0.02 given to
    // CueModeOn.
    source.SetPosition(0.07);
    Pull(fRate / 100);
    EXPECT_NEAR(source.GetPosition(), 0.02, 1e-9);
    source.CueModeOff();
    source.SetPosition(0.07);
    EXPECT_NEAR(source.GetPosition(), 0.07, 1e-9);
}

TEST_F(BassAudioSourceTest, ASourceThatGoesWhilePlayingGivesItsCountBack)
{
    MakeSource(fRate).Start();
    ASSERT_EQ(fSink->GetActiveSourceCount(), 1);
    // Drops the fixture's reference without a Stop or Attach(nullptr) first, so the source's own
    // destruction has to take it out of the mixer. fActive is a plain pointer to the same object
    // and is cleared with it.
    fSource = nullptr;
    fActive = nullptr;
    EXPECT_EQ(fSink->GetActiveSourceCount(), 0);
    EXPECT_EQ(Pull(64), std::vector<float>(128, 0.0f));
}

TEST_F(BassAudioSourceTest, LevelsArePeaksWhilePlayingAndSilenceOtherwise)
{
    TToneSource& source = MakeSource(fRate * 10);
    // The channel list has its two entries even before playback; only the peaks are zero.
    ASSERT_EQ(source.GetLevels().ChannelLevels.size(), 2);
    EXPECT_EQ(source.GetLevels().ChannelLevels[0].Peak, 0.0f);
    source.SetVolume(-6.0);
    source.Start();
    Pull(fRate / 50);
    // Measured after the volume.
    EXPECT_NEAR(source.GetLevels().ChannelLevels[1].Peak, 0.501187f, 1e-6);
    // Stopping must bring the peak to zero at once, with no further pull.
    source.Stop();
    EXPECT_EQ(source.GetLevels().ChannelLevels[1].Peak, 0.0f);
}

TEST_F(BassAudioSourceTest, AGrowingFileMarksTheSourceAndStretchesTheItem)
{
    fInstance.SetOptions({goHandleGrowingFiles});
    TFileSource& source = MakeFileSource(fRate / 10);
    EXPECT_FALSE(source.IsGrowing());
    QFile file(fFolder.filePath(QStringLiteral("ramp.wav")));
    ASSERT_TRUE(file.open(QIODevice::Append));
    // Appended behind the finished WAV data. The duration expected below is still the 0.1 s of the
    // ramp, without these bytes.
    file.write(QByteArray(4096, '\0'));
    file.close();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The item's duration is changed from elsewhere while this thread polls it. It starts at 0, so
    // any other value means the growth was noticed; after ten seconds the loop gives up and the
    // checks below fail.
    while (fItem->GetDuration() == 0.0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_TRUE(source.IsGrowing());
    EXPECT_NEAR(fItem->GetDuration(), 0.1, 1e-9);
}
