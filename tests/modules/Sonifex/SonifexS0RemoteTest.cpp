// The Sonifex S0 mixer's status lines: the events of each line, the
// channels' fader and start-armed flags, lines split over reads and lines
// that match nothing; the stored keys; the remote on a serial line; the form.

#include "modules/Sonifex/SonifexS0Remote.h"

#include "Actions/ActionEnumerationTables.h"
#include "Foundation/EnumHelpers.h"
#include "Remotes/SerialRemoteTestSupport.h"
#include "modules/Sonifex/SonifexEnumerationTables.h"
#include "modules/Sonifex/SonifexModule.h"
#include "modules/Sonifex/SonifexS0RemoteConfigForm.h"

namespace {

// "5 FaderOpen" and the like, one per event, in order.
QStringList EventsOf(TSonifexS0LineMapper& ioMapper, const QList<QByteArray>& iChunks)
{
    // ToKey needs the registered names, and the mapper tests have no fixture that would register
    // them.
    RegisterSonifexEnumerationTables();
    QStringList result;
    for (const QByteArray& chunk : iChunks)
        for (const TS0Event& event : ioMapper.Feed(chunk))
            result.append(QStringLiteral("%1 %2").arg(event.Channel).arg(TEnum<TS0ChannelEvent>::ToKey(event.Event)));
    return result;
}

TEST(SonifexS0LineMapperTest, LinesGiveTheirEventsAndTheStartButtonArmsTheChannel)
{
    struct TCase
    {
        const char* Name;
        QList<QByteArray> Chunks;
        QStringList Expected;
    };
    // The character after the hash gives the kind and the digit after it the channel, so "#25"
    // opens the fader of channel 5. In the second case the start button arms the closed channel,
    // so opening it gives FaderOpen and then FaderStartOn. Closing gives FaderClose and
    // FaderStartOff but leaves the channel armed, and the next opening starts again.
    const TCase cases[] = {
        {"fader open, not armed", {"#25\r"}, {"5 FaderOpen"}},
        {"start with the fader closed arms it",
         {"#15\r#25\r#35\r#25\r"},
         {"5 StartButton", "5 FaderOpen", "5 FaderStartOn", "5 FaderClose", "5 FaderStartOff", "5 FaderOpen",
          "5 FaderStartOn"}},
        {"two presses with the fader closed disarm", {"#15\r#15\r#25\r"}, {"5 StartButton", "5 StartButton", "5 FaderOpen"}},
        {"start with the fader open", {"#25\r#15\r"}, {"5 FaderOpen", "5 StartButton", "5 FaderStartOn"}},
        {"PFL on and off", {"#b1\r#c9\r"}, {"1 PFLOn", "9 PFLOff"}},
        {"two events without a carriage return between", {"#b1#c1\r"}, {}},
        {"channel 0 and two digits", {"#20\r#210\r"}, {}},
        {"a line feed after the carriage return spoils the next line", {"#21\r\n#22\r#23\r"}, {"1 FaderOpen", "3 FaderOpen"}},
        {"split across chunks", {"#", "2", "7", "\r"}, {"7 FaderOpen"}},
        {"unknown kind", {"#x1\r#91\r"}, {}},
    };
    // Each case needs its own mapper, as flags and an unfinished line stay in it from one Feed to
    // the next.
    for (const TCase& c : cases) {
        TSonifexS0LineMapper mapper;
        EXPECT_EQ(EventsOf(mapper, c.Chunks), c.Expected) << c.Name;
    }
}

TEST(SonifexS0LineMapperTest, AnOverlongLineIsDroppedUpToItsCarriageReturnAndResetClearsTheFlags)
{
    TSonifexS0LineMapper mapper;
    // The "#25" belongs to the overlong line, since no carriage return came before it, and is
    // dropped too. Its own carriage return ends the dropping, so the next line is read normally.
    EXPECT_TRUE(EventsOf(mapper, {QByteArray(5000, 'x'), "#25\r"}).isEmpty());
    EXPECT_EQ(EventsOf(mapper, {"#15\r#26\r"}), (QStringList{"5 StartButton", "6 FaderOpen"}));
    EXPECT_TRUE(mapper.StartArmed(5));
    // Channel 6 was opened without being armed, so it gave FaderOpen and no FaderStartOn.
    EXPECT_TRUE(mapper.FaderOpen(6));
    mapper.Reset();
    EXPECT_FALSE(mapper.StartArmed(5));
    EXPECT_FALSE(mapper.FaderOpen(6));
}

TEST(SonifexS0ConfigDataTest, KeysNameTheChannelAndTheEvent)
{
    TSonifexS0RemoteConfigData data;
    data.Command(3, ceFaderOpen) = QStringLiteral("PLAYER 1-1 START");
    data.Command(9, ceStartButton) = QStringLiteral("CARTWALL 1 START");
    const TRef<IConfigValues> config = data.GetConfig();
    // Just the two commands that were set are written; empty ones leave no key.
    EXPECT_EQ(config->AsStrings()->ToStringArray(),
              (QStringList{"Channel3FaderOpen=PLAYER 1-1 START", "Channel9StartButton=CARTWALL 1 START"}));
    TSonifexS0RemoteConfigData read;
    // This command has no key in the configuration, so SetConfig has to clear it for the two
    // objects to be equal.
    read.Command(1, cePFLOn) = QStringLiteral("stale");
    read.SetConfig(config.Get());
    EXPECT_EQ(read, data);
}

class SonifexS0RemoteTest : public TSerialRemoteTest<TSonifexS0Remote>
{
};

TEST_F(SonifexS0RemoteTest, LinesOnTheSerialLineRunTheCommandsAndTurningOnDisarms)
{
    ASSERT_TRUE(fCable.IsReady());
    TSonifexS0RemoteConfigData data;
    data.Command(5, ceFaderOpen) = QStringLiteral("OPEN 5");
    data.Command(5, ceFaderStartOn) = QStringLiteral("PLAYER 1-1 START");
    fRemote->SetConfigData(data);
    fRemote->SetActive(true);
    ASSERT_TRUE(fRemote->GetActive());
    ASSERT_TRUE(fCable.Write("#15\r#2"));
    // The pause lets the first part be read by itself, so the remote has to join "#2" and "5" over
    // two reads.
    QThread::msleep(50);
    ASSERT_TRUE(fCable.Write("5\r"));
    // The start button event has no command and adds nothing; opening the armed channel gives the
    // two that do.
    EXPECT_EQ(CommandsAfter(2), (QStringList{"OPEN 5", "PLAYER 1-1 START"}));

    // New commands are taken at once and keep the channel armed.
    data.Command(5, ceFaderClose) = QStringLiteral("CLOSE 5");
    fRemote->SetConfigData(data);
    // FaderStartOff happens here as well, but without a command, so the list grows by one.
    ASSERT_TRUE(fCable.Write("#35\r"));
    EXPECT_EQ(CommandsAfter(3), (QStringList{"OPEN 5", "PLAYER 1-1 START", "CLOSE 5"}));

    fRemote->SetActive(false);
    fRemote->SetActive(true);
    // Were the channel still armed, PLAYER 1-1 START would follow OPEN 5 once more.
    ASSERT_TRUE(fCable.Write("#25\r"));
    EXPECT_EQ(CommandsAfter(4), (QStringList{"OPEN 5", "PLAYER 1-1 START", "CLOSE 5", "OPEN 5"}))
        << "turning on disarms";
}

TEST_F(SonifexS0RemoteTest, TheFormListsEveryChannelAndEventAndTheModuleProvidesIt)
{
    RegisterActionEnumerationTables();
    TSonifexS0RemoteConfigData data;
    data.Command(9, ceStartButton) = QStringLiteral("LAST");
    fRemote->SetConfigData(data);
    TSonifexS0RemoteConfigForm form(nullptr, nullptr, &fInstance);
    form.Load(fRemote.Get());
    // Nine channels with seven events each, ordered by channel and then by event. Row 62 is 8 * 7
    // + 6, the last event of channel 9.
    ASSERT_EQ(form.CommandGrid()->rowCount(), 63);
    EXPECT_EQ(form.CommandGrid()->item(0, 1)->text(), QStringLiteral("Fader+Start on"));
    EXPECT_EQ(form.CommandGrid()->item(62, 0)->text(), QStringLiteral("9"));
    EXPECT_EQ(form.CommandGrid()->item(62, 1)->text(), QStringLiteral("Start button"));
    EXPECT_EQ(form.CommandGrid()->Command(62, 2), QStringLiteral("LAST"));
    // Row 4 is among the first seven rows and so belongs to channel 1, where it is the FaderOpen
    // event.
    form.CommandGrid()->SetCommand(4, 2, QStringLiteral("OPEN 1"));
    form.Save(fRemote.Get());
    EXPECT_EQ(fRemote->GetConfigData().Command(1, ceFaderOpen), QStringLiteral("OPEN 1"));
    // Saving writes the whole grid back, so a command that was not edited must survive it.
    EXPECT_EQ(fRemote->GetConfigData().Command(9, ceStartButton), QStringLiteral("LAST"));
    EXPECT_EQ(ModuleRegistrations(ClassOf<TSonifexModule>()),
              (QStringList{"class TSonifexS0Remote", "form TSonifexS0RemoteConfigForm"}));
}

} // namespace
