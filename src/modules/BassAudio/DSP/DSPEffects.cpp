#include "modules/BassAudio/DSP/DSPEffects.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// 10 ms steps of the dynamic amplification.
constexpr int cDampStepsPerSecond = 100;
// The dynamic amplification's largest gain (+60 dB).
constexpr float cDampMaxGain = 1000.0f;
// The longest echo delay, in seconds.
constexpr float cEchoMaxDelay = 60.0f;
// Levels below this count as silence in the detectors (−400 dB), which
// also keeps their logarithms finite.
constexpr float cFloorLevel = 1e-20f;
// State values below this are flushed to 0, so recursive filters never
// run on denormal numbers.
constexpr float cDenormal = 1e-30f;

// render path
float Flushed(float iValue) noexcept
{
    return std::fabs(iValue) < cDenormal ? 0.0f : iValue;
}

// The per-frame factor of a one-pole follower with time constant iMs.
// render path
float PoleOf(float iMs, int iRate) noexcept
{
    const float frames = iMs * 0.001f * float(iRate);
    return frames <= 1.0f ? 0.0f : std::exp(-1.0f / frames);
}

// render path
float DBToGain(float iDB) noexcept
{
    return std::exp2(iDB * 0.16609640474f); // log2(10) / 20
}

// render path
float GainToDB(float iGain) noexcept
{
    return 6.0205999133f * std::log2(std::max(iGain, cFloorLevel)); // 20 / log2(10)
}

// ---- volume ----

// Cells: channel, volume (linear).
class TVolumeEffect final : public TDSPEffect
{
public:
    // control side
    TVolumeEffect(int iRate, int iChannels) : TDSPEffect(iRate, iChannels, 2) {}

    // render path
    void Process(float* ioSamples, uint32_t iFrames) noexcept override
    {
        if (TakeParameters(fRow)) {
            const float target = CellFloat(fRow[1]);
            // A change ramps over 5 ms, so a fader makes no zipper noise.
            const uint32_t rampFrames = uint32_t(std::max(1, fRate / 200));
            fStep = fStarted ? (target - fGain) / float(rampFrames) : 0.0f;
            fRampLeft = fStarted ? rampFrames : 0;
            fGain = fStarted ? fGain : target;
            fTarget = target;
            fStarted = true;
        }
        if (!fStarted)
            return;
        for (uint32_t f = 0; f < iFrames; ++f) {
            if (fRampLeft > 0) {
                fGain = --fRampLeft == 0 ? fTarget : fGain + fStep;
            }
            float* frame = ioSamples + size_t(f) * size_t(fChannels);
            for (int c = 0; c < fChannels; ++c) {
                if (Selected(fRow[0], c))
                    frame[c] *= fGain;
            }
        }
    }

private:
    std::array<quint32, cFXMaxCells> fRow{};
    bool fStarted = false;
    float fGain = 1.0f;
    float fTarget = 1.0f;
    float fStep = 0.0f;
    uint32_t fRampLeft = 0;
};

// ---- channel mix ----

// Cells: one mask per output channel (bit n - 1: input channel n). An
// output takes the average of its inputs, so a mix of equal inputs keeps
// their level; an output without inputs is silent.
class TMixEffect final : public TDSPEffect
{
public:
    // control side
    TMixEffect(int iRate, int iChannels) : TDSPEffect(iRate, iChannels, cFXMaxChannels) {}

    // render path
    void Process(float* ioSamples, uint32_t iFrames) noexcept override
    {
        if (TakeParameters(fRow)) {
            fStarted = true;
            for (int o = 0; o < fChannels; ++o) {
                const quint32 usable = fChannels >= 32 ? fRow[size_t(o)] : fRow[size_t(o)] & ((1u << fChannels) - 1u);
                const int count = std::popcount(usable);
                fMasks[size_t(o)] = usable;
                fScales[size_t(o)] = count > 0 ? 1.0f / float(count) : 0.0f;
            }
        }
        if (!fStarted)
            return;
        std::array<float, cFXMaxChannels> input{};
        for (uint32_t f = 0; f < iFrames; ++f) {
            float* frame = ioSamples + size_t(f) * size_t(fChannels);
            std::copy(frame, frame + fChannels, input.begin());
            for (int o = 0; o < fChannels; ++o) {
                float sum = 0.0f;
                for (quint32 mask = fMasks[size_t(o)]; mask != 0; mask &= mask - 1)
                    sum += input[size_t(std::countr_zero(mask))];
                frame[o] = sum * fScales[size_t(o)];
            }
        }
    }

private:
    std::array<quint32, cFXMaxCells> fRow{};
    std::array<quint32, cFXMaxChannels> fMasks{};
    std::array<float, cFXMaxChannels> fScales{};
    bool fStarted = false;
};

