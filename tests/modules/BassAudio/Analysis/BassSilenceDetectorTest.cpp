/*
 * Feeds a generated signal through a decode-only channel and checks which messages a silence
 * detector posts about it. A test stores a level, then Play pulls that many seconds at once, so
 * LevelProc runs on demand instead of in real time. The posts arrive at fObserver, and the test
 * waits for their count before it compares them through Kinds.
 */
#include "modules/BassAudio/Analysis/BassSilenceDetector.h"

#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/ObjectTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <vector>

namespace {

// A stereo DC signal whose level the test sets.
uint32_t LevelProc(TAlHandle, float* oBuffer, uint32_t iFrames, void* iUser)
{
    const float level = static_cast<std::atomic<float>*>(iUser)->load();
    std::fill(oBuffer, oBuffer + size_t(iFrames) * 2, level);
    return iFrames;
}

class BassSilenceDetectorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AlInit();
        fRate = AlGetSampleRate();
        fChannel = AlStreamCreate(fRate, 2, kAlStreamDecode, &LevelProc, &fLevel);
        ASSERT_NE(fChannel, 0u);
    }
    void TearDown() override { AlStreamFree(fChannel); }

    void Play(double iSeconds)
    {
        // The vector counts floats, two per frame, but the call wants bytes: at 48000 Hz, 0.2 s
        // gives 19200 floats and 76800 bytes.
        std::vector<float> buffer(size_t(double(fRate) * iSeconds) * 2);
        AlChannelGetData(fChannel, buffer.data(), uint32_t(buffer.size() * sizeof(float)));
    }

    QList<TMessageType> Kinds() const
    {
        QList<TMessageType> kinds;
        for (const TMessageRec& message : fObserver.Messages()) {
            kinds.append(message.MessageType);
            EXPECT_EQ(message.Data, TVariantArray{QVariant(QStringLiteral("Line 1"))});
        }
        return kinds;
    }

    TFakeInstanceData fInstance;
    TPostRecorder fObserver{fInstance.Dispatcher()};
    std::atomic<float> fLevel{0.0f};
    uint32_t fRate = 0;
    TBassHandle fChannel = 0;
};

} // namespace

TEST_F(BassSilenceDetectorTest, AlarmAfterTheDurationOfQuietAudioOkWhenItComesBack)
{
    TBassSilenceDetector detector(&fInstance, fChannel,
                                  {-30.0f, 0.5, fObserver.Handle(), QVariant(QStringLiteral("Line 1"))});
    // Less than the tap holds: the test plays faster than real time.
    fLevel = 0.5f;
    Play(0.2);
    fLevel = 0.01f;
    // 0.01 is -40 dB, under the -30 dB threshold, but 0.4 s is shorter than the 0.5 s duration.
    // Had this gap raised an alarm, the loud part after it would add an OK and Kinds would no
    // longer hold a single entry.
    Play(0.4);
    fLevel = 0.5f;
    Play(0.1);
    fLevel = 0.01f;
    Play(0.6);
    ASSERT_TRUE(fObserver.WaitForCount(1));
    EXPECT_EQ(Kinds(), QList<TMessageType>{MSG_SILENCE_ALARM});
    fLevel = 0.5f;
    Play(0.1);
    ASSERT_TRUE(fObserver.WaitForCount(2));
    EXPECT_EQ(Kinds(), (QList<TMessageType>{MSG_SILENCE_ALARM, MSG_SILENCE_OK}));
    EXPECT_FALSE(detector.IsSilence());
}
