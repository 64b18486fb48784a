/*
 * Plays generated tones through a file audio source into a mixer and checks the rendered sound,
 * the reported position and the end-of-file message. Open creates the source through the factory,
 * registers the recorder and attaches the fixture's sink, but playback begins when a test calls
 * Start. Render then produces a given length of audio as a file, and sox statistics of that file
 * are compared with the known tone. The source lives in a fixture member, so the reference that
 * Open returns is good until that member is replaced or cleared.
 */
#include "modules/BassAudio/Sources/BassFileAudioSource.h"

#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/FileAccess/MemoryFileData.h"
#include "Foundation/Exceptions.h"
#include "modules/BassAudio/SourceTestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

class BassFileAudioSourceTest : public SourceTestBase
{
protected:
    void SetUp() override
    {
        SourceTestBase::SetUp();
        fItem = MakeInstanceObject<TFakePlaylistItem>(&fInstance, TPlaylistItemCapabilities{picCueable});
    }

    // The source goes first, while the item it was created with and the sink it is attached to
    // still exist. The base class is torn down last because the objects here were made from its
    // instance and factory.
    void TearDown() override
    {
        fSource = nullptr;
        fItem = nullptr;
        SourceTestBase::TearDown();
    }

    // If the factory throws, the exception leaves before the assignment and fSource stays null, so
    // TearDown has nothing to undo. The observer is registered before a test can call Start, so it
    // is in place for messages sent during playback.
    TBaseBassFileAudioSource& Open(const QString& iPath)
    {
        fSource = QueryForced<TBaseBassFileAudioSource>(fFactory->CreateFileAudioSource(fItem.Get(), iPath));
        fSource->AddObserver(fObserver.Handle());
        fSource->Attach(fSink.Get());
        return *fSource;
    }

    TRef<TFakePlaylistItem> fItem;
    TPostRecorder fObserver{fInstance.Dispatcher()};
    TRef<TBaseBassFileAudioSource> fSource;
};

} // namespace

TEST_F(BassFileAudioSourceTest, WavFilePlaysThroughTheMixerIntoTheFileSinkAndEnds)
{
    // -6.0206 dB is 10^(-6.0206 / 20) = 0.5 of full scale, the peak expected below.
    const QString tone = MakeTone(QStringLiteral("tone.wav"), 1.0, 1000, -6.0206);
    TBaseBassFileAudioSource& source = Open(tone);
    EXPECT_NEAR(source.GetDuration(), 1.0, 1e-3);
    source.Start();
    EXPECT_EQ(fSink->GetActiveSourceCount(), 1);
    // Rendering 1.5 s runs half a second past the end of the tone, so the end of the file is
    // reached and reported.
    const QString rendered = Render(1.5);
    const QString stat = SoxStat(rendered);
    EXPECT_NEAR(StatValue(stat, "Maximum amplitude"), 0.5, 0.002) << stat.toStdString();
    // One second of tone in 1.5 s: the RMS of the whole is the tone's times sqrt(1 / 1.5).
    EXPECT_NEAR(StatValue(stat, "RMS     amplitude"), 0.5 / std::sqrt(2.0) * std::sqrt(1.0 / 1.5), 0.003);
    EXPECT_NEAR(StatValue(SoxStat(rendered, true), "Rough   frequency"), 1000.0, 10.0);
    // The message arrives asynchronously. Waiting for it first means the playing state and the
    // sink's count are read after the end has been handled.
    ASSERT_TRUE(WaitForMessage(fObserver, MSG_AUDIOSOURCE_EOF));
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(fSink->GetActiveSourceCount(), 0);
}

TEST_F(BassFileAudioSourceTest, PauseResumesWhereItStoppedAndStopReturnsToTheStart)
{
    TBaseBassFileAudioSource& source = Open(MakeTone(QStringLiteral("tone.wav"), 3.0, 440, -6));
    source.Start();
    Render(0.5);
    source.Pause();
    EXPECT_NEAR(source.GetPosition(), 0.5, 0.02);
    // Rendering goes on while the source is paused: the sink advances another 0.5 s, but the
    // source's position must stay at 0.5.
    Render(0.5, QStringLiteral("paused.wav"));
    EXPECT_NEAR(source.GetPosition(), 0.5, 0.02);
    source.Start();
    // 0.5 s before the pause plus 0.25 s after it gives 0.75. A source that had restarted would
    // show 0.25, and one that had run on during the pause 1.25.
    Render(0.25, QStringLiteral("resumed.wav"));
    EXPECT_NEAR(source.GetPosition(), 0.75, 0.02);
    source.Stop();
    EXPECT_NEAR(source.GetPosition(), 0.0, 1e-6);
}

