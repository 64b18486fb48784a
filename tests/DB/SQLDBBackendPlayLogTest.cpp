// The play log routes (start, stop, the log and its statistics) and the
// campaign list on SQLite, PostgreSQL and MariaDB.

#include "DB/Backend/SQLDBBackend.h"

#include "DB/DBExceptions.h"
#include "DB/DBTools.h"
#include "DB/Support/TestItemLibrary.h"
#include "Foundation/PersistentStorage.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Each test gets its own fixture object and so its own library, opened on the engine the parameter
// names. AddItem puts a file into that library, Play and Stop write the log through the POST
// routes, and Log reads it back through the GET route. Column turns one field of all reply rows
// into a string list, so a single comparison checks number, order and values. A test therefore
// adds items first, plays them by the numbers it got, and then asks.
class SQLDBBackendPlayLogTest : public ::testing::TestWithParam<TTestEngine>
{
protected:
    // GoogleTest sets the parameter before it builds the fixture, so GetParam() already works in a
    // member initialiser.
    TTestItemLibrary fLibrary{GetParam().Engine};

    qint32 AddItem(const char* iArtist, const char* iTitle, TPlaylistItemType iType, double iDuration)
    {
        const TRef<IPlaylistItem> item = fLibrary.FileItem(QString::fromUtf8(iArtist), QString::fromUtf8(iTitle));
        {
            // The update scope ends with the inner block, so the item is out of its update before
            // Add stores it.
            const TUpdateScope update(*item);
            item->SetItemType(iType);
            item->SetDuration(iDuration);
        }
        return fLibrary.Add(item.Get());
    }

    // A play through the start and stop routes.
    void Play(qint32 iItem, const char* iTime, double iDuration, const char* iPlaybackID, const char* iStation = "1")
    {
        // The start carries 7 listeners and the stop 9; a route that mixed up the two columns
        // would show it. The station goes into the document and also into the request itself.
        const TRef<IPersistentObject> start = CreatePersistentObject();
        start->SetString(QStringLiteral("Time"), QString::fromLatin1(iTime));
        start->SetString(QStringLiteral("Station"), QString::fromLatin1(iStation));
        start->SetString(QStringLiteral("Studio"), QStringLiteral("A"));
        start->SetString(QStringLiteral("Item"), QString::number(iItem));
        start->SetString(QStringLiteral("PlaybackID"), QString::fromLatin1(iPlaybackID));
        start->SetNumber(QStringLiteral("Listeners"), 7);
        fLibrary.Request(QStringLiteral("POST"), QStringLiteral("/playlistlog/start"), {}, start,
                         QString::fromLatin1(iStation));
        // The stop names neither item nor station: the row is found by PlaybackID alone, so each
        // play in a test needs an ID of its own.
        Stop(iPlaybackID, iDuration, 9);
    }
    void Stop(const char* iPlaybackID, double iDuration, int iListeners, const char* iPath = "/playlistlog/stop")
    {
        const TRef<IPersistentObject> stop = CreatePersistentObject();
        stop->SetString(QStringLiteral("PlaybackID"), QString::fromLatin1(iPlaybackID));
        stop->SetNumber(QStringLiteral("Duration"), iDuration);
        stop->SetNumber(QStringLiteral("Listeners"), iListeners);
        fLibrary.Request(QStringLiteral("POST"), QString::fromLatin1(iPath), {}, stop);
    }
    // Parameters are "name=value" strings, or none for the whole log of the station. The default
    // station matches the one Play uses.
    TRef<IPersistentArray> Log(const QStringList& iParameters, const char* iStation = "1")
    {
        return fLibrary.Request(QStringLiteral("GET"), QStringLiteral("/playlistlog"), iParameters, {},
                                QString::fromLatin1(iStation))
            ->AsArray();
    }
    static QStringList Column(const TRef<IPersistentArray>& iRows, const char* iName)
    {
        QStringList values;
        for (int i = 0; i < iRows->GetCount(); ++i) {
            const TRef<IPersistentStorage> value = iRows->GetItem(i)->AsObject()->FindValue(QString::fromLatin1(iName));
            // The null check has to come first, as a missing field has no type to ask for. Numbers
            // go through QString::number, so 90.0 reads "90"; a field that is neither string nor
            // number appears as its JSON text.
            values.append(!value                           ? QStringLiteral("<none>")
                          : value->GetType() == ptString ? value->AsString()->GetValue()
                          : value->GetType() == ptNumber ? QString::number(value->AsNumber()->GetValue())
                                                         : value->AsJSon(false, false));
        }
        return values;
    }
};

