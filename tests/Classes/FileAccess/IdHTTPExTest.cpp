#include "Classes/FileAccess/IdHTTPEx.h"
#include "Classes/FileAccess/HTTPServerAuthorization.h"

#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/HTTPTestServer.h"
#include "Classes/FileAccess/HTTPURLTools.h"
#include "Foundation/ProgressIndicator.h"
#include "Foundation/StringsAdapter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

TTestHTTPServer::THandler Replying(QByteArray iStatus, QByteArray iBody, QByteArray iExtraHeaders = QByteArray())
{
    return [=](const TTestHTTPRequest&, TTestHTTPServer&, int iSocket) {
        TTestHTTPServer::Send(iSocket, TTestHTTPServer::Answer(iStatus, iBody, iExtraHeaders));
    };
}

TEST(IdHTTPExTest, GetSyncReturnsTheBodyAndSendsTheUserAgent)
{
    TTestHTTPServer server(Replying("200 OK", "h\xC3\xA9llo", "Content-Type: text/plain; charset=utf-8\r\n"));
    EXPECT_EQ(TIdHTTPEx::GetSync(nullptr, server.URL(QStringLiteral("/a?b=1"))), QStringLiteral("h\u00E9llo"));
    const TTestHTTPRequest request = server.Requests().value(0);
    EXPECT_EQ(request.Method, "GET");
    EXPECT_EQ(request.Target, "/a?b=1");
    EXPECT_TRUE(request.Header("User-Agent").startsWith("Mozilla/5.0 (compatible; Kestrova/"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^Mozilla/5\.0 \(compatible; Kestrova/\d+\.\d+\.\d+\.\d+\)$)"))
                    .match(QString::fromLatin1(request.Header("User-Agent")))
                    .hasMatch());
}

TEST(IdHTTPExTest, CustomHeadersSetAcceptOnlyByItsExactName)
{
    TTestHTTPServer server(Replying("200 OK", "x"));
    const TRef<IStrings> headers = MakeRef<TStringsAdapter>();
    headers->Add(QStringLiteral("Accept=application/json"));
    headers->Add(QStringLiteral("X-Station=Kestrova FM"));
    TIdHTTPEx::GetSync(nullptr, server.URL(QStringLiteral("/")), headers.Get());
    headers->Clear();
    headers->Add(QStringLiteral("accept=text/x-lower"));
    TIdHTTPEx::GetSync(nullptr, server.URL(QStringLiteral("/")), headers.Get());

    const QList<TTestHTTPRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].Header("Accept"), "application/json");
    EXPECT_EQ(requests[0].Header("X-Station"), "Kestrova FM");
    // The small-letter name goes as the custom line it is, spelled as given.
    bool customLine = false;
    for (const auto& [name, value] : requests[1].Headers)
        customLine = customLine || (name == "accept" && value == "text/x-lower");
    EXPECT_TRUE(customLine);
}

TEST(IdHTTPExTest, HeaderValuesWithLineBreaksAreRefused)
{
    TTestHTTPServer server(Replying("200 OK", "x"));
    const TRef<IStrings> headers = MakeRef<TStringsAdapter>();
    headers->Add(QStringLiteral("X-Note=a\r\nX-Injected: 1"));
    EXPECT_THROW(TIdHTTPEx::GetSync(nullptr, server.URL(QStringLiteral("/")), headers.Get()), EMessage);
    EXPECT_TRUE(server.Requests().isEmpty());
}

TEST(IdHTTPExTest, BearerUserSendsTheTokenAndOtherUsersBasicAuthentication)
{
    TTestHTTPServer server(Replying("200 OK", "ok"));
    const QString token = QStringLiteral("secret-token.42");
    const QString encoded = QString::fromLatin1(token.toUtf8().toBase64());
    TIdHTTPEx::GetSync(nullptr, QStringLiteral("http://___BEARER___:%1@127.0.0.1:%2/bearer").arg(encoded).arg(server.Port()));
    TIdHTTPEx::GetSync(nullptr, QStringLiteral("http://j%C3%BCrgen:pa%3Ass@127.0.0.1:%1/basic").arg(server.Port()));

    const QList<TTestHTTPRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].Header("Authorization"), "Bearer " + token.toUtf8());
    EXPECT_EQ(requests[0].Target, "/bearer");
    // Basic goes with the first request, user and password in UTF-8.
    EXPECT_EQ(requests[1].Header("Authorization"), "Basic " + QByteArray("j\xC3\xBCrgen:pa:ss").toBase64());
    EXPECT_EQ(requests[1].Target, "/basic");
}

