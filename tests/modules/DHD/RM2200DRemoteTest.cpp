#include "modules/DHD/RM2200DRemote.h"

#include "Actions/ActionEnumerationTables.h"
#include "Remotes/RemoteTestSupport.h"
#include "Support/FakeConsole.h"
#include "modules/DHD/DHDEnumerationTables.h"

#include "modules/DHD/DHDTestSupport.h"

#include <QDeadlineTimer>
#include <QThread>

namespace {

QByteArray Hex(const char* iHex)
{
    return QByteArray::fromHex(QByteArray(iHex).replace(' ', ""));
}

// Player 1-1 on fader 1, button 10 with commands of its own and cart player 1 (Tally).
class RM2200DRemoteTest : public TRemoteTest
{
protected:
    RM2200DRemoteTest()
    {
        RegisterActionEnumerationTables();
        RegisterDHDEnumerationTables();
        TPlayoutConfig playout;
        playout.PlaybackControlCount = 1;
        playout.PlayerCount[0] = 1;
        playout.CartPlayerCount = 1;
        fInstance.SetPlayoutConfig(playout);
    }
    ~RM2200DRemoteTest() override
    {
        if (fRemote)
            fRemote->SetActive(false);
    }

    void Start(TFakeConsole& iConsole)
    {
        ASSERT_TRUE(iConsole.Available()) << iConsole.Error().toStdString();
        fRemote = Make<TRM2200DRemote>();
        TRM2200DRemoteConfigData data = fRemote->GetConfigData();
        data.PlayerConfig.At(0, 0).Fader = 1;
        data.CartPlayerConfig[0] = {10, ltTally};
        data.ButtonCommands[10] = {QStringLiteral("BUTTON 10 UP"), QStringLiteral("BUTTON 10 DOWN")};
        fRemote->SetConfigData(data);
        fRemote->SetHost(QStringLiteral("127.0.0.1"));
        fRemote->SetPort(iConsole.Port());
        fRemote->SetActive(true);
        ASSERT_TRUE(iConsole.WaitFor(QStringLiteral("connected")));
    }

    QStringList WaitForCommands(qsizetype iCount)
    {
        const QDeadlineTimer deadline(10000);
        while (Commands().size() < iCount && !deadline.hasExpired())
            QThread::msleep(5);
        QThread::msleep(100);
        return Commands();
    }

    TRef<TRM2200DRemote> fRemote;
};

TEST_F(RM2200DRemoteTest, ConsoleFramesRunTheirCommandsAcrossAReconnect)
{
    TFakeConsole console(QStringLiteral("rm2200d"));
    Start(console);
    // Fader 1 on, then a value of 0xF0 and more inside a frame (escaped by the console).
    console.SendFrame(Hex("c9 01 40 00 00 00"));
    console.SendFrame(Hex("c9 01 40 00 f0 fd"));
    console.SendFrame(Hex("47 00 0a 01"));
    EXPECT_EQ(WaitForCommands(3),
              (QStringList{"PLAYER 1-1 START", "BUTTON 10 DOWN", "CARTWALL 1 START"}));

    // Garbage before a start byte is dropped; the frame after it is read.
    console.Send(Hex("00 11 22 f8"));
    console.SendFrame(Hex("47 00 0a 00"));
    EXPECT_EQ(WaitForCommands(5).mid(3), (QStringList{"BUTTON 10 UP", "CARTWALL 1 STOP"}));

    // The fader table outlives the connection: the same status again gives nothing.
    console.CloseConnection();
    ASSERT_TRUE(console.WaitFor(QStringLiteral("connected"), 2, 20000));
    console.SendFrame(Hex("c9 01 40 00 00 00"));
    console.SendFrame(Hex("c9 01 00 00 00 00"));
    EXPECT_EQ(WaitForCommands(6).mid(5), QStringList{"PLAYER 1-1 PAUSE/STOP"});

    // What a caller sends reaches the console as one frame, 240 as F8 00.
    fRemote->SendPacket(Hex("01 f0 fd"));
    ASSERT_TRUE(console.WaitFor(QStringLiteral("frame")));
    EXPECT_EQ(console.Frames().value(0), Hex("01 f0 fd"));
    EXPECT_EQ(console.ReceivedBytes(), Hex("fd 03 01 f8 00 f8 0d"));
}

} // namespace
