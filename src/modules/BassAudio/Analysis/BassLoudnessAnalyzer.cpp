/*
 * Decodes audio once and derives its integrated loudness, sample and true peak, duration, and the
 * first and last position at which each of 101 levels is reached. A file, an open decode stream
 * and a caller's channel all end in the template AnalyzeReader, which needs only Info, Length,
 * Seconds and Read from its source. Decoding and level recording stay on the calling thread while
 * a helper thread feeds libebur128 one block behind.
 */
#include "modules/BassAudio/Analysis/BassLoudnessAnalyzer.h"

#include "Foundation/ProgressIndicator.h"
#include "modules/BassAudio/Sources/BassDecodeStream.h"
#include "modules/BassAudio/BassErrors.h"

#include <QCoreApplication>

#include <ebur128.h>

#include <cmath>
#include <future>
#include <memory>
#include <vector>

KV_DEFINE_CLASS(TBassLoudnessAnalyzer, [](TClassInfoBuilder<TBassLoudnessAnalyzer>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("BassLoudnessAnalyzer")));
    b.Implements<ILoudnessAnalyzer, ILoudnessChannelAnalyzer>();
})

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

constexpr int cLevelSteps = 32768;
constexpr quint32 cBlockBytes = 1048576;

// ebur128_destroy takes the address of the pointer and nulls it; here that is only the local
// parameter.
struct TEbur128Deleter
{
    void operator()(ebur128_state* iState) const
    {
        if (iState)
            ebur128_destroy(&iState);
    }
};
using TEbur128State = std::unique_ptr<ebur128_state, TEbur128Deleter>;

// Full scale 1.0 gives 0 dB and 0.5 about -6.02 dB. Silence gives -200 instead of the minus
// infinity of log10(0).
double PeakToDb(double iPeak)
{
    const float peak = float(iPeak);
    return peak > 0.0f ? 20.0 * std::log10(double(peak)) : -200.0;
}

} // namespace

TBassLoudnessAnalyzer::TBassLoudnessAnalyzer(IInstanceData* iInstance)
    : TInstanceObject(iInstance)
{
}

// Only a failure to open is reworded into a translated message; errors during the analysis itself
// pass through unchanged.
void TBassLoudnessAnalyzer::AnalyzeFile(IFileData* iData, TLoudnessInfo& ioResult, IProgressIndicator* iProgress)
{
    std::unique_ptr<TBassDecodeStream> stream;
    try {
        stream = std::make_unique<TBassDecodeStream>(iData, true, QStringLiteral("BASS_StreamCreateFile"));
    } catch (const EBassAudio&) {
        throw Exception(Tr("BASS_StreamCreateFile: Error %1").arg(BassErrorToText(AlGetLastError())));
    }
    AnalyzeStream(*stream, ioResult, iProgress);
}

