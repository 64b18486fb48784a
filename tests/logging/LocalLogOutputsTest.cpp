#include "logging/Database/DatabaseLogInterface.h"
#include "logging/Database/DatabaseLogWriter.h"
#include "logging/FileLogInterface.h"
#include "logging/XMLLogInterface.h"

#include "Classes/Config/ConfigStringList.h"
#include "Classes/Instance/ItemRoutines.h"
#include "DB/SQL/SQLConnection.h"
#include "Foundation/FileTools.h"
#include "Foundation/SXMLDocument.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Support/DatabaseServers.h"
#include "logging/LoggingTestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class LocalLogOutputsTest : public TLoggingTestBase, public testing::Test
{
protected:
    template <class T>
    TRef<TExposed<T>> NewOutput(const QStringList& iConfig)
    {
        const TRef<TExposed<T>> output = MakeInstanceObject<TExposed<T>>(&fInstance);
        output->SetConfig(MakeRef<TConfigStringList>(iConfig).Get());
        return output;
    }

    TInternalLoggingEvent Event(IPlaylistItem* iItem, TLoggingScopeOption iScope = lsoOnStart)
    {
        const TLoggingEventAndStats record = EventFor(iItem, iScope);
        return {record.Event, GetUpcomingItems(&fInstance, iItem, TPlaylistItemTypes::FromMask(0xFFFFFFFFu))};
    }

    QString Path(const QString& iName) const { return fFolder.filePath(iName); }
    QByteArray Read(const QString& iName) const { return ReadFileBytes(Path(iName)); }

    QTemporaryDir fFolder;
};

// ---- file ----

TEST_F(LocalLogOutputsTest, TheFileOutputAppendsOrOverwritesOneLinePerEvent)
{
    const auto appending =
        NewOutput<TFileLogInterface>({"Filename=" + Path("log/sub/plays.txt"), "Format=%a - %b", "UTF8Encoding=on"});
    const TRef<TFakePlaylistItem> item = NewItem(QStringLiteral("Caf\u00e9"), QStringLiteral("Artist"));
    appending->DoLog(Event(item.Get()));
    appending->DoLog(Event(item.Get(), lsoOnStop));
    EXPECT_EQ(Read("log/sub/plays.txt"), QStringLiteral("Artist - Caf\u00e9\r\nArtist - Caf\u00e9\r\n").toUtf8());
    EXPECT_EQ(appending->GetCaption(), QStringLiteral("Log file (%1)").arg(Path("log/sub/plays.txt")));

    const auto overwriting =
        NewOutput<TFileLogInterface>({"Filename=" + Path("now.txt"), "Format=%b", "Overwrite=on"});
    overwriting->DoLog(Event(NewItem(QStringLiteral("First")).Get()));
    overwriting->DoLog(Event(item.Get()));
    // ANSI without UTF8Encoding.
    EXPECT_EQ(Read("now.txt"), QByteArray("Caf\xe9\r\n"));
}

TEST_F(LocalLogOutputsTest, TheFileNameTemplateFollowsTheEventDate)
{
    const auto output = NewOutput<TFileLogInterface>({"Filename=" + Path("%Y-%M-%D.log"), "Format=%b"});
    TInternalLoggingEvent event = Event(NewItem(QStringLiteral("Song")).Get());
    event.Event.CurrentTimestamp = TDateTime::FromQDateTime(QDateTime(QDate(2024, 3, 7), QTime(23, 59)));
    output->DoLog(event);
    event.Event.CurrentTimestamp = TDateTime::FromQDateTime(QDateTime(QDate(2024, 3, 8), QTime(0, 1)));
    output->DoLog(event);
    EXPECT_EQ(Read("2024-03-07.log"), QByteArray("Song\r\n"));
    EXPECT_EQ(Read("2024-03-08.log"), QByteArray("Song\r\n"));
}

