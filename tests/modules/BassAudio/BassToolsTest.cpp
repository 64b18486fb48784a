/*
 * Drives the engine helpers with generated audio whose sample values encode their channel or frame
 * number, so a wrong route or offset shows up as a wrong number. The fixture starts the engine and
 * offers Tone to make such a source and Pull to read a decoding channel back; audio is rendered as
 * it is pulled, so the tests need no playback. Two small fakes play a byte stream and file data,
 * for the file callbacks and for the choice between buffered and unbuffered reading.
 */
#include "modules/BassAudio/BassTools.h"

#include "Classes/Fakes/FakeInstanceData.h"
#include "Foundation/Exceptions.h"
#include "Playlist/Sources/FileDataIntf.h"
#include "modules/BassAudio/Mixers/BassMixer.h"
#include "modules/BassAudio/Mixers/LevelMeter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// iUser points at the channel count of the stream. Returning the full request keeps the source
// endless, so a short read in Pull is not the source running dry.
uint32_t RampProc(TAlHandle, float* oBuffer, uint32_t iFrames, void* iUser)
{
    // Channel c of every frame carries c + 1.
    const int channels = *static_cast<int*>(iUser);
    for (uint32_t f = 0; f < iFrames; ++f) {
        for (int c = 0; c < channels; ++c)
            oBuffer[f * uint32_t(channels) + uint32_t(c)] = float(c + 1);
    }
    return iFrames;
}

// A byte stream of 0..99 that fails on demand.
class TByteStream final : public TRefCounted, public IStream
{
public:
    // While set, Seek, Read and GetSize throw; Lock and Unlock still work.
    bool Fail = false;

    void Lock() override {}
    void Unlock() override {}
    qint64 Seek(qint64 iOffset, TSeekOrigin) override
    {
        Check();
        // Clamps instead of refusing, and ignores the origin: a seek to 150 lands on 100, and the
        // caller can tell from the returned position.
        fPosition = std::clamp<qint64>(iOffset, 0, 100);
        return fPosition;
    }
    qint32 Read(void* iBuffer, qint32 iCount) override
    {
        Check();
        // At position 98 a request for 8 bytes gives 2, with the values 98 and 99; at 100 it gives
        // 0.
        const qint32 count = qMin<qint32>(iCount, qint32(100 - fPosition));
        for (qint32 k = 0; k < count; ++k)
            static_cast<char*>(iBuffer)[k] = char(fPosition + k);
        fPosition += count;
        return count;
    }
    qint64 GetSize() const override
    {
        Check();
        return 100;
    }

private:
    // Private, so the object can live only through its reference count, not on the stack.
    ~TByteStream() override = default;
    void Check() const
    {
        if (Fail)
            throw EInOutError(QStringLiteral("Read error"));
    }

    qint64 fPosition = 0;
};

class BassToolsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AlInit();
        fRate = AlGetSampleRate();
    }

    // The address of ioChannels becomes the callback's user data, hence the reference: the
    // variable must stay alive as long as the stream is pulled.
    TBassHandle Tone(int& ioChannels)
    {
        return AlStreamCreate(fRate, uint32_t(ioChannels), kAlStreamDecode, &RampProc, &ioChannels);
    }

    // Asks for whole frames in bytes: 4 frames of 4 channels are 16 floats or 64 bytes. A short
    // read fails the test without stopping it, and the missing samples stay 0.
    std::vector<float> Pull(TBassHandle iMixer, int iFrames, int iChannels)
    {
        std::vector<float> samples(size_t(iFrames) * size_t(iChannels));
        const qint64 bytes = qint64(samples.size() * sizeof(float));
        EXPECT_EQ(AlChannelGetData(iMixer, samples.data(), uint32_t(bytes)), bytes);
        return samples;
    }

    TFakeInstanceData fInstance;
    uint32_t fRate = 0;
};

// File data that says how much of it has come.
class TArrivingFileData final : public TRefCounted, public IFileData
{
public:
    TArrivingFileData(qint64 iSize, qint64 iArrived, bool iIncomplete)
        : fSize(iSize), fArrived(iArrived), fIncomplete(iIncomplete)
    {
    }
    qint64 GetSize() const override { return fSize; }
    qint64 GetDownloadPosition() const override { return fArrived; }
    void WaitForPosition(qint64) override {}
    // Delivers nothing, because the choice of file system has to follow from the size, the
    // position and the incomplete flag alone.
    qint32 Read(qint64, void*, qint32) override { return 0; }
    bool IsIncomplete() const override { return fIncomplete; }
    QString GetSummary() const override { return QStringLiteral("arriving"); }

private:
    ~TArrivingFileData() override = default;
    qint64 fSize;
    qint64 fArrived;
    bool fIncomplete;
};

} // namespace