TEST_P(SQLDBBackendPlayLogTest, StartAndStopWriteOneRowPerPlayback)
{
    const qint32 song = AddItem("Artist", "Song", pitMusic, 200.5);
    Play(song, "2024-05-31T10:00:00.250", 180.25, "p1");

    const TRef<IPersistentArray> rows = Log({});
    ASSERT_EQ(rows->GetCount(), 1);
    const TRef<IPersistentObject> row = rows->GetItem(0)->AsObject();
    // The start was sent with .250 seconds; the reply holds whole seconds.
    EXPECT_EQ(row->FindString(QStringLiteral("Time"), {}), QStringLiteral("2024-05-31T10:00:00"));
    EXPECT_EQ(row->FindString(QStringLiteral("Item"), {}), QString::number(song));
    EXPECT_EQ(row->FindString(QStringLiteral("Artist"), {}), QStringLiteral("Artist"));
    EXPECT_EQ(row->FindString(QStringLiteral("Title"), {}), QStringLiteral("Song"));
    EXPECT_EQ(row->FindString(QStringLiteral("ItemType"), {}), QStringLiteral("Music"));
    // ItemDuration is the length of the library item and comes as text, while Duration below is a
    // number: the time played, as the stop reported it.
    EXPECT_DOUBLE_EQ(row->FindString(QStringLiteral("ItemDuration"), {}).toDouble(), 200.5);
    EXPECT_EQ(row->FindString(QStringLiteral("Studio"), {}), QStringLiteral("A"));
    EXPECT_DOUBLE_EQ(row->FindNumber(QStringLiteral("Duration"), -1), 180.25);
    EXPECT_EQ(row->FindString(QStringLiteral("PlaybackID"), {}), QStringLiteral("p1"));
    EXPECT_EQ(row->FindInteger(QStringLiteral("ListenersStart"), -1), 7);
    EXPECT_EQ(row->FindInteger(QStringLiteral("ListenersStop"), -1), 9);

    // An unknown playback changes nothing; a stop anywhere in the path is a stop.
    Stop("unknown", 1, 1);
    Stop("p1", 100, 3, "/x/playlistlog/stop");
    // The second stop for p1 replaces what the first one wrote: 180.25 becomes 100 and 9 listeners
    // become 3.
    const TRef<IPersistentObject> stopped = Log({})->GetItem(0)->AsObject();
    EXPECT_DOUBLE_EQ(stopped->FindNumber(QStringLiteral("Duration"), -1), 100);
    EXPECT_EQ(stopped->FindInteger(QStringLiteral("ListenersStop"), -1), 3);
    EXPECT_EQ(fLibrary.Count(QStringLiteral("SELECT COUNT(*) FROM playlistlog")), 1);

    // Without a readable item nothing is logged.
    const TRef<IPersistentObject> bad = CreatePersistentObject();
    // The same document is sent twice, first with an item that is no number, then with an empty
    // one. Both must fail in the conversion.
    bad->SetString(QStringLiteral("Station"), QStringLiteral("1"));
    bad->SetString(QStringLiteral("Item"), QStringLiteral("x"));
    EXPECT_THROW(fLibrary.Request(QStringLiteral("POST"), QStringLiteral("/playlistlog/start"), {}, bad), EConvertError);
    bad->SetString(QStringLiteral("Item"), QString());
    EXPECT_THROW(fLibrary.Request(QStringLiteral("POST"), QStringLiteral("/playlistlog/start"), {}, bad), EConvertError);
    // The one row is still p1, so neither refused start left anything behind.
    EXPECT_EQ(fLibrary.Count(QStringLiteral("SELECT COUNT(*) FROM playlistlog")), 1);
}

