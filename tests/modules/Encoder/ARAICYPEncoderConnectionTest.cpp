/*
 * Tests the connection that pushes encoded audio in one long chunked HTTP PUT, with metadata in
 * the chunk extensions. A small Python server plays the receiving side and reports each request
 * and chunk as a JSON record, which TPutServer collects for the checks. The fixture supplies a
 * streaming encoder with a looping tone as input, adds connections to it and posts playlist events
 * to them. The metadata state and the block duration are also tested directly, without a network.
 */
#include "modules/Encoder/ARAICYPEncoderConnection.h"

#include "Classes/Config/ConfigStringList.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "modules/BassAudio/Mixers/BassVirtualMixer.h"
#include "modules/BassAudio/Routing/AudioRoutingIntf.h"
#include "modules/BassAudio/SourceTestSupport.h"
#include "modules/Encoder/BassStreamingEncoder.h"
#include "modules/Encoder/EncoderEnumerationTables.h"
#include "Support/PythonTestServer.h"

#include <QJsonArray>
#include <QMutex>

#include <gtest/gtest.h>

#include <deque>

namespace {

// Takes one chunked PUT at a time: records the request and its header
// lines, answers the status line it was given ("100" continues), then one
// record per chunk (its size line, its length, the first payload bytes in
// hex) and {"end": true} at the last chunk.
const char* const cPutServerScript = R"PY(
import json, socket, sys
status = sys.argv[1]
server = socket.socket()
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(('127.0.0.1', 0))
server.listen(4)
print('port %d' % server.getsockname()[1], flush=True)
while True:
    client, _ = server.accept()
    reader = client.makefile('rb')
    try:
        request = reader.readline().decode('utf-8').rstrip('\r\n')
        headers = []
        while True:
            line = reader.readline().decode('utf-8').rstrip('\r\n')
            if not line:
                break
            headers.append(line)
        print(json.dumps({'request': request, 'headers': headers}), flush=True)
        if status != '100':
            client.sendall(('HTTP/1.1 %s Unauthorized\r\nContent-Length: 0\r\n\r\n' % status).encode())
            continue
        client.sendall(b'HTTP/1.1 100 Continue\r\n\r\n')
        while True:
            line = reader.readline()
            if not line:
                print(json.dumps({'closed': True}), flush=True)
                break
            text = line.decode('utf-8').rstrip('\r\n')
            size = int(text.split(';')[0], 16)
            payload = reader.read(size)
            reader.read(2)
            print(json.dumps({'line': text, 'size': size, 'got': len(payload), 'head': payload[:2].hex()}), flush=True)
            if size == 0:
                print(json.dumps({'end': True}), flush=True)
                break
    except Exception as error:
        print(json.dumps({'error': str(error)}), flush=True)
    finally:
        reader.close()
        client.close()
)PY";

// Runs the script as a child process and sorts its records into lists. The lists grow only while
// records are being read, so a test has to go through WaitFor before it looks at them.
class TPutServer : public TPythonTestServer
{
public:
    // The status becomes the script's first argument and holds for each request of this run. If
    // the script fails to start, its error output goes into the failure text.
    bool Start(const QString& iStatus)
    {
        QByteArray first;
        if (!TPythonTestServer::Start(cPutServerScript, {iStatus}, first)) {
            Fail(QStringLiteral("PUT server did not start: %1").arg(QString::fromUtf8(ReadStandardError())));
            return false;
        }
        return true;
    }

    template <class F>
    bool WaitFor(F iDone, int iTimeoutMs = 30000)
    {
        // The result is not used, because the condition is evaluated once more below. iDone
        // therefore runs repeatedly and must stand that.
        ReadRecordsUntil(iDone, iTimeoutMs);
        return iDone();
    }