TEST(IdHTTPExTest, AuthorizationIsDroppedOnARedirectToAnotherHost)
{
    TTestHTTPServer target(Replying("200 OK", "landed"));
    const QByteArray location = QStringLiteral("http://localhost:%1/there").arg(target.Port()).toUtf8();
    TTestHTTPServer origin(Replying("302 Found", QByteArray(), "Location: " + location + "\r\n"));

    const QString encoded = QString::fromLatin1(QByteArray("tok").toBase64());
    EXPECT_EQ(TIdHTTPEx::GetSync(nullptr, QStringLiteral("http://___BEARER___:%1@127.0.0.1:%2/here")
                                              .arg(encoded)
                                              .arg(origin.Port())),
              QStringLiteral("landed"));
    EXPECT_EQ(TIdHTTPEx::GetSync(nullptr, QStringLiteral("http://user:pw@127.0.0.1:%1/here").arg(origin.Port())),
              QStringLiteral("landed"));

    ASSERT_EQ(target.Requests().size(), 2);
    for (const TTestHTTPRequest& request : target.Requests())
        EXPECT_FALSE(request.HasHeader("Authorization"));
    for (const TTestHTTPRequest& request : origin.Requests())
        EXPECT_TRUE(request.HasHeader("Authorization"));
}

// A URL without credentials below a registered base carries its header;
// the header is not sent elsewhere, nor after a redirect to another host,
// and credentials of the URL itself come first.
TEST(IdHTTPExTest, TheRegisteredHeaderOfAServerGoesWithItsURLsOnly)
{
    TTestHTTPServer target(Replying("200 OK", "landed"));
    const QByteArray location = QStringLiteral("http://localhost:%1/there").arg(target.Port()).toUtf8();
    TTestHTTPServer origin(Replying("302 Found", QByteArray(), "Location: " + location + "\r\n"));
    const THTTPServerAuthorization registered(QStringLiteral("http://127.0.0.1:%1/api/").arg(origin.Port()),
                                              "Bearer registered");
    TIdHTTPEx::GetSync(nullptr, QStringLiteral("http://127.0.0.1:%1/api/file?x=1").arg(origin.Port()));
    TIdHTTPEx::GetSync(nullptr, QStringLiteral("http://127.0.0.1:%1/other").arg(origin.Port()));
    TIdHTTPEx::GetSync(nullptr, QStringLiteral("http://user:pw@127.0.0.1:%1/api/own").arg(origin.Port()));
    const QList<TTestHTTPRequest> requests = origin.Requests();
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[0].Header("Authorization"), "Bearer registered");
    EXPECT_FALSE(requests[1].HasHeader("Authorization"));
    EXPECT_EQ(requests[2].Header("Authorization"), "Basic " + QByteArray("user:pw").toBase64());
    for (const TTestHTTPRequest& request : target.Requests())
        EXPECT_FALSE(request.HasHeader("Authorization"));
}

TEST(IdHTTPExTest, GetFileSyncOfA404LeavesNoFileAndRaisesTheProtocolError)
{
    TTestHTTPServer server(Replying("404 Not Found", "no such file"));
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("download.mp3"));
    try {
        TIdHTTPEx::GetFileSync(nullptr, server.URL(QStringLiteral("/missing.mp3")), target);
        FAIL() << "no error raised";
    } catch (const EIdHTTPProtocolException& e) {
        EXPECT_EQ(e.ErrorCode(), 404);
        EXPECT_EQ(e.Message(), QStringLiteral("HTTP/1.1 404 Not Found"));
        EXPECT_EQ(e.ErrorMessage(), "no such file");
    }
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

