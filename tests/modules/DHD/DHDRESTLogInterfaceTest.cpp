// The DHD REST log output against HTTP servers of the tests: the label
// requests, the album-art upload and what a failing console costs.

#include "modules/DHD/DHDRESTLogInterface.h"

#include "Classes/Config/ConfigStringList.h"
#include "Classes/Fakes/FakePlaylistItems.h"
#include "Classes/Objects/Module.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/FileTools.h"
#include "GUI/CoreGUIModuleIntf.h"
#include "Remotes/RemoteTestSupport.h"
#include "Support/ExternalProcess.h"
#include "Support/FreePort.h"
#include "Support/PythonHTTPReceiver.h"
#include "Support/TestCertificate.h"
#include "logging/LoggingTestSupport.h"
#include "modules/DHD/DHDModule.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The pictures of "tagged" files, as the album-art cache hands them out.
class TPictureAlbumArt final : public TRefCounted, public IAlbumArtService
{
public:
    // An empty array stands for a file without art: ExtractArtwork then reports that it found
    // nothing.
    explicit TPictureAlbumArt(QByteArray iPicture) : fPicture(std::move(iPicture)) {}
    bool ExtractArtwork(const QString& iFilename, QString& oMIMEType, QByteArray& oPicture) override
    {
        // Both conditions matter to the tests: "/music/tagged.mp3" has the picture, while
        // "/music/plain.mp3", the default of Event(), has none. On false the output arguments stay
        // untouched.
        if (!iFilename.endsWith(QStringLiteral("tagged.mp3")) || fPicture.isEmpty())
            return false;
        // The fixed type fits the test data, because the non-empty pictures of the tests are
        // encoded as JPEG.
        oMIMEType = QStringLiteral("image/jpeg");
        oPicture = fPicture;
        return true;
    }

protected:
    // Protected, as the object is reference counted: it is created with MakeRef and goes away with
    // its last reference, not by a delete from outside.
    ~TPictureAlbumArt() override = default;

private:
    QByteArray fPicture;
};

// Stands in the instance's module list as the GUI module and supplies nothing but album art; the
// other getters return empty references or default values. UseAlbumArt() builds it and puts it on
// the list.
class TPictureGUIModule final : public TModule, public virtual ICoreGUIModule
{
public:
    TPictureGUIModule(IInstanceData* iInstance, QByteArray iPicture) : TModule(iInstance), fPicture(std::move(iPicture)) {}
    TRef<IPeakDataService> GetPeakDataService() const override { return {}; }
    // Every call makes a new service with its own copy of the bytes, so a service that is still
    // held does not depend on this module staying alive.
    TRef<IAlbumArtService> GetAlbumArtService() const override { return MakeRef<TPictureAlbumArt>(fPicture); }
    TRef<ISkinManager> GetSkinManager() const override { return {}; }
    TPlaylistItemTypeColorArray GetItemTypeColors() const override { return {}; }
    void SetItemTypeColors(const TPlaylistItemTypeColorArray&) override {}

private:
    ~TPictureGUIModule() override = default;
    QByteArray fPicture;
};

// A console whose REST API fails every request with 503; it counts them.
class TFailingConsole final : public TPythonTestServer
{
public:
    TFailingConsole()
    {
        // The server binds port 0, so the system picks a free port, and prints it as the first
        // line; after that it prints one JSON line per request, which is what gets counted. The
        // body is read before the answer because HTTP/1.1 keeps the connection open and leftover
        // bytes would be taken for the next request. The thread ends the process once its parent
        // is gone, so an aborted test run leaves no server behind.
        static const char* cScript = R"(
import json, os, sys, threading, time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
parent = os.getppid()
def watch_parent():
    while os.getppid() == parent:
        time.sleep(0.5)
    os._exit(0)
threading.Thread(target=watch_parent, daemon=True).start()
class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def log_message(self, *args):
        pass
    def fail(self):
        length = int(self.headers.get("Content-Length") or 0)
        if length > 0:
            self.rfile.read(length)
        sys.stdout.write(json.dumps({"target": self.path}) + "\n")
        sys.stdout.flush()
        self.send_response(503)
        self.send_header("Content-Length", "0")
        self.end_headers()
    do_GET = fail
    do_POST = fail
server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print("port %d" % server.server_address[1], flush=True)
server.serve_forever(poll_interval=0.2)
)";
        QByteArray line;
        Start(cScript, {}, line);
    }
    // The total since the server started, not since the last call: after two events with one
    // request each it returns 1 and then 2.
    int Count()
    {
        // Pending records have to be read first, since fCount only grows while OnRecord is being
        // called.
        ReadRecordsAfter(500);
        return fCount;
    }

