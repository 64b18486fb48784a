// Hour playlists of the SQL back end on SQLite, PostgreSQL and MariaDB:
// versions and conflicts, what is stored per entry, summaries of a range,
// deleting ranges, attributes, partial updates, and two back ends saving
// one slot at the same time.

#include "DB/Backend/SQLDBBackend.h"

#include "DB/DBExceptions.h"
#include "DB/Support/TestItemLibrary.h"
#include "Foundation/DateTimeTools.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Items/PlaylistItemMetadataIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <utility>
#include <thread>

namespace {

// Runs a hook after the route's work, before the commit.
class TPausingBackend final : public TSQLDBBackend
{
    // Goes with the KV_DEFINE_CLASS at the end of the file, which stands outside the anonymous
    // namespace.
    KV_CLASS(TPausingBackend, TSQLDBBackend)

public:
    using TSQLDBBackend::TSQLDBBackend;
    using TSQLDBBackend::Open;
    // Runs on the thread that handles the request, inside its still open transaction. It is called
    // each time a request is dispatched, so a hook meant to act once has to see to that itself.
    std::function<void()> BeforeCommit;

protected:
    ~TPausingBackend() override = default;
    void DispatchRequest(TRouteContext& ioContext) override
    {
        // The base class goes first, so the writes are done when the hook runs. If the route
        // throws, the hook is not reached.
        TSQLDBBackend::DispatchRequest(ioContext);
        // Calling an empty std::function would throw, and requests sent before a hook is set must
        // pass.
        if (BeforeCommit)
            BeforeCommit();
    }
};

// Year, month, day and hour: 14:00 on 1 May 2024. Without a further number the path means
// sub-playlist 0, so the version stored here is read back under "/0".
const QString cSlotPath = QStringLiteral("/playlists/2024/05/01/14");

// The tests build a playlist, send it with Put under the version they believe is stored, and get
// the new version back. Upload makes the document for that, Get loads the hour into a fresh
// playlist, and StoredVersion asks for the version alone. Column and the library's database look
// past the routes at the tables, to check how something is stored or to change it behind the back
// end.
class SQLDBBackendPlaylistsTest : public ::testing::TestWithParam<TTestEngine>
{
protected:
    SQLDBBackendPlaylistsTest()
    {
        // Shortens the wait between retries to a tenth: 200 ms become 21. The added millisecond
        // keeps waits under 10 ms from turning into no wait at all. The library is a member and
        // thus complete before this body runs.
        fLibrary.Backend().SetRetryWait([](int iMilliseconds) { QThread::msleep(iMilliseconds / 10 + 1); });
    }

    TRef<IPlaylist> NewPlaylist() { return fLibrary.Environment().Instance().GetFactory()->CreatePlaylist(); }

    // The playlist's document with "VersionInfo" {"Version": iVersion}.
    static TRef<IPersistentObject> Upload(IPlaylist* iPlaylist, const QString& iVersion,
                                          const QString& iUser = QStringLiteral("dj"))
    {
        // The saved playlist is itself the document; VersionInfo is added to it, as the route
        // reads entries and version from one upload.
        const TRef<IPersistentObject> upload = iPlaylist->Save(0);
        upload->CreateObject(QStringLiteral("VersionInfo"))
            ->SetString(QStringLiteral("Version"), iVersion)
            ->SetString(QStringLiteral("EditUser"), iUser)
            ->SetString(QStringLiteral("EditComputer"), QStringLiteral("studio"));
        return upload;
    }

    // Returns the version the reply names. A refused save arrives as an exception, so a returned
    // version means the playlist was stored. An empty iVersion stands for a slot whose version the
    // sender does not know; iBackend chooses the back end where a test runs several.
    QString Put(const QString& iPath, IPlaylist* iPlaylist, const QString& iVersion, const QStringList& iParameters = {},
                TSQLDBBackend* iBackend = nullptr)
    {
        const TRef<IPersistentStorage> reply = fLibrary.Request(QStringLiteral("PUT"), iPath, iParameters,
                                                                Upload(iPlaylist, iVersion), QStringLiteral("1"), iBackend);
        return reply->AsObject()->FindString(QStringLiteral("Version"), {});
    }

    // The path must name the sub-playlist, as in cSlotPath + "/0", because "/versioninfo" is
    // appended directly.
    QString StoredVersion(const QString& iPath)
    {
        return fLibrary.Request(QStringLiteral("GET"), iPath + QStringLiteral("/versioninfo"))
            ->AsObject()
            ->FindString(QStringLiteral("Version"), {});
    }

