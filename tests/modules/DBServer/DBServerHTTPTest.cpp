// The database server's HTTP API as curl sees it, over SQLite and
// PostgreSQL: the failure table, token login, versions, storage file names,
// dates, byte ranges beside nginx, uploads under each overwrite policy,
// deletes and what reaches the back end of a forwarded request.

#include "modules/DBServer/DBServerTestHost.h"

#include "DB/Auth/LoginThrottle.h"
#include "DB/Support/TestDatabases.h"
#include "Foundation/FileTools.h"
#include "Support/NginxServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// The byte at offset i is 'A' + i % 26, so offset 26 is 'A' again and offset 99 is 'V'. A range
// served from a slightly wrong offset therefore differs in content and not only in length.
QByteArray Thousand()
{
    QByteArray bytes;
    for (int i = 0; i < 1000; ++i)
        bytes += char('A' + i % 26);
    return bytes;
}

// A body that is not a JSON object gives an empty object, whose values read as empty strings. A
// bad reply then shows up as a failed comparison and not as a crash.
QJsonObject ObjectOf(const QByteArray& iBody)
{
    return QJsonDocument::fromJson(iBody).object();
}

// Each test gets its own server and storage folder, so uploads, deletes, blocked names and a
// changed upload cap do not carry over into another test.
class DBServerHTTPTest : public ::testing::TestWithParam<TTestEngine>
{
protected:
    void SetUp() override
    {
        fServed = std::make_unique<TServedLibrary>(fProgram, GetParam().Engine);
        const QString folder = fServed->StorageFolder();
        QDir().mkpath(folder + QStringLiteral("sub"));
        // The folder is called "files" like the route segment in front of file names, so a server
        // that splits the path at the wrong "/files/" would look for the wrong file.
        QDir().mkpath(folder + QStringLiteral("a/files"));
        WriteFileBytes(folder + QStringLiteral("data.bin"), Thousand());
        WriteFileBytes(folder + QStringLiteral("a/files/b.bin"), "below a folder named files");
        // This file really exists one level above the storage. A path that leaves the storage is
        // thus refused for where it points, not because nothing is there.
        WriteFileBytes(folder + QStringLiteral("../outside.bin"), "outside the storage");
        ASSERT_TRUE(MakeTone(folder + QStringLiteral("tone.wav"), 1));
        fServed->Start();
        ASSERT_NE(fServed->Port(), 0) << fServed->Log().join(u'\n').toStdString();
    }

    // By default curl resolves "/../" itself before sending. With "--path-as-is" the dots reach
    // the server, which is what the path cases are about. Extra arguments go ahead of the URL.
    TCurlReply As(const TTestUser& iUser, const QString& iPath, const QStringList& iMore = {})
    {
        return fServed->CurlAs(iUser, iMore + QStringList{QStringLiteral("--path-as-is"), fServed->URL(iPath)});
    }

    // The "-d" options make curl send a form by POST. The values are not percent-encoded, so test
    // users need names and passwords that survive a form as they are. A failed login returns an
    // empty string, which the caller has to check.
    QString Token(const TTestUser& iUser)
    {
        const TCurlReply reply =
            RunCurl({QStringLiteral("-d"), QStringLiteral("grant_type=password"), QStringLiteral("-d"),
                     QStringLiteral("username=") + iUser.Name, QStringLiteral("-d"),
                     QStringLiteral("password=") + iUser.Password, fServed->URL(QStringLiteral("/auth/token"))});
        // ASSERT_EQ cannot be used in a function that returns a value, so the failure is noted
        // here and the function goes on.
        EXPECT_EQ(reply.Status, 200) << reply.Body.toStdString();
        return ObjectOf(reply.Body).value(QStringLiteral("access_token")).toString();
    }

    TTestProgram fProgram;
    std::unique_ptr<TServedLibrary> fServed;
};

