// The waveform strip of a player panel over a real playlist and player,
// with a peak analyzer the test decides about: the empty scale while the
// peaks are being computed, the peaks once they are there, and never a
// strip of the bare background.

#include "GUI/Playback/OrdinaryPlayerForm.h"

#include "GUI/GUIEnumerationTables.h"
#include "GUI/GUITestSupport.h"
#include "GUI/Playback/PlayerWaveform.h"
#include "Playout/PlaybackControlTestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Half the full scale everywhere, once the test says the peaks are computed.
class TTestPeakAnalyzer final : public TRefCounted, public IPeakAnalyzer
{
public:
    explicit TTestPeakAnalyzer(std::atomic<bool>& iReady) : fReady(iReady) {}

    void Initialize(IPlaylistItem*) override {}
    bool GetData(double, double, std::vector<float>& ioData) override
    {
        std::fill(ioData.begin(), ioData.end(), fReady ? 0.5f : 0.0f);
        return fReady;
    }
    void SetCacheData(int, int, const TPeakData&) override {}
    void ClearCache() override {}

private:
    ~TTestPeakAnalyzer() override = default;

    std::atomic<bool>& fReady;
};

class PlayerWaveformTest : public PlaybackControlTestBase
{
protected:
    void SetUp() override
    {
        PlaybackControlTestBase::SetUp();
        RegisterGUIEnumerationTables();
    }
    void TearDown() override
    {
        fForm.reset();
        PlaybackControlTestBase::TearDown();
    }
    // The tones are no files: the factory gives them the analyzer of items
    // without a file, which is the test's.
    void AddConstructors(TFactoryConstructors& ioConstructors) override
    {
        PlaybackControlTestBase::AddConstructors(ioConstructors);
        ioConstructors.DummyPeakAnalyzer = [this](IInstanceData*, double) -> TRef<IPeakAnalyzer> {
            return MakeRef<TTestPeakAnalyzer>(fPeaksReady);
        };
    }

    // The strip's pixels: its background, the colour on the centre line and
    // a quarter of the height above it, in the middle of the strip.
    struct TPixels
    {
        QRgb Background;
        QRgb Centre;
        QRgb Above;
    };
    static TPixels Pixels(TPlayerWaveform& iWaveform)
    {
        const QImage image = iWaveform.grab().toImage();
        const int x = image.width() / 2 + 3;
        const int middle = image.height() / 2;
        return {image.pixel(1, 1), image.pixel(x, middle), image.pixel(x, middle - image.height() / 4)};
    }

    std::atomic<bool> fPeaksReady{false};
    std::unique_ptr<TOrdinaryPlayerForm> fForm;
};

} // namespace

TEST_F(PlayerWaveformTest, TheScaleShowsUntilThePeaksAreComputedThenThePeaks)
{
    TPlaybackControl& control = MakeControl();
    fForm = std::make_unique<TOrdinaryPlayerForm>(nullptr, &control, control.Player(0), nullptr, &fInstance);
    fForm->resize(319, 220);
    fForm->show();
    TPlayerWaveform* waveform = fForm->GetWaveform();
    ASSERT_NE(waveform, nullptr);
    ASSERT_TRUE(waveform->isVisible()) << "the panel's waveform is shown by its preset";
    ASSERT_GT(waveform->height(), 10);

    // An empty player: the centre line on the background, nothing above it.
    TPixels pixels = Pixels(*waveform);
    EXPECT_NE(pixels.Centre, pixels.Background) << "not a bare strip";
    EXPECT_EQ(pixels.Above, pixels.Background);

    Add(control, {Tone(QStringLiteral("A"), 30.0)});
    ASSERT_TRUE(ProcessEventsUntil([&] {
        fForm->TimerTick();
        return waveform->Item() != nullptr;
    }));
    // Computing: the empty scale.
    EXPECT_FALSE(waveform->HasPeaks());
    pixels = Pixels(*waveform);
    EXPECT_NE(pixels.Centre, pixels.Background);
    EXPECT_EQ(pixels.Above, pixels.Background);

    // Computed: the peaks, at half the height, over the whole strip.
    fPeaksReady = true;
    ASSERT_TRUE(ProcessEventsUntil([&] {
        fForm->TimerTick();
        return waveform->HasPeaks();
    }));
    ASSERT_EQ(int(waveform->Peaks().size()), waveform->width());
    EXPECT_EQ(waveform->Peaks().front(), 0.5f);
    pixels = Pixels(*waveform);
    EXPECT_NE(pixels.Above, pixels.Background) << "the peaks reach above the centre";

    // Closed: no item, the centre line again.
    control.Player(0)->Close();
    ASSERT_TRUE(ProcessEventsUntil([&] {
        fForm->TimerTick();
        return waveform->Item() == nullptr;
    }));
    EXPECT_EQ(Pixels(*waveform).Above, Pixels(*waveform).Background);
}
