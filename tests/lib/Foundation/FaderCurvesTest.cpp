#include "Foundation/FaderCurves.h"

#include "Foundation/LevelTools.h"

#include <gtest/gtest.h>

namespace {

struct TCurveRow
{
    float Position;
    float Level;
};

TEST(FaderCurvesTest, DefaultCurve)
{
    const TCurveRow rows[] = {
        {1.0f, 0.0f},
        {0.5f, -25.625f},
        {0.637f / 0.816f, -10.0f},
        {0.283f / 0.816f, -40.0f},
        {0.087f / 0.816f, -70.0f},
        {0.0f, -200.0f},
    };
    for (const TCurveRow& row : rows) {
        SCOPED_TRACE(row.Position);
        EXPECT_NEAR(TDefaultFaderCurve::PositionToLevel(row.Position), row.Level, 1e-3f);
        EXPECT_NEAR(TDefaultFaderCurve::LevelToPosition(row.Level), row.Position, 1e-5f);
    }
    EXPECT_EQ(TDefaultFaderCurve::PositionToLevel(-0.5f), cSilenceDB);
    EXPECT_EQ(TDefaultFaderCurve::LevelToPosition(5.0f), 1.0f);
    EXPECT_EQ(TDefaultFaderCurve::LevelToPosition(-300.0f), 0.0f);
    // Above full travel the top segment goes on.
    EXPECT_GT(TDefaultFaderCurve::PositionToLevel(1.2f), 1.0f);
}

TEST(FaderCurvesTest, DHDCurve)
{
    const TCurveRow rows[] = {
        {1.0f, 10.0f},   {0.816f, 0.0f},  {0.637f, -10.0f}, {0.462f, -20.0f}, {0.366f, -30.0f},
        {0.283f, -40.0f}, {0.087f, -70.0f}, {0.0435f, -135.0f}, {0.0f, -200.0f},
    };
    for (const TCurveRow& row : rows) {
        SCOPED_TRACE(row.Position);
        EXPECT_NEAR(TDHDFaderCurve::PositionToLevel(row.Position), row.Level, 1e-3f);
        EXPECT_NEAR(TDHDFaderCurve::LevelToPosition(row.Level), row.Position, 1e-5f);
    }
    EXPECT_EQ(TDHDFaderCurve::LevelToPosition(20.0f), 1.0f);
    EXPECT_EQ(TDHDFaderCurve::LevelToPosition(-300.0f), 0.0f);
    EXPECT_NEAR(TDHDFaderCurve::PositionToLevel(1.184f), 20.0f, 1e-3f);
}

TEST(FaderCurvesTest, CurvesRoundTrip)
{
    for (float position = 0.005f; position <= 1.0f; position += 0.005f) {
        SCOPED_TRACE(position);
        EXPECT_NEAR(TDefaultFaderCurve::LevelToPosition(TDefaultFaderCurve::PositionToLevel(position)), position, 1e-5f);
        EXPECT_NEAR(TDHDFaderCurve::LevelToPosition(TDHDFaderCurve::PositionToLevel(position)), position, 1e-5f);
    }
}

TEST(FaderCurvesTest, RodecasterTable)
{
    struct TRow
    {
        int Value;
        float Level;
    };
    const TRow rows[] = {
        {0, -200.0f}, {2, -200.0f}, {3, -57.2f}, {13, -47.4f}, {26, -23.7f}, {44, -15.0f}, {64, -5.9f},
        {83, -0.3f},  {95, 0.2f},   {106, 2.0f}, {118, 3.9f},  {127, 6.0f},  {128, 6.0f},  {-1, -200.0f},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Value);
        EXPECT_FLOAT_EQ(TRodecasterFaderCurve::MIDIValueToLevel(row.Value), row.Level);
    }
    for (int value = 84; value <= 94; ++value)
        EXPECT_EQ(TRodecasterFaderCurve::MIDIValueToLevel(value), 0.0f) << value;
    // A typing error in the table would show as a step down.
    for (int value = 1; value <= 127; ++value)
        EXPECT_GE(TRodecasterFaderCurve::MIDIValueToLevel(value), TRodecasterFaderCurve::MIDIValueToLevel(value - 1)) << value;
}

