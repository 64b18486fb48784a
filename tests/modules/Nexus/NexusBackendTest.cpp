/*
 * Checks which requests a TNexusBackend sends to a mock server and how it reacts to the replies. A
 * test gives the server a scenario, builds a backend on connection settings, runs requests and
 * then reads back what the server recorded: commands, tokens, station and field IDs. Settings and
 * scenario are in place before the first request, and the recorded list is waited for by its
 * expected length. The last two tests need no server and call the song lookup and the duration
 * formatter directly.
 */
#include "modules/Nexus/NexusBackend.h"

#include "Classes/Config/ConfigStringList.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "modules/Nexus/NexusTestSupport.h"

#include <gtest/gtest.h>

namespace {

class NexusBackendTest : public testing::Test
{
protected:
    void SetUp() override { REQUIRE_MOCK_NEXUS(fServer); }

    // A connection that logs in as nx/secret.
    TRef<TNexusBackendSettings> LoginConnection()
    {
        const TRef<TNexusBackendSettings> settings = fEnvironment.Connection(fServer.URL());
        settings->SetNexusUser(QStringLiteral("nx"));
        settings->SetNexusPassword(QStringLiteral("secret"));
        return settings;
    }

    // The scenario accepts the credentials that LoginConnection sends, and successive logins hand
    // out t1, t2 and t3. rejectTokens is the number of requests whose token is refused: with 1 a
    // single new login is enough, with 2 the renewed token fails as well.
    QJsonObject LoginScenario(int iRejections = 0)
    {
        return {{QStringLiteral("user"), QStringLiteral("nx")},
                {QStringLiteral("password"), QStringLiteral("secret")},
                {QStringLiteral("tokens"), QJsonArray{QStringLiteral("t1"), QStringLiteral("t2"), QStringLiteral("t3")}},
                {QStringLiteral("rejectTokens"), iRejections}};
    }

    // PrepareRequest builds the message for a station and PerformRequest sends it. With a Nexus
    // user and no token yet, the login happens within these two calls, so a first Ping leaves two
    // requests on the server.
    static void Ping(TNexusBackend& iBackend)
    {
        iBackend.PerformRequest(iBackend.PrepareRequest(QStringLiteral("ping"), nstDefault), true);
    }

