/*
 * Sends play log events from one instance to another over real HTTP and checks what the receiver
 * logs, announces and refuses. An item is created by the sender's factory, saved to JSON, posted
 * with a bearer token and rebuilt by the receiver's factory, so the two sides share no objects.
 * The receiver's remote must be running before tokens are requested or outputs are made, since
 * both need its port. Its system log and message recorder hold the results.
 */
#include "Remotes/REST/ItemLoggerRESTPlugin.h"

#include "Actions/ActionList.h"
#include "Actions/ActionEnumerationTables.h"
#include "Classes/Objects/Factory.h"
#include "Classes/FileAccess/IdHTTPEx.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Objects/Module.h"
#include "Playlist/Items/PlaylistItemClasses.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Remotes/REST/RESTClient.h"
#include "Remotes/REST/RESTLogInterface.h"
#include "Remotes/REST/RESTRemote.h"
#include "Remotes/RESTTestSupport.h"
#include "Remotes/RemoteTestSupport.h"
#include "logging/Logger.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace {

// Makes DoLog callable from the test, so that an exception reaches the test itself.
class TExposedRESTLogInterface : public TRESTLogInterface
{
public:
    using TRESTLogInterface::TRESTLogInterface;
    using TRESTLogInterface::DoLog;
};

// Two instances in one process: fInstance receives (its REST remote on a
// free 127.0.0.1 port has the item-logger plug-in from the factory, as the
// playout module registers it), fSender has the REST log output that
// reaches it. Users: "logger" may inject, "bob" may only run commands.
class ItemLoggerRESTPluginTest : public TRemoteTest
{
protected:
    // The order counts: factories and logger first, then the user database, and the remote last,
    // because it can take requests from the moment it is active.
    void SetUp() override
    {
        RegisterActionEnumerationTables();
        RegisterPlaylistItemEnumerations();
        ASSERT_TRUE(fDir.isValid());
        // Goes through both instances by address, so that each gets its own factory with the same
        // item classes; the receiver can then rebuild what the sender saved.
        for (auto& [instance, factory] : {std::pair{&fInstance, &fFactory}, std::pair{&fSender, &fSenderFactory}}) {
            TFactoryConstructors constructors;
            constructors.ActionList = [](IInstanceData* iInstance) -> TRef<IActionList> {
                return MakeInstanceObject<TActionList>(iInstance);
            };
            AddPlaylistItemConstructors(constructors);
            *factory = std::make_unique<TFactory>(instance, std::move(constructors));
            instance->SetFactory(factory->get());
            RegisterPlaylistItemClasses(**factory);
        }
        // Goes to the receiver's factory alone, and before the remote is created.
        ProvideClass(fFactory.get(), ClassOf<TItemLoggerRESTPlugin>(), 0);
        fLogger = MakeInstanceObject<TLogger>(&fInstance);
        fInstance.SetLogger(fLogger.Get());
        // Connects the logger to the recorder, where the test later finds MSG_ITEM_START and
        // MSG_ITEM_STOP.
        fLogger->AddObserver(fRecorder->Handle());

        // The root ends in a slash. The database is created in config below this folder, so the
        // folder has to be made first.
        fInstance.SetRootFolder(fDir.path() + u'/');
        QDir(fDir.path()).mkpath(QStringLiteral("config"));
        const TRef<ISQLConnection> authDB = TSimpleAuthManager::CreateLocalAuthDB(fDir.filePath(QStringLiteral("config/auth.db")));
        {
            // Lives just for this block: it is set up over the new database and gone again before
            // the users are added.
            const TSimpleAuthManager scope(authDB, MakeRef<TRESTPermissions>(), QStringLiteral("RESTRemote"));
        }
        AddRESTUser(*authDB, QStringLiteral("logger"), QStringLiteral("ItemLogger"));
        AddRESTUser(*authDB, QStringLiteral("bob"), QStringLiteral("ExecuteCommand"));
        fRemote = Make<TRESTRemote>();
        fRemote->SetField(QStringLiteral("Port"), 0);
        fRemote->SetField(QStringLiteral("BindIP"), QStringLiteral("127.0.0.1"));
        fRemote->SetActive(true);
        ASSERT_TRUE(fRemote->GetActive()) << LogTexts().join(u'\n').toStdString();
        // Port 0 was asked for, so the address can be put together only after activation.
        fBase = QStringLiteral("http://127.0.0.1:%1").arg(fRemote->ListeningPort());
    }