private:
    // The content does not matter here; the script writes exactly one record per request, so
    // counting records counts requests.
    void OnRecord(const QJsonObject&) override { ++fCount; }
    int fCount = 0;
};

// The query as Python's urllib.parse reads it: name and value pairs.
QList<std::pair<QString, QString>> PythonQuery(const QByteArray& iTarget)
{
    // keep_blank_values is needed for the row with the empty token: without it parse_qsl drops
    // "Token=" and the pair would be missing. The parser also turns a bare "+" into a space and
    // cuts the query at a bare "#", so characters that were not encoded show up as a different
    // value.
    const TProcessResult result = RunPython(
        QStringLiteral("import json, sys, urllib.parse\n"
                       "q = urllib.parse.urlsplit(sys.argv[1]).query\n"
                       "print(json.dumps(urllib.parse.parse_qsl(q, keep_blank_values=True)))"),
        {QString::fromLatin1(iTarget)});
    QList<std::pair<QString, QString>> pairs;
    // The order of the pairs is kept. If Python fails, there is no valid JSON, the list stays
    // empty and the caller's comparison fails.
    for (const auto pair : QJsonDocument::fromJson(result.Output).array())
        pairs.append({pair.toArray().at(0).toString(), pair.toArray().at(1).toString()});
    return pairs;
}

// The parts of a multipart body as Python's email parser splits it:
// name, file name, content type and the data in Base64.
QList<QStringList> PythonParts(const TReceivedHTTPRequest& iRequest)
{
    // The parser needs the boundary, which stands in the request's Content-Type header, so the
    // script puts that header and a blank line in front of the body. The body goes through
    // standard input because it is binary. Base64 carries the part data through JSON unchanged,
    // and a part without a file name gives an empty string.
    const TProcessResult result = RunExternal(
        QStringLiteral("python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import base64, email, email.policy, json, sys\n"
                        "data = sys.stdin.buffer.read()\n"
                        "head = ('Content-Type: ' + sys.argv[1] + '\\r\\n\\r\\n').encode()\n"
                        "message = email.message_from_bytes(head + data, policy=email.policy.HTTP)\n"
                        "parts = []\n"
                        "for part in message.iter_parts():\n"
                        "    parts.append([part.get_param('name', header='content-disposition') or '',\n"
                        "                  part.get_filename() or '', part.get_content_type(),\n"
                        "                  base64.b64encode(part.get_payload(decode=True)).decode()])\n"
                        "print(json.dumps(parts))"),
         iRequest.Header(QStringLiteral("Content-Type"))},
        iRequest.Body);
    // A failed run leaves this list empty, so callers must check the number of parts before they
    // index into it.
    QList<QStringList> parts;
    for (const auto part : QJsonDocument::fromJson(result.Output).array()) {
        QStringList fields;
        for (const auto field : part.toArray())
            fields.append(field.toString());
        parts.append(fields);
    }
    return parts;
}