TEST(IdHTTPExTest, GetFileSyncWritesAChunkedResponse)
{
    TTestHTTPServer server([](const TTestHTTPRequest&, TTestHTTPServer&, int iSocket) {
        TTestHTTPServer::Send(iSocket, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
                                       "5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n");
    });
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("chunked.txt"));
    TIdHTTPEx::GetFileSync(nullptr, server.URL(QStringLiteral("/c")), target);
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "hello world");
}

TEST(IdHTTPExTest, PutRawSyncSendsTheBytesAndReturnsTheResponseBody)
{
    TTestHTTPServer server(Replying("201 Created", "stored"));
    const TRef<IStrings> headers = MakeRef<TStringsAdapter>();
    headers->Add(QStringLiteral("X-Key=7"));
    EXPECT_EQ(TIdHTTPEx::PutRawSync(nullptr, server.URL(QStringLiteral("/item")), QByteArray("\x01\x02payload", 9),
                                    QStringLiteral("application/octet-stream"), headers.Get()),
              QStringLiteral("stored"));
    const TTestHTTPRequest request = server.Requests().value(0);
    EXPECT_EQ(request.Method, "PUT");
    EXPECT_EQ(request.Body, QByteArray("\x01\x02payload", 9));
    EXPECT_EQ(request.Header("Content-Type"), "application/octet-stream");
    EXPECT_EQ(request.Header("X-Key"), "7");
}