// ---- dynamic amplification ----

// Cells: target (linear), quiet (linear), rate, gain (linear), delay (s),
// channel. Works in 10 ms steps: the peak of a step at or above the quiet
// level moves the gain a part (the rate) of the way to the gain that brings
// that peak to the target, over the next step; a sample that would exceed
// the target lowers the gain at once and holds it for the delay before it
// may rise again. Below the quiet level the gain stays as it is.
class TDampEffect final : public TDSPEffect
{
public:
    // control side
    TDampEffect(int iRate, int iChannels)
        : TDSPEffect(iRate, iChannels, 6), fStepFrames(std::max(1, iRate / cDampStepsPerSecond))
    {
    }

    // render path
    void Process(float* ioSamples, uint32_t iFrames) noexcept override
    {
        if (TakeParameters(fRow)) {
            const float gain = CellFloat(fRow[3]);
            if (!fStarted || gain != fStartGain) {
                fGain = std::clamp(gain, 0.0f, cDampMaxGain);
                fStartGain = gain;
                fIncrement = 0.0f;
            }
            fStarted = true;
        }
        if (!fStarted)
            return;
        const float target = CellFloat(fRow[0]);
        const float quiet = CellFloat(fRow[1]);
        const float rate = std::clamp(CellFloat(fRow[2]), 0.0f, 1.0f);
        const int holdSteps = int(std::max(0.0f, CellFloat(fRow[4])) * float(cDampStepsPerSecond));
        for (uint32_t f = 0; f < iFrames; ++f) {
            float* frame = ioSamples + size_t(f) * size_t(fChannels);
            float peak = 0.0f;
            for (int c = 0; c < fChannels; ++c) {
                if (Selected(fRow[5], c))
                    peak = std::max(peak, std::fabs(frame[c]));
            }
            if (peak * fGain > target && peak > cFloorLevel) {
                fGain = target / peak;
                fIncrement = 0.0f;
                fHold = holdSteps;
            }
            for (int c = 0; c < fChannels; ++c) {
                if (Selected(fRow[5], c))
                    frame[c] *= fGain;
            }
            fGain = std::clamp(fGain + fIncrement, 0.0f, cDampMaxGain);
            fStepPeak = std::max(fStepPeak, peak);
            if (++fStepDone < fStepFrames)
                continue;
            fIncrement = 0.0f;
            if (fHold > 0) {
                --fHold;
            } else if (fStepPeak >= quiet && fStepPeak > cFloorLevel) {
                const float wanted = std::min(target / fStepPeak, cDampMaxGain);
                fIncrement = (wanted - fGain) * rate / float(fStepFrames);
            }
            fStepPeak = 0.0f;
            fStepDone = 0;
        }
    }

private:
    const int fStepFrames;
    std::array<quint32, cFXMaxCells> fRow{};
    bool fStarted = false;
    float fStartGain = 1.0f;
    float fGain = 1.0f;
    float fIncrement = 0.0f;
    float fStepPeak = 0.0f;
    int fStepDone = 0;
    int fHold = 0;
};

// ---- compressors ----

// A peak compressor: the envelope follows the largest magnitude of the
// selected channels at once and falls with the release time; above the
// threshold the level is reduced by (1 - 1 / ratio) of its excess, the
// gain following with the attack time when it falls and the release time
// when it rises.
class TCompressorCore
{
public:
    // render path
    void Setup(int iRate, float iThresholdDB, float iRatio, float iAttackMs, float iReleaseMs, float iMakeupDB) noexcept
    {
        fThresholdDB = iThresholdDB;
        fSlope = iRatio <= 0.0f || std::isinf(iRatio) ? 1.0f : 1.0f - 1.0f / std::max(iRatio, 1.0f);
        fAttack = PoleOf(iAttackMs, iRate);
        fRelease = PoleOf(iReleaseMs, iRate);
        fMakeupDB = iMakeupDB;
    }

