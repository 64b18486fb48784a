/*
 * Works out the gains that mix source channels into sink channels. WriteMapping picks the gains by
 * channel counts and passes them to a setter; SetMixpoints points that setter at a block of rows,
 * BuildChannelMatrix at a flat array. PlanSinkMatrix decides whether a sink region needs such a
 * matrix at all and where in it the region begins.
 */
#include "BassMatrix.h"

#include "Foundation/Exceptions.h"

#include <QtGlobal>

#include <algorithm>
#include <initializer_list>
#include <cmath>

namespace {

// The values are about 0.414, 0.586, 0.293, 0.207 and 0.828; c3 is half of c2, c4 half of c1 and
// c5 twice c1. In the tables below a row adds up to about 1.414 for three to five inputs and to 2
// for six or more.
const float c1 = static_cast<float>(std::sqrt(2.0) - 1.0);
const float c2 = static_cast<float>(2.0 - std::sqrt(2.0));
const float c3 = static_cast<float>(1.0 - 1.0 / std::sqrt(2.0));
const float c4 = static_cast<float>((std::sqrt(2.0) - 1.0) / 2.0);
const float c5 = static_cast<float>(2.0 * (std::sqrt(2.0) - 1.0));

// Writes gain g for (output o, input i) through the given setter.
template <class TSet>
void WriteRow(TSet& iSet, int iOutput, std::initializer_list<float> iGains)
{
    int input = 0;
    for (const float gain : iGains)
        iSet(iOutput, input++, gain);
}

// The standard mapping of iInputs into iOutputs; only non-zero gains are
// written. iSpreadMono: a mono input goes to every output.
template <class TSet>
void WriteMapping(int iInputs, int iOutputs, bool iSpreadMono, TSet iSet)
{
    const int a = iInputs;
    const int n = iOutputs;
    const auto identity = [&](int iCount) {
        for (int k = 0; k < iCount; ++k)
            iSet(k, k, 1.0f);
    };
    // Equal counts are handled first, so the cases below can rely on a and n being different.
    if (a == n) {
        identity(a);
        return;
    }
    if (n == 1 && a >= 2 && a <= 8) {
        switch (a) {
        case 2: WriteRow(iSet, 0, {0.5f, 0.5f}); return;
        case 3: WriteRow(iSet, 0, {c1, c1, c2}); return;
        case 4: WriteRow(iSet, 0, {c1, c1, c3, c3}); return;
        case 5: WriteRow(iSet, 0, {c3, c3, c1, c4, c4}); return;
        // Seven and eight inputs share the row for six, so inputs 6 and 7 get no gain and are not
        // heard.
        default: WriteRow(iSet, 0, {c3, c3, c1, c2, c4, c4}); return;
        }
    }
    if (n == 2 && a >= 3 && a <= 8) {
        switch (a) {
        case 3:
            WriteRow(iSet, 0, {c5, 0.0f, c2});
            WriteRow(iSet, 1, {0.0f, c5, c2});
            return;
        case 4:
            WriteRow(iSet, 0, {c5, 0.0f, c2, 0.0f});
            WriteRow(iSet, 1, {0.0f, c5, 0.0f, c2});
            return;
        case 5:
            WriteRow(iSet, 0, {c2, 0.0f, c1, c1, 0.0f});
            WriteRow(iSet, 1, {0.0f, c2, c1, 0.0f, c1});
            return;
        default:
            WriteRow(iSet, 0, {c2, 0.0f, c1, c2, c1, 0.0f});
            WriteRow(iSet, 1, {0.0f, c2, c1, c2, 0.0f, c1});
            return;
        }
    }
    // Without a table the surplus inputs are dropped: 6 into 4 keeps inputs 0 to 3.
    if (a > n) {
        identity(n);
        return;
    }
    if (a == 1) {
        if (!iSpreadMono) {
            identity(1);
            return;
        }
        for (int o = 0; o < n; ++o)
            iSet(o, 0, 1.0f);
        return;
    }
    // Outputs 0 and 2 take input 0, outputs 1 and 3 take input 1.
    if (a == 2 && n == 4) {
        for (const int o : {0, 1, 2, 3})
            iSet(o, o % 2, 1.0f);
        return;
    }
    // Outputs 2 and 3 get nothing, nor do 6 and 7 of eight.
    if (a == 2 && (n == 6 || n == 8)) {
        for (const int o : {0, 1, 4, 5})
            iSet(o, o % 2, 1.0f);
        return;
    }
    // Fewer inputs than outputs: the outputs from a onwards stay silent, as output 2 does for 2
    // into 3.
    identity(a);
}

bool SpreadsMono(int iOutputs)
{
    return iOutputs == 2 || iOutputs == 3 || iOutputs == 4 || iOutputs == 6 || iOutputs == 8;
}

} // namespace

