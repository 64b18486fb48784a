/*
 * Sends mails through TSSLEmail to a fake SMTP server on the local host and checks both the
 * commands the server received and the message itself. Each test starts from the same plain mail
 * and changes only the settings it is about. The server has to exist first, because its port goes
 * into the mail, and its records are read after it was joined or stopped. Failures are expected as
 * ESSLEmailError, and bad settings must be refused before a connection is opened.
 */
#include "Foundation/SSLEmail.h"

#include "lib/Foundation/Fakes/FakeSMTPServer.h"

#include <gtest/gtest.h>

#include <QByteArrayList>
#include <QElapsedTimer>
#include <QMap>
#include <QRegularExpression>
#include <QStringDecoder>

#include <functional>

namespace {

// Gives a complete mail that can be sent without encryption or credentials, so a test that changes
// one setting sees only the effect of that setting.
TSSLEmail PlainMail(int iPort)
{
    TSSLEmail mail(QStringLiteral("127.0.0.1"), iPort, QString(), QString());
    mail.edSSLConnection = false;
    mail.edSenderEmail = QStringLiteral("news@kestrova.test");
    mail.edToEmail = QStringLiteral("desk@kestrova.test");
    mail.edSubject = QStringLiteral("Log");
    mail.edBody = {QStringLiteral("Hello")};
    return mail;
}

// Names are stored in lower case because header names are case insensitive. If a header occurs
// twice, the later value replaces the earlier one.
struct TReceivedMail
{
    QMap<QByteArray, QByteArray> Headers; // lower-case name -> unfolded value
    QByteArray Body;
};

TReceivedMail ParseMail(const QByteArray& iData)
{
    TReceivedMail mail;
    const qsizetype split = iData.indexOf("\r\n\r\n");
    QByteArray head = iData.left(split);
    // A long header continues on the next line after a leading space. Joining has to come before
    // the split into lines, or the continuation would be taken for a header of its own.
    head.replace("\r\n ", " ");
    for (const QByteArray& line : head.split('\n')) {
        // Only the first colon separates name and value, so the colons in a time such as 14:07:09
        // stay in the value. trimmed() also removes the carriage return left by the split at line
        // feeds.
        const qsizetype colon = line.indexOf(':');
        mail.Headers.insert(line.left(colon).toLower(), line.mid(colon + 1).trimmed());
    }
    // The four bytes skipped are the two line breaks that end the header part.
    mail.Body = iData.mid(split + 4);
    return mail;
}

// Decodes the encoded words of a header; each one has to be valid UTF-8 by
// itself, so a word split inside a character fails here.
QString DecodeWords(const QByteArray& iValue)
{
    // Matches one encoded word of the form =?UTF-8?B?...?= and captures its base64 text. Whatever
    // stands between the words, such as blanks or a plain address, is left out of the result.
    static const QRegularExpression cWord(QStringLiteral(R"(=\?UTF-8\?B\?([A-Za-z0-9+/=]*)\?=)"));
    QString decoded;
    for (const QRegularExpressionMatch& word : cWord.globalMatch(QString::fromLatin1(iValue))) {
        // A new decoder for each word keeps the bytes of an unfinished character from being
        // completed by the next word.
        QStringDecoder utf8(QStringDecoder::Utf8);
        decoded += utf8.decode(QByteArray::fromBase64(word.captured(1).toLatin1()));
        EXPECT_FALSE(utf8.hasError()) << word.captured(0).toStdString();
    }
    return decoded;
}

TEST(SSLEmailTest, MessageHeadersBodyAndEnvelope)
{
    TFakeSMTPServer server;
    TSSLEmail mail = PlainMail(server.Port());
    mail.edSenderName = QStringLiteral("Studio Nord – Sendeablauf");
    mail.edToEmail = QStringLiteral("one@kestrova.test, two@kestrova.test");
    mail.edCCEmail = QStringLiteral("cc@kestrova.test");
    mail.edBCCEmail = QStringLiteral("hidden@kestrova.test");
    mail.edSubject = QStringLiteral("Größere Änderungen im Sendeplan für die Frühsendung am Wochenende, "
                                    "bitte prüfen €");
    // A line holding a single dot would end the message in SMTP if it were sent as it is. It has
    // to arrive as ordinary text.
    mail.edBody = {QStringLiteral("Zeile 1"), QStringLiteral("ÄÖÜ €"), QStringLiteral(".")};
    mail.edPriority = mpHigh;
    mail.SendEmail();
    server.Join();

    EXPECT_EQ(server.CommandsStartingWith("MAIL"), QByteArrayList{"MAIL FROM:<news@kestrova.test>"});
    // The comma-separated list becomes one command per address, without the blank, in the order
    // To, Cc, Bcc.
    EXPECT_EQ(server.CommandsStartingWith("RCPT"),
              (QByteArrayList{"RCPT TO:<one@kestrova.test>", "RCPT TO:<two@kestrova.test>",
                              "RCPT TO:<cc@kestrova.test>", "RCPT TO:<hidden@kestrova.test>"}));
    EXPECT_TRUE(server.CommandsStartingWith("AUTH").isEmpty());

    const TReceivedMail received = ParseMail(server.Data());
    const QByteArray from = received.Headers.value("from");
    // The address stays readable outside the encoded words. Only the display name, which has a
    // dash outside ASCII, is encoded.
    EXPECT_TRUE(from.endsWith(" <news@kestrova.test>")) << from.toStdString();
    EXPECT_EQ(DecodeWords(from), mail.edSenderName);
    EXPECT_EQ(received.Headers.value("reply-to"), "news@kestrova.test");
    EXPECT_EQ(received.Headers.value("to"), "one@kestrova.test, two@kestrova.test");
    EXPECT_EQ(received.Headers.value("cc"), "cc@kestrova.test");
    // Hidden recipients appear in the envelope commands only. The second check searches the whole
    // message, so the address can't slip in under another header either.
    EXPECT_FALSE(received.Headers.contains("bcc"));
    EXPECT_FALSE(server.Data().contains("hidden"));
    // The subject is long and full of multi-byte characters, so it tests where the encoder divides
    // its words.
    EXPECT_EQ(DecodeWords(received.Headers.value("subject")), mail.edSubject);
    EXPECT_FALSE(received.Headers.value("date").isEmpty());
    EXPECT_EQ(received.Headers.value("mime-version"), "1.0");
    EXPECT_EQ(received.Headers.value("content-type"), "text/plain; charset=UTF-8");
    EXPECT_EQ(received.Headers.value("content-transfer-encoding"), "base64");
    EXPECT_EQ(received.Headers.value("x-priority"), "2");
    // Each body line ends with CR LF, including the last one, and the single dot has survived.
    EXPECT_EQ(QString::fromUtf8(QByteArray::fromBase64(received.Body)), QStringLiteral("Zeile 1\r\nÄÖÜ €\r\n.\r\n"));
}

TEST(SSLEmailTest, PlainSubjectAndNormalPriority)
{
    TFakeSMTPServer server;
    TSSLEmail mail = PlainMail(server.Port());
    // Quotes need no change in a subject. In a sender name they end up inside a quoted string and
    // get a backslash, as the check on the from header shows.
    mail.edSubject = QStringLiteral("Daily \"log\" report");
    mail.edSenderName = QStringLiteral("Studio \"A\"");
    mail.SendEmail();
    server.Join();

    const TReceivedMail received = ParseMail(server.Data());
    EXPECT_EQ(received.Headers.value("subject"), "Daily \"log\" report");
    EXPECT_EQ(received.Headers.value("from"), "\"Studio \\\"A\\\"\" <news@kestrova.test>");
    // The priority was left untouched, and in that case no priority header is written.
    EXPECT_FALSE(received.Headers.contains("x-priority"));
    EXPECT_FALSE(received.Headers.contains("importance"));
}

TEST(SSLEmailTest, MessageIDTakesTheSenderDomain)
{
    struct TRow { const char* Sender; const char* Domain; };
    const TRow rows[] = {
        {"news@kestrova.test", "kestrova.test"},
        {"odd@first.test@second.test", "first.test"},
        {"station", "UNKNOWN"},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Sender);
        TFakeSMTPServer server;
        TSSLEmail mail = PlainMail(server.Port());
        mail.edSenderEmail = QString::fromLatin1(row.Sender);
        mail.SendEmail();
        server.Join();

        // The part before the @ must look like a UUID in lower-case hex. The domain is escaped so
        // that its dots match only dots.
        const QRegularExpression expected(
            QStringLiteral("^<[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}@%1>$")
                .arg(QRegularExpression::escape(QString::fromLatin1(row.Domain))));
        const QByteArray messageID = ParseMail(server.Data()).Headers.value("message-id");
        EXPECT_TRUE(expected.match(QString::fromLatin1(messageID)).hasMatch()) << messageID.toStdString();
    }
}

