/*
 * Drives the SMTP settings page the way a user would and checks what leaves it as mail, as dialog
 * text and as stored configuration. Canned replies take the place of the page's dialogs, so a
 * click on the test button runs through confirmation, recipient prompt and sending without a
 * window to answer. The receiver is a real SMTP server on the local host whose port is entered on
 * the page. Certificates are made per test, and the authority trusted at the time decides whether
 * a STARTTLS connection succeeds.
 */
#include "../ConfigPagesTestSupport.h"

#include "GUI/Config/Pages/Options/SMTPConfigPage.h"
#include "Support/AiosmtpdReceiver.h"
#include "Support/TestCertificate.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// First argument of the configuration calls, and also what IniFile() takes to find the file on
// disk; cSMTP is the section within it.
const QString cMain = QStringLiteral("Kestrova");
const QString cSMTP = QStringLiteral("SMTP");

class SMTPPageTest : public ConfigPagesTest
{
protected:
    // Replies to give and a record of what the page asked or reported. The defaults are those of a
    // user who agrees to everything, so a test sets only the reply that differs.
    struct TAnswers
    {
        bool Continue = true;
        bool SendIt = true;
        QString Recipient = QStringLiteral("desk@kestrova.test");
        // What the recipient prompt was offered each time it came up. Its size therefore also
        // counts the prompts: empty means the page never got that far.
        QStringList Prefilled;
        QStringList Messages;
        QStringList Errors;
    };
    // Replaces the page's four dialog hooks. The lambdas hold ioAnswers by reference, so it must
    // stay alive for as long as the page can be clicked, and a reply changed after this call takes
    // effect at the next click.
    static void Answer(TSMTPConfigPageForm& ioPage, TAnswers& ioAnswers)
    {
        ioPage.Confirm = [&ioAnswers](const QString&) { return ioAnswers.Continue; };
        ioPage.AskRecipient = [&ioAnswers](const QString& iCaption, const QString& iPrompt, QString& ioValue) {
            EXPECT_EQ(iCaption, QStringLiteral("Send test e-mail"));
            EXPECT_EQ(iPrompt, QStringLiteral("Recipient:"));
            // Recorded before the next line overwrites it, otherwise the list would hold the reply
            // instead of the page's suggestion.
            ioAnswers.Prefilled.append(ioValue);
            ioValue = ioAnswers.Recipient;
            return ioAnswers.SendIt;
        };
        ioPage.ShowInformation = [&ioAnswers](const QString& iText) { ioAnswers.Messages.append(iText); };
        ioPage.ShowError = [&ioAnswers](const QString& iText) { ioAnswers.Errors.append(iText); };
    }
};

TEST_F(SMTPPageTest, TheTestMailReachesARealServerInPlainAndOverSTARTTLS)
{
    TTestCertificateAuthority authority;
    ASSERT_TRUE(authority.Valid());
    // The CA file the mail client trusts: the test's own authority.
    TTrustedCertificate trust(authority.AuthorityFile());
    // Each round has its own server, page and answers, so the counts of mails and prompts start
    // again at zero.
    for (const bool tls : {false, true}) {
        SCOPED_TRACE(tls);
        // Empty paths start the receiver without a certificate for the plain round.
        TAiosmtpdReceiver server(tls ? authority.CertificateFile() : QString(), tls ? authority.KeyFile() : QString());
        ASSERT_GT(server.Port(), 0) << server.Error().toStdString();
        TSMTPConfigPageForm page(nullptr, &Instance());
        TAnswers answers;
        Answer(page, answers);
        page.HostEdit()->setText(QStringLiteral("127.0.0.1"));
        page.PortEdit()->setText(QString::number(server.Port()));
        // Entry 0 is plain and entry 1 is STARTTLS, as the stored values at the end of the loop
        // confirm.
        page.EncryptionBox()->setCurrentIndex(tls ? 1 : 0);
        page.SenderEdit()->setText(QStringLiteral("studio@kestrova.test"));
        page.DefaultRecipientEdit()->setText(QStringLiteral("default@kestrova.test"));
        page.TestButton()->click();
        ASSERT_TRUE(answers.Errors.isEmpty()) << answers.Errors.join(u'\n').toStdString();
        EXPECT_EQ(answers.Messages, QStringList{QStringLiteral("Test e-mail sent successfully.")});
        EXPECT_EQ(answers.Prefilled, QStringList{QStringLiteral("default@kestrova.test")});
        const QList<TReceivedMail> mails = server.WaitForMails(1, 60000);
        ASSERT_EQ(mails.size(), 1);
        // The address typed into the prompt wins over the default recipient, which served only as
        // the suggestion.
        EXPECT_EQ(mails[0].Recipients, QStringList{QStringLiteral("desk@kestrova.test")});
        EXPECT_EQ(mails[0].Header("Subject"), "Test from Kestrova");
        EXPECT_EQ(mails[0].OverTLS, tls);
        // The second time the recipient used last is offered.
        page.TestButton()->click();
        // value(1) yields an empty string when there was no second prompt, so the check fails
        // instead of reading past the end of the list.
        EXPECT_EQ(answers.Prefilled.value(1), QStringLiteral("desk@kestrova.test"));
        EXPECT_EQ(server.WaitForMails(2, 60000).size(), 2);
        // SaveConfig() is not called in this test, so the stored value shows that clicking the
        // test button writes the settings too.
        EXPECT_EQ(ReadBack(cMain, cSMTP, QStringLiteral("Encryption")),
                  tls ? QStringLiteral("STARTTLS") : QStringLiteral("None"));
    }
}

