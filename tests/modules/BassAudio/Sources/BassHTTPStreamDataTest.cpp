/*
 * Runs a local Icecast server with a live source and checks how network stream data is shared,
 * retitled, lost and reconnected. Players made for the same URL are expected to use one download,
 * which lasts until the last reference to it goes. The effects arrive asynchronously, so the tests
 * poll with Eventually on the server's listener count, the system log and the recorded messages. A
 * separate table test checks how the title is cut out of the metadata text, without a server.
 */
#include "modules/BassAudio/Sources/BassHTTPStreamData.h"

#include "Classes/Messaging/KestrovaMessages.h"
#include "Foundation/Exceptions.h"
#include "Playlist/Sources/BaseAudioSource.h"
#include "Support/IcecastServer.h"
#include "modules/BassAudio/SourceTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

const QString cMount = QStringLiteral("/live.mp3");

class BassHTTPStreamDataTest : public SourceTestBase
{
protected:
    // The base class is set up before the skip because TearDown runs for a skipped test too. A
    // skip or a failed assertion here keeps the test body from running.
    void SetUp() override
    {
        SourceTestBase::SetUp();
        if (!TIcecastServer::IsAvailable())
            GTEST_SKIP() << "icecast2 or ffmpeg missing";
        ASSERT_TRUE(fServer.Start()) << fServer.LastError().toStdString();
        ASSERT_TRUE(fServer.StartSource(cMount)) << fServer.LastError().toStdString();
    }

    // Players are released before fData, so that no reference to the stream data remains when the
    // base class is torn down.
    void TearDown() override
    {
        fPlayers.clear();
        fData = nullptr;
        SourceTestBase::TearDown();
    }

    // The list holds a reference besides the returned one. A test may therefore ignore the result
    // and later end the players by clearing the list, but a copy it keeps holds its player alive
    // beyond that.
    TRef<TBaseAudioSource> Player()
    {
        const TRef<IPlaylistItem> item = MakeInstanceObject<TFakePlaylistItem>(&fInstance);
        auto player = QueryForced<TBaseAudioSource>(
            fFactory->CreateNetworkStreamAudioSource(item.Get(), fServer.URL(cMount), 0, 0, 0, 0));
        fPlayers.append(player);
        return player;
    }

    // Waits until iCondition holds; false after iTimeoutMs.
    static bool Eventually(const std::function<bool()>& iCondition, int iTimeoutMs = 15000)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(iTimeoutMs);
        // The condition is tested before the time, so it is checked at least once and still counts
        // when it comes true during the last sleep.
        while (!iCondition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }

    // Compares just the start of the message, because the reconnect messages go on with a varying
    // text after the word "after". Entries are never removed here, so a match may stem from any
    // earlier moment of the test.
    bool Logged(const QString& iPrefix) const
    {
        for (const TFakeLogEntry& entry : fInstance.SystemLog().Entries()) {
            if (entry.Category == lcWarning && entry.Message.startsWith(iPrefix))
                return true;
        }
        return false;
    }

    // Returns a count rather than a yes or no, so that a test can tell one notification from a
    // repeated one.
    int TitleMessages(const QString& iTitle) const
    {
        int count = 0;
        for (const TMessageRec& message : fObserver.MessagesOf(MSG_STREAMDATA_SONGTITLE))
            count += message.Data.value(0).toString() == iTitle ? 1 : 0;
        return count;
    }

    TIcecastServer fServer;
    QList<TRef<TBaseAudioSource>> fPlayers;
    TRef<IStreamData> fData;
    TPostRecorder fObserver{fInstance.Dispatcher()};
};

} // namespace

TEST_F(BassHTTPStreamDataTest, TwoPlayersShareOneListenerConnection)
{
    Player();
    Player();
    // Two players exist, but the second request for the same URL must find the data of the first
    // instead of opening its own.
    EXPECT_EQ(GetHTTPStreamDataCount(), 1);
    fPlayers[0]->Attach(fSink.Get());
    fPlayers[0]->Start();
    ASSERT_TRUE(Eventually([&] { return fServer.ListenerCount(cMount) == 1; }));
    // The server stays at one listener while both play.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(fServer.ListenerCount(cMount), 1);
    // The stream (ffmpeg's sine at an eighth of full scale) sounds in the player's sink.
    EXPECT_GT(StatValue(SoxStat(Render(2.0)), "Maximum amplitude"), 0.05);
    // The results of Player were not kept, so clearing the list drops the last references to both
    // players and, through them, to the stream data.
    fPlayers.clear();
    // The last reference closes the download.
    EXPECT_EQ(GetHTTPStreamDataCount(), 0);
    EXPECT_TRUE(Eventually([&] { return fServer.ListenerCount(cMount) == 0; }));
}