TEST(SSLEmailTest, AuthenticatesOnlyWithCredentials)
{
    struct TRow { const char* Name; const char* User; const char* Password; QByteArrayList Credentials; };
    const TRow rows[] = {
        {"no credentials", "", "", {}},
        {"user and password", "studio", "s3cret", {QByteArray("studio").toBase64(), QByteArray("s3cret").toBase64()}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        // The server offers LOGIN in both rows, so a missing AUTH command in the first row is due
        // to the empty credentials.
        TFakeSMTPServer server({.AuthMechanisms = "LOGIN"});
        TSSLEmail mail = PlainMail(server.Port());
        mail.edUserName = QString::fromLatin1(row.User);
        mail.edPassword = QString::fromLatin1(row.Password);
        mail.SendEmail();
        server.Join();

        const QByteArrayList auth = server.CommandsStartingWith("AUTH");
        EXPECT_EQ(auth.size(), row.Credentials.isEmpty() ? 0 : 1);
        // LOGIN sends the user name and the password as two separate base64 lines, so each must
        // appear as a line of its own.
        for (const QByteArray& credentials : row.Credentials)
            EXPECT_TRUE(server.Commands().contains(credentials));
    }
}

// The first mechanism of CRAM-MD5, LOGIN, PLAIN that the server offers is
// used, whatever order the server lists them in.
TEST(SSLEmailTest, MechanismsArePreferredInOrder)
{
    struct TRow { QByteArray Offered; QByteArray Used; int Connections; };
    // The first two rows offer the same mechanisms in opposite order and must give the same
    // choice. With PLAIN alone the server sees two connections.
    const TRow rows[] = {
        {"PLAIN LOGIN", "AUTH LOGIN", 1},
        {"LOGIN PLAIN", "AUTH LOGIN", 1},
        {"PLAIN LOGIN CRAM-MD5", "AUTH CRAM-MD5", 1},
        {"PLAIN", "AUTH PLAIN", 2},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Offered.toStdString());
        TFakeSMTPServer server({.AuthMechanisms = row.Offered, .Connections = row.Connections});
        TSSLEmail mail = PlainMail(server.Port());
        mail.edUserName = QStringLiteral("studio");
        mail.edPassword = QStringLiteral("s3cret");
        mail.SendEmail();
        server.Join();

        EXPECT_EQ(server.Connections(), row.Connections);
        // These counts cover all connections together. In the PLAIN row just one of the two
        // connections authenticates, and the mail is sent once, not twice.
        EXPECT_EQ(server.CommandsStartingWith("AUTH"), QByteArrayList{row.Used});
        EXPECT_EQ(server.CommandsStartingWith("MAIL").size(), 1);
        if (row.Used == "AUTH PLAIN") {
            // PLAIN puts a zero byte before the user name and another before the password: 1 + 6 +
            // 1 + 6 = 14. The length is passed explicitly because the text would otherwise end at
            // its first zero byte.
            EXPECT_TRUE(server.Commands().contains(QByteArray("\0studio\0s3cret", 14).toBase64()));
        }
    }
}

