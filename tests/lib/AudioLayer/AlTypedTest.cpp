/*
 * Checks that timed commands of the typed audio calls land on an exact frame, by pulling rendered
 * audio and looking at single samples. A test sets up a mixer and a source, gives commands with
 * frame numbers, then pulls; an index into the pulled data is a mixer frame counted from where the
 * previous pull ended. A constant source shows volume changes directly, while a counting source
 * shows which of its own frames is heard. Commands must come before the pull that covers their
 * frame, except where lateness is what is tested.
 */
#include "AudioLayerTestSupport.h"

#include "AudioLayer/AlTyped.h"

namespace {

// Frame k of the source is (k + 1) / 10000, so a start shows where it is.
struct TCountingSource {
    static uint32_t Proc(TAlHandle, float* oBuffer, uint32_t iFrames, void* iUser)
    {
        auto* self = static_cast<TCountingSource*>(iUser);
        // The count goes on across calls, so cutting the render into blocks of another size leaves
        // the values unchanged. It rises before use: the first frame is 0.0001, which can be told
        // from silence.
        for (uint32_t f = 0; f < iFrames; ++f)
            oBuffer[f] = 0.0001f * float(++self->Frames);
        return iFrames;
    }
    int64_t Frames = 0;
};

class TAlTypedTest : public TAudioLayerBlockTest {
protected:
    void SetUp() override
    {
        TAudioLayerBlockTest::SetUp();
        fMixer = TAlMixerId(AlMixerCreate(cRate, 1, kAlMixerNonStop));
        fStream = TAlChannelId(AlStreamCreate(cRate, 1, 0, TConstantSource::Proc, &fSource));
        // A fatal failure in SetUp keeps googletest from running the test body, so the tests can
        // use both ids without checking them.
        ASSERT_TRUE(fMixer);
        ASSERT_TRUE(fStream);
    }

    // Constant 1.0, so a pulled sample equals the volume in force on that frame.
    TConstantSource fSource{{1.0f}};
    TAlMixerId fMixer;
    TAlChannelId fStream;
};

TEST_P(TAlTypedTest, FadeStartsOnTheCommandedFrame)
{
    ASSERT_TRUE(AlMixerAddChannel(fMixer.Handle(), fStream.Handle(), 0));
    TSyncRecorder syncs;
    ASSERT_NE(AlChannelSetSync(fStream.Handle(), alsSlide, 0, TSyncRecorder::Proc, &syncs), 0u);
    // The volume jumps to 0.5 on frame 3000 and falls to 0 over 1000 frames. Frame 3500 is half
    // way, at 0.25; frame 3999 has one step of 0.0005 left; frame 4000 is the first at the target.
    ASSERT_TRUE(AlChannelFadeAt(fStream, alaVolume, 0.5f, 0.0f, 1000, 3000));
    const std::vector<float> out = Pull(fMixer.Handle(), 1, 5000);
    ASSERT_EQ(out.size(), 5000u);
    EXPECT_EQ(out[2999], 1.0f);
    EXPECT_EQ(out[3000], 0.5f);
    EXPECT_NEAR(out[3500], 0.25f, 1e-6f);
    EXPECT_NEAR(out[3999], 0.0005f, 1e-6f);
    EXPECT_EQ(out[4000], 0.0f);
    EXPECT_EQ(syncs.Snapshot().size(), 1u);
}

TEST_P(TAlTypedTest, CommandsRunInOrderEachOnItsFrame)
{
    ASSERT_TRUE(AlMixerAddChannel(fMixer.Handle(), fStream.Handle(), 0));
    ASSERT_TRUE(AlChannelSetAt(fStream, alaVolume, 0.5f, 1000));
    // A slide takes its start value from the volume in force on its frame, here the 0.5 set at
    // 1000. Half of its 100 frames later, on frame 1550, that gives 0.25.
    ASSERT_TRUE(AlChannelSlideAt(fStream, alaVolume, 0.0f, 100, 1500));
    ASSERT_TRUE(AlChannelSetAt(fStream, alaVolume, 0.75f, 2000));
    const std::vector<float> out = Pull(fMixer.Handle(), 1, 2500);
    EXPECT_EQ(out[999], 1.0f);
    EXPECT_EQ(out[1000], 0.5f);
    EXPECT_EQ(out[1499], 0.5f);
    EXPECT_NEAR(out[1550], 0.25f, 1e-6f);
    EXPECT_EQ(out[1600], 0.0f);
    EXPECT_EQ(out[1999], 0.0f);
    EXPECT_EQ(out[2000], 0.75f);
    float volume = 0.0f;
    // The attribute read back must agree with what the last command made audible.
    ASSERT_TRUE(AlChannelGetAttribute(fStream.Handle(), alaVolume, volume));
    EXPECT_EQ(volume, 0.75f);
}

TEST_P(TAlTypedTest, LateFadeIsAsFarAlongAsOnTime)
{
    ASSERT_TRUE(AlMixerAddChannel(fMixer.Handle(), fStream.Handle(), 0));
    Pull(fMixer.Handle(), 1, 2000);
    const TAlValueResult<TAlFrame> frame = AlChannelFrame(fStream);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame.Value, 2000);
    // The fade should have begun on frame 1000 and the render stands at 2000, so 1000 of its 2000
    // frames are gone and the first sample is 0.5. Starting the ramp afresh here would give 1.0
    // and end 1000 frames late.
    ASSERT_TRUE(AlChannelFadeAt(fStream, alaVolume, 1.0f, 0.0f, 2000, 1000));
    const std::vector<float> out = Pull(fMixer.Handle(), 1, 1500);
    EXPECT_NEAR(out[0], 0.5f, 1e-6f);
    EXPECT_EQ(out[1000], 0.0f); // ends on frame 3000, as commanded
}