TEST_F(BassHTTPStreamDataTest, TitleFollowsStreamTitleAndTheSameTitleNotifiesOnce)
{
    fData = GetHTTPStreamData(&fInstance, fServer.URL(cMount));
    Query<IObservable>(fData.Get())->AddObserver(fObserver.Handle());
    ASSERT_TRUE(fServer.SetTitle(cMount, QStringLiteral("Artist - Song")));
    // The first title must have arrived before it is sent again; otherwise the repeat would not be
    // tested against a known current title.
    ASSERT_TRUE(Eventually([&] { return TitleMessages(QStringLiteral("Artist - Song")) == 1; }));
    EXPECT_EQ(fData->GetDynamicTitle(), QStringLiteral("Artist - Song"));
    ASSERT_TRUE(fServer.SetTitle(cMount, QStringLiteral("Artist - Song")));
    // The server sends it in Latin-1, which is read as such.
    ASSERT_TRUE(fServer.SetTitle(cMount, QStringLiteral("Ünïcode Tïtle")));
    // The different title acts as a marker. Once it has arrived, the repeat sent before it has had
    // its chance to notify, and the count of 1 checked next means something.
    ASSERT_TRUE(Eventually([&] { return TitleMessages(QStringLiteral("Ünïcode Tïtle")) == 1; }));
    EXPECT_EQ(TitleMessages(QStringLiteral("Artist - Song")), 1);
}

TEST_F(BassHTTPStreamDataTest, LostSourceIsReportedAndReconnected)
{
    const TRef<TBaseAudioSource> player = Player();
    // Asks for the same URL as the player, to reach the data the player uses and observe its
    // messages.
    fData = GetHTTPStreamData(&fInstance, fServer.URL(cMount));
    Query<IObservable>(fData.Get())->AddObserver(fObserver.Handle());
    player->Attach(fSink.Get());
    player->Start();
    fServer.StopSource(cMount);
    const QString url = fServer.URL(cMount);
    ASSERT_TRUE(Eventually([&] { return Logged(QStringLiteral("Stream connection to %1 lost").arg(url)); }));
    EXPECT_FALSE(fData->IsActive());
    EXPECT_EQ(player->GetDynamicTitle(), QStringLiteral("Connection lost"));
    // The first report is sent at the moment of the loss and carries 0 ms. Later ones carry the
    // time passed since then, hence the check for more than 0 on the last message below.
    const QList<TMessageRec> lost = fObserver.MessagesOf(MSG_STREAMDATA_CONNECTIONLOST);
    ASSERT_FALSE(lost.isEmpty());
    EXPECT_EQ(lost.first().Data.value(0).toULongLong(), 0u);
    // The mount is gone: the retries fail and report the time since the loss.
    ASSERT_TRUE(Eventually([&] { return Logged(QStringLiteral("Unable to reconnect to %1 after").arg(url)); }));
    EXPECT_GT(fObserver.MessagesOf(MSG_STREAMDATA_CONNECTIONLOST).last().Data.value(0).toULongLong(), 0u);
    // A failed retry lengthens the interval from 1000 to 2000 or more. The check is not for
    // equality because further retries may fail while the test is looking.
    EXPECT_GE(Query<TBassHTTPStreamData>(fData.Get())->GetReconnectInterval(), 2000);
    ASSERT_TRUE(fServer.StartSource(cMount)) << fServer.LastError().toStdString();
    // The wait is longer than the default 15 s because the next retry comes only after an interval
    // that may have grown by now.
    ASSERT_TRUE(Eventually([&] { return Logged(QStringLiteral("Reconnected to %1 after").arg(url)); }, 40000));
    EXPECT_TRUE(fData->IsActive());
    // Success must reset the interval, so that the next loss is again retried quickly.
    EXPECT_EQ(Query<TBassHTTPStreamData>(fData.Get())->GetReconnectInterval(), 1000);
    // The waiting client sounds again.
    EXPECT_GT(StatValue(SoxStat(Render(2.0)), "Maximum amplitude"), 0.05);
}

TEST_F(BassHTTPStreamDataTest, FirstOpenFailureRaisesAndLeavesNothingListed)
{
    // The server runs but has no source at this mount. The failure must come out as an exception,
    // and the entry must not stay in the shared list, where a later request would find it.
    EXPECT_THROW(GetHTTPStreamData(&fInstance, fServer.URL(QStringLiteral("/none.mp3"))), EBassAudio);
    EXPECT_EQ(GetHTTPStreamDataCount(), 0);
}

TEST(StreamTitleTest, TitleOfTheMetadataText)
{
    // The title ends at the first quote followed by a semicolon. In 'It's';here' the quote before
    // the s does not end it, so the result is It's. An empty title counts as found, an
    // unterminated one does not. The bytes c3 a9 are read as UTF-8 and a lone e9, which is invalid
    // there, as Latin-1; both give the same letter.
    const struct
    {
        std::string Meta;
        bool Found;
        QString Title;
    } cases[] = {
        {"StreamTitle='Artist - Song';StreamUrl='';", true, QStringLiteral("Artist - Song")},
        {"StreamTitle='';", true, QString()},
        {"StreamTitle='It's';here';", true, QStringLiteral("It's")},
        {"StreamUrl='x';", false, QString()},
        {"StreamTitle='unterminated", false, QString()},
        {"StreamTitle='Caf\xc3\xa9';", true, QStringLiteral("Caf\u00e9")},
        {"StreamTitle='Caf\xe9';", true, QStringLiteral("Caf\u00e9")},
        {"", false, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Meta);
        // The starting text shows whether the function really writes. A found but empty title must
        // replace it with an empty string.
        QString title = QStringLiteral("unchanged");
        EXPECT_EQ(ParseStreamTitle(c.Meta, title), c.Found);
        // For text without a title just the return value is checked; what happens to the output is
        // left open.
        if (c.Found) {
            EXPECT_EQ(title, c.Title);
        }
    }
}