TEST_P(DBServerHTTPTest, TheFailureTableAnswersEveryRequestWithItsStatusAndReason)
{
    // The challenge names the database ID, so the expected text depends on the library created for
    // this test.
    const QString realm = QStringLiteral("Basic realm=\"KestrovaDB %1\"").arg(fServed->DatabaseID());
    const TTestUser nobody{QString(), QStringLiteral("x")};
    // The password is the right one on purpose: the administrator is turned away with 401 even so,
    // unlike a wrong password for an ordinary user, which gives 403.
    const TTestUser admin{QStringLiteral("admin"), TServedLibrary::cAdminPassword};
    const TTestUser wrong{TServedLibrary::cManager.Name, QStringLiteral("wrong")};
    const TTestUser& manager = TServedLibrary::cManager;
    // The rows run in order against one server. The version is compared as a number, so "v01" is
    // served like "v1" while "v2" is refused with the supported range. Most rows send curl's own
    // agent name; the "older release" row sends 6.1.3 and is refused for that alone.
    const struct
    {
        const char* Name;
        const TTestUser* User;
        QString Path;
        QStringList More;
        int Status;
        // A text the status line or the body holds.
        const char* Text;
    } cases[] = {
        {"empty user name", &nobody, QStringLiteral("/api/v1/stations"), {}, 401, "Unauthorized"},
        {"admin with the right password", &admin, QStringLiteral("/api/v1/stations"), {}, 401, "Unauthorized"},
        {"wrong password", &wrong, QStringLiteral("/api/v1/stations"), {}, 403, "Access denied"},
        {"version with a leading zero", &manager, QStringLiteral("/api/v01/stations"), {}, 200, "\"ID\""},
        {"version 2", &manager, QStringLiteral("/api/v2/stations"), {}, 400,
         "Invalid API Version 2, supported by this server: 1 to 1"},
        {"nothing behind the version", &manager, QStringLiteral("/api/v1"), {}, 404, "Not found"},
        {"no slash before the version", &manager, QStringLiteral("/apiv1/stations"), {}, 404, "Not found"},
        {"older release", &manager, QStringLiteral("/api/v1/stations"),
         {QStringLiteral("-A"), QStringLiteral("Kestrova/6.1.3")}, 400, "Incompatible API"},
        {"permissions by POST", &manager, QStringLiteral("/api/v1/permissions"), {QStringLiteral("-d"), QStringLiteral("x=1")},
         400, "Invalid method"},
        {"capabilities by POST", &manager, QStringLiteral("/api/v1/capabilities"),
         {QStringLiteral("-d"), QStringLiteral("x=1")}, 400, "Invalid method"},
        {"unknown storage", &manager, QStringLiteral("/api/v1/storages/9/files/data.bin"), {}, 400, "Invalid storage"},
        {"missing file", &manager, QStringLiteral("/api/v1/storages/1/files/none.bin"), {}, 404, "File not found"},
        {"dots inside the storage", &manager, QStringLiteral("/api/v1/storages/1/files/sub/../data.bin"), {}, 200,
         "ABCDEFG"},
        {"dots leaving the storage", &manager, QStringLiteral("/api/v1/storages/1/files/../outside.bin"), {}, 400,
         "Invalid filename: "},
        {"a folder named files", &manager, QStringLiteral("/api/v1/storages/1/files/a/files/b.bin"), {}, 200,
         "below a folder named files"},
        {"no route", &manager, QStringLiteral("/api/v1/nowhere"), {}, 404, "Not found"},
    };
    // One row sends a wrong password for the manager. Further rows of that kind count towards
    // cLoginThrottleFailures and could get the manager refused in rows that expect success.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TCurlReply reply = As(*c.User, c.Path, c.More);
        EXPECT_EQ(reply.Status, c.Status) << reply.StatusLine.toStdString() << ' ' << reply.Body.toStdString();
        // The reason may stand in the status line or in the body, depending on the failure, so
        // either place will do.
        EXPECT_TRUE(reply.StatusLine.contains(QLatin1String(c.Text)) || reply.Body.contains(c.Text))
            << reply.StatusLine.toStdString() << ' ' << reply.Body.toStdString();
        // A 401 has to bring the challenge along, since that header tells an HTTP client how to
        // log in.
        if (c.Status == 401) {
            EXPECT_EQ(QString::fromUtf8(reply.Header("www-authenticate")), realm);
        }
    }
    // Without any "Authorization" header: 401 with the challenge, never 403.
    const TCurlReply bare = RunCurl({fServed->URL(QStringLiteral("/api/v1/stations"))});
    EXPECT_EQ(bare.Status, 401);
    EXPECT_EQ(QString::fromUtf8(bare.Header("www-authenticate")), realm);
    EXPECT_EQ(bare.Header("server"), TDBServerSlot::ServerSoftware().toUtf8());

    const TCurlReply capabilities = As(manager, QStringLiteral("/api/v1/capabilities"));
    // The size is fixed, so adding or removing a capability on the server means changing this
    // number too.
    EXPECT_EQ(QJsonDocument::fromJson(capabilities.Body).array().size(), 15);
    const TCurlReply permissions = As(TServedLibrary::cReader, QStringLiteral("/api/v1/permissions"));
    EXPECT_EQ(ObjectOf(permissions.Body).value(QStringLiteral("UserLevel")).toString(), QStringLiteral("ReadOnly"))
        << permissions.Body.toStdString();
}