    // The remote stops first, so that no request comes in while logger and factories are being
    // detached. The instances then drop their pointers, because the objects behind them are
    // destroyed with this fixture.
    void TearDown() override
    {
        fRemote->SetActive(false);
        fLogger->GetLogInterfaces()->SetActive(false);
        fInstance.SetLogger(nullptr);
        fInstance.SetFactory(nullptr);
        fSender.SetFactory(nullptr);
    }

    // Logs in over HTTP at the receiver, but as a client of fSender. The password follows a fixed
    // pattern from the user name and has to match what AddRESTUser stored.
    QString Token(const QString& iUser)
    {
        return RequestRESTToken(&fSender, fBase + QStringLiteral("/auth/token"), iUser, QStringLiteral("pw-") + iUser);
    }

    // The output belongs to the sender while host and port lead to the receiver. The token decides
    // whose permissions apply, so one helper serves both users.
    TRef<TExposedRESTLogInterface> MakeOutput(const QString& iToken)
    {
        TRef<TExposedRESTLogInterface> output = MakeInstanceObject<TExposedRESTLogInterface>(&fSender);
        output->SetField(QStringLiteral("Host"), QStringLiteral("127.0.0.1"));
        output->SetField(QStringLiteral("Port"), int(fRemote->ListeningPort()));
        output->SetField(QStringLiteral("Token"), iToken);
        return output;
    }

    // Made by the sender's factory, so the receiver can know the title only from the posted data.
    TRef<IPlaylistItem> SenderItem(const QString& iTitle)
    {
        const TRef<IPlaylistItem> item =
            QueryForced<IPlaylistItem>(fSenderFactory->CreateObjectByClassID(IPlaylistItem::InterfaceID(), QStringLiteral("Dummy")));
        item->SetTitle(iTitle);
        return item;
    }

    // Picks the playlist lines from the receiver's system log, in the order they were written;
    // other categories, such as the remote's own lines, would upset the counts.
    QStringList PlaylistLines() const
    {
        QStringList lines;
        for (const TFakeLogEntry& entry : fInstance.SystemLog().Entries())
            if (entry.Category == lcPlaylist)
                lines.append(entry.Message);
        return lines;
    }

    // Posts iBody to iDocument as the "logger" user; the HTTP status, the
    // reply's JSON or the error's body, and the error's status line.
    int Post(const QString& iDocument, const QString& iBody, QString* oReply = nullptr, QString* oStatusLine = nullptr)
    {
        // Uses fLoggerToken, so a test has to fill it before the first call.
        const TRef<IRESTClient> client = CreateRESTClientWithToken(&fSender, fBase, fLoggerToken);
        try {
            const TRef<IPersistentStorage> reply =
                client->PostJSON(iDocument, JSONToPersistentStorage(iBody).Get());
            if (oReply)
                *oReply = reply->AsJSon(false, false);
        } catch (const EIdHTTPProtocolException& e) {
            // On an error the reply is the raw body, not JSON. The status line is set on this path
            // only and stays as it was after a success.
            if (oReply)
                *oReply = QString::fromUtf8(e.ErrorMessage());
            if (oStatusLine)
                *oStatusLine = e.Message();
            return e.ErrorCode();
        }
        return 200;
    }