TEST_P(TAlTypedTest, SourceStartsOnTheCommandedMixerFrame)
{
    TCountingSource counting;
    const TAlChannelId next(AlStreamCreate(cRate, 1, 0, TCountingSource::Proc, &counting));
    TSyncRecorder syncs;
    ASSERT_NE(AlChannelSetSync(next.Handle(), alsStart, 0, TSyncRecorder::Proc, &syncs), 0u);
    ASSERT_TRUE(AlMixerStartAt(fMixer, next, 0, 5000));
    // The source belongs to the mixer from the call on, not from its start frame.
    EXPECT_EQ(AlMixerGetMixer(next.Handle()), fMixer.Handle());
    const std::vector<float> out = Pull(fMixer.Handle(), 1, 6000);
    EXPECT_EQ(out[4999], 0.0f);
    EXPECT_EQ(out[5000], 0.0001f);
    // Frame 5999 is the thousandth heard from the source: 1000 * 0.0001 = 0.1. Its own position
    // therefore reads 1000, as waiting does not use up source frames.
    EXPECT_FLOAT_EQ(out[5999], 0.1f);
    EXPECT_EQ(AlChannelFrame(next).Value, 1000);
    const auto calls = syncs.Snapshot();
    ASSERT_EQ(calls.size(), 1u);
    // The sync carries the mixer position in bytes: one channel of 4-byte floats makes 4 bytes a
    // frame.
    EXPECT_EQ(calls[0].Data, 5000 * 4);
}

TEST_P(TAlTypedTest, WaitingSourceKeepsAnEndingMixerGoing)
{
    const TAlMixerId mixer(AlMixerCreate(cRate, 1, kAlMixerEnd));
    // Nothing sounds for the first 3000 frames, yet the pull must return all 4000: a planned start
    // counts as something still to play.
    ASSERT_TRUE(AlMixerStartAt(mixer, fStream, 0, 3000));
    const std::vector<float> out = Pull(mixer.Handle(), 1, 4000);
    ASSERT_EQ(out.size(), 4000u);
    EXPECT_EQ(out[2999], 0.0f);
    EXPECT_EQ(out[3000], 1.0f);
}

