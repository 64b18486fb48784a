/*
 * Checks the channel mixing matrices against tables of expected gains. SetMixpoints on a
 * TBassMatrix and the free function BuildChannelMatrix are run over the same shared cases, and a
 * separate test shows where they differ for mono input. PlanSinkMatrix is checked for the matrix
 * and the add mode it picks per region of a sink. Matrices are flat arrays with one row per output
 * and one column per input.
 */
#include "modules/BassAudio/Mixers/BassMatrix.h"

#include "Foundation/Exceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// The gains are related: c1 + c2 = 1, c3 is half of c2, c4 half of c1 and c5 twice c1, all within
// the 1e-6 the comparison allows.
const float c1 = 0.41421356f;
const float c2 = 0.58578646f;
const float c3 = 0.29289323f;
const float c4 = 0.20710678f;
const float c5 = 0.82842714f;

struct TMappingCase
{
    std::string Name;
    int Inputs;
    int Outputs;
    // Row-major, one row per output.
    TFloatArray Expected;
};

// The size check leaves this helper early, so the loop cannot index past the shorter array. The
// calling test carries on.
void ExpectMatrix(const TFloatArray& iActual, const TFloatArray& iExpected)
{
    ASSERT_EQ(iActual.size(), iExpected.size());
    for (size_t k = 0; k < iActual.size(); ++k)
        EXPECT_NEAR(iActual[k], iExpected[k], 1e-6) << "element " << k;
}

// Rows SetMixpoints and BuildChannelMatrix agree on.
const std::vector<TMappingCase>& SharedCases()
{
    // Example for reading a row: "3 to stereo" is {c5, 0, c2} for the left output and {0, c5, c2}
    // for the right, so the third input goes to both sides at c2. The list is built once and
    // shared by reference.
    static const std::vector<TMappingCase> cases{
        {"stereo to stereo", 2, 2, {1, 0, 0, 1}},
        {"stereo to mono", 2, 1, {0.5f, 0.5f}},
        {"3 to mono", 3, 1, {c1, c1, c2}},
        {"quad to mono", 4, 1, {c1, c1, c3, c3}},
        {"5 to mono", 5, 1, {c3, c3, c1, c4, c4}},
        {"5.1 to mono", 6, 1, {c3, c3, c1, c2, c4, c4}},
        {"7.1 to mono", 8, 1, {c3, c3, c1, c2, c4, c4, 0, 0}},
        {"3 to stereo", 3, 2, {c5, 0, c2, 0, c5, c2}},
        {"quad to stereo", 4, 2, {c5, 0, c2, 0, 0, c5, 0, c2}},
        {"5 to stereo", 5, 2, {c2, 0, c1, c1, 0, 0, c2, c1, 0, c1}},
        {"5.1 to stereo", 6, 2, {c2, 0, c1, c2, c1, 0, 0, c2, c1, c2, 0, c1}},
        {"7 to stereo", 7, 2, {c2, 0, c1, c2, c1, 0, 0, 0, c2, c1, c2, 0, c1, 0}},
        {"5.1 to quad", 6, 4, {1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0}},
        {"mono to stereo", 1, 2, {1, 1}},
        {"stereo to quad", 2, 4, {1, 0, 0, 1, 1, 0, 0, 1}},
        {"stereo to 5.1", 2, 6, {1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 1}},
        {"stereo to 3", 2, 3, {1, 0, 0, 1, 0, 0}},
    };
    return cases;
}

} // namespace

TEST(BassMatrix, StandardMappingTable)
{
    for (const TMappingCase& row : SharedCases()) {
        SCOPED_TRACE(row.Name);
        TBassMatrix matrix(row.Inputs, row.Outputs);
        // The two zeros are the first input and the first output of the block, which here fills
        // the whole matrix.
        matrix.SetMixpoints(row.Inputs, row.Outputs, 0, 0);
        ExpectMatrix(matrix.ToFloatArray(), row.Expected);

        // Filled with 7 so that an element BuildChannelMatrix fails to write, zeros included, is
        // noticed.
        TFloatArray flat(row.Expected.size(), 7.0f);
        BuildChannelMatrix(row.Inputs, row.Outputs, 0, flat);
        ExpectMatrix(flat, row.Expected);
    }
}

