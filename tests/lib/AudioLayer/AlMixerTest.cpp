/*
 * Checks the audio layer's mixers, splitters, slides, envelopes, DSPs and taps by rendering known
 * signals and comparing chosen frames. The usual path is a source callback feeding a stream, the
 * stream plugged into a mixer, attributes set on the stream, and Pull rendering the top of the
 * graph. Tests on TAlMixerTest run once per block size, so their expected values may not depend on
 * where a block begins. The last test instead renders two mixers on their own threads while one
 * stream moves between them. Callbacks receive raw pointers to sources on the test's stack, so a
 * source must outlive the rendering of its stream.
 */
#include "AudioLayerTestSupport.h"

#include <algorithm>
#include <cmath>

namespace {

// The two weights add up to 1, and each row of the 5.1 matrix below uses both twice, so a row sums
// to 2 and the matrix case is not normalised the way the downmix case is.
constexpr float c1 = 0.41421356f; // sqrt(2) - 1
constexpr float c2 = 0.58578646f; // 2 - sqrt(2)

class TAlMixerTest : public TAudioLayerBlockTest {
protected:
    // The channel count of the stream is the number of values in the source. The stream keeps the
    // address of iSource as its user pointer, so a temporary must not be passed. The check is an
    // EXPECT because a fatal gtest assertion cannot be used in a function that returns a value.
    TAlHandle Constant(TConstantSource& iSource)
    {
        const TAlHandle stream = AlStreamCreate(cRate, static_cast<uint32_t>(iSource.Values.size()), 0, TConstantSource::Proc, &iSource);
        EXPECT_NE(stream, 0u);
        return stream;
    }
};

TEST_P(TAlMixerTest, MatricesMapSourceChannelsExactly)
{
    struct TCase {
        const char* Name;
        std::vector<float> Input;
        uint32_t Outputs;
        // One row per output and one column per source channel, so the weight of input i in output
        // o sits at o * inputs + i. In the four-channel case the ones at indexes 4 and 7 send
        // input 0 to output 2 and input 1 to output 3.
        std::vector<float> Matrix; // empty: the standard mapping
        std::vector<float> Expected;
    };
    // All six values differ, so a swapped or dropped channel changes the sums.
    const std::vector<float> surround{0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
    // The standard downmix weights 1, 0.7071 and 0.7071 are divided by their sum 2.41421356, so
    // full-scale input cannot exceed full scale. Left is (0.1 + 0.2121 + 0.3536) / 2.4142, about
    // 0.2757. The fourth channel, 0.4, adds nothing there, while the explicit matrix does include
    // it.
    const std::vector<TCase> cases{
        {"stereo to mono at 0.5/0.5", {0.2f, 0.6f}, 1, {0.5f, 0.5f}, {0.4f}},
        {"stereo to mono standard", {0.2f, 0.6f}, 1, {}, {0.4f}},
        {"5.1 to stereo matrix",
         surround,
         2,
         {c2, 0, c1, c2, c1, 0, 0, c2, c1, c2, 0, c1},
         {c2 * 0.1f + c1 * 0.3f + c2 * 0.4f + c1 * 0.5f, c2 * 0.2f + c1 * 0.3f + c2 * 0.4f + c1 * 0.6f}},
        {"5.1 to stereo downmix",
         surround,
         2,
         {},
         {(0.1f + 0.70710678f * 0.3f + 0.70710678f * 0.5f) / 2.41421356f,
          (0.2f + 0.70710678f * 0.3f + 0.70710678f * 0.6f) / 2.41421356f}},
        {"mono to stereo", {0.3f}, 2, {}, {0.3f, 0.3f}},
        {"stereo into region 1 of four channels", {0.2f, 0.6f}, 4, {0, 0, 0, 0, 1, 0, 0, 1}, {0, 0, 0.2f, 0.6f}},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        TConstantSource source{test.Input};
        const TAlHandle mixer = AlMixerCreate(cRate, test.Outputs, kAlMixerNonStop);
        const TAlHandle stream = Constant(source);
        const uint32_t flags = test.Matrix.empty() ? kAlMixerChanDownmix : kAlMixerChanMatrix;
        ASSERT_TRUE(AlMixerAddChannel(mixer, stream, flags));
        // The matrix belongs to the stream's entry in the mixer, so it is set after the stream has
        // been added.
        if (!test.Matrix.empty()) {
            ASSERT_TRUE(AlMixerSetMatrix(stream, test.Matrix.data()));
        }
        const std::vector<float> out = Pull(mixer, test.Outputs, 2000);
        ASSERT_EQ(out.size(), 2000u * test.Outputs);
        // The first frame shows that the mapping holds from the start without a ramp, the last
        // that it stays put over all blocks.
        for (size_t f : {size_t(0), size_t(1999)})
            for (uint32_t o = 0; o < test.Outputs; ++o)
                EXPECT_NEAR(out[f * test.Outputs + o], test.Expected[o], 1e-6f) << "frame " << f << " output " << o;
        AlStreamFree(mixer);
        AlStreamFree(stream);
    }
}

// 256 stereo regions side by side: a source placed in the last region,
// carried through a chain of wide mixers, arrives there and nowhere else.
TEST_P(TAlMixerTest, WideMixersCarryEveryRegionOfTwoHundredFiftySix)
{
    // 256 regions of 2 channels, which makes the matrix for a stereo source 512 rows of 2 weights.
    constexpr uint32_t cWide = 512;
    TConstantSource source{{0.2f, 0.6f}};
    const TAlHandle stream = Constant(source);
    const TAlHandle first = AlMixerCreate(cRate, cWide, kAlMixerNonStop);
    const TAlHandle second = AlMixerCreate(cRate, cWide, kAlMixerNonStop);
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    // One channel more than 256 regions of 8 channels.
    EXPECT_EQ(AlMixerCreate(cRate, 8 * 256 + 1, kAlMixerNonStop), 0u);
    EXPECT_EQ(AlGetLastError(), aleFormat);

    std::vector<float> lastRegion(size_t(cWide) * 2, 0.0f);
    // Row 510 takes input 0 (index 1020) and row 511 takes input 1 (index 1023). All other weights
    // stay zero.
    lastRegion[size_t(cWide - 2) * 2 + 0] = 1.0f;
    lastRegion[size_t(cWide - 1) * 2 + 1] = 1.0f;
    ASSERT_TRUE(AlMixerAddChannel(first, stream, kAlMixerChanMatrix));
    ASSERT_TRUE(AlMixerSetMatrix(stream, lastRegion.data()));
    // The second mixer is fed through a splitter on the first one, so volume and matrix queries
    // for that link go to the handle pull and not to first.
    const TAlHandle pull = AlSplitCreate(first, 0, nullptr);
    ASSERT_NE(pull, 0u);
    ASSERT_TRUE(AlMixerAddChannel(second, pull, 0));
    ASSERT_TRUE(AlChannelSetAttribute(pull, alaVolume, 0.5f));
    // The wide entry without a matrix of its own reports the identity.
    std::vector<float> identity(size_t(cWide) * cWide, -1.0f);
    ASSERT_TRUE(AlMixerGetMatrix(pull, identity.data()));
    EXPECT_EQ(identity[0], 1.0f);
    EXPECT_EQ(identity[1], 0.0f);
    EXPECT_EQ(identity[size_t(cWide) * cWide - 1], 1.0f);

    const std::vector<float> out = Pull(second, cWide, 3000);
    for (const size_t f : {size_t(0), size_t(2999)}) {
        const float* frame = out.data() + f * cWide;
        // The volume of 0.5 on the splitter turns 0.2 and 0.6 into 0.1 and 0.3.
        EXPECT_FLOAT_EQ(frame[cWide - 2], 0.1f) << "frame " << f;
        EXPECT_FLOAT_EQ(frame[cWide - 1], 0.3f) << "frame " << f;
        // Counting exact zeros catches a leak into any of the other 510 channels, however small.
        EXPECT_EQ(std::count(frame, frame + cWide, 0.0f), cWide - 2) << "frame " << f;
    }
    AlStreamFree(second);
    AlStreamFree(first);
    AlStreamFree(stream);
}

// A wide source keeps a shorter history than alcSplitBuffer would give it.
TEST_P(TAlMixerTest, SplitHistoryOfAWideSourceIsCappedInBytes)
{
    std::vector<float> values(512, 0.25f);
    TConstantSource source{values};
    const TAlHandle stream = Constant(source);
    const TAlHandle ahead = AlSplitCreate(stream, 0, nullptr);
    const TAlHandle behind = AlSplitCreate(stream, 0, nullptr);
    ASSERT_NE(ahead, 0u);
    ASSERT_NE(behind, 0u);
    // The splitter behind keeps what the history still holds of it.
    const size_t frames = kAlMaxSplitHistoryBytes / (512 * sizeof(float)) + 2000;
    const std::vector<float> out = Pull(ahead, 512, frames);
    EXPECT_EQ(out.back(), 0.25f);
    EXPECT_EQ(AlSplitGetAvailable(stream), int64_t(kAlMaxSplitHistoryBytes));
    AlStreamFree(stream);
}

TEST_P(TAlMixerTest, VolumeSlideIsLinearAndEndsWithOneSync)
{
    // With a source of constant 1.0 the output is the gain itself, so each sample can be read as
    // the volume at that frame.
    TConstantSource source{{1.0f}};
    const TAlHandle mixer = AlMixerCreate(cRate, 1, kAlMixerNonStop);
    const TAlHandle stream = Constant(source);
    ASSERT_TRUE(AlMixerAddChannel(mixer, stream, 0));
    TSyncRecorder syncs;
    ASSERT_NE(AlChannelSetSync(stream, alsSlide, 0, TSyncRecorder::Proc, &syncs), 0u);
    ASSERT_TRUE(AlChannelSlideAttribute(stream, alaVolume, 0.0f, 100)); // 4800 frames
    EXPECT_TRUE(AlChannelIsSliding(stream, alaVolume));

    const std::vector<float> out = Pull(mixer, 1, 6000);
    ASSERT_EQ(out.size(), 6000u);
    // The gain at frame f is 1 - f / 4800: 0.75 at frame 1200, 0.5 at 2400 and still just above
    // zero at 4799. Frame 4800 is the first at the target, and is compared exactly so that no
    // rounding residue stays audible.
    for (size_t f : {size_t(0), size_t(1), size_t(1200), size_t(2400), size_t(4799)})
        EXPECT_NEAR(out[f], 1.0f - float(f) / 4800.0f, 1e-5f) << f;
    EXPECT_EQ(out[4800], 0.0f);
    EXPECT_EQ(out[5999], 0.0f);

    const auto calls = syncs.Snapshot();
    // Rendering goes on for 1200 frames past the end of the slide, so a sync that fired again in
    // later blocks would show up here.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Channel, stream);
    EXPECT_EQ(calls[0].Data, alaVolume);
    EXPECT_FALSE(AlChannelIsSliding(stream, alaVolume));
    // Starts at 1.0 so that the 0.0 read back has to come from the call.
    float volume = 1.0f;
    ASSERT_TRUE(AlChannelGetAttribute(stream, alaVolume, volume));
    EXPECT_EQ(volume, 0.0f);
}

TEST_P(TAlMixerTest, SetThenSlideBeforeTheNextBlockSlidesFromTheSetValue)
{
    TConstantSource source{{1.0f}};
    const TAlHandle mixer = AlMixerCreate(cRate, 1, kAlMixerNonStop);
    const TAlHandle stream = Constant(source);
    ASSERT_TRUE(AlMixerAddChannel(mixer, stream, 0));
    // Renders at full volume first. If the slide started from this last rendered gain instead of
    // the value set just before it, it would run from 1 to 1 and frame 0 would be 1.0 instead of
    // silent.
    Pull(mixer, 1, 100);
    // A fade-in: silent at once, then up over 100 ms (4800 frames).
    ASSERT_TRUE(AlChannelSetAttribute(stream, alaVolume, 0.0f));
    ASSERT_TRUE(AlChannelSlideAttribute(stream, alaVolume, 1.0f, 100));
    const std::vector<float> out = Pull(mixer, 1, 6000);
    for (size_t f : {size_t(0), size_t(1200), size_t(2400), size_t(4799)})
        EXPECT_NEAR(out[f], float(f) / 4800.0f, 1e-5f) << f;
    EXPECT_EQ(out[4800], 1.0f);
}

TEST_P(TAlMixerTest, AttributesOfAChannelNobodyPullsKeepTheLatestValue)
{
    TConstantSource source{{1.0f}};
    const TAlHandle stream = Constant(source);
    // No block is rendered in this loop, so nothing consumes the changes. Each call must still
    // succeed, which rules out pending changes piling up to a limit within 1000 steps.
    for (int step = 1; step <= 1000; ++step)
        ASSERT_TRUE(AlChannelSetAttribute(stream, alaVolume, float(step) / 1000.0f)) << step;
    ASSERT_TRUE(AlChannelSetAttribute(stream, alaVolume, 0.25f));
    float volume = 0.0f;
    ASSERT_TRUE(AlChannelGetAttribute(stream, alaVolume, volume));
    EXPECT_EQ(volume, 0.25f);
    const TAlHandle mixer = AlMixerCreate(cRate, 1, kAlMixerNonStop);
    ASSERT_TRUE(AlMixerAddChannel(mixer, stream, 0));
    // The pending value applies from the very first frame, without a ramp from the default volume.
    EXPECT_EQ(Pull(mixer, 1, 10)[0], 0.25f);
}

TEST_P(TAlMixerTest, AttributesSetWhileAnotherThreadRendersAllTakeEffect)
{
    TConstantSource source{{1.0f}};
    const TAlHandle mixer = AlMixerCreate(cRate, 1, kAlMixerNonStop);
    const TAlHandle stream = Constant(source);
    ASSERT_TRUE(AlMixerAddChannel(mixer, stream, 0));
    std::atomic<bool> stop{false};
    std::thread renderer([&] {
        // The renderer pulls one block of the tested size at a time, so changes from the main
        // thread land both between and during renders.
        while (!stop)
            Pull(mixer, 1, GetParam());
    });
    int refused = 0;
    for (int step = 1; step <= 5000; ++step)
        refused += AlChannelSetAttribute(stream, alaVolume, float(step % 100) / 100.0f) ? 0 : 1;
    // The loop ends on 0.0, since 5000 % 100 is 0, so a final 0.5 can only come from this call.
    ASSERT_TRUE(AlChannelSetAttribute(stream, alaVolume, 0.5f));
    stop = true;
    // The join comes before the last Pull, so the mixer is not pulled from two threads at once and
    // the final value is read with nothing else changing.
    renderer.join();
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(Pull(mixer, 1, 10)[9], 0.5f);
}

TEST_P(TAlMixerTest, ZeroLengthSlideStillEndsWithSync)
{
    TConstantSource source{{1.0f}};
    const TAlHandle mixer = AlMixerCreate(cRate, 1, kAlMixerNonStop);
    const TAlHandle stream = Constant(source);
    ASSERT_TRUE(AlMixerAddChannel(mixer, stream, 0));
    TSyncRecorder syncs;
    AlChannelSetSync(stream, alsSlide | kAlSyncOnetime, 0, TSyncRecorder::Proc, &syncs);
    // A length of 0 makes the new volume count from frame 0, and the slide sync must fire all the
    // same, so code waiting on the sync does not hang on an instant slide.
    ASSERT_TRUE(AlChannelSlideAttribute(stream, alaVolume, 0.25f, 0));
    const std::vector<float> out = Pull(mixer, 1, 10);
    EXPECT_NEAR(out[0], 0.25f, 1e-6f);
    EXPECT_EQ(syncs.Snapshot().size(), 1u);
}

TEST_P(TAlMixerTest, PanGainAndEnvelopeCombine)
{
    TConstantSource source{{0.5f, 0.5f}};
    const TAlHandle mixer = AlMixerCreate(cRate, 2, kAlMixerNonStop);
    const TAlHandle stream = Constant(source);
    ASSERT_TRUE(AlMixerAddChannel(mixer, stream, 0));
    ASSERT_TRUE(AlChannelSetAttribute(stream, alaPan, 0.5f));
    ASSERT_TRUE(AlChannelSetAttribute(stream, alaGain, 2.0f));
    // Silent to frame 100, rising to full at frame 300 (positions in bytes).
    const TAlEnvelopeNode nodes[] = {{0, 0.0f}, {100 * 8, 0.0f}, {300 * 8, 1.0f}};
    // At frame 200 the envelope is halfway up its ramp, (200 - 100) / (300 - 100) = 0.5. The right
    // channel is then 0.5 * 2 * 0.5 = 0.5 and the left, halved by the pan, 0.25. At frame 350 the
    // envelope holds its last gain and the right channel is 0.5 * 2 = 1.
    ASSERT_NE(AlChannelSetEnvelope(stream, nodes, 3, true), 0u);
    const std::vector<float> out = Pull(mixer, 2, 400);
    EXPECT_EQ(out[2 * 50], 0.0f);
    EXPECT_NEAR(out[2 * 200], 0.5f * 0.5f * 2.0f * 0.5f, 1e-6f); // left: pan halves it
    EXPECT_NEAR(out[2 * 200 + 1], 0.5f * 2.0f * 0.5f, 1e-6f);
    EXPECT_NEAR(out[2 * 350 + 1], 1.0f, 1e-6f);
}

TEST_P(TAlMixerTest, DCThroughAnEnvelopeRendersItsCurveOnEveryFrame)
{
    // Flat stretches (before the first node, between equal nodes, after the
    // last) longer than a block and ramps up and down, one of them a frame
    // long; two envelopes multiply. A frame's gain does not depend on where
    // a block begins.
    struct TCase {
        const char* Name;
        std::vector<std::vector<std::pair<int64_t, float>>> Envelopes; // frames, gain
    };
    const std::vector<TCase> cases{
        {"flat, ramp up, flat, ramp down, flat",
         {{{5000, 1.0f}, {5700, 0.25f}, {9000, 0.25f}, {9001, 0.75f}, {14000, 0.75f}, {16500, 0.0f}}}},
        {"starts on a ramp and ends held",
         {{{0, 0.0f}, {3000, 1.0f}, {3000, 0.5f}}}},
        {"two envelopes",
         {{{2000, 1.0f}, {6000, 0.5f}}, {{0, 0.5f}, {4100, 0.5f}, {4200, 1.0f}}}},
    };
    constexpr size_t cFrames = 20000;
    // Reference curve: finds the first node after iFrame and interpolates from the node before it,
    // holding the outer gains beyond both ends. At frame 5350 of the first case this gives 1 -
    // 0.75 * 350 / 700 = 0.625. Nodes at the same position form a step on which the later one
    // wins, as frame 3000 of the second case gives 0.5. The division is never by zero, because
    // node a lies at or before iFrame and node b after it.
    const auto gainAt = [](const std::vector<std::pair<int64_t, float>>& iNodes, int64_t iFrame) {
        size_t node = 0;
        while (node < iNodes.size() && iNodes[node].first <= iFrame)
            ++node;
        if (node == 0)
            return iNodes.front().second;
        if (node == iNodes.size())
            return iNodes.back().second;
        const auto& a = iNodes[node - 1];
        const auto& b = iNodes[node];
        return a.second + (b.second - a.second) * (float(iFrame - a.first) / float(b.first - a.first));
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        TConstantSource source{{1.0f}};
        const TAlHandle mixer = AlMixerCreate(cRate, 1, kAlMixerNonStop);
        const TAlHandle stream = Constant(source);
        ASSERT_TRUE(AlMixerAddChannel(mixer, stream, 0));
        for (const auto& envelope : test.Envelopes) {
            std::vector<TAlEnvelopeNode> nodes;
            for (const auto& [frame, gain] : envelope)
                nodes.push_back({frame * 4, gain}); // positions in bytes
            ASSERT_NE(AlChannelSetEnvelope(stream, nodes.data(), uint32_t(nodes.size()), true), 0u);
        }
        const std::vector<float> out = Pull(mixer, 1, cFrames);
        ASSERT_EQ(out.size(), cFrames);
        int wrong = 0;
        // Compares bit for bit, so the order of the float operations in gainAt and of the
        // envelopes in the product matters. Rewriting either in an equivalent algebraic form can
        // make correct output fail. The loop stops after five wrong frames to keep the log short.
        for (size_t f = 0; f < cFrames && wrong < 5; ++f) {
            float expected = 1.0f;
            for (const auto& envelope : test.Envelopes)
                expected *= gainAt(envelope, int64_t(f));
            if (out[f] != expected) {
                ++wrong;
                ADD_FAILURE() << "frame " << f << ": " << out[f] << " instead of " << expected;
            }
        }
        AlStreamFree(mixer);
        AlStreamFree(stream);
    }
}

TEST_P(TAlMixerTest, PausedSourceNeitherSoundsNorAdvances)
{
    TConstantSource source{{0.5f}};
    const TAlHandle mixer = AlMixerCreate(cRate, 1, kAlMixerNonStop);
    const TAlHandle stream = Constant(source);
    ASSERT_TRUE(AlMixerAddChannel(mixer, stream, kAlMixerChanPause));
    EXPECT_EQ(AlChannelIsActive(stream), alaPaused);
    std::vector<float> out = Pull(mixer, 1, 500);
    EXPECT_EQ(out[499], 0.0f);
    EXPECT_EQ(AlChannelGetPosition(stream), 0);
    // Zero flags under the pause mask clear that bit only, and the source sounds from the next
    // block.
    EXPECT_EQ(AlMixerChannelFlags(stream, 0, kAlMixerChanPause), 0u);
    out = Pull(mixer, 1, 500);
    EXPECT_EQ(out[0], 0.5f);
    // The source has moved by the 500 frames played after the pause, the mixer by all 1000, both
    // counted in bytes of mono floats.
    EXPECT_EQ(AlChannelGetPosition(stream), 500 * 4);
    EXPECT_EQ(AlChannelGetPosition(mixer), 1000 * 4);
}

TEST_P(TAlMixerTest, StartDelayAndLengthPlaceTheSource)
{
    TConstantSource source{{0.5f}};
    const TAlHandle mixer = AlMixerCreate(cRate, 1, kAlMixerNonStop);
    const TAlHandle stream = Constant(source);
    // Delay and length are in bytes, here 1500 and 2000 mono frames. The source therefore sounds
    // on frames 1500 to 3499 and its position stops at 2000 frames, although its callback could
    // deliver more.
    ASSERT_TRUE(AlMixerAddChannelEx(mixer, stream, 0, 1500 * 4, 2000 * 4));
    const std::vector<float> out = Pull(mixer, 1, 5000);
    EXPECT_EQ(out[1499], 0.0f);
    EXPECT_EQ(out[1500], 0.5f);
    EXPECT_EQ(out[3499], 0.5f);
    EXPECT_EQ(out[3500], 0.0f);
    EXPECT_EQ(AlChannelGetPosition(stream), 2000 * 4);
}

TEST_P(TAlMixerTest, EndingMixerEndsWhenItsSourcesDid)
{
    const std::string path = WriteRampWav("short.wav", 3000);
    const TAlHandle mixer = AlMixerCreate(cRate, 1, kAlMixerEnd);
    const TAlHandle stream = AlStreamCreateFile(path, 0);
    ASSERT_NE(stream, 0u);
    ASSERT_TRUE(AlMixerAddChannel(mixer, stream, 0));
    TSyncRecorder syncs;
    AlChannelSetSync(mixer, alsEnd, 0, TSyncRecorder::Proc, &syncs);
    const std::vector<float> out = Pull(mixer, 1, 10000);
    // No frame of the file may be lost, and the pull must come back short. The exact length is
    // left open, and the end sync must have fired only once.
    EXPECT_GE(out.size(), 3000u);
    EXPECT_LT(out.size(), 10000u);
    EXPECT_EQ(AlChannelIsActive(mixer), alaStopped);
    EXPECT_EQ(syncs.Snapshot().size(), 1u);
}

// An offline render decodes a file in a mixer on its own thread and keeps
// the worker off it; a seek of the file (at a cue, a take-over) still
// reaches the next block on its frame, and the render goes on from there.
TEST_P(TAlMixerTest, AFileRenderedOfflineInAMixerFollowsEachSeekOnItsFrame)
{
    const int64_t frames = 10 * int64_t(cRate);
    const std::string path = WriteRampWav("seeks.wav", frames);
    const TAlHandle mixer = AlMixerCreate(cRate, 1, kAlMixerNonStop);
    const TAlHandle stream = AlStreamCreateFile(path, 0);
    ASSERT_NE(stream, 0u);
    ASSERT_TRUE(AlMixerAddChannel(mixer, stream, 0));
    // Several rings' worth before each seek, so the render ran dry and
    // decoded in place; the targets go back and forth, one odd.
    int64_t from = 0;
    // Each round plays 72000 frames and then seeks, so a target is checked by the next round, and
    // the last one by the pull after the loop. The rounds start at frames 0, 336000 and 96441, and
    // all end well inside the 480000 frames of the file.
    for (const int64_t target : {int64_t(cRate) * 7, int64_t(cRate) * 2 + 441, int64_t(cRate) * 5 + 17}) {
        SCOPED_TRACE(target);
        const std::vector<float> played = Pull(mixer, 1, 3 * size_t(cRate) / 2);
        ASSERT_EQ(played.size(), 3 * size_t(cRate) / 2);
        size_t wrong = 0;
        // The value of a ramp sample tells its frame, so an exact comparison catches a seek that
        // lands one frame off as well as stale frames from before it.
        for (size_t f = 0; f < played.size(); ++f)
            wrong += played[f] != RampValue(from + int64_t(f));
        EXPECT_EQ(wrong, 0u);
        ASSERT_TRUE(AlChannelSetPosition(stream, target * 4));
        from = target;
    }
    const std::vector<float> last = Pull(mixer, 1, 5000);
    ASSERT_EQ(last.size(), 5000u);
    EXPECT_EQ(last.front(), RampValue(from));
    EXPECT_EQ(last.back(), RampValue(from + 4999));
    EXPECT_EQ(AlChannelGetPosition(stream), (from + 5000) * 4);
}

TEST_P(TAlMixerTest, GraphRulesAreChecked)
{
    TConstantSource source{{0.5f}};
    const TAlHandle outer = AlMixerCreate(cRate, 1, kAlMixerNonStop);
    const TAlHandle inner = AlMixerCreate(cRate, 1, kAlMixerNonStop);
    const TAlHandle stream = Constant(source);
    ASSERT_TRUE(AlMixerAddChannel(inner, stream, 0));
    // A channel has at most one mixer, and a second one is refused rather than taking the channel
    // over.
    EXPECT_FALSE(AlMixerAddChannel(outer, stream, 0));
    EXPECT_EQ(AlGetLastError(), aleAlready);
    ASSERT_TRUE(AlMixerAddChannel(outer, inner, 0));
    // The inner mixer already feeds the outer one, so the reverse link would close a loop that a
    // render could never leave.
    EXPECT_FALSE(AlMixerAddChannel(inner, outer, 0));
    EXPECT_EQ(AlGetLastError(), aleIllegalParam);
    EXPECT_EQ(AlMixerGetMixer(inner), outer);
    // A plugged channel cannot be pulled directly, because that would take frames away from its
    // mixer.
    EXPECT_EQ(AlChannelGetData(stream, nullptr, 0), -1);
    EXPECT_EQ(AlGetLastError(), aleNotAvailable);

    const std::vector<float> out = Pull(outer, 1, 10);
    EXPECT_EQ(out[9], 0.5f);
    // Freeing a mixer unplugs its sources but leaves them alive, so stream still answers with no
    // mixer, and the outer mixer goes on with silence.
    ASSERT_TRUE(AlStreamFree(inner));
    EXPECT_EQ(AlMixerGetMixer(stream), 0u);
    EXPECT_EQ(Pull(outer, 1, 10)[9], 0.0f);
}

TEST_P(TAlMixerTest, SplittersShareOneRenderOfTheSource)
{
    TConstantSource source{{0.25f, 0.75f}};
    const TAlHandle stream = Constant(source);
    // The channel map lists source channels and ends with -1, so this splitter is mono and carries
    // source channel 1.
    const int rightOnly[] = {1, -1};
    const TAlHandle full = AlSplitCreate(stream, 0, nullptr);
    const TAlHandle right = AlSplitCreate(stream, 0, rightOnly);
    ASSERT_NE(full, 0u);
    ASSERT_NE(right, 0u);
    EXPECT_EQ(AlSplitGetSource(right), stream);

    const std::vector<float> a = Pull(full, 2, 3000);
    EXPECT_EQ(AlChannelGetPosition(stream), 3000 * 8);
    // The right splitter has read nothing yet, so all 3000 frames rendered for the full one are
    // waiting for it.
    EXPECT_EQ(AlSplitGetAvailable(stream), 3000 * 8);
    const std::vector<float> b = Pull(right, 1, 3000);
    EXPECT_EQ(AlChannelGetPosition(stream), 3000 * 8); // served from the shared buffer
    EXPECT_EQ(a[2 * 2999 + 1], 0.75f);
    EXPECT_EQ(b[2999], 0.75f);

    // The offset counts bytes of the stereo source, 8 per frame, and not of the mono splitter. It
    // puts the splitter 1000 frames back.
    ASSERT_TRUE(AlSplitResetEx(right, 1000 * 8));
    EXPECT_EQ(AlSplitGetAvailable(stream), 1000 * 8);
    // Freeing the source also invalidates its splitters, so their handles must not be used
    // afterwards.
    ASSERT_TRUE(AlStreamFree(stream));
    EXPECT_EQ(AlChannelGetPosition(full), -1);
    EXPECT_EQ(AlGetLastError(), aleHandle);
}

TEST_P(TAlMixerTest, DspsRunByPriorityOnFloats)
{
    TConstantSource source{{0.5f}};
    const TAlHandle stream = Constant(source);
    auto doubler = [](TAlHandle, TAlHandle, float* ioSamples, uint32_t iFrames, uint32_t iChannels, void*) {
        for (uint32_t i = 0; i < iFrames * iChannels; ++i)
            ioSamples[i] *= 2.0f;
    };
    auto adder = [](TAlHandle, TAlHandle, float* ioSamples, uint32_t iFrames, uint32_t iChannels, void*) {
        for (uint32_t i = 0; i < iFrames * iChannels; ++i)
            ioSamples[i] += 0.125f;
    };
    // The lower priority is added first, so running in the order of adding would give (0.5 +
    // 0.125) * 2 = 1.25. By priority the doubler runs first and the result is 1.125.
    const TAlHandle second = AlChannelSetDsp(stream, adder, nullptr, 1);
    const TAlHandle first = AlChannelSetDsp(stream, doubler, nullptr, 5);
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    EXPECT_EQ(Pull(stream, 1, 4)[3], 0.5f * 2.0f + 0.125f);
    ASSERT_TRUE(AlChannelRemoveDsp(stream, first));
    EXPECT_EQ(Pull(stream, 1, 4)[3], 0.5f + 0.125f);
    EXPECT_FALSE(AlChannelRemoveDsp(stream, first));
    EXPECT_EQ(AlGetLastError(), aleHandle);
}

// Mono source whose frame n holds 0.0001 * n, so a sample shows which source frame it came from.
// Next carries on from call to call, so each stream needs its own instance.
struct TRampSource {
    static uint32_t Proc(TAlHandle, float* oBuffer, uint32_t iFrames, void* iUser)
    {
        auto* self = static_cast<TRampSource*>(iUser);
        for (uint32_t f = 0; f < iFrames; ++f)
            oBuffer[f] = 0.0001f * float(self->Next++);
        return iFrames;
    }
    int64_t Next = 0;
};

TEST_P(TAlMixerTest, SourcesAtOtherRatesAreResampledByTheMixer)
{
    struct TCase {
        uint32_t SourceRate;
        double Step; // source frames per mixer frame
    };
    for (const TCase& test : {TCase{24000, 0.5}, TCase{96000, 2.0}, TCase{44100, 44100.0 / 48000.0}}) {
        SCOPED_TRACE(test.SourceRate);
        TRampSource ramp;
        const TAlHandle mixer = AlMixerCreate(cRate, 1, kAlMixerNonStop);
        const TAlHandle stream = AlStreamCreate(test.SourceRate, 1, 0, TRampSource::Proc, &ramp);
        ASSERT_TRUE(AlMixerAddChannel(mixer, stream, 0));
        AlChannelSetAttribute(stream, alaVolume, 0.5f);
        const std::vector<float> out = Pull(mixer, 1, 10000);
        // Mixer frame j should show source frame j * Step at half volume. At 24000 Hz frame 4096
        // reads source frame 2048, which gives 0.1024. One source frame is worth 0.00005 here, so
        // the tolerance allows an error of four.
        for (size_t j : {size_t(0), size_t(1), size_t(777), size_t(4096), size_t(9999)})
            EXPECT_NEAR(out[j], 0.5f * 0.0001f * float(double(j) * test.Step), 2e-4f) << j;
        // The band-limited filter reads half its length ahead.
        const double played = double(AlChannelGetPosition(stream)) / 4;
        EXPECT_GE(played, 10000 * test.Step);
        EXPECT_LE(played, 10000 * test.Step + 200);
        AlStreamFree(mixer);
        AlStreamFree(stream);
    }
}

TEST_P(TAlMixerTest, ResampledSourceFadesOverItsOwnFrames)
{
    // Two source frames per mixer frame: a block of the mixer stages twice
    // its length of the source, all of it with per-frame gains.
    TConstantSource source{{1.0f}};
    const TAlHandle mixer = AlMixerCreate(cRate, 1, kAlMixerNonStop);
    const TAlHandle stream = AlStreamCreate(2 * cRate, 1, 0, TConstantSource::Proc, &source);
    ASSERT_TRUE(AlMixerAddChannel(mixer, stream, 0));
    ASSERT_TRUE(AlChannelSlideAttribute(stream, alaVolume, 0.0f, 100)); // 9600 source frames
    const std::vector<float> out = Pull(mixer, 1, 6000);
    ASSERT_EQ(out.size(), 6000u);
    // From past the filter's start-up: the band-limited conversion sees
    // nothing before the source's first frame.
    for (size_t j : {size_t(200), size_t(1000), size_t(2400), size_t(4000), size_t(4790)})
        EXPECT_NEAR(out[j], 1.0f - float(j) / 4800.0f, 1e-3f) << j;
    EXPECT_EQ(out[5999], 0.0f);
}

TEST_P(TAlMixerTest, TapDeliversWhatTheChannelRendered)
{
    TConstantSource source{{0.5f}};
    const TAlHandle mixer = AlMixerCreate(cRate, 1, kAlMixerNonStop);
    const TAlHandle stream = Constant(source);
    ASSERT_TRUE(AlMixerAddChannel(mixer, stream, 0));
    AlChannelSetAttribute(stream, alaVolume, 0.5f);
    const TAlHandle tap = AlChannelSetTap(mixer, 48000 * 4);
    ASSERT_NE(tap, 0u);
    Pull(mixer, 1, 2048);
    std::vector<float> seen(4096);
    // The read asks for 4096 frames but gets the 2048 rendered so far, and returns their size in
    // bytes. The sample 0.25 shows that the tap on the mixer sees the signal after the source's
    // volume.
    EXPECT_EQ(AlTapRead(tap, seen.data(), 4096 * 4, 1000), 2048 * 4);
    EXPECT_EQ(seen[2047], 0.25f);
    EXPECT_EQ(AlTapDropped(tap), 0u);
}

// Runs each TEST_P of the fixture once for each value in KV_AUDIO_BLOCK_SIZES. A test added above
// takes part without further registration.
INSTANTIATE_TEST_SUITE_P(BlockSizes, TAlMixerTest, KV_AUDIO_BLOCK_SIZES);

} // namespace

namespace {

// A source that notes when two renders are inside it at once.
struct TOverlapSource {
    static uint32_t Proc(TAlHandle, float* oBuffer, uint32_t iFrames, void* iUser)
    {
        auto* self = static_cast<TOverlapSource*>(iUser);
        // fetch_add returns the count from before this call, so anything above 0 means that
        // another thread is still inside.
        if (self->Inside.fetch_add(1) > 0)
            self->Overlaps.fetch_add(1);
        // Long enough for a move to come in meanwhile.
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(20);
        while (std::chrono::steady_clock::now() < until)
            for (uint32_t f = 0; f < iFrames; ++f)
                oBuffer[f] = 1.0f;
        self->Inside.fetch_sub(1);
        return iFrames;
    }
    std::atomic<int> Inside{0};
    std::atomic<int> Overlaps{0};
};

// Has no block size parameter, so its test runs once with a fixed block.
class TAlChannelMoveTest : public TAudioLayerTest {};

TEST_F(TAlChannelMoveTest, AChannelMovedBetweenRenderingMixersIsNeverPulledByBoth)
{
    TOverlapSource source;
    const TAlHandle stream = AlStreamCreate(cRate, 1, 0, TOverlapSource::Proc, &source);
    ASSERT_NE(stream, 0u);
    const TAlHandle mixers[2] = {AlMixerCreate(cRate, 1, kAlMixerNonStop), AlMixerCreate(cRate, 1, kAlMixerNonStop)};
    ASSERT_TRUE(AlMixerAddChannel(mixers[0], stream, 0));
    std::atomic<bool> stop{false};
    std::vector<std::thread> renderers;
    for (const TAlHandle mixer : mixers)
        renderers.emplace_back([&stop, mixer] {
            std::vector<float> block(64);
            while (!stop.load())
                AlChannelGetData(mixer, block.data(), static_cast<uint32_t>(block.size() * 4));
        });
    // Failures are only counted while the threads run. A fatal assertion in the loop would return
    // with joinable threads, and destroying those ends the process.
    int failed = 0;
    for (int move = 1; move <= 20000 && source.Overlaps.load() == 0; ++move) {
        // For the overlap count to stay 0, removal may return only once the old mixer's render has
        // left the stream's callback. Otherwise the add that follows lets the other mixer in while
        // the first is still there. The stream starts in mixer 0, so the first move goes to mixer
        // 1, and the loop stops at the first overlap.
        failed += AlMixerRemoveChannel(stream) ? 0 : 1;
        failed += AlMixerAddChannel(mixers[move % 2], stream, 0) ? 0 : 1;
        std::this_thread::yield(); // lets the renderers start their pulls
    }
    stop = true;
    for (std::thread& renderer : renderers)
        renderer.join();
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(source.Overlaps.load(), 0);
}

} // namespace