TEST_F(BassToolsTest, StereoIntoTheSecondRegionOfAFourChannelSink)
{
    const TBassStreamOwner mixer(AlMixerCreate(fRate, 4, kAlMixerNonStop));
    const TRef<TBassMixer> sink = MakeInstanceObject<TBassMixer>(&fInstance, mixer.Get(), 2);
    int channels = 2;
    const TBassStreamOwner toneOwner(Tone(channels));
    const TBassHandle tone = toneOwner.Get();
    quint32 flags = 0;
    // The call both returns the matrix and adds its flag to flags, so it has to come before the
    // tone is added to the mixer with those flags.
    const TFloatArray matrix = BuildSinkMatrix(*sink, tone, 1, flags);
    EXPECT_EQ(flags, kAlMixerChanMatrix);
    ASSERT_TRUE(AlMixerAddChannel(mixer.Get(), tone, flags));
    ASSERT_TRUE(AlMixerSetMatrix(tone, matrix.data()));
    const std::vector<float> samples = Pull(mixer.Get(), 4, 4);
    // The ramp's 1 and 2 arrive in the third and fourth channel; the first pair stays silent.
    EXPECT_EQ(std::vector<float>(samples.begin(), samples.begin() + 4), (std::vector<float>{0, 0, 1, 2}));

    // A flag set beforehand shows that a call which needs no matrix neither adds to the caller's
    // flags nor clears them.
    quint32 unchanged = kAlMixerChanPause;
    BuildSinkMatrix(*sink, tone, 2, unchanged);
    EXPECT_EQ(unchanged, kAlMixerChanPause);
}

TEST_F(BassToolsTest, ChannelRangeMixerPlaysIntoItsChannelsOfTheParent)
{
    const TBassStreamOwner parent(AlMixerCreate(fRate, 4, kAlMixerNonStop));
    // The 1 is the first parent channel counted from zero, the 2 the number of channels, so the
    // ramp lands in the middle of the frame: 0, 1, 2, 0.
    const TBassStreamOwner range(CreateChannelRangeMixer(parent.Get(), 1, 2));
    TAlChannelInfo info;
    ASSERT_TRUE(AlChannelGetInfo(range.Get(), info));
    EXPECT_EQ(info.Channels, 2u);
    int channels = 2;
    const TBassStreamOwner tone(Tone(channels));
    ASSERT_TRUE(AlMixerAddChannel(range.Get(), tone.Get(), 0));
    // Just the parent is pulled, so the range mixer must already have been plugged into it when it
    // was created.
    const std::vector<float> samples = Pull(parent.Get(), 4, 4);
    EXPECT_EQ(std::vector<float>(samples.begin(), samples.begin() + 4), (std::vector<float>{0, 1, 2, 0}));
    // Two channels from index 3 would need five channels, and the parent has four.
    EXPECT_THROW(CreateChannelRangeMixer(parent.Get(), 3, 2), EAssertionFailed);
}

TEST_F(BassToolsTest, LevelMeterMeasuresTheChannel)
{
    int channels = 2;
    const TBassStreamOwner tone(Tone(channels));
    TBassLevelData levels;
    ASSERT_NE(InstallLevelMeter(tone.Get(), levels, 0), 0u);
    // The window is 10 ms long, which makes 480 frames at 48000 Hz.
    EXPECT_EQ(levels.WindowSize(), int(fRate / 100));
    std::vector<float> buffer(size_t(levels.WindowSize()) * 2);
    // Pulls exactly one window of stereo; the levels must be there after this single call, as the
    // meter measures what passes through the channel.
    AlChannelGetData(tone.Get(), buffer.data(), uint32_t(buffer.size() * sizeof(float)));
    ASSERT_EQ(levels.Levels().ChannelLevels.size(), 2);
    EXPECT_EQ(levels.Levels().ChannelLevels[0].Peak, 1.0f);
    // The second ramp channel lies above full scale, which shows that peaks are not cut off at 1.
    EXPECT_EQ(levels.Levels().ChannelLevels[1].Peak, 2.0f);
}

