#include "logging/HTTPLogInterfaces.h"

#include "Classes/Config/ConfigStringList.h"
#include "Classes/FileAccess/HTTPTaskPool.h"
#include "Classes/Instance/ItemRoutines.h"
#include "Classes/Objects/Module.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/StringsAdapter.h"
#include "GUI/CoreGUIModuleIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Support/DatabaseServers.h"
#include "Support/PythonHTTPReceiver.h"
#include "logging/LoggingTestSupport.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

class TFakeAlbumArt final : public TRefCounted, public IAlbumArtService
{
public:
    bool ExtractArtwork(const QString& iFilename, QString& oMIMEType, QByteArray& oPicture) override
    {
        if (iFilename != QStringLiteral("/music/with-art.mp3"))
            return false;
        oMIMEType = QStringLiteral("image/jpeg");
        oPicture = QByteArray("\xFF\xD8\xFF\xE0\x00\r\n--picture", 16);
        return true;
    }

protected:
    ~TFakeAlbumArt() override = default;
};

class TFakeCoreGUIModule final : public TModule, public virtual ICoreGUIModule
{
public:
    using TModule::TModule;
    TRef<IPeakDataService> GetPeakDataService() const override { return {}; }
    TRef<IAlbumArtService> GetAlbumArtService() const override { return MakeRef<TFakeAlbumArt>(); }
    TRef<ISkinManager> GetSkinManager() const override { return {}; }
    TPlaylistItemTypeColorArray GetItemTypeColors() const override { return {}; }
    void SetItemTypeColors(const TPlaylistItemTypeColorArray&) override {}

private:
    ~TFakeCoreGUIModule() override = default;
};

// The target URL of an output, to look at without sending anything.
class TURLProbe : public THTTPGetLogInterface
{
public:
    using THTTPGetLogInterface::THTTPGetLogInterface;
    QString URL() const { return TargetURL(nullptr); }
};

class HTTPLogOutputsTest : public TLoggingTestBase, public testing::Test
{
protected:
    // Background calls still running would log into an instance that is gone.
    ~HTTPLogOutputsTest() override { THTTPTaskPool::Shutdown(); }

    void SetUp() override
    {
        if (!fReceiver.Available())
            GTEST_SKIP() << fReceiver.Error().toStdString();
    }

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

    TReceivedHTTPRequest Received()
    {
        const QList<TReceivedHTTPRequest> requests = fReceiver.WaitForRequests(1);
        EXPECT_EQ(requests.size(), 1);
        return requests.value(0);
    }

    TPythonHTTPReceiver fReceiver;
};

TEST_F(HTTPLogOutputsTest, GetFormEncodesUTF8AndReplacesTheQuery)
{
    const auto output = NewOutput<THTTPGetLogInterface>(
        {"BaseURL=" + fReceiver.BaseURL() + "/np?old=1", "Param0=title", "Value0=%b", "Param1=artist", "Value1=%a"});
    output->DoLog(Event(NewItem(QStringLiteral("Hello W\u00f6rld & \u00c0"), QStringLiteral("A*B")).Get()));
    const TReceivedHTTPRequest request = Received();
    EXPECT_EQ(request.Method, QStringLiteral("GET"));
    EXPECT_EQ(request.Target, QByteArray("/np?title=Hello+W%C3%B6rld+%26+%C3%80&artist=A*B"));
    EXPECT_TRUE(request.Header(QStringLiteral("Authorization")).isEmpty());
}

TEST_F(HTTPLogOutputsTest, GetWithoutUTF8PercentEncodesTheANSIBytes)
{
    const auto output = NewOutput<THTTPGetLogInterface>(
        {"BaseURL=" + fReceiver.BaseURL() + "/np", "UTF8Encoding=off", "Param0=title", "Value0=%b"});
    output->DoLog(Event(NewItem(QStringLiteral("Hello W\u00f6rld \u20ac*~ a=b!c'(d)?e:f\u007f#")).Get()));
    // Bytes below 33 and above 128 and space # % & * + / < > [ ] are
    // encoded, and DEL and 0x80 (the euro sign), which no URL may carry as
    // they are; = ! ' ( ) ? : go as they are.
    EXPECT_EQ(Received().Target, QByteArray("/np?title=Hello%20W%F6rld%20%80%2A~%20a=b!c'(d)?e:f%7F%23"));
}