TEST_F(LocalLogOutputsTest, OlderStartAndStopFormatsAreConverted)
{
    const auto stopOnly = NewOutput<TFileLogInterface>({"StopFormat=%b stopped", "Scope=OnStart,CurrentTitle"});
    EXPECT_EQ(stopOnly->GetScope(), TLoggingScopeOptions{lsoOnStop});
    EXPECT_EQ(stopOnly->GetConfig()->ReadString(QStringLiteral("Format"), {}), QStringLiteral("%b stopped"));

    const auto withStart = NewOutput<TFileLogInterface>({"StartFormat=%b", "StopFormat=x", "Scope=OnStart,CurrentTitle"});
    EXPECT_EQ(withStart->GetScope(), (TLoggingScopeOptions{lsoOnStart, lsoCurrentTitle}));
    EXPECT_EQ(withStart->GetConfig()->ReadString(QStringLiteral("Format"), {}), QStringLiteral("%b"));
}

TEST_F(LocalLogOutputsTest, AFileThatCannotBeWrittenRaises)
{
    WriteFileBytes(Path("blocker"), "x");
    const auto output = NewOutput<TFileLogInterface>({"Filename=" + Path("blocker/plays.txt"), "Format=%b"});
    EXPECT_THROW(output->DoLog(Event(NewItem(QStringLiteral("Song")).Get())), Exception);
    const auto unnamed = NewOutput<TFileLogInterface>({"Format=%b"});
    EXPECT_THROW(unnamed->DoLog(Event(NewItem(QStringLiteral("Song")).Get())), Exception);
}

// ---- XML ----

TEST_F(LocalLogOutputsTest, TheXMLOutputFillsAttributesAndTextsAndPassesXmllint)
{
    const QString xmlTemplate = QStringLiteral(
        "<nowplaying station=\"%X\"><track id=\"%g\"><artist>%a</artist><title lang=\"x\">%b</title>"
        "<next><title>%+b</title></next></track><empty/></nowplaying>");
    const auto output =
        NewOutput<TXMLLogInterface>({"Filename=" + Path("now.xml"), "XMLTemplate=" + xmlTemplate});
    EXPECT_EQ(output->GetCaption(), QStringLiteral("XML file (%1)").arg(Path("now.xml")));
    output->DoLog(Event(NewItem(QStringLiteral("Rock & <Roll>"), QStringLiteral("\u00c0 \"Band\"")).Get()));

    const TRef<ISXMLDocument> saved = CreateXMLDocFromFile(Path("now.xml"));
    const TRef<ISXMLNode> root = saved->GetDocumentElement();
    EXPECT_EQ(root->GetAttribute(QStringLiteral("station")), QStringLiteral("Test"));
    EXPECT_EQ(root->SelectNode(QStringLiteral("track"))->GetAttribute(QStringLiteral("id")), QStringLiteral("{ticket}"));
    EXPECT_EQ(root->SelectNode(QStringLiteral("track/artist"))->GetNodeText(), QStringLiteral("\u00c0 \"Band\""));
    const TRef<ISXMLNode> title = root->SelectNode(QStringLiteral("track/title"));
    EXPECT_EQ(title->GetNodeText(), QStringLiteral("Rock & <Roll>"));
    EXPECT_EQ(title->GetAttribute(QStringLiteral("lang")), QStringLiteral("x"));
    EXPECT_EQ(root->SelectNode(QStringLiteral("track/next/title"))->GetNodeText(), QString());
    EXPECT_TRUE(Read("now.xml").startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));

    QProcess xmllint;
    xmllint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), Path("now.xml")});
    ASSERT_TRUE(xmllint.waitForFinished(10000)) << "xmllint (package libxml2-utils) does not run";
    EXPECT_EQ(xmllint.exitCode(), 0) << xmllint.readAllStandardError().constData();
}

