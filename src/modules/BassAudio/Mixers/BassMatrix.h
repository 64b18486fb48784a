#pragma once

// Channel matrices: how the channels of a source are mixed into some
// channels of a sink. Element (output o, input i) of a flat matrix sits at
// o * inputs + i. The standard mapping downmixes surround sources to mono
// or stereo with fixed coefficients, spreads mono and stereo over more
// outputs and passes everything else through channel by channel.

#include <QList>

#include <vector>

using TFloatArray = std::vector<float>;

class TBassMatrix
{
public:
    TBassMatrix(int iInputs, int iOutputs);

    int Inputs() const { return fInputs; }
    int Outputs() const { return fOutputs; }
    float Gain(int iOutput, int iInput) const { return fMatrix[iOutput][iInput]; }

    // Writes the standard mapping of iInputChannels into iOutputChannels to
    // the rows from iOutputOffset and the columns from iInputOffset; a mono
    // input goes to every output. Raises EAssertionFailed when the block
    // does not fit.
    void SetMixpoints(int iInputChannels, int iOutputChannels, int iInputOffset, int iOutputOffset);
    TFloatArray ToFloatArray() const;

private:
    int fInputs;
    int fOutputs;
    // One row per output.
    std::vector<std::vector<float>> fMatrix;
};

// Clears ioMatrix and writes the standard mapping of iInputs into iOutputs
// with element (o, i) at iStartIndex + o * iInputs + i. A mono input goes
// to every output only for 2, 3, 4, 6 or 8 outputs, else to output 0.
void BuildChannelMatrix(int iInputs, int iOutputs, int iStartIndex, TFloatArray& ioMatrix);

// How a source channel is added to a multi-region sink.
enum class TSinkAddMode
{
    // The region does not exist: the caller's flags stay as they are.
    Unchanged,
    // The source is as wide as the sink: a plain add.
    Plain,
    // With Matrix.
    Matrix,
    // More channels than a mono or stereo one-region sink: the layer's own downmix.
    Downmix,
};

struct TSinkMatrix
{
    TSinkAddMode Mode = TSinkAddMode::Unchanged;
    // iSourceChannels * sink channels gains, zero outside the region.
    TFloatArray Matrix;
};

// The matrix that mixes a source of iSourceChannels into region iRegion of
// a sink of iSinkChannels in iRegionCount equal regions.
TSinkMatrix PlanSinkMatrix(int iSourceChannels, int iSinkChannels, int iRegionCount, int iRegion);