    // The gain of a frame whose selected channels peak at iPeak.
    // render path
    float Gain(float iPeak) noexcept
    {
        fEnvelope = Flushed(std::max(iPeak, fEnvelope * fRelease));
        const float over = GainToDB(fEnvelope) - fThresholdDB;
        const float wanted = over > 0.0f ? -over * fSlope : 0.0f;
        const float pole = wanted < fGainDB ? fAttack : fRelease;
        fGainDB = wanted + (fGainDB - wanted) * pole;
        if (std::fabs(fGainDB) < 1e-6f)
            fGainDB = 0.0f;
        return DBToGain(fGainDB + fMakeupDB);
    }

private:
    float fThresholdDB = 0.0f;
    float fSlope = 1.0f;
    float fAttack = 0.0f;
    float fRelease = 0.0f;
    float fMakeupDB = 0.0f;
    float fEnvelope = 0.0f;
    float fGainDB = 0.0f;
};

// Cells: threshold (linear), attack (ms), release (ms), channel. The level
// above the threshold is brought down to it (an infinite ratio).
// Compressor2 cells: gain (dB), threshold (dB), ratio, attack (ms),
// release (ms), channel.
class TCompressorEffect final : public TDSPEffect
{
public:
    // control side
    TCompressorEffect(int iRate, int iChannels, bool iWithRatio)
        : TDSPEffect(iRate, iChannels, iWithRatio ? 6 : 4), fWithRatio(iWithRatio)
    {
    }

    // render path
    void Process(float* ioSamples, uint32_t iFrames) noexcept override
    {
        if (TakeParameters(fRow)) {
            fStarted = true;
            if (fWithRatio) {
                fCore.Setup(fRate, CellFloat(fRow[1]), CellFloat(fRow[2]), CellFloat(fRow[3]), CellFloat(fRow[4]),
                            CellFloat(fRow[0]));
            } else {
                fCore.Setup(fRate, GainToDB(CellFloat(fRow[0])), 0.0f, CellFloat(fRow[1]), CellFloat(fRow[2]), 0.0f);
            }
        }
        if (!fStarted)
            return;
        const quint32 channelCell = fRow[size_t(fWithRatio ? 5 : 3)];
        for (uint32_t f = 0; f < iFrames; ++f) {
            float* frame = ioSamples + size_t(f) * size_t(fChannels);
            float peak = 0.0f;
            for (int c = 0; c < fChannels; ++c) {
                if (Selected(channelCell, c))
                    peak = std::max(peak, std::fabs(frame[c]));
            }
            const float gain = fCore.Gain(peak);
            for (int c = 0; c < fChannels; ++c) {
                if (Selected(channelCell, c))
                    frame[c] *= gain;
            }
        }
    }

protected:
    // control side
    bool Prepare(const quint32* iCells) override
    {
        if (!fWithRatio)
            return CellFloat(iCells[0]) >= 0.0f;
        return CellFloat(iCells[2]) >= 1.0f && std::isfinite(CellFloat(iCells[0])) && std::isfinite(CellFloat(iCells[1]));
    }

private:
    const bool fWithRatio;
    std::array<quint32, cFXMaxCells> fRow{};
    bool fStarted = false;
    TCompressorCore fCore;
};

// ---- echo ----

// Cells: dry mix, wet mix, feedback, delay (s), stereo (0/1), channel. The
// output is dry × input + wet × the delayed signal; the delay line takes
// the input plus feedback × the delayed signal (with stereo, that of the
// other channel of the pair). A delay that does not fit the line makes a
// new, larger line on the control side; the render path takes it up at its
// next block, starting empty.
class TEchoEffect final : public TDSPEffect
{
public:
    // control side
    TEchoEffect(int iRate, int iChannels) : TDSPEffect(iRate, iChannels, 6) {}

