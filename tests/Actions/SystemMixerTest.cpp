// The scripts' system mixer against a PulseAudio daemon of the test's own
// with two null sinks: devices, lines and streams by number, mute and
// volume as pactl reads them back, volumes pactl sets as the mixer reads
// them, and clear errors for numbers that name nothing.

#include "Actions/MixerControl.h"
#include "Actions/SystemMixer.h"

#include "modules/BassAudio/SoundServerSupport.h"

#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Each test gets its own fServer, so mutes and volumes set in one test do not carry over to the
// next. The sinks are numbered in the order they are loaded: studio is 0, booth is 1.
class SystemMixerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its server; the error text says why the start failed.
        ASSERT_TRUE(fServer.Start({QStringLiteral("module-null-sink sink_name=studio "
                                                  "sink_properties=device.description=Studio"),
                                   QStringLiteral("module-null-sink sink_name=booth "
                                                  "sink_properties=device.description=Booth")},
                                  error))
            << error.toStdString();
    }

    // The block of `pactl list <iWhat>` that holds iNeedle.
    static QString Block(const QString& iWhat, const QString& iNeedle)
    {
        // The exit code of pactl is not looked at. If the text lacks the needle, the result is
        // empty and the checks for "Mute: yes" or "Mute: no" fail on it.
        QString output;
        TPrivatePulseServer::Pactl({QStringLiteral("list"), iWhat}, &output);
        // pactl separates its entries by blank lines, which may hold spaces or tabs.
        for (const QString& block : output.split(QRegularExpression(QStringLiteral("\n\\s*\n"))))
            if (block.contains(iNeedle))
                return block;
        // Empty also serves as the answer "not there yet" for the test that waits for a stream.
        return {};
    }

    // "50%" and the like for front-left and front-right.
    static QStringList Percentages(const QString& iBlock)
    {
        // A line such as "Volume: front-left: 32768 / 50% ... front-right: 16384 / 25%" gives
        // "50%" and "25%". Demanding a line break and nothing but white space before "Volume:"
        // passes over the "Base Volume:" line. Without a match the list is empty.
        const QRegularExpressionMatch match = QRegularExpression(
            QStringLiteral("\\n\\s*Volume: front-left: \\d+ /\\s*(\\d+%).*front-right: \\d+ /\\s*(\\d+%)"))
                                                  .match(iBlock);
        return match.hasMatch() ? QStringList{match.captured(1), match.captured(2)} : QStringList();
    }

    TPrivatePulseServer fServer;
};

TEST_F(SystemMixerTest, DevicesAreTheSinksAndTheirVolumeAndMuteReachTheServer)
{
    // Stops the test here if a sink is missing, since the calls below need numbers 0 and 1.
    ASSERT_EQ(MixerCount(), 2);
    const TRef<IMixer> studio = CreateMixerControl(0);
    const TRef<IMixer> booth = CreateMixerControl(1);
    EXPECT_EQ(studio->GetProductName(), QStringLiteral("Studio"));
    EXPECT_EQ(booth->GetProductName(), QStringLiteral("Booth"));
    EXPECT_EQ(studio->GetDestinationCount(), 1) << "a null sink's monitor is no capture line";

    // The connection -1 addresses the sink itself. On a scale that ends at 65535, 32768 is about
    // 50 % and 16384 about 25 %, the figures expected from pactl.
    studio->SetVolume(0, -1, 32768, 16384);
    studio->Mute(0, -1);
    EXPECT_TRUE(studio->IsMuted(0, -1));
    EXPECT_FALSE(booth->IsMuted(0, -1));
    // Asks the server through pactl, so the check does not rest on what the mixer says about
    // itself.
    const QString studioBlock = Block(QStringLiteral("sinks"), QStringLiteral("Name: studio"));
    EXPECT_EQ(Percentages(studioBlock), (QStringList{"50%", "25%"})) << studioBlock.toStdString();
    EXPECT_TRUE(studioBlock.contains(QStringLiteral("Mute: yes")));
    EXPECT_TRUE(Block(QStringLiteral("sinks"), QStringLiteral("Name: booth")).contains(QStringLiteral("Mute: no")));
    studio->Unmute(0, -1);
    EXPECT_TRUE(Block(QStringLiteral("sinks"), QStringLiteral("Name: studio")).contains(QStringLiteral("Mute: no")));
}