// A picture of one colour in the given format. RGB32 has no alpha channel, so a transparent pixel
// found in an upload was added by the output and did not come from the source.
QByteArray Picture(int iWidth, int iHeight, const char* iFormat)
{
    QImage image(iWidth, iHeight, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // QImage::save writes to a device that is already open for writing; the buffer puts the data
    // straight into bytes.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, iFormat);
    return bytes;
}

// The usual path is NewOutput() with "key=value" entries, then DoLog() with an item from Event(),
// then a look at what a Python server received. Tests that need album art call UseAlbumArt()
// before they log.
class DHDRESTLogInterfaceTest : public TLoggingTestBase, public testing::Test
{
protected:
    // The body of the destructor runs before the members are destroyed, so the instance lets go of
    // the module list while fModules still holds it.
    ~DHDRESTLogInterfaceTest() override { fInstance.SetModules(nullptr); }

    void SetUp() override
    {
        // Where the Python receiver cannot start, the tests are skipped and not failed. A skip in
        // SetUp also keeps the test body from running.
        if (!fReceiver.Available())
            GTEST_SKIP() << fReceiver.Error().toStdString();
    }

    // Tests that log events use the exposed class; those that look at the configuration or the URL
    // create TDHDRESTLogInterface directly.
    TRef<TExposed<TDHDRESTLogInterface>> NewOutput(const QStringList& iConfig, int iPort)
    {
        const auto output = MakeInstanceObject<TExposed<TDHDRESTLogInterface>>(&fInstance);
        // Host and port are set here for all callers, so iConfig holds just the entries a case is
        // about.
        output->SetConfig(MakeRef<TConfigStringList>(
                              QStringList{"Host=127.0.0.1", QStringLiteral("Port=%1").arg(iPort)} + iConfig)
                              .Get());
        return output;
    }

    void UseAlbumArt(const QByteArray& iPicture)
    {
        // A new list on each call, so in a loop over several pictures the module of the previous
        // row is gone and the instance finds one GUI module.
        fModules = MakeRef<TModuleList>();
        fModules->Add(MakeRef<TPictureGUIModule>(&fInstance, iPicture).Get());
        fInstance.SetModules(fModules.Get());
    }

    // The file name decides about the art: the default has none, and a name ending in "tagged.mp3"
    // gets the picture given to UseAlbumArt().
    TInternalLoggingEvent Event(const QString& iTitle, const QString& iFilename = QStringLiteral("/music/plain.mp3"))
    {
        const TRef<TFakeFilePlaylistItem> item = MakeInstanceObject<TFakeFilePlaylistItem>(&fInstance);
        item->SetTitle(iTitle);
        item->SetFilename(iFilename);
        return {EventFor(item.Get(), lsoOnStart).Event, {}};
    }

    // Used where no request at all may arrive, and by SetUp to see whether Python works. Tests
    // that count requests start a receiver of their own, so that the rows do not mix.
    TPythonHTTPReceiver fReceiver;
    TRef<TModuleList> fModules;
    QTemporaryDir fDir;
};

// The target is checked twice: the raw bytes pin down the exact encoding, and Python's parser
// shows that a server gets the original text back.
TEST_F(DHDRESTLogInterfaceTest, OneLabelTemplateGivesOneEncodedRequest)
{
    struct TRow
    {
        const char* Case;
        QString Token;
        QString Template;
        QByteArray Target;
        QString Name;
    };
    // In the token "s3cr&t #+ x" the "&" must become %26, or it would end the value; "#" becomes
    // %23, "+" becomes %2B and the spaces %20. In the name "=" and "?" may stay as they are,
    // because the first "=" already separates name and value and the query has begun.
    const TRow rows[] = {
        {"a fixed text", QStringLiteral("s3cr&t #+ x"), QStringLiteral("On Air"),
         "/action/setgloballabel?Token=s3cr%26t%20%23%2B%20x&ObjectID=7&Name=On%20Air", QStringLiteral("On Air")},
        {"an a-umlaut and = ?", QStringLiteral("t"), QStringLiteral("\u00e4=?"),
         "/action/setgloballabel?Token=t&ObjectID=7&Name=%C3%A4=?", QStringLiteral("\u00e4=?")},
        {"an empty token is still sent", QString(), QStringLiteral("On Air"),
         "/action/setgloballabel?Token=&ObjectID=7&Name=On%20Air", QStringLiteral("On Air")},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Case);
        // A fresh server per row, so the count of one request below belongs to this row alone.
        TPythonHTTPReceiver console;
        // The number in the key is the ObjectID of the request, here 7. The second template holds
        // a "=" itself, so the entry must be split at its first "=".
        const auto output = NewOutput({"GlobalLabel7=" + row.Template}, console.Port());
        output->SetField(QStringLiteral("Token"), row.Token);
        // The title equals the second row's template but not the others': "On Air" has to arrive
        // as it stands, without the title.
        output->DoLog(Event(QStringLiteral("\u00e4=?")));
        const QList<TReceivedHTTPRequest> requests = console.WaitForRequests(1, 30000);
        // Must stop the test here, because the lines below read requests[0].
        ASSERT_EQ(requests.size(), 1);
        // The wait above is over as soon as one request is there; this second look catches another
        // one that comes later.
        EXPECT_EQ(console.RequestsAfter(300).size(), 1);
        EXPECT_EQ(requests[0].Method, QStringLiteral("GET"));
        EXPECT_EQ(requests[0].Target, row.Target);
        // Compared as lists, so the order Token, ObjectID, Name is part of the check.
        const QList<std::pair<QString, QString>> expected{
            {QStringLiteral("Token"), row.Token}, {QStringLiteral("ObjectID"), QStringLiteral("7")},
            {QStringLiteral("Name"), row.Name}};
        EXPECT_EQ(PythonQuery(requests[0].Target), expected);
    }
    // Nothing set, nothing sent.
    NewOutput({}, fReceiver.Port())->DoLog(Event(QStringLiteral("Song")));
    EXPECT_TRUE(fReceiver.RequestsAfter(500).isEmpty());
}

