/*
 * Sends real mails from the system log output and the item log output to a local SMTP receiver and
 * checks what arrives there. Server settings come from an ini configuration attached to the
 * instance, while subject, body and recipient come from each output's own settings. The receiver
 * must be started first, because ConfigureSMTP needs its port, and the settings are written before
 * the output sends. Failed sends show up in the instance's local-only system log messages, which
 * also serve as the explanation when an expected mail is missing.
 */
#include "logging/EmailLogInterface.h"

#include "Classes/Config/ConfigStringList.h"
#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/Instance/ItemRoutines.h"
#include "Foundation/DateTimeFormat.h"
#include "Foundation/LocalSettings.h"
#include "Support/AiosmtpdReceiver.h"
#include "Support/TestCertificate.h"
#include "logging/LoggingTestSupport.h"
#include "logging/SystemLogInterfaces.h"

#include <QDateTime>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString cCategory = QStringLiteral("Kestrova");
const QString cSection = QStringLiteral("SMTP");

TSystemLogEntry Entry(TLogCategory iCategory, const QString& iMessage)
{
    TSystemLogEntry entry;
    // A fixed time, so the expected body can be built from the same value.
    entry.Timestamp = TDateTime::FromQDateTime(QDateTime(QDate(2024, 3, 7), QTime(14, 5, 9)));
    entry.LogLevel = iCategory;
    entry.LogMessage = iMessage;
    return entry;
}

class EmailLogOutputsTest : public TLoggingTestBase, public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fDir.isValid());
        // The configuration works in the temporary directory, so that directory is checked first.
        fConfig = MakeRef<TIniFileConfiguration>(fDir.path());
        fInstance.SetConfig(fConfig.Get());
    }
    void TearDown() override
    {
        // The instance is detached from the configuration before the local settings are finalized
        // and before the fixture drops its own reference.
        fInstance.SetConfig(nullptr);
        FinalizeLocalSettings();
    }

    void ConfigureSMTP(int iPort, const QString& iEncryption)
    {
        fConfig->WriteString(cCategory, cSection, QStringLiteral("Host"), QStringLiteral("127.0.0.1"));
        fConfig->WriteInteger(cCategory, cSection, QStringLiteral("Port"), iPort);
        fConfig->WriteString(cCategory, cSection, QStringLiteral("Encryption"), iEncryption);
        fConfig->WriteString(cCategory, cSection, QStringLiteral("SenderAddress"), QStringLiteral("studio@kestrova.test"));
        // This recipient applies to outputs that configure none of their own; the item log test
        // below overrides it.
        fConfig->WriteString(cCategory, cSection, QStringLiteral("DefaultRecipient"),
                             QStringLiteral("desk@kestrova.test"));
    }

    template <class T>
    TRef<T> NewOutput(const QStringList& iConfig)
    {
        // The output is returned inactive, so a test can still set a rate limit before activating
        // it.
        const TRef<T> output = MakeInstanceObject<T>(&fInstance);
        output->SetConfig(MakeRef<TConfigStringList>(iConfig).Get());
        return output;
    }

    // Declared before fConfig and therefore destroyed after it: the directory outlasts the
    // fixture's reference to the configuration.
    QTemporaryDir fDir;
    TRef<TIniFileConfiguration> fConfig;
};

TEST_F(EmailLogOutputsTest, TheSystemLogOutputMailsWithTheDefaultBodyInPlainAndOverSTARTTLS)
{
    TTestCertificate certificate;
    ASSERT_TRUE(certificate.Valid());
    // Declared outside the loop, so the certificate and its trust setting last for both rounds.
    TTrustedCertificate trust(certificate.CertificateFile());
    for (const bool tls : {false, true}) {
        SCOPED_TRACE(tls ? "STARTTLS" : "plain");
        // Empty file names start the receiver without TLS. Each round has a new receiver, so the
        // port has to be configured again.
        TAiosmtpdReceiver server(tls ? certificate.CertificateFile() : QString(),
                                 tls ? certificate.KeyFile() : QString());
        ASSERT_TRUE(server.Available()) << server.Error().toStdString();
        ConfigureSMTP(server.Port(), tls ? QStringLiteral("STARTTLS") : QStringLiteral("None"));
        const auto output = NewOutput<TEmailSystemLogInterface>({QStringLiteral("Subject=$LEVEL: $MESSAGE")});
        output->SetActive(true);
        const TSystemLogEntry entry = Entry(lcWarning, QStringLiteral("Disk full"));
        output->Log(entry);
        const QList<TReceivedMail> mails = server.WaitForMails(1);
        output->SetActive(false);
        ASSERT_EQ(mails.size(), 1) << fInstance.SystemLog().LocalOnlyMessages().join(u'\n').toStdString();
        // This is what the receiver saw, so it proves that the connection really was encrypted and
        // not just configured to be.
        EXPECT_EQ(mails[0].OverTLS, tls);
        EXPECT_EQ(mails[0].Recipients, QStringList{QStringLiteral("desk@kestrova.test")});
        EXPECT_EQ(mails[0].Header("Subject"), QByteArray("Warning: Disk full"));
        // The time goes through the same formatter as the expected default body of level, time and
        // message, so no fixed date format is assumed. Trimming removes the line end that the mail
        // body carries.
        const QString time = FormatDateTimeEx(QStringLiteral("ddddd ttt"), false, entry.Timestamp);
        EXPECT_EQ(QString::fromUtf8(mails[0].Body()).trimmed(), QStringLiteral("Warning ") + time + QStringLiteral(" Disk full"));
    }
}

