/*
 * Fills the DHD, TRM2200D and control API configuration records, writes them to key sections with
 * GetConfig and reads sections back with SetConfig, checking key names, value texts and defaults.
 * Both calls take a playout configuration that tells them how many players and cart players to
 * handle. The fixture sets those counts and registers the enumeration tables before a test body
 * runs. Sections to read are built from Name=Value lines or come from a record's own GetConfig, so
 * a test can check one direction alone or the round trip.
 */
#include "modules/DHD/DHDConfigRecords.h"

#include "Classes/Config/ConfigStringList.h"
#include "modules/DHD/DHDEnumerationTables.h"

#include "modules/DHD/DHDTestSupport.h"

#include <gtest/gtest.h>

namespace {

class DHDConfigRecordsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Logic types are stored by name, such as Tally and Pulse, so the tables go in before a
        // record is read or written.
        RegisterDHDEnumerationTables();
        // Two playback controls with two players and one player, plus two cart players. The
        // positions in range are thus At(0, 0), At(0, 1) and At(1, 0), and cart indexes 0 and 1;
        // the last test uses the positions just past them.
        fPlayout.PlaybackControlCount = 2;
        fPlayout.PlayerCount[0] = 2;
        fPlayout.PlayerCount[1] = 1;
        fPlayout.CartPlayerCount = 2;
    }

    // Callers that pass Section(...).Get() rely on the temporary reference living until the end of
    // the full expression, so the raw pointer is good for that one call.
    static TRef<IConfigValues> Section(const QStringList& iLines) { return MakeRef<TConfigStringList>(iLines); }

    TPlayoutConfig fPlayout;
};

TEST_F(DHDConfigRecordsTest, WithoutKeysTheDefaultsHold)
{
    const TRef<IConfigValues> empty = Section({});
    TDHDRemoteConfigData dhd;
    // These fields start away from their defaults, so the checks below fail if SetConfig leaves a
    // field alone when its key is absent instead of resetting it.
    dhd.PlayerConfig.At(0, 0).Options = {};
    dhd.PlayerConfig.At(0, 0).StartLogic = 5;
    dhd.CartPlayerConfig[0].StartLogicType = ltTally;
    dhd.LogicCommands[3][1] = QStringLiteral("X");
    dhd.SetConfig(empty.Get(), fPlayout);
    EXPECT_EQ(dhd.PlayerConfig.At(0, 0), TDHDPlayerConfig());
    EXPECT_EQ(dhd.PlayerConfig.At(0, 0).Options, (TDHDPlayerOptions{dpoPFL, dpoUsePause}));
    EXPECT_EQ(dhd.CartPlayerConfig[0].StartLogicType, ltPulse);
    EXPECT_TRUE(dhd.LogicCommands[3][1].isEmpty());
    EXPECT_EQ(dhd, TDHDRemoteConfigData());

    TRM2200DRemoteConfigData rm;
    rm.PlayerConfig.At(1, 0).AudioID = 7;
    rm.CartwallConfig.AudioID = 7;
    rm.VTConfig[vtcMic].AudioID = 7;
    rm.SetConfig(empty.Get(), fPlayout);
    // An absent AudioID reads as -1, not 0; the 7 set above must be gone.
    EXPECT_EQ(rm.PlayerConfig.At(1, 0).AudioID, -1);
    EXPECT_EQ(rm.PlayerConfig.At(1, 0).Options, (TRM2200DPlayerOptions{rmpoPFL, rmpoUsePause}));
    EXPECT_EQ(rm.CartwallConfig.AudioID, -1);
    EXPECT_EQ(rm.VTConfig[vtcMic].AudioID, -1);
    EXPECT_EQ(rm.CartPlayerConfig[1].StartLogicType, ltPulse);

    TDHDControlAPIRemoteConfigData api;
    api.SetConfig(empty.Get(), fPlayout);
    EXPECT_EQ(api, TDHDControlAPIRemoteConfigData());
}

