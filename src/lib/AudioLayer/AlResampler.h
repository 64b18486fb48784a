#pragma once

// Band-limited sample-rate conversion of interleaved float audio: a
// Kaiser-windowed sinc low-pass (about 100 dB stop-band, pass-band to 92 %
// of the lower Nyquist frequency) in a polyphase table, evaluated at the
// exact fractional position of every output frame. No images or aliases as
// with interpolation, and no delay: output frame k stands for input time
// k x input rate / output rate; the input runs half a filter ahead.
//
// Built on the control side; Push and Produce neither allocate nor lock.

#include <cstdint>
#include <memory>
#include <vector>

class TAlResampler {
public:
    // iMaxPushFrames: the most frames one Push is given.
    TAlResampler(uint32_t iInputRate, uint32_t iOutputRate, uint32_t iChannels, uint32_t iMaxPushFrames);

    // Input frames still missing for iOutputFrames more output.
    uint32_t InputFor(uint32_t iOutputFrames) const noexcept;
    // Appends input; at most iMaxPushFrames, and only what InputFor asked
    // for fits for sure.
    uint32_t Push(const float* iInput, uint32_t iFrames) noexcept;
    // The input has ended: silence follows, so the filter's tail comes out.
    void MarkEnd() noexcept;
    // Up to iOutputFrames frames from the input pushed so far.
    uint32_t Produce(float* oOutput, uint32_t iOutputFrames) noexcept;
    // Input frames the filter reaches ahead of the output.
    // control side
    uint32_t Lookahead() const noexcept { return fHalfTaps; }
    // Reads iFactor times as much input per output frame as the two rates
    // say, for a source whose clock runs that much faster (a device on a
    // clock of its own); 1 is the nominal ratio. Takes effect at once.
    // render path
    void SetRatioCorrection(double iFactor) noexcept { fStep = fNominalStep * iFactor; }

private:
    void Compact() noexcept;

    const uint32_t fChannels;
    const double fNominalStep; // input frames per output frame, by the rates
    double fStep;              // the same, with the correction
    uint32_t fTaps = 0;
    uint32_t fHalfTaps = 0;
    static constexpr uint32_t cPhases = 512;
    std::vector<float> fTable; // (cPhases + 1) x fTaps
    std::vector<float> fBuffer; // interleaved input history
    size_t fCapacityFrames = 0;
    size_t fEndFrame = 0;       // frames in fBuffer
    double fPosition = 0.0;     // of the next output, in buffer frames
    bool fEnded = false;
    uint64_t fInputFrames = 0;  // real input pushed
    uint64_t fOutputFrames = 0; // output produced
    uint64_t fEndOutput = 0;    // after the end: the output the input lasts for
};
