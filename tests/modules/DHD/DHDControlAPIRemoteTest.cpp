/*
 * Runs TDHDControlAPIRemote against a fake console in a Python process and checks both directions:
 * the JSON the remote sends on connecting, and the commands it makes of what the console sends.
 * The script reports events as JSON records, which OnRecord sorts into a message list and a
 * connection count under one lock. A test creates the console first, because Start puts its port
 * into the remote's config before activating it. The message list keeps growing across
 * connections, so a test that reconnects compares only the part after an index it saved before.
 */
#include "modules/DHD/DHDControlAPIRemote.h"

#include "Actions/ActionEnumerationTables.h"
#include "Remotes/RemoteTestSupport.h"
#include "Support/PythonTestServer.h"
#include "modules/DHD/DHDEnumerationTables.h"

#include "modules/DHD/DHDTestSupport.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QThread>

namespace {

// tests/Support/FakeControlAPIConsole.py: what the console received, as
// compact JSON texts in order, and its connections.
class TFakeControlAPIConsole final : public TPythonTestServer
{
public:
    // iToken goes to the script as its argument; the remote gets its own token in Start, so the
    // two can differ. A failed start is reported through Fail, and Start checks Available before
    // it goes on.
    explicit TFakeControlAPIConsole(const QString& iToken)
    {
        QByteArray firstLine;
        if (!StartFile(QStringLiteral(KESTROVA_TEST_DATA_DIR) + QStringLiteral("/../Support/FakeControlAPIConsole.py"),
                       {iToken}, firstLine))
            Fail(QStringLiteral("The fake console did not start: %1 %2")
                     .arg(QString::fromUtf8(firstLine), QString::fromUtf8(ReadStandardError())));
    }

    void Send(const char* iJSON) { WriteLine(QByteArray("send ") + iJSON); }
    void Close() { WriteLine("close"); }

    QStringList Messages()
    {
        QMutexLocker lock(&fLock);
        return fMessages;
    }
    int Connections()
    {
        QMutexLocker lock(&fLock);
        return fConnections;
    }
    QString Path()
    {
        QMutexLocker lock(&fLock);
        return fPath;
    }
    // Counts again after the reading, since that also ends at its time limit: false means that too
    // few messages came. The condition locks through Messages, so fLock must not be held here; a
    // QMutex is not recursive.
    bool WaitForMessages(qsizetype iCount)
    {
        ReadRecordsUntil([&] { return Messages().size() >= iCount; }, 10000);
        return Messages().size() >= iCount;
    }
    bool WaitForConnections(int iCount)
    {
        ReadRecordsUntil([&] { return Connections() >= iCount; }, 20000);
        return Connections() >= iCount;
    }
    // Reads on after the expected messages, so that a surplus one still gets into the list and
    // fails the comparison.
    void Settle() { ReadRecordsAfter(300); }

protected:
    void OnRecord(const QJsonObject& iRecord) override
    {
        QMutexLocker lock(&fLock);
        const QString event = iRecord.value(QStringLiteral("event")).toString();
        if (event == QLatin1String("connected")) {
            ++fConnections;
            fPath = iRecord.value(QStringLiteral("path")).toString();
        } else if (event == QLatin1String("message")) {
            // QJsonObject keeps its keys sorted, so the text has them in alphabetical order
            // whatever order the remote sent. The expected texts must be written that way, for
            // example entries before list.
            fMessages.append(QString::fromUtf8(
                QJsonDocument(iRecord.value(QStringLiteral("data")).toObject()).toJson(QJsonDocument::Compact)));
        }
    }

private:
    QMutex fLock;
    QStringList fMessages;
    int fConnections = 0;
    QString fPath;
};

// A token with characters that a query or a log would mangle.
const QString cToken = QStringLiteral("s3cr&t #1+x");

// Mixer 1 with two faders: player 1-1 on source 7 (wherever the console
// reports it), player 1-2 on fader 2 without PAUSE/STOP; cart player 1
// Tally on logic 30; logic 50 with commands of its own; the cartwall's
// buttons on list 3.
class DHDControlAPIRemoteTest : public TRemoteTest
{
protected:
    DHDControlAPIRemoteTest()
    {
        RegisterActionEnumerationTables();
        RegisterDHDEnumerationTables();
        TPlayoutConfig playout;
        playout.PlaybackControlCount = 1;
        playout.PlayerCount[0] = 2;
        playout.CartPlayerCount = 1;
        fInstance.SetPlayoutConfig(playout);
    }
    ~DHDControlAPIRemoteTest() override
    {
        if (fRemote)
            fRemote->SetActive(false);
    }