    QList<QJsonObject> Requests;
    // Includes the closing chunk of size 0, which has a size line like the others.
    QList<QJsonObject> Chunks;
    // Requests that were finished with a closing chunk; a connection that just breaks off is not
    // counted.
    int Ends = 0;

protected:
    // The kind of record is told by its keys. Records with "closed" or "error" match none of them
    // and are dropped, so such a failure shows up as a wait that runs out.
    void OnRecord(const QJsonObject& iRecord) override
    {
        if (iRecord.contains(QStringLiteral("request")))
            Requests.append(iRecord);
        else if (iRecord.contains(QStringLiteral("line")))
            Chunks.append(iRecord);
        if (iRecord.value(QStringLiteral("end")).toBool())
            ++Ends;
    }
};

QString Line(const QJsonObject& iChunk)
{
    return iChunk.value(QStringLiteral("line")).toString();
}

// Fixture with one encoder per test. Tests set up a connection first and call Connect afterwards,
// since changing a setting during a push restarts it.
class ARAICYPEncoderConnectionTest : public SourceTestBase
{
protected:
    void SetUp() override
    {
        // The base class comes first, because the module and the instance are used right below.
        SourceTestBase::SetUp();
        RegisterEncoderEnumerationTables();
        // The local playback node, as the encoder module adds it.
        fModule->GetPlaybackRouting()->AddPlaybackNode(QStringLiteral("Encoder"), QString(), QStringLiteral("NOAUDIO"),
                                                       QStringLiteral("Encoder\\Playback device"), 3, ncPlayback,
                                                       {QStringLiteral("Encoder")});
        fEncoder = MakeInstanceObject<TBassStreamingEncoder>(&fInstance);
    }

    void AddConstructors(TFactoryConstructors& ioConstructors) override
    {
        // Takes the module, routing and region count from the instance it is given, so the lambda
        // needs no captures and does not depend on the fixture's lifetime.
        ioConstructors.VirtualMixer = [](IInstanceData* iInstance, const QString& iRoutingID) -> TRef<IPlaybackSink> {
            return MakeInstanceObject<TBassVirtualMixer>(iInstance, GetBassAudioModule(iInstance)->GetPlaybackRouting(),
                                                         iInstance->GetActiveRegionCount(), iRoutingID);
        };
    }

    // The order matters: the encoder is disconnected and released first, then the tone that feeds
    // its mixer is freed, and the base class goes last. The checks cover tests without a tone and
    // a SetUp that ended early.
    void TearDown() override
    {
        if (fEncoder)
            fEncoder->Disconnect();
        fEncoder = nullptr;
        if (fTone != 0)
            AlStreamFree(fTone);
        SourceTestBase::TearDown();
    }

    // The stream loops, so the input does not run out however long a test waits. ASSERT needs a
    // void function and leaves only this one, so the calling test goes on after a failure here.
    void PlayTone()
    {
        const QString file = MakeTone(QStringLiteral("tone.wav"), 2.0, 440, -6.0);
        fTone = AlStreamCreateFile(file.toStdString(), kAlStreamLoop);
        ASSERT_NE(fTone, 0u);
        ASSERT_TRUE(AlMixerAddChannel(fEncoder->GetInputMixer(eiPlayer)->GetHandle(), fTone, 0));
    }

    TRef<TARAICYPEncoderConnection> AddConnection(int iPort)
    {
        auto connection = MakeInstanceObject<TARAICYPEncoderConnection>(&fInstance);
        connection->SetHost(QStringLiteral("127.0.0.1"));
        connection->SetPort(iPort);
        connection->SetMountpoint(QStringLiteral("live"));
        connection->SetFieldValue(QStringLiteral("User"), QStringLiteral("source"));
        connection->SetFieldValue(QStringLiteral("Password"), QStringLiteral("kvSecret1"));
        // The cast selects the interface the list takes. The connection is fully configured by
        // then, and the caller keeps a reference of its own to change it later.
        fEncoder->GetConnections()->Add(static_cast<IEncoderConnection*>(connection.Get()));
        return connection;
    }

