/*
 * Checks what the now-playing outputs send over HTTP. Each test configures an output with
 * Key=Value lines, builds an event around a fake item, and either asks for the request URL or
 * calls DoLog and inspects what a local Python receiver got. SetUp must have a valid certificate
 * before it starts the receiver, and the tests are skipped if the receiver is not available.
 * Expected requests are mostly spelled out in full, so field order and encoding count as well as
 * the values.
 */
#include "logging/NowPlayingLogInterfaces.h"

#include "Classes/Config/ConfigStringList.h"
#include "Classes/FileAccess/HTTPTaskPool.h"
#include "Classes/Instance/ItemRoutines.h"
#include "Foundation/DateTimeTools.h"
#include "Foundation/TextTools.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Support/ExternalProcess.h"
#include "Support/PythonHTTPReceiver.h"
#include "Support/TestCertificate.h"
#include "logging/LoggingTestSupport.h"

#include <QDateTime>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <ctime>
#include <memory>

namespace {

// The API host replaced by the test's receiver.
class TTuneInProbe : public TTuneInLogInterface
{
public:
    using TTuneInLogInterface::TTuneInLogInterface;
    using TTuneInLogInterface::DoLog;
    // Must be set before DoLog, since APIBase returns it as it is.
    QString Base;

protected:
    QString APIBase() const override { return Base; }
};

// Local time of the process in iZone while it lives.
class TScopedTimeZone
{
public:
    // The old value is read in the initializers, before it is overwritten. The change affects the
    // whole process, and tzset makes the C library take up the new value.
    explicit TScopedTimeZone(const char* iZone)
        : fOld(qgetenv("TZ")), fHadOld(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", iZone);
        tzset();
    }
    ~TScopedTimeZone()
    {
        // qgetenv gives an empty array both for an unset and for an empty variable, so the flag
        // decides whether to restore or remove it.
        if (fHadOld)
            qputenv("TZ", fOld);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray fOld;
    bool fHadOld;
};

TDateTime Local(int iYear, int iMonth, int iDay, int iHour, int iMinute, int iSecond)
{
    // A QDateTime built from a date and a time alone is local time, so a TScopedTimeZone has to
    // exist before this is called.
    return TDateTime::FromQDateTime(QDateTime(QDate(iYear, iMonth, iDay), QTime(iHour, iMinute, iSecond)));
}

class NowPlayingOutputsTest : public TLoggingTestBase, public testing::Test
{
protected:
    // The body runs before the members are destroyed, so the pool is shut down while the receiver
    // and the certificate still exist.
    ~NowPlayingOutputsTest() override { THTTPTaskPool::Shutdown(); }

    void SetUp() override
    {
        ASSERT_TRUE(fCertificate.Valid());
        fTrust = std::make_unique<TTrustedCertificate>(fCertificate.CertificateFile());
        fReceiver = std::make_unique<TPythonHTTPReceiver>(fCertificate.CertificateFile(), fCertificate.KeyFile());
        // A failed assertion or a skip in SetUp keeps the test body from running, so the tests use
        // fReceiver without checking it.
        if (!fReceiver->Available())
            GTEST_SKIP() << fReceiver->Error().toStdString();
    }

    // Makes an output whose DoLog is public, so that a test can hand it one event directly without
    // starting the logger. iConfig holds Key=Value lines.
    template <class T>
    TRef<TExposed<T>> NewOutput(const QStringList& iConfig)
    {
        const TRef<TExposed<T>> output = MakeInstanceObject<TExposed<T>>(&fInstance);
        output->SetConfig(MakeRef<TConfigStringList>(iConfig).Get());
        return output;
    }

