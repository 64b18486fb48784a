#include "logging/StreamingLogInterfaces.h"

#include "Classes/Config/ConfigStringList.h"
#include "Classes/FileAccess/HTTPTaskPool.h"
#include "Classes/Instance/ItemRoutines.h"
#include "Support/IcecastServer.h"
#include "Support/PythonHTTPReceiver.h"
#include "logging/LoggingTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

class StreamingLogOutputsTest : public TLoggingTestBase, public testing::Test
{
protected:
    // Background calls still running would log into an instance that is gone.
    ~StreamingLogOutputsTest() override { THTTPTaskPool::Shutdown(); }

    template <class T>
    TRef<TExposed<T>> NewOutput(const QStringList& iConfig)
    {
        const TRef<TExposed<T>> output = MakeInstanceObject<TExposed<T>>(&fInstance);
        output->SetConfig(MakeRef<TConfigStringList>(iConfig).Get());
        return output;
    }

    TInternalLoggingEvent Event(IPlaylistItem* iItem)
    {
        const TLoggingEventAndStats record = EventFor(iItem, lsoOnStart);
        return {record.Event, GetUpcomingItems(&fInstance, iItem, TPlaylistItemTypes::FromMask(0xFFFFFFFFu))};
    }
};

TEST_F(StreamingLogOutputsTest, ShoutcastSendsUpdinfoToAdminCgiWithEncodedValues)
{
    TPythonHTTPReceiver mock;
    if (!mock.Available())
        GTEST_SKIP() << mock.Error().toStdString();
    // Without scheme, with a path and a query of its own: scheme, host and port are what count.
    const auto output = NewOutput<TShoutcastLogInterface>(
        {QStringLiteral("URL=127.0.0.1:%1/ignored?x=1").arg(mock.Port()), "Password=p&ss w", "LogFormat=%a - %b"});
    EXPECT_EQ(output->GetCaption(), QStringLiteral("Shoutcast - 127.0.0.1:%1/ignored").arg(mock.Port()));
    output->DoLog(Event(NewItem(QStringLiteral("Rock & Roll \u00e9"), QStringLiteral("AC/DC")).Get()));
    const QList<TReceivedHTTPRequest> requests = mock.WaitForRequests(1);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].Method, QStringLiteral("GET"));
    EXPECT_EQ(requests[0].Target,
              QByteArray("/admin.cgi?mode=updinfo&pass=p%26ss%20w&song=AC%2FDC%20-%20Rock%20%26%20Roll%20%E9"));
}

TEST_F(StreamingLogOutputsTest, IcecastSetsTheMountsTitleInUTF8)
{
    const auto plain = NewOutput<TIcecast2LogInterface>(
        {"URL=http://127.0.0.1:8000", "Mount=live", "User=source", "Password=hack:me", "LogFormat=%b"});
    const auto slashed = NewOutput<TIcecast2LogInterface>({"URL=127.0.0.1:8000", "Mount=/live", "LogFormat=%b"});
    const QString title = QStringLiteral("\u00c0 bient\u00f4t & \u20ac");
    EXPECT_EQ(plain->TitleURL(title),
              QStringLiteral("http://source:hack:me@127.0.0.1:8000/admin/metadata?charset=UTF-8&mode=updinfo"
                             "&mount=%2Flive&song=%C3%80%20bient%C3%B4t%20%26%20%E2%82%AC"));
    // No user: no credentials at all, whatever the password.
    const QString bare =
        QStringLiteral("http://127.0.0.1:8000/admin/metadata?charset=UTF-8&mode=updinfo&mount=%2Flive&song=x");
    EXPECT_EQ(slashed->TitleURL(QStringLiteral("x")), bare);
    EXPECT_EQ(NewOutput<TIcecast2LogInterface>({"URL=127.0.0.1:8000", "Mount=/live", "User=", "Password=secret"})
                  ->TitleURL(QStringLiteral("x")),
              bare);
    EXPECT_EQ(NewOutput<TIcecast2LogInterface>({})->GetMountPath(), QStringLiteral("/"));
}

TEST_F(StreamingLogOutputsTest, ShoutcastSendsTheANSIByteAndLosesWhatItCannotHold)
{
    const auto output = NewOutput<TShoutcastLogInterface>({"URL=http://127.0.0.1:8000", "Password=pw"});
    EXPECT_EQ(output->TitleURL(QStringLiteral("\u00c0 \u20ac \u4e2d")),
              QStringLiteral("http://127.0.0.1:8000/admin.cgi?mode=updinfo&pass=pw&song=%C0%20%80%20%3F"));
}