TEST_P(SQLDBBackendPlayLogTest, PeriodAndFilters)
{
    // The plays sit on the borders of 31 May: "b" at its first second, "c" in its last minute, "a"
    // on the day before and "d" at the midnight that ends it. The last day counts in full, so
    // lastday=2024-05-31 keeps "c" and drops "d".
    const qint32 song = AddItem("Artist", "Song", pitMusic, 200);
    const qint32 jingle = AddItem("Station", "Jingle", pitJingle, 5);
    Play(song, "2024-05-30T12:00:00", 10, "a");
    Play(song, "2024-05-31T00:00:00", 10, "b");
    Play(jingle, "2024-05-31T23:59:00", 10, "c");
    Play(song, "2024-06-01T00:00:00", 10, "d");

    // One query and the playbacks it should return, in order of their start times. A day that
    // cannot be read sets no limit, so firstday=garbage returns all four.
    struct TCase
    {
        QStringList Parameters;
        QStringList PlaybackIDs;
    } const cases[] = {
        {{}, {"a", "b", "c", "d"}},
        {{QStringLiteral("lastday=2024-05-31")}, {"a", "b", "c"}},
        {{QStringLiteral("firstday=2024-05-31")}, {"b", "c", "d"}},
        {{QStringLiteral("firstday=2024-05-31"), QStringLiteral("lastday=2024-05-31")}, {"b", "c"}},
        {{QStringLiteral("firstday=garbage")}, {"a", "b", "c", "d"}},
        {{QStringLiteral("item=%1").arg(jingle)}, {"c"}},
        {{QStringLiteral("artist=Artist")}, {"a", "b", "d"}},
        {{QStringLiteral("itemtype=Jingle")}, {"c"}},
    };
    // The parameters go into the failure message, as the loop would otherwise not tell which case
    // failed.
    for (const TCase& c : cases)
        EXPECT_EQ(Column(Log(c.Parameters), "PlaybackID"), c.PlaybackIDs) << c.Parameters.join(u' ').toStdString();

    // Another station's log is its own; the station and the item must be numbers.
    EXPECT_EQ(Log({}, "2")->GetCount(), 0);
    EXPECT_THROW(Log({}, ""), EConvertError);
    EXPECT_THROW(Log({}, "one"), EConvertError);
    // Unlike an unreadable day, an unreadable item number is an error and does not widen the
    // result.
    EXPECT_THROW(Log({QStringLiteral("item=x")}), EConvertError);
}