TEST_P(DBServerHTTPTest, ATokenFromTheLoginWorksAsBearerAndNoSecretReachesTheLog)
{
    const QString token = Token(TServedLibrary::cManager);
    ASSERT_FALSE(token.isEmpty());
    const TCurlReply stations = RunCurl({QStringLiteral("-H"), QStringLiteral("Authorization: Bearer ") + token,
                                         fServed->URL(QStringLiteral("/api/v1/stations"))});
    EXPECT_EQ(stations.Status, 200) << stations.Body.toStdString();
    // A token the server does not know counts as a refused login and gives 403, not the 401 of a
    // request without credentials.
    const TCurlReply forged = RunCurl({QStringLiteral("-H"), QStringLiteral("Authorization: Bearer forged"),
                                       fServed->URL(QStringLiteral("/api/v1/stations"))});
    EXPECT_EQ(forged.Status, 403);

    // The login accepts the password grant alone. The administrator's row has the right password
    // and gets 403 here, whereas the same account gets 401 through basic authentication.
    const struct
    {
        const char* Name;
        QString Fields;
        int Status;
        const char* Text;
    } logins[] = {
        {"refresh grant", QStringLiteral("grant_type=refresh_token&refresh_token=abc"), 400, "Invalid grant_type"},
        {"wrong password", QStringLiteral("grant_type=password&username=manager&password=nope"), 403, "Access denied"},
        {"administrator", QStringLiteral("grant_type=password&username=admin&password=") + TServedLibrary::cAdminPassword,
         403, "Access denied"},
    };
    for (const auto& c : logins) {
        SCOPED_TRACE(c.Name);
        const TCurlReply reply = RunCurl({QStringLiteral("-d"), c.Fields, fServed->URL(QStringLiteral("/auth/token"))});
        EXPECT_EQ(reply.Status, c.Status);
        EXPECT_TRUE(reply.StatusLine.contains(QLatin1String(c.Text))) << reply.StatusLine.toStdString();
    }
    // The release check applies to the login route as well, not only to the paths below "/api".
    const TCurlReply older = RunCurl({QStringLiteral("-A"), QStringLiteral("Kestrova/6.1"), QStringLiteral("-d"),
                                      QStringLiteral("grant_type=password"), fServed->URL(QStringLiteral("/auth/token"))});
    EXPECT_EQ(older.Status, 400);

    // A login with its fields in the query: the access log masks them.
    const TCurlReply inQuery =
        RunCurl({QStringLiteral("-X"), QStringLiteral("POST"),
                 fServed->URL(QStringLiteral("/auth/token?grant_type=password&username=manager&password=") +
                              TServedLibrary::cManager.Password)});
    // The test has to stop here if the login fails, because the checks below need a real token to
    // search the log for.
    ASSERT_EQ(inQuery.Status, 200);
    const QString second = ObjectOf(inQuery.Body).value(QStringLiteral("access_token")).toString();
    // The reply does not matter. The request is made to put the token into a logged URL.
    RunCurl({fServed->URL(QStringLiteral("/api/v1/stations?access_token=") + second)});
    // The log is fetched after all requests, so it covers the form logins, the bearer header and
    // both secrets sent in a query.
    const QString log = fServed->Log().join(u'\n');
    EXPECT_FALSE(log.contains(TServedLibrary::cManager.Password)) << log.toStdString();
    EXPECT_FALSE(log.contains(second)) << log.toStdString();
    // The mask must be present as well. Without this check a log that left out the login request
    // would pass the two checks above.
    EXPECT_TRUE(log.contains(QStringLiteral("password=***"))) << log.toStdString();
}

