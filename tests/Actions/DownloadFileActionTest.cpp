/*
 * Tests the download action against local HTTP and FTP servers and the e-mail action against a
 * fake SMTP server. The download fixture keeps the temporary folder apart from the folder of the
 * target file, so a test can check that the old target survives a failure and that no file is left
 * behind. Failures are read as the message of the exception thrown by Execute. The e-mail fixture
 * supplies the server's host and port through the configuration, which must be written before the
 * action runs.
 */
#include "Actions/DownloadFileAction.h"

#include "Actions/ActionTestSupport.h"
#include "Actions/SendEmailAction.h"
#include "Classes/FTPTestServer.h"
#include "Classes/HTTPTestServer.h"
#include "Classes/Config/IniFileConfiguration.h"
#include "Foundation/LocalSettings.h"
#include "lib/Foundation/Fakes/FakeSMTPServer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

class DownloadFileActionTest : public ActionTestBase
{
protected:
    void SetUp() override
    {
        ActionTestBase::SetUp();
        ASSERT_TRUE(fTemp.isValid());
        ASSERT_TRUE(fFiles.isValid());
        fInstance.SetTempFolder(fTemp.path());
    }

    // All downloads go to the same local file, so LocalBytes shows the result of whichever action
    // ran last.
    TRef<TDownloadFileAction> NewDownload(const QString& iURL, TDownloadType iType = dtDirect)
    {
        const TRef<TDownloadFileAction> action = MakeInstanceObject<TDownloadFileAction>(&fInstance);
        action->SetURL(iURL);
        action->SetDownloadType(iType);
        action->SetLocalFilename(Local());
        return action;
    }
    QString Local() const { return fFiles.filePath(QStringLiteral("news.mp3")); }
    QByteArray LocalBytes() const
    {
        QFile file(Local());
        // The marker tells a missing file from an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }
    // Opening for writing truncates, so earlier content is gone. A failed assertion leaves only
    // this helper, not the test that called it.
    void WriteLocal(const QByteArray& iBytes) const
    {
        QFile file(Local());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(iBytes);
    }
    // Runs the action and turns the outcome into text. The marker for success matches none of the
    // expected messages, so a missing exception fails the comparison.
    QString FailureOf(TDownloadFileAction* iAction)
    {
        try {
            iAction->Execute(0, 0);
        } catch (const Exception& e) {
            return e.Message();
        }
        return QStringLiteral("<no failure>");
    }
    // Looks at files only; subfolders do not count.
    bool TempFolderIsEmpty() const { return QDir(fTemp.path()).isEmpty(QDir::Files | QDir::NoDotAndDotDot); }

    QTemporaryDir fTemp;
    QTemporaryDir fFiles;
};

// Items are inserted as they are, so the caller passes finished XML with its own escaping.
QByteArray Feed(const QByteArray& iItems)
{
    return "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>News</title>" + iItems + "</channel></rss>";
}

TEST_F(DownloadFileActionTest, ADirectDownloadReplacesTheLocalFileOnlyAfterSuccess)
{
    TTestHTTPServer server([](const TTestHTTPRequest& iRequest, TTestHTTPServer&, int iSocket) {
        if (iRequest.Target == "/news.mp3")
            TTestHTTPServer::Send(iSocket, TTestHTTPServer::Answer("200 OK", "new bulletin"));
        else
            TTestHTTPServer::Send(iSocket, TTestHTTPServer::Answer("404 Not Found", "gone"));
    });
    WriteLocal("old bulletin");
    const QString base = QStringLiteral("HTTP://127.0.0.1:%1").arg(server.Port());
    const TRef<TDownloadFileAction> missing = NewDownload(base + QStringLiteral("/missing.mp3"));
    const QString failure = FailureOf(missing.Get());
    // An HTTP error status counts as a failure, so the body sent with the 404 must not end up in
    // the local file.
    EXPECT_TRUE(failure.contains(QStringLiteral("404"))) << failure.toStdString();
    EXPECT_EQ(LocalBytes(), "old bulletin");

    // Upper-case schemes are http as well; the credentials become HTTP
    // authentication and appear in no log line.
    const TRef<TDownloadFileAction> action = NewDownload(base + QStringLiteral("/news.mp3"));
    action->SetUser(QStringLiteral("studio"));
    action->SetPassword(QStringLiteral("s3cret"));
    // Taken after the failed download, so its log lines stay out of the exact comparison below.
    const qsizetype logged = fInstance.SystemLog().Entries().size();
    action->Execute(0, 0);
    EXPECT_EQ(LocalBytes(), "new bulletin");
    // The missing file was the first request and this one is the second, so the last entry is the
    // one with the credentials.
    ASSERT_TRUE(server.WaitForRequests(2));
    // Basic authentication sends user and password joined by a colon, in Base64.
    EXPECT_EQ(server.Requests().last().Header("Authorization"), "Basic " + QByteArray("studio:s3cret").toBase64());
    const QStringList messages = LoggedMessages(logged);
    EXPECT_EQ(messages, (QStringList{QStringLiteral("Downloading %1/news.mp3 to %2").arg(base, Local()),
                                     QStringLiteral("Download of %1/news.mp3 finished").arg(base)}));
    EXPECT_TRUE(TempFolderIsEmpty());
}

TEST_F(DownloadFileActionTest, AFeedGivesTheEnclosureOfItsFirstItem)
{
    QByteArray feed;
    // The feed is captured by reference, so the test can change the answer between runs. It is
    // declared before the server and therefore outlives it.
    TTestHTTPServer server([&feed](const TTestHTTPRequest& iRequest, TTestHTTPServer&, int iSocket) {
        if (iRequest.Target == "/feed.xml")
            TTestHTTPServer::Send(iSocket, TTestHTTPServer::Answer("200 OK", feed));
        else
            TTestHTTPServer::Send(iSocket, TTestHTTPServer::Answer("200 OK", "episode " + iRequest.Target));
    });
    const QString feedURL = server.URL(QStringLiteral("/feed.xml"));
    const TRef<TDownloadFileAction> action = NewDownload(feedURL, dtAtom);
    WriteLocal("old");

    const QByteArray first = server.URL(QStringLiteral("/e2.mp3")).toUtf8();
    // The position in the document decides, not the title: the item called 2 comes first, so
    // /e2.mp3 is fetched and /e1.mp3 is not.
    feed = Feed("<item><title>2</title><enclosure url=\"" + first + "\" type=\"audio/mpeg\"/></item>"
                "<item><title>1</title><enclosure url=\"" + server.URL(QStringLiteral("/e1.mp3")).toUtf8()
                + "\"/></item>");
    action->Execute(0, 0);
    EXPECT_EQ(LocalBytes(), "episode /e2.mp3");
    EXPECT_TRUE(LoggedMessages().contains(QStringLiteral("Current item is: %1").arg(QString::fromUtf8(first))));

    const struct
    {
        QByteArray Feed;
        // Only the beginning of the message, because the XML parser's own text follows "Invalid
        // feed: ".
        QString Failure;
    } failures[] = {
        {Feed("<item><title>no file</title></item>"), "No items found"},
        // A feed cannot point the download at a local file.
        {Feed("<item><enclosure url=\"file:///etc/passwd\"/></item>"), "Protocol not supported: file"},
        {"<!DOCTYPE rss [<!ENTITY big \"xxxxxxxx\">]><rss><channel><item><enclosure url=\"&big;\"/></item>"
         "</channel></rss>",
         "The feed declares a document type, which is not accepted"},
        {"<rss><channel>", "Invalid feed: "},
    };
    for (const auto& row : failures) {
        SCOPED_TRACE(row.Feed.toStdString());
        feed = row.Feed;
        // The successful run replaced the file, so each row first restores known content.
        WriteLocal("old");
        const QString failure = FailureOf(action.Get());
        EXPECT_TRUE(failure.startsWith(row.Failure)) << failure.toStdString();
        EXPECT_EQ(LocalBytes(), "old");
    }
    EXPECT_TRUE(TempFolderIsEmpty());
}

TEST_F(DownloadFileActionTest, FTPDownloadsAndTheRefusedForms)
{
    QTemporaryDir served;
    {
        // The inner block closes the file, which writes its content to disk before the server can
        // deliver it.
        QFile file(served.filePath(QStringLiteral("take 1.mp3")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("from ftp");
    }
    TFTPTestServer server(served.path());
    // Without a server the test is skipped and not failed; GTEST_SKIP leaves the test at this
    // point.
    if (!server.Available())
        GTEST_SKIP() << "No FTP server: " << server.Error().toStdString();
    const TRef<TDownloadFileAction> action =
        NewDownload(QStringLiteral("ftp://127.0.0.1:%1/take%201.mp3").arg(server.Port()));
    action->SetUser(QStringLiteral("kestrova"));
    action->SetPassword(QStringLiteral("s3cret"));
    action->Execute(0, 0);
    EXPECT_EQ(LocalBytes(), "from ftp");

    WriteLocal("old");
    action->SetPassword(QStringLiteral("wrong"));
    // The error text must not repeat the password. The unchanged file below shows that the login
    // was refused.
    EXPECT_FALSE(FailureOf(action.Get()).contains(QStringLiteral("wrong")));
    EXPECT_EQ(LocalBytes(), "old");

    // Feeds are not accepted over FTP, although a direct download from the same address worked
    // above.
    action->SetDownloadType(dtAtom);
    EXPECT_EQ(FailureOf(action.Get()), QStringLiteral("Unsupported format and protocol"));
    action->SetURL(QStringLiteral("file:///etc/passwd"));
    EXPECT_EQ(FailureOf(action.Get()), QStringLiteral("Protocol not supported: file"));
    // The file address is still set, yet the message is now about the local name, so that check
    // comes before the one for the protocol.
    action->SetLocalFilename(QString());
    EXPECT_EQ(FailureOf(action.Get()), QStringLiteral("No local filename was specified."));
    // One check is enough for all the refused forms, because the file was last written before
    // them.
    EXPECT_EQ(LocalBytes(), "old");
    EXPECT_TRUE(TempFolderIsEmpty());
}

// The caption replaces user and password in the address with one placeholder and leaves host and
// path readable.
TEST_F(DownloadFileActionTest, StoredFieldsHideThePasswordAndTheCaptionTheCredentials)
{
    const TRef<TDownloadFileAction> action =
        NewDownload(QStringLiteral("https://desk:pw@127.0.0.1/feed.xml"), dtAtom);
    action->SetPassword(QStringLiteral("s3cret"));
    EXPECT_EQ(action->GetCaption(), QStringLiteral("Download file: https://***@127.0.0.1/feed.xml"));
    const QString xml = action->GetXML(false);
    EXPECT_TRUE(xml.startsWith(QStringLiteral("<Action Class=\"DownloadFile\"><Type>Atom</Type>"))) << xml.toStdString();
    // Only the XML text hides the password. The clone below must still have the real value, or a
    // copied action could not log in.
    EXPECT_FALSE(xml.contains(QStringLiteral("s3cret")));
    const TRef<IAction> copy = action->CloneAsAction();
    EXPECT_EQ(QueryForced<IDownloadFileAction>(copy)->GetPassword(), QStringLiteral("s3cret"));
    EXPECT_EQ(QueryForced<IDownloadFileAction>(copy)->GetDownloadType(), dtAtom);
}

class SendEmailActionTest : public ActionTestBase
{
protected:
    void SetUp() override
    {
        ActionTestBase::SetUp();
        fConfig = MakeRef<TIniFileConfiguration>(fDir.path());
        fInstance.SetConfig(fConfig.Get());
    }
    void TearDown() override
    {
        // The instance lets go of the configuration here, while fConfig keeps it alive until the
        // fixture is destroyed.
        fInstance.SetConfig(nullptr);
        FinalizeLocalSettings();
        ActionTestBase::TearDown();
    }

    QTemporaryDir fDir;
    TRef<IConfiguration> fConfig;
};

TEST_F(SendEmailActionTest, SubjectAndBodyAreExpandedOnlyWithVariables)
{
    // 10:00:00; offsets play no part in an e-mail.
    fInstance.SetNow(TDateTime(46023.0 + 10.0 / 24.0));
    for (const bool variables : {false, true}) {
        SCOPED_TRACE(variables);
        // A new server for each pass, so its recorded data holds a single mail. Its port can
        // differ, which is why the configuration is written again.
        TFakeSMTPServer server;
        const QString category = QStringLiteral("Kestrova");
        const QString section = QStringLiteral("SMTP");
        fConfig->WriteString(category, section, QStringLiteral("Host"), QStringLiteral("127.0.0.1"));
        fConfig->WriteInteger(category, section, QStringLiteral("Port"), server.Port());
        const TRef<TSendEmailAction> action = MakeInstanceObject<TSendEmailAction>(&fInstance);
        action->SetRecipient(QStringLiteral("desk%h@kestrova.test"));
        action->SetSubject(QStringLiteral("Log %h"));
        action->SetBody(QStringLiteral("at %h:%m"));
        action->SetTimeOffset(3600);
        if (variables)
            action->SetOptions({aoUseVariables});
        // Neither this 7200 nor the 3600 set above may move the time: %h must still give 10.
        action->Execute(0, 7200);
        // Waits for the server to finish, so that its records are complete before they are read.
        server.Join();
        // The recipient is not expanded in either pass; %h stays in the address even with
        // aoUseVariables.
        EXPECT_EQ(server.CommandsStartingWith("RCPT"), QByteArrayList{"RCPT TO:<desk%h@kestrova.test>"});
        const QByteArray subject = variables ? "Subject: Log 10\r\n" : "Subject: Log %h\r\n";
        EXPECT_TRUE(server.Data().contains(subject)) << server.Data().toStdString();
        const QByteArray body = variables ? "at 10:00" : "at %h:%m";
        // The body may be sent as plain text or in Base64, and both are accepted. The Base64 form
        // includes the closing line end, because encoding the body without it would give a
        // different text.
        EXPECT_TRUE(server.Data().contains((body + "\r\n").toBase64()) || server.Data().contains(body))
            << server.Data().toStdString();
    }
}

} // namespace
