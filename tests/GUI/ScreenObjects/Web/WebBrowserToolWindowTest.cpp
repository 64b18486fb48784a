// The web browser screen object: which addresses a remote may send, the
// profile folder and the dialog offscreen; on a real X server (through
// WebBrowserProgram) a page from python's http.server whose script fetches
// a second address, SETURL, and an engine that cannot start.

#include "GUI/ScreenObjects/Web/ScreenObjectsWebModule.h"
#include "GUI/ScreenObjects/Web/WebBrowserToolWindow.h"
#include "GUI/ScreenObjects/Web/WebBrowserToolWindowConfig.h"

#include "GUI/GUITestSupport.h"
#include "GUI/Support/X11DragTestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

TEST(WebBrowserRulesTest, ARemoteSendsOnlyWebAddresses)
{
    struct TCase
    {
        const char* URL;
        bool Taken;
    };
    for (const TCase& test : {TCase{"http://127.0.0.1:8080/page.html", true}, TCase{"https://example.org/", true},
                              TCase{"HTTPS://example.org/a?b=c", true}, TCase{"file:///etc/passwd", false},
                              TCase{"javascript:alert(1)", false}, TCase{"data:text/html,<b>x</b>", false},
                              TCase{"ftp://example.org/", false}, TCase{"http://", false}, TCase{"", false},
                              TCase{"/etc/passwd", false}, TCase{"example.org", false}})
        EXPECT_EQ(IsRemoteWebAddress(QUrl(QString::fromLatin1(test.URL), QUrl::StrictMode)), test.Taken) << test.URL;
}

// The root folder may come with or without its closing slash; both forms have to give one and the
// same folder, with a single slash before the last part.
TEST(WebBrowserRulesTest, EachInstanceKeepsItsProfileInItsRootFolder)
{
    EXPECT_EQ(TWebBrowserToolWindowForm::ProfileFolder(QStringLiteral("/srv/studio/")), QStringLiteral("/srv/studio/WebView2"));
    EXPECT_EQ(TWebBrowserToolWindowForm::ProfileFolder(QStringLiteral("/srv/studio")), QStringLiteral("/srv/studio/WebView2"));
}

TEST(WebBrowserRulesTest, TheDialogMovesTheURL)
{
    TGUITestInstance test;
    const TRef<TWebBrowserToolWindowConfigObject> object =
        MakeInstanceObject<TWebBrowserToolWindowConfigObject>(&test.Instance());
    object->SetURL(QStringLiteral("http://studio.local/now.html"));
    TWebBrowserToolWindowConfigForm dialog(nullptr, nullptr, &test.Instance());
    dialog.Load(object.Get());
    EXPECT_EQ(dialog.URLEdit()->text(), QStringLiteral("http://studio.local/now.html"));
    // The blanks around the address are deliberate: accept() has to trim them before it stores the
    // text, both in the object and in the configuration read below.
    dialog.URLEdit()->setText(QStringLiteral(" https://studio.local/next.html "));
    dialog.accept();
    EXPECT_EQ(object->GetURL(), QStringLiteral("https://studio.local/next.html"));
    EXPECT_EQ(object->GetConfig()->ReadString(QStringLiteral("URL"), QString()), QStringLiteral("https://studio.local/next.html"));
    EXPECT_TRUE(object->GetCapabilities().Contains(twcExecuteCommand)) << "the object takes commands";
}