    void Start(TFakeControlAPIConsole& iConsole, const QString& iToken)
    {
        ASSERT_TRUE(iConsole.Available()) << iConsole.Error().toStdString();
        fRemote = Make<TDHDControlAPIRemote>();
        TDHDControlAPIRemoteConfigData data;
        data.URL = QStringLiteral("http://127.0.0.1:%1/console").arg(iConsole.Port());
        data.Token = iToken;
        data.FaderCount[0] = 2;
        data.PlayerConfig.At(0, 0).Mixer = 1;
        data.PlayerConfig.At(0, 0).FaderChannel = 7;
        data.PlayerConfig.At(0, 1).Mixer = 1;
        data.PlayerConfig.At(0, 1).Fader = 2;
        // Replaces the whole option set; player 1-1 keeps the default one, which is why its fader
        // stop gives PAUSE/PAUSE/STOP and this player's gives a plain STOP.
        data.PlayerConfig.At(0, 1).Options = {dpoPFL};
        data.CartPlayerConfig[0].StartLogic = 30;
        data.CartPlayerConfig[0].StartLogicType = ltTally;
        // The pair holds the command for off first and for on second.
        data.LogicCommands[50] = {QStringLiteral("LOGIC 50 OFF"), QStringLiteral("LOGIC 50 ON")};
        data.CartwallConfig.ButtonList = 3;
        // The first messages on a connection follow from the config, such as the subscriptions of
        // the FaderCount faders, so it is set before the remote is activated.
        fRemote->SetConfigData(data);
        fRemote->SetActive(true);
    }

    // iCount is the total since the start of the test. The extra 100 ms let a surplus command
    // arrive, and for a row without commands they are the whole wait.
    QStringList WaitForCommands(qsizetype iCount)
    {
        const QDeadlineTimer deadline(10000);
        while (Commands().size() < iCount && !deadline.hasExpired())
            QThread::msleep(5);
        QThread::msleep(100);
        return Commands();
    }