TEST(SSLEmailTest, FailuresRaise)
{
    struct TRow
    {
        const char* Name;
        TServerBehaviour Behaviour;
        std::function<void(TSSLEmail&)> Setup;
        QString ExpectedText;
    };
    // The first two rows differ only in edRequireTLS, which decides whether the failure is about
    // STARTTLS or about the SSL connection itself. The silent servers get short timeouts so that
    // the rows end quickly. In the last row one good recipient doesn't save the mail: a single
    // refusal fails the whole send.
    const TRow rows[] = {
        {"STARTTLS required but not offered", {},
         [](TSSLEmail& ioMail) { ioMail.edSSLConnection = ioMail.edRequireTLS = true; }, "STARTTLS"},
        {"implicit TLS against a plain server", {},
         [](TSSLEmail& ioMail) { ioMail.edSSLConnection = true; }, "SSL"},
        {"no greeting", {.Silence = TServerSilence::BeforeGreeting},
         [](TSSLEmail& ioMail) { ioMail.edConnectTimeoutMs = 300; }, "timed out"},
        {"no answer after EHLO", {.Silence = TServerSilence::AfterEHLO},
         [](TSSLEmail& ioMail) { ioMail.edResponseTimeoutMs = 1000; }, "response timeout"},
        {"rejected recipient", {.RejectedRecipient = "gone@kestrova.test"},
         [](TSSLEmail& ioMail) { ioMail.edToEmail = "desk@kestrova.test, gone@kestrova.test"; },
         "550 5.1.1 No such user here"},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        TFakeSMTPServer server(row.Behaviour);
        TSSLEmail mail = PlainMail(server.Port());
        row.Setup(mail);
        QElapsedTimer elapsed;
        elapsed.start();
        try {
            mail.SendEmail();
            ADD_FAILURE() << "no exception";
        } catch (const ESSLEmailError& e) {
            // The wording is compared without regard to case, and the message must also name the
            // host and port that were tried.
            EXPECT_TRUE(e.Message().contains(row.ExpectedText, Qt::CaseInsensitive)) << e.what();
            EXPECT_TRUE(e.Message().contains(QStringLiteral("127.0.0.1:%1").arg(server.Port()))) << e.what();
        }
        // A generous upper limit, which catches a send that hangs instead of giving up.
        EXPECT_LT(elapsed.elapsed(), 20000);
        // These dialogues break off at different points, so the server is stopped instead of being
        // joined as after a complete mail.
        server.Stop();
        // No message text may have reached the server, not even for the recipient it would have
        // accepted.
        EXPECT_TRUE(server.Data().isEmpty());
    }
}