    TInternalLoggingEvent Event(IPlaylistItem* iItem, TDateTime iTime = TDateTime(45000.5), double iDuration = 0)
    {
        TLoggingEventAndStats record = EventFor(iItem, lsoOnStart);
        record.Event.CurrentTimestamp = iTime;
        record.Event.ActualDuration = iDuration;
        // The mask has all 32 bits set, so the upcoming items are not narrowed by type.
        return {record.Event, GetUpcomingItems(&fInstance, iItem, TPlaylistItemTypes::FromMask(0xFFFFFFFFu))};
    }

    // What the not-playing event carries: a dummy item and no items.
    TInternalLoggingEvent NotPlaying()
    {
        TInternalLoggingEvent event;
        event.Event.Scope = lsoNotPlaying;
        event.Event.CurrentTimestamp = TDateTime(45000.5);
        // A new playlist from the factory, so Items refers to a list and is not left at its
        // default.
        event.Items = fFactory.CreatePlaylist();
        return event;
    }

    // Waits for the first request of the test. If none came, the failure shows the first system
    // log entry, and value(0) yields a default request instead of reading past the end, so the
    // following checks fail normally.
    TReceivedHTTPRequest Received()
    {
        const QList<TReceivedHTTPRequest> requests = fReceiver->WaitForRequests(1);
        EXPECT_EQ(requests.size(), 1) << fInstance.SystemLog().Entries().value(0).Message.toStdString();
        return requests.value(0);
    }

    // Without a scheme, as the Host setting takes it.
    QString HostAndPort() const { return QStringLiteral("127.0.0.1:%1").arg(fReceiver->Port()); }