TEST(IdHTTPExTest, PostSyncSendsTheLinesAsFormFields)
{
    TTestHTTPServer server(Replying("200 OK", "done"));
    const TRef<IStrings> body = MakeRef<TStringsAdapter>();
    body->Add(QStringLiteral("title=Caf\u00E9 & Bar"));
    body->Add(QStringLiteral("n=1"));
    EXPECT_EQ(TIdHTTPEx::PostSync(nullptr, server.URL(QStringLiteral("/form")), body.Get(), QStringConverter::Utf8),
              QStringLiteral("done"));
    const TTestHTTPRequest request = server.Requests().value(0);
    EXPECT_EQ(request.Method, "POST");
    EXPECT_EQ(request.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(request.Body, "title=Caf%C3%A9+%26+Bar&n=1");
}

TEST(IdHTTPExTest, GetAsyncReturnsAtOnceAndRequestsAfterItsSleep)
{
    TTestHTTPServer server(Replying("200 OK", "later"));
    const auto start = std::chrono::steady_clock::now();
    TIdHTTPEx::GetAsync(nullptr, server.URL(QStringLiteral("/later")), 600);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
    ASSERT_TRUE(server.WaitForRequests(1));
    EXPECT_GE(server.Requests()[0].ArrivedAt - start, 600ms);
}

TEST(IdHTTPExTest, FailedBackgroundCallsAreLoggedWithoutCredentials)
{
    TFakeInstanceData instance;
    TTestHTTPServer server(Replying("500 Internal Server Error", "boom"));
    // Admin calls carry their password in the query: it is left out too.
    const QString url = QStringLiteral("http://user:hunter2@127.0.0.1:%1/fail?pass=hunter2").arg(server.Port());
    TIdHTTPEx::PostRawAsync(&instance, url, "x", QStringLiteral("text/plain"), 0);
    ASSERT_TRUE(instance.SystemLog().WaitForEntries(1));
    const TFakeLogEntry entry = instance.SystemLog().Entries().value(0);
    EXPECT_EQ(entry.Category, lcError);
    EXPECT_EQ(entry.Message, QStringLiteral("HTTP call to http://***@127.0.0.1:%1/fail failed: HTTP/1.1 500 Internal "
                                            "Server Error")
                                 .arg(server.Port()));
}

TEST(IdHTTPExTest, ProgressStartsOnlyForAKnownLength)
{
    class TRecordingProgress final : public TRefCounted,
                                     public IProgressIndicator,
                                     public ISimpleProgressIndicatorAccess
    {
    public:
        TRef<IProgressIndicatorAccess> StartProgress() override { return {}; }
        TRef<IProgressIndicatorAccess> StartProgressWithCount(qint64, TProgressRateMode) override { return {}; }
        TRef<IProgressIndicatorAccess> StartProgressWithItems(IStrings*) override { return {}; }
        TRef<ISimpleProgressIndicatorAccess> StartSimpleProgress(qint64 iMax, TProgressRateMode iMode) override
        {
            Max = iMax;
            Mode = iMode;
            return TRef<ISimpleProgressIndicatorAccess>(this);
        }
        void SetError(const QString&) override {}
        TAbortRetryIgnore QueryAbortRetryIgnore(const QString&) override { return ariIgnore; }
        void SetResult(const QString&) override {}
        void SetCurrentItem(const QString&) override {}
        void SetPosition(qint64 iValue) override { Positions.append(iValue); }
        void StepIt() override {}

        qint64 Max = -1;
        TProgressRateMode Mode = rmNone;
        QList<qint64> Positions;
    };

    const QByteArray body(100000, 'k');
    TTestHTTPServer known(Replying("200 OK", body));
    TTestHTTPServer chunked([&](const TTestHTTPRequest&, TTestHTTPServer&, int iSocket) {
        TTestHTTPServer::Send(iSocket, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
                                       "3\r\nabc\r\n0\r\n\r\n");
    });

    const TRef<TRecordingProgress> knownProgress = MakeRef<TRecordingProgress>();
    {
        TIdHTTPExWithProgress http(nullptr, knownProgress, {}, true, 5000);
        EXPECT_EQ(http.Get(known.URL(QStringLiteral("/k"))).size(), body.size());
    }
    EXPECT_EQ(knownProgress->Max, body.size());
    EXPECT_EQ(knownProgress->Mode, rmNumber);
    ASSERT_FALSE(knownProgress->Positions.isEmpty());
    EXPECT_EQ(knownProgress->Positions.last(), body.size());

    const TRef<TRecordingProgress> chunkedProgress = MakeRef<TRecordingProgress>();
    {
        TIdHTTPExWithProgress http(nullptr, chunkedProgress, {}, true, 5000);
        EXPECT_EQ(http.Get(chunked.URL(QStringLiteral("/c"))), QStringLiteral("abc"));
    }
    EXPECT_EQ(chunkedProgress->Max, -1);
    EXPECT_TRUE(chunkedProgress->Positions.isEmpty());
}

TEST(IdHTTPExTest, ConnectionErrorsNameNoPassword)
{
    // A port nobody listens on: take one and free it again.
    int port = 0;
    {
        TTestHTTPServer probe(Replying("200 OK", ""));
        port = probe.Port();
    }
    try {
        TIdHTTPEx::GetSync(nullptr, QStringLiteral("http://user:hunter2@127.0.0.1:%1/").arg(port));
        FAIL() << "no error raised";
    } catch (const EIdTransferError& e) {
        EXPECT_FALSE(e.Message().contains(QStringLiteral("hunter2"))) << e.what();
    }
}

TEST(IdHTTPExTest, AnUntrustedCertificateIsRefused)
{
    QTemporaryDir folder;
    const QString key = folder.filePath(QStringLiteral("key.pem"));
    const QString certificate = folder.filePath(QStringLiteral("cert.pem"));
    QProcess make;
    make.start(QStringLiteral("openssl"), {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                                           QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                                           key, QStringLiteral("-out"), certificate, QStringLiteral("-days"),
                                           QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")});
    if (!make.waitForFinished(30000) || make.exitCode() != 0)
        GTEST_SKIP() << "openssl cannot make a test certificate";
    QProcess server;
    server.start(QStringLiteral("openssl"), {QStringLiteral("s_server"), QStringLiteral("-accept"),
                                             QStringLiteral("127.0.0.1:0"), QStringLiteral("-cert"), certificate,
                                             QStringLiteral("-key"), key, QStringLiteral("-www")});
    QByteArray output;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!output.contains("ACCEPT 127.0.0.1:") && std::chrono::steady_clock::now() < deadline) {
        server.waitForReadyRead(200);
        output += server.readAllStandardOutput();
    }
    const qsizetype at = output.indexOf("ACCEPT 127.0.0.1:");
    ASSERT_GE(at, 0) << output.toStdString();
    const int port = output.mid(at + 17).split('\n').value(0).trimmed().toInt();
    // A self-signed certificate is trusted by nobody: the request must fail.
    try {
        TIdHTTPEx::GetSync(nullptr, QStringLiteral("https://127.0.0.1:%1/").arg(port));
        ADD_FAILURE() << "the certificate was accepted";
    } catch (const EIdTransferError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("certificate"), Qt::CaseInsensitive)) << e.what();
    }
    server.kill();
    server.waitForFinished(5000);
}

