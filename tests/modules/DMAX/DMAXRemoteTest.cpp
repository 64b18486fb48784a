// The D-MAX console's frames: how the reader cuts them, what each report
// does to the kept state and which commands it runs; the stored keys; the
// remote on a serial line with its requests at switch-on and the frames
// of SetGoStatus and SetPFL; the form.

#include "modules/DMAX/DMAXRemote.h"

#include "Actions/ActionEnumerationTables.h"
#include "Classes/Config/ConfigStringList.h"
#include "Remotes/SerialRemoteTestSupport.h"
#include "modules/DMAX/DMAXEnumerationTables.h"
#include "modules/DMAX/DMAXModule.h"
#include "modules/DMAX/DMAXRemoteConfigForm.h"

#include <QElapsedTimer>

namespace {

// Takes ints so that character codes and numbers can share one list without narrowing errors. Each
// value keeps its low eight bits, so 0xFF becomes the single byte FF.
QByteArray Bytes(std::initializer_list<int> iValues)
{
    QByteArray result;
    for (const int value : iValues)
        result.append(char(value));
    return result;
}

// Nothing is escaped: a 2 or 3 inside the body stays as it is, so a reader cannot go by the first
// ETX alone.
QByteArray Frame(const QByteArray& iBody)
{
    return '\x02' + iBody + '\x03';
}

QByteArray Routing(int iFader, int iChannel)
{
    return Frame(Bytes({'M', iFader, iChannel}));
}

// The mask goes out high byte first and twice over. For GO, PFL and NEXT, bit n - 1 stands for
// fader n: Mask('K', 0x0804) is 02 4B 01 08 04 08 04 03, faders 3 and 12.
QByteArray Mask(char iCommand, quint16 iMask, int iSecond = 0x01)
{
    return Frame(Bytes({iCommand, iSecond, iMask >> 8, iMask & 0xFF, iMask >> 8, iMask & 0xFF}));
}

// The first value carries iValue, high byte first, and the second is 0, so the larger of the two
// is iValue: 500 goes as 01 F4 00 00.
QByteArray Volume(int iFader, quint16 iValue)
{
    return Frame(Bytes({0x01, 0x00, iFader, iValue >> 8, iValue & 0xFF, 0, 0}));
}

TEST(DMAXFrameReaderTest, FramesAreCutByTheirCommandsLengths)
{
    struct TCase
    {
        const char* Name;
        QList<QByteArray> Chunks;
        QList<QByteArray> Expected;
    };
    // A routing body has three bytes, so in Routing(3, 7) the 03 after the M is the fader, and
    // only the byte after the channel ends the frame. When another byte stands in that place, as
    // in M 1 2 9 9, the cut falls back to the first ETX; when that place has not arrived yet, the
    // reader waits.
    const TCase cases[] = {
        {"routing", {Routing(3, 7)}, {Bytes({'M', 3, 7})}},
        {"split over three reads", {Bytes({0x02, 'M'}), Bytes({3}), Bytes({7, 0x03})}, {Bytes({'M', 3, 7})}},
        {"two in one read", {Routing(1, 2) + Routing(3, 4)}, {Bytes({'M', 1, 2}), Bytes({'M', 3, 4})}},
        {"noise before the STX", {Bytes({0x55, 0x03, 0x10}) + Routing(1, 2)}, {Bytes({'M', 1, 2})}},
        {"data bytes equal to STX and ETX", {Routing(2, 3)}, {Bytes({'M', 2, 3})}},
        {"an unknown command ends at the first ETX", {Frame("Zabc") + Routing(1, 9)}, {"Zabc", Bytes({'M', 1, 9})}},
        {"too long: cut at the first ETX", {Bytes({0x02, 'M', 1, 2, 9, 9, 0x03}) + Routing(4, 5)},
         {Bytes({'M', 1, 2, 9, 9}), Bytes({'M', 4, 5})}},
        {"'!' counts the bits of its first byte", {Frame(Bytes({'!', 0x03, 0x03})) + Routing(1, 1)},
         {Bytes({'!', 0x03, 0x03}), Bytes({'M', 1, 1})}},
        {"an ETX inside a short frame waits for the rest", {Bytes({0x02, 'M', 0x03}), Bytes({0x01, 0x03})},
         {Bytes({'M', 0x03, 0x01})}},
        {"no STX at all", {Bytes({0x10, 0x03, 0x11})}, {}},
    };
    for (const TCase& c : cases) {
        // One reader serves all the chunks of a case, since the start of a split frame stays in it
        // between calls of Feed. The next case gets a fresh one, without leftovers.
        TDMAXFrameReader reader;
        QList<QByteArray> frames;
        for (const QByteArray& chunk : c.Chunks)
            frames.append(reader.Feed(chunk));
        EXPECT_EQ(frames, c.Expected) << c.Name;
    }
}

TEST(DMAXFrameReaderTest, BytesWithoutAnETXAreNotKeptForEver)
{
    TDMAXFrameReader reader;
    // The STX opens a frame that never ends: 10001 bytes go in, no frame comes out, and Buffered
    // shows that none of them is held.
    EXPECT_TRUE(reader.Feed('\x02' + QByteArray(10000, 'x')).isEmpty());
    EXPECT_EQ(reader.Buffered(), 0);
    // After the drop the reader still has to find the next STX.
    EXPECT_EQ(reader.Feed(Routing(1, 2)), QList<QByteArray>{Bytes({'M', 1, 2})});
}

// Commands that say what they are, channels 0 .. 32.
TDMAXCommands NamedCommands()
{
    // Comes first because ToKey below takes the key names from these tables.
    RegisterDMAXEnumerationTables();
    TDMAXCommands commands;
    // Fills 4 x 32 x 2 = 256 texts such as Fader 7 ON, so that a result names the key, channel and
    // status it came from. Channel 0 stays empty.
    for (int key = 0; key < 4; ++key)
        for (int channel = 1; channel <= 32; ++channel)
            for (const bool status : {true, false})
                commands.Command(TDMAXKey(key), channel, status) =
                    QStringLiteral("%1 %2 %3")
                        .arg(TEnum<TDMAXKey>::ToKey(TDMAXKey(key)))
                        .arg(channel)
                        .arg(status ? QStringLiteral("ON") : QStringLiteral("OFF"));
    // Only channel 7 has a template, so volume reports for other channels, such as Volume(1, 100)
    // on channel 2, add no VOL line to the expected commands.
    commands.VolumeCommands[7] = QStringLiteral("VOL $VALUE $DB");
    return commands;
}

// Handle takes a message without its STX and ETX, in the form Feed returns it.
QByteArray Body(const QByteArray& iFrame)
{
    return iFrame.mid(1, iFrame.size() - 2);
}

TEST(DMAXConsoleStateTest, ReportsChangeTheStateAndRunTheCommandsOfTheRoutedChannel)
{
    struct TCase
    {
        const char* Name;
        QList<QByteArray> Frames;
        QStringList Expected;
    };
    // A fader is on while its GO bit is set and its volume is above 0; its command runs when that
    // changes, ahead of the volume template. Mask 0x0004 is fader 3, routed to channel 7, so
    // Volume(3, 500) gives Fader 7 ON and then 20 * log10(500 / 12288) = -27.81 dB. OPT bits are
    // key numbers, not faders: from 0x8001 to 0x8000 only bit 0 falls, hence OPT 1 OFF alone.
    const TCase cases[] = {
        {"GO at volume 0 runs nothing, the volume then runs the fader on",
         {Routing(3, 7), Mask('K', 0x0004), Volume(3, 500)},
         {"Fader 7 ON", "VOL 500 -27.81"}},
        {"volume back to 0 with GO set runs the fader off",
         {Routing(3, 7), Mask('K', 0x0004), Volume(3, 500), Volume(3, 0)},
         {"Fader 7 ON", "VOL 500 -27.81", "Fader 7 OFF", "VOL 0 -200.00"}},
        {"GO with the volume up runs on and off",
         {Routing(1, 2), Volume(1, 100), Mask('K', 0x0001), Mask('K', 0x0000)},
         {"Fader 2 ON", "Fader 2 OFF"}},
        {"an unchanged volume still runs the template",
         {Routing(12, 7), Volume(12, 12288), Volume(12, 12288)},
         {"VOL 12288 0.00", "VOL 12288 0.00"}},
        {"the larger of the two values counts",
         {Routing(2, 7), Frame(Bytes({0x01, 0, 2, 0x00, 0x10, 0x30, 0x00}))},
         {"VOL 12288 0.00"}},
        {"PFL needs 0x01 as its second byte",
         {Routing(4, 9), Mask('3', 0x0008, 0x00), Mask('3', 0x0008), Mask('3', 0x0000)},
         {"PFL 9 ON", "PFL 9 OFF"}},
        {"NEXT", {Routing(5, 11), Mask('I', 0x0010)}, {"Next 11 ON"}},
        {"OPT keys by their own number", {Mask('_', 0x8001), Mask('_', 0x8000)}, {"OPT 1 ON", "OPT 16 ON", "OPT 1 OFF"}},
        {"an unrouted fader is channel 0, which has no commands", {Mask('3', 0x0001)}, {}},
        {"fader numbers outside 1 to 12 and short messages are ignored",
         {Routing(13, 7), Routing(0, 7), Volume(13, 100), Frame(Bytes({'K', 1, 0})), Frame("M")},
         {}},
    };
    const TDMAXCommands commands = NamedCommands();
    for (const TCase& c : cases) {
        // Routing, masks and volumes build up in one state over the frames of a case, so each case
        // needs its own.
        TDMAXConsoleState state;
        QStringList run;
        for (const QByteArray& frame : c.Frames)
            run.append(state.Handle(Body(frame), commands));
        EXPECT_EQ(run, c.Expected) << c.Name;
    }
}

TEST(DMAXConsoleStateTest, TheRouterTellsChannelsAndFadersApart)
{
    TDMAXConsoleState state;
    // A routing report runs no command by itself, so an empty set of commands is enough here.
    state.Handle(Body(Routing(3, 7)), {});
    state.Handle(Body(Routing(9, 7)), {});
    EXPECT_EQ(state.ChannelOfFader(3), 7);
    // Faders 3 and 9 both carry channel 7 and the answer is 3; for channel 8, which no fader
    // carries, it is 0.
    EXPECT_EQ(state.FaderOfChannel(7), 3);
    EXPECT_EQ(state.FaderOfChannel(8), 0);
    // Each $VALUE is replaced, not just the first. A volume of 0 has no finite level in dB and is
    // written as -200.00.
    EXPECT_EQ(TDMAXConsoleState::ExpandVolume(QStringLiteral("$VALUE/$VALUE $DB"), 0),
              QStringLiteral("0/0 -200.00"));
}

TEST(DMAXCommandsTest, KeysCoverChannels1To32AndAMissingKeyKeepsItsValue)
{
    TDMAXCommands commands;
    commands.Command(dkFader, 1, true) = QStringLiteral("PLAYER 1-1 START");
    commands.Command(dkPFL, 12, false) = QStringLiteral("PFL OFF");
    // Channel 33 is past the range: the assignment has to be harmless and leave no line in the
    // config below.
    commands.Command(dkOPT, 33, true) = QStringLiteral("never stored");
    commands.VolumeCommands[32] = QStringLiteral("MIXER $DB");
    const TRef<IConfigValues> config = MakeRef<TConfigStringList>();
    RegisterDMAXEnumerationTables();
    WriteDMAXCommands(commands, config.Get());
    // A name is made of the key, On or Off, and the channel. Empty commands write no line, so
    // three lines are all there is.
    EXPECT_EQ(config->AsStrings()->ToStringArray(),
              (QStringList{"FaderOn1=PLAYER 1-1 START", "PFLOff12=PFL OFF", "Volume32=MIXER $DB"}));
    TDMAXCommands read;
    // The config has no NextOn3, so reading must leave this text alone instead of clearing it.
    read.Command(dkNext, 3, true) = QStringLiteral("kept");
    ReadDMAXCommands(read, config.Get());
    EXPECT_EQ(read.Command(dkFader, 1, true), QStringLiteral("PLAYER 1-1 START"));
    EXPECT_EQ(read.Command(dkNext, 3, true), QStringLiteral("kept"));
    EXPECT_EQ(read.VolumeCommands[32], QStringLiteral("MIXER $DB"));
}

class DMAXRemoteTest : public TSerialRemoteTest<TDMAXRemote>
{
};

TEST_F(DMAXRemoteTest, SwitchOnAsksForEveryFaderAndReportsRunTheCommands)
{
    ASSERT_TRUE(fCable.IsReady());
    fRemote->SetCommand(dkFader, 7, true, QStringLiteral("PLAYER 1-1 START"));
    fRemote->SetVolumeCommand(7, QStringLiteral("VOLUME $DB"));
    QElapsedTimer timer;
    timer.start();
    fRemote->SetActive(true);
    ASSERT_TRUE(fRemote->GetActive());
    // Twelve faders with two requests each make 24 frames with 23 gaps between them, hence 23 x 10
    // = 230 ms. The time is spent inside SetActive.
    EXPECT_GE(timer.elapsed(), 230) << "24 frames at least 10 ms apart";
    QByteArray expected;
    for (int source = 1; source <= 12; ++source)
        expected += Frame(Bytes({'N', source})) + Frame(Bytes({0x02, 0x00, source}));
    EXPECT_EQ(fCable.Read(expected.size()), expected);

    // The first four bytes, 02 4B 01 00, go out alone and the pause keeps them apart from the
    // rest, so the remote has to join two reads into one frame.
    ASSERT_TRUE(fCable.Write(Routing(3, 7) + Mask('K', 0x0004).left(4)));
    QThread::msleep(50);
    ASSERT_TRUE(fCable.Write(Mask('K', 0x0004).mid(4) + Volume(3, 12288)));
    // GO arrives while the volume is still 0 and runs nothing; the volume of 12288, which is 0 dB,
    // then runs both commands.
    EXPECT_EQ(CommandsAfter(2), (QStringList{"PLAYER 1-1 START", "VOLUME 0.00"}));
    EXPECT_EQ(fRemote->GetFaderOfChannel(7), 3);
    EXPECT_EQ(fRemote->GetChannelOfFader(3), 7);
}

TEST_F(DMAXRemoteTest, GoLampsAndPFLAreSentAsMasksTwice)
{
    ASSERT_TRUE(fCable.IsReady());
    // Without a line in use, SetPFL raises an error instead of dropping the request.
    EXPECT_THROW(fRemote->SetPFL(1), EMessage);
    fRemote->SetActive(true);
    // Takes the requests of switch-on off the line, so that the next read starts with the frames
    // under test.
    fCable.Read(24 * 5, 5000);
    fRemote->SetGoStatus(3, true);
    fRemote->SetGoStatus(12, true);
    fRemote->SetGoStatus(13, true);
    fRemote->SetPFL(2);
    fRemote->SetPFL(0);
    fRemote->SetPFL(13);
    // GO lamps add up: fader 3 gives 0x0004, and fader 12 then gives 0x0804 with fader 3 still
    // lit. PFL holds one fader at a time, and 0 clears it. Fader 13 does not exist and adds no
    // frame.
    const QByteArray expected = Mask('K', 0x0004) + Mask('K', 0x0804) + Mask('3', 0x0002) + Mask('3', 0x0000);
    EXPECT_EQ(fCable.Read(expected.size()), expected);
}

TEST_F(DMAXRemoteTest, TheFormEditsEveryKeysCommandsAndTheVolumeTemplates)
{
    RegisterActionEnumerationTables();
    fRemote->SetCommand(dkOPT, 32, false, QStringLiteral("LAST"));
    fRemote->SetVolumeCommand(1, QStringLiteral("VOL $VALUE"));
    TDMAXRemoteConfigForm form(nullptr, nullptr, &fInstance);
    form.Load(fRemote.Get());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("D.MAX Interface Configuration"));
    ASSERT_EQ(form.KeyTabs()->count(), 4);
    EXPECT_EQ(form.KeyTabs()->tabText(3), QStringLiteral("OPT"));
    EXPECT_EQ(form.CommandGrid()->rowCount(), 32);
    // Rows count from 0 and channels from 1; column 1 is the ON command and column 2 the OFF
    // command. Row 0, column 1 is therefore channel 1 ON.
    form.CommandGrid()->SetCommand(0, 1, QStringLiteral("FADER 1 ON"));
    // The four keys share one grid, so changing the tab must put away the text just typed for
    // Fader and show the OPT commands instead.
    form.KeyTabs()->setCurrentIndex(3);
    EXPECT_EQ(form.CommandGrid()->Command(31, 2), QStringLiteral("LAST"));
    EXPECT_EQ(form.CommandGrid()->Command(0, 1), QString());
    // An emptied cell has to clear the stored LAST on Save, not leave it standing.
    form.CommandGrid()->SetCommand(31, 2, QString());
    EXPECT_EQ(form.VolumeGrid()->Command(0, 1), QStringLiteral("VOL $VALUE"));
    form.Save(fRemote.Get());
    EXPECT_EQ(fRemote->GetCommand(dkFader, 1, true), QStringLiteral("FADER 1 ON"));
    EXPECT_EQ(fRemote->GetCommand(dkOPT, 32, false), QString());
    EXPECT_EQ(fRemote->GetVolumeCommand(1), QStringLiteral("VOL $VALUE"));
    EXPECT_EQ(ModuleRegistrations(ClassOf<TDMAXModule>()),
              (QStringList{"class TDMAXRemote", "form TDMAXRemoteConfigForm"}));
}

} // namespace