TEST_F(SystemMixerTest, GetVolumeFollowsWhatPactlSets)
{
    const TRef<IMixer> booth = CreateMixerControl(1);
    // PulseAudio counts 100 % as 65536, one more than the top of the mixer's range, so the left
    // side must read 65535. Two values set the two channels separately.
    ASSERT_EQ(TPrivatePulseServer::Pactl({QStringLiteral("set-sink-volume"), QStringLiteral("booth"),
                                          QStringLiteral("65536"), QStringLiteral("0")}),
              0);
    // Begins outside the range, so a value GetVolume did not write would show.
    int left = -1, right = -1;
    booth->GetVolume(0, -1, left, right);
    EXPECT_EQ(left, 65535);
    EXPECT_EQ(right, 0);
    ASSERT_EQ(TPrivatePulseServer::Pactl({QStringLiteral("set-sink-volume"), QStringLiteral("booth"),
                                          QStringLiteral("200%")}),
              0);
    booth->GetVolume(0, -1, left, right);
    EXPECT_EQ(left, 65535) << "above 100 % reads as the top of the range";
}

TEST_F(SystemMixerTest, AConnectionIsAStreamOfTheSink)
{
    QProcess player;
    // Endless silence keeps the stream open until the player is killed.
    player.setStandardInputFile(QStringLiteral("/dev/zero"));
    player.start(QStringLiteral("pacat"), {QStringLiteral("-p"), QStringLiteral("--device=booth"),
                                          QStringLiteral("--client-name=Jingles")});
    ASSERT_TRUE(player.waitForStarted(5000));
    // A started process does not yet mean a stream on the server, so wait until pactl lists it
    // before addressing it by number.
    ASSERT_TRUE(WaitUntil([] { return !Block(QStringLiteral("sink-inputs"), QStringLiteral("Jingles")).isEmpty(); }));
    const TRef<IMixer> booth = CreateMixerControl(1);
    // Connection 0 is the first stream of the sink, while -1 is the sink itself. Muting the stream
    // must leave the sink's own mute alone.
    booth->Mute(0, 0);
    EXPECT_TRUE(Block(QStringLiteral("sink-inputs"), QStringLiteral("Jingles")).contains(QStringLiteral("Mute: yes")));
    EXPECT_TRUE(booth->IsMuted(0, 0));
    EXPECT_FALSE(booth->IsMuted(0, -1));
    EXPECT_THROW(CreateMixerControl(0)->Mute(0, 0), EMixerError) << "the studio has no stream";
    player.kill();
    // Waits for the process to end before its QProcess goes out of scope.
    player.waitForFinished();
}

TEST_F(SystemMixerTest, NumbersThatNameNothingFailClearly)
{
    // Device 2 is one past the last sink. A wrong device number has its own exception type, while
    // wrong lines on an existing device raise EMixerError.
    EXPECT_THROW(CreateMixerControl(2), EArgumentOutOfRangeException);
    EXPECT_THROW(CreateMixerControl(-1), EArgumentOutOfRangeException);
    const TRef<IMixer> studio = CreateMixerControl(0);
    struct TCase
    {
        int Destination;
        int Connection;
        const char* Message;
    };
    // The -1 that names the sink as a connection is no valid destination. Connection 0 fails
    // because nothing plays on the studio, and -2 lies below the lowest number in use.
    const TCase cases[] = {{1, -1, "has no destination 1"}, {-1, -1, "has no destination -1"},
                           {0, 0, "has no connection 0"}, {0, -2, "has no connection -2"}};
    for (const TCase& c : cases) {
        try {
            // Destination and connection are checked one at a time, so the message has to name the
            // number that was wrong.
            studio->Mute(c.Destination, c.Connection);
            ADD_FAILURE() << c.Message;
        } catch (const EMixerError& error) {
            EXPECT_TRUE(error.Message().contains(QLatin1String(c.Message))) << error.Message().toStdString();
        }
    }
}

// A server that cannot be reached is an error of its own, and the failed
// connection gives back what it took (the leak checkers run this too).
TEST_F(SystemMixerTest, AServerThatCannotBeReachedFailsClearly)
{
    // The variable belongs to the whole process, so its value is kept to be put back.
    const QByteArray server = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:/nonexistent/kestrova-no-server");
    try {
        CreateMixerControl(0);
        ADD_FAILURE() << "no server, no mixer";
    } catch (const EMixerError& error) {
        // Compares just the fixed part of the message, leaving the rest of its wording free.
        EXPECT_TRUE(error.Message().contains(QLatin1String("cannot be reached"))) << error.Message().toStdString();
    }
    // Put back before the fixture's own server is taken down and before another test runs.
    qputenv("PULSE_SERVER", server);
}

} // namespace