TEST(IdHTTPExTest, OnlyHTTPAndHTTPSAreRequested)
{
    EXPECT_THROW(TIdHTTPEx::GetSync(nullptr, QStringLiteral("file:///etc/passwd")), EInvalidURL);
    EXPECT_THROW(TIdHTTPEx::GetSync(nullptr, QStringLiteral("not a url")), EInvalidURL);
}

TEST(HTTPURLToolsTest, RedactURLHidesEveryUserInfo)
{
    struct TRow
    {
        const char* Name;
        QString URL;
        QString Expected;
    };
    const TRow rows[] = {
        {"plain", QStringLiteral("http://host/a"), QStringLiteral("http://host/a")},
        {"user and password", QStringLiteral("https://u:p@host/a"), QStringLiteral("https://***@host/a")},
        {"bearer", QStringLiteral("http://___BEARER___:dG9r@h:8/x"), QStringLiteral("http://***@h:8/x")},
        {"slash in password", QStringLiteral("ftp://u:pa/ss@host/f"), QStringLiteral("ftp://***@host/f")},
        {"no scheme", QStringLiteral("a@b"), QStringLiteral("a@b")},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(RedactURL(row.URL), row.Expected);
    }
}

TEST(HTTPURLToolsTest, URLForDisplayLeavesOutUserInfoQueryAndFragment)
{
    EXPECT_EQ(URLForDisplay(QStringLiteral("http://u:p@host:8000/admin.cgi?mode=updinfo&pass=secret")),
              QStringLiteral("http://***@host:8000/admin.cgi"));
    EXPECT_EQ(URLForDisplay(QStringLiteral("https://host/a#token=x")), QStringLiteral("https://host/a"));
    EXPECT_EQ(URLForDisplay(QStringLiteral("http://host/plain")), QStringLiteral("http://host/plain"));
}

TEST(HTTPURLToolsTest, ParseURLDecodesUserInfoAndPath)
{
    const TURLParts parts = ParseURL(QStringLiteral("FTP://us%40er:p%2Fw@127.0.0.1:2121/dir/a%20b.mp3"));
    EXPECT_EQ(parts.Protocol, QStringLiteral("ftp"));
    EXPECT_EQ(parts.Host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(parts.Port, QStringLiteral("2121"));
    EXPECT_EQ(parts.Path, QStringLiteral("/dir/a b.mp3"));
    EXPECT_EQ(parts.User, QStringLiteral("us@er"));
    EXPECT_EQ(parts.Password, QStringLiteral("p/w"));
    EXPECT_FALSE(parts.URLWithoutCredentials.contains(QStringLiteral("us%40er")));
}

TEST(HTTPResponseHeadersTest, TheLastResponseCounts)
{
    THTTPResponseHeaders headers;
    for (const char* line : {"HTTP/1.1 302 Found\r\n", "Location: /x\r\n", "Content-Length: 5\r\n",
                             "HTTP/1.1 200 OK\r\n", "transfer-encoding: gzip, Chunked\r\n",
                             "Content-Type: text/plain; charset=\"ISO-8859-1\"\r\n", "Content-Length: 12a\r\n"}) {
        headers.ParseLine(line);
    }
    EXPECT_EQ(headers.StatusCode(), 200);
    EXPECT_EQ(headers.StatusLine(), QStringLiteral("HTTP/1.1 200 OK"));
    EXPECT_FALSE(headers.HasLocation());
    EXPECT_TRUE(headers.IsChunked());
    EXPECT_EQ(headers.ContentLength(), -1);
    EXPECT_EQ(headers.CharSet(), "ISO-8859-1");
}

} // namespace