TEST_F(LocalLogOutputsTest, AMalformedXMLTemplateWritesNoFile)
{
    const auto output = NewOutput<TXMLLogInterface>({"Filename=" + Path("now.xml"), "XMLTemplate=<a><b></a>"});
    try {
        output->DoLog(Event(NewItem(QStringLiteral("Song")).Get()));
        FAIL() << "no error";
    } catch (const Exception& error) {
        EXPECT_TRUE(error.Message().startsWith(QStringLiteral("Error parsing XML template: "))) << error.what();
    }
    EXPECT_FALSE(QFile::exists(Path("now.xml")));
}

TEST_F(LocalLogOutputsTest, AnXMLTemplateWithEntitiesExpandsNone)
{
    const QString xmlTemplate = QStringLiteral("<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><a>&e;</a>");
    const auto output = NewOutput<TXMLLogInterface>({"Filename=" + Path("now.xml"), "XMLTemplate=" + xmlTemplate});
    try {
        output->DoLog(Event(NewItem(QStringLiteral("Song")).Get()));
    } catch (const Exception&) {
        // Refusing the template is as good as leaving the entity alone.
    }
    if (QFile::exists(Path("now.xml"))) {
        EXPECT_FALSE(Read("now.xml").contains("root:"));
    }
}

// ---- database ----

class DatabaseLogOutputTest : public LocalLogOutputsTest
{
protected:
    void CreateTable(const QString& iConnectionString)
    {
        const TRef<ISQLConnection> connection = CreateSQLConnection(iConnectionString);
        connection->PrepareStatement(QStringLiteral("DROP TABLE IF EXISTS plays"))->ExecuteUpdatePrepared();
        connection->PrepareStatement(QStringLiteral("CREATE TABLE plays (artist VARCHAR(200), title VARCHAR(200))"))
            ->ExecuteUpdatePrepared();
    }

    QList<QStringList> Rows(const QString& iConnectionString)
    {
        QList<QStringList> rows;
        const TRef<ISQLResultSet> result = CreateSQLConnection(iConnectionString)
                                               ->PrepareStatement(QStringLiteral("SELECT artist, title FROM plays"))
                                               ->ExecuteQueryPrepared();
        while (result->Next())
            rows.append({result->GetString(1), result->GetString(2)});
        return rows;
    }

    // The statement with artist and title; a title with a quote and a semicolon arrives unchanged.
    void CheckInsert(const QString& iConnectionString)
    {
        CreateTable(iConnectionString);
        const auto output = NewOutput<TDatabaseLogInterface>(
            {"URL=" + iConnectionString, "Statement=INSERT INTO plays (artist, title) VALUES (%a, %b)"});
        const QString title = QStringLiteral("It's; DROP TABLE plays; -- \u00c0");
        output->DoLog(Event(NewItem(title, QStringLiteral("O'Brien")).Get()));
        EXPECT_TRUE(WaitFor([&] { return output->WaitingCount() == 0; }, 30000));
        EXPECT_EQ(Rows(iConnectionString), (QList<QStringList>{{QStringLiteral("O'Brien"), title}}));
    }

    bool Logged(TLogCategory iCategory, const QString& iText) const
    {
        for (const TFakeLogEntry& entry : fInstance.SystemLog().Entries())
            if (entry.Category == iCategory && entry.Message.contains(iText))
                return true;
        return false;
    }

    static constexpr const char* cInsert = "Statement=INSERT INTO plays (artist, title) VALUES (%a, %b)";

    QString SQLite() const { return QStringLiteral("DriverID=SQLite;Database=") + Path("log.db"); }
};

TEST_F(DatabaseLogOutputTest, PlaceholdersBecomeNumberedMarkers)
{
    const auto output = NewOutput<TDatabaseLogInterface>({});
    const TInternalLoggingEvent event = Event(NewItem(QStringLiteral("Title"), QStringLiteral("Artist")).Get());
    const TBoundLogStatement bound =
        output->BindStatement(QStringLiteral("INSERT INTO t VALUES (%a, %b, '%%', %^b, %+a, '50 % off')"), event);
    EXPECT_EQ(bound.SQL.toStdString(), "INSERT INTO t VALUES (:p1, :p2, ':p3', :p4, :p5, '50 % off')");
    EXPECT_EQ(bound.Values, (QList<QString>{"Artist", "Title", "%", "TITLE", ""}));
}