    // Posts the log event of a starting item straight to the connection's message handle, so no
    // playlist has to run. The artist is fixed and appears as AR-MIA in the expected chunk line.
    void SendItemStart(TARAICYPEncoderConnection* iConnection, const QString& iTitle, TPlaylistItemType iType)
    {
        TLoggingEventAndStats record;
        record.Event.Scope = lsoOnStart;
        record.Event.Item = fInstance.GetFactory()->CreateDummyPlaylistItem();
        record.Event.Item->SetTitle(iTitle);
        record.Event.Item->SetArtist(QStringLiteral("The Band"));
        record.Event.Item->SetItemType(iType);
        ASSERT_TRUE(fInstance.GetMessageDispatcher()->PostMessage(iConnection->GetMessageHandle(), 0, MSG_LOG_EVENT,
                                                                  TDataWrapper<TLoggingEventAndStats>::Create(record)));
    }

    // Counts the entries instead of just finding one, so that a test can tell a repeated attempt
    // from the first.
    int ErrorsContaining(const QString& iText) const
    {
        int count = 0;
        for (const TFakeLogEntry& entry : fInstance.SystemLog().Entries())
            count += entry.Category == lcError && entry.Message.contains(iText) ? 1 : 0;
        return count;
    }

    // One message per line, mostly added to failure texts to show what the connection logged.
    QString LogText() const
    {
        QString text;
        for (const TFakeLogEntry& entry : fInstance.SystemLog().Entries())
            text += entry.Message + u'\n';
        return text;
    }

    TRef<TBassStreamingEncoder> fEncoder;
    // 0 means that no tone was created, and TearDown then frees nothing.
    TBassHandle fTone = 0;
};

} // namespace