TEST(WebBrowserRulesTest, TheSandboxIsSwitchedOffOnlyForRootAndThatIsLogged)
{
    const QByteArray old = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
    // Cleared first, so that a value found after Initialize() was set by the module and not
    // inherited from the shell that runs the tests.
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    TGUITestInstance test;
    const TRef<TScreenObjectsWebModule> module = MakeInstanceObject<TScreenObjectsWebModule>(&test.Instance());
    module->Initialize();
    // The expectation follows the user who runs the tests: root expects the variable and exactly
    // one log entry, anyone else expects neither.
    const bool root = geteuid() == 0;
    EXPECT_EQ(qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"), root);
    int logged = 0;
    for (const TFakeLogEntry& entry : test.Instance().SystemLog().Entries())
        logged += entry.Message.contains(QStringLiteral("sandbox is switched off")) ? 1 : 0;
    EXPECT_EQ(logged, root ? 1 : 0);
    module->Finalize();
    if (!old.isNull())
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", old);
}

// python3 -m http.server on a folder of its own, on a free loopback port;
// its log lines are the requests it served.
class THTTPServer
{
public:
    explicit THTTPServer(const QString& iFolder)
    {
        // The server prints its "port" line to stdout but its request lines to stderr; merging the
        // two puts both into fLog.
        fProcess.setProcessChannelMode(QProcess::MergedChannels);
        // Port 0 lets the system choose a free port, so test runs side by side do not collide.
        // With -u python does not buffer its output, otherwise the line with the port could stay
        // in the pipe until the deadline.
        fProcess.start(QStringLiteral("python3"), {QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"),
                                                   QStringLiteral("0"), QStringLiteral("--bind"), QStringLiteral("127.0.0.1"),
                                                   QStringLiteral("--directory"), iFolder});
        const QRegularExpression serving(QStringLiteral("port (\\d+)"));
        QDeadlineTimer deadline(30000);
        // Ends when the port is known, after 30 seconds or when python has ended. In the last two
        // cases fPort stays 0, which is how SetUp() learns that there is no server. The output is
        // gathered in fLog because the line may arrive in pieces: "... port 40123 ..." gives
        // 40123.
        while (fPort == 0 && !deadline.hasExpired() && fProcess.state() != QProcess::NotRunning) {
            fProcess.waitForReadyRead(200);
            fLog += QString::fromUtf8(fProcess.readAll());
            const QRegularExpressionMatch match = serving.match(fLog);
            if (match.hasMatch())
                fPort = match.captured(1).toInt();
        }
    }
    ~THTTPServer()
    {
        // The server runs until it is stopped, so it is killed; the wait lets the process end
        // before fProcess is destroyed.
        fProcess.kill();
        fProcess.waitForFinished(5000);
    }
    int Port() const { return fPort; }
    QString URL(const QString& iPath) const { return QStringLiteral("http://127.0.0.1:%1/%2").arg(fPort).arg(iPath); }
    // True once the log holds a request for iPath.
    bool WaitForRequest(const QString& iPath)
    {
        QDeadlineTimer deadline(30000);
        // What was read earlier is looked at first. The log is never emptied, so a request that
        // came in during a previous wait counts at once.
        while (!Requested(iPath)) {
            if (deadline.hasExpired())
                return false;
            // Short waits of 200 ms keep the deadline checked even when the server writes nothing.
            fProcess.waitForReadyRead(200);
            fLog += QString::fromUtf8(fProcess.readAll());
        }
        return true;
    }
    // A log line holds the request as "GET /second.txt HTTP/1.1" in quotes. The quote in front and
    // the blank behind make the whole path match, not just its beginning. The answer's status is
    // not looked at, so a request answered with 404 counts too.
    bool Requested(const QString& iPath) const { return fLog.contains(QStringLiteral("\"GET /") + iPath + u' '); }
    const QString& Log() const { return fLog; }

private:
    QProcess fProcess;
    QString fLog;
    int fPort = 0;
};

// Serves a temporary folder with three small files on the loopback address, and leaves it to each
// test to start the browser program with the address it wants.
class WebBrowserX11Test : public X11DragTest::TX11DragTestBase
{
protected:
    WebBrowserX11Test()
        : TX11DragTestBase(QStringLiteral(KESTROVA_TEST_BUILD_DIR "/WebBrowserProgram"),
                           {QStringLiteral("Xvfb"), QStringLiteral("python3")}, {})
    {
    }
    void SetUp() override
    {
        TX11DragTestBase::SetUp();
        // A skip or a fatal failure in the base's SetUp() returns only from that function, so it
        // is asked for here before any server is started.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(fSite.isValid());
        // The script's fetch is what the first test looks for: a request for second.txt in the
        // server's log proves that the page's script ran and reached the server.
        Write(QStringLiteral("index.html"),
              "<html><head><title>first</title></head><body>Studio page<script>"
              "fetch('/second.txt').then(r => r.text()).then(t => { document.title = t; });"
              "</script></body></html>");
        Write(QStringLiteral("second.txt"), "second");
        Write(QStringLiteral("other.html"), "<html><body>Other page</body></html>");
        fServer = std::make_unique<THTTPServer>(fSite.path());
        ASSERT_NE(fServer->Port(), 0) << fServer->Log().toStdString();
    }
    void Write(const QString& iName, const QByteArray& iText)
    {
        // The file is closed, and so written out, when Write() returns, before the server is
        // started on the folder.
        QFile file(QDir(fSite.path()).filePath(iName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(iText);
    }

    // Declared before fServer and therefore destroyed after it: the server has stopped when its
    // folder is removed.
    QTemporaryDir fSite;
    std::unique_ptr<THTTPServer> fServer;
};

TEST_F(WebBrowserX11Test, APageAndItsScriptsRequestFromTheServerAndSETURLShowsAnotherPage)
{
    X11DragTest::TDragTestProgram& program = Start(0, fServer->URL(QStringLiteral("index.html")));
    // The 1 in the answer says that the last load succeeded; it is not the count. Waiting here
    // makes sure the questions below are put to a loaded page.
    ASSERT_EQ(program.Ask("waitload 1"), QStringLiteral("LOADED 1"));
    EXPECT_TRUE(fServer->WaitForRequest(QStringLiteral("index.html")));
    EXPECT_TRUE(fServer->WaitForRequest(QStringLiteral("second.txt"))) << fServer->Log().toStdString();
    EXPECT_TRUE(program.Ask("profile").endsWith(QStringLiteral("/WebView2")));
    EXPECT_EQ(program.Ask("fileaccess"), QStringLiteral("FILEACCESS 0")) << "a web page reads no local files";

    const QString other = fServer->URL(QStringLiteral("other.html"));
    EXPECT_EQ(program.Ask("command SETURL " + other.toUtf8()), QStringLiteral("OK"));
    // The program counts loads from its start, so 2 stands for index.html and then other.html.
    ASSERT_EQ(program.Ask("waitload 2"), QStringLiteral("LOADED 1"));
    EXPECT_EQ(program.Ask("url"), QStringLiteral("URL ") + other);
    // SETURL moves only the window; the configuration keeps index.html, which "apply" returns to
    // further down.
    EXPECT_EQ(program.Ask("stored"), QStringLiteral("STORED ") + fServer->URL(QStringLiteral("index.html")));
    EXPECT_TRUE(fServer->WaitForRequest(QStringLiteral("other.html")));

    // Not from a remote: a local file, a script address.
    for (const char* refused : {"file:///etc/hostname", "javascript:document.title='x'"}) {
        // The program answers OK whatever the window did with the command, so a refusal shows only
        // in the address, which has to stay on other.html.
        EXPECT_EQ(program.Ask(QByteArray("command SETURL ") + refused), QStringLiteral("OK"));
        EXPECT_EQ(program.Ask("url"), QStringLiteral("URL ") + other) << refused;
    }
    // The configuration applied again shows the stored page.
    EXPECT_EQ(program.Ask("apply"), QStringLiteral("OK"));
    // The third load since the start: index.html, other.html and now index.html again.
    ASSERT_EQ(program.Ask("waitload 3"), QStringLiteral("LOADED 1"));
    EXPECT_EQ(program.Ask("url"), QStringLiteral("URL ") + fServer->URL(QStringLiteral("index.html")));
    EXPECT_EQ(program.Ask("errors"), QStringLiteral("ERRORS 0"));
}

TEST_F(WebBrowserX11Test, OnlyAStoredLocalPageReadsLocalFiles)
{
    // A file: address, the kind a remote may not send; here it comes from the configuration, which
    // may hold one.
    const QString local = QUrl::fromLocalFile(QDir(fSite.path()).filePath(QStringLiteral("other.html"))).toString();
    X11DragTest::TDragTestProgram& program = Start(0, local);
    ASSERT_EQ(program.Ask("waitload 1"), QStringLiteral("LOADED 1"));
    EXPECT_EQ(program.Ask("fileaccess"), QStringLiteral("FILEACCESS 1"));
    // The permission has to go with the page: after the move from the stored local page to a web
    // page the setting must be off again.
    EXPECT_EQ(program.Ask("command SETURL " + fServer->URL(QStringLiteral("index.html")).toUtf8()), QStringLiteral("OK"));
    ASSERT_EQ(program.Ask("waitload 2"), QStringLiteral("LOADED 1"));
    EXPECT_EQ(program.Ask("fileaccess"), QStringLiteral("FILEACCESS 0")) << "a page a remote chose";
}

// The engine's render process is started through a program that ends at once.
TEST_F(WebBrowserX11Test, AnEngineThatCannotStartWritesOneError)
{
    const QByteArray old = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    // Set in the test's own environment before Start(), because the program inherits it from
    // there. It is put back right after, so that later tests start a working engine.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--renderer-cmd-prefix=/bin/false");
    X11DragTest::TDragTestProgram& program = Start(0, fServer->URL(QStringLiteral("index.html")));
    // A null value means the variable did not exist, so it is removed again instead of being left
    // behind empty.
    if (old.isNull())
        qunsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    else
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", old);
    QDeadlineTimer deadline(30000);
    QString errors;
    // The failure is logged some time after the window is shown, so the count is polled until it
    // leaves 0 or 30 seconds are over.
    while ((errors = program.Ask("errors")) == QLatin1String("ERRORS 0") && !deadline.hasExpired())
        QThread::msleep(100);
    EXPECT_EQ(errors, QStringLiteral("ERRORS 1"));
    // Applying the configuration once more meets the same broken engine, and the count has to stay
    // at 1.
    EXPECT_EQ(program.Ask("apply"), QStringLiteral("OK"));
    EXPECT_EQ(program.Ask("errors"), QStringLiteral("ERRORS 1")) << "reported once";
}

} // namespace
