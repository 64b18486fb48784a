/*
 * Sends mail through SendConfiguredEmail to a fake SMTP server on the local machine and inspects
 * the commands and data that arrive. The fixture stores the SMTP settings in an ini configuration
 * inside a temporary folder. A server must be created before Configure is called, because its port
 * goes into the settings. Successful sends are followed by Join, refused ones by Stop, before the
 * recorded session is examined.
 */
#include "Classes/Instance/ConfiguredEmail.h"

#include "Classes/Config/IniFileConfiguration.h"
#include "Foundation/Exceptions.h"
#include "Foundation/LocalSettings.h"
#include "Foundation/ProgramIdentity.h"
#include "Foundation/SSLEmail.h"

#include "lib/Foundation/Fakes/FakeSMTPServer.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString cCategory = QStringLiteral("Kestrova");
const QString cSection = QStringLiteral("SMTP");

class ConfiguredEmailTest : public ::testing::Test
{
protected:
    void SetUp() override { fConfig = MakeRef<TIniFileConfiguration>(fDir.path()); }
    void TearDown() override { FinalizeLocalSettings(); }

    // Writes the settings shared by the tests. User, password and sender address stay unset, so a
    // test that needs them adds them itself, and one that does not sees the defaults.
    void Configure(int iPort, const QString& iEncryption)
    {
        fConfig->WriteString(cCategory, cSection, QStringLiteral("Host"), QStringLiteral("127.0.0.1"));
        fConfig->WriteInteger(cCategory, cSection, QStringLiteral("Port"), iPort);
        fConfig->WriteString(cCategory, cSection, QStringLiteral("Encryption"), iEncryption);
        fConfig->WriteString(cCategory, cSection, QStringLiteral("DefaultRecipient"),
                             QStringLiteral("desk@kestrova.test"));
    }

    // Declared before the configuration, so it is destroyed after it and the folder is still there
    // when the fixture lets go of fConfig.
    QTemporaryDir fDir;
    TRef<IConfiguration> fConfig;
};

TEST_F(ConfiguredEmailTest, SendsWithTheConfiguredSettings)
{
    TFakeSMTPServer server({.AuthMechanisms = "PLAIN LOGIN"});
    Configure(server.Port(), QStringLiteral("None"));
    fConfig->WriteString(cCategory, cSection, QStringLiteral("User"), QStringLiteral("studio"));
    fConfig->WritePassword(cCategory, cSection, QStringLiteral("Password"), QStringLiteral("s3cret"));
    fConfig->WriteString(cCategory, cSection, QStringLiteral("SenderAddress"), QStringLiteral("news@kestrova.test"));
    // The empty recipient selects DefaultRecipient from the settings.
    SendConfiguredEmail(fConfig.Get(), QString(), QStringLiteral("Log"), QStringLiteral("line 1\nline 2"));
    server.Join();

    EXPECT_EQ(server.CommandsStartingWith("MAIL"), QByteArrayList{"MAIL FROM:<news@kestrova.test>"});
    EXPECT_EQ(server.CommandsStartingWith("RCPT"), QByteArrayList{"RCPT TO:<desk@kestrova.test>"});
    // The server offers both PLAIN and LOGIN; LOGIN is the one chosen. It sends user name and
    // password as separate base64 lines, which the next two checks look for.
    EXPECT_EQ(server.CommandsStartingWith("AUTH"), QByteArrayList{"AUTH LOGIN"});
    EXPECT_TRUE(server.Commands().contains(QByteArray("studio").toBase64()));
    EXPECT_TRUE(server.Commands().contains(QByteArray("s3cret").toBase64()));
    EXPECT_TRUE(server.Data().contains("\r\nSubject: Log\r\n")) << server.Data().toStdString();
    // The body travels as base64 with its line feeds turned into CRLF and a final CRLF added, so
    // the expected text is encoded as a whole before the search.
    EXPECT_TRUE(server.Data().contains(QByteArray("line 1\r\nline 2\r\n").toBase64()));
}

TEST_F(ConfiguredEmailTest, DefaultsForSenderAndRecipient)
{
    TFakeSMTPServer server;
    Configure(server.Port(), QString());
    // A recipient given by the caller takes precedence over the configured desk address, and an
    // empty body is accepted.
    SendConfiguredEmail(fConfig.Get(), QStringLiteral("boss@kestrova.test"), QStringLiteral("Log"), QString());
    server.Join();

    // Without a sender address the sender is built from the computer name, or from localhost when
    // that name is empty, so the expectation is derived in the same way.
    const QString host = GetLocalComputerName();
    const QByteArray sender =
        (QStringLiteral("Kestrova@") + (host.isEmpty() ? QStringLiteral("localhost") : host)).toUtf8();
    EXPECT_EQ(server.CommandsStartingWith("MAIL"), QByteArrayList{"MAIL FROM:<" + sender + ">"});
    EXPECT_EQ(server.CommandsStartingWith("RCPT"), QByteArrayList{"RCPT TO:<boss@kestrova.test>"});
    // No user is configured, so no login is attempted.
    EXPECT_TRUE(server.CommandsStartingWith("AUTH").isEmpty());
}

TEST_F(ConfiguredEmailTest, EncryptionIsRequiredAsConfigured)
{
    {
        TFakeSMTPServer server;
        // This server is not set up to offer STARTTLS. The send has to fail instead of falling
        // back to an unencrypted session, and no message data may have been sent.
        Configure(server.Port(), QStringLiteral("STARTTLS"));
        try {
            SendConfiguredEmail(fConfig.Get(), QString(), QStringLiteral("Log"), QStringLiteral("x"));
            ADD_FAILURE() << "sent without STARTTLS";
        } catch (const ESSLEmailError& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("STARTTLS"), Qt::CaseInsensitive)) << e.what();
        }
        server.Stop();
        EXPECT_TRUE(server.Data().isEmpty());
    }
    {
        TFakeSMTPServer server;
        Configure(server.Port(), QStringLiteral("TLS"));
        try {
            SendConfiguredEmail(fConfig.Get(), QString(), QStringLiteral("Log"), QStringLiteral("x"));
            ADD_FAILURE() << "sent with an unknown encryption";
        } catch (const EMessage& e) {
            // The message names the key, the section and the accepted values, so a user can
            // correct the setting from the text alone.
            EXPECT_EQ(e.Message(), QStringLiteral("The SMTP encryption \"TLS\" is unknown; set \"Encryption\" in "
                                                  "section \"SMTP\" to one of None, STARTTLS, SSL"));
        }
        server.Stop();
        // An unknown encryption value is rejected before any connection is opened.
        EXPECT_FALSE(server.Connected());
    }
}

} // namespace