TEST_F(DHDConfigRecordsTest, KeysOfTheRecords)
{
    TDHDRemoteConfigData dhd;
    TDHDPlayerConfig& player = dhd.PlayerConfig.At(0, 1);
    // The numbers differ so that a value written under the wrong key shows up. In order they are
    // StartLogic 11, PFLLogic 12, FaderChannel 13 and Fader 14, with IdleLogic 21 first and
    // ActiveLogic 23 last in the inner group. The options leave out dpoPFL and dpoUsePause, which
    // are set by default, so their keys must say off.
    player = {11, 12, 13, 14, {21, 22, 23}, {dpoMotorFaderControl, dpoChannelLabel}};
    dhd.CartwallConfig = {31, 32, 33, 34, {dcoMotorFaderControl}};
    // Cart keys count from one while player keys count from zero: index 1 here becomes
    // CartPlayer_2, but At(0, 1) becomes Player_0_1.
    dhd.CartPlayerConfig[1] = {41, ltTally, {42, 43, 44}};
    dhd.VTConfig[vtcPlayerB] = {51, 52, 53};
    dhd.GlobalStateConfig[gsAutomation1] = {61, 62, {gsoConsoleIsMaster}};
    // The second index picks the state: 1 is written as LogicOn, 0 as LogicOff. Numbers 4095 and 0
    // are the two ends of the list.
    dhd.LogicCommands[4095][1] = QStringLiteral("PLAYLIST 1 NEXT");
    dhd.LogicCommands[0][0] = QStringLiteral("OFF AIR");

    TRM2200DRemoteConfigData rm;
    rm.PlayerConfig.At(1, 0) = {300, 4, {rmpoPFL}};
    rm.CartwallConfig = {301, 5};
    rm.CartPlayerConfig[0] = {165, ltTally};
    rm.VTConfig[vtcMic] = {302, 6};
    rm.ButtonCommands[165][0] = QStringLiteral("B OFF");

    TDHDControlAPIRemoteConfigData api;
    api.URL = QStringLiteral("http://console/");
    api.Token = QStringLiteral("secret");
    // The keys number these from one, so 8 is stored as FaderCount1 and 96 as FaderCount4.
    api.FaderCount = {8, 0, 0, 96};
    api.PlayerConfig.At(0, 0) = {2, 0, 7, {0, 0, 9}, {dpoPFL}};
    api.CartwallConfig = {1, 120, 0, 4, {}};
    api.VTConfig[vtcMic] = {3, 0, 2};

    const TRef<IConfigValues> dhdKeys = dhd.GetConfig(fPlayout);
    const TRef<IConfigValues> rmKeys = rm.GetConfig(fPlayout);
    const TRef<IConfigValues> apiKeys = api.GetConfig(fPlayout);
    struct TRow
    {
        // A borrowed pointer: dhdKeys, rmKeys and apiKeys hold the sections and have to outlive
        // the rows.
        const IConfigValues* Section;
        const char* Key;
        const char* Value;
    };
    const TRow rows[] = {
        {dhdKeys.Get(), "Player_0_1_StartLogic", "11"},
        {dhdKeys.Get(), "Player_0_1_PFLLogic", "12"},
        {dhdKeys.Get(), "Player_0_1_FaderChannel", "13"},
        {dhdKeys.Get(), "Player_0_1_Fader", "14"},
        {dhdKeys.Get(), "Player_0_1_IdleLogic", "21"},
        {dhdKeys.Get(), "Player_0_1_ActiveLogic", "23"},
        {dhdKeys.Get(), "Player_0_1_PFL", "off"},
        {dhdKeys.Get(), "Player_0_1_UsePause", "off"},
        {dhdKeys.Get(), "Player_0_1_MotorFaderControl", "on"},
        {dhdKeys.Get(), "Player_0_1_ChannelLabel", "on"},
        {dhdKeys.Get(), "Player_0_0_UsePause", "on"},
        {dhdKeys.Get(), "CartwallStartLogic", "31"},
        {dhdKeys.Get(), "CartwallFader", "34"},
        {dhdKeys.Get(), "CartwallMotorFaderControl", "on"},
        {dhdKeys.Get(), "CartwallDisableChannelOnOff", "off"},
        {dhdKeys.Get(), "CartPlayer_2_StartLogic", "41"},
        {dhdKeys.Get(), "CartPlayer_2_StartLogicType", "Tally"},
        {dhdKeys.Get(), "CartPlayer_1_StartLogicType", "Pulse"},
        {dhdKeys.Get(), "CartPlayer_2_ReadyLogic", "43"},
        {dhdKeys.Get(), "VT_PlayerB_StartLogic", "51"},
        {dhdKeys.Get(), "VT_Mic_Fader", "0"},
        {dhdKeys.Get(), "State_Automation1_Logic", "61"},
        {dhdKeys.Get(), "State_Automation1_OutLogic", "62"},
        {dhdKeys.Get(), "State_Automation1_ConsoleIsMaster", "on"},
        {dhdKeys.Get(), "State_OnAir_Invert", "off"},
        {dhdKeys.Get(), "LogicOn4095", "PLAYLIST 1 NEXT"},
        {dhdKeys.Get(), "LogicOff0", "OFF AIR"},
        {rmKeys.Get(), "Player_1_0_AudioID", "300"},
        {rmKeys.Get(), "Player_1_0_Fader", "4"},
        {rmKeys.Get(), "Player_1_0_UsePause", "off"},
        {rmKeys.Get(), "Player_0_0_AudioID", "-1"},
        {rmKeys.Get(), "CartwallAudioID", "301"},
        {rmKeys.Get(), "CartPlayer_1_StartButton", "165"},
        {rmKeys.Get(), "CartPlayer_1_StartButtonType", "Tally"},
        {rmKeys.Get(), "VT_Mic_AudioID", "302"},
        {rmKeys.Get(), "VT_PlayerA_AudioID", "-1"},
        {rmKeys.Get(), "ButtonOff165", "B OFF"},
        {apiKeys.Get(), "URL", "http://console/"},
        {apiKeys.Get(), "FaderCount1", "8"},
        {apiKeys.Get(), "FaderCount4", "96"},
        {apiKeys.Get(), "Player_0_0_Mixer", "2"},
        {apiKeys.Get(), "Player_0_0_Fader", "7"},
        {apiKeys.Get(), "Player_0_0_ActiveLogic", "9"},
        {apiKeys.Get(), "CartwallButtonList", "4"},
        {apiKeys.Get(), "CartwallFaderChannel", "120"},
        {apiKeys.Get(), "VT_Mic_Mixer", "3"},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Key);
        // The fallback text matches no expected value, so a missing key fails here instead of
        // passing as a default.
        EXPECT_EQ(row.Section->ReadString(QString::fromLatin1(row.Key), QStringLiteral("<none>")),
                  QString::fromLatin1(row.Value));
    }
    // The token is kept in the configuration's password form, never in the clear.
    EXPECT_NE(apiKeys->ReadString(QStringLiteral("Token"), QString()), QStringLiteral("secret"));
    EXPECT_EQ(apiKeys->ReadPassword(QStringLiteral("Token"), QString()), QStringLiteral("secret"));

    // Each reads back to the same record.
    TDHDRemoteConfigData dhdBack;
    // The round trip also covers fields without a row above. It works because the player positions
    // filled in lie within the playout counts; a value beyond them would not be written, and the
    // records would differ.
    dhdBack.SetConfig(dhdKeys.Get(), fPlayout);
    EXPECT_EQ(dhdBack, dhd);
    TRM2200DRemoteConfigData rmBack;
    rmBack.SetConfig(rmKeys.Get(), fPlayout);
    EXPECT_EQ(rmBack, rm);
    TDHDControlAPIRemoteConfigData apiBack;
    apiBack.SetConfig(apiKeys.Get(), fPlayout);
    EXPECT_EQ(apiBack, api);
}

