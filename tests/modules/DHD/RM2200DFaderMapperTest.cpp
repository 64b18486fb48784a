/*
 * Feeds raw message bytes through ParseRM2200DMessage and the fader mapper and compares the
 * commands that come back. The fixture fills a playout and a remote configuration, which go to the
 * mapper with each message, while the mapper itself remembers the last status and audio source of
 * a fader. Fader commands arise from the change against that memory, so the order of messages
 * within a table row matters and each row starts with an empty mapper.
 */
#include "modules/DHD/RM2200DFaderMapper.h"

#include "modules/DHD/DHDEnumerationTables.h"

#include "modules/DHD/DHDTestSupport.h"

#include <gtest/gtest.h>

namespace {

QByteArray Hex(const char* iHex)
{
    return QByteArray::fromHex(QByteArray(iHex).replace(' ', ""));
}

// Playlist 1 has players 1-1 and 1-2, playlist 2 one player, three cart
// players. 1-1 sits on fader 1 with the Mic channel, 1-2 on audio source
// 300 without PAUSE/STOP, 2-1 on audio source 0; the cartwall on fader 5,
// voice-tracking player A on source 301; a player beyond the counts on 6.
class RM2200DFaderMapperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterDHDEnumerationTables();
        fPlayout.PlaybackControlCount = 2;
        fPlayout.PlayerCount[0] = 2;
        fPlayout.PlayerCount[1] = 1;
        fPlayout.CartPlayerCount = 3;
        // At takes playlist and player counted from 0, so At(0, 1) is player 1-2.
        fConfig.PlayerConfig.At(0, 0).Fader = 1;
        fConfig.PlayerConfig.At(0, 1).AudioID = 300;
        // Replaces the default options, which stay in force for player 1-1 and include PAUSE/STOP.
        fConfig.PlayerConfig.At(0, 1).Options = {rmpoPFL};
        fConfig.PlayerConfig.At(1, 0).AudioID = 0;
        fConfig.PlayerConfig.At(0, 5).Fader = 6;
        fConfig.CartwallConfig.Fader = 5;
        fConfig.VTConfig[vtcMic].Fader = 1;
        fConfig.VTConfig[vtcPlayerA].AudioID = 301;
        fConfig.CartPlayerConfig[0] = {10, ltTally};
        fConfig.CartPlayerConfig[1] = {10, ltPulse};
        fConfig.CartPlayerConfig[2] = {11, ltPulse};
        // The release command comes first, the press command second.
        fConfig.ButtonCommands[10] = {QStringLiteral("OFF10"), QStringLiteral("ON10")};
        // Button 0 has commands so that its empty result in the table comes from its number, not
        // from a lack of commands.
        fConfig.ButtonCommands[0] = {QStringLiteral("OFF0"), QStringLiteral("ON0")};
    }

    QStringList Run(const char* iValues) { return fMapper.Handle(ParseRM2200DMessage(Hex(iValues)), fConfig, fPlayout); }

    TPlayoutConfig fPlayout;
    TRM2200DRemoteConfigData fConfig;
    TRM2200DFaderMapper fMapper;
};