TEST_F(DatabaseLogOutputTest, PlusSignsBindTheUpcomingItems)
{
    const auto output = NewOutput<TDatabaseLogInterface>({});
    const TRef<TFakePlaylistItem> now = NewItem(QStringLiteral("Now"), QStringLiteral("First"));
    const TRef<TFakePlaylistItem> next = NewItem(QStringLiteral("Next"), QStringLiteral("Second"));
    TInternalLoggingEvent event = Event(now.Get());
    const int added = event.Items->Add(next.Get());
    event.Items->GetMetadata(added)->SetStartTime(sttCalculated, TDateTime(45001.0));
    const TBoundLogStatement bound =
        output->BindStatement(QStringLiteral("%a %+a %++a %+S{yyyy-mm-dd}"), event);
    EXPECT_EQ(bound.Values, (QList<QString>{"First", "Second", "", "2023-03-16"}));

    // The not-playing event: no item, the event's timestamp as start time.
    TInternalLoggingEvent notPlaying;
    notPlaying.Event.Scope = lsoNotPlaying;
    notPlaying.Event.CurrentTimestamp = TDateTime(45001.0);
    notPlaying.Items = fFactory.CreatePlaylist();
    EXPECT_EQ(output->BindStatement(QStringLiteral("%a|%S{yyyy-mm-dd}"), notPlaying).Values,
              (QList<QString>{"", "2023-03-16"}));
}

TEST_F(DatabaseLogOutputTest, OlderStopStatementsAreConverted)
{
    const auto output = NewOutput<TDatabaseLogInterface>({"StopStatement=UPDATE x SET y = %b"});
    EXPECT_EQ(output->GetStatement(), QStringLiteral("UPDATE x SET y = %b"));
    EXPECT_EQ(output->GetScope(), TLoggingScopeOptions{lsoOnStop});
    EXPECT_EQ(output->GetCaption(), QStringLiteral("SQL Database"));
}

TEST_F(DatabaseLogOutputTest, TheStatementRunsOnSQLite)
{
    CheckInsert(SQLite());
}

TEST_F(DatabaseLogOutputTest, FailuresAreLoggedAndPasswordsAreMasked)
{
    const auto output = NewOutput<TDatabaseLogInterface>({"URL=" + SQLite(), "Statement=INSERT INTO missing VALUES (%b)"});
    output->DoLog(Event(NewItem(QStringLiteral("Song")).Get()));
    // A statement the database refuses is its own fault: logged and dropped, the next one goes on.
    EXPECT_TRUE(WaitFor([&] { return output->WaitingCount() == 0 && Logged(lcError, QStringLiteral("SQL Database: ")); }, 30000));
    const auto unconnected = NewOutput<TDatabaseLogInterface>({"Statement=SELECT 1"});
    EXPECT_THROW(unconnected->DoLog(Event(NewItem(QStringLiteral("Song")).Get())), Exception);
    EXPECT_EQ(MaskConnectionStringPassword(QStringLiteral("DriverID=PG;User_Name=u;Password=secret;Port=1")),
              QStringLiteral("DriverID=PG;User_Name=u;Password=***;Port=1"));
}

TEST_F(DatabaseLogOutputTest, TheStatementRunsOnPostgreSQL)
{
    TTestPostgreSQLServer server;
    if (server.MissingBinaries())
        GTEST_SKIP() << server.Error().toStdString();
    ASSERT_TRUE(server.Available()) << server.Error().toStdString();
    CheckInsert(server.ConnectionString());

    // The output keeps its connection; one the server closed is replaced without losing the event.
    const auto output = NewOutput<TDatabaseLogInterface>(
        {"URL=" + server.ConnectionString(), "Statement=INSERT INTO plays (artist, title) VALUES (%a, %b)"});
    output->DoLog(Event(NewItem(QStringLiteral("One"), QStringLiteral("A")).Get()));
    const TRef<ISQLPreparedStatement> terminate = CreateSQLConnection(server.ConnectionString())
        ->PrepareStatement(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                          "WHERE pid <> pg_backend_pid() AND datname = :name"));
    terminate->SetStringByName(QStringLiteral("name"), QStringLiteral("postgres"));
    terminate->ExecuteQueryPrepared();
    output->DoLog(Event(NewItem(QStringLiteral("Two"), QStringLiteral("B")).Get()));
    EXPECT_TRUE(WaitFor([&] { return output->WaitingCount() == 0; }, 30000));
    EXPECT_EQ(Rows(server.ConnectionString()).size(), 3);
}