    // render path
    void Process(float* ioSamples, uint32_t iFrames) noexcept override
    {
        if (TakeParameters(fRow))
            fStarted = true;
        if (!fStarted)
            return;
        TLine* line = fLine.load(std::memory_order_acquire);
        if (line != fUsedLine) {
            fUsedLine = line;
            fWrite = 0;
        }
        const float dry = CellFloat(fRow[0]);
        const float wet = CellFloat(fRow[1]);
        const float feedback = CellFloat(fRow[2]);
        const bool stereo = fRow[4] != 0;
        const quint32 channelCell = fRow[5];
        const int64_t delay = DelayFrames(CellFloat(fRow[3]));
        if (delay == 0 || !line) {
            for (uint32_t f = 0; f < iFrames; ++f) {
                float* frame = ioSamples + size_t(f) * size_t(fChannels);
                for (int c = 0; c < fChannels; ++c) {
                    if (Selected(channelCell, c))
                        frame[c] *= dry + wet;
                }
            }
            return;
        }
        const int64_t capacity = line->Frames;
        const int64_t used = std::min(delay, capacity - 1);
        std::array<float, cFXMaxChannels> delayed{};
        for (uint32_t f = 0; f < iFrames; ++f) {
            float* frame = ioSamples + size_t(f) * size_t(fChannels);
            int64_t read = fWrite - used;
            if (read < 0)
                read += capacity;
            float* readFrame = line->Data.get() + size_t(read) * size_t(fChannels);
            float* writeFrame = line->Data.get() + size_t(fWrite) * size_t(fChannels);
            for (int c = 0; c < fChannels; ++c)
                delayed[size_t(c)] = readFrame[c];
            for (int c = 0; c < fChannels; ++c) {
                if (!Selected(channelCell, c)) {
                    writeFrame[c] = 0.0f;
                    continue;
                }
                const int partner = stereo ? (c ^ 1) < fChannels ? c ^ 1 : c : c;
                const float input = frame[c];
                writeFrame[c] = Flushed(input + feedback * delayed[size_t(partner)]);
                frame[c] = dry * input + wet * delayed[size_t(c)];
            }
            if (++fWrite == capacity)
                fWrite = 0;
        }
    }

protected:
    // control side
    bool Prepare(const quint32* iCells) override
    {
        const float delay = CellFloat(iCells[3]);
        if (!(delay >= 0.0f))
            return false;
        const int64_t frames = DelayFrames(delay);
        if (frames == 0 || (fNewest && fNewest->Frames > frames))
            return true;
        // Room to grow: a delay raised step by step makes few lines.
        const int64_t capacity = std::max<int64_t>(frames + 1, fNewest ? fNewest->Frames * 2 : 0);
        const int64_t bounded = std::min<int64_t>(capacity, DelayFrames(cEchoMaxDelay) + 1);
        auto line = std::make_unique<TLine>();
        line->Frames = bounded;
        line->Data.reset(new (std::nothrow) float[size_t(bounded) * size_t(fChannels)]());
        if (!line->Data)
            return false;
        fNewest = line.get();
        fLines.push_back(std::move(line));
        fLine.store(fNewest, std::memory_order_release);
        return true;
    }

private:
    struct TLine
    {
        int64_t Frames = 0;
        std::unique_ptr<float[]> Data;
    };

    // render path
    int64_t DelayFrames(float iSeconds) const noexcept
    {
        const float seconds = std::clamp(iSeconds, 0.0f, cEchoMaxDelay);
        return int64_t(std::lround(double(seconds) * double(fRate)));
    }

    std::array<quint32, cFXMaxCells> fRow{};
    bool fStarted = false;
    // Every line made lives as long as the effect (the render path may
    // still use an older one); each is at least twice the one before.
    std::vector<std::unique_ptr<TLine>> fLines; // control side
    TLine* fNewest = nullptr;                   // control side
    std::atomic<TLine*> fLine{nullptr};
    TLine* fUsedLine = nullptr; // render path
    int64_t fWrite = 0;         // render path
};

} // namespace

// control side
quint32 FloatCell(float iValue)
{
    return std::bit_cast<quint32>(iValue);
}

// control side
quint32 IntegerCell(qint32 iValue)
{
    return std::bit_cast<quint32>(iValue);
}

// render path
float CellFloat(quint32 iCell)
{
    return std::bit_cast<float>(iCell);
}

// ---- TDSPEffect ----

// control side
TDSPEffect::TDSPEffect(int iRate, int iChannels, int iCellCount)
    : fRate(iRate), fChannels(iChannels), fCellCount(iCellCount)
{
}