TEST_F(DHDRESTLogInterfaceTest, TheURLKeepsThePortAlsoWithHTTPS)
{
    struct TRow
    {
        const char* Config;
        const char* URL;
    };
    const TRow rows[] = {
        {"UseSSL=off", "http://console/action/updatepic"},
        {"UseSSL=on", "https://console:80/action/updatepic"},
        {"Port=443", "http://console:443/action/updatepic"},
        {"UseSSL=on,Port=443", "https://console/action/updatepic"},
    };
    for (const TRow& row : rows) {
        const auto output = MakeInstanceObject<TDHDRESTLogInterface>(&fInstance);
        // A row can hold several entries: "UseSSL=on,Port=443" is split into two.
        output->SetConfig(MakeRef<TConfigStringList>(QStringList{"Host=console"} + QString::fromLatin1(row.Config).split(u',')).Get());
        EXPECT_EQ(output->RequestURL(QStringLiteral("/action/updatepic"), false, {}), QString::fromLatin1(row.URL));
    }
}

TEST_F(DHDRESTLogInterfaceTest, HTTPSChecksTheConsolesCertificateAgainstTheCAFile)
{
    TTestCertificate certificate;
    ASSERT_TRUE(certificate.Valid());
    TPythonHTTPReceiver console(certificate.CertificateFile(), certificate.KeyFile());
    ASSERT_TRUE(console.Available()) << console.Error().toStdString();
    // Without the console's authority the certificate is refused and nothing arrives.
    const auto untrusted = NewOutput({"UseSSL=on", "GlobalLabel1=A"}, console.Port());
    // The refused attempt comes before the good one on the same server, so a request that had got
    // through would be counted below as well.
    EXPECT_THROW(untrusted->DoLog(Event(QStringLiteral("Song"))), Exception);
    // The console's own certificate file serves as the authority; apart from that entry the two
    // outputs are configured alike.
    const auto trusted = NewOutput({"UseSSL=on", "GlobalLabel1=A", "CAFile=" + certificate.CertificateFile()}, console.Port());
    trusted->DoLog(Event(QStringLiteral("Song")));
    const QList<TReceivedHTTPRequest> requests = console.WaitForRequests(1, 30000);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].Target, QByteArray("/action/setgloballabel?Token=&ObjectID=1&Name=A"));
}

