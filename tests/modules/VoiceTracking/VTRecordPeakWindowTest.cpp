/*
 * Feeds blocks of samples into a peak window and checks the peaks it keeps, what it paints, and
 * what it gets from a memory stream adapter. Every test calls Resize before feeding, because the
 * number of samples that make up one peak comes from the width and the sample rate. Feed then
 * collects samples until a pixel is full, and Values returns the finished peaks, oldest first.
 */
#include "modules/VoiceTracking/VTRecordPeakWindow.h"

#include "Classes/Fakes/FakeInstanceData.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Feed takes its length in bytes, so the sample count is multiplied by the sample size.
void FeedFloats(TVTRecordPeakWindow& ioWindow, const std::vector<float>& iSamples)
{
    ioWindow.Feed(iSamples.data(), qint64(iSamples.size() * sizeof(float)));
}

TEST(VTRecordPeakWindowTest, PeaksScrollInNewestOnTheRight)
{
    TVTRecordPeakWindow window;
    // 4 pixels over 10 s of one sample a second: 2 samples a pixel.
    window.Resize(4, 1, 1, sfFloat);
    ASSERT_EQ(window.SamplesPerPixel(), 2);
    FeedFloats(window, {0.1f, 0.2f});
    EXPECT_EQ(window.Values(), (std::vector<float>{0.2f}));
    // Only the positive excursion counts; more peaks than pixels keep the newest.
    FeedFloats(window, {0.3f, -0.9f, 0.5f, 0.4f, 0.7f, 0.0f, 0.9f, 0.1f});
    // The pairs give 0.3, 0.5, 0.7 and 0.9. With the earlier 0.2 that makes five peaks for four
    // pixels, so 0.2 drops out.
    EXPECT_EQ(window.Values(), (std::vector<float>{0.3f, 0.5f, 0.7f, 0.9f}));
    // A block split inside a pixel continues where it stopped.
    FeedFloats(window, {1.0f});
    FeedFloats(window, {0.0f});
    EXPECT_EQ(window.Values(), (std::vector<float>{0.5f, 0.7f, 0.9f, 1.0f}));
}

TEST(VTRecordPeakWindowTest, SixteenBitSamplesAreScaledToUnity)
{
    TVTRecordPeakWindow window;
    window.Resize(2, 2, 1, sf16bit);
    // 10 s at 2 samples a second are 20 samples, shared by 2 pixels.
    ASSERT_EQ(window.SamplesPerPixel(), 10);
    // Full scale is 32768, so 16384 has to come out as 0.5.
    const std::vector<qint16> samples(10, 16384);
    window.Feed(samples.data(), qint64(samples.size() * sizeof(qint16)));
    EXPECT_EQ(window.Values(), (std::vector<float>{0.5f}));
}

TEST(VTRecordPeakWindowTest, AResizeStartsOverAndAZeroWidthKeepsNoPeaks)
{
    TVTRecordPeakWindow window;
    window.Resize(4, 1, 1, sfFloat);
    FeedFloats(window, {0.1f, 0.2f, 0.9f});
    window.Resize(4, 1, 1, sfFloat);
    EXPECT_EQ(window.Count(), 0);
    // The half-collected 0.9 is gone with the resize.
    FeedFloats(window, {0.1f, 0.2f});
    EXPECT_EQ(window.Values(), (std::vector<float>{0.2f}));

    // A minimised panel: the recording goes on, the window stays empty.
    window.Resize(0, 48000, 2, sfFloat);
    EXPECT_EQ(window.SamplesPerPixel(), 0);
    FeedFloats(window, std::vector<float>(96000, 0.5f));
    EXPECT_EQ(window.Count(), 0);
    QImage image(1, 1, QImage::Format_RGB32);
    QPainter painter(&image);
    window.Paint(painter, 0, 10, Qt::black, Qt::white);
}

TEST(VTRecordPeakWindowTest, PaintingDrawsAtLeastAPixelPerPeak)
{
    TVTRecordPeakWindow window;
    window.Resize(3, 1, 1, sfFloat);
    // 3 samples a pixel: silence, full scale, and nothing yet.
    FeedFloats(window, {0, 0, 0, 1, 1, 1});
    QImage image(3, 12, QImage::Format_RGB32);
    {
        // The painter lives in its own block so that it has ended before the pixels are read.
        QPainter painter(&image);
        window.Paint(painter, 3, 12, Qt::black, Qt::white);
    }
    auto lit = [&](int iX) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            count += image.pixelColor(iX, y) == Qt::white ? 1 : 0;
        return count;
    };
    // A peak of zero still draws a thin line, one or two pixels high.
    EXPECT_GE(lit(0), 1);
    EXPECT_LE(lit(0), 2);
    EXPECT_GE(lit(1), 10);
    // Nothing fills the image beforehand, so the black in the empty column has to come from Paint.
    EXPECT_EQ(lit(2), 0);
}

TEST(VTRecordPeakWindowTest, TheMemoryAdapterKeepsTheBytesAndFeedsTheWindow)
{
    TFakeInstanceData instance;
    TVTRecordPeakWindow window;
    window.Resize(4, 1, 1, sfFloat);
    const TRef<TVTMemoryStreamAdapter> data = MakeInstanceObject<TVTMemoryStreamAdapter>(&instance, &window);
    const std::vector<float> samples{0.25f, 0.5f};
    // Two floats of 4 bytes each: the adapter counts bytes, while the window makes one peak of
    // them.
    EXPECT_EQ(data->Append(samples.data(), qint32(samples.size() * sizeof(float))), 8);
    EXPECT_EQ(data->GetSize(), 8);
    std::vector<float> back(2);
    EXPECT_EQ(data->Read(0, back.data(), 8), 8);
    EXPECT_EQ(back, samples);
    EXPECT_EQ(window.Values(), (std::vector<float>{0.5f}));
}

} // namespace