TEST_F(HTTPLogOutputsTest, GetWithoutParametersSendsNoQuery)
{
    const auto output = NewOutput<THTTPGetLogInterface>({"BaseURL=" + fReceiver.BaseURL() + "/np?old=1"});
    output->DoLog(Event(NewItem(QStringLiteral("Song")).Get()));
    EXPECT_EQ(Received().Target, QByteArray("/np"));
}

TEST_F(HTTPLogOutputsTest, CredentialsGoAsBasicAuthenticationOnlyWithAUser)
{
    const auto output = NewOutput<THTTPGetLogInterface>(
        {"BaseURL=" + fReceiver.BaseURL() + "/np", "User=kestrova", "Param0=t", "Value0=%b"});
    output->SetPassword(QStringLiteral("p@ss:w/rd"));
    output->DoLog(Event(NewItem(QStringLiteral("Song")).Get()));
    EXPECT_EQ(Received().Header(QStringLiteral("Authorization")),
              QStringLiteral("Basic ") + QString::fromLatin1(QByteArray("kestrova:p@ss:w/rd").toBase64()));

    TPythonHTTPReceiver second;
    const auto anonymous = NewOutput<THTTPGetLogInterface>({"BaseURL=" + second.BaseURL() + "/np"});
    anonymous->SetPassword(QStringLiteral("secret"));
    anonymous->DoLog(Event(NewItem(QStringLiteral("Song")).Get()));
    const QList<TReceivedHTTPRequest> requests = second.WaitForRequests(1);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_TRUE(requests[0].Header(QStringLiteral("Authorization")).isEmpty());
}

TEST_F(HTTPLogOutputsTest, FormPostKeepsTheQueryAndSendsTheFieldsInTheBody)
{
    const auto output = NewOutput<THTTPPostLogInterface>(
        {"BaseURL=" + fReceiver.BaseURL() + "/post?station=1", "Param0=title", "Value0=%b", "Param1=artist",
         "Value1=%a"});
    output->DoLog(Event(NewItem(QStringLiteral("Caf\u00e9 & Bar"), QStringLiteral("Me")).Get()));
    const TReceivedHTTPRequest request = Received();
    EXPECT_EQ(request.Method, QStringLiteral("POST"));
    EXPECT_EQ(request.Target, QByteArray("/post?station=1"));
    EXPECT_TRUE(request.Header(QStringLiteral("Content-Type")).startsWith(QStringLiteral("application/x-www-form-urlencoded")));
    const QUrlQuery body(QString::fromLatin1(request.Body).replace(u'+', u' '));
    EXPECT_EQ(body.queryItemValue(QStringLiteral("title"), QUrl::FullyDecoded), QStringLiteral("Caf\u00e9 & Bar"));
    EXPECT_EQ(body.queryItemValue(QStringLiteral("artist"), QUrl::FullyDecoded), QStringLiteral("Me"));
}