TEST_F(BassToolsTest, FileProcsTurnStreamErrorsIntoErrorValues)
{
    const TRef<TByteStream> stream = MakeRef<TByteStream>();
    const TAlFileProcs& procs = FileDataProcs();
    EXPECT_EQ(procs.Length(stream.Get()), 100u);
    EXPECT_TRUE(procs.Seek(98, stream.Get()));
    char buffer[8] = {};
    EXPECT_EQ(procs.Read(buffer, 8, stream.Get()), 2);
    EXPECT_EQ(buffer[1], 99);
    // The stream itself stops at 100 without an error; the callback has to notice that this is not
    // the 150 asked for.
    EXPECT_FALSE(procs.Seek(150, stream.Get()));

    // From here on the stream throws inside the callbacks. None of it may reach the caller: a
    // length turns into 0, a read into -1 and a seek into false.
    stream->Fail = true;
    EXPECT_EQ(procs.Length(stream.Get()), 0u);
    EXPECT_EQ(procs.Read(buffer, 8, stream.Get()), -1);
    EXPECT_FALSE(procs.Seek(0, stream.Get()));
}

TEST_F(BassToolsTest, PutDataAndDrainLeavesNothingQueued)
{
    const TBassStreamOwner push(AlStreamCreatePush(fRate, 2, kAlStreamDecode));
    std::vector<float> block(2 * 256, 0.5f);
    const quint32 bytes = quint32(block.size() * sizeof(float));
    // The push stream is given twice, being both the one that is fed and the one that is drained.
    // The second call, with 0 bytes, covers a block without data.
    PutDataAndDrain(push.Get(), push.Get(), block.data(), bytes);
    PutDataAndDrain(push.Get(), push.Get(), block.data(), 0);
    std::vector<float> rest(block.size());
    // Zero and a negative result both mean that no samples were left to fetch.
    EXPECT_LE(AlChannelGetData(push.Get(), rest.data(), bytes), 0);
}

namespace {

// Frame f carries f on both channels.
uint32_t CountingProc(TAlHandle, float* oBuffer, uint32_t iFrames, void* iUser)
{
    // The counter lives outside the callback, so numbering goes on from one call to the next. A
    // float holds whole numbers up to 2^24 exactly, far more than the half second used here.
    auto& frame = *static_cast<qint64*>(iUser);
    for (uint32_t f = 0; f < iFrames; ++f)
        oBuffer[2 * f] = oBuffer[2 * f + 1] = float(frame + f);
    frame += iFrames;
    return iFrames;
}

} // namespace

TEST_F(BassToolsTest, PrebufferedSplitStartsTheWantedLengthBehindTheNewestAudio)
{
    qint64 frame = 0;
    const TBassStreamOwner source(AlStreamCreate(fRate, 2, kAlStreamDecode, &CountingProc, &frame));
    const TBassStreamOwner listener(AlSplitCreate(source.Get(), kAlStreamDecode, nullptr));
    const TBassStreamOwner recorder(AlSplitCreate(source.Get(), kAlStreamDecode, nullptr));
    // Advances the shared source by half a second while the listener has not read anything: at
    // 48000 Hz the newest frame is then number 23999.
    Pull(recorder.Get(), int(fRate / 2), 2);
    // A length of 0 first, so that the call for 200 ms also has to find its place on a listener
    // that was positioned before.
    PrebufferSplitStream(listener.Get(), 0);
    PrebufferSplitStream(listener.Get(), 200);
    const std::vector<float> samples = Pull(listener.Get(), 1, 2);
    // 200 ms is a fifth of the rate: at 48000 Hz the listener starts at frame 24000 - 9600 =
    // 14400.
    EXPECT_EQ(qint64(samples[0]), qint64(fRate / 2) - qint64(fRate / 5));
}

TEST(FileSystemOf, DataStillArrivingGetsADecodeWorkerOfItsOwn)
{
    // The buffer is left out just for data that has fully arrived and is not marked incomplete.
    // The flag alone calls for it, even at 1000 of 1000 bytes, and so do 200 of 1000 bytes without
    // the flag.
    const struct
    {
        const char* Name;
        // -1 while the total length is not known.
        qint64 Size;
        qint64 Arrived;
        bool Incomplete;
        TAlFileSystem Expected;
    } rows[] = {
        {"complete", 1000, 1000, false, alfsNoBuffer},
        {"a download under way", -1, 200, true, alfsBuffer},
        {"a download of known size under way", 1000, 200, true, alfsBuffer},
        {"a file still being written", 1000, 1000, true, alfsBuffer},
        {"partly there", 1000, 200, false, alfsBuffer},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        const TRef<TArrivingFileData> data = MakeRef<TArrivingFileData>(row.Size, row.Arrived, row.Incomplete);
        EXPECT_EQ(FileSystemOf(*data), row.Expected);
    }
}