TEST_F(RM2200DFaderMapperTest, MessagesGiveTheirCommandsInOrder)
{
    struct TStep
    {
        const char* Values;
        QStringList Commands;
    };
    struct TRow
    {
        const char* Name;
        QList<TStep> Steps;
    };
    // A status message is c9, the fader, the status word and a second word, high byte first: 40 00
    // sets bit 14, 10 00 bit 12 and 50 00 both. In a source message 01 2c is 300. Where the source
    // follows the status, 0x4000 is stored without a command; the next status, 0, is compared with
    // it and gives STOP.
    const TRow rows[] = {
        {"bit 14 starts and, with PAUSE/STOP, pauses; the Mic channel on the same fader records",
         {{"c9 01 40 00 00 00", {"NOVT PLAYER 1-1 START", "VT RECORD START"}},
          {"c9 01 00 00 00 00", {"NOVT PLAYER 1-1 PAUSE/STOP", "VT RECORD STOP"}}}},
        {"an unchanged status, or a change of other bits, sends nothing",
         {{"c9 01 40 00 00 00", {"NOVT PLAYER 1-1 START", "VT RECORD START"}},
          {"c9 01 40 00 00 00", {}},
          {"c9 01 40 ff 12 34", {}}}},
        {"bit 12 alone switches PFL and no voice tracking",
         {{"c9 01 10 00 00 00", {"NOVT PLAYER 1-1 PFL ON"}}, {"c9 01 00 00 00 00", {"NOVT PLAYER 1-1 PFL OFF"}}}},
        {"both bits: the start first",
         {{"c9 01 50 00 00 00", {"NOVT PLAYER 1-1 START", "NOVT PLAYER 1-1 PFL ON", "VT RECORD START"}}}},
        {"by audio source, and STOP without the option",
         {{"cb 02 01 2c", {}}, {"c9 02 40 00 00 00", {"PLAYER 1-2 START"}}, {"c9 02 00 00 00 00", {"PLAYER 1-2 STOP"}}}},
        {"a source takes effect with the next status",
         {{"c9 02 40 00 00 00", {}}, {"cb 02 01 2c", {}}, {"c9 02 00 00 00 00", {"PLAYER 1-2 STOP"}}}},
        {"audio source 0 matches no fader whose source was never reported",
         {{"c9 03 40 00 00 00", {}}, {"cb 03 00 00", {}}, {"c9 03 00 00 00 00", {"PLAYER 2-1 PAUSE/STOP"}}}},
        {"the cartwall",
         {{"c9 05 50 00 00 00", {"CARTWALL MODE ON AIR", "CARTWALL MODE PFL IF OFF AIR"}},
          {"c9 05 00 00 00 00", {"CARTWALL MODE OFF AIR IF ON AIR", "CARTWALL MODE OFF AIR IF PFL"}}}},
        {"voice-tracking player A by source",
         {{"cb 04 01 2d", {}}, {"c9 04 40 00 00 00", {"VT PLAYER A START"}}, {"c9 04 50 00 00 00", {}}}},
        {"a player beyond the counts is not moved", {{"c9 06 40 00 00 00", {}}}},
        {"a button runs its commands and cart players",
         {{"47 00 0a 01", {"ON10", "CARTWALL 1 START", "CARTWALL 2 CLICK"}},
          {"47 00 0a 00", {"OFF10", "CARTWALL 1 STOP"}},
          {"47 00 0b 07", {"CARTWALL 3 CLICK"}},
          {"47 00 0b 00", {}}}},
        {"button 0 and buttons above 165 are ignored", {{"47 00 00 01", {}}, {"47 00 a6 01", {}}}},
        {"other codes and lengths", {{"c9 01 40 00 00", {}}, {"cb 01 01", {}}, {"50 01", {}}}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        // Without a fresh mapper the second row would leave fader 1 at 0x40FF, and the first step
        // of the third would also send a pause and a record stop.
        fMapper = {};
        int step = 0;
        for (const TStep& each : row.Steps) {
            SCOPED_TRACE(step++);
            EXPECT_EQ(Run(each.Values), each.Commands);
        }
    }
}

TEST_F(RM2200DFaderMapperTest, TheTableKeepsWhatWasLastReported)
{
    // Fader 7 is assigned to nothing in the configuration, yet its values are kept. The status
    // message leaves the source reported before it in place.
    Run("cb 07 12 34");
    Run("c9 07 50 00 ab cd");
    EXPECT_TRUE(fMapper.Fader(7).Reported);
    EXPECT_EQ(fMapper.Fader(7).AudioID, 0x1234);
    EXPECT_EQ(fMapper.Fader(7).Status, 0x5000);
    EXPECT_EQ(fMapper.Fader(7).SecondWord, 0xABCD);
    EXPECT_FALSE(fMapper.Fader(8).Reported);
}

} // namespace