    // Members are destroyed in reverse order, so the server goes before the environment.
    TNexusTestEnvironment fEnvironment;
    TMockNexusServer fServer;
};

// Two pings cost three requests, as the backend keeps the token of its first login. The second
// ping carries t1 again; another login would have given t2.
TEST_F(NexusBackendTest, LogsInOnceAndReusesTheToken)
{
    fServer.SetScenario(LoginScenario());
    TNexusBackend backend(&fEnvironment.Instance(), LoginConnection().Get());
    Ping(backend);
    Ping(backend);

    const QList<TNexusServerRequest> requests = fServer.WaitForRequests(3);
    EXPECT_EQ(Commands(requests), (QStringList{"getAuthToken", "ping", "ping"}));
    // The login passes through the same checks as the pings, so it must be well-formed XML and
    // name the station too.
    for (const TNexusServerRequest& request : requests) {
        SCOPED_TRACE(request.Command.toStdString());
        EXPECT_TRUE(request.WellFormed) << request.Body.toStdString();
        EXPECT_EQ(request.ContentType, QStringLiteral("text/xml; charset=utf-8"));
        EXPECT_EQ(request.Station, QStringLiteral("FM1"));
    }
    EXPECT_EQ(requests[1].Token, QStringLiteral("t1"));
    EXPECT_EQ(requests[2].Token, QStringLiteral("t1"));
    EXPECT_EQ(backend.AuthToken(), QStringLiteral("t1"));
    const TRef<ISXMLNode> login = RequestDocument(requests[0])->GetDocumentElement();
    EXPECT_EQ(login->GetChildNodeText(QStringLiteral("contents/username"), QString()), QStringLiteral("nx"));
    EXPECT_EQ(login->GetChildNodeText(QStringLiteral("contents/password"), QString()), QStringLiteral("secret"));
}

// The first ping logs in and gets t1. The second is refused once, which leads to a login for t2
// and a resend of the same command, seen as requests 2, 3 and 4. The caller gets no error.
TEST_F(NexusBackendTest, RefusedTokenGivesExactlyOneNewLoginAndResend)
{
    fServer.SetScenario(LoginScenario());
    TNexusBackend backend(&fEnvironment.Instance(), LoginConnection().Get());
    Ping(backend);
    // Changes this one key and leaves the credentials and tokens in place, as the new login still
    // has to succeed and go on with t2.
    fServer.Merge({{QStringLiteral("rejectTokens"), 1}});
    Ping(backend);

    const QList<TNexusServerRequest> requests = fServer.WaitForRequests(5);
    EXPECT_EQ(Commands(requests), (QStringList{"getAuthToken", "ping", "ping", "getAuthToken", "ping"}));
    EXPECT_EQ(requests[4].Token, QStringLiteral("t2"));
    EXPECT_EQ(backend.AuthToken(), QStringLiteral("t2"));
}

// With two refusals both t1 and the renewed t2 fail, and the backend gives up after one retry
// instead of looping. The token of a login whose resend failed is not kept, so AuthToken is t1
// afterwards.
TEST_F(NexusBackendTest, ASecondRefusalIsReportedAndKeepsTheOldToken)
{
    fServer.SetScenario(LoginScenario());
    TNexusBackend backend(&fEnvironment.Instance(), LoginConnection().Get());
    Ping(backend);
    fServer.Merge({{QStringLiteral("rejectTokens"), 2}});
    try {
        Ping(backend);
        // Reached only when nothing was thrown. FAIL also leaves the test, so the checks after the
        // try block are skipped then.
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Request error: Server replied: Invalid authentication token"));
    }
    EXPECT_EQ(Commands(fServer.WaitForRequests(5)), (QStringList{"getAuthToken", "ping", "ping", "getAuthToken", "ping"}));
    EXPECT_EQ(backend.AuthToken(), QStringLiteral("t1"));
}

// Every row ends in an exception whose prefix tells the stage: a refused login has its own, while
// a bad reply to the ping starts with "Request error".
TEST_F(NexusBackendTest, FailuresCarryTheirMessages)
{
    struct TRow
    {
        const char* Name;
        QJsonObject Scenario;
        // True connects as nx/secret, which the server of the first row refuses because it expects
        // other/x. False sends the ping without any login.
        bool Login;
        QString Expected;
    };
    const QList<TRow> rows = {
        {"wrong login", {{"user", "other"}, {"password", "x"}}, true,
         QStringLiteral("Nexus authentication error: Invalid login")},
        {"server error", {{"errors", QJsonObject{{"ping", "Station unknown"}}}}, false,
         QStringLiteral("Request error: Server replied: Station unknown")},
        {"no contents", {{"noContents", QJsonArray{"ping"}}}, false, QStringLiteral("Request error: Contents not found")},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        fServer.SetScenario(row.Scenario);
        const TRef<TNexusBackendSettings> settings = row.Login ? LoginConnection() : fEnvironment.Connection(fServer.URL());
        // A new backend for each row, so no token is carried over. It stands outside the try block
        // because construction does not log in; even the wrong login only shows when the request
        // is made.
        TNexusBackend backend(&fEnvironment.Instance(), settings.Get());
        try {
            backend.PerformRequest(backend.PrepareRequest(QStringLiteral("ping"), nstDefault), false);
            // Unlike FAIL, this does not return, so the remaining rows still run.
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), row.Expected);
        }
        // No row may leave a token behind: the login of the first one fails, and the others never
        // ask for one.
        EXPECT_TRUE(backend.AuthToken().isEmpty());
    }
}

// The connection is used without setting a Nexus user. The authToken attribute must then be absent
// altogether, not merely empty.
TEST_F(NexusBackendTest, WithoutNexusUserNoTokenIsAskedOrSent)
{
    fServer.SetScenario({});
    TNexusBackend backend(&fEnvironment.Instance(), fEnvironment.Connection(fServer.URL()).Get());
    Ping(backend);
    const QList<TNexusServerRequest> requests = fServer.WaitForRequests(1);
    // An assertion that stops the test, because requests[0] below needs an entry to exist.
    ASSERT_EQ(Commands(requests), QStringList{"ping"});
    EXPECT_FALSE(RequestDocument(requests[0])->GetDocumentElement()->HasAttribute(QStringLiteral("authToken")));
    EXPECT_TRUE(requests[0].Authorization.isEmpty());
}

TEST_F(NexusBackendTest, HTTPUserIsSentAsBasicAuthentication)
{
    fServer.SetScenario({});
    const TRef<TNexusBackendSettings> settings = fEnvironment.Connection(fServer.URL());
    settings->SetUser(QStringLiteral("web user"));
    // Basic authentication splits at the first colon, so a password may contain more of them. The
    // text is encoded as it stands, without URL escaping of the space or the @.
    settings->SetPassword(QStringLiteral("p@ss:word"));
    TNexusBackend backend(&fEnvironment.Instance(), settings.Get());
    Ping(backend);
    const QList<TNexusServerRequest> requests = fServer.WaitForRequests(1);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].Authorization,
              QStringLiteral("Basic ") + QString::fromLatin1(QByteArray("web user:p@ss:word").toBase64()));
}