TEST_F(SMTPPageTest, AServerCertificateFromAnUntrustedAuthorityFailsTheTestMail)
{
    TTestCertificateAuthority authority;
    ASSERT_TRUE(authority.Valid());
    TTestCertificateAuthority other;
    ASSERT_TRUE(other.Valid());
    // Only the second authority is trusted while the server's certificate comes from the first, so
    // the certificate cannot be verified although both authorities are valid.
    TTrustedCertificate trust(other.AuthorityFile());
    TAiosmtpdReceiver server(authority.CertificateFile(), authority.KeyFile());
    ASSERT_GT(server.Port(), 0) << server.Error().toStdString();
    TSMTPConfigPageForm page(nullptr, &Instance());
    TAnswers answers;
    Answer(page, answers);
    page.HostEdit()->setText(QStringLiteral("127.0.0.1"));
    page.PortEdit()->setText(QString::number(server.Port()));
    page.EncryptionBox()->setCurrentIndex(1);
    page.TestButton()->click();
    EXPECT_EQ(answers.Errors.size(), 1);
    EXPECT_TRUE(answers.Messages.isEmpty());
    // That nothing arrives can only be shown by waiting a while first; an immediate look could
    // miss a mail still on its way.
    EXPECT_TRUE(server.MailsAfter(1000).isEmpty());
}

TEST_F(SMTPPageTest, CancelNeitherSavesNorSendsAndALineBreakInTheRecipientIsRefused)
{
    TAiosmtpdReceiver server;
    ASSERT_GT(server.Port(), 0) << server.Error().toStdString();
    // Written before the page is built, so the page starts with the receiver's port and the later
    // clicks would really reach it if they sent.
    Config().WriteString(cMain, cSMTP, QStringLiteral("Host"), QStringLiteral("127.0.0.1"));
    Config().WriteInteger(cMain, cSMTP, QStringLiteral("Port"), server.Port());
    TSMTPConfigPageForm page(nullptr, &Instance());
    TAnswers answers;
    Answer(page, answers);
    // Differs from the stored host, so a save despite the refused confirmation would show up in
    // the read-back.
    page.HostEdit()->setText(QStringLiteral("elsewhere.invalid"));
    answers.Continue = false;
    page.TestButton()->click();
    EXPECT_TRUE(answers.Prefilled.isEmpty());
    EXPECT_EQ(ReadBack(cMain, cSMTP, QStringLiteral("Host")), QStringLiteral("127.0.0.1"));

    page.HostEdit()->setText(QStringLiteral("127.0.0.1"));
    answers.Continue = true;
    // The second way out: the confirmation is accepted and the prompt appears once, but is
    // cancelled there.
    answers.SendIt = false;
    page.TestButton()->click();
    EXPECT_EQ(answers.Prefilled.size(), 1);

    answers.SendIt = true;
    // CR LF ends a header line, so the rest of this text would become a Bcc header of its own if
    // it were copied into the mail.
    answers.Recipient = QStringLiteral("desk@kestrova.test\r\nBcc: all@kestrova.test");
    page.TestButton()->click();
    // The count covers all three clicks: cancelling twice reports no error, and the refused
    // recipient reports exactly one.
    EXPECT_EQ(answers.Errors.size(), 1);
    EXPECT_TRUE(answers.Messages.isEmpty());
    EXPECT_TRUE(server.MailsAfter(1000).isEmpty());
}

TEST_F(SMTPPageTest, ThePortFallsBackTo25AndThePasswordIsMaskedAndNotStoredInTheClear)
{
    {
        TSMTPConfigPageForm page(nullptr, &Instance());
        EXPECT_EQ(page.PasswordEdit()->echoMode(), QLineEdit::Password);
        EXPECT_EQ(page.PortEdit()->text(), QStringLiteral("25"));
        EXPECT_EQ(page.EncryptionBox()->itemText(0), QStringLiteral("none"));
        EXPECT_TRUE(page.SenderEdit()->text().startsWith(QLatin1String("Kestrova@")));
        // No number, so the port is expected to be saved as 25 and not as the typed text.
        page.PortEdit()->setText(QStringLiteral("x"));
        page.PasswordEdit()->setText(QStringLiteral("s3cret-word"));
        page.SaveConfig();
    }
    EXPECT_EQ(ReadBack(cMain, cSMTP, QStringLiteral("Port")), QStringLiteral("25"));
    // Looks at the raw bytes of the file, because a read through the configuration would not show
    // in which form the password is stored.
    EXPECT_FALSE(FileBytes(IniFile(cMain)).contains("s3cret-word"));
    EXPECT_EQ(Config().ReadPassword(cMain, cSMTP, QStringLiteral("Password"), QString()), QStringLiteral("s3cret-word"));
    TSMTPConfigPageForm again(nullptr, &Instance());
    EXPECT_EQ(again.PasswordEdit()->text(), QStringLiteral("s3cret-word"));
}

} // namespace
