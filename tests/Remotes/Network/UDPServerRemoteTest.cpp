/*
 * Runs a UDP remote against real senders on loopback and checks which datagrams become commands
 * and when the listener is on. Port 0 lets the system pick a free port, so ListeningPort() is read
 * after SetActive(true). Commands arrive some time after the sender has ended, so the tests poll
 * for them.
 */
#include "Remotes/Network/UDPServerRemote.h"

#include "Remotes/RemoteTestSupport.h"

#include <QThread>

namespace {

class UDPServerRemoteTest : public TRemoteTest
{
protected:
    // Waits at most 300 times 10 ms, about 3 s. On a timeout the list is simply shorter, so
    // callers compare all of it.
    QStringList WaitForCommands(qsizetype iCount)
    {
        for (int attempt = 0; attempt < 300 && Commands().size() < iCount; ++attempt)
            QThread::msleep(10);
        // Gives surplus commands time to arrive, so that a datagram run twice shows up in the
        // comparison.
        QThread::msleep(50);
        return Commands();
    }
};

TEST_F(UDPServerRemoteTest, EachDatagramRunsAsOneCommandText)
{
    const TRef<TUDPServerRemote> server = Make<TUDPServerRemote>();
    server->SetField(QStringLiteral("Port"), 0);
    server->SetActive(true);
    ASSERT_TRUE(server->GetActive()) << LogTexts().join(u'\n').toStdString();
    const QString port = QString::number(server->ListeningPort());

    // socat sends what it reads as one datagram.
    const TProcessResult socat =
        RunExternal(QStringLiteral("socat"), {QStringLiteral("-u"), QStringLiteral("-"),
                                              QStringLiteral("UDP-SENDTO:127.0.0.1:") + port},
                    "PLAYLIST 1 NEXT");
    EXPECT_EQ(socat.ExitCode, 0) << socat.Errors.toStdString();
    EXPECT_EQ(WaitForCommands(1), QStringList{"PLAYLIST 1 NEXT"});

    // Commands() still holds the socat command, so the wait below is for three: that one and two
    // of these four datagrams.
    const TProcessResult python = RunPython(QStringLiteral(R"(
import socket, sys, time
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
for data in [b'', 'PLAYER 1-1 START;PLAYER 1-2 START'.encode(), b'X' * 9000, 'SHOWMESSAGE \u00dcber\r\n'.encode()]:
    s.sendto(data, ('127.0.0.1', int(sys.argv[1])))
    time.sleep(0.05)
)"),
                                            {port});
    EXPECT_EQ(python.ExitCode, 0) << python.Errors.toStdString();
    // Empty and over-long datagrams do nothing; UTF-8 and line ends stay.
    EXPECT_EQ(WaitForCommands(3), (QStringList{"PLAYLIST 1 NEXT", "PLAYER 1-1 START;PLAYER 1-2 START",
                                               QStringLiteral("SHOWMESSAGE \u00DCber\r\n")}));
}

TEST_F(UDPServerRemoteTest, ItListensOnLoopbackUnlessAnAddressIsConfiguredAndStopsWhenTurnedOff)
{
    const TRef<TUDPServerRemote> server = Make<TUDPServerRemote>();
    EXPECT_EQ(server->GetField(QStringLiteral("Port")).toInt(), 9303);
    server->SetField(QStringLiteral("Port"), 0);
    // An address that is no address leaves the remote off.
    server->SetField(QStringLiteral("BindIP"), QStringLiteral("127.0.0.1; nowhere"));
    server->SetActive(true);
    EXPECT_FALSE(server->GetActive());
    server->SetField(QStringLiteral("BindIP"), QStringLiteral("127.0.0.1"));
    server->SetActive(true);
    EXPECT_TRUE(server->GetActive());
    // The Port field is still 0 here, so a number other than 0 must come from the bound socket.
    EXPECT_NE(server->ListeningPort(), 0);
    server->SetActive(false);
    EXPECT_EQ(server->ListeningPort(), 0);
}

} // namespace