    TTestCertificate fCertificate;
    std::unique_ptr<TTrustedCertificate> fTrust;
    std::unique_ptr<TPythonHTTPReceiver> fReceiver;
};

TEST_F(NowPlayingOutputsTest, TuneInSendsTheItemsFieldsAndMarksWhatIsNoMusic)
{
    const TRef<TTuneInProbe> output = MakeInstanceObject<TTuneInProbe>(&fInstance);
    output->SetConfig(MakeRef<TConfigStringList>(QStringList{QStringLiteral("PartnerID=P1"),
                                                             QStringLiteral("PartnerKey=k&y+z"),
                                                             QStringLiteral("StationID=s123")})
                          .Get());
    output->Base = fReceiver->BaseURL();
    const TRef<TFakePlaylistItem> song = NewItem(QStringLiteral("Caf\u00e9 & Bar"), QStringLiteral("A/B"));
    // The album is read from the item's attributes, not from a field of its own.
    song->GetAttributes()->SetValue(QStringLiteral("Album"), QStringLiteral("Best Of"));
    output->DoLog(Event(song.Get()));
    TReceivedHTTPRequest request = Received();
    EXPECT_EQ(request.Method, QStringLiteral("GET"));
    // Values are percent-encoded as UTF-8: "é" becomes %C3%A9, a space %20, "&" %26 and "+" %2B. A
    // plain "&" in the key or title would start a new parameter. Music carries no commercial
    // field.
    EXPECT_EQ(request.Target, QByteArray("/Playing.ashx?partnerId=P1&partnerKey=k%26y%2Bz&id=s123"
                                         "&title=Caf%C3%A9%20%26%20Bar&artist=A%2FB&album=Best%20Of"));

    // A jingle without an album; 0x80 inside the UTF-8 of "À" is encoded too.
    output->DoLog(Event(NewItem(QStringLiteral("\u00c0 Jingle"), QString(), pitJingle).Get()));
    // The number is the total since the receiver started, so 2 means one more request, found at
    // index 1.
    const QList<TReceivedHTTPRequest> requests = fReceiver->WaitForRequests(2);
    ASSERT_EQ(requests.size(), 2);
    // A missing artist or album is sent as an empty field and not left out; the item type jingle
    // adds commercial=true.
    EXPECT_EQ(requests[1].Target, QByteArray("/Playing.ashx?partnerId=P1&partnerKey=k%26y%2Bz&id=s123"
                                             "&title=%C3%80%20Jingle&artist=&album=&commercial=true"));

    output->DoLog(NotPlaying());
    // An empty URL stands for "nothing to send"; the total staying at 2 for another 500 ms
    // confirms that DoLog made no request.
    EXPECT_EQ(output->RequestURL(NotPlaying()), QString());
    EXPECT_EQ(fReceiver->RequestsAfter(500).size(), 2);
}

TEST_F(NowPlayingOutputsTest, TuneInUsesHTTPSUnlessToldOtherwise)
{
    // These checks only build the URL, so nothing goes over the network.
    const auto secure = NewOutput<TTuneInLogInterface>({QStringLiteral("StationID=s")});
    EXPECT_TRUE(secure->RequestURL(Event(NewItem(QStringLiteral("T")).Get()))
                    .startsWith(QStringLiteral("https://air.radiotime.com/Playing.ashx?")));
    const auto plain = NewOutput<TTuneInLogInterface>({QStringLiteral("UseHTTPS=off")});
    EXPECT_TRUE(plain->RequestURL(Event(NewItem(QStringLiteral("T")).Get()))
                    .startsWith(QStringLiteral("http://air.radiotime.com/Playing.ashx?")));
    // The partner key is a secret: stored as a password value.
    const auto keyed = NewOutput<TTuneInLogInterface>({QStringLiteral("PartnerKey=plain")});
    // The key was passed in as plain text, so a different text on reading shows that it was
    // converted on the way through the configuration.
    EXPECT_NE(keyed->GetConfig()->ReadString(QStringLiteral("PartnerKey"), {}), QStringLiteral("plain"));
}

TEST_F(NowPlayingOutputsTest, RadioplayerPostsExactlyTheFieldsWithBasicAuthentication)
{
    // Must precede the call to Local below, which interprets its time in this zone.
    const TScopedTimeZone zone("Europe/Berlin");
    const auto output = NewOutput<TRadioplayerLogInterface>(
        {QStringLiteral("Host=") + HostAndPort(), QStringLiteral("User=rp"), QStringLiteral("Password=p@ss"),
         QStringLiteral("StationID=STN"), QStringLiteral("Delay=5")});
    output->DoLog(Event(NewItem(QStringLiteral("Song & Co"), QStringLiteral("Band")).Get(), Local(2024, 1, 15, 12, 0, 0),
                        183.9));
    const TReceivedHTTPRequest request = Received();
    EXPECT_EQ(request.Method, QStringLiteral("POST"));
    EXPECT_EQ(request.Target, QByteArray("/ingestor/metadata/v1/np/"));
    EXPECT_EQ(request.Header(QStringLiteral("Authorization")),
              QStringLiteral("Basic ") + QString::fromLatin1(QByteArray("rp:p@ss").toBase64()));
    // Form encoding writes a space as "+", which QUrlQuery does not translate, so it is replaced
    // before parsing. A real plus sign arrives as %2B and is not touched by this.
    const QUrlQuery body(QString::fromUtf8(request.Body).replace(u'+', u' '));
    QStringList names;
    for (const auto& [name, value] : body.queryItems())
        names.append(name);
    // Compares the whole list, so an extra field or another order fails too.
    EXPECT_EQ(names, (QStringList{"rpId", "startTime", "duration", "title", "artist"}));
    EXPECT_EQ(body.queryItemValue(QStringLiteral("rpId")), QStringLiteral("STN"));
    // 12:00:00 in Berlin in January is 11:00:00 UTC, and Delay=5 adds five seconds.
    EXPECT_EQ(body.queryItemValue(QStringLiteral("startTime"), QUrl::FullyDecoded), QStringLiteral("2024-01-15T11:00:05"));
    // 183.9 seconds are cut to 183, not rounded to 184.
    EXPECT_EQ(body.queryItemValue(QStringLiteral("duration")), QStringLiteral("183"));
    EXPECT_EQ(body.queryItemValue(QStringLiteral("title"), QUrl::FullyDecoded), QStringLiteral("Song & Co"));
    EXPECT_EQ(body.queryItemValue(QStringLiteral("artist")), QStringLiteral("Band"));
}

TEST_F(NowPlayingOutputsTest, TheStartTimeIsUTCAcrossAChangeOfDaylightSavingTime)
{
    const TScopedTimeZone zone("Europe/Berlin");
    const auto output = NewOutput<TRadioplayerLogInterface>({QStringLiteral("Delay=5")});
    // The delay is five seconds in each row. In summer Berlin is two hours ahead, so 12:00:00
    // gives 10:00:05. The spring row is 00:59:58 UTC, which becomes 01:00:03. The autumn row,
    // 03:59:58 CET, is 02:59:58 UTC and becomes 03:00:03.
    const struct
    {
        const char* Name;
        TDateTime Time;
        const char* Expected;
    } rows[] = {
        {"winter", Local(2024, 1, 15, 12, 0, 0), "2024-01-15T11:00:05"},
        {"summer", Local(2024, 7, 1, 12, 0, 0), "2024-07-01T10:00:05"},
        // 01:59:58 CET; five seconds later the clocks read 03:00:03 CEST.
        {"into summer time", Local(2024, 3, 31, 1, 59, 58), "2024-03-31T01:00:03"},
        // 02:59:58 CET, after the clocks went back.
        {"out of summer time", Local(2024, 10, 27, 3, 59, 58), "2024-10-27T03:00:03"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(output->StartTimeUTC(Event(NewItem(QStringLiteral("T")).Get(), row.Time)),
                  QString::fromLatin1(row.Expected));
    }
}

TEST_F(NowPlayingOutputsTest, Radioplayer2SendsTheFieldsAsTheQueryPreferringTheUID)
{
    // The configured URL already has a query, old=1, which the expected target no longer contains:
    // the fields replace it. Both station values are set, and only the UID is sent, as rpuid.
    const auto output = NewOutput<TRadioplayer2LogInterface>(
        {QStringLiteral("URL=") + fReceiver->BaseURL() + QStringLiteral("/v2/np?old=1"), QStringLiteral("User=rp"),
         QStringLiteral("Password=pw"), QStringLiteral("StationID=id-1"), QStringLiteral("StationUID=uid 1"),
         QStringLiteral("DescriptionFormat=On %a"), QStringLiteral("ImageURLFormat=http://img/%b.jpg")});
    // Computed by the output itself, because no time zone is fixed here and the UTC text depends
    // on the machine. Both events use the same default time, so the two values agree.
    const QString start = output->StartTimeUTC(Event(NewItem(QStringLiteral("x")).Get()));
    output->DoLog(Event(NewItem(QStringLiteral("Hello World"), QStringLiteral("A&B")).Get()));
    const TReceivedHTTPRequest request = Received();
    EXPECT_EQ(request.Method, QStringLiteral("POST"));
    EXPECT_TRUE(request.Body.isEmpty());
    // Here a space becomes "+", unlike the %20 of the TuneIn request. In the two formats %a gives
    // the artist and %b the title, so "On %a" turns into "On A&B" before it is encoded.
    EXPECT_EQ(request.Target, "/v2/np?rpuid=uid+1&startTime=" + URLEncodeForm(start) +
                                  "&duration=0&title=Hello+World&artist=A%26B&description=On+A%26B"
                                  "&imageUrl=http%3A%2F%2Fimg%2FHello+World.jpg");
    EXPECT_EQ(request.Header(QStringLiteral("Authorization")),
              QStringLiteral("Basic ") + QString::fromLatin1(QByteArray("rp:pw").toBase64()));

    // Without a UID the station ID is sent as rpid. With no formats configured, description and
    // imageUrl are left out entirely, which is why the URL ends with the empty artist.
    const auto withoutUID = NewOutput<TRadioplayer2LogInterface>(
        {QStringLiteral("URL=https://example.test/np"), QStringLiteral("StationID=id-1")});
    const QString url = withoutUID->RequestURL(Event(NewItem(QStringLiteral("T")).Get()));
    EXPECT_TRUE(url.startsWith(QStringLiteral("https://example.test/np?rpid=id-1&startTime="))) << url.toStdString();
    EXPECT_TRUE(url.endsWith(QStringLiteral("&duration=0&title=T&artist="))) << url.toStdString();
}

TEST_F(NowPlayingOutputsTest, ThePADImportTakesTheCredentialsAndTheDLSTextInTheQuery)
{
    // With no port configured, the URL uses HTTPS and port 24.
    const auto byDefault = NewOutput<TMediaBroadcastPADLogInterface>({QStringLiteral("Host=mux.example.test")});
    EXPECT_TRUE(byDefault->RequestURL(Event(NewItem(QStringLiteral("T")).Get()))
                    .startsWith(QStringLiteral("https://mux.example.test:24/?login=")));

    const auto output = NewOutput<TMediaBroadcastPADLogInterface>(
        {QStringLiteral("Host=127.0.0.1"), QStringLiteral("Port=%1").arg(fReceiver->Port()), QStringLiteral("Login=me"),
         QStringLiteral("Password=p&w")});
    output->DoLog(Event(NewItem(QStringLiteral("Caf\u00e9"), QStringLiteral("Band")).Get()));
    const TReceivedHTTPRequest request = Received();
    EXPECT_EQ(request.Method, QStringLiteral("GET"));
    // The content is "artist - title" with one byte per character: "é" is %E9 here, not the UTF-8
    // pair %C3%A9. The "&" in the password is encoded so that it does not end the parameter.
    EXPECT_EQ(request.Target, QByteArray("/?login=me&password=p%26w&type=import&really=1&content=Band%20-%20Caf%E9"));
}

TEST_F(NowPlayingOutputsTest, PanedaPostsTheDLSTextAsJSONWithTheBearerToken)
{
    // Contains characters with a meaning in URLs and in Key=Value lines, such as "=", "%" and "&".
    // The header must still carry the token unchanged.
    const QString token = QStringLiteral("t0k:en/with=odd+chars%20&?");
    const auto output = NewOutput<TPanedaAPILogInterface>(
        {QStringLiteral("URL=") + fReceiver->BaseURL() + QStringLiteral("/api/dls")});
    // The token as the configuration stores it: set through the field.
    {
        TRef<IConfigValues> config = output->GetConfig();
        // WritePassword puts the token in its stored form, and SetConfig then hands the changed
        // configuration back to the output.
        config->WritePassword(QStringLiteral("Token"), token);
        output->SetConfig(config.Get());
    }
    output->DoLog(Event(NewItem(QStringLiteral("Song \"1\""), QStringLiteral("Band")).Get()));
    const TReceivedHTTPRequest request = Received();
    EXPECT_EQ(request.Method, QStringLiteral("POST"));
    EXPECT_EQ(request.Target, QByteArray("/api/dls"));
    EXPECT_EQ(request.Header(QStringLiteral("Authorization")).toUtf8(), "Bearer " + token.toUtf8());
    EXPECT_EQ(request.Header(QStringLiteral("Content-Type")), QStringLiteral("application/json"));
    // The filter checks the key order, the type and the text with its inner quotes. Parsing the
    // body with jq leaves spacing and the style of escapes open. With -e, jq exits with 0 only if
    // the last result is neither false nor null, so the exit code is the verdict. The test needs
    // jq on the machine.
    const TProcessResult check =
        RunExternal(QStringLiteral("jq"),
                    {QStringLiteral("-e"), QStringLiteral(R"(keys_unsorted == ["mimeType", "text"] and )"
                                                          R"(.mimeType == "text/plain" and .text == "Band - Song \"1\"")")},
                    request.Body);
    EXPECT_EQ(check.ExitCode, 0) << request.Body.toStdString() << check.Errors.toStdString();
}

} // namespace