TEST_P(TAlTypedTest, PausedSourceStartsOnItsPlannedFrameAndThePlanMoves)
{
    TCountingSource counting;
    const TAlChannelId next(AlStreamCreate(cRate, 1, 0, TCountingSource::Proc, &counting));
    ASSERT_TRUE(AlMixerAddChannel(fMixer.Handle(), next.Handle(), kAlMixerChanPause));
    TSyncRecorder syncs;
    ASSERT_NE(AlChannelSetSync(next.Handle(), alsStart, 0, TSyncRecorder::Proc, &syncs), 0u);
    // A source that has not started has no fixed relation to the mixer's frames, so there is no
    // clock to give.
    EXPECT_EQ(AlMixerChannelClock(next).Error, aleNotPlaying);
    ASSERT_TRUE(AlMixerChannelStartAt(next, 9000));
    Pull(fMixer.Handle(), 1, 1000);
    // Planned again, earlier, after the render went on.
    ASSERT_TRUE(AlMixerChannelStartAt(next, 4321));
    const std::vector<float> out = Pull(fMixer.Handle(), 1, 5000);
    // The first pull took 1000 frames, so mixer frame 4321 is at index 4321 - 1000 = 3321.
    EXPECT_EQ(out[3320], 0.0f);
    EXPECT_EQ(out[3321], 0.0001f);
    const auto calls = syncs.Snapshot();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Data, 4321 * 4);
    // Once the source runs, its start can be neither moved nor held.
    EXPECT_EQ(AlMixerChannelStartAt(next, 7000).Error, aleAlready);
    EXPECT_EQ(AlMixerChannelHold(next).Error, aleAlready);
    const TAlValueResult<TAlMixerClock> clock = AlMixerChannelClock(next);
    ASSERT_TRUE(clock);
    EXPECT_EQ(clock.Value.Mixer, fMixer);
    // The difference is the start frame and stays the same while both run on: here 6000 - 1679 =
    // 4321.
    EXPECT_EQ(clock.Value.MixerFrame - clock.Value.SourceFrame, 4321);
}

TEST_P(TAlTypedTest, HeldStartStaysSilentUntilPlannedAgain)
{
    ASSERT_TRUE(AlMixerAddChannel(fMixer.Handle(), fStream.Handle(), kAlMixerChanPause));
    ASSERT_TRUE(AlMixerChannelStartAt(fStream, 2000));
    ASSERT_TRUE(AlMixerChannelHold(fStream));
    std::vector<float> out = Pull(fMixer.Handle(), 1, 3000);
    EXPECT_EQ(*std::max_element(out.begin(), out.end()), 0.0f);
    // Held, the source is not read at all; rendering it silently would have moved its position.
    EXPECT_EQ(AlChannelFrame(fStream).Value, 0);
    // Paused meanwhile (a player stopping it), then a frame passed: it
    // starts at the next block.
    ASSERT_NE(AlMixerChannelFlags(fStream.Handle(), kAlMixerChanPause, kAlMixerChanPause), UINT32_MAX);
    ASSERT_TRUE(AlMixerChannelStartAt(fStream, 0));
    out = Pull(fMixer.Handle(), 1, 100);
    EXPECT_EQ(out[0], 1.0f);
}

TEST_P(TAlTypedTest, StartNowKeepsAStartDueInTheBlockBeingRenderedAndBringsOthersForward)
{
    TCountingSource dueCounting;
    TCountingSource laterCounting;
    const TAlChannelId due(AlStreamCreate(cRate, 1, 0, TCountingSource::Proc, &dueCounting));
    const TAlChannelId later(AlStreamCreate(cRate, 1, 0, TCountingSource::Proc, &laterCounting));
    const TAlMixerId dueMixer(AlMixerCreate(cRate, 1, kAlMixerNonStop));
    const TAlMixerId laterMixer(AlMixerCreate(cRate, 1, kAlMixerNonStop));
    ASSERT_TRUE(AlMixerAddChannel(dueMixer.Handle(), due.Handle(), kAlMixerChanPause));
    ASSERT_TRUE(AlMixerAddChannel(laterMixer.Handle(), later.Handle(), kAlMixerChanPause));
    ASSERT_TRUE(AlMixerChannelStartAt(due, 1500));
    ASSERT_TRUE(AlMixerChannelStartAt(later, 9000));
    Pull(dueMixer.Handle(), 1, 1000);
    Pull(laterMixer.Handle(), 1, 1000);
    // Frame 1500 may be in the block being rendered from 1000 on: it stays.
    ASSERT_TRUE(AlMixerChannelStartNow(due));
    // Frame 9000 is far ahead: the start comes at the next block.
    ASSERT_TRUE(AlMixerChannelStartNow(later));
    std::vector<float> out = Pull(dueMixer.Handle(), 1, 1000);
    // Mixer frame 1500 is at index 500 after the first 1000 frames. The value 0.0001 there shows
    // that the source begins with its first frame.
    EXPECT_EQ(out[499], 0.0f);
    EXPECT_EQ(out[500], 0.0001f);
    out = Pull(laterMixer.Handle(), 1, 1000);
    EXPECT_EQ(out[0], 0.0001f);
    EXPECT_EQ(AlMixerChannelStartNow(due).Error, aleAlready);
    // Held, it starts at the next block too.
    ASSERT_TRUE(AlMixerAddChannel(fMixer.Handle(), fStream.Handle(), kAlMixerChanPause));
    ASSERT_TRUE(AlMixerChannelStartAt(fStream, 1200));
    ASSERT_TRUE(AlMixerChannelHold(fStream));
    ASSERT_TRUE(AlMixerChannelStartNow(fStream));
    EXPECT_EQ(Pull(fMixer.Handle(), 1, 10)[0], 1.0f);
}