TEST_F(DHDRESTLogInterfaceTest, AlbumArtIsUploadedAsASquarePNG)
{
    const QString defaultFile = fDir.filePath(QStringLiteral("default.png"));
    // The extra bytes after the PNG would be lost if the file were decoded and encoded again, so
    // they prove that the default file is sent byte for byte.
    const QByteArray defaultBytes = Picture(40, 30, "PNG") + QByteArray("trailing bytes stay");
    WriteFileBytes(defaultFile, defaultBytes);
    struct TRow
    {
        const char* Case;
        QByteArray Art;
        QString Filename;
        QString Geometry;
    };
    // 1000 x 500 scaled to fit 512 gives 512 x 256, and the rest of the 512 x 512 square stays
    // transparent. 300 x 300 is already square and below the limit, so it keeps its size. The last
    // row has no geometry, which marks the default file.
    const TRow rows[] = {
        {"1000 x 500: scaled into 512 x 512", Picture(1000, 500, "JPEG"), QStringLiteral("albumart.png"),
         QStringLiteral("512x512")},
        {"300 x 300: unscaled", Picture(300, 300, "JPEG"), QStringLiteral("albumart.png"), QStringLiteral("300x300")},
        {"no art: the default file", QByteArray(), QStringLiteral("default.png"), QString()},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Case);
        UseAlbumArt(row.Art);
        TPythonHTTPReceiver console;
        const auto output = NewOutput({"AlbumArtEnabled=on", "AlbumArtObject=3", "AlbumArtDefaultFile=" + defaultFile},
                                      console.Port());
        // The token contains a space because a multipart field carries it as it is, not
        // percent-encoded as in a label request.
        output->SetField(QStringLiteral("Token"), QStringLiteral("tok en"));
        // The name must end in "tagged.mp3"; with any other name all rows would end up with the
        // default file.
        output->DoLog(Event(QStringLiteral("Song"), QStringLiteral("/music/tagged.mp3")));
        const QList<TReceivedHTTPRequest> requests = console.WaitForRequests(1, 30000);
        ASSERT_EQ(requests.size(), 1);
        EXPECT_EQ(requests[0].Method, QStringLiteral("POST"));
        // No query here: token and object number travel in the body.
        EXPECT_EQ(requests[0].Target, QByteArray("/action/updatepic"));
        const QList<QStringList> parts = PythonParts(requests[0]);
        ASSERT_EQ(parts.size(), 3);
        EXPECT_EQ(parts[0].mid(0, 2), (QStringList{"Token", ""}));
        EXPECT_EQ(QByteArray::fromBase64(parts[0][3].toLatin1()), QByteArray("tok en"));
        EXPECT_EQ(parts[1][0], QStringLiteral("ObjectID"));
        EXPECT_EQ(QByteArray::fromBase64(parts[1][3].toLatin1()), QByteArray("3"));
        EXPECT_EQ(parts[2][0], QStringLiteral("file"));
        // Converted art gets a fixed name, while the default file is sent under its own name
        // without its directory.
        EXPECT_EQ(parts[2][1], row.Filename);
        EXPECT_EQ(parts[2][2], QStringLiteral("image/png"));
        const QByteArray file = QByteArray::fromBase64(parts[2][3].toLatin1());
        // The default file is neither scaled nor padded to a square, so its 40 x 30 picture skips
        // the geometry check.
        if (row.Geometry.isEmpty()) {
            EXPECT_EQ(file, defaultBytes);
            continue;
        }
        const QString upload = fDir.filePath(QStringLiteral("upload.png"));
        WriteFileBytes(upload, file);
        // Geometry, format, and the alpha of the top left corner and the centre.
        const TProcessResult identify = RunExternal(
            QStringLiteral("identify"),
            {QStringLiteral("-format"), QStringLiteral("%wx%h %m %[fx:p{0,0}.a] %[fx:p{w/2,h/2}.a]"), upload});
        // ImageMagick's identify must be installed for this step; a missing or failing tool ends
        // the test here.
        ASSERT_EQ(identify.ExitCode, 0) << identify.Errors.toStdString();
        // The last two numbers are alpha values. In the padded picture the corner is transparent
        // (0) and the centre opaque (1); the square one is opaque at both points.
        const QString expected = row.Geometry == QStringLiteral("512x512") ? QStringLiteral("512x512 PNG 0 1")
                                                                           : QStringLiteral("300x300 PNG 1 1");
        EXPECT_EQ(QString::fromLatin1(identify.Output).trimmed(), expected);
    }
}