TEST_F(EmailLogOutputsTest, AFloodGivesAFewMailsAndOneSummary)
{
    TAiosmtpdReceiver server;
    ASSERT_TRUE(server.Available()) << server.Error().toStdString();
    ConfigureSMTP(server.Port(), QStringLiteral("None"));
    const auto output =
        NewOutput<TEmailSystemLogInterface>({QStringLiteral("Subject=$MESSAGE"), QStringLiteral("Body=$MESSAGE")});
    // With a limit of 2, the six entries give two mails of their own, and the other 6 - 2 = 4
    // share one summary, three mails in all. The final check waits 2000 ms, longer than the 1500
    // set here, to catch a late extra mail.
    output->SetRateLimit(2, 1500);
    output->SetActive(true);
    for (int n = 1; n <= 6; ++n)
        output->Log(Entry(lcError, QStringLiteral("Failure %1").arg(n)));
    const QList<TReceivedMail> mails = server.WaitForMails(3);
    ASSERT_EQ(mails.size(), 3);
    EXPECT_EQ(mails[0].Header("Subject"), QByteArray("Failure 1"));
    EXPECT_EQ(mails[1].Header("Subject"), QByteArray("Failure 2"));
    EXPECT_EQ(mails[2].Header("Subject"), QByteArray("4 further messages were held back"));
    // The summary replaces the configured body and has to name each held message, Failure 3 to
    // Failure 6.
    const QByteArray summary = mails[2].Body();
    for (int n = 3; n <= 6; ++n)
        EXPECT_TRUE(summary.contains(QStringLiteral("Failure %1").arg(n).toUtf8())) << summary.toStdString();
    EXPECT_EQ(mails[2].Recipients, QStringList{QStringLiteral("desk@kestrova.test")});
    // Nothing more: the held mails went into the summary.
    EXPECT_EQ(server.MailsAfter(2000).size(), 3);
    output->SetActive(false);
}

TEST_F(EmailLogOutputsTest, FailedSendsAreReportedOncePerStreakAndLocallyOnly)
{
    // A port nobody listens on.
    QTcpServer closed;
    // Listening without a port number lets the system pick a free one. Once the socket is closed,
    // connecting to that port is refused.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const int port = closed.serverPort();
    closed.close();
    ConfigureSMTP(port, QStringLiteral("None"));
    // A distinctive password, so that the check below can tell whether it leaks into the error
    // text.
    fConfig->WritePassword(cCategory, cSection, QStringLiteral("Password"), QStringLiteral("s3cret-smtp"));
    const auto output = NewOutput<TEmailSystemLogInterface>({QStringLiteral("Subject=$MESSAGE")});
    output->SetActive(true);
    for (int n = 1; n <= 3; ++n)
        output->Log(Entry(lcError, QStringLiteral("Failure %1").arg(n)));
    // Waits for the first failure only; the whole list is read after the output has been
    // deactivated.
    ASSERT_TRUE(WaitFor([&] { return !fInstance.SystemLog().LocalOnlyMessages().isEmpty(); }, 15000));
    // The output ends after the mails it is sending; none of them reports again.
    output->SetActive(false);
    const QStringList errors = fInstance.SystemLog().LocalOnlyMessages();
    // Three failed mails in a row give one report, because no successful send lies between them.
    ASSERT_EQ(errors.size(), 1) << errors.join(u'\n').toStdString();
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("E-Mail: the mail cannot be sent: "))) << errors[0].toStdString();
    EXPECT_FALSE(errors[0].contains(QStringLiteral("s3cret-smtp")));
    // The test passes its entries straight to the output, so the system log holds nothing but that
    // one report.
    EXPECT_EQ(fInstance.SystemLog().Entries().size(), 1);
}

TEST_F(EmailLogOutputsTest, TheItemLogOutputMailsTheExpandedTemplatesWithTheirLineBreaks)
{
    TAiosmtpdReceiver server;
    ASSERT_TRUE(server.Available()) << server.Error().toStdString();
    ConfigureSMTP(server.Port(), QStringLiteral("None"));
    const TRef<TExposed<TEmailLogInterface>> output = MakeInstanceObject<TExposed<TEmailLogInterface>>(&fInstance);
    // The output's own Recipient wins over DefaultRecipient. In the templates %a becomes the
    // artist, here Band, and %b the title, here Song.
    output->SetConfig(MakeRef<TConfigStringList>(QStringList{QStringLiteral("Recipient=boss@kestrova.test"),
                                                             QStringLiteral("Subject=Now: %b"),
                                                             QStringLiteral("Body=Artist: %a\nTitle: %b")})
                          .Get());
    EXPECT_EQ(output->GetCaption(), QStringLiteral("E-Mail"));
    const TRef<TFakePlaylistItem> item = NewItem(QStringLiteral("Song"), QStringLiteral("Band"));
    const TLoggingEventAndStats record = EventFor(item.Get(), lsoOnStart);
    // DoLog is called directly on an output that was never activated. It takes the event together
    // with the upcoming items, and the full mask admits every item type.
    output->DoLog({record.Event, GetUpcomingItems(&fInstance, item.Get(), TPlaylistItemTypes::FromMask(0xFFFFFFFFu))});
    const QList<TReceivedMail> mails = server.WaitForMails(1);
    ASSERT_EQ(mails.size(), 1) << fInstance.SystemLog().LocalOnlyMessages().join(u'\n').toStdString();
    EXPECT_EQ(mails[0].Recipients, QStringList{QStringLiteral("boss@kestrova.test")});
    EXPECT_EQ(mails[0].Header("Subject"), QByteArray("Now: Song"));
    // The single \n of the template arrives as CR LF, and the body ends with a line break too.
    EXPECT_EQ(mails[0].Body(), QByteArray("Artist: Band\r\nTitle: Song\r\n"));
}

} // namespace
