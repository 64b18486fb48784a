/*
 * Reduces the microphone's sample stream to one peak per pixel and paints the latest ones.
 * TVTMemoryStreamAdapter stores each appended block and passes it to Feed, which collects finished
 * peaks in a buffer of its own and merges them under the lock once per block. Resize stores a new
 * scale and raises a generation counter; Feed notices that at its next block and drops its
 * half-finished peak.
 */
#include "modules/VoiceTracking/VTRecordPeakWindow.h"

#include <QPainter>

#include <algorithm>
#include <cstring>

KV_DEFINE_CLASS(TVTMemoryStreamAdapter, [](TClassInfoBuilder<TVTMemoryStreamAdapter>&) {})

void TVTRecordPeakWindow::Resize(int iWidth, int iSampleRate, int iChannelCount, TSampleFormat iFormat)
{
    const int width = std::max(0, iWidth);
    std::lock_guard lock(fMutex);
    fData.assign(std::size_t(width), 0.0f);
    fCount = 0;
    // Without a width there is nothing to show: no peaks are collected.
    const qint64 perPixel =
        width > 0 ? qint64(std::max(0, iSampleRate)) * std::max(0, iChannelCount) * cWindowSeconds / width : 0;
    // At 48000 Hz, 2 channels and 400 pixels this is 48000 * 2 * 10 / 400 = 2400 interleaved
    // samples per peak. The clamp keeps the value within an int, and 0 makes Feed return early.
    fSamplesPerPixel.store(int(std::clamp<qint64>(perPixel, 0, 1 << 30)));
    fFormat.store(int(iFormat));
    // Raised after scale and format are stored, so a Feed that sees the new generation also reads
    // the new values.
    fGeneration.fetch_add(1);
}

void TVTRecordPeakWindow::Feed(const void* iBuffer, qint64 iByteCount)
{
    const unsigned generation = fGeneration.load();
    if (generation != fFedGeneration) {
        fFedGeneration = generation;
        fPeak = 0;
        fSampleCount = 0;
    }
    const int perPixel = fSamplesPerPixel.load();
    if (perPixel <= 0 || !iBuffer || iByteCount <= 0)
        return;
    const bool is16Bit = fFormat.load() == int(sf16bit);
    const qint64 sampleSize = is16Bit ? 2 : 4;
    const qint64 samples = iByteCount / sampleSize;
    const char* bytes = static_cast<const char*>(iBuffer);
    std::size_t collected = 0;
    for (qint64 i = 0; i < samples; ++i) {
        float sample;
        if (is16Bit) {
            qint16 value;
            std::memcpy(&value, bytes + i * 2, 2);
            sample = float(value) / 32768.0f;
        } else {
            std::memcpy(&sample, bytes + i * 4, 4);
        }
        // Signed: only the positive excursion counts.
        fPeak = std::max(fPeak, sample);
        // A pixel may span several blocks: peak and counter are members and carry over to the next
        // call.
        if (++fSampleCount >= perPixel) {
            // Doubles from 16 and keeps its size between calls, so the recording thread soon stops
            // allocating.
            if (collected == fLocal.size())
                fLocal.resize(std::max<std::size_t>(16, fLocal.size() * 2));
            fLocal[collected++] = fPeak;
            fPeak = 0;
            fSampleCount = 0;
        }
    }
    if (collected > 0)
        Merge(fLocal, collected);
}

void TVTRecordPeakWindow::Merge(const std::vector<float>& iPeaks, std::size_t iCount)
{
    std::lock_guard lock(fMutex);
    const std::size_t length = fData.size();
    if (length == 0)
        return;
    // More new peaks than pixels: the newest ones replace the whole content.
    if (iCount > length) {
        std::copy(iPeaks.begin() + std::ptrdiff_t(iCount - length), iPeaks.begin() + std::ptrdiff_t(iCount),
                  fData.begin());
        fCount = int(length);
        return;
    }
    const std::size_t room = length - std::size_t(fCount);
    // With 400 pixels, 398 peaks held and 5 new ones, room is 2, so the oldest 3 are shifted out,
    // 395 remain, and the append below fills the window to 400.
    if (room < iCount) {
        const std::size_t shift = iCount - room;
        std::copy(fData.begin() + std::ptrdiff_t(shift), fData.begin() + fCount, fData.begin());
        fCount -= int(shift);
    }
    std::copy(iPeaks.begin(), iPeaks.begin() + std::ptrdiff_t(iCount), fData.begin() + fCount);
    fCount += int(iCount);
}

std::vector<float> TVTRecordPeakWindow::Values() const
{
    std::lock_guard lock(fMutex);
    return std::vector<float>(fData.begin(), fData.begin() + fCount);
}

int TVTRecordPeakWindow::Count() const
{
    std::lock_guard lock(fMutex);
    return fCount;
}

void TVTRecordPeakWindow::Paint(QPainter& ioPainter, int iWidth, int iHeight, const QColor& iBackground,
                                const QColor& iWave) const
{
    ioPainter.fillRect(0, 0, iWidth, iHeight, iBackground);
    ioPainter.setPen(iWave);
    const double half = (iHeight - 2) / 2.0;
    std::lock_guard lock(fMutex);
    const int count = std::min({iWidth, fCount, int(fData.size())});
    for (int x = 0; x < count; ++x) {
        const double v = std::clamp(double(fData[std::size_t(x)]), -2.0, 2.0);
        // A peak of 0 lies in the middle. At height 102 half is 50, so a peak of 0.5 draws from 25
        // to 75.
        const int top = int(half * (1 - v));
        // Silence still draws a one-pixel line.
        const int bottom = std::max(int(half * (1 + v)), int(half) + 1);
        ioPainter.drawLine(x, top, x, bottom);
    }
}

TVTMemoryStreamAdapter::TVTMemoryStreamAdapter(IInstanceData* iInstance, TVTRecordPeakWindow* iPeaks)
    : TMemoryFileData(iInstance)
    , fPeaks(iPeaks)
{
}

// The block is stored first and then shown; the peak window may be null, in which case this is a
// plain append.
qint32 TVTMemoryStreamAdapter::Append(const void* iBuffer, qint32 iCount)
{
    const qint32 result = TMemoryFileData::Append(iBuffer, iCount);
    if (fPeaks && iCount > 0)
        fPeaks->Feed(iBuffer, iCount);
    return result;
}