TEST_F(DHDRESTLogInterfaceTest, AFailingConsoleCostsOneRequestPerEvent)
{
    TFailingConsole console;
    ASSERT_TRUE(console.Available()) << console.Error().toStdString();
    const QString defaultFile = fDir.filePath(QStringLiteral("default.png"));
    WriteFileBytes(defaultFile, Picture(10, 10, "PNG"));
    // Two labels and a picture would make three requests for one event, so a count of one shows
    // that the first error ends the event.
    const auto output = NewOutput({"GlobalLabel1=A", "GlobalLabel2=B", "AlbumArtEnabled=on",
                                   "AlbumArtDefaultFile=" + defaultFile},
                                  console.Port());
    // Label requests carry the token in their URL, so an error text that quoted the URL would show
    // it; the check below rules that out.
    output->SetField(QStringLiteral("Token"), QStringLiteral("never-shown"));
    for (int event = 1; event <= 2; ++event) {
        try {
            output->DoLog(Event(QStringLiteral("Song")));
            // Reached when DoLog returns without throwing; the loop still goes on to the count.
            ADD_FAILURE() << "no error";
        } catch (const Exception& error) {
            EXPECT_FALSE(error.Message().contains(QStringLiteral("never-shown"))) << error.Message().toStdString();
        }
        // The count runs on over both events: 1, then 2. The second event therefore tries the
        // console again after the first one failed.
        EXPECT_EQ(console.Count(), event);
    }
    // Nobody listening: the first request fails the event the same way.
    const auto unreachable = NewOutput({"GlobalLabel1=A"}, FreePort());
    EXPECT_THROW(unreachable->DoLog(Event(QStringLiteral("Song"))), Exception);
}

TEST_F(DHDRESTLogInterfaceTest, TemplatesAndPicturesAreCappedAndStoredByNumber)
{
    // Only the set templates are written; a missing key clears its template.
    const auto output = MakeInstanceObject<TDHDRESTLogInterface>(&fInstance);
    // Keys count from 1 and the array from 0: GlobalLabel3 is labels[2] and GlobalLabel500 is
    // labels[499], the last one used here.
    output->SetConfig(MakeRef<TConfigStringList>(QStringList{"GlobalLabel3=Three", "GlobalLabel500=Last"}).Get());
    TDHDRESTLogInterfaceGlobalLabelConfig labels = output->GetGlobalLabelConfig();
    EXPECT_EQ(labels[2], QStringLiteral("Three"));
    EXPECT_EQ(labels[499], QStringLiteral("Last"));
    EXPECT_TRUE(labels[0].isEmpty());
    const QStringList saved = output->GetConfig()->ToStringArray();
    EXPECT_TRUE(saved.contains(QStringLiteral("GlobalLabel3=Three")));
    // The "=" belongs to the search text; without it GlobalLabel10 or GlobalLabel100 would match
    // too.
    EXPECT_FALSE(saved.join(u'\n').contains(QStringLiteral("GlobalLabel1=")));
    output->SetConfig(MakeRef<TConfigStringList>(QStringList{"GlobalLabel3=Three"}).Get());
    EXPECT_TRUE(output->GetGlobalLabelConfig()[499].isEmpty());
    // labels is still the copy read after the first SetConfig, so it also brings back "Last" at
    // index 499 when it is set.
    labels[0] = QStringLiteral("One");
    output->SetGlobalLabelConfig(labels);
    EXPECT_EQ(output->GetGlobalLabelConfig()[0], QStringLiteral("One"));

    // A default file past the cap is refused before anything is read or sent.
    const QString huge = fDir.filePath(QStringLiteral("huge.png"));
    {
        // The inner block closes the file before the output looks at it. resize() gives it one
        // byte more than the cap without the test having to build that much data.
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(TDHDRESTLogInterface::cMaxPictureSize + 1));
    }
    // No art for the tagged file, so the output has to fall back to the oversized default file.
    UseAlbumArt({});
    const auto upload = NewOutput({"AlbumArtEnabled=on", "AlbumArtDefaultFile=" + huge}, fReceiver.Port());
    EXPECT_THROW(upload->DoLog(Event(QStringLiteral("Song"), QStringLiteral("/music/tagged.mp3"))), Exception);
    EXPECT_TRUE(fReceiver.RequestsAfter(300).isEmpty());
}

TEST_F(DHDRESTLogInterfaceTest, TheModuleProvidesTheOutput)
{
    EXPECT_TRUE(ModuleRegistrations(ClassOf<TDHDModule>()).contains(QStringLiteral("class TDHDRESTLogInterface")));
    const auto output = MakeInstanceObject<TDHDRESTLogInterface>(&fInstance);
    EXPECT_EQ(output->GetObjectClassID(), QStringLiteral("DHDREST"));
    EXPECT_EQ(output->GetObjectClassDescription(), QStringLiteral("DHD REST API"));
}

} // namespace