TEST_F(DHDConfigRecordsTest, OnlyCommandsThatAreSetHaveKeys)
{
    TDHDRemoteConfigData dhd;
    dhd.LogicCommands[7][1] = QStringLiteral("ON AIR");
    QStringList commandKeys;
    const TRef<IConfigValues> keys = dhd.GetConfig(fPlayout);
    // Collecting names by prefix, instead of asking for LogicOn7 alone, also catches keys written
    // for empty commands.
    for (int index = 0; index < keys->GetCount(); ++index)
        if (keys->GetName(index).startsWith(QStringLiteral("Logic")))
            commandKeys.append(keys->GetName(index));
    EXPECT_EQ(commandKeys, QStringList{QStringLiteral("LogicOn7")});
    // Read with names in any case; the first line of a name counts; odd numbers are no keys.
    dhd.SetConfig(Section({QStringLiteral("logicon7=A"), QStringLiteral("LogicOn7=B"), QStringLiteral("LogicOff07=C"),
                           QStringLiteral("LogicOn4096=D"), QStringLiteral("LogicOff12=E")})
                      .Get(),
                  fPlayout);
    // The lower-case line comes first and matches, so A wins over the B of the exactly spelled
    // line after it.
    EXPECT_EQ(dhd.LogicCommands[7][1], QStringLiteral("A"));
    // LogicOff07 is not taken as number 7, so the leading zero keeps C out of this entry.
    EXPECT_TRUE(dhd.LogicCommands[7][0].isEmpty());
    EXPECT_EQ(dhd.LogicCommands[12][0], QStringLiteral("E"));
    // LogicOn4096 is one past the last index, 4095, and must not make the list grow.
    EXPECT_EQ(int(dhd.LogicCommands.size()), 4096);
}

