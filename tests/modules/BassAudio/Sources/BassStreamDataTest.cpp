/*
 * Checks the streams generated for "sine:" and "pink:" addresses at two levels. The level and
 * frequency tests build a whole source, render it through the fixture's sink and measure the
 * result with sox statistics. The others ask the factory for the stream data itself and pull
 * samples from its client streams, each of which keeps its own position. An address carries the
 * frequency (sine alone), then the level in dB, then the sample rate, and a sine address may leave
 * out the trailing fields.
 */
#include "modules/BassAudio/Sources/BassStreamData.h"

#include "Classes/Messaging/KestrovaMessages.h"
#include "Foundation/Exceptions.h"
#include "Playlist/Sources/BaseAudioSource.h"
#include "modules/BassAudio/SourceTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class BassStreamDataTest : public SourceTestBase
{
protected:
    void TearDown() override
    {
        // The source is attached to the sink, so it has to go before the base fixture takes its
        // own objects down.
        fSource = nullptr;
        SourceTestBase::TearDown();
    }

    // A stream source on iURL, attached to the sink and started.
    void Play(const QString& iURL)
    {
        const TRef<IPlaylistItem> item = MakeInstanceObject<TFakePlaylistItem>(&fInstance);
        fSource = QueryForced<TBaseAudioSource>(fFactory->CreateNetworkStreamAudioSource(item.Get(), iURL, 0, 0, 0, 0));
        fSource->Attach(fSink.Get());
        fSource->Start();
    }

    // iFrames samples of a client stream.
    static std::vector<float> Pull(TBassHandle iStream, int iFrames)
    {
        // One float per sample and four bytes per float, so this fits mono streams. A short read
        // fails the expectation, and the rest of the vector stays at zero.
        std::vector<float> samples(size_t(iFrames), 0.0f);
        EXPECT_EQ(AlChannelGetData(iStream, samples.data(), uint32_t(iFrames * 4)), iFrames * 4);
        return samples;
    }

    TRef<TBaseAudioSource> fSource;
};

} // namespace

TEST_F(BassStreamDataTest, SineAddressRendersItsLevelAndFrequency)
{
    Play(QStringLiteral("sine:1000,-20,48000"));
    const QString rendered = Render(2.0);
    const QString stat = SoxStat(rendered);
    // -20 dB is 10^(-20/20) = 0.1 of full scale, and a sine's RMS is its peak divided by the
    // square root of two, here about 0.0707.
    EXPECT_NEAR(StatValue(stat, "Maximum amplitude"), 0.1, 0.002) << stat.toStdString();
    EXPECT_NEAR(StatValue(stat, "RMS     amplitude"), 0.1 / std::sqrt(2.0), 0.002) << stat.toStdString();
    EXPECT_NEAR(StatValue(SoxStat(rendered, true), "Rough   frequency"), 1000.0, 5.0);
}

TEST_F(BassStreamDataTest, FullScaleToneAndSilenceAtTheBottomOfTheRange)
{
    Play(QStringLiteral("sine:440"));
    EXPECT_NEAR(StatValue(SoxStat(Render(1.0)), "Maximum amplitude"), 1.0, 0.002);
    // Lets go of the first source before the second is created; the assignment inside Play would
    // do so only once the new one exists.
    fSource = nullptr;
    Play(QStringLiteral("sine:440,-200"));
    EXPECT_EQ(StatValue(SoxStat(Render(1.0, QStringLiteral("silent.wav"))), "Maximum amplitude"), 0.0);
}

TEST_F(BassStreamDataTest, AddressErrors)
{
    // The rate passed with each address is a valid 48000, so a sample rate error can come only
    // from the address's own field.
    const struct
    {
        const char* URL;
        const char* Error;
    } cases[] = {
        {"sine:0", "Invalid frequency"},
        {"sine:abc", "Invalid URL format"},
        {"sine:1000,-20,0", "Invalid sample rate"},
        {"sine:", "Invalid URL format"},
        {"pink:x", "Invalid URL format"},
        {"pink:-6,0", "Invalid sample rate"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.URL);
        // Caught by hand because the message is compared too, which EXPECT_THROW cannot do.
        try {
            fFactory->CreateStreamData(QString::fromLatin1(c.URL), 48000);
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(c.Error));
        }
    }
}

TEST_F(BassStreamDataTest, EveryClientStartsAtPhaseZeroAndFreeingOneLeavesTheOther)
{
    const TRef<IStreamData> data = fFactory->CreateStreamData(QStringLiteral("sine:1000,0,48000"), 44100);
    EXPECT_EQ(data->GetDescription(), QStringLiteral("Sine Wave 1000 Hz"));
    EXPECT_TRUE(data->IsActive());
    EXPECT_FALSE(data->HasDynamicTitle());
    const TBassHandle first = data->CreateClientStream();
    const std::vector<float> firstStart = Pull(first, 480);
    const TBassHandle second = data->CreateClientStream();
    const std::vector<float> secondStart = Pull(second, 480);
    EXPECT_EQ(firstStart, secondStart);
    // Sample 12 is a quarter period at 48000 Hz (12 * 1000 / 48000 = 0.25), so it sits on the
    // peak, 1.0. At the 44100 Hz passed to the factory it would be about 0.990: the address's rate
    // wins.
    EXPECT_NEAR(secondStart[12], std::sin(12.0 * 2.0 * M_PI * 1000.0 / 48000.0), 1e-6);
    data->FreeClientStream(first);
    TAlChannelInfo freed;
    EXPECT_FALSE(AlChannelGetInfo(first, freed));
    // The second goes on where it was.
    EXPECT_NEAR(Pull(second, 1)[0], std::sin(480.0 * 2.0 * M_PI * 1000.0 / 48000.0), 1e-6);
    data->FreeClientStream(second);
}

TEST_F(BassStreamDataTest, PinkNoiseAtItsRateAndLevel)
{
    const TRef<IStreamData> data = fFactory->CreateStreamData(QStringLiteral("pink:-6,44100"), 48000);
    EXPECT_EQ(data->GetDescription(), QStringLiteral("Pink Noise"));
    const TBassHandle stream = data->CreateClientStream();
    TAlChannelInfo info;
    ASSERT_TRUE(AlChannelGetInfo(stream, info));
    EXPECT_EQ(info.Rate, 44100u);
    // Kellet's filter has a gain of about 7.8 at its peak: amplitude 0.129
    // keeps the noise inside full scale, -6 dB halves it.
    const std::vector<float> samples = Pull(stream, 44100);
    // The noise is random, so the RMS gets wide bounds, taken over one second of samples.
    double sumSquares = 0;
    float peak = 0;
    for (const float s : samples) {
        sumSquares += double(s) * s;
        peak = std::max(peak, std::abs(s));
    }
    const double rms = std::sqrt(sumSquares / samples.size());
    EXPECT_GT(rms, 0.02);
    EXPECT_LT(rms, 0.3);
    EXPECT_LT(peak, 0.5f);
    // Each client its own noise.
    const TBassHandle other = data->CreateClientStream();
    EXPECT_NE(Pull(other, 64), std::vector<float>(samples.begin(), samples.begin() + 64));
    data->FreeClientStream(stream);
    data->FreeClientStream(other);
}
