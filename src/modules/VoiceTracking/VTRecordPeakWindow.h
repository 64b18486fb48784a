#pragma once

// The scrolling waveform of the voice-track recorder's microphone: the last
// ten seconds of the recording as one peak per pixel, newest on the right.
// The recording thread feeds raw samples (Feed); the GUI thread sizes the
// window to its panel (Resize) and paints it. The peak array and its count
// are shared under the window's lock; the running peak and sample counter
// belong to the feeding thread alone (a resize only tells it to start
// over). A window of width 0 (a minimised panel) keeps no peaks at all.

#include "Classes/FileAccess/MemoryFileData.h"
#include "Playlist/Sources/SampleFormatTypes.h"

#include <QColor>

#include <atomic>
#include <mutex>
#include <vector>

class QPainter;

class TVTRecordPeakWindow
{
public:
    // The seconds the window spans.
    static constexpr int cWindowSeconds = 10;

    // GUI thread. iWidth pixels, all 0; iSampleRate 0: no record device.
    void Resize(int iWidth, int iSampleRate, int iChannelCount, TSampleFormat iFormat);
    // Recording thread: interleaved samples in the format of the last resize.
    void Feed(const void* iBuffer, qint64 iByteCount);

    // Copies under the lock.
    std::vector<float> Values() const;
    int Count() const;
    int SamplesPerPixel() const { return fSamplesPerPixel.load(); }

    // One vertical line per peak, at least a pixel high, on the background.
    void Paint(QPainter& ioPainter, int iWidth, int iHeight, const QColor& iBackground, const QColor& iWave) const;

private:
    void Merge(const std::vector<float>& iPeaks, std::size_t iCount);

    mutable std::mutex fMutex;
    std::vector<float> fData;
    int fCount = 0;

    std::atomic<int> fSamplesPerPixel{0};
    std::atomic<int> fFormat{int(sfFloat)};
    std::atomic<unsigned> fGeneration{0};
    // The feeding thread's own.
    unsigned fFedGeneration = 0;
    float fPeak = 0;
    int fSampleCount = 0;
    std::vector<float> fLocal;
};

// Appendable memory data that hands every appended block on to the peak
// window as well, in order: what the record device writes the recording into.
class TVTMemoryStreamAdapter : public TMemoryFileData
{
    KV_CLASS(TVTMemoryStreamAdapter, TMemoryFileData)

public:
    TVTMemoryStreamAdapter(IInstanceData* iInstance, TVTRecordPeakWindow* iPeaks);

    qint32 Append(const void* iBuffer, qint32 iCount) override;

protected:
    ~TVTMemoryStreamAdapter() override = default;

private:
    TVTRecordPeakWindow* const fPeaks;
};