TEST_F(HTTPLogOutputsTest, MultipartCarriesTheTextsAndTheAlbumArt)
{
    const TRef<TModuleList> modules = MakeRef<TModuleList>();
    modules->Add(MakeInstanceObject<TFakeCoreGUIModule>(&fInstance).Get());
    fInstance.SetModules(modules.Get());
    const auto output = NewOutput<THTTPPostMultipartLogInterface>(
        {"BaseURL=" + fReceiver.BaseURL() + "/upload?key=1", "User=u", "Password=pw", "Param0=title", "Value0=%b",
         "Param1=cover", "Value1=%ALBUMART", "Param2=lower", "Value2=%albumart"});
    const TRef<TFakeFilePlaylistItem> file = MakeInstanceObject<TFakeFilePlaylistItem>(&fInstance);
    file->SetFilename(QStringLiteral("/music/with-art.mp3"));
    file->SetTitle(QStringLiteral("\u00c0 la carte"));
    file->SetArtist(QStringLiteral("Art"));
    output->DoLog(Event(file.Get()));
    const TReceivedHTTPRequest request = Received();
    fInstance.SetModules(nullptr);

    EXPECT_EQ(request.Method, QStringLiteral("POST"));
    EXPECT_EQ(request.Target, QByteArray("/upload?key=1"));
    EXPECT_EQ(request.Header(QStringLiteral("Authorization")),
              QStringLiteral("Basic ") + QString::fromLatin1(QByteArray("u:pw").toBase64()));
    const QString contentType = request.Header(QStringLiteral("Content-Type"));
    ASSERT_TRUE(contentType.startsWith(QStringLiteral("multipart/form-data; boundary="))) << contentType.toStdString();
    const QByteArray boundary = "--" + contentType.mid(contentType.indexOf(u'=') + 1).toLatin1();
    EXPECT_TRUE(request.Body.startsWith(boundary + "\r\n"));
    EXPECT_TRUE(request.Body.endsWith(boundary + "--\r\n"));
    EXPECT_TRUE(request.Body.contains("Content-Disposition: form-data; name=\"title\"\r\n"
                                      "Content-Type: text/plain; charset=UTF-8\r\n"
                                      "Content-Transfer-Encoding: binary\r\n\r\n" +
                                      QStringLiteral("\u00c0 la carte").toUtf8() + "\r\n"));
    EXPECT_TRUE(request.Body.contains("Content-Disposition: form-data; name=\"cover\"; filename=\"albumart.jpg\"\r\n"
                                      "Content-Type: image/jpeg; charset=UTF-8\r\n"
                                      "Content-Transfer-Encoding: binary\r\n\r\n" +
                                      QByteArray("\xFF\xD8\xFF\xE0\x00\r\n--picture", 16) + "\r\n"));
    // The marker in lower case is an ordinary template: "%a" and the rest.
    EXPECT_TRUE(request.Body.contains("name=\"lower\"\r\nContent-Type: text/plain; charset=UTF-8\r\n"
                                      "Content-Transfer-Encoding: binary\r\n\r\nArtlbumart\r\n"));
}

TEST_F(HTTPLogOutputsTest, MultipartLeavesOutAlbumArtItCannotFind)
{
    const TRef<TModuleList> modules = MakeRef<TModuleList>();
    modules->Add(MakeInstanceObject<TFakeCoreGUIModule>(&fInstance).Get());
    fInstance.SetModules(modules.Get());
    const auto output = NewOutput<THTTPPostMultipartLogInterface>(
        {"BaseURL=" + fReceiver.BaseURL() + "/upload", "Param0=cover", "Value0=%ALBUMART", "Param1=title",
         "Value1=%b"});
    const TRef<TFakeFilePlaylistItem> without = MakeInstanceObject<TFakeFilePlaylistItem>(&fInstance);
    without->SetFilename(QStringLiteral("/music/plain.mp3"));
    output->DoLog(Event(without.Get()));
    output->DoLog(Event(NewItem(QStringLiteral("Stream")).Get()));
    TInternalLoggingEvent notPlaying;
    notPlaying.Event.Scope = lsoNotPlaying;
    notPlaying.Items = fFactory.CreatePlaylist();
    output->DoLog(notPlaying);
    const QList<TReceivedHTTPRequest> requests = fReceiver.WaitForRequests(3);
    fInstance.SetModules(nullptr);
    ASSERT_EQ(requests.size(), 3);
    for (const TReceivedHTTPRequest& request : requests) {
        EXPECT_FALSE(request.Body.contains("name=\"cover\""));
        EXPECT_TRUE(request.Body.contains("name=\"title\""));
    }
    // Sent one after the other, in event order.
    EXPECT_TRUE(requests[1].Body.contains("\r\n\r\nStream\r\n"));
}