    TRef<TDHDControlAPIRemote> fRemote;
};

// The five messages for one fader, counted from 0: four subscriptions, then a get for the source.
// The order matters, because the test compares whole lists.
QStringList FaderSubscriptions(int iFader)
{
    const QString path = QStringLiteral("/audio/mixers/0/faders/%1").arg(iFader);
    QStringList result;
    for (const char* leaf : {"_faderstart", "pfl1", "fader", "sourceid"})
        result.append(QStringLiteral(R"({"method":"subscribe","path":"%1/%2"})").arg(path, QLatin1String(leaf)));
    result.append(QStringLiteral(R"({"method":"get","path":"%1/sourceid"})").arg(path));
    return result;
}

TEST_F(DHDControlAPIRemoteTest, AuthSubscriptionsUpdatesAndTheButtonListAcrossAReconnect)
{
    TFakeControlAPIConsole console(cToken);
    Start(console, cToken);
    const QString buttons =
        QStringLiteral(R"({"method":"rpc","payload":{"method":"setextlist","params":{"entries":[{"label":"1"}],"list":3}}})");
    QStringList expected{QStringLiteral(R"({"method":"auth","token":"s3cr&t #1+x"})"),
                         QStringLiteral(R"({"method":"subscribe","path":"/control/logics"})")};
    expected += FaderSubscriptions(0);
    expected += FaderSubscriptions(1);
    expected += QStringLiteral(R"({"method":"rpc","payload":{"method":"registerextlist","params":{"list":3}}})");
    expected += buttons;
    ASSERT_TRUE(console.WaitForMessages(expected.size()));
    console.Settle();
    EXPECT_EQ(console.Messages(), expected);
    // "http" became "ws", the path got the API's.
    EXPECT_EQ(console.Path(), QStringLiteral("/console/api/ws"));

    struct TRow
    {
        const char* Message;
        QStringList Commands;
    };
    // The rows run in order on one connection and build on each other: the first puts source 7 on
    // fader 1, which the next two need. Node numbers count from 0, and faders may come as an
    // object or as an array, where the position is the number: the empty first element is fader 1,
    // and the second moves player 1-2.
    const TRow rows[] = {
        // Source 7 is on fader 1: its fader start moves player 1-1.
        {R"({"method":"get","path":"/audio/mixers/0/faders/0/sourceid","payload":7})", {}},
        {R"({"method":"update","payload":{"audio":{"mixers":{"0":{"faders":{"0":{"_faderstart":true}}}}}}})",
         {"PLAYER 1-1 START"}},
        {R"({"method":"update","payload":{"audio":{"mixers":{"0":{"faders":{"0":{"_faderstart":false}}}}}}})",
         {"PLAYER 1-1 PAUSE/PAUSE/STOP"}},
        {R"({"method":"update","payload":{"audio":{"mixers":{"0":{"faders":[{},{"pfl1":true,"_faderstart":true}]}}}}})",
         {"PLAYER 1-2 PFL ON", "PLAYER 1-2 START"}},
        {R"({"method":"update","payload":{"audio":{"mixers":{"0":{"faders":{"1":{"_faderstart":false}}}}}}})",
         {"PLAYER 1-2 STOP"}},
        {R"({"method":"update","payload":{"control":{"logics":{"30":{"value":true},"50":{"value":true}}}}})",
         {"CARTWALL 1 START", "LOGIC 50 ON"}},
        {R"({"method":"get","path":"/control/logics/50/value","payload":false})", {"LOGIC 50 OFF"}},
        {R"({"method":"event","payload":{"type":"extlistnotified","params":{"list":3,"entry":0,"on":1}}})",
         {"CARTWALL 1 CLICK"}},
        // Another list, an unknown method, a node out of range: nothing.
        {R"({"method":"event","payload":{"type":"extlistnotified","params":{"list":4,"entry":0,"on":1}}})", {}},
        {R"({"method":"hello","payload":{"control":{"logics":{"30":{"value":false}}}}})", {}},
        {R"({"method":"update","payload":{"audio":{"mixers":{"4":{"faders":{"0":{"_faderstart":true}}}}}}})", {}},
    };
    qsizetype total = 0;
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Message);
        console.Send(row.Message);
        // total is the count before this row, so mid(total) leaves only the row's own commands.
        // After the first two fader start rows it is 2; the PFL row then waits for 4 and compares
        // from index 2.
        const QStringList commands = WaitForCommands(total + row.Commands.size());
        EXPECT_EQ(commands.mid(total), row.Commands);
        total = commands.size();
    }

    // A new connection authenticates and sends the button list again.
    const qsizetype before = console.Messages().size();
    // The remote has to come back by itself after this; nothing here activates it again.
    console.Close();
    ASSERT_TRUE(console.WaitForConnections(2));
    ASSERT_TRUE(console.WaitForMessages(before + expected.size()));
    EXPECT_EQ(console.Messages().mid(before), expected);

    // The token never reaches the log.
    for (const QString& text : LogTexts())
        EXPECT_FALSE(text.contains(cToken)) << text.toStdString();
}

TEST_F(DHDControlAPIRemoteTest, ARefusedTokenSubscribesNothingAndIsLoggedWithoutIt)
{
    TFakeControlAPIConsole console(QStringLiteral("the right one"));
    Start(console, cToken);
    ASSERT_TRUE(console.WaitForMessages(1));
    // Gives the remote time to send subscriptions, which would then show in the list after the
    // auth message.
    console.Settle();
    EXPECT_EQ(console.Messages(), QStringList{QStringLiteral(R"({"method":"auth","token":"s3cr&t #1+x"})")});
    const QDeadlineTimer deadline(10000);
    while (!LogTexts().join('\n').contains(QStringLiteral("DHD Control API: Error: ")) && !deadline.hasExpired())
        QThread::msleep(5);
    const QString log = LogTexts().join('\n');
    EXPECT_TRUE(log.contains(QStringLiteral("DHD Control API: Error: "))) << log.toStdString();
    EXPECT_FALSE(log.contains(cToken));
}

} // namespace