    TRef<IPlaylist> Get(const QString& iPath)
    {
        // Loading into a new playlist makes sure that what the tests compare came from the reply
        // and not from the object they saved.
        const TRef<IPlaylist> playlist = NewPlaylist();
        playlist->Load(fLibrary.Request(QStringLiteral("GET"), iPath).Get());
        return playlist;
    }

    // Gives the first column of the first row as text, so queries should match one row. "<no row>"
    // and "<null>" keep a missing row, a null and an empty string apart. Result columns count from
    // 1.
    QString Column(const QString& iSQL)
    {
        const TRef<ISQLResultSet> rows = fLibrary.Database().Raw().PrepareStatement(iSQL)->ExecuteQueryPrepared();
        if (!rows->Next())
            return QStringLiteral("<no row>");
        return rows->IsNull(1) ? QStringLiteral("<null>") : rows->GetString(1);
    }

    // The title is the mark by which a test later sees whose save is stored.
    TRef<IPlaylist> OneBreak(const QString& iTitle)
    {
        const TRef<IPlaylist> playlist = NewPlaylist();
        const TRef<IPlaylistItem> item = fLibrary.NewItem("Break");
        item->SetTitle(iTitle);
        playlist->Add(item.Get());
        return playlist;
    }

    TTestItemLibrary fLibrary{GetParam().Engine};
};

TEST_P(SQLDBBackendPlaylistsTest, VersionsConflictAndForce)
{
    const TRef<IPlaylist> playlist = OneBreak(QStringLiteral("News"));
    // A slot that never had a playlist starts at 1.
    EXPECT_EQ(Put(cSlotPath, playlist.Get(), QString()), QStringLiteral("1"));
    // Each save sends the version the last one returned and gets the next number.
    EXPECT_EQ(Put(cSlotPath, playlist.Get(), QStringLiteral("1")), QStringLiteral("2"));
    EXPECT_EQ(Put(cSlotPath, playlist.Get(), QStringLiteral("2")), QStringLiteral("3"));

    // Stored "3", sent "3": stored as 4; the same PUT again is refused.
    EXPECT_EQ(Put(cSlotPath, playlist.Get(), QStringLiteral("3")), QStringLiteral("4"));
    try {
        // Version 3 is out of date, since 4 is stored. The different title would show if the
        // refused playlist had been written all the same.
        Put(cSlotPath, OneBreak(QStringLiteral("Lost")).Get(), QStringLiteral("3"));
        ADD_FAILURE() << "no conflict";
    } catch (const EDBBackendException& e) {
        EXPECT_EQ(e.Code(), 409);
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Conflict"));
        // The conflict's content carries the stored version, so the sender learns what it is up
        // against: 4, not the 3 it sent.
        EXPECT_EQ(JSONToPersistentStorage(e.Content())->AsObject()->FindString(QStringLiteral("Version"), {}),
                  QStringLiteral("4"));
    }
    // The refused save must leave the entries as they were, not only the version.
    EXPECT_EQ(Get(cSlotPath)->GetItem(0)->GetTitle(), QStringLiteral("News"));
    // With force the outdated 3 is accepted, but counting goes on from the stored 4, which gives 5
    // and not another 4.
    EXPECT_EQ(Put(cSlotPath, playlist.Get(), QStringLiteral("3"), {QStringLiteral("force=true")}), QStringLiteral("5"));

    // Versions are numbers: "05" is "5".
    EXPECT_EQ(Put(cSlotPath, playlist.Get(), QStringLiteral("05")), QStringLiteral("6"));
    // Sub-playlists have their own versions; the path's hour must exist.
    EXPECT_EQ(Put(cSlotPath + QStringLiteral("/2"), playlist.Get(), QString()), QStringLiteral("1"));
    // Saving sub-playlist 2 gave it a version of its own and left sub-playlist 0 at 6.
    EXPECT_EQ(StoredVersion(cSlotPath + QStringLiteral("/0")), QStringLiteral("6"));
    EXPECT_EQ(Column(QStringLiteral("SELECT edit_user FROM playlist_info WHERE subplaylist=2")), QStringLiteral("dj"));
    // 30 February and hour 24 fail as conversions, the year 65536 as an argument out of range, so
    // the two kinds of exception are checked apart.
    EXPECT_THROW(Put(QStringLiteral("/playlists/2024/02/30/14"), playlist.Get(), QString()), EConvertError);
    EXPECT_THROW(Put(QStringLiteral("/playlists/2024/05/01/24"), playlist.Get(), QString()), EConvertError);
    EXPECT_THROW(Put(QStringLiteral("/playlists/65536/05/01/14"), playlist.Get(), QString()),
                 EArgumentOutOfRangeException);
}

TEST_P(SQLDBBackendPlaylistsTest, EntriesAreStoredByWhatChanged)
{
    const qint32 song = fLibrary.AddFile(QStringLiteral("Artist"), QStringLiteral("Song"));
    // The item as the library loads it, the starting point for the two entries that refer to the
    // song.
    const TRef<IPlaylistItem> library = fLibrary.Load({song}).value(song).Item;

    const TRef<IPlaylist> playlist = NewPlaylist();
    // Each entry is a clone, so changing one touches neither the library's object nor the other
    // entry.
    const TRef<IPlaylistItem> unchanged = QueryForced<IPlaylistItem>(library->Clone().Get());
    unchanged->SetTiming(timHard);
    // A TDateTime counts in days, so 14.5 / 24 is half past two in the afternoon. Timing and fix
    // time belong to the entry, not to the library item, and setting them does not make the item a
    // changed one.
    unchanged->SetFixTime(TDateTime(14.5 / 24));
    const int first = playlist->Add(unchanged.Get());
    // Metadata is reached by position, hence the index that Add returned.
    playlist->GetMetadata(first)->SetUniqueID(QStringLiteral("u1"));
    playlist->GetMetadata(first)->SetState(pisPlayed);
    const TRef<IPlaylistItem> custom = QueryForced<IPlaylistItem>(library->Clone().Get());
    custom->SetTitle(QStringLiteral("My title"));
    // The new title comes with the customised flag; this entry has to keep its own content as well
    // as its link to the song.
    custom->SetCustomized(true);
    playlist->Add(custom.Get());
    const TRef<IPlaylistItem> own = fLibrary.NewItem("Break");
    own->SetTitle(QStringLiteral("Own break"));
    playlist->Add(own.Get());
    Put(cSlotPath, playlist.Get(), QString());

    // An unchanged entry is stored as a reference: the item number, its timing and its state in
    // columns of their own, and no XML.
    EXPECT_EQ(Column(QStringLiteral("SELECT xmldata FROM playlist WHERE pos=0")), QStringLiteral("<null>"));
    EXPECT_EQ(Column(QStringLiteral("SELECT item FROM playlist WHERE pos=0")), QString::number(song));
    EXPECT_EQ(Column(QStringLiteral("SELECT timing FROM playlist WHERE pos=0")), QStringLiteral("Hard"));
    EXPECT_EQ(Column(QStringLiteral("SELECT state FROM playlist WHERE pos=0")), QStringLiteral("Played"));
    // The customised entry needs its XML. No timing was set on it, and the column stays null.
    EXPECT_NE(Column(QStringLiteral("SELECT xmldata FROM playlist WHERE pos=1")), QStringLiteral("<null>"));
    EXPECT_EQ(Column(QStringLiteral("SELECT timing FROM playlist WHERE pos=1")), QStringLiteral("<null>"));
    // An item made for this playlist has no library number to refer to, so the column is null.
    EXPECT_EQ(Column(QStringLiteral("SELECT item FROM playlist WHERE pos=2")), QStringLiteral("<null>"));

    // The library item changed since: the unchanged entry follows it, the
    // customised one keeps its title but follows the file.
    fLibrary.Database().Execute(
        QStringLiteral("UPDATE items SET title='New title', filename='moved.mp3' WHERE idx=%1").arg(song));
    const TRef<IPlaylist> loaded = Get(cSlotPath);
    ASSERT_EQ(loaded->GetCount(), 3);
    EXPECT_EQ(loaded->GetItem(0)->GetTitle(), QStringLiteral("New title"));
    EXPECT_EQ(loaded->GetItem(0)->GetTiming(), timHard);
    // Compared as ISO text, because the fraction of a day may come back with a tiny rounding
    // difference.
    EXPECT_EQ(TimeToISO(loaded->GetItem(0)->GetFixTime()), TimeToISO(TDateTime(14.5 / 24)));
    EXPECT_EQ(loaded->GetMetadata(0)->GetUniqueID(), QStringLiteral("u1"));
    EXPECT_EQ(loaded->GetMetadata(0)->GetState(), pisPlayed);
    EXPECT_EQ(loaded->GetItem(1)->GetTitle(), QStringLiteral("My title"));
    EXPECT_EQ(loaded->GetItem(1)->GetDatabaseID(), QString::number(song));
    // The link to the song supplies the current file name, and the reply gives it as a storage
    // path: "moved.mp3" becomes "/storages/1/files/moved.mp3".
    EXPECT_EQ(loaded->GetItem(1)->AsFile()->GetFilename(), QStringLiteral("/storages/1/files/moved.mp3"));
    EXPECT_EQ(loaded->GetItem(2)->GetTitle(), QStringLiteral("Own break"));
    EXPECT_TRUE(loaded->GetItem(2)->GetDatabaseID().isEmpty());

    // A row that does not read becomes a dummy titled with the error.
    fLibrary.Database().Execute(QStringLiteral("UPDATE playlist SET xmldata='<broken' WHERE pos=2"));
    const TRef<IPlaylist> broken = Get(cSlotPath);
    // One unreadable row must neither fail the whole hour nor drop out, which would shift the
    // entries behind it.
    ASSERT_EQ(broken->GetCount(), 3);
    EXPECT_TRUE(Supports<IDummyPlaylistItem>(broken->GetItem(2)));
    EXPECT_FALSE(broken->GetItem(2)->GetTitle().isEmpty());
}

// Rows go to the server in statements of several entries: a long hour
// crosses their borders with every entry in its place and with its values.
TEST_P(SQLDBBackendPlaylistsTest, ALongHourKeepsEveryEntryAcrossStatements)
{
    const qint32 song = fLibrary.AddFile(QStringLiteral("Artist"), QStringLiteral("Song"));
    const TRef<IPlaylistItem> library = fLibrary.Load({song}).value(song).Item;
    constexpr int cEntries = 121;
    const TRef<IPlaylist> playlist = NewPlaylist();
    for (int i = 0; i < cEntries; ++i) {
        TRef<IPlaylistItem> item;
        // Even entries refer to the library, odd ones carry their own title, and every third has a
        // fix time. The two patterns together repeat only after six entries, so a value that
        // slipped into a neighbouring row would be noticed.
        if (i % 2 == 0) {
            item = QueryForced<IPlaylistItem>(library->Clone().Get());
        } else {
            item = fLibrary.NewItem("Break");
            item->SetTitle(QStringLiteral("Break %1").arg(i));
        }
        if (i % 3 == 0) {
            item->SetTiming(timSoft);
            // Spreads the fix times over the hour: i = 3 gives 14.015 hours, which is 14:00:54,
            // and i = 120 gives 14.6 hours, which is 14:36.
            item->SetFixTime(TDateTime((14 + i / 200.0) / 24));
        }
        const int index = playlist->Add(item.Get());
        // Every entry gets a distinct ID, so a swap shows even between two entries that are alike
        // in all else.
        playlist->GetMetadata(index)->SetUniqueID(QStringLiteral("u%1").arg(i));
    }
    Put(cSlotPath, playlist.Get(), QString());

    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM playlist")), QString::number(cEntries));
    const TRef<IPlaylist> loaded = Get(cSlotPath);
    ASSERT_EQ(loaded->GetCount(), cEntries);
    for (int i = 0; i < cEntries; ++i) {
        // Adds the index to the failure messages of this pass.
        SCOPED_TRACE(i);
        const TRef<IPlaylistItem> item = loaded->GetItem(i);
        EXPECT_EQ(item->GetTitle(), i % 2 == 0 ? QStringLiteral("Song") : QStringLiteral("Break %1").arg(i));
        EXPECT_EQ(item->GetDatabaseID(), i % 2 == 0 ? QString::number(song) : QString());
        EXPECT_EQ(loaded->GetMetadata(i)->GetUniqueID(), QStringLiteral("u%1").arg(i));
        // Entries that were given no timing must read back as timNormal and not inherit the timing
        // of a row next to them.
        EXPECT_EQ(item->GetTiming(), i % 3 == 0 ? timSoft : timNormal);
        if (i % 3 == 0)
            EXPECT_EQ(TimeToISO(item->GetFixTime()), TimeToISO(TDateTime((14 + i / 200.0) / 24)));
    }
}

TEST_P(SQLDBBackendPlaylistsTest, StoredXMLExpandsNoEntities)
{
    QTemporaryDir folder;
    QFile secret(folder.filePath(QStringLiteral("secret.txt")));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("TOPSECRET");
    // Closing writes the text to disk. Without it the file might still be empty and the check
    // below would prove nothing.
    secret.close();
    Put(cSlotPath, OneBreak(QStringLiteral("x")).Get(), QString());
    // The XML the back end wrote itself serves as the base, so only the entities differ from a
    // normal row.
    const QString xml = Column(QStringLiteral("SELECT xmldata FROM playlist WHERE pos=0"));
    // Finds the root element. If the text begins with an XML declaration, the search starts behind
    // its "<"; otherwise the root is at 0. The declaration has to go, as it may only stand at the
    // very start and the DOCTYPE is put there instead.
    const qsizetype tag = xml.indexOf(u'<', xml.startsWith(QLatin1String("<?")) ? 1 : 0);
    ASSERT_GE(tag, 0);
    // Two kinds of entity: "ext" names the file outside the document, and "b" nests "a" ten times,
    // so expanding it would give 100 letters.
    const QString doctype = QStringLiteral("<!DOCTYPE x [<!ENTITY ext SYSTEM \"file://%1\"><!ENTITY a \"aaaaaaaaaa\">"
                                           "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>")
                                .arg(secret.fileName());
    QString hostile = xml.mid(tag);
    hostile.replace(QStringLiteral("<Title>x</Title>"), QStringLiteral("<Title>&ext;&b;</Title>"));
    hostile = doctype + hostile;
    // The text goes in as a parameter, so the quotes inside the DOCTYPE need no escaping in the
    // SQL.
    const TRef<ISQLPreparedStatement> update =
        fLibrary.Database().Raw().PrepareStatement(QStringLiteral("UPDATE playlist SET xmldata=:xml WHERE pos=0"));
    update->SetMemoByName(QStringLiteral("xml"), hostile);
    update->ExecuteUpdatePrepared();

    const TRef<IPlaylist> loaded = Get(cSlotPath);
    // The entry must still be there. Whether it loads as a break or as a dummy is left open; in
    // both cases the title must hold no expanded text.
    ASSERT_EQ(loaded->GetCount(), 1);
    EXPECT_FALSE(loaded->GetItem(0)->GetTitle().contains(QLatin1String("TOPSECRET")));
    EXPECT_FALSE(loaded->GetItem(0)->GetTitle().contains(QLatin1String("aaaaaaaaaa")));
}

TEST_P(SQLDBBackendPlaylistsTest, SummariesDeleteAndAttributes)
{
    const TRef<IPlaylist> playlist = OneBreak(QStringLiteral("x"));
    // One hour before the day, one within it that has two sub-playlists, and one exactly at the
    // midnight that ends it.
    Put(QStringLiteral("/playlists/2024/04/30/23"), playlist.Get(), QString());
    Put(QStringLiteral("/playlists/2024/05/01/10"), playlist.Get(), QString());
    Put(QStringLiteral("/playlists/2024/05/01/10/2"), playlist.Get(), QString());
    Put(QStringLiteral("/playlists/2024/05/02/00"), playlist.Get(), QString());
    const TRef<IPersistentObject> attributes = CreatePersistentObject();
    // The two names differ in case on purpose, which makes the order in which they are read back
    // worth checking.
    attributes->SetString(QStringLiteral("Show"), QStringLiteral("Morning"));
    attributes->SetString(QStringLiteral("host"), QStringLiteral("Ann"));
    // An hour with attributes and no entries.
    fLibrary.Request(QStringLiteral("PUT"), QStringLiteral("/playlists/2024/05/01/12/0/attributes"), {}, attributes);
    fLibrary.Request(QStringLiteral("PUT"), QStringLiteral("/playlists/2024/05/01/10/0/attributes"), {}, attributes);

    // The start of the range is included and the end is not, so 00:00 on 2 May stays out. The end
    // is written with milliseconds to show that both forms are read.
    const QStringList day{QStringLiteral("from=2024-05-01T00:00:00"), QStringLiteral("to=2024-05-02T00:00:00.000")};
    const TRef<IPersistentArray> summary = fLibrary.Request(QStringLiteral("GET"), QStringLiteral("/playlists"), day)->AsArray();
    ASSERT_EQ(summary->GetCount(), 2);
    const TRef<IPersistentObject> ten = summary->GetItem(0)->AsObject();
    EXPECT_EQ(ten->FindString(QStringLiteral("Time"), {}), QStringLiteral("2024-05-01T10:00:00"));
    // The hour also has an entry in sub-playlist 2, which this count leaves out.
    EXPECT_EQ(ten->FindInteger(QStringLiteral("ItemCount"), -1), 1);
    EXPECT_EQ(ten->FindObjectOrEmpty(QStringLiteral("Attributes"))->FindString(QStringLiteral("Show"), {}),
              QStringLiteral("Morning"));
    const TRef<IPersistentObject> twelve = summary->GetItem(1)->AsObject();
    EXPECT_EQ(twelve->FindString(QStringLiteral("Time"), {}), QStringLiteral("2024-05-01T12:00:00"));
    // Attributes alone are enough to list an hour, with no items in it.
    EXPECT_EQ(twelve->FindInteger(QStringLiteral("ItemCount"), -1), 0);
    EXPECT_EQ(twelve->FindObjectOrEmpty(QStringLiteral("Attributes"))->FindString(QStringLiteral("host"), {}),
              QStringLiteral("Ann"));
    // Written under sub-playlist 0 and read under 2: the attributes belong to the hour, not to one
    // sub-playlist.
    const TRef<IPersistentObject> read =
        fLibrary.Request(QStringLiteral("GET"), QStringLiteral("/playlists/2024/05/01/10/2/attributes"))->AsObject();
    // Ordered by name as the engine compares names (PostgreSQL's collation
    // may count case); SQLite ignores case.
    QStringList names = read->GetNamesArray();
    // For PostgreSQL the names are sorted here, so only their presence is checked there. On the
    // other engines the order itself counts: by letter codes "Show" would come before "host".
    if (GetParam().Engine == sePostgreSQL)
        names.sort(Qt::CaseInsensitive);
    EXPECT_EQ(names, (QStringList{QStringLiteral("host"), QStringLiteral("Show")}));

    // The range alone deletes nothing; without the "delete" parameter the request is invalid.
    EXPECT_THROW(fLibrary.Request(QStringLiteral("POST"), QStringLiteral("/playlists"), day), EInvalidRequest);
    // Sub-playlist 2: its rows go, the hour's attributes stay.
    QStringList remove = day;
    remove << QStringLiteral("delete") << QStringLiteral("subplaylist=2");
    fLibrary.Request(QStringLiteral("POST"), QStringLiteral("/playlists"), remove);
    EXPECT_EQ(fLibrary.Count(QStringLiteral("SELECT COUNT(*) FROM playlist WHERE subplaylist=2")), 0);
    EXPECT_EQ(fLibrary.Count(QStringLiteral("SELECT COUNT(*) FROM playlist_info WHERE subplaylist=2")), 0);
    // Two hours with two attributes each, all still there.
    EXPECT_EQ(fLibrary.Count(QStringLiteral("SELECT COUNT(*) FROM playlist_attributes")), 4);
    // Sub-playlist 0 takes the attributes of the range with it, and only those.
    remove = day;
    remove << QStringLiteral("delete") << QStringLiteral("subplaylist=0");
    fLibrary.Request(QStringLiteral("POST"), QStringLiteral("/playlists"), remove);
    EXPECT_EQ(fLibrary.Count(QStringLiteral("SELECT COUNT(*) FROM playlist_attributes")), 0);
    // The two entries outside the range remain, 23:00 on 30 April and 00:00 on 2 May, and so do
    // their version records below.
    EXPECT_EQ(fLibrary.Count(QStringLiteral("SELECT COUNT(*) FROM playlist")), 2);
    EXPECT_EQ(fLibrary.Count(QStringLiteral("SELECT COUNT(*) FROM playlist_info")), 2);
}

TEST_P(SQLDBBackendPlaylistsTest, PartialUpdate)
{
    const TRef<IPlaylist> playlist = NewPlaylist();
    for (const char* id : {"u1", "u2"}) {
        const int index = playlist->Add(fLibrary.NewItem("Break").Get());
        // A partial update addresses entries by these IDs, not by position.
        playlist->GetMetadata(index)->SetUniqueID(QString::fromLatin1(id));
    }
    Put(cSlotPath, playlist.Get(), QString());
    // Gives both entries play times, so that the updates below have something to clear. The slot's
    // own time serves as a handy value.
    fLibrary.Database().Execute(QStringLiteral("UPDATE playlist SET starttime=slot, startposition=1, stoptime=slot"));

    // Adds the version to the given JSON and returns the one answered. Like a full save, a partial
    // update has to name the stored version.
    const auto post = [&](const QString& iJSON, const QString& iVersion, const QString& iPath = cSlotPath) {
        const TRef<IPersistentObject> upload = JSONToPersistentStorage(iJSON)->AsObject();
        upload->CreateObject(QStringLiteral("VersionInfo"))->SetString(QStringLiteral("Version"), iVersion);
        return fLibrary.Request(QStringLiteral("POST"), iPath, {}, upload)->AsObject()->FindString(
            QStringLiteral("Version"), {});
    };
    EXPECT_EQ(post(QStringLiteral(R"({"UpdateMetadata": [{"ID": "u1", "State": "Played", "StartTime": ""}]})"),
                   QStringLiteral("1")),
              QStringLiteral("2"));
    EXPECT_EQ(Column(QStringLiteral("SELECT state FROM playlist WHERE uniqueid='u1'")), QStringLiteral("Played"));
    EXPECT_EQ(Column(QStringLiteral("SELECT starttime FROM playlist WHERE uniqueid='u1'")), QStringLiteral("<null>"));
    // The update did not mention a stop time. It is cleared along with the start time, since the
    // empty StartTime was sent for this entry.
    EXPECT_EQ(Column(QStringLiteral("SELECT stoptime FROM playlist WHERE uniqueid='u1'")), QStringLiteral("<null>"));
    // The entry that was not named keeps its values.
    EXPECT_NE(Column(QStringLiteral("SELECT starttime FROM playlist WHERE uniqueid='u2'")), QStringLiteral("<null>"));
    // One request may change one entry and delete another; together they count as a single new
    // version.
    EXPECT_EQ(post(QStringLiteral(R"({"UpdateMetadata": [{"ID": "u2", "State": "Playing",
        "StartTime": "2024-05-01T14:03:00", "StartPosition": 2.5, "StopTime": ""}], "DeleteItems": ["u1"]})"),
                   QStringLiteral("2")),
              QStringLiteral("3"));
    EXPECT_EQ(fLibrary.Count(QStringLiteral("SELECT COUNT(*) FROM playlist")), 1);
    // The new position 2.5 replaces the 1 set above, while the empty StopTime clears its column.
    EXPECT_EQ(Column(QStringLiteral("SELECT startposition FROM playlist WHERE uniqueid='u2'")).toDouble(), 2.5);
    EXPECT_EQ(Column(QStringLiteral("SELECT stoptime FROM playlist WHERE uniqueid='u2'")), QStringLiteral("<null>"));
    // Version 3 is stored by now, so 2 is refused, even though the document asks for no change.
    EXPECT_THROW(post(QStringLiteral("{}"), QStringLiteral("2")), EDBBackendException);

    // A slot without a record gets one, so the version answered holds.
    const QString other = QStringLiteral("/playlists/2024/05/01/15");
    EXPECT_EQ(post(QStringLiteral("{}"), QString(), other), QStringLiteral("1"));
    EXPECT_EQ(StoredVersion(other + QStringLiteral("/0")), QStringLiteral("1"));
    // A full save can go on from the version the partial update created.
    EXPECT_EQ(Put(other, playlist.Get(), QStringLiteral("1")), QStringLiteral("2"));
}