// Follows one connection through its life: handshake, chunk layout, metadata of a starting item, a
// restart caused by a changed setting, and the orderly end.
TEST_F(ARAICYPEncoderConnectionTest, OneChunkedPutCarriesOffsetsAndTheItemAfterItsStart)
{
    TPutServer server;
    ASSERT_TRUE(server.Start(QStringLiteral("100"))) << server.Error().toStdString();
    PlayTone();
    const TRef<TARAICYPEncoderConnection> connection = AddConnection(server.Port());
    // A local copy, so the change takes effect only with SetBitrateConfig.
    TARAICBitrateConfigArray bitrates = connection->GetBitrateConfig();
    bitrates[12].Enabled = true; // 192 beside the default 128
    connection->SetBitrateConfig(bitrates);
    // The carriage return and the line feed each become a space, hence the two spaces in the
    // header expected below.
    connection->SetFieldValue(QStringLiteral("StationName"), QStringLiteral("Kestrova FM\r\nX-Injected: 1"));
    connection->SetBlockDuration(200);
    fEncoder->Connect(true);
    ASSERT_TRUE(server.WaitFor([&] { return server.Chunks.size() >= 3; })) << LogText().toStdString();
    EXPECT_EQ(connection->GetState(), ecsConnected);

    // The settings were made before Connect, so there has been no restart and there is just one
    // request.
    ASSERT_EQ(server.Requests.size(), 1);
    EXPECT_EQ(server.Requests[0].value(QStringLiteral("request")).toString(), QStringLiteral("PUT /live HTTP/1.1"));
    QStringList headers;
    for (const QJsonValue& header : server.Requests[0].value(QStringLiteral("headers")).toArray())
        headers << header.toString();
    const QString expected[] = {
        QStringLiteral("Host: 127.0.0.1:%1").arg(server.Port()),
        QStringLiteral("Authorization: Basic ") + QString::fromLatin1(QByteArray("source:kvSecret1").toBase64()),
        QStringLiteral("Expect: 100-continue"),
        QStringLiteral("Content-Type: application/x-advanced-icy; charset=utf-8"),
        QStringLiteral("Transfer-Encoding: chunked"),
        // A line break in a setting never splits the head.
        QStringLiteral("AR-Meta-Station-Name: Kestrova FM  X-Injected: 1"),
        QStringLiteral("AR-CTRL-Available-Bit-Rates: 128,192"),
    };
    // The order of these headers is left open; only Host has to come first, which is checked after
    // the loop.
    for (const QString& header : expected)
        EXPECT_TRUE(headers.contains(header)) << header.toStdString() << "\n" << headers.join(u'\n').toStdString();
    EXPECT_TRUE(headers.first().startsWith(QStringLiteral("Host:")));

    // Every chunk holds both bitrates: the second starts after the first's bytes.
    for (const QJsonObject& chunk : server.Chunks) {
        const QString line = Line(chunk);
        const int size = chunk.value(QStringLiteral("size")).toInt();
        // The size line must match the bytes that really followed it.
        EXPECT_EQ(chunk.value(QStringLiteral("got")).toInt(), size);
        // AR-CBRO lists the offset of each bitrate's data. The first is 0; the second must lie
        // strictly inside the chunk, which proves that neither part is empty.
        const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("^[0-9a-f]+;AR-CBRO=0,(\\d+)")).match(line);
        ASSERT_TRUE(match.hasMatch()) << line.toStdString();
        EXPECT_GT(match.captured(1).toInt(), 0);
        EXPECT_LT(match.captured(1).toInt(), size);
        // The server reports the first two payload bytes in hex. "fff" stands for twelve set bits,
        // the sync pattern of an MPEG audio frame, so a chunk starts at a frame boundary.
        EXPECT_TRUE(chunk.value(QStringLiteral("head")).toString().startsWith(QStringLiteral("fff"))) << line.toStdString();
    }

    // An item that starts: its fields come with the chunk after the one it starts in.
    SendItemStart(connection.Get(), QStringLiteral("Say \"Hi\""), pitMusic);
    int itemChunk = -1;
    // The condition also stores the index it finds, which the checks below need. With several
    // matches the last one counts.
    ASSERT_TRUE(server.WaitFor([&] {
        for (int index = 0; index < server.Chunks.size(); ++index)
            if (Line(server.Chunks[index]).contains(QStringLiteral(";AR-MITy=MUSIC")))
                itemChunk = index;
        return itemChunk >= 0;
    })) << LogText().toStdString();
    const QString itemLine = Line(server.Chunks[itemChunk]);
    // Quotes inside a value are escaped with a backslash, and fields the item does not fill are
    // sent as empty strings instead of being left out.
    EXPECT_TRUE(itemLine.contains(QStringLiteral(";AR-MITy=MUSIC;AR-MII=\"\";AR-MITi=\"Say \\\"Hi\\\"\";AR-MIDe=\"\";AR-MIA=\"The Band\"")))
        << itemLine.toStdString();
    // Makes sure there is a previous chunk before the line below uses it.
    ASSERT_GT(itemChunk, 0);
    const QString startLine = Line(server.Chunks[itemChunk - 1]);
    EXPECT_FALSE(startLine.contains(QStringLiteral("AR-MITy"))) << startLine.toStdString();
    // The start's chunk tells how far into it the item starts (when not at its very beginning).
    const QRegularExpressionMatch reference = QRegularExpression(QStringLiteral(";AR-CTTNI=(\\d+)")).match(startLine);
    // The field is missing when the item starts exactly with the chunk. Otherwise the distance is
    // at least 1 and at most the configured block duration of 200.
    if (reference.hasMatch()) {
        EXPECT_GT(reference.captured(1).toInt(), 0);
        EXPECT_LE(reference.captured(1).toInt(), 200);
    }

    // A type without a mapping gives no item metadata. The mapping is a
    // setting like the others: the running push restarts, ending its request.
    TARAICItemTypeMapping mapping = connection->GetItemTypeMapping();
    mapping[size_t(pitJingle)].clear();
    connection->SetItemTypeMapping(mapping);
    // Chunks seen so far are skipped in the search below.
    const int before = server.Chunks.size();
    SendItemStart(connection.Get(), QStringLiteral("Station Jingle"), pitJingle);
    // The second item is a marker: it was posted after the jingle, so once it has arrived, a
    // missing jingle was left out and is not merely late.
    SendItemStart(connection.Get(), QStringLiteral("Next Song"), pitMusic);
    ASSERT_TRUE(server.WaitFor([&] {
        for (int index = before; index < server.Chunks.size(); ++index)
            if (Line(server.Chunks[index]).contains(QStringLiteral("Next Song")))
                return true;
        return false;
    })) << LogText().toStdString();
    for (const QJsonObject& chunk : server.Chunks)
        EXPECT_FALSE(Line(chunk).contains(QStringLiteral("Station Jingle")));

    // The changed mapping ended the first request properly and opened a second, which is still
    // running.
    EXPECT_EQ(server.Requests.size(), 2);
    EXPECT_EQ(server.Ends, 1);
    // Turning off ends the request with the last chunk.
    fEncoder->Disconnect();
    EXPECT_EQ(connection->GetState(), ecsDisconnected);
    // The closing chunk reaches the test as a record, so it has to be waited for even though the
    // connection already reports itself disconnected.
    EXPECT_TRUE(server.WaitFor([&] { return server.Ends == 2; })) << LogText().toStdString();
    // The password must not appear in any log entry, whatever its category.
    for (const TFakeLogEntry& entry : fInstance.SystemLog().Entries())
        EXPECT_FALSE(entry.Message.contains(QStringLiteral("kvSecret1"))) << entry.Message.toStdString();
}