TEST_F(StreamingLogOutputsTest, ANotPlayingEventSendsTheTemplateWithoutItem)
{
    TPythonHTTPReceiver mock;
    if (!mock.Available())
        GTEST_SKIP() << mock.Error().toStdString();
    const auto output = NewOutput<TIcecast2LogInterface>(
        {QStringLiteral("URL=http://127.0.0.1:%1").arg(mock.Port()), "Mount=live", "LogFormat=Off air%b"});
    TInternalLoggingEvent notPlaying;
    notPlaying.Event.Scope = lsoNotPlaying;
    notPlaying.Event.Item = fFactory.CreateDummyPlaylistItem();
    notPlaying.Items = fFactory.CreatePlaylist();
    output->DoLog(notPlaying);
    const QList<TReceivedHTTPRequest> requests = mock.WaitForRequests(1);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].Target,
              QByteArray("/admin/metadata?charset=UTF-8&mode=updinfo&mount=%2Flive&song=Off%20air"));
}

TEST_F(StreamingLogOutputsTest, APasswordOverPlainHttpToAnotherHostIsWarnedAboutOnce)
{
    const auto output = NewOutput<TShoutcastLogInterface>({"URL=http://radio.example.invalid:8000", "Password=secret"});
    output->TitleURL(QStringLiteral("a"));
    output->TitleURL(QStringLiteral("b"));
    NewOutput<TShoutcastLogInterface>({"URL=https://radio.example.invalid", "Password=secret"})->TitleURL(QStringLiteral("c"));
    int warnings = 0;
    for (const TFakeLogEntry& entry : fInstance.SystemLog().Entries()) {
        EXPECT_FALSE(entry.Message.contains(QStringLiteral("secret")));
        warnings += entry.Category == lcWarning;
    }
    EXPECT_EQ(warnings, 1);
}

// The status page writes characters beyond Latin-1 as numeric references.
QString DecodeCharacterReferences(QString iText)
{
    static const QRegularExpression reference(QStringLiteral("&#(\\d+);"));
    QRegularExpressionMatch match;
    while ((match = reference.match(iText)).hasMatch())
        iText.replace(match.capturedStart(), match.capturedLength(), QChar(match.captured(1).toInt()));
    return iText;
}

// The title of iMount as the server's status page shows it; empty when it shows none.
QString StatusTitle(TIcecastServer& iServer, const QString& iMount)
{
    const QJsonValue sources =
        QJsonDocument::fromJson(iServer.Get(QStringLiteral("/status-json.xsl"), false)).object()
            .value(QStringLiteral("icestats")).toObject().value(QStringLiteral("source"));
    const QJsonArray list = sources.isArray() ? sources.toArray() : QJsonArray{sources};
    for (const QJsonValue& source : list) {
        const QJsonObject entry = source.toObject();
        if (entry.value(QStringLiteral("listenurl")).toString().endsWith(iMount))
            return DecodeCharacterReferences(entry.value(QStringLiteral("title")).toString());
    }
    return {};
}

TEST_F(StreamingLogOutputsTest, IcecastShowsTheTitleOnItsStatusPage)
{
    if (!TIcecastServer::IsAvailable())
        GTEST_SKIP() << "icecast2 or ffmpeg is not installed (packages icecast2, ffmpeg)";
    TIcecastServer server;
    ASSERT_TRUE(server.Start()) << server.LastError().toStdString();
    ASSERT_TRUE(server.StartSource(QStringLiteral("/live.mp3"))) << server.LastError().toStdString();
    const auto output = NewOutput<TIcecast2LogInterface>(
        {QStringLiteral("URL=http://127.0.0.1:%1").arg(server.Port()), "Mount=live.mp3", "User=admin",
         "Password=" + server.AdminPassword(), "LogFormat=%a - %b"});
    const QString title = QStringLiteral("Ärger & Co – Ça va? 100%");
    output->DoLog(Event(NewItem(title, QStringLiteral("Künstler")).Get()));
    const QString expected = QStringLiteral("Künstler - ") + title;
    EXPECT_TRUE(WaitFor([&] { return StatusTitle(server, QStringLiteral("/live.mp3")) == expected; }, 10000))
        << StatusTitle(server, QStringLiteral("/live.mp3")).toStdString();
}

} // namespace