TEST_P(SQLDBBackendPlaylistsTest, TwoBackendsSavingOneSlot)
{
    // Two separate back ends on one database, so nothing but the database itself can settle which
    // save wins.
    const TRef<TSQLDBBackend> first = fLibrary.NewBackend({});
    const TRef<TSQLDBBackend> second = fLibrary.NewBackend({});
    for (const TRef<TSQLDBBackend>& backend : {first, second})
        backend->SetRetryWait([](int iMilliseconds) { QThread::msleep(iMilliseconds / 10 + 1); });
    Put(cSlotPath, OneBreak(QStringLiteral("start")).Get(), QString());

    // At the start of each round the stored version equals the round's number: the first save made
    // 1, and each round lets exactly one save through. After round six it is 7.
    for (int round = 1; round <= 6; ++round) {
        const QString version = QString::number(round);
        const TRef<IPlaylist> a = OneBreak(QStringLiteral("A%1").arg(round));
        const TRef<IPlaylist> b = OneBreak(QStringLiteral("B%1").arg(round));
        std::atomic<int> ready{0};
        QString results[2];
        const auto save = [&](int iIndex, TSQLDBBackend* iBackend, IPlaylist* iPlaylist) {
            ++ready;
            // Both threads wait here until the other has arrived, so the two saves start as close
            // together as possible.
            while (ready < 2)
                std::this_thread::yield();
            try {
                // Each thread writes only its own element, and the elements are read after both
                // joins, so no lock is needed.
                results[iIndex] = Put(cSlotPath, iPlaylist, version, {}, iBackend);
            } catch (const EDBBackendException& e) {
                // Anything other than a conflict is kept as its message, which then fails the
                // check and appears in its output. An exception leaving a thread would end the
                // whole program.
                results[iIndex] = e.Code() == 409 ? QStringLiteral("409") : QString::fromUtf8(e.what());
            } catch (const std::exception& e) {
                results[iIndex] = QString::fromUtf8(e.what());
            }
        };
        std::thread one(save, 0, first.Get(), a.Get());
        std::thread two(save, 1, second.Get(), b.Get());
        one.join();
        two.join();

        const QString stored = QString::number(round + 1);
        const bool firstWon = results[0] == stored;
        // Exactly one save must win and the other must get the conflict. Two winners would mean a
        // lost save, two conflicts that nobody could save.
        EXPECT_TRUE((firstWon && results[1] == QStringLiteral("409")) ||
                    (results[1] == stored && results[0] == QStringLiteral("409")))
            << "round " << round << ": " << results[0].toStdString() << " / " << results[1].toStdString();
        EXPECT_EQ(StoredVersion(cSlotPath + QStringLiteral("/0")), stored);
        const TRef<IPlaylist> now = Get(cSlotPath);
        ASSERT_EQ(now->GetCount(), 1);
        // The entries must come from the same save as the version, not be a mix of both.
        EXPECT_EQ(now->GetItem(0)->GetTitle(), (firstWon ? QStringLiteral("A%1") : QStringLiteral("B%1")).arg(round));
    }
}