TBassMatrix::TBassMatrix(int iInputs, int iOutputs)
    : fInputs(iInputs), fOutputs(iOutputs), fMatrix(iOutputs, std::vector<float>(iInputs, 0.0f))
{
}

void TBassMatrix::SetMixpoints(int iInputChannels, int iOutputChannels, int iInputOffset, int iOutputOffset)
{
    // Checked before anything is written, so a call that throws leaves the matrix as it was.
    if (iInputChannels < 0 || iOutputChannels < 0 || iInputOffset < 0 || iOutputOffset < 0
        || fInputs < iInputChannels + iInputOffset || fOutputs < iOutputChannels + iOutputOffset)
        throw EAssertionFailed(QStringLiteral("Channel matrix block %1x%2 at %3/%4 does not fit %5x%6")
                                   .arg(iInputChannels)
                                   .arg(iOutputChannels)
                                   .arg(iInputOffset)
                                   .arg(iOutputOffset)
                                   .arg(fInputs)
                                   .arg(fOutputs));
    // WriteMapping does not touch every element, so old gains of the block have to be cleared
    // first; gains outside the block stay.
    for (int o = 0; o < iOutputChannels; ++o)
        std::fill_n(fMatrix[iOutputOffset + o].begin() + iInputOffset, iInputChannels, 0.0f);
    WriteMapping(iInputChannels, iOutputChannels, true, [&](int iOutput, int iInput, float iGain) {
        fMatrix[iOutputOffset + iOutput][iInputOffset + iInput] = iGain;
    });
}

TFloatArray TBassMatrix::ToFloatArray() const
{
    TFloatArray result;
    result.reserve(static_cast<size_t>(fInputs) * static_cast<size_t>(fOutputs));
    // Rows are outputs, so joining them gives the o * inputs + i order: with two inputs, output 1
    // starts at index 2.
    for (const std::vector<float>& row : fMatrix)
        result.insert(result.end(), row.begin(), row.end());
    return result;
}

void BuildChannelMatrix(int iInputs, int iOutputs, int iStartIndex, TFloatArray& ioMatrix)
{
    std::fill(ioMatrix.begin(), ioMatrix.end(), 0.0f);
    WriteMapping(iInputs, iOutputs, SpreadsMono(iOutputs), [&](int iOutput, int iInput, float iGain) {
        // The row stride is the source's channel count; widening to qsizetype comes before the
        // multiplication, so the product is not formed in int.
        const qsizetype index = qsizetype(iStartIndex) + qsizetype(iOutput) * iInputs + iInput;
        // A region past the end of the sink's matrix gets nothing.
        Q_ASSERT(index >= 0 && index < qsizetype(ioMatrix.size()));
        if (index >= 0 && index < qsizetype(ioMatrix.size()))
            ioMatrix[static_cast<size_t>(index)] = iGain;
    });
}

TSinkMatrix PlanSinkMatrix(int iSourceChannels, int iSinkChannels, int iRegionCount, int iRegion)
{
    TSinkMatrix result;
    const int a = iSourceChannels;
    // A count of zero or less is treated as one region, which also keeps the division below valid.
    const int regionCount = qMax(1, iRegionCount);
    const int n = iSinkChannels / regionCount;
    // For a stereo source in region 1 of an 8-channel sink with 4 regions, n is 2 and the start is
    // 1 * 2 * 2 = 4. The gains land at 4 and 7, which are outputs 2 and 3.
    const int startIndex = iRegion * n * a;
    result.Matrix.assign(static_cast<size_t>(qMax(0, a * iSinkChannels)), 0.0f);
    if (iRegion >= regionCount)
        return result;
    // Without a matrix the layer spreads a source over all of the mixer's
    // channels, so only a source as wide as the whole sink is added plainly
    // and only a one-region sink takes the layer's downmix.
    if (a == iSinkChannels && startIndex == 0) {
        result.Mode = TSinkAddMode::Plain;
        return result;
    }
    // What is left for the downmix is a single region of at most two channels with a wider source:
    // 6 into 2 goes there, while 6 into 4 gets a matrix.
    if (n >= a || n > 2 || startIndex != 0 || regionCount > 1) {
        result.Mode = TSinkAddMode::Matrix;
        BuildChannelMatrix(a, n, startIndex, result.Matrix);
        return result;
    }
    // Matrix stays all zeros in this mode, as it does for Plain and Unchanged, so the mode has to
    // be read first.
    result.Mode = TSinkAddMode::Downmix;
    return result;
}