TEST_F(DatabaseLogOutputTest, EventsWhileTheServerIsAwayAreWrittenInOrderOnceItIsBack)
{
    TTestPostgreSQLServer server;
    if (server.MissingBinaries())
        GTEST_SKIP() << server.Error().toStdString();
    ASSERT_TRUE(server.Available()) << server.Error().toStdString();
    CreateTable(server.ConnectionString());
    const auto output = NewOutput<TDatabaseLogInterface>({"URL=" + server.ConnectionString(), cInsert});
    output->DoLog(Event(NewItem(QStringLiteral("Before"), QStringLiteral("A")).Get()));
    ASSERT_TRUE(WaitFor([&] { return output->WaitingCount() == 0; }));

    // The server goes: the events that start meanwhile wait, and the
    // logging thread is never held up by the server.
    server.Stop();
    const QStringList titles{QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")};
    for (const QString& title : titles)
        output->DoLog(Event(NewItem(title, QStringLiteral("B")).Get()));
    EXPECT_TRUE(WaitFor([&] { return Logged(lcError, QStringLiteral("the database cannot be reached")); }, 30000));
    EXPECT_EQ(output->WaitingCount(), 3);

    ASSERT_TRUE(server.StartServer()) << server.Error().toStdString();
    EXPECT_TRUE(WaitFor([&] { return output->WaitingCount() == 0; }, 60000));
    const QList<QStringList> rows = Rows(server.ConnectionString());
    ASSERT_EQ(rows.size(), 4);
    for (int index = 0; index < titles.size(); ++index)
        EXPECT_EQ(rows[index + 1].value(1), titles[index]);
    EXPECT_TRUE(Logged(lcInfo, QStringLiteral("the database is back; 2 waiting events follow, 0 were dropped")));
}

TEST_F(DatabaseLogOutputTest, AFullQueueDropsTheOldestAndSaysSo)
{
    // Nothing listens on the port: every connection is refused at once.
    const QString url = QStringLiteral("DriverID=PG;Server=127.0.0.1;Port=%1;Database=postgres;User_Name=kestrova")
                            .arg(DatabaseServersDetail::FreeLoopbackPort());
    const auto output = NewOutput<TDatabaseLogInterface>({"URL=" + url, cInsert});
    const TRef<TFakePlaylistItem> item = NewItem(QStringLiteral("Song"));
    for (int n = 0; n < TDatabaseLogWriter::cMaxWaiting + 5; ++n)
        output->DoLog(Event(item.Get()));
    EXPECT_EQ(output->WaitingCount(), TDatabaseLogWriter::cMaxWaiting);
    int overflowLines = 0;
    for (const TFakeLogEntry& entry : fInstance.SystemLog().Entries())
        overflowLines += entry.Message.contains(QStringLiteral("the oldest are dropped")) ? 1 : 0;
    EXPECT_EQ(overflowLines, 1);
    // Stopping the output says what was not written.
    output->SetActive(false);
    output->SetEnabled(false);
}

TEST_F(DatabaseLogOutputTest, TheStatementRunsOnMariaDB)
{
    TTestMariaDBServer server;
    if (server.MissingBinaries())
        GTEST_SKIP() << server.Error().toStdString();
    ASSERT_TRUE(server.Available()) << server.Error().toStdString();
    CheckInsert(server.ConnectionString());
}

} // namespace