    // Members are destroyed from the bottom up: the remote goes before the logger, the factories
    // before fSender, which one of them points to, and the folder with the database goes last.
    QTemporaryDir fDir;
    TFakeInstanceData fSender;
    std::unique_ptr<TFactory> fFactory;
    std::unique_ptr<TFactory> fSenderFactory;
    TRef<TLogger> fLogger;
    TRef<TRESTRemote> fRemote;
    QString fBase;
    // Set by the test that calls Post(); empty until then.
    QString fLoggerToken;
};

TEST_F(ItemLoggerRESTPluginTest, TheLogOutputOfOneInstanceFeedsThePlayLogOfAnother)
{
    const TRef<TExposedRESTLogInterface> output = MakeOutput(Token(QStringLiteral("logger")));
    TInternalLoggingEvent event;
    event.Event.Item = SenderItem(QStringLiteral("Morning Song"));
    event.Event.UniqueID = QStringLiteral("play-7");
    event.Event.Region = 4;
    // No scope has been set yet: the default one must be logged as a start, as the first line
    // below shows.
    output->DoLog(event);
    // The same event is used again, so the stop carries the item, ID and region of the start.
    event.Event.Scope = lsoOnStop;
    event.Event.ActualDuration = 181.6;
    output->DoLog(event);

    // Read without waiting: when DoLog returns, the receiver has answered the request and written
    // its line. The announcements come later and need WaitForMessages.
    const QStringList lines = PlaylistLines();
    ASSERT_EQ(lines.size(), 2) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Start: "))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("Morning Song"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Stop: "))) << lines[1].toStdString();
    // The log text cuts the duration to whole seconds, 181.6 to 181 and not 182; the message
    // checked below keeps the fraction.
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("(181 seconds)"))) << lines[1].toStdString();

    // The announcements carry what the sender's ticket had; the play was on air.
    ASSERT_TRUE(WaitForMessages(2));
    const QList<TMessageRec> starts = fRecorder->MessagesOf(MSG_ITEM_START);
    const QList<TMessageRec> stops = fRecorder->MessagesOf(MSG_ITEM_STOP);
    ASSERT_EQ(starts.size(), 1);
    ASSERT_EQ(stops.size(), 1);
    // The data values checked here are the region at 1, the on-air flag at 2 and the ID at 3; a
    // stop adds the duration at 4.
    EXPECT_EQ(starts[0].Data.value(1).toInt(), 4);
    EXPECT_TRUE(starts[0].Data.value(2).toBool());
    EXPECT_EQ(starts[0].Data.value(3).toString(), QStringLiteral("play-7"));
    EXPECT_EQ(stops[0].Data.value(3).toString(), QStringLiteral("play-7"));
    EXPECT_DOUBLE_EQ(stops[0].Data.value(4).toDouble(), 181.6);

    // A user without the permission reaches no plug-in: 404, and the
    // output's call raises (its base logs that as a logging error).
    const TRef<TExposedRESTLogInterface> refused = MakeOutput(Token(QStringLiteral("bob")));
    // The event still has the stop scope from above, so it is set back to make this a start.
    event.Event.Scope = lsoOnStart;
    try {
        refused->DoLog(event);
        FAIL() << "the refused start was accepted";
    } catch (const EIdHTTPProtocolException& e) {
        EXPECT_EQ(e.ErrorCode(), 404);
    }
    // Still the two lines from before, so the refused start left no trace in the play log.
    EXPECT_EQ(PlaylistLines().size(), 2);
}