// Guessing a password request by request is slowed down: after five
// failures from one address the name is refused there for a while, the
// right password included; other names go on.
TEST_P(DBServerHTTPTest, RepeatedWrongPasswordsBlockTheNameAtThatAddress)
{
    // The keeper is the one being guessed, which leaves the manager free to show that other names
    // still get in.
    const TTestUser guess{TServedLibrary::cKeeper.Name, QStringLiteral("guess")};
    // The loop makes exactly as many failures as the limit allows. The status is 403 each time, so
    // the block shows only in the next request, which has the right password and is still refused.
    for (int attempt = 0; attempt < cLoginThrottleFailures; ++attempt)
        EXPECT_EQ(As(guess, QStringLiteral("/api/v1/stations")).Status, 403);
    EXPECT_EQ(As(TServedLibrary::cKeeper, QStringLiteral("/api/v1/stations")).Status, 403);
    // The block also covers the token login, although the failures were collected through basic
    // authentication. Otherwise a guesser could just change routes.
    const TCurlReply token = RunCurl({QStringLiteral("-d"), QStringLiteral("grant_type=password&username=keeper&password=") +
                                                                TServedLibrary::cKeeper.Password,
                                      fServed->URL(QStringLiteral("/auth/token"))});
    EXPECT_EQ(token.Status, 403);
    EXPECT_EQ(As(TServedLibrary::cManager, QStringLiteral("/api/v1/stations")).Status, 200);
}

TEST_P(DBServerHTTPTest, TheBareDateIsTheFilesTimeAndDateWithAValueDownloadsIt)
{
    const TCurlReply date = As(TServedLibrary::cManager, QStringLiteral("/api/v1/storages/1/files/data.bin?date"));
    EXPECT_EQ(date.Status, 200);
    const QDateTime modified = QFileInfo(fServed->StorageFolder() + QStringLiteral("data.bin")).lastModified();
    // The body is a JSON string, quotes included, holding local time to the second without a zone,
    // for example "2030-05-06T14:00:00".
    EXPECT_EQ(date.Body, '"' + modified.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toUtf8() + '"');
    // With a value, "date" no longer asks for the time and the whole file comes back.
    const TCurlReply file = As(TServedLibrary::cManager, QStringLiteral("/api/v1/storages/1/files/data.bin?date=1"));
    EXPECT_EQ(file.Status, 200);
    EXPECT_EQ(file.Body, Thousand());
    EXPECT_EQ(file.Header("content-disposition"), "attachment; filename=\"data.bin\"");
    EXPECT_EQ(file.Header("accept-ranges"), "bytes");
}