// Field number 0 means unmapped, and such a field is dropped rather than sent with the ID 0. Of
// the four fixed fields asked for, only artist (102) and duration (12) have numbers; the cue
// position (201) and the mapped attribute (301) follow them.
TEST_F(NexusBackendTest, UnmappedFieldsGiveNoFieldElement)
{
    fServer.SetScenario({});
    const TRef<TNexusBackendSettings> settings = fEnvironment.Connection(fServer.URL());
    TNexusStationConfig station = settings->GetStationConfig(nstDefault);
    station.FixedFields[nffComment] = 0;
    station.CuePositionFields[ptCueIn] = 201;
    station.AttributeFields = {{QStringLiteral("Mood"), 301}, {QStringLiteral("Unmapped"), 0}};
    settings->SetStationConfig(nstDefault, station);
    TNexusBackend backend(&fEnvironment.Instance(), settings.Get());

    const TNexusRequest request = backend.PrepareRequest(QStringLiteral("getFieldValues"), nstDefault);
    // Extends the request prepared above, so it has to run before PerformRequest.
    backend.AddFieldsToRequest(request, nstDefault, true,
                               TNexusFixedFields{nffArtist, nffComment, nffFilename, nffDuration});
    backend.PerformRequest(request, true);
    const QList<TNexusServerRequest> requests = fServer.WaitForRequests(1);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_TRUE(requests[0].WellFormed);
    EXPECT_EQ(RequestFieldIDs(requests[0], QStringLiteral("contents/fields/field")),
              (QStringList{"102", "12", "201", "301"}));
}

TEST_F(NexusBackendTest, UpdatesNeverCarryKeywordsCategoryRegionOrColour)
{
    fServer.SetScenario({});
    const TRef<TNexusBackendSettings> settings = fEnvironment.Connection(fServer.URL());
    TNexusStationConfig station = settings->GetStationConfig(nstDefault);
    // The region field gets a number, so its absence below cannot come from a missing mapping. The
    // file name is unmapped and is dropped for that reason.
    station.FixedFields[nffRegionalized] = 20;
    station.FixedFields[nffFilename] = 0;
    station.AttributeFields = {{QStringLiteral("Mood"), 301}};
    settings->SetStationConfig(nstDefault, station);
    TNexusBackend backend(&fEnvironment.Instance(), settings.Get());

    TSong song;
    song.SongID = QStringLiteral("77");
    // With a value in every fixed field, none can be missing below just for being empty.
    for (QString& value : song.Data.FixedFieldValues)
        value = QStringLiteral("v");
    song.Data.AttributeValues = {QStringLiteral("Mood=calm")};
    // Asks for all fixed fields, so what the expected lists lack was held back by the backend or
    // its mapping, not left out by the caller.
    const TNexusFixedFields all = TNexusFixedFields::FromMask(TNexusBackend::cAllFixedFieldsMask);
    backend.SaveSong(song, all, true, false);
    backend.ImportSong(song.Data, all, false);

    const QList<TNexusServerRequest> requests = fServer.WaitForRequests(2);
    ASSERT_EQ(Commands(requests), (QStringList{"updateSongs", "importSongs"}));
    const QString songPath = QStringLiteral("contents/songList/song/field");
    // Artist, title, duration, comment, end type, ID, non-music; the attribute last.
    EXPECT_EQ(RequestFieldIDs(requests[0], songPath), (QStringList{"102", "103", "12", "144", "111", "101", "10", "301"}));
    EXPECT_EQ(RequestDocument(requests[0])->GetDocumentElement()->SelectNode(QStringLiteral("contents/songList/song"))
                  ->GetAttribute(QStringLiteral("songId")),
              QStringLiteral("77"));
    // Importing keeps the keywords but not category, region or colour.
    EXPECT_EQ(RequestFieldIDs(requests[1], songPath), (QStringList{"102", "104", "103", "105", "12", "144", "111", "101", "10"}));
    for (const TNexusServerRequest& request : requests)
        EXPECT_TRUE(request.WellFormed);
}