TEST(SSLEmailTest, BadSettingsAreRejectedBeforeConnecting)
{
    struct TRow
    {
        const char* Name;
        std::function<void(TSSLEmail&)> Setup;
        QString ExpectedText;
    };
    // A line break in a header or an address could add headers or commands, so a lone carriage
    // return or line feed is refused as well as the pair. The list " , " has only blank entries
    // and counts as having no recipient.
    const TRow rows[] = {
        {"header in the subject", [](TSSLEmail& ioMail) { ioMail.edSubject = "Hi\r\nBcc: victim@else.test"; },
         "subject must not contain line breaks"},
        {"line feed in the sender name", [](TSSLEmail& ioMail) { ioMail.edSenderName = "Studio\nX-Evil: 1"; },
         "sender name"},
        {"command in a recipient",
         [](TSSLEmail& ioMail) { ioMail.edToEmail = "desk@kestrova.test>\r\nRCPT TO:<victim@else.test"; },
         "recipient list (To)"},
        {"carriage return in Bcc", [](TSSLEmail& ioMail) { ioMail.edBCCEmail = "a@kestrova.test\r"; },
         "recipient list (Bcc)"},
        {"no recipient", [](TSSLEmail& ioMail) { ioMail.edToEmail = " , "; }, "no recipient"},
        {"no server", [](TSSLEmail& ioMail) { ioMail.edSMTPServer.clear(); }, "No SMTP server"},
        {"port out of range", [](TSSLEmail& ioMail) { ioMail.edSMTPPort = 70000; }, "port 70000"},
        {"server name with a path", [](TSSLEmail& ioMail) { ioMail.edSMTPServer = "host/path"; },
         "server name \"host/path\""},
        {"credentials in the clear to another host",
         [](TSSLEmail& ioMail) {
             ioMail.edSMTPServer = "mail.kestrova.test";
             ioMail.edUserName = "studio";
             ioMail.edPassword = "s3cret";
         },
         "only over an encrypted connection"},
    };
    // One server serves the whole loop, because no row is expected to reach it.
    TFakeSMTPServer server;
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        // Each row gets a new mail, so a bad setting from one row can't cause the failure of the
        // next.
        TSSLEmail mail = PlainMail(server.Port());
        row.Setup(mail);
        try {
            mail.SendEmail();
            ADD_FAILURE() << "no exception";
        } catch (const ESSLEmailError& e) {
            EXPECT_TRUE(e.Message().contains(row.ExpectedText)) << e.what();
        }
    }
    server.Stop();
    // Checked once after the loop: a single connection from one of the rows that keep the local
    // address would show up here.
    EXPECT_FALSE(server.Connected());
}

} // namespace