TEST_P(TAlTypedTest, SourceEndsOnItsEndFrame)
{
    TCountingSource counting;
    const TAlChannelId source(AlStreamCreate(cRate, 1, 0, TCountingSource::Proc, &counting));
    TSyncRecorder ends;
    ASSERT_NE(AlChannelSetSync(source.Handle(), alsEnd, 0, TSyncRecorder::Proc, &ends), 0u);
    ASSERT_TRUE(AlMixerAddChannel(fMixer.Handle(), source.Handle(), 0));
    // The end counts frames of the source and is exclusive: frame 2499, worth 2500 * 0.0001 =
    // 0.25, is the last one heard.
    ASSERT_TRUE(AlMixerChannelSetEnd(source, 2500));
    const std::vector<float> out = Pull(fMixer.Handle(), 1, 4000);
    EXPECT_FLOAT_EQ(out[2499], 0.25f);
    EXPECT_EQ(out[2500], 0.0f);
    EXPECT_EQ(*std::max_element(out.begin() + 2500, out.end()), 0.0f);
    EXPECT_EQ(AlChannelFrame(source).Value, 2500);
    // The sync callback is delivered apart from the pull, so the count is read after a flush.
    ASSERT_TRUE(AlSyncFlush(10000));
    EXPECT_EQ(ends.Snapshot().size(), 1u);
    // Taken away, it plays on.
    ASSERT_TRUE(AlMixerChannelSetEnd(source, -1));
    // The mixer is at frame 4000 by now, but the source goes on with its frame 2500, worth 0.2501:
    // nothing was read and dropped past the end.
    EXPECT_FLOAT_EQ(Pull(fMixer.Handle(), 1, 10)[0], 0.2501f);
    // This stream was never added to a mixer, so it has no place to keep an end.
    EXPECT_EQ(AlMixerChannelSetEnd(fStream, 10).Error, aleNotAvailable);
}

TEST_P(TAlTypedTest, BadCommandsAreRefused)
{
    EXPECT_EQ(AlChannelSetAt(fStream, alaVolume, 0.5f, -2).Error, alePosition);
    EXPECT_EQ(AlChannelSetAt(fStream, alaPan, 2.0f, 0).Error, aleIllegalParam);
    EXPECT_EQ(AlChannelSlideAt(fStream, alaVolume, 0.5f, -1, 0).Error, aleIllegalParam);
    EXPECT_EQ(AlChannelSetAt(TAlChannelId(), alaVolume, 0.5f, 0).Error, aleHandle);
    EXPECT_EQ(AlMixerOf(fStream.Handle()).Error, aleIllegalType);
    const TAlValueResult<TAlMixerId> mixer = AlMixerOf(fMixer.Handle());
    ASSERT_TRUE(mixer);
    EXPECT_EQ(mixer.Value, fMixer);
    // The mixer's own handle is passed as the source, which would make the mixer feed itself.
    EXPECT_EQ(AlMixerStartAt(fMixer, TAlChannelId(fMixer.Handle()), 0, 0).Error, aleIllegalParam);

    // Commands still to come fill the ring; then the layer says so.
    int queued = 0;
    // Nothing is pulled in this test, so no command falls due and frees a place; the loop ends at
    // the first refusal, after 64.
    while (AlChannelSetAt(fStream, alaVolume, 0.5f, 100000 + queued))
        ++queued;
    EXPECT_EQ(queued, 64);
    // A full ring also refuses a change meant for at once, and the untyped call below, which
    // reports it through the last error instead of its result.
    EXPECT_EQ(AlChannelSetAt(fStream, alaVolume, 0.5f, kAlAtOnce).Error, aleBusy);
    EXPECT_FALSE(AlChannelSetAttribute(fStream.Handle(), alaVolume, 0.5f));
    EXPECT_EQ(AlGetLastError(), aleBusy);
}

// Each test runs once for each block size with the same expected frames, so a command has to take
// effect inside a block and not just at its edge.
INSTANTIATE_TEST_SUITE_P(BlockSizes, TAlTypedTest, KV_AUDIO_BLOCK_SIZES);

} // namespace