// The server answers each request with 401 and closes it, but keeps accepting, so new attempts can
// be counted. No tone is played, as the handshake does not wait for audio.
TEST_F(ARAICYPEncoderConnectionTest, ARefusedHandshakeIsLoggedWithTheStatusLineAndTriedAgain)
{
    TPutServer server;
    ASSERT_TRUE(server.Start(QStringLiteral("401"))) << server.Error().toStdString();
    const TRef<TARAICYPEncoderConnection> connection = AddConnection(server.Port());
    fEncoder->Connect(true);
    const QString error = QStringLiteral("Handshake error on 127.0.0.1:%1/live: HTTP/1.1 401 Unauthorized").arg(server.Port());
    // Seeing the same error twice proves the retry. The limit is longer than usual, to leave time
    // for the second attempt.
    EXPECT_TRUE(server.WaitFor([&] { return ErrorsContaining(error) >= 2; }, 60000)) << LogText().toStdString();
    // At least two, because another attempt may have begun by the time the records are read.
    EXPECT_GE(server.Requests.size(), 2);
    // The state between attempts is not fixed here; it just must not be connected.
    EXPECT_NE(connection->GetState(), ecsConnected);
    // One bitrate (the default 128): no list of bitrates in the head.
    for (const QJsonValue& header : server.Requests[0].value(QStringLiteral("headers")).toArray())
        EXPECT_FALSE(header.toString().startsWith(QStringLiteral("AR-CTRL-Available-Bit-Rates"))) << header.toString().toStdString();
    // Also stops the retries, so the state settles at disconnected.
    fEncoder->Disconnect();
    EXPECT_EQ(connection->GetState(), ecsDisconnected);
}

