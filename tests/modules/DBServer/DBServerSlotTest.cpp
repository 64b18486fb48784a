// The server slot itself: HTTPS with a certificate of a test authority,
// a listener that cannot start, the log and its limit, and the settings as
// the configuration keeps them.

#include "modules/DBServer/DBServerTestHost.h"

#include "Classes/Config/ConfigValuesIntf.h"
#include "DB/Support/TestDatabases.h"
#include "Support/TestCertificate.h"
#include "modules/BassAudio/Encoding/FileEncoderIntf.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Both members are rebuilt for each test, so no log lines, users or settings carry over. fProgram
// is declared first because fServed takes a reference to it and uses its instance while
// constructing; destruction runs the other way round, so the served library goes before the
// program.
class DBServerSlotTest : public ::testing::Test
{
protected:
    DBServerSlotTest()
        : fServed(fProgram, seSQLite)
    {
    }

    TTestProgram fProgram;
    TServedLibrary fServed;
};

TEST_F(DBServerSlotTest, HTTPSAnswersClientsThatTrustItsAuthority)
{
    // Two unrelated authorities: the first issues the server's certificate, the second is only
    // handed to curl as the wrong one to trust.
    TTestCertificateAuthority authority;
    TTestCertificateAuthority other;
    ASSERT_TRUE(authority.Valid() && other.Valid());
    TDBServerSlot& slot = fServed.Slot();
    // Mode and certificate files are set before Start, which activates the slot with whatever it
    // holds by then.
    slot.SetServerMode(smHTTPS);
    slot.SetSSLCertificateFile(authority.CertificateFile());
    slot.SetSSLKeyFile(authority.KeyFile());
    fServed.Start();
    // The fixture asks for port 0, so the real number is known only after the start. A value other
    // than 0 shows that the listener is up, and the log is printed if it is not.
    ASSERT_NE(slot.GetListeningSSLPort(), 0) << fServed.Log().join(u'\n').toStdString();
    EXPECT_EQ(slot.GetListeningPort(), 0);
    const QString url = QStringLiteral("https://127.0.0.1:%1/api/v1/capabilities").arg(slot.GetListeningSSLPort());
    const TCurlReply trusted = fServed.CurlAs(TServedLibrary::cManager, {QStringLiteral("--cacert"), authority.AuthorityFile(), url});
    EXPECT_EQ(trusted.Status, 200) << trusted.Errors.toStdString();
    const TCurlReply untrusted = fServed.CurlAs(TServedLibrary::cManager, {QStringLiteral("--cacert"), other.AuthorityFile(), url});
    // Exit code 60 is curl's answer when it cannot verify the peer's certificate. The handshake
    // ends before any response, so Status keeps its default of 0.
    EXPECT_EQ(untrusted.ExitCode, 60) << untrusted.Errors.toStdString();
    EXPECT_EQ(untrusted.Status, 0);
    EXPECT_TRUE(fServed.Log().contains(QStringLiteral("HTTPS Server started on port %1").arg(slot.GetListeningSSLPort())));
}

TEST_F(DBServerSlotTest, AMissingKeyIsLoggedAndHTTPStillListensInModeBoth)
{
    TTestCertificateAuthority authority;
    ASSERT_TRUE(authority.Valid());
    TDBServerSlot& slot = fServed.Slot();
    slot.SetServerMode(smBoth);
    slot.SetSSLCertificateFile(authority.CertificateFile());
    // The suffix names a file that does not exist, so the HTTPS half cannot start while the
    // certificate itself is fine.
    slot.SetSSLKeyFile(authority.KeyFile() + QStringLiteral(".missing"));
    fServed.Start();
    const QStringList log = fServed.Log();
    // Exactly one line may match: the HTTPS failure is logged once, and HTTP adds no error of its
    // own.
    EXPECT_EQ(log.filter(QRegularExpression(QStringLiteral("^Error starting server: "))).size(), 1)
        << log.join(u'\n').toStdString();
    ASSERT_NE(slot.GetListeningPort(), 0);
    EXPECT_EQ(slot.GetListeningSSLPort(), 0);
    EXPECT_EQ(fServed.CurlAs(TServedLibrary::cManager, {fServed.URL(QStringLiteral("/api/v1/capabilities"))}).Status, 200);

    // The port is read before Stop because the slot reports 0 afterwards, and the expected log
    // line needs the old number.
    const quint16 port = slot.GetListeningPort();
    fServed.Stop();
    EXPECT_TRUE(fServed.Log().contains(QStringLiteral("Server on port %1 stopped").arg(port)));
    EXPECT_EQ(slot.GetListeningPort(), 0);
}