TEST_P(DBServerHTTPTest, OneByteRangeIsServedAsNginxServesItAndTwoAreRefused)
{
    // nginx serves the same folder, so its reply to the same range is the reference and the
    // expected header need not be written out by hand.
    TTestNginxServer nginx(fServed->StorageFolder());
    ASSERT_TRUE(nginx.Available()) << nginx.Error().toStdString();
    const TCurlReply reference =
        RunCurl({QStringLiteral("-H"), QStringLiteral("Range: bytes=0-99"), nginx.URL(QStringLiteral("/data.bin"))});
    ASSERT_EQ(reference.Status, 206);
    const TCurlReply ours = As(TServedLibrary::cManager, QStringLiteral("/api/v1/storages/1/files/data.bin"),
                               {QStringLiteral("-H"), QStringLiteral("Range: bytes=0-99")});
    EXPECT_EQ(ours.Status, 206);
    // Both ends of a byte range are inclusive: 0-99 is 100 bytes, and the header reads "bytes
    // 0-99/1000" for this file.
    EXPECT_EQ(ours.Header("content-range"), reference.Header("content-range"));
    EXPECT_EQ(ours.Body, reference.Body);
    EXPECT_EQ(ours.Body.size(), 100);

    // The first range starts at 2000, beyond the 1000 bytes of the file. The second names two
    // parts that do exist, but the server does not answer several ranges at once. Both get 416
    // with an empty body.
    for (const char* range : {"bytes=2000-", "bytes=0-9,20-29"}) {
        SCOPED_TRACE(range);
        const TCurlReply refused = As(TServedLibrary::cManager, QStringLiteral("/api/v1/storages/1/files/data.bin"),
                                      {QStringLiteral("-H"), QStringLiteral("Range: ") + QLatin1String(range)});
        EXPECT_EQ(refused.Status, 416);
        EXPECT_TRUE(refused.Body.isEmpty());
    }
}

