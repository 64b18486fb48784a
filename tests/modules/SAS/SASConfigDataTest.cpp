/*
 * Tests how the settings of a SAS remote travel to and from a configuration of keys and values.
 * GetConfig writes a record out for a given playout layout, the tests read the stored texts key by
 * key, and SetConfig fills a second record from the same values for comparison with the first. The
 * layout decides which players take part, so both calls must get the same one.
 */
#include "modules/SAS/SASConfigData.h"

#include "Classes/Config/ConfigStringList.h"

#include "modules/SAS/SASTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Two controls with two players each: indexes 0 and 1 are inside the layout, and control 2 is the
// first one outside.
TPlayoutConfig TwoByTwo()
{
    TPlayoutConfig playout;
    playout.PlaybackControlCount = 2;
    playout.PlayerCount[0] = 2;
    playout.PlayerCount[1] = 2;
    return playout;
}

TEST(SASConfigDataTest, TheRecordIsStoredUnderItsKeysAndReadsBack)
{
    TSASRemoteConfigData data;
    data.PlayerConfig.At(0, 0).SourceName = QStringLiteral("MIC1");
    data.PlayerConfig.At(1, 1) = {QStringLiteral("CD 2"), {spoUsePause}};
    // Beyond the playout configuration: neither written nor read.
    data.PlayerConfig.At(2, 0).SourceName = QStringLiteral("GONE");
    data.CartwallOptions = {scoFaderOn, scoChannelOff};
    // The first index is the GPI number itself, counted from 1. The second is 1 for on and 0 for
    // off, so [1][1] is read back as GPI_1_On and [64][0] as GPI_64_Off.
    data.GPICommands[1][1] = QStringLiteral("PLAYER 1-1 START");
    data.GPICommands[64][0] = QStringLiteral("ON AIR");
    data.Sources = {QStringLiteral("CART"), QStringLiteral("VTA"), QString(), QStringLiteral("VTMIC")};
    data.OtherSources = {QStringLiteral("PHONE"), QStringLiteral("LINE 2")};
    const TRef<IConfigValues> config = data.GetConfig(TwoByTwo());
    // Empty texts are not stored at all.
    struct TRow
    {
        const char* Key;
        const char* Value;
    };
    const TRow texts[] = {
        {"Player_0_0_SourceName", "MIC1"},
        {"Player_1_1_SourceName", "CD 2"},
        {"Player_2_0_SourceName", nullptr},
        {"CartwallOptions", "FaderOn,ChannelOff"},
        {"GPI_1_On", "PLAYER 1-1 START"},
        {"GPI_1_Off", nullptr},
        {"GPI_64_Off", "ON AIR"},
        {"CartwallSource", "CART"},
        {"VTPlayerASource", "VTA"},
        {"VTPlayerBSource", nullptr},
        {"VTMicSource", "VTMIC"},
    };
    for (const TRow& row : texts) {
        SCOPED_TRACE(row.Key);
        // The fallback text tells an absent key from a stored one; a row with nullptr passes only
        // if the fallback comes back.
        EXPECT_EQ(config->ReadString(QString::fromLatin1(row.Key), QStringLiteral("<missing>")),
                  row.Value ? QString::fromLatin1(row.Value) : QStringLiteral("<missing>"));
    }
    struct TSwitch
    {
        const char* Key;
        bool On;
    };
    const TSwitch switches[] = {
        {"Player_0_0_PFL", true}, {"Player_0_0_UsePause", true}, {"Player_1_1_PFL", false}, {"Player_1_1_UsePause", true}};
    for (const TSwitch& row : switches) {
        SCOPED_TRACE(row.Key);
        // The default is the opposite of the expected value, so a key that was not written fails
        // its row instead of passing by luck.
        EXPECT_EQ(config->ReadOnOff(QString::fromLatin1(row.Key), !row.On), row.On);
    }
    EXPECT_EQ(config->ReadStringArray(QStringLiteral("OtherSource")), data.OtherSources);

    TSASRemoteConfigData back;
    back.SetConfig(config.Get(), TwoByTwo());
    // Control 2 was outside the layout and not stored, so its name is reset before comparing;
    // otherwise GONE would make the records differ.
    data.PlayerConfig.At(2, 0) = {};
    EXPECT_TRUE(back == data);
}

TEST(SASConfigDataTest, TheCartwallOptionsReadAsTheSetsText)
{
    struct TRow
    {
        const char* Text;
        TSASCartwallOptions Options;
    };
    // The empty set has a text of its own, the dash, and the full set is shortened to All. Other
    // sets are names joined by commas without blanks.
    const TRow rows[] = {
        {"-", {}},
        {"All", {scoFaderOn, scoChannelOn, scoFaderOff, scoChannelOff}},
        {"ChannelOn", {scoChannelOn}},
        {"FaderOn,FaderOff", {scoFaderOn, scoFaderOff}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Text);
        TSASRemoteConfigData data;
        data.CartwallOptions = row.Options;
        const TRef<IConfigValues> config = data.GetConfig({});
        EXPECT_EQ(config->ReadString(QStringLiteral("CartwallOptions"), {}), QString::fromLatin1(row.Text));
        TSASRemoteConfigData back;
        back.SetConfig(config.Get(), {});
        EXPECT_EQ(back.CartwallOptions, row.Options);
    }
    // Missing keys give the defaults: both player options on, no cartwall option.
    const TRef<IConfigValues> empty = MakeRef<TConfigStringList>();
    TSASRemoteConfigData read;
    read.SetConfig(empty.Get(), TwoByTwo());
    EXPECT_TRUE(read == TSASRemoteConfigData());
    EXPECT_EQ(read.PlayerConfig.At(1, 1).Options, (TSASPlayerOptions{spoPFL, spoUsePause}));
}

} // namespace