// Once the master station has an ID, SaveSong writes to it instead of the default station and
// names the song by its cut ID. The song here has both IDs, so the absent songId shows that the
// station decides which one is used.
TEST_F(NexusBackendTest, UpdatesGoToTheMasterStationByCutWhenOneIsSet)
{
    fServer.SetScenario({});
    const TRef<TNexusBackendSettings> settings = fEnvironment.Connection(fServer.URL());
    TNexusStationConfig master = settings->GetStationConfig(nstMaster);
    master.ID = QStringLiteral("MASTER");
    settings->SetStationConfig(nstMaster, master);
    TNexusBackend backend(&fEnvironment.Instance(), settings.Get());
    TSong song;
    song.SongID = QStringLiteral("1");
    song.CutID = QStringLiteral("C9");
    backend.SaveSong(song, TNexusFixedFields{nffTitle}, false, false);
    const QList<TNexusServerRequest> requests = fServer.WaitForRequests(1);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].Station, QStringLiteral("MASTER"));
    const TRef<ISXMLNode> node =
        RequestDocument(requests[0])->GetDocumentElement()->SelectNode(QStringLiteral("contents/songList/song"));
    EXPECT_EQ(node->GetAttribute(QStringLiteral("cutId")), QStringLiteral("C9"));
    EXPECT_FALSE(node->HasAttribute(QStringLiteral("songId")));
}

// The server knows only song 5, so asking for 6 has to end in the specific exception and not in an
// empty song. The cut ID c5 is not set in this scenario; it comes with the server's reply.
TEST_F(NexusBackendTest, GetSongReadsTheSongOrRaisesNotFound)
{
    fServer.SetScenario({{"songs", QJsonObject{{"5", Song({{"102", "Ann"}, {"103", "Tune"}, {"12", "3:10"}})}}}});
    TNexusBackend backend(&fEnvironment.Instance(), fEnvironment.Connection(fServer.URL()).Get());
    const TSong song = backend.GetSong(QStringLiteral("5"));
    EXPECT_EQ(song.SongID, QStringLiteral("5"));
    EXPECT_EQ(song.CutID, QStringLiteral("c5"));
    EXPECT_EQ(song.Data.Fixed(nffArtist), QStringLiteral("Ann"));
    EXPECT_EQ(song.Data.Fixed(nffDuration), QStringLiteral("3:10"));
    EXPECT_THROW(backend.GetSong(QStringLiteral("6")), ENexusSongNotFound);
}

// Song IDs are compared as plain text. They may hold quotes and brackets, which would change the
// meaning of a path expression if they were put into one.
TEST(NexusSongLookup, ComparesSongIDsInsteadOfBuildingAQuery)
{
    const TRef<ISXMLDocument> document = MakeRef<TSXMLDocument>();
    document->SetXML(QStringLiteral("<contents><songList><song songId=\"a']|//song[@songId='b\"><x/></song>"
                                    "<song songId=\"b\"/><song songId=\"it's\"/></songList></contents>"));
    const TRef<ISXMLNode> contents = document->GetDocumentElement();
    // No song has exactly this ID, so the result is a null reference and not an exception.
    EXPECT_FALSE(FindNexusSong(contents.Get(), QStringLiteral("a']|//song[@songId='c")));
    const TRef<ISXMLNode> quoted = FindNexusSong(contents.Get(), QStringLiteral("it's"));
    ASSERT_TRUE(quoted);
    EXPECT_EQ(quoted->GetAttribute(QStringLiteral("songId")), QStringLiteral("it's"));
    // Placed inside song[@songId='...'], this text would also select the plain song b. The song
    // whose whole ID equals it is the one with the child x, so finding x proves that the right
    // node came back.
    const TRef<ISXMLNode> tricky = FindNexusSong(contents.Get(), QStringLiteral("a']|//song[@songId='b"));
    ASSERT_TRUE(tricky);
    TRef<ISXMLNode> child;
    EXPECT_TRUE(tricky->TrySelectNode(QStringLiteral("x"), child));
}

// Fractions are cut off and not rounded (5.9 gives 00:05), minutes run on past 59 instead of
// becoming hours (3900 / 60 = 65), and a negative length counts as zero.
TEST(NexusDurationText, WritesWholeMinutesAndSeconds)
{
    const struct
    {
        double Seconds;
        const char* Expected;
    } rows[] = {{0, "00:00"}, {5.9, "00:05"}, {65, "01:05"}, {3599, "59:59"}, {3900, "65:00"}, {-3, "00:00"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Seconds);
        EXPECT_EQ(NexusDurationText(row.Seconds), QString::fromLatin1(row.Expected));
    }
}

} // namespace