// control side
bool TDSPEffect::SetParameters(const QList<quint32>& iCells)
{
    if (iCells.size() != fCellCount || !Prepare(iCells.constData()))
        return false;
    const uint32_t version = fVersion.load(std::memory_order_relaxed);
    fVersion.store(version + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    for (int k = 0; k < fCellCount; ++k)
        fCells[size_t(k)].store(iCells[k], std::memory_order_relaxed);
    fVersion.store(version + 2, std::memory_order_release);
    fAccepted = iCells;
    return true;
}

// control side
QList<quint32> TDSPEffect::Parameters() const
{
    return fAccepted;
}

// control side
bool TDSPEffect::Prepare(const quint32*)
{
    return true;
}

// render path
bool TDSPEffect::TakeParameters(std::array<quint32, cFXMaxCells>& oCells) noexcept
{
    const uint32_t before = fVersion.load(std::memory_order_acquire);
    if (before == fTakenVersion || (before & 1u) != 0)
        return false;
    std::array<quint32, cFXMaxCells> cells{};
    for (int k = 0; k < fCellCount; ++k)
        cells[size_t(k)] = fCells[size_t(k)].load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    // A row written meanwhile is taken at the next block.
    if (fVersion.load(std::memory_order_relaxed) != before)
        return false;
    oCells = cells;
    fTakenVersion = before;
    return true;
}

// render path
bool TDSPEffect::Selected(quint32 iCell, int iChannel) noexcept
{
    if (std::bit_cast<qint32>(iCell) == cFXAllChannels)
        return true;
    return iChannel < 32 && (iCell & (1u << iChannel)) != 0;
}

// control side
std::unique_ptr<TDSPEffect> CreateDSPEffect(quint32 iType, int iRate, int iChannels)
{
    if (iRate <= 0 || iChannels <= 0 || iChannels > cFXMaxChannels)
        return {};
    switch (iType) {
    case cFXVolume:
        return std::make_unique<TVolumeEffect>(iRate, iChannels);
    case cFXMix:
        return std::make_unique<TMixEffect>(iRate, iChannels);
    case cFXDamp:
        return std::make_unique<TDampEffect>(iRate, iChannels);
    case cFXCompressor:
        return std::make_unique<TCompressorEffect>(iRate, iChannels, false);
    case cFXCompressor2:
        return std::make_unique<TCompressorEffect>(iRate, iChannels, true);
    case cFXEcho4:
        return std::make_unique<TEchoEffect>(iRate, iChannels);
    default:
        return {};
    }
}

// ---- TSilenceWatchEffect ----

// control side
TSilenceWatchEffect::TSilenceWatchEffect(int iRate, int iChannels, float iThresholdDB, double iAlarmDuration,
                                         qint64 iPosition)
    : TDSPEffect(iRate, iChannels, 0)
    , fState(iThresholdDB, iAlarmDuration, qint64(iRate) * iChannels * qint64(sizeof(float)), iPosition)
{
}

// render path
void TSilenceWatchEffect::Process(float* ioSamples, uint32_t iFrames) noexcept
{
    // control side
    fState.Process(ioSamples, qsizetype(iFrames) * fChannels, [this](TSilenceTransition iTransition) {
        if (iTransition != TSilenceTransition::None)
            Push(iTransition == TSilenceTransition::Alarm);
    });
}

// render path
void TSilenceWatchEffect::Push(bool iAlarm) noexcept
{
    if (!iAlarm && fDropping) {
        fDropping = false;
        return;
    }
    const uint32_t head = fHead.load(std::memory_order_relaxed);
    const uint32_t tail = fTail.load(std::memory_order_acquire);
    // An alarm needs room for its recovery too.
    if (head - tail >= cRingSize - (iAlarm ? 1u : 0u)) {
        fDropping = iAlarm;
        return;
    }
    fRing[head % cRingSize].store(iAlarm ? 1 : 0, std::memory_order_relaxed);
    fHead.store(head + 1, std::memory_order_release);
}

// control side
std::vector<bool> TSilenceWatchEffect::TakeEvents()
{
    std::vector<bool> events;
    const uint32_t head = fHead.load(std::memory_order_acquire);
    uint32_t tail = fTail.load(std::memory_order_relaxed);
    for (; tail != head; ++tail)
        events.push_back(fRing[tail % cRingSize].load(std::memory_order_relaxed) != 0);
    fTail.store(tail, std::memory_order_release);
    return events;
}