// Checks the stored form of the settings first, then loading an incomplete section, and finally
// that the resulting setup without a bitrate is refused.
TEST_F(ARAICYPEncoderConnectionTest, SettingsAreStoredAsKeysAndABitratelessConfigurationIsRefused)
{
    // Made without AddConnection, so that everything still has its default value.
    auto connection = MakeInstanceObject<TARAICYPEncoderConnection>(&fInstance);
    const TRef<IConfigValues> stored = connection->GetConfig();
    // The bitrate and item type keys are written even at their defaults, unlike Port below. That
    // matters because a missing switch is read as off.
    EXPECT_EQ(stored->ReadString(QStringLiteral("Bitrate128Enabled"), {}), QStringLiteral("on"));
    EXPECT_EQ(stored->ReadString(QStringLiteral("Bitrate8Enabled"), {}), QStringLiteral("off"));
    EXPECT_EQ(stored->ReadString(QStringLiteral("Bitrate64Mode"), {}), QStringLiteral("Mono"));
    EXPECT_EQ(stored->ReadString(QStringLiteral("Bitrate96Mode"), {}), QStringLiteral("JointStereo"));
    EXPECT_EQ(stored->ReadString(QStringLiteral("Bitrate320Quality"), {}), QStringLiteral("4"));
    EXPECT_EQ(stored->ReadString(QStringLiteral("ItemTypeAdvertising"), {}), QStringLiteral("ADVERTISEMENT"));
    EXPECT_TRUE(stored->IndexOfName(QStringLiteral("ItemTypeCustom3")) >= 0);
    // A setting at its default is left out of a connection's section.
    EXPECT_LT(stored->IndexOfName(QStringLiteral("Port")), 0);

    // A section without the switches enables no bitrate; other keys keep their values.
    const TRef<TConfigStringList> partial = MakeRef<TConfigStringList>();
    partial->WriteString(QStringLiteral("Bitrate192Mode"), QStringLiteral("Stereo"));
    // Not a number, so the quality falls back to its default of 4.
    partial->WriteString(QStringLiteral("Bitrate192Quality"), QStringLiteral("abc"));
    partial->WriteString(QStringLiteral("ItemTypeMusic"), QStringLiteral("X-TYPE-1"));
    connection->SetConfig(partial.Get());
    const TARAICBitrateConfigArray bitrates = connection->GetBitrateConfig();
    // This includes 128, which is on in a new connection: a loaded section replaces the switches
    // instead of adding to them.
    for (const TARAICBitrateConfig& entry : bitrates)
        EXPECT_FALSE(entry.Enabled);
    EXPECT_EQ(bitrates[12].Mode, smStereo);
    EXPECT_EQ(bitrates[12].Quality, 4);
    EXPECT_EQ(connection->GetItemTypeMapping()[size_t(pitMusic)], QStringLiteral("X-TYPE-1"));
    EXPECT_EQ(connection->GetItemTypeMapping()[size_t(pitNews)], QStringLiteral("NEWS"));

    fEncoder->GetConnections()->Add(static_cast<IEncoderConnection*>(connection.Get()));
    fEncoder->Connect(true);
    // The error is set before Connect returns and no server is needed, as the setup is refused
    // before a connection is tried.
    EXPECT_EQ(connection->GetState(), ecsError);
    EXPECT_TRUE(LogText().contains(QStringLiteral("No bitrates configured"))) << LogText().toStdString();

    // Too small a duration is raised to 96 and too large a one is cut to 3024; 504 lies between
    // them and is kept.
    for (const auto& [configured, used] : {std::pair{50, 96}, {504, 504}, {5000, 3024}})
        EXPECT_EQ(ARAICYPBlockDuration(configured), used);
}