TEST_P(DBServerHTTPTest, UploadsFollowTheirOverwritePolicyAndStayInTheirStorage)
{
    // The source lies above the storage folder, so it cannot be mistaken for an uploaded file or
    // clash with one.
    const QString source = fServed->StorageFolder() + QStringLiteral("../upload.wav");
    ASSERT_TRUE(MakeTone(source, 1));
    // An empty file name or a null policy leaves that field out of the form, which is how the
    // defaults are tested. The file part carries the name "own.wav" in each upload, so a different
    // stored name shows that the "filename" field was used.
    const auto upload = [&](const TTestUser& iUser, const QString& iFilename, const char* iPolicy) {
        QStringList arguments{QStringLiteral("-F"), QStringLiteral("file=@") + source + QStringLiteral(";filename=own.wav")};
        if (!iFilename.isEmpty())
            arguments += {QStringLiteral("-F"), QStringLiteral("filename=") + iFilename};
        if (iPolicy)
            arguments += {QStringLiteral("-F"), QStringLiteral("overwritePolicy=") + QLatin1String(iPolicy)};
        arguments += {QStringLiteral("-F"), QStringLiteral("item={\"Title\":\"Uploaded\"}")};
        return As(iUser, QStringLiteral("/api/v1/storages/1/files"), arguments);
    };
    const TTestUser& manager = TServedLibrary::cManager;
    const TCurlReply first = upload(manager, QStringLiteral("up/one.wav"), nullptr);
    ASSERT_EQ(first.Status, 200) << first.Body.toStdString();
    const QJsonObject item = ObjectOf(first.Body);
    // The name in the reply is a path below the API version, with the storage ID in it, and not
    // the bare name that was sent.
    EXPECT_EQ(item.value(QStringLiteral("Filename")).toString(), QStringLiteral("/storages/1/files/up/one.wav"));
    EXPECT_EQ(item.value(QStringLiteral("Title")).toString(), QStringLiteral("Uploaded"));
    EXPECT_EQ(QFileInfo(fServed->StorageFolder() + QStringLiteral("up/one.wav")).size(), QFileInfo(source).size());

    // The rows build on each other. "one.wav" exists from the first upload, so Rename stores "one
    // (1).wav", and the row without a policy stores "one (2).wav", which shows that renaming is
    // the default. Both Replace policies keep the original name. Reordering the rows changes the
    // expected numbers.
    const struct
    {
        const char* Policy;
        int Status;
        const char* Filename;
    } policies[] = {
        {"Rename", 200, "/storages/1/files/up/one (1).wav"},
        {nullptr, 200, "/storages/1/files/up/one (2).wav"},
        {"Replace", 200, "/storages/1/files/up/one.wav"},
        {"ReplaceMetadata", 200, "/storages/1/files/up/one.wav"},
        {"Skip", 500, nullptr},
    };
    for (const auto& c : policies) {
        SCOPED_TRACE(c.Policy ? c.Policy : "no policy");
        const TCurlReply reply = upload(manager, QStringLiteral("up/one.wav"), c.Policy);
        EXPECT_EQ(reply.Status, c.Status) << reply.Body.toStdString();
        if (c.Filename)
            EXPECT_EQ(ObjectOf(reply.Body).value(QStringLiteral("Filename")).toString(), QLatin1String(c.Filename));
        else
            EXPECT_TRUE(reply.Body.contains("File already exists in database")) << reply.Body.toStdString();
    }
    // The file part's own name when no "filename" is sent.
    const TCurlReply own = upload(manager, QString(), nullptr);
    EXPECT_EQ(ObjectOf(own.Body).value(QStringLiteral("Filename")).toString(), QStringLiteral("/storages/1/files/own.wav"));

    // The name is refused as a bad request, and the check on disk makes sure that nothing was
    // written above the storage before the refusal.
    const TCurlReply outside = upload(manager, QStringLiteral("../escaped.wav"), nullptr);
    EXPECT_EQ(outside.Status, 400);
    EXPECT_TRUE(outside.StatusLine.contains(QStringLiteral("Invalid filename: "))) << outside.StatusLine.toStdString();
    EXPECT_FALSE(QFileInfo::exists(fServed->StorageFolder() + QStringLiteral("../escaped.wav")));

    // The reader may log in but not upload, so the answer is 403 with the level that is needed.
    const TCurlReply reader = upload(TServedLibrary::cReader, QStringLiteral("r.wav"), nullptr);
    EXPECT_EQ(reader.Status, 403);
    EXPECT_TRUE(reader.Body.contains("You must be VT DJ to perform this operation")) << reader.Body.toStdString();
    // A form without a file part and a POST without any form fail with different reasons, so a
    // caller can tell which one is missing.
    const TCurlReply noFile = As(manager, QStringLiteral("/api/v1/storages/1/files"),
                                 {QStringLiteral("-F"), QStringLiteral("filename=x.wav")});
    EXPECT_EQ(noFile.Status, 400);
    EXPECT_TRUE(noFile.StatusLine.contains(QStringLiteral("No file data found")));
    const TCurlReply noForm = As(manager, QStringLiteral("/api/v1/storages/1/files"),
                                 {QStringLiteral("-X"), QStringLiteral("POST")});
    EXPECT_EQ(noForm.Status, 400);
    EXPECT_TRUE(noForm.StatusLine.contains(QStringLiteral("Form data missing")));

    // Beyond the upload cap: 413 before the library changes.
    fServed->Slot().SetMaxUploadSizeMB(1);
    const QString large = fServed->StorageFolder() + QStringLiteral("../large.bin");
    WriteFileBytes(large, QByteArray(2 * 1024 * 1024, 'x'));
    const TCurlReply tooLarge = As(manager, QStringLiteral("/api/v1/storages/1/files"),
                                   {QStringLiteral("-F"), QStringLiteral("file=@") + large,
                                    QStringLiteral("-F"), QStringLiteral("filename=large.bin")});
    EXPECT_EQ(tooLarge.Status, 413);
    EXPECT_FALSE(QFileInfo::exists(fServed->StorageFolder() + QStringLiteral("large.bin")));
}