namespace {

// A decoding channel of the caller's, read from where it stands.
class TChannelReader
{
public:
    explicit TChannelReader(TBassHandle iChannel) : fChannel(iChannel)
    {
        BassCheck(QStringLiteral("BASS_ChannelGetInfo"), AlChannelGetInfo(iChannel, fInfo));
        // Seconds divides by both values, so a channel without them is refused here.
        if (fInfo.Channels == 0 || fInfo.Rate == 0)
            RaiseBassError(QStringLiteral("BASS_ChannelGetInfo"), aleFormat);
        // A failed length query becomes 0, and the duration is then taken from the bytes actually
        // read.
        fLength = qMax<qint64>(0, AlChannelGetLength(iChannel));
    }
    const TAlChannelInfo& Info() const { return fInfo; }
    qint64 Length() const { return fLength; }
    // For stereo at 44,100 Hz, 352,800 bytes / 4 / 2 / 44,100 = 1 second.
    double Seconds(qint64 iBytes) const { return double(iBytes) / 4.0 / double(fInfo.Channels) / double(fInfo.Rate); }
    qint64 Read(void* oBuffer, quint32 iBytes) { return AlChannelGetData(fChannel, oBuffer, iBytes); }

private:
    // Borrowed: the reader never frees the channel.
    TBassHandle fChannel;
    TAlChannelInfo fInfo;
    qint64 fLength = 0;
};

template <class TReader>
void AnalyzeReader(TReader& iStream, TLoudnessInfo& ioResult, IProgressIndicator* iProgress)
{
    TRef<IProgressIndicator> progress(iProgress);
    if (!progress)
        progress = MakeRef<TDummyProgressIndicator>();
    // Works on a copy that is stored only at the very end, so an exception leaves the caller's
    // record as it was. Levels that cannot be measured stay unknown.
    TLoudnessInfo result = ioResult;
    result.Levels = {cUnknownLevel, cUnknownLevel, cUnknownLevel};

    const unsigned channels = iStream.Info().Channels;
    // True peak mode includes the sample peak, so both can be queried afterwards.
    TEbur128State state(ebur128_init(channels, iStream.Info().Rate, EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK));
    if (!state)
        throw EBassAudio(QStringLiteral("ebur128_init: %1 channels at %2 Hz").arg(channels).arg(iStream.Info().Rate));
    // A mono file is heard on both sides.
    if (channels == 1)
        ebur128_set_channel(state.get(), 0, EBUR128_DUAL_MONO);

    // Byte position of the first and last sample at each level from 0 to 32767; -1 means that the
    // level did not occur.
    std::vector<qint64> first(cLevelSteps, -1);
    std::vector<qint64> last(cLevelSteps, -1);
    // Two blocks: the loudness of one is measured on a helper thread while
    // the next is decoded and its levels recorded.
    std::vector<float> buffers[2] = {std::vector<float>(cBlockBytes / sizeof(float)),
                                     std::vector<float>(cBlockBytes / sizeof(float))};
    // Must stay declared after the state and the buffers. The future of std::async waits in its
    // destructor, so when an exception leaves the loop the helper finishes before the memory it
    // uses is released.
    std::future<void> measuring;

    const TRef<IProgressIndicatorAccess> access = progress->StartProgressWithCount(iStream.Length(), rmPercent);
    TRef<ISimpleProgressIndicatorAccess> simple;
    Supports<ISimpleProgressIndicatorAccess>(access.Get(), simple);
    qint64 position = 0;
    int current = 0;
    // The helper may still be reading the other buffer while this one is filled; the wait further
    // down ends that before the buffers swap again.
    for (;; current ^= 1) {
        std::vector<float>& buffer = buffers[current];
        const qint64 bytes = iStream.Read(buffer.data(), cBlockBytes);
        if (bytes <= 0)
            break;
        const size_t samples = size_t(bytes) / sizeof(float);
        qint64* const firstTable = first.data();
        qint64* const lastTable = last.data();
        for (size_t i = 0; i < samples; ++i, position += 4) {
            // NaN and negative products become level 0, overlarge ones the top level.
            const float scaled = std::fabs(buffer[i]) * 32767.0f;
            // A sample of 0.5 scales to 16383.5 and lands in level 16383.
            const int level = scaled >= float(cLevelSteps - 1) ? cLevelSteps - 1 : scaled > 0.0f ? int(scaled) : 0;
            if (firstTable[level] < 0) [[unlikely]]
                firstTable[level] = position;
            lastTable[level] = position;
        }
        // The state is not shared between threads, and blocks must be added in order, so the
        // previous one has to finish first.
        if (measuring.valid())
            measuring.get();
        measuring = std::async(std::launch::async, [&state, &buffer, frames = samples / channels] {
            ebur128_add_frames_float(state.get(), buffer.data(), frames);
        });
        if (simple)
            simple->SetPosition(position);
    }
    // The last block must be in the state before peaks and loudness are read.
    if (measuring.valid())
        measuring.get();

    // From the top down, so entry n covers every sample at level n or above.
    for (int n = cLevelSteps - 2; n >= 0; --n) {
        // With first[n] = 8000 and first[n + 1] = 4000, entry n becomes 4000, as the louder sample
        // reaches level n as well. An unused entry takes its neighbour's value, which may also be
        // -1.
        if (first[n] < 0 || (first[n + 1] >= 0 && first[n + 1] < first[n]))
            first[n] = first[n + 1];
        if (last[n + 1] > last[n])
            last[n] = last[n + 1];
    }

    result.Duration = iStream.Seconds(iStream.Length() > 0 ? iStream.Length() : position);
    double samplePeak = 0.0;
    double truePeak = 0.0;
    for (unsigned c = 0; c < channels; ++c) {
        double value = 0.0;
        // The loudest channel decides; a channel whose query fails is left out.
        if (ebur128_sample_peak(state.get(), c, &value) == EBUR128_SUCCESS)
            samplePeak = std::max(samplePeak, value);
        if (ebur128_true_peak(state.get(), c, &value) == EBUR128_SUCCESS)
            truePeak = std::max(truePeak, value);
    }
    result.Levels[ltPeak] = PeakToDb(samplePeak);
    result.Levels[ltTruePeak] = PeakToDb(truePeak);
    double loudness = 0.0;
    // Digital silence yields minus infinity, which is rejected here, so the loudness stays
    // unknown.
    if (ebur128_loudness_global(state.get(), &loudness) == EBUR128_SUCCESS && std::isfinite(loudness))
        result.Levels[ltLoudness] = loudness;

    // Entry k stands for k - 100 dB: entry 100 is full scale, level 32767, and entry 80 is -20 dB,
    // 3276.7 cut to 3276. Entries 0 to 9 fall to level 0 and so cover every sample.
    for (int k = 0; k <= 100; ++k) {
        const double linear = std::pow(10.0, double(k - 100) / 20.0) * 32767.0;
        const int index = qBound(0, int(linear), cLevelSteps - 1);
        result.FirstSampleValuePosition[size_t(k)] = first[size_t(index)] < 0 ? -1.0 : iStream.Seconds(first[size_t(index)]);
        // This is the start of the last sample at that level, and -1.0 means the level is never
        // reached.
        result.LastSampleValuePosition[size_t(k)] = last[size_t(index)] < 0 ? -1.0 : iStream.Seconds(last[size_t(index)]);
    }
    ioResult = result;
}

} // namespace

void TBassLoudnessAnalyzer::AnalyzeStream(TBassDecodeStream& iStream, TLoudnessInfo& ioResult,
                                          IProgressIndicator* iProgress)
{
    AnalyzeReader(iStream, ioResult, iProgress);
}

// The channel is consumed by the analysis and stays the caller's to free.
void TBassLoudnessAnalyzer::AnalyzeChannel(TBassHandle iChannel, TLoudnessInfo& ioResult, IProgressIndicator* iProgress)
{
    TChannelReader reader(iChannel);
    AnalyzeReader(reader, ioResult, iProgress);
}