TEST_F(DBServerSlotTest, TheLogKeepsItsNewestThousandLines)
{
    TDBServerSlot& slot = fServed.Slot();
    for (int index = 0; index < cDBServerMaxLogLines + 100; ++index)
        slot.Log(QStringLiteral("line %1").arg(index));
    const QStringList log = fServed.Log();
    ASSERT_EQ(log.size(), cDBServerMaxLogLines);
    EXPECT_EQ(log.first(), QStringLiteral("line 100"));
    EXPECT_EQ(log.last(), QStringLiteral("line %1").arg(cDBServerMaxLogLines + 99));
}

TEST_F(DBServerSlotTest, SecretsOfRequestLinesAreMasked)
{
    // The cases pin down where a masked value ends (at a space or the next "&"), that several
    // secrets in one line are each replaced, and that parameter names match in any case and keep
    // their spelling. In the last case "password" is a value of "search", not a parameter name, so
    // the line stays as it is.
    const struct
    {
        const char* Line;
        const char* Masked;
    } cases[] = {
        {"\"POST /auth/token?grant_type=password&username=u&password=s3cret HTTP/1.1\" 200",
         "\"POST /auth/token?grant_type=password&username=u&password=*** HTTP/1.1\" 200"},
        {"GET /x?access_token=abc&refresh_token=def&a=1", "GET /x?access_token=***&refresh_token=***&a=1"},
        {"GET /x?Password=A&token=B", "GET /x?Password=***&token=***"},
        {"GET /api/v1/items?search=password", "GET /api/v1/items?search=password"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Line);
        EXPECT_EQ(TDBServerSlot::MaskSecrets(QString::fromLatin1(c.Line)), QLatin1String(c.Masked));
    }
}

TEST_F(DBServerSlotTest, TranscodingSettingsTravelThroughTheConfigurationAsCopies)
{
    TDBServerSlot& slot = fServed.Slot();
    // GetTranscodeSettings hands out a copy that includes its own encoder settings object, so the
    // changes below reach the slot only through SetTranscodeSettings.
    TDBServerTranscodeSettings high = slot.GetTranscodeSettings(apHigh);
    ASSERT_TRUE(high.FileEncoderSettings);
    high.Enabled = true;
    high.CacheFolder = QStringLiteral("/cache/high");
    high.FileEncoderSettings->SetBitrate(96);
    // The copy is the caller's: the slot keeps its own until it is set.
    EXPECT_NE(slot.GetTranscodeSettings(apHigh).FileEncoderSettings->GetBitrate(), 96);
    slot.SetTranscodeSettings(apHigh, high);
    slot.SetServerMode(smBoth);

    const TRef<IConfigValues> config = slot.GetConfig();
    EXPECT_EQ(config->ReadString(QStringLiteral("ServerMode"), QString()), QStringLiteral("Both"));
    // The fallback given to each read is the opposite of the expected value, here and for the low
    // quality below. A key that was never written would therefore fail the test instead of passing
    // by its default.
    EXPECT_TRUE(config->ReadOnOff(QStringLiteral("TranscodeHighEnabled"), false));
    EXPECT_EQ(config->ReadString(QStringLiteral("TranscodeHighCacheFolder"), QString()), QStringLiteral("/cache/high"));
    EXPECT_FALSE(config->ReadOnOff(QStringLiteral("TranscodeLowEnabled"), true));

    // A second slot on the same connection, never started, receives only the configuration. What
    // it reports below has therefore gone through the written form and back.
    const TRef<TDBServerSlot> copy =
        MakeInstanceObject<TDBServerSlot>(fServed.Instance(), TRef<ISQLDBConnection>(&fServed.Connection()));
    copy->SetConfig(config.Get());
    const TDBServerTranscodeSettings loaded = copy->GetTranscodeSettings(apHigh);
    EXPECT_TRUE(loaded.Enabled);
    EXPECT_EQ(loaded.CacheFolder, QStringLiteral("/cache/high"));
    EXPECT_EQ(loaded.FileEncoderSettings->GetBitrate(), 96);
    EXPECT_FALSE(copy->GetTranscodeSettings(aqLow).Enabled);
    EXPECT_EQ(copy->GetServerMode(), smBoth);
    // TServedLibrary set this port to 0 on the first slot.
    EXPECT_EQ(copy->GetPort(), 0);
    EXPECT_EQ(copy->GetMaxCachedConnections(), 5);
}

} // namespace