TEST(BassMatrix, MonoSpreadsInBuildChannelMatrixOnlyToUsualLayouts)
{
    // With 5 outputs the two ways differ: SetMixpoints feeds mono to all five, BuildChannelMatrix
    // only to the first. With 6 outputs BuildChannelMatrix spreads it as well.
    TBassMatrix matrix(1, 5);
    matrix.SetMixpoints(1, 5, 0, 0);
    ExpectMatrix(matrix.ToFloatArray(), {1, 1, 1, 1, 1});

    TFloatArray flat(5, 0.0f);
    BuildChannelMatrix(1, 5, 0, flat);
    ExpectMatrix(flat, {1, 0, 0, 0, 0});
    // The assignment inside the call resizes flat to six zeros before it is passed on.
    BuildChannelMatrix(1, 6, 0, flat = TFloatArray(6));
    ExpectMatrix(flat, {1, 1, 1, 1, 1, 1});
}

TEST(BassMatrix, MixpointsGoToTheirBlockOnly)
{
    TBassMatrix matrix(4, 4);
    // Two inputs from column 2 into one output at row 3: with 4 columns that is 3 * 4 + 2 = 14, so
    // elements 14 and 15 get 0.5 and the rest stay 0.
    matrix.SetMixpoints(2, 1, 2, 3);
    ExpectMatrix(matrix.ToFloatArray(), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.5f, 0.5f});
    // The block would cover inputs 3 and 4 of a matrix that ends at 3; the next line does the same
    // with the outputs.
    EXPECT_THROW(matrix.SetMixpoints(2, 2, 3, 0), EAssertionFailed);
    EXPECT_THROW(matrix.SetMixpoints(2, 2, 0, 3), EAssertionFailed);
}

TEST(BassMatrix, SinkMatrixPerRegion)
{
    struct TCase
    {
        std::string Name;
        // Regions are counted from 0 and share the sink's channels evenly: with 4 channels and 2
        // regions, region 1 is the third and fourth channel, the last two rows of the matrix.
        int Source, SinkChannels, Regions, Region;
        TSinkAddMode Mode;
        TFloatArray Matrix;
    };
    // In the Plain, Downmix and Unchanged cases the matrix is all zeros but still has its full
    // size, source times sink channels. Region 2 of two is past the end and gives Unchanged. Mono
    // into 5 feeds only the first channel, as BuildChannelMatrix does.
    const std::vector<TCase> cases{
        {"stereo into stereo region 0", 2, 2, 1, 0, TSinkAddMode::Plain, {0, 0, 0, 0}},
        {"stereo into region 1 of two", 2, 4, 2, 1, TSinkAddMode::Matrix, {0, 0, 0, 0, 1, 0, 0, 1}},
        {"stereo into region 0 of two", 2, 4, 2, 0, TSinkAddMode::Matrix, {1, 0, 0, 1, 0, 0, 0, 0}},
        {"5.1 into stereo region 0 of two", 6, 4, 2, 0, TSinkAddMode::Matrix,
         {c2, 0, c1, c2, c1, 0, 0, c2, c1, c2, 0, c1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"5.1 into stereo", 6, 2, 1, 0, TSinkAddMode::Downmix, TFloatArray(12, 0.0f)},
        {"5.1 into quad", 6, 4, 1, 0, TSinkAddMode::Matrix,
         {1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0}},
        {"mono into stereo", 1, 2, 1, 0, TSinkAddMode::Matrix, {1, 1}},
        {"mono into 5", 1, 5, 1, 0, TSinkAddMode::Matrix, {1, 0, 0, 0, 0}},
        {"region the sink lacks", 2, 4, 2, 2, TSinkAddMode::Unchanged, TFloatArray(8, 0.0f)},
    };
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.Name);
        const TSinkMatrix plan = PlanSinkMatrix(row.Source, row.SinkChannels, row.Regions, row.Region);
        EXPECT_EQ(plan.Mode, row.Mode);
        ExpectMatrix(plan.Matrix, row.Matrix);
    }
}
