#include "Remotes/Network/NetworkLogInterface.h"

#include "Remotes/RemoteTestSupport.h"

namespace {

// Prints its port, then what each of iCount connections (or datagrams) brought.
const QString cListener = QStringLiteral(R"(
import socket, sys
kind, count = sys.argv[1], int(sys.argv[2])
s = socket.socket(socket.AF_INET, socket.SOCK_STREAM if kind == 'tcp' else socket.SOCK_DGRAM)
s.bind(('127.0.0.1', 0))
if kind == 'tcp':
    s.listen(5)
print(s.getsockname()[1], flush=True)
s.settimeout(5)
for _ in range(count):
    if kind == 'tcp':
        c, _ = s.accept()
        data = b''
        while True:
            chunk = c.recv(4096)
            if not chunk:
                break
            data += chunk
    else:
        data = s.recv(4096)
    print(data.hex(), flush=True)
)");

class NetworkLogInterfaceTest : public TRemoteTest
{
protected:
    void TearDown() override
    {
        fListener.kill();
        fListener.waitForFinished();
    }

    int StartListener(const QString& iKind, int iCount)
    {
        fListener.start(QStringLiteral("python3"), {QStringLiteral("-c"), cListener, iKind, QString::number(iCount)});
        return ReadProcessLine(fListener).toInt();
    }

    template <class T>
    TRef<T> MakeOutput(int iPort, const QString& iTemplate, bool iUTF8 = true)
    {
        TRef<T> output = MakeInstanceObject<T>(&fInstance);
        output->SetHost(QStringLiteral("127.0.0.1"));
        output->SetPort(iPort);
        output->SetTemplate(iTemplate);
        output->SetField(QStringLiteral("UTF8Encoding"), iUTF8);
        return output;
    }

    static TLoggingEvent Event(const QString& iTitle)
    {
        TLoggingEvent event;
        event.CurrentTitle = iTitle;
        event.UniqueID = QStringLiteral("u1");
        return event;
    }

    QProcess fListener;
};

TEST_F(NetworkLogInterfaceTest, EachEventOpensOneTCPConnectionWithTheExpandedTemplate)
{
    const int port = StartListener(QStringLiteral("tcp"), 2);
    const TRef<TTCPLogInterface> output = MakeOutput<TTCPLogInterface>(port, QStringLiteral("%g %B\r\nline two"));
    output->DoLog(Event(QStringLiteral("Caf\u00E9")), nullptr);
    output->WaitForSends();
    output->DoLog(Event(QStringLiteral("Next")), nullptr);
    output->WaitForSends();
    EXPECT_EQ(ReadProcessLine(fListener), QByteArray("u1 Caf\xC3\xA9\r\nline two").toHex());
    EXPECT_EQ(ReadProcessLine(fListener), QByteArray("u1 Next\r\nline two").toHex());
    EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join(u'\n').toStdString();
}

TEST_F(NetworkLogInterfaceTest, AUDPOutputSendsOneDatagramInTheChosenEncoding)
{
    const int port = StartListener(QStringLiteral("udp"), 1);
    const TRef<TUDPLogInterface> output = MakeOutput<TUDPLogInterface>(port, QStringLiteral("%B"), false);
    output->DoLog(Event(QStringLiteral("Caf\u00E9")), nullptr);
    output->WaitForSends();
    EXPECT_EQ(ReadProcessLine(fListener), QByteArray("Caf\xE9").toHex());
}

TEST_F(NetworkLogInterfaceTest, ARefusedConnectionLogsOneErrorPerEvent)
{
    const TProcessResult free = RunPython(QStringLiteral(
        "import socket\ns=socket.socket()\ns.bind(('127.0.0.1',0))\nprint(s.getsockname()[1])\ns.close()"));
    const int port = free.Output.trimmed().toInt();
    const TRef<TTCPLogInterface> output = MakeOutput<TTCPLogInterface>(port, QStringLiteral("%B"));
    output->DoLog(Event(QStringLiteral("a")), nullptr);
    output->DoLog(Event(QStringLiteral("b")), nullptr);
    output->WaitForSends();
    const QString prefix = QStringLiteral("Logging error (TCP (127.0.0.1:%1)): ").arg(port);
    ASSERT_EQ(LogTexts().size(), 2) << LogTexts().join(u'\n').toStdString();
    for (const QString& text : LogTexts())
        EXPECT_TRUE(text.startsWith(prefix)) << text.toStdString();
}

TEST_F(NetworkLogInterfaceTest, TheCaptionNamesTheKindAndTheDestination)
{
    const TRef<TUDPLogInterface> output = MakeInstanceObject<TUDPLogInterface>(&fInstance);
    output->SetHost(QStringLiteral("10.0.0.9"));
    output->SetPort(6000);
    EXPECT_EQ(output->GetCaption(), QStringLiteral("UDP (10.0.0.9:6000)"));
    EXPECT_EQ(MakeInstanceObject<TTCPLogInterface>(&fInstance)->GetPort(), 0);
}

} // namespace