// Calls the metadata state directly with a queue of its own. The arguments are the queue, the
// block's start and length in stream positions, and the time at the block's start, from which the
// distance to the reference is counted.
TEST(ARAICYPMetadataTest, EventsGoToTheirBlocksAndNextItemsCarryTheirReference)
{
    TARAICItemTypeMapping mapping;
    mapping[size_t(pitMusic)] = QStringLiteral("MUSIC");
    TARAICYPMetadataState state(mapping);
    std::deque<TMetadataEvent> queue;
    // Without items nothing is added; a next item of an unmapped type is UNDEFINED.
    TMetadataEvent next;
    next.StreamPosition = 1500;
    next.EventType = metNextItemChanged;
    next.StartTime = 9000;
    queue.push_back(next);
    // The event at 1500 lies behind this block, which covers 0 to 999, so it stays in the queue
    // for a later call.
    EXPECT_EQ(state.TakeExtensions(queue, 0, 1000, 0), QString());
    EXPECT_EQ(queue.size(), 1u);
    // No item: next-item fields need an item, but the reference follows.
    EXPECT_EQ(state.TakeExtensions(queue, 1000, 1000, 100), QStringLiteral(";AR-CTTNI=8900"));
    EXPECT_TRUE(queue.empty());
    // The reference stays until the next event; an event before the block is dropped.
    TMetadataEvent late;
    late.StreamPosition = 10;
    late.EventType = metItemStarted;
    late.StartTime = 50;
    queue.push_back(late);
    // The late event at 10 is removed without replacing the reference, so the result is 9000 - 200
    // = 8800 and not based on its start time of 50.
    EXPECT_EQ(state.TakeExtensions(queue, 2000, 1000, 200), QStringLiteral(";AR-CTTNI=8800"));
    EXPECT_TRUE(queue.empty());
}

// Needs the fixture for the factory that creates playlist items. Three blocks in a row show when
// each field is sent and that item fields are sent once.
TEST_F(ARAICYPEncoderConnectionTest, NextItemFieldsFollowTheItemOfTheBlockAfterTheStart)
{
    // pitNews stays unmapped, which makes the next item's type UNDEFINED below.
    TARAICItemTypeMapping mapping;
    mapping[size_t(pitMusic)] = QStringLiteral("MUSIC");
    TARAICYPMetadataState state(mapping);
    const TRef<IPlaylistItem> started = fInstance.GetFactory()->CreateDummyPlaylistItem();
    started->SetTitle(QStringLiteral("Now"));
    started->SetItemType(pitMusic);
    const TRef<IPlaylistItem> next = fInstance.GetFactory()->CreateDummyPlaylistItem();
    next->SetTitle(QStringLiteral("A \"B\""));
    next->SetArtist(QStringLiteral("C"));
    next->SetDatabaseID(QStringLiteral("42"));
    next->SetItemType(pitNews);
    // This attribute shows up as AR-CNIR=true in the second block.
    next->GetAttributes()->SetValue(QStringLiteral("ARAIC_REPLACEABLE"), QStringLiteral("1"));
    // Both events fall into the first block, from 1000 to 1999, so the test also covers a start
    // and a new next item arriving together.
    std::deque<TMetadataEvent> queue{TMetadataEvent::Create(1200, metItemStarted, started, 5000),
                                     TMetadataEvent::Create(1300, metNextItemChanged, next, 65000)};
    // The block of the start: only the time to it.
    EXPECT_EQ(state.TakeExtensions(queue, 1000, 1000, 4900), QStringLiteral(";AR-CTTNI=100"));
    // The next block: the item, then the next item (an unmapped type is UNDEFINED) and its time.
    EXPECT_EQ(state.TakeExtensions(queue, 2000, 1000, 5400),
              QStringLiteral(";AR-MITy=MUSIC;AR-MII=\"\";AR-MITi=\"Now\";AR-MIDe=\"\";AR-MIA=\"\""
                             ";AR-CNII=\"42\";AR-CNIT=\"A \\\"B\\\"\";AR-CNIA=\"C\";AR-CNITy=\"UNDEFINED\""
                             ";AR-CNIR=true;AR-CNIRv=false;AR-CTTNI=59600"));
    // With no new event just the time is repeated, counted from the new block: 65000 - 5900 =
    // 59100.
    EXPECT_EQ(state.TakeExtensions(queue, 3000, 1000, 5900), QStringLiteral(";AR-CTTNI=59100"));
}