TEST_P(SQLDBBackendPlayLogTest, Statistics)
{
    // Both B-Artist and C-Artist get two plays, but from two items and from one, so that Count and
    // ItemCount differ. A-Artist would lead by name and must come last by plays.
    const qint32 a1 = AddItem("B-Artist", "One", pitMusic, 100);
    const qint32 a2 = AddItem("B-Artist", "Two", pitMusic, 100);
    const qint32 c1 = AddItem("C-Artist", "Three", pitMusic, 100);
    const qint32 j = AddItem("A-Artist", "Jingle", pitJingle, 5);
    Play(a1, "2024-05-01T10:00:00", 60, "1");
    Play(a2, "2024-05-01T11:00:00", 30, "2");
    Play(c1, "2024-05-01T12:00:00", 20, "3");
    Play(c1, "2024-05-01T13:00:00", 20, "4");
    Play(j, "2024-05-01T14:00:00", 5, "5");

    // Most plays first, then the artist.
    const TRef<IPersistentArray> artists = Log({QStringLiteral("type=ArtistStats")});
    EXPECT_EQ(Column(artists, "Artist"), (QStringList{"B-Artist", "C-Artist", "A-Artist"}));
    EXPECT_EQ(Column(artists, "Count"), (QStringList{"2", "2", "1"}));
    EXPECT_EQ(Column(artists, "ItemCount"), (QStringList{"2", "1", "1"}));
    // These are sums of the time played, not of the item lengths: 60 + 30 for B-Artist, 20 + 20
    // for C-Artist.
    EXPECT_EQ(Column(artists, "Duration"), (QStringList{"90", "40", "5"}));

    const TRef<IPersistentArray> items = Log({QStringLiteral("type=ItemStats")});
    // "Three" leads with two plays. The other three tie at one, so the artist decides: A-Artist's
    // jingle, then the two of B-Artist.
    EXPECT_EQ(Column(items, "Title"), (QStringList{"Three", "Jingle", "One", "Two"}));
    EXPECT_EQ(Column(items, "Item").first(), QString::number(c1));
    EXPECT_EQ(Column(items, "Count"), (QStringList{"2", "1", "1", "1"}));
    // ItemDuration stays the length of one item, 100, while Duration adds up its plays, 20 + 20.
    EXPECT_EQ(Column(items, "ItemDuration").first(), QStringLiteral("100"));
    EXPECT_EQ(Column(items, "Duration").first(), QStringLiteral("40"));

    const TRef<IPersistentArray> types = Log({QStringLiteral("type=ItemTypeStats")});
    EXPECT_EQ(Column(types, "ItemType"), (QStringList{"Music", "Jingle"}));
    EXPECT_EQ(Column(types, "Count"), (QStringList{"4", "1"}));
    // The four music plays come from three items, as "Three" ran twice.
    EXPECT_EQ(Column(types, "ItemCount"), (QStringList{"3", "1"}));

    // An unknown type is the log.
    EXPECT_EQ(Log({QStringLiteral("type=Nonsense")})->GetCount(), 5);
}

TEST_P(SQLDBBackendPlayLogTest, ALogRowOfAGoneItemShowsItemZero)
{
    if (GetParam().Engine != seSQLite)
        GTEST_SKIP() << "the engine keeps log rows to existing items";
    try {
        // The row is written straight into the table, past the start route, with an item number
        // the test never added.
        fLibrary.Database().Execute(QStringLiteral("INSERT INTO playlistlog (starttime, station, item, uniqueid) "
                                                   "VALUES ('2024-05-01 10:00:00', 1, 9999, 'gone')"));
    } catch (const std::exception&) {
        // An engine that refuses the row cannot get into the tested state, so the test is skipped
        // and does not fail.
        GTEST_SKIP() << "foreign keys are enforced";
    }
    const TRef<IPersistentObject> row = Log({})->GetItem(0)->AsObject();
    EXPECT_EQ(row->FindString(QStringLiteral("Item"), {}), QStringLiteral("0"));
    // The fallback "?" tells a field that is missing from one that is there but empty; the reply
    // must hold the empty one.
    EXPECT_EQ(row->FindString(QStringLiteral("Artist"), QStringLiteral("?")), QString());
    EXPECT_EQ(row->FindString(QStringLiteral("Title"), QStringLiteral("?")), QString());
    EXPECT_EQ(row->FindString(QStringLiteral("ItemDuration"), QStringLiteral("?")), QString());
    // The insert gave no listeners. The reply shows 0 for them, and the fallback -1 would reveal a
    // missing field.
    EXPECT_EQ(row->FindInteger(QStringLiteral("ListenersStop"), -1), 0);
}

