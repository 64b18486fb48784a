#include "Remotes/Network/NetworkServerHost.h"

#include "Support/ExternalProcess.h"
#include "Support/SocketClientScript.h"

#include <gtest/gtest.h>

#include <mutex>

namespace {

// Whether the host echoes a line.
const QString cClientHelpers = cSocketClientScript + QStringLiteral(R"(
def echoes(s):
    s.sendall(b'ping\n')
    s.settimeout(5)
    return s.recv(4096) == b'ping\n'
)");

// A host that echoes what it receives.
class NetworkServerHostTest : public ::testing::Test
{
protected:
    NetworkServerHostTest()
        : fHost(
              QStringLiteral("HostTest"), {},
              [](TTCPServerContext& ioContext) {
                  TTCPServerHost::Write(ioContext, ioContext.Input);
                  ioContext.Input.clear();
              },
              {},
              [this](const QString& iMessage) {
                  std::lock_guard lock(fLock);
                  fLog.append(iMessage);
              })
    {
    }

    TProcessResult Client(const QString& iScript)
    {
        return RunPython(cClientHelpers + iScript, {QString::number(fHost.ListeningPort())}, 30000);
    }

    QStringList Log()
    {
        std::lock_guard lock(fLock);
        return fLog;
    }

    std::mutex fLock;
    QStringList fLog;
    TTCPServerHost fHost;
};

TEST_F(NetworkServerHostTest, AConnectionWithoutTrafficIsClosedAfterTheIdleTimeOut)
{
    fHost.SetIdleTimeout(1000);
    fHost.Start({QHostAddress(QHostAddress::LocalHost)}, 0);
    const TProcessResult client = Client(QStringLiteral(R"(
s = connect()
print('echoes', echoes(s))
print('closed when idle', closed_within(s, 5))
)"));
    EXPECT_EQ(QString::fromUtf8(client.Output).split(u'\n', Qt::SkipEmptyParts),
              (QStringList{"echoes True", "closed when idle True"}))
        << client.Errors.toStdString();
    EXPECT_EQ(fHost.ConnectionCount(), 0);
}

TEST_F(NetworkServerHostTest, OneClientAddressGetsAShareOfTheConnectionsAndTheRefusalIsLoggedOnce)
{
    fHost.Start({QHostAddress(QHostAddress::LocalHost)}, 0);
    const TProcessResult client = Client(QStringLiteral(R"(
held = [connect() for n in range(%1)]
print('held', all(echoes(s) for s in held))
refused = [connect() for n in range(3)]
print('refused', all(closed_within(s, 5) for s in refused))
print('other address', echoes(connect('127.0.0.2')))
)")
                                             .arg(cMaxConnectionsPerAddress));
    EXPECT_EQ(QString::fromUtf8(client.Output).split(u'\n', Qt::SkipEmptyParts),
              (QStringList{"held True", "refused True", "other address True"}))
        << client.Errors.toStdString();
    EXPECT_EQ(Log(), QStringList{QStringLiteral("Connection limit of %1 per client address reached, refusing "
                                                "connections from 127.0.0.1")
                                     .arg(cMaxConnectionsPerAddress)});
}

} // namespace