TEST(FaderCurvesTest, RodecasterCurve)
{
    EXPECT_FLOAT_EQ(TRodecasterFaderCurve::LevelToPosition(0.0f), 84.0f / 127.0f);
    EXPECT_FLOAT_EQ(TRodecasterFaderCurve::LevelToPosition(-200.0f), 1.0f / 127.0f);
    EXPECT_FLOAT_EQ(TRodecasterFaderCurve::LevelToPosition(7.0f), 1.0f);
    EXPECT_FLOAT_EQ(TRodecasterFaderCurve::LevelToPosition(-0.5f), 82.5f / 127.0f);
    EXPECT_FLOAT_EQ(TRodecasterFaderCurve::LevelToPosition(-100.0f), (100.0f / 142.8f + 2.0f) / 127.0f);
    EXPECT_FLOAT_EQ(TRodecasterFaderCurve::PositionToLevel(84.0f / 127.0f), 0.0f);
    EXPECT_FLOAT_EQ(TRodecasterFaderCurve::PositionToLevel(1.0f), 6.0f);
    EXPECT_FLOAT_EQ(TRodecasterFaderCurve::PositionToLevel(0.0f), -200.0f);
    EXPECT_FLOAT_EQ(TRodecasterFaderCurve::PositionToLevel(1.5f), 6.0f);
    for (int value = 3; value <= 127; ++value) {
        const float level = TRodecasterFaderCurve::MIDIValueToLevel(value);
        if (level == TRodecasterFaderCurve::MIDIValueToLevel(value - 1))
            continue;
        EXPECT_FLOAT_EQ(TRodecasterFaderCurve::PositionToLevel(TRodecasterFaderCurve::LevelToPosition(level)), level) << value;
    }
}

TEST(FaderCurvesTest, FaderValueTexts)
{
    struct TRow
    {
        const char* Curve;
        const char* Text;
        bool Converts;
        float Level;
    };
    const TRow rows[] = {
        {"DHD", "Fader 50 0 100", true, TDHDFaderCurve::PositionToLevel(0.5f)},
        {"DHD", "50", true, TDHDFaderCurve::PositionToLevel(0.5f)},
        {"DHD", "816 0 1000", true, 0.0f},
        {"DHD", "60 20 120", true, TDHDFaderCurve::PositionToLevel(0.4f)},
        {"DHD", "50 7", true, TDHDFaderCurve::PositionToLevel(0.5f)},
        {"DEFAULT", "100", true, 0.0f},
        {"DEFAULT", "Fader 50 0 100", true, TDefaultFaderCurve::PositionToLevel(0.5f)},
        {"DEFAULT", "150 0 100", true, TDefaultFaderCurve::PositionToLevel(1.5f)},
        {"RODECASTER", "84", true, 0.0f},
        {"RODECASTER", "127 0 10", true, 6.0f},
        {"RODECASTER", "300", true, 6.0f},
        {"DEFAULT", "100 100 100", false, 0.0f},
        {"DHD", "50 100 0", false, 0.0f},
        {"DHD", "0 0 0", false, 0.0f},
        {"dhd", "50", false, 0.0f},
        {"Default", "50", false, 0.0f},
        {"OTHER", "50", false, 0.0f},
        {"DHD", "Fader", false, 0.0f},
        {"DHD", "50 dB", false, 0.0f},
        {"DHD", "", false, 0.0f},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(testing::Message() << row.Curve << " '" << row.Text << "'");
        float level = 42.0f;
        ASSERT_EQ(FaderValueToLevel(QString::fromUtf8(row.Curve), QString::fromUtf8(row.Text), level), row.Converts);
        EXPECT_NEAR(level, row.Converts ? row.Level : 42.0f, 1e-4f);
    }
}

TEST(FaderCurvesTest, CurveNamesInOrder)
{
    EXPECT_EQ(EnumTypeInfo<TFaderCurve>().Names,
              (QStringList{QStringLiteral("fcDefault"), QStringLiteral("fcDHD"), QStringLiteral("fcRodecaster")}));
}

} // namespace
