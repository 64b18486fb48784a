/*
 * Runs the auto cue engine directly on generated files and compares the markers it sets with
 * positions known from how the files were made. The fixture gives the instance a configuration of
 * its own, in which a test changes single AutoCue settings before it calls Run. Run takes a new
 * item with its markers at 99, beyond the end of the files, so a marker that was written can be
 * told from one left alone. A test that needs other audio points fFile to another file first.
 */
#include "modules/BassAudio/Analysis/BassAutoCueEngine.h"

#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/ObjectTestSupport.h"
#include "modules/BassAudio/AnalysisTestSupport.h"

#include <QDir>

namespace {

// Seconds from the start of faded.wav, inside the fade from 4.5 to 6.5 s. It belongs to the exact
// sox arguments in SetUp and has to be read off again if these change.
const double cFadeOut = 6.21537;

// Float samples keep the silence at exact zeros and the tone's levels unrounded.
const QStringList cFloatWav{QStringLiteral("-e"), QStringLiteral("floating-point"), QStringLiteral("-b"),
                            QStringLiteral("32")};

class BassAutoCueEngineTest : public AnalysisTestBase
{
protected:
    void SetUp() override
    {
        AnalysisTestBase::SetUp();
        QDir().mkpath(Path(QStringLiteral("config")));
        fConfig = MakeRef<TIniFileConfiguration>(Path(QStringLiteral("config")));
        // The instance is given a plain pointer, so TearDown takes it back before the base fixture
        // is torn down, while fConfig still holds the configuration.
        fInstance.SetConfig(fConfig.Get());
        // 1.5 s of silence, 5 s of a tone whose last 2 s fade out linearly, 3 s of silence.
        fFile = Sox(QStringLiteral("faded.wav"),
                    {QStringLiteral("synth"), QStringLiteral("5"), QStringLiteral("sine"), QStringLiteral("440"),
                     QStringLiteral("fade"), QStringLiteral("t"), QStringLiteral("0"), QStringLiteral("5"),
                     QStringLiteral("2"), QStringLiteral("pad"), QStringLiteral("1.5"), QStringLiteral("3")},
                    44100, 2, cFloatWav);
    }
    void TearDown() override
    {
        fInstance.SetConfig(nullptr);
        AnalysisTestBase::TearDown();
    }
    // Run makes its engine after this call, so the new value holds for the next run.
    void Set(const QString& iKey, const QString& iValue)
    {
        fConfig->WriteString(QStringLiteral("Kestrova"), QStringLiteral("AutoCue"), iKey, iValue);
    }
    // The analysis is done when this returns; unlike queued work there is nothing to wait for.
    TRef<IFilePlaylistItem> Run(TCuePositionTypes iTypes, bool iForce)
    {
        const TRef<IFilePlaylistItem> item = NewItem(fFile);
        for (TCuePositionType type : {ptCueIn, ptFadeOut, ptCueOut})
            item->SetCuePosition(type, 99.0);
        MakeInstanceObject<TBassAutoCueEngine>(&fInstance)->PerformAutoCueSelective(item.Get(), iTypes, iForce);
        return item;
    }

