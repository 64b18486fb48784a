#include "Remotes/Network/ArtNetDMXRemote.h"

#include "Remotes/RemoteTestSupport.h"

#include <QThread>

namespace {

// Prints its port, then one line per packet received ("<length> <hex>")
// until iCount packets came or iSeconds passed.
const QString cListener = QStringLiteral(R"(
import socket, sys
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(('127.0.0.1', 0))
print(s.getsockname()[1], flush=True)
s.settimeout(float(sys.argv[2]))
for _ in range(int(sys.argv[1])):
    try:
        data = s.recv(2000)
    except socket.timeout:
        break
    print(len(data), data.hex(), flush=True)
print('end', flush=True)
)");

class ArtNetDMXRemoteTest : public TRemoteTest
{
protected:
    void TearDown() override
    {
        fListener.kill();
        fListener.waitForFinished();
    }

    TRef<TArtNetDMXRemote> MakeSending(int iPackets, double iSeconds = 3)
    {
        fListener.start(QStringLiteral("python3"),
                        {QStringLiteral("-c"), cListener, QString::number(iPackets), QString::number(iSeconds)});
        const int port = ReadProcessLine(fListener).toInt();
        TRef<TArtNetDMXRemote> remote = Make<TArtNetDMXRemote>();
        remote->SetHost(QStringLiteral("127.0.0.1"));
        remote->SetPort(port);
        remote->SetActive(true);
        return remote;
    }

    void Execute(TArtNetDMXRemote& iRemote, const QString& iCommand)
    {
        fInstance.Dispatcher().PostMessage(iRemote.GetMessageHandle(), 0, MSG_EXECUTE, TVariantArray{iCommand}, {});
    }

    // The packets' bytes as hex, until the listener ends.
    QStringList Packets()
    {
        QStringList packets;
        for (;;) {
            const QByteArray line = ReadProcessLine(fListener);
            if (line.isEmpty() || line == "end")
                break;
            EXPECT_TRUE(line.startsWith("530 ")) << line.constData();
            packets.append(QString::fromLatin1(line.mid(4)));
        }
        return packets;
    }

    static QString Header(int iSequence, int iUniverseLow, int iUniverseHigh)
    {
        const auto hex = [](int iByte) { return QStringLiteral("%1").arg(iByte, 2, 16, QChar(u'0')); };
        return QStringLiteral("4172742d4e6574000050000e") + hex(iSequence) + hex(0) + hex(iUniverseLow) +
               hex(iUniverseHigh) + QStringLiteral("0200");
    }

    QProcess fListener;
};

TEST_F(ArtNetDMXRemoteTest, ASetSendsTheUniverseAsOneArtDMXPacket)
{
    const TRef<TArtNetDMXRemote> remote = MakeSending(3);
    Execute(*remote, QStringLiteral("ARTNET SET 0 1 255"));
    Execute(*remote, QStringLiteral("ARTNET  SET 0 512 7 "));
    Execute(*remote, QStringLiteral("ARTNET SET 300 2 1"));
    const QStringList packets = Packets();
    ASSERT_EQ(packets.size(), 3);
    EXPECT_EQ(packets[0].left(36), Header(1, 0, 0));
    EXPECT_EQ(packets[0].mid(36), QStringLiteral("ff") + QString(1022, u'0'));
    EXPECT_EQ(packets[1].left(36), Header(2, 0, 0));
    EXPECT_EQ(packets[1].right(2), QStringLiteral("07"));
    EXPECT_EQ(packets[2].left(36), Header(1, 0x2C, 0x01));
    EXPECT_EQ(packets[2].mid(36, 4), QStringLiteral("0001"));
}

TEST_F(ArtNetDMXRemoteTest, TextsThatAreNoCommandChangeNothing)
{
    const TRef<TArtNetDMXRemote> remote = MakeSending(1, 1.5);
    for (const char* text : {"artnet SET 0 1 255", "ARTNET set 0 1 255", "ARTNETSET 0 1 255", "ARTNET SET 1 0 10",
                             "ARTNET SET 1 513 10", "ARTNET SET 1 1 256", "ARTNET SET 1 1 99999999999",
                             "ARTNET FADE 1 1 0 300 10", "ARTNET SET 1 1 ١"})
        Execute(*remote, QString::fromUtf8(text));
    EXPECT_TRUE(Packets().isEmpty());
    EXPECT_EQ(remote->GetChannelValue(1, 1), 0);
}

TEST_F(ArtNetDMXRemoteTest, AFadeStepsToItsTargetAndASetStopsIt)
{
    const TRef<TArtNetDMXRemote> remote = MakeSending(400, 1.5);
    Execute(*remote, QStringLiteral("ARTNET FADE 1 1 0 255 300"));
    const QStringList packets = Packets();
    ASSERT_GE(packets.size(), 5);
    int last = -1;
    for (const QString& packet : packets) {
        const int value = packet.mid(36, 2).toInt(nullptr, 16);
        EXPECT_GT(value, last);
        last = value;
    }
    EXPECT_EQ(last, 255);

    Execute(*remote, QStringLiteral("ARTNET FADE 1 2 0 255 60000"));
    QThread::msleep(100);
    Execute(*remote, QStringLiteral("ARTNET SET 1 2 3"));
    QThread::msleep(100);
    EXPECT_EQ(remote->GetChannelValue(1, 2), 3);
    QThread::msleep(100);
    EXPECT_EQ(remote->GetChannelValue(1, 2), 3);
}

TEST_F(ArtNetDMXRemoteTest, NothingIsSentWithoutADestinationOrWhileSwitchedOff)
{
    const TRef<TArtNetDMXRemote> unset = Make<TArtNetDMXRemote>();
    EXPECT_EQ(unset->GetHost(), QString());
    EXPECT_EQ(unset->GetPort(), 6454);

    const TRef<TArtNetDMXRemote> remote = MakeSending(1, 1.5);
    remote->SetEnabled(false);
    Execute(*remote, QStringLiteral("ARTNET SET 0 1 9"));
    EXPECT_TRUE(Packets().isEmpty());
    EXPECT_EQ(remote->GetChannelValue(0, 1), 9);
}

TEST(ArtDMXUniverse, UniverseNumbersSequencesAndFadeValues)
{
    TArtDMXUniverse big(40000);
    EXPECT_EQ(big.Packet.UniverseLow, 0x40);
    EXPECT_EQ(big.Packet.UniverseHigh, 0x1C);
    for (int send = 0; send < 255; ++send)
        big.AdvanceSequence();
    EXPECT_EQ(big.Packet.Sequence, 1);

    const TDMXFadeInfo fade{0, 255, 1000, 2000};
    EXPECT_EQ(FadeValueAt(fade, 1000), 0);
    EXPECT_EQ(FadeValueAt(fade, 1500), 128);
    EXPECT_EQ(FadeValueAt(fade, 1999), 255);
    EXPECT_EQ(FadeValueAt(fade, 5000), 255);
    const TDMXFadeInfo down{200, 100, 0, 0};
    EXPECT_EQ(FadeValueAt(down, 0), 100);
}

} // namespace