TEST_F(BassFileAudioSourceTest, MonoFilePlaysOnBothSides)
{
    // The last argument asks for a one-channel file, so sound on the right can only come from
    // spreading the single channel over both sides.
    TBaseBassFileAudioSource& source = Open(MakeTone(QStringLiteral("mono.wav"), 1.0, 500, -6.0206, 1));
    source.Start();
    const QString rendered = Render(1.0);
    EXPECT_NEAR(StatValue(SoxStat(rendered, true), "Maximum amplitude"), 0.5, 0.003);
    // The remix to channel 2 leaves the right side alone. Statistics of the whole file could reach
    // 0.5 from the left side by itself.
    const QString right = RunTool(QStringLiteral("sox"), {rendered, QStringLiteral("-n"), QStringLiteral("remix"),
                                                          QStringLiteral("2"), QStringLiteral("stat")});
    EXPECT_NEAR(StatValue(right, "Maximum amplitude"), 0.5, 0.003);
}

TEST_F(BassFileAudioSourceTest, MovingAPlayingSourceCarriesItsCountAlong)
{
    TBaseBassFileAudioSource& source = Open(MakeTone(QStringLiteral("tone.wav"), 2.0, 440, -6));
    source.Start();
    const TBassHandle otherMixer = AlMixerCreate(uint32_t(fRate), 2, kAlMixerNonStop);
    const TRef<TBassMixer> other = MakeInstanceObject<TBassMixer>(&fInstance, otherMixer, 1);
    // The source is attached to the second mixer while playing, without a Stop. Its count must
    // leave the first sink and appear in the new one, or one of them would be wrong from then on.
    source.Attach(other.Get());
    EXPECT_EQ(fSink->GetActiveSourceCount(), 0);
    EXPECT_EQ(other->GetActiveSourceCount(), 1);
    // Room for 480 stereo frames, 960 floats. The byte count asked for is 960 * 4 = 3840, and the
    // mixer must deliver all of it.
    std::vector<float> samples(480 * 2);
    ASSERT_EQ(AlChannelGetData(otherMixer, samples.data(), uint32_t(samples.size() * 4)), qint64(samples.size() * 4));
    float peak = 0;
    for (const float s : samples)
        peak = std::max(peak, std::abs(s));
    EXPECT_GT(peak, 0.3f);
    // Dropping the last reference to a source that is still playing must also take its count off
    // the mixer. The mixer's stream is freed after that, when the source no longer uses it.
    fSource = nullptr;
    EXPECT_EQ(other->GetActiveSourceCount(), 0);
    AlStreamFree(otherMixer);
}

TEST_F(BassFileAudioSourceTest, LocationsThatAreNoFileNorURLAreRefused)
{
    for (const QString& name : {QStringLiteral("ram:clip"), QString(), QStringLiteral("dbserver:1234")}) {
        SCOPED_TRACE(name.toStdString());
        // ADD_FAILURE does not end the test, so the remaining names are still tried after one that
        // raised no error.
        try {
            fFactory->CreateFileAudioSource(fItem.Get(), name);
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Invalid file location type"));
        }
    }
}

TEST_F(BassFileAudioSourceTest, MissingFileRaisesTheLayersError)
{
    EXPECT_THROW(Open(Path(QStringLiteral("missing.wav"))), EBassAudio);
}

TEST_F(BassFileAudioSourceTest, FileDataPlaysFromMemory)
{
    QFile file(MakeTone(QStringLiteral("tone.wav"), 1.0, 1000, -6.0206));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const TRef<TMemoryFileData> data = MakeInstanceObject<TMemoryFileData>(&fInstance);
    // Append takes the size as a qint32, which is ample for one second of tone.
    data->Append(bytes.constData(), qint32(bytes.size()));
    fSource = QueryForced<TBaseBassFileAudioSource>(fFactory->CreateFileDataAudioSource(fItem.Get(), data.Get()));
    fSource->Attach(fSink.Get());
    fSource->Start();
    EXPECT_NEAR(fSource->GetDuration(), 1.0, 1e-3);
    EXPECT_NEAR(StatValue(SoxStat(Render(1.0)), "Maximum amplitude"), 0.5, 0.002);
}

TEST_F(BassFileAudioSourceTest, PlaysIntoTheNoAudioDevice)
{
    TBaseBassFileAudioSource& source = Open(MakeTone(QStringLiteral("tone.wav"), 5.0, 440, -6));
    const TRef<IAudioSink> noAudio = fModule->GetNoAudioMixer();
    ASSERT_TRUE(noAudio);
    // Open has already attached the source to the file sink, so this moves it to the no-audio
    // mixer before it starts.
    source.Attach(noAudio.Get());
    source.Start();
    // The device pulls in real time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The deadline keeps a device that never pulls from hanging the test; the check after the loop
    // then fails. The tone lasts 5 s, so it cannot end before 0.3 s is reached.
    while (source.GetPosition() < 0.3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GE(source.GetPosition(), 0.3);
    // fSource lives on until TearDown, but the local reference to the mixer ends with this test,
    // so the source is detached while that reference is still held.
    source.Attach(nullptr);
}