TEST_P(SQLDBBackendPlayLogTest, RemoteLogRepliesKeepTheRowCap)
{
    const qint32 song = AddItem("A", "S", pitMusic, 10);
    // Four plays at the same time differ only in their IDs "0" to "3". The temporary byte array
    // lives until Play returns, so the pointer into it stays valid for the call.
    for (int i = 0; i < 4; ++i)
        Play(song, "2024-05-01T10:00:00", 1, QByteArray::number(i).constData());
    TSQLDBBackendSettings settings;
    settings.RemoteRowLimit = 3;
    // The cap is a setting of the back end, so the test needs one built with it; it reads the same
    // log the plays went to.
    const TRef<TSQLDBBackend> backend = fLibrary.NewBackend(settings);
    const auto request = [&](bool iRemote, const QString& iType) {
        // The request is filled in by hand because the test has to switch Remote on and off.
        TDBRequest remote;
        remote.Method = QStringLiteral("GET");
        remote.Document = QStringLiteral("/playlistlog");
        remote.Station = QStringLiteral("1");
        remote.Remote = iRemote;
        remote.Parameters = MakeRef<TStringsAdapter>();
        remote.Parameters->Add(QStringLiteral("type=") + iType);
        return backend->ProcessRequest(remote, nullptr)->AsArray()->GetCount();
    };
    // The same four rows over a cap of three are served in full to a request that is not remote.
    EXPECT_EQ(request(false, QStringLiteral("Log")), 4);
    // A try block instead of EXPECT_THROW, because the code in the exception is checked as well.
    try {
        request(true, QStringLiteral("Log"));
        ADD_FAILURE() << "a remote log past the cap was served";
    } catch (const EDBRemoteLimitExceeded& e) {
        EXPECT_EQ(e.Code(), 413);
    }
    // The cap counts the rows of the reply, not the plays behind them: four plays of one item make
    // one statistics row.
    EXPECT_EQ(request(true, QStringLiteral("ItemStats")), 1);
}

TEST_P(SQLDBBackendPlayLogTest, CampaignList)
{
    const qint32 item = AddItem("Ad", "Spot", pitAdvertising, 30);
    TTestLibraryDatabase& database = fLibrary.Database();
    // Two campaigns of one item meet at 1 June: the first ends there, the second begins there and
    // has no end. The single arg() fills every %1 in the statement.
    database.Execute(QStringLiteral("INSERT INTO item_campaigns (item, campaign, description, not_before, not_after) "
                                    "VALUES (%1, 1, 'May', '2024-05-01 00:00:00', '2024-06-01 00:00:00'), "
                                    "(%1, 2, 'June', '2024-06-01 00:00:00', NULL)")
                         .arg(item));
    database.Execute(QStringLiteral("INSERT INTO item_campaign_stations (item, campaign, station) VALUES (%1, 1, 1), "
                                    "(%1, 2, 1)")
                         .arg(item));
    const auto descriptions = [&](const QStringList& iParameters) {
        const TRef<IPersistentArray> reply =
            fLibrary.Request(QStringLiteral("GET"), QStringLiteral("/campaigns"), iParameters)->AsArray();
        QStringList texts = Column(reply, "Description");
        // The texts are sorted here, so the test asks which campaigns are listed and not in what
        // order.
        texts.sort();
        return texts;
    };
    EXPECT_EQ(descriptions({}), (QStringList{"June", "May"}));
    EXPECT_EQ(descriptions({QStringLiteral("date=2024-05-15")}), (QStringList{"May"}));
    // On 2 June the first campaign is past its not_after, and the null not_after of the second
    // sets no limit.
    EXPECT_EQ(descriptions({QStringLiteral("date=2024-06-02")}), (QStringList{"June"}));
}

// Runs every test above once per engine; TTestEngineName supplies the name that tells the runs
// apart.
INSTANTIATE_TEST_SUITE_P(Engines, SQLDBBackendPlayLogTest, ::testing::Values(cTestSQLite, cTestPostgreSQL, cTestMariaDB),
                         TTestEngineName());

} // namespace