// The refused users come first, since the manager's delete removes the file that their requests
// need to find.
TEST_P(DBServerHTTPTest, DeletingNeedsTheDeletePermission)
{
    const QString path = QStringLiteral("/api/v1/storages/1/files/data.bin");
    const QStringList remove{QStringLiteral("-X"), QStringLiteral("DELETE")};
    const TCurlReply keeper = As(TServedLibrary::cKeeper, path, remove);
    EXPECT_EQ(keeper.Status, 403);
    EXPECT_TRUE(keeper.Body.contains("Permission denied for this operation")) << keeper.Body.toStdString();
    // A refusal must come before the file is touched, so the file still has to be there.
    EXPECT_TRUE(QFileInfo::exists(fServed->StorageFolder() + QStringLiteral("data.bin")));
    const TCurlReply reader = As(TServedLibrary::cReader, path, remove);
    EXPECT_EQ(reader.Status, 403);
    const TCurlReply manager = As(TServedLibrary::cManager, path, remove);
    EXPECT_EQ(manager.Status, 200);
    EXPECT_EQ(manager.Body, "\"OK\"");
    EXPECT_FALSE(QFileInfo::exists(fServed->StorageFolder() + QStringLiteral("data.bin")));
    // Deleting again is an error and not a quiet success: the file is gone, so the same request
    // now gets 404.
    EXPECT_EQ(As(TServedLibrary::cManager, path, remove).Status, 404);
}

// The probe route answers with what reached it: the station, the remaining parameters, the
// uploaded document and the remote flag. The test compares that echo with the request that was
// sent.
TEST_P(DBServerHTTPTest, ForwardedRequestsCarryNeitherStationNorDocumentAsParameters)
{
    // In the first row curl joins the fields into one form body; "station" and "$doc" are taken
    // out and only "x=y" is left. In the second the empty station becomes "1", "artists" stays
    // without an equals sign, and "a+b" is decoded to "a b". In the third the JSON body itself is
    // the document.
    const struct
    {
        const char* Name;
        QString Path;
        QStringList More;
        const char* Station;
        QStringList Parameters;
        const char* Upload;
    } cases[] = {
        {"form with $doc and station", QStringLiteral("/api/v1/probe"),
         {QStringLiteral("-d"), QStringLiteral("station=2"), QStringLiteral("--data-urlencode"),
          QStringLiteral("$doc={\"a\":\"b\"}"), QStringLiteral("-d"), QStringLiteral("x=y")},
         "2", {QStringLiteral("x=y")}, "{\"a\":\"b\"}"},
        {"query with an empty station", QStringLiteral("/api/v1/probe?station=&artists&x=a+b"), {}, "1",
         {QStringLiteral("artists"), QStringLiteral("x=a b")}, nullptr},
        {"JSON body", QStringLiteral("/api/v1/probe?station=3"),
         {QStringLiteral("-H"), QStringLiteral("Content-Type: application/json"), QStringLiteral("-X"),
          QStringLiteral("PUT"), QStringLiteral("--data-binary"), QStringLiteral("[\"x\",\"y\"]")},
         "3", {}, "[\"x\",\"y\"]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TCurlReply reply = As(TServedLibrary::cManager, c.Path, c.More);
        ASSERT_EQ(reply.Status, 200) << reply.Body.toStdString();
        const QJsonObject probe = ObjectOf(reply.Body);
        EXPECT_EQ(probe.value(QStringLiteral("station")).toString(), QLatin1String(c.Station));
        QStringList parameters;
        for (const QJsonValue& line : probe.value(QStringLiteral("parameters")).toArray())
            parameters.append(line.toString());
        // The lists are compared in order, so parameters have to arrive in the sequence in which
        // they were sent.
        EXPECT_EQ(parameters, c.Parameters);
        // A null Upload stands for a request without a document, for which the probe has to report
        // an empty text.
        EXPECT_EQ(probe.value(QStringLiteral("upload")).toString(), c.Upload ? QLatin1String(c.Upload) : QString());
        EXPECT_TRUE(probe.value(QStringLiteral("remote")).toBool());
    }
}

// Each test above runs once for SQLite and once for PostgreSQL, and the engine's name becomes part
// of the test's name.
INSTANTIATE_TEST_SUITE_P(Engines, DBServerHTTPTest, ::testing::Values(cTestSQLite, cTestPostgreSQL), TTestEngineName());

} // namespace
