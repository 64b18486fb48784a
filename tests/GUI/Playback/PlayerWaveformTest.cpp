// The waveform strip of a player panel over a real playlist and player,
// with a peak analyzer the test decides about: the inactive strip without
// an item, the item's extent with the busy indicator while the peaks are
// being computed, the peaks once the analyzer says they are there.

#include "GUI/Playback/OrdinaryPlayerForm.h"

#include "Foundation/KestrovaAttributes.h"
#include "GUI/GUIEnumerationTables.h"
#include "GUI/GUITestSupport.h"
#include "GUI/Waveform/WaveformDisplay.h"
#include "Playout/PlaybackControlTestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Half the full scale everywhere, once the test says the peaks are
// computed; it tells its observers then, as the engine's analyzer does.
class TTestPeakAnalyzer final : public TUpdateObject, public virtual IPeakAnalyzer
{
    KV_CLASS(TTestPeakAnalyzer, TUpdateObject)

public:
    TTestPeakAnalyzer(IInstanceData* iInstance, std::atomic<bool>& iReady) : TUpdateObject(iInstance), fReady(iReady) {}

    void Initialize(IPlaylistItem*) override {}
    bool GetData(double, double, std::vector<float>& ioData) override
    {
        std::fill(ioData.begin(), ioData.end(), fReady ? 0.5f : 0.0f);
        return fReady;
    }
    void SetCacheData(int, int, const TPeakData&) override {}
    void ClearCache() override {}
    void AnnounceData() { NotifyObservers(MSG_DATA_READY, {}); }

private:
    ~TTestPeakAnalyzer() override = default;

    std::atomic<bool>& fReady;
};

KV_DEFINE_CLASS(TTestPeakAnalyzer, [](TClassInfoBuilder<TTestPeakAnalyzer>& b) {
    b.Implements<IPeakAnalyzer>();
})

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
        fAnalyzers.clear();
        PlaybackControlTestBase::TearDown();
    }
    // The tones are no files: the factory gives them the analyzer of items
    // without a file, which is the test's.
    void AddConstructors(TFactoryConstructors& ioConstructors) override
    {
        PlaybackControlTestBase::AddConstructors(ioConstructors);
        ioConstructors.DummyPeakAnalyzer = [this](IInstanceData* iInstance, double) -> TRef<IPeakAnalyzer> {
            const TRef<TTestPeakAnalyzer> analyzer = MakeInstanceObject<TTestPeakAnalyzer>(iInstance, fPeaksReady);
            fAnalyzers.append(analyzer);
            return analyzer;
        };
    }

    // The strip's pixels: at its top right (away from the position line at
    // the start), on the centre line and a quarter of the height above it,
    // right of the middle (away from the busy indicator).
    struct TPixels
    {
        QRgb Corner;
        QRgb Centre;
        QRgb Above;
    };
    static TPixels Pixels(TWaveformDisplay& iWaveform)
    {
        const QImage image = iWaveform.grab().toImage();
        const int x = image.width() / 2 + image.height() / 4;
        const int middle = image.height() / 2;
        return {image.pixel(image.width() - 2, 1), image.pixel(x, middle), image.pixel(x, middle - image.height() / 4)};
    }

    std::atomic<bool> fPeaksReady{false};
    QList<TRef<TTestPeakAnalyzer>> fAnalyzers;
    std::unique_ptr<TOrdinaryPlayerForm> fForm;
};

} // namespace

TEST_F(PlayerWaveformTest, TheStripShowsTheItemWhileItsPeaksComeAndThenThePeaks)
{
    TPlaybackControl& control = MakeControl();
    fForm = std::make_unique<TOrdinaryPlayerForm>(nullptr, &control, control.Player(0), nullptr, &fInstance);
    fForm->resize(319, 220);
    fForm->show();
    TWaveformDisplay* waveform = fForm->GetWaveform();
    ASSERT_NE(waveform, nullptr);
    ASSERT_TRUE(waveform->isVisible()) << "the panel's waveform is shown by its preset";
    ASSERT_GT(waveform->height(), 10);
    const TWaveformColors colors = waveform->Skin().ResolveColors(fForm->SkinManager());

    // An empty player: the inactive colour over the whole strip.
    TPixels pixels = Pixels(*waveform);
    EXPECT_EQ(QColor(pixels.Corner), colors[wcInactive]);
    EXPECT_EQ(pixels.Centre, pixels.Corner);

    Add(control, {Tone(QStringLiteral("A"), 30.0)});
    ASSERT_TRUE(ProcessEventsUntil([&] {
        fForm->TimerTick();
        return waveform->GetItem() != nullptr;
    }));
    // Computing: the item's extent with its centre line, nothing above it yet.
    pixels = Pixels(*waveform);
    EXPECT_TRUE(waveform->HasIncompleteData());
    EXPECT_EQ(QColor(pixels.Corner), colors[wcBackground]);
    EXPECT_NE(pixels.Centre, pixels.Corner);
    EXPECT_EQ(pixels.Above, pixels.Corner);

    // Computed and announced: the peaks, at half the height, over the whole strip.
    fPeaksReady = true;
    ASSERT_FALSE(fAnalyzers.isEmpty());
    fAnalyzers.last()->AnnounceData();
    ASSERT_TRUE(ProcessEventsUntil([&] {
        Pixels(*waveform);
        return !waveform->HasIncompleteData();
    }));
    ASSERT_EQ(int(waveform->PeakData().size()), waveform->width());
    EXPECT_EQ(waveform->PeakData().front(), 0.5f);
    EXPECT_NE(Pixels(*waveform).Above, Pixels(*waveform).Corner) << "the peaks reach above the centre";

    // Gone from the list: no item, the inactive strip again. (A player closed
    // by hand could be loaded again with the same item by the next rule run.)
    {
        const TUpdateScope<TPlaybackControl> update(control);
        control.Clear();
    }
    Rules(control);
    ASSERT_TRUE(ProcessEventsUntil([&] {
        fForm->TimerTick();
        return waveform->GetItem() == nullptr;
    }));
    EXPECT_EQ(QColor(Pixels(*waveform).Corner), colors[wcInactive]);
}
