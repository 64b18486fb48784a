// The Airlab console's three-byte messages: what each one runs, how the
// reader waits for a split message and skips garbage; the stored keys;
// the remote on a serial line; the form.

#include "modules/Airlab/AirlabRemote.h"

#include "Actions/ActionEnumerationTables.h"
#include "Classes/Config/ConfigStringList.h"
#include "Remotes/SerialRemoteTestSupport.h"
#include "modules/Airlab/AirlabModule.h"
#include "modules/Airlab/AirlabRemoteConfigForm.h"

namespace {

// Takes ints because a value such as 0x82 doesn't fit a signed char, and a braced list of char
// would reject it as narrowing. The cast to char keeps the bit pattern.
QByteArray Bytes(std::initializer_list<int> iValues)
{
    QByteArray result;
    for (const int value : iValues)
        result.append(char(value));
    return result;
}

// Every command names its event, so the table can read what ran.
TAirlabRemoteConfigData NamedCommands()
{
    TAirlabRemoteConfigData data;
    // Channel numbers count from 1 in the text and from 0 in the arrays. The second index is 1 for
    // on and 0 for off, so channel 16 off is ChannelCommands[15][0], "CH16 OFF".
    for (int channel = 1; channel <= cAirlabChannelCount; ++channel) {
        data.ChannelCommands[std::size_t(channel - 1)][1] = QStringLiteral("CH%1 ON").arg(channel);
        data.ChannelCommands[std::size_t(channel - 1)][0] = QStringLiteral("CH%1 OFF").arg(channel);
    }
    for (int signal = 1; signal <= cAirlabOnAirCount; ++signal) {
        data.OnAirCommands[std::size_t(signal - 1)][1] = QStringLiteral("AIR%1 ON").arg(signal);
        data.OnAirCommands[std::size_t(signal - 1)][0] = QStringLiteral("AIR%1 OFF").arg(signal);
    }
    return data;
}

TEST(AirlabMessageReaderTest, MessagesRunTheirCommandsAndEverythingElseIsSkipped)
{
    struct TCase
    {
        const char* Name;
        QList<QByteArray> Chunks;
        QStringList Expected;
    };
    // For channels the first byte gives on (0x82) or off (0x83) and the second the channel from 0;
    // the third is free, as 0x7F and 0x00 both pass. For on air the first byte picks the signal
    // (0x84 or 0x85) and the third carries the state, 0 or 1. A message with a known first byte
    // but a bad value is dropped as a whole: 82 10 00 goes, and the next 82 00 00 still gives "CH1
    // ON".
    const TCase cases[] = {
        {"channel 1 on", {Bytes({0x82, 0x00, 0x7F})}, {"CH1 ON"}},
        {"channel 16 off", {Bytes({0x83, 0x0F, 0x00})}, {"CH16 OFF"}},
        {"on air 1 on", {Bytes({0x84, 0x00, 0x01})}, {"AIR1 ON"}},
        {"on air 2 off", {Bytes({0x85, 0x00, 0x00})}, {"AIR2 OFF"}},
        {"split over two reads", {Bytes({0x82, 0x03}), Bytes({0x00})}, {"CH4 ON"}},
        {"garbage first", {Bytes({0x00, 0xFF, 0x83, 0x02, 0x00})}, {"CH3 OFF"}},
        {"channel byte 16 is consumed", {Bytes({0x82, 0x10, 0x00, 0x82, 0x00, 0x00})}, {"CH1 ON"}},
        {"on-air value 2 is consumed", {Bytes({0x84, 0x00, 0x02, 0x85, 0x00, 0x01})}, {"AIR2 ON"}},
        {"two in one read", {Bytes({0x82, 0x00, 0x00, 0x83, 0x00, 0x00})}, {"CH1 ON", "CH1 OFF"}},
    };
    const TAirlabRemoteConfigData data = NamedCommands();
    for (const TCase& c : cases) {
        // A new reader for each case, as bytes held back by one case would otherwise join the next
        // one's.
        TAirlabMessageReader reader;
        QStringList commands;
        for (const QByteArray& chunk : c.Chunks)
            for (const TAirlabEvent& event : reader.Feed(chunk))
                commands.append(AirlabCommand(data, event));
        EXPECT_EQ(commands, c.Expected) << c.Name;
        // Zero here also shows that rejected bytes are dropped, not kept waiting.
        EXPECT_EQ(reader.Buffered(), 0) << c.Name;
    }
}

TEST(AirlabMessageReaderTest, ALongRunOfGarbageLeavesNothingBuffered)
{
    TAirlabMessageReader reader;
    // 0x7F starts no message, so a reader that kept unknown bytes would grow by all 100000.
    EXPECT_TRUE(reader.Feed(QByteArray(100000, '\x7F')).isEmpty());
    EXPECT_EQ(reader.Buffered(), 0);
    // The start of a real message is held instead: two of its three bytes give no event yet and
    // stay buffered.
    EXPECT_EQ(reader.Feed(Bytes({0x85, 0x00})).size(), 0);
    EXPECT_EQ(reader.Buffered(), 2);
}

TEST(AirlabConfigDataTest, OnlyCommandsThatAreSetAreStoredAndTheyReadBack)
{
    TAirlabRemoteConfigData data;
    data.ChannelCommands[0][1] = QStringLiteral("PLAYER 1-1 START");
    data.OnAirCommands[1][0] = QStringLiteral("OFF AIR");
    const TRef<IConfigValues> config = data.GetConfig();
    EXPECT_EQ(config->AsStrings()->ToStringArray(),
              (QStringList{"Channel1On=PLAYER 1-1 START", "OnAir2Off=OFF AIR"}));
    // Starts with every command filled in, so the comparison holds only if SetConfig also empties
    // the commands whose keys are absent.
    TAirlabRemoteConfigData read = NamedCommands();
    read.SetConfig(config.Get());
    EXPECT_EQ(read, data);
}

class AirlabRemoteTest : public TSerialRemoteTest<TAirlabRemote>
{
};

TEST_F(AirlabRemoteTest, TheConsolesBytesOnTheSerialLineRunTheCommands)
{
    ASSERT_TRUE(fCable.IsReady());
    TAirlabRemoteConfigData data = NamedCommands();
    // Channel 2 on now has no command: its message must be read past without running anything.
    data.ChannelCommands[1][1].clear();
    fRemote->SetConfigData(data);
    fRemote->SetActive(true);
    ASSERT_TRUE(fRemote->GetActive());
    // Ends in the middle of a message: 00 is garbage, and 82 00 has to wait for the 7F that opens
    // the next write. The pause makes it likely that the remote gets the parts in separate reads.
    ASSERT_TRUE(fCable.Write(Bytes({0x00, 0x82, 0x00})));
    QThread::msleep(50);
    ASSERT_TRUE(fCable.Write(Bytes({0x7F, 0x82, 0x01, 0x00, 0x82, 0x10, 0x00, 0x84, 0x00, 0x01})));
    // Of the four messages only two run something: channel 2 has no command and channel byte 0x10
    // is out of range.
    EXPECT_EQ(CommandsAfter(2), (QStringList{"CH1 ON", "AIR1 ON"}));
    EXPECT_TRUE(fCable.Read(1, 200, 0).isEmpty()) << "the remote sends nothing";
}

TEST_F(AirlabRemoteTest, ThePortDefaultsToCOM1AndTheModuleProvidesRemoteAndForm)
{
    fRemote->SetConfig(MakeRef<TConfigStringList>(QStringList{}).Get());
    EXPECT_EQ(fRemote->GetPort(), QStringLiteral("COM1"));
    EXPECT_EQ(ModuleRegistrations(ClassOf<TAirlabModule>()),
              (QStringList{"class TAirlabRemote", "form TAirlabRemoteConfigForm"}));
}

TEST_F(AirlabRemoteTest, TheFormEditsTheChannelAndOnAirCommands)
{
    RegisterActionEnumerationTables();
    TAirlabRemoteConfigData data;
    data.ChannelCommands[15][0] = QStringLiteral("LAST");
    fRemote->SetConfigData(data);
    TAirlabRemoteConfigForm form(nullptr, nullptr, &fInstance);
    form.Load(fRemote.Get());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("D&R Airlab Configuration"));
    ASSERT_EQ(form.ChannelGrid()->rowCount(), 16);
    EXPECT_EQ(form.ChannelGrid()->item(15, 0)->text(), QStringLiteral("16"));
    // Rows count from 0 and column 0 holds the label, so column 1 is on and column 2 is off.
    // Column 2 of row 15 therefore shows ChannelCommands[15][0].
    EXPECT_EQ(form.ChannelGrid()->Command(15, 2), QStringLiteral("LAST"));
    EXPECT_EQ(form.OnAirGrid()->item(1, 0)->text(), QStringLiteral("ON AIR 2"));
    form.ChannelGrid()->SetCommand(0, 1, QStringLiteral("FIRST"));
    form.OnAirGrid()->SetCommand(1, 1, QStringLiteral("ON AIR"));
    form.Save(fRemote.Get());
    const TAirlabRemoteConfigData saved = fRemote->GetConfigData();
    EXPECT_EQ(saved.ChannelCommands[0][1], QStringLiteral("FIRST"));
    // Not edited in the form, so Load and Save must carry it through unchanged.
    EXPECT_EQ(saved.ChannelCommands[15][0], QStringLiteral("LAST"));
    EXPECT_EQ(saved.OnAirCommands[1][1], QStringLiteral("ON AIR"));
}

} // namespace