TEST_F(ItemLoggerRESTPluginTest, BodiesItCannotUseAreRefusedAsBadRequests)
{
    fLoggerToken = Token(QStringLiteral("logger"));
    // One valid item is put into most bodies, so that in those cases the fault lies in the field
    // under test and not in the item.
    const QString item = SenderItem(QStringLiteral("X"))->Save(0)->AsJSon(false, true);
    struct TCase
    {
        const char* Document;
        QString Body;
        // Compared with the whole error body, so the wording counts.
        QString Why; // empty: accepted
    } cases[] = {
        {"/log/start", QStringLiteral("{\"item\":%1,\"id\":\"a\"}").arg(item), QString()},
        {"/log/start", QStringLiteral("{\"item\":%1,\"region\":255,\"id\":\"a\"}").arg(item), QString()},
        {"/log/stop", QStringLiteral("{\"item\":%1,\"region\":0,\"id\":\"a\"}").arg(item), QString()},
        {"/log/start", QStringLiteral("[1]"), QStringLiteral("Missing JSON object")},
        {"/log/start", QStringLiteral("{\"id\":\"a\"}"), QStringLiteral("Missing item")},
        {"/log/start", QStringLiteral("{\"item\":\"x\",\"id\":\"a\"}"), QStringLiteral("Missing item")},
        {"/log/start", QStringLiteral("{\"item\":%1}").arg(item), QStringLiteral("Missing ID")},
        {"/log/start", QStringLiteral("{\"item\":%1,\"id\":\"\"}").arg(item), QStringLiteral("Missing ID")},
        {"/log/start", QStringLiteral("{\"item\":%1,\"region\":300,\"id\":\"a\"}").arg(item), QStringLiteral("Invalid region: 300")},
        {"/log/start", QStringLiteral("{\"item\":%1,\"region\":-1,\"id\":\"a\"}").arg(item), QStringLiteral("Invalid region: -1")},
        {"/log/start", QStringLiteral("{\"item\":%1,\"region\":1.5,\"id\":\"a\"}").arg(item), QStringLiteral("Invalid region: 1.5")},
        {"/log/start", QStringLiteral("{\"item\":%1,\"region\":\"2\",\"id\":\"a\"}").arg(item), QStringLiteral("Invalid region")},
        {"/log/stop", QStringLiteral("{\"item\":%1,\"id\":\"a\",\"duration\":-3}").arg(item), QStringLiteral("Invalid duration: -3")},
        {"/log/stop", QStringLiteral("{\"item\":%1,\"id\":\"a\",\"duration\":true}").arg(item), QStringLiteral("Invalid duration")},
        {"/log/start", QStringLiteral("{\"item\":{\"Class\":\"NoSuchKind\"},\"id\":\"a\"}"), QStringLiteral("Invalid class ID: NoSuchKind")},
    };
    // Counts the cases that must leave a line in the play log; with the table above it ends at 3.
    int accepted = 0;
    // The table fixes these rules: a region may be left out or be a whole number from 0 to 255, so
    // 300, -1 and 1.5 fail with the value named, and the string "2" is not converted. An empty ID
    // counts as a missing one. A duration must be a number that is not negative, so true is
    // refused as well.
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Body.toStdString());
        // New strings for each case, so that text from an earlier reply cannot satisfy a later
        // check.
        QString reply, statusLine;
        const int status = Post(QLatin1String(test.Document), test.Body, &reply, &statusLine);
        if (test.Why.isEmpty()) {
            EXPECT_EQ(status, 200);
            // A success answers with a JSON string, which is why the quotes belong to the expected
            // text.
            EXPECT_EQ(reply, QStringLiteral("\"OK\""));
            ++accepted;
        } else {
            EXPECT_EQ(status, 400);
            // The reason stands in the body, while the status line has the general wording.
            EXPECT_TRUE(statusLine.contains(QStringLiteral("Bad request"))) << statusLine.toStdString();
            EXPECT_EQ(reply, test.Why);
        }
    }
    // Each accepted body adds one line and a refused one adds none, so bodies are checked before
    // anything is logged.
    EXPECT_EQ(PlaylistLines().size(), accepted);
    // The body is valid, so the 404 comes from the extra path segment.
    EXPECT_EQ(Post(QStringLiteral("/log/start/more"), QStringLiteral("{\"item\":%1,\"id\":\"a\"}").arg(item)), 404);
}

} // namespace