TEST_F(DHDConfigRecordsTest, AnUnknownLogicTypeReadsAsPulse)
{
    TDHDCartPlayerConfig cart;
    // Starting from ltTally shows that the unknown name is turned into ltPulse and does not just
    // leave the old value standing.
    cart.StartLogicType = ltTally;
    // A cart record read on its own uses bare key names, without the CartPlayer_1_ prefix they
    // have in the full section.
    cart.SetConfig(Section({QStringLiteral("StartLogicType=Toggle")}).Get());
    EXPECT_EQ(cart.StartLogicType, ltPulse);
    TRM2200DCartPlayerConfig button;
    // The same StartLogicType field is kept under StartButtonType in this record.
    button.SetConfig(Section({QStringLiteral("StartButtonType=Tally")}).Get());
    EXPECT_EQ(button.StartLogicType, ltTally);
}

TEST_F(DHDConfigRecordsTest, PlayersBeyondTheCountsAreNeitherWrittenNorRead)
{
    TDHDRemoteConfigData dhd;
    // At(0, 2) is one past the two players of control 0, At(2, 0) is one past the two controls,
    // and cart index 2 is one past the two cart players.
    dhd.PlayerConfig.At(0, 2).StartLogic = 9;
    dhd.PlayerConfig.At(2, 0).StartLogic = 9;
    dhd.CartPlayerConfig[2].StartLogic = 9;
    const TRef<IConfigValues> keys = dhd.GetConfig(fPlayout);
    for (const char* absent : {"Player_0_2_StartLogic", "Player_2_0_StartLogic", "CartPlayer_3_StartLogic"})
        EXPECT_EQ(keys->ReadString(QString::fromLatin1(absent), QStringLiteral("<none>")), QStringLiteral("<none>"))
            << absent;
    // Player 0 of control 1 is in range and was left at its defaults, yet its key is written; this
    // shows that the absences above come from the counts and not from the values.
    EXPECT_FALSE(keys->ReadString(QStringLiteral("Player_1_0_StartLogic"), QString()).isEmpty());

    TDHDRemoteConfigData read;
    // Positions beyond the counts keep what they hold: the 5 must survive although the section
    // offers 7, while in-range positions are set from the section or reset to defaults.
    read.PlayerConfig.At(0, 2).StartLogic = 5;
    read.CartPlayerConfig[2].StartLogic = 5;
    read.SetConfig(Section({QStringLiteral("Player_0_2_StartLogic=7"), QStringLiteral("CartPlayer_3_StartLogic=7"),
                            QStringLiteral("Player_0_1_StartLogic=7")})
                       .Get(),
                   fPlayout);
    EXPECT_EQ(read.PlayerConfig.At(0, 2).StartLogic, 5);
    EXPECT_EQ(read.CartPlayerConfig[2].StartLogic, 5);
    EXPECT_EQ(read.PlayerConfig.At(0, 1).StartLogic, 7);
}

} // namespace