    TRef<TIniFileConfiguration> fConfig;
    QString fFile;
};

TEST_F(BassAutoCueEngineTest, DefaultsFindTheFirstAndLastSoundAndTheFade)
{
    const TRef<IFilePlaylistItem> item = Run({ptCueIn, ptFadeOut, ptCueOut}, false);
    // sox's tone rings in a few milliseconds early.
    EXPECT_NEAR(item->GetCuePosition(ptCueIn), 1.5, 0.003);
    // The end of the last sample above a tenth (-20 dB), read off the file.
    EXPECT_NEAR(item->GetCuePosition(ptFadeOut), cFadeOut, 0.001);
    // 1.5 s of silence and 5 s of tone put the last sound at 6.5 s.
    EXPECT_NEAR(item->GetCuePosition(ptCueOut), 6.5, 0.001);
}

TEST_F(BassAutoCueEngineTest, SwitchedOffMarkersAreWrittenAsZeroUnlessForced)
{
    Set(QStringLiteral("FadeOutEnabled"), QStringLiteral("0"));
    // The marker was asked for, so it is written although its search is switched off: it goes from
    // 99 to 0 and does not stay at 99.
    EXPECT_EQ(Run({ptCueIn, ptFadeOut, ptCueOut}, false)->GetCuePosition(ptFadeOut), 0.0);
    EXPECT_NEAR(Run({ptFadeOut}, true)->GetCuePosition(ptFadeOut), cFadeOut, 0.001);
    // Markers not asked for stay as they were.
    EXPECT_EQ(Run({ptFadeOut}, true)->GetCuePosition(ptCueIn), 99.0);
}

TEST_F(BassAutoCueEngineTest, MaxFadeLengthShortensCueOutOnlyWhenBothAreSearched)
{
    Set(QStringLiteral("MaxFadeLength"), QStringLiteral("0.1"));
    Set(QStringLiteral("BufferSize"), QStringLiteral("5000"));
    const TRef<IFilePlaylistItem> both = Run({ptFadeOut, ptCueOut}, false);
    // Unlimited, the fade would last about 0.28 s, from 6.215 to 6.5. With the limit the cue-out
    // moves forward to about 6.315.
    EXPECT_NEAR(both->GetCuePosition(ptCueOut), both->GetCuePosition(ptFadeOut) + 0.1, 1e-9);
    // Without a fade-out search there is no start to count the limit from, so the cue-out stays at
    // the last sound.
    EXPECT_NEAR(Run({ptCueOut}, false)->GetCuePosition(ptCueOut), 6.5, 0.01);
}

TEST_F(BassAutoCueEngineTest, ThresholdsAreReadWithEitherSeparatorAndTruncated)
{
    // 1 s at 0.48 (-6.4 dB), then 1 s at 0.9.
    std::vector<float> samples(size_t(44100 * 2), 0.48f);
    std::fill(samples.begin() + 44100, samples.end(), 0.9f);
    fFile = Path(QStringLiteral("steps.wav"));
    WriteFloatWav(fFile, 44100, 1, samples);
    // -6,7 is read as -6 dB, which the first second stays below.
    Set(QStringLiteral("CueInThreshold"), QStringLiteral("-6,7"));
    // -6 dB is an amplitude of 0.501, above the 0.48 of the first second, so the cue-in falls on
    // the step at 1 s. Unshortened, -6.7 dB would be 0.462 and the very first sample would already
    // pass.
    EXPECT_NEAR(Run({ptCueIn}, false)->GetCuePosition(ptCueIn), 1.0, 0.001);
    Set(QStringLiteral("CueInThreshold"), QStringLiteral("-7.9"));
    // -7.9 becomes -7 dB, an amplitude of 0.447, which 0.48 exceeds from the first sample on.
    EXPECT_EQ(Run({ptCueIn}, false)->GetCuePosition(ptCueIn), 0.0);
}

TEST_F(BassAutoCueEngineTest, SilenceGivesZeroForEveryRequestedMarker)
{
    fFile = Sox(QStringLiteral("silence.wav"), {QStringLiteral("trim"), QStringLiteral("0"), QStringLiteral("2")},
                44100, 2, cFloatWav);
    // The markers start at 99, so the zeros show that they were written and not skipped when no
    // sound was found.
    const TRef<IFilePlaylistItem> item = Run({ptCueIn, ptFadeOut, ptCueOut}, false);
    for (TCuePositionType type : {ptCueIn, ptFadeOut, ptCueOut})
        EXPECT_EQ(item->GetCuePosition(type), 0.0);
}

// Compressed audio is read in one pass forward; PCM from both ends. The
// same samples give the same markers either way (FLAC is lossless), also
// with a block size that splits the file into many blocks.
TEST_F(BassAutoCueEngineTest, CompressedAudioGivesTheMarkersOfTheSameSamplesAsPCM)
{
    // FLAC stores integer samples, so the float source is brought to 24 bits for both files;
    // otherwise the two would not hold the same samples.
    const QString pcm = Path(QStringLiteral("faded24.wav"));
    const QString flac = Path(QStringLiteral("faded.flac"));
    ASSERT_TOOL(QStringLiteral("sox"), {fFile, QStringLiteral("-b"), QStringLiteral("24"), pcm});
    ASSERT_TOOL(QStringLiteral("sox"), {fFile, QStringLiteral("-b"), QStringLiteral("24"), flac});
    for (const char* buffer : {"262144", "5000"}) {
        SCOPED_TRACE(buffer);
        Set(QStringLiteral("BufferSize"), QString::fromLatin1(buffer));
        // Run reads fFile, so the two formats are analysed by switching it between the calls.
        fFile = pcm;
        const TRef<IFilePlaylistItem> fromPCM = Run({ptCueIn, ptFadeOut, ptCueOut}, false);
        fFile = flac;
        const TRef<IFilePlaylistItem> fromFLAC = Run({ptCueIn, ptFadeOut, ptCueOut}, false);
        for (TCuePositionType type : {ptCueIn, ptFadeOut, ptCueOut})
            EXPECT_NEAR(fromFLAC->GetCuePosition(type), fromPCM->GetCuePosition(type), 1e-6) << int(type);
        // Agreement alone could also come from two equally wrong results, so the markers are held
        // against the known positions as well.
        EXPECT_NEAR(fromFLAC->GetCuePosition(ptCueIn), 1.5, 0.003);
        EXPECT_NEAR(fromFLAC->GetCuePosition(ptCueOut), 6.5, 0.001);
    }
}

} // namespace
