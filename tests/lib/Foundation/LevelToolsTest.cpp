#include "Foundation/LevelTools.h"

#include <gtest/gtest.h>

namespace {

TEST(LevelToolsTest, DecibelsAndGain)
{
    struct TRow
    {
        float DB;
        float Gain;
    };
    const TRow rows[] = {{-6.0f, 0.501187f}, {0.0f, 1.0f}, {20.0f, 10.0f}, {-20.0f, 0.1f}, {-120.0f, 1e-6f}};
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.DB);
        EXPECT_NEAR(DBToLinear(row.DB), row.Gain, row.Gain * 1e-5f);
        EXPECT_NEAR(LinearToDB(row.Gain), row.DB, 1e-4f);
    }
    EXPECT_EQ(DBToLinear(cSilenceDB), 0.0f);
    EXPECT_EQ(DBToLinear(-250.0f), 0.0f);
    EXPECT_GT(DBToLinear(-199.0f), 0.0f);
    EXPECT_EQ(LinearToDB(0.0f), cSilenceDB);
    EXPECT_EQ(LinearToDB(1.0f), 0.0f);
}

TEST(LevelToolsTest, VolumeSliderScale)
{
    struct TRow
    {
        float Position;
        float MaxDB;
        float DB;
    };
    const TRow rows[] = {
        {1.0f, 0.0f, 0.0f},      {0.75f, 0.0f, -10.0f},  {0.5f, 0.0f, -20.0f},  {0.4f, 0.0f, -25.0f},
        {0.3f, 0.0f, -30.0f},    {0.15f, 0.0f, -40.0f},  {0.09f, 0.0f, -50.0f}, {0.03f, 0.0f, -60.0f},
        {0.015f, 0.0f, -130.0f}, {0.0f, 0.0f, -200.0f},  {1.0f, 10.0f, 10.0f},  {0.8f, 10.0f, 0.0f},
        {0.4f, 10.0f, -20.0f},   {1.0f, 6.0f, 6.0f},     {0.5f, -6.0f, -20.0f},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(testing::Message() << "position " << row.Position << " max " << row.MaxDB);
        EXPECT_NEAR(VolumeSliderPositionToDB(row.Position, row.MaxDB), row.DB, 1e-4f);
        EXPECT_NEAR(DBToVolumeSliderPosition(row.DB, row.MaxDB), row.Position, 1e-6f);
    }
    EXPECT_EQ(VolumeSliderPositionToDB(-0.1f, 0.0f), cSilenceDB);
    EXPECT_EQ(DBToVolumeSliderPosition(-250.0f, 0.0f), 0.0f);
}

TEST(LevelToolsTest, VolumeSliderRoundTrips)
{
    for (const float maxDB : {0.0f, 10.0f}) {
        for (float dB = -199.5f; dB <= maxDB; dB += 0.5f) {
            SCOPED_TRACE(testing::Message() << dB << " dB, max " << maxDB);
            const float position = DBToVolumeSliderPosition(dB, maxDB);
            ASSERT_GE(position, 0.0f);
            ASSERT_LE(position, 1.0f + 1e-6f);
            EXPECT_NEAR(VolumeSliderPositionToDB(position, maxDB), dB, 1e-3f);
        }
    }
}

} // namespace