TEST_F(HTTPLogOutputsTest, ParametersAndOlderScopeKeysInTheConfiguration)
{
    const auto output = NewOutput<THTTPGetLogInterface>(
        {"BaseURL=" + fReceiver.BaseURL(), "OnStop=on", "OnStart=off", "Param0=a", "Value0=1", "Param1=b",
         "Value1=2", "Param2=a", "Value2=3", "Param4=late", "Value4=x"});
    EXPECT_EQ(output->GetScope(), TLoggingScopeOptions{lsoOnStop});
    EXPECT_EQ(output->GetParameters()->GetText(), QStringLiteral("a=3\r\nb=2\r\n"));

    const TRef<IStrings> parameters = MakeRef<TStringsAdapter>(QStringList{"title=%b", "empty="});
    output->SetParameters(parameters.Get());
    EXPECT_EQ(output->BuildQuery(Event(NewItem(QStringLiteral("S")).Get())), QByteArray("title=S&empty="));
    const auto reloaded = NewOutput<THTTPGetLogInterface>({});
    reloaded->SetConfig(output->GetConfig().Get());
    EXPECT_EQ(reloaded->GetParameters()->GetText(), QStringLiteral("title=%b\r\n"));
    EXPECT_EQ(reloaded->GetCaption(), QStringLiteral("HTTP GET - ") + fReceiver.BaseURL());
}

TEST_F(HTTPLogOutputsTest, PlainCredentialsToAnotherHostAreWarnedAboutOnce)
{
    const TRef<TURLProbe> remote = MakeInstanceObject<TURLProbe>(&fInstance);
    remote->SetConfig(MakeRef<TConfigStringList>(QStringList{"BaseURL=http://radio.example.invalid/np", "User=u",
                                                             "Password=secret"})
                          .Get());
    EXPECT_EQ(remote->URL(), QStringLiteral("http://u:secret@radio.example.invalid/np"));
    remote->URL();
    const TRef<TURLProbe> local = MakeInstanceObject<TURLProbe>(&fInstance);
    local->SetConfig(MakeRef<TConfigStringList>(QStringList{"BaseURL=http://127.0.0.1:1/np", "User=u"}).Get());
    local->URL();
    const TRef<TURLProbe> secure = MakeInstanceObject<TURLProbe>(&fInstance);
    secure->SetConfig(
        MakeRef<TConfigStringList>(QStringList{"BaseURL=https://radio.example.invalid/np", "User=u"}).Get());
    secure->URL();
    QStringList warnings;
    for (const TFakeLogEntry& entry : fInstance.SystemLog().Entries())
        if (entry.Category == lcWarning)
            warnings.append(entry.Message);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_FALSE(warnings[0].contains(QStringLiteral("secret")));
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("radio.example.invalid")));
}

TEST_F(HTTPLogOutputsTest, AFailedCallIsLoggedWithoutCredentialsOrQuery)
{
    const int closedPort = DatabaseServersDetail::FreeLoopbackPort();
    const auto output = NewOutput<THTTPGetLogInterface>(
        {QStringLiteral("BaseURL=http://127.0.0.1:%1/np").arg(closedPort), "User=user", "Password=secret",
         "Param0=key", "Value0=hidden"});
    output->DoLog(Event(NewItem(QStringLiteral("Song")).Get()));
    ASSERT_TRUE(WaitFor([&] {
        for (const TFakeLogEntry& entry : fInstance.SystemLog().Entries())
            if (entry.Category == lcError)
                return true;
        return false;
    }, 15000));
    for (const TFakeLogEntry& entry : fInstance.SystemLog().Entries()) {
        EXPECT_FALSE(entry.Message.contains(QStringLiteral("secret"))) << entry.Message.toStdString();
        EXPECT_FALSE(entry.Message.contains(QStringLiteral("hidden"))) << entry.Message.toStdString();
    }
}

} // namespace