TEST_P(SQLDBBackendPlaylistsTest, ASaveWaitingForItsCommitStopsTheOther)
{
    TSQLDBBackendSettings settings;
    settings.ServerType = fLibrary.ServerType();
    settings.AuthData = TDBAuthData::NewCredentials(DB_ADMIN_USER, QStringLiteral("secret"));
    // Built by hand, because NewBackend returns a plain TSQLDBBackend without the hook.
    const TRef<TPausingBackend> holder = MakeInstanceObject<TPausingBackend>(
        &fLibrary.Environment().Instance(), settings, fLibrary.Database().Open());
    holder->Open();
    const TRef<TSQLDBBackend> other = fLibrary.NewBackend({});
    other->SetRetryWait([](int iMilliseconds) { QThread::msleep(iMilliseconds / 10 + 1); });
    // Stores version 1, which both saves below then claim to replace.
    Put(cSlotPath, OneBreak(QStringLiteral("start")).Get(), QString());

    // The holder has written version 2 and waits before its commit while
    // the other back end saves over version 1 too.
    std::atomic<bool> otherStarted{false};
    QString otherResult;
    std::thread otherThread;
    bool paused = false;
    holder->BeforeCommit = [&] {
        // The hook acts on its first call only. If the holder's save is retried, a second call
        // would assign to a thread that is still joinable, and that ends the program.
        if (std::exchange(paused, true))
            return;
        // Started from inside the hook, so the other save begins when the holder has already
        // written but not yet committed.
        otherThread = std::thread([&] {
            otherStarted = true;
            try {
                otherResult = Put(cSlotPath, OneBreak(QStringLiteral("other")).Get(), QStringLiteral("1"), {},
                                  other.Get());
            } catch (const EDBBackendException& e) {
                otherResult = e.Code() == 409 ? QStringLiteral("409") : QString::fromUtf8(e.what());
            }
        });
        // The flag tells that the thread runs, not that its save has reached the database, hence
        // the sleep after it. Joining here could wait forever, as the other save may itself be
        // waiting for the holder's commit.
        while (!otherStarted)
            std::this_thread::yield();
        // Give the other save time to read and try its write.
        QThread::msleep(300);
    };
    QString holderResult;
    try {
        // Runs on the test's own thread; the hook is called within this Put, and the commit
        // follows after it returns.
        holderResult = Put(cSlotPath, OneBreak(QStringLiteral("holder")).Get(), QStringLiteral("1"), {}, holder.Get());
    } catch (const EDBBackendException& e) {
        holderResult = e.Code() == 409 ? QStringLiteral("409") : QString::fromUtf8(e.what());
    }
    // If the holder failed before its hook, no thread was started and there is nothing to join.
    // Otherwise the join has to come before otherResult is read and before the captured locals go
    // out of scope.
    if (otherThread.joinable())
        otherThread.join();

    // One of them stored version 2 (the holder, unless the engine made it
    // give way and retry), the other was told of the conflict.
    EXPECT_TRUE((holderResult == QStringLiteral("2") && otherResult == QStringLiteral("409")) ||
                (otherResult == QStringLiteral("2") && holderResult == QStringLiteral("409")))
        << holderResult.toStdString() << " / " << otherResult.toStdString();
    // Still 2 and not 3: only one of the two saves was counted.
    EXPECT_EQ(StoredVersion(cSlotPath + QStringLiteral("/0")), QStringLiteral("2"));
    // The entry must be the winner's, so a save that was undone or refused has left no rows of its
    // own.
    EXPECT_EQ(Get(cSlotPath)->GetItem(0)->GetTitle(),
              holderResult == QStringLiteral("2") ? QStringLiteral("holder") : QStringLiteral("other"));
}

INSTANTIATE_TEST_SUITE_P(Engines, SQLDBBackendPlaylistsTest,
                         ::testing::Values(cTestSQLite, cTestPostgreSQL, cTestMariaDB), TTestEngineName());

} // namespace

KV_DEFINE_CLASS(TPausingBackend, [](TClassInfoBuilder<TPausingBackend>&) {})
