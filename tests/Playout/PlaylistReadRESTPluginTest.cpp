/*
 * Asks a running REST remote for the content of a playlist and checks the JSON and XML answers
 * against the playback control they describe. The fixture sets up modules, plugin class and users
 * before it activates the remote, and takes them down in the opposite direction. Requests go
 * through an external curl process, so status, headers and body are those a real client gets.
 * FillPlaylist brings the control into a known mix of states, which the two content tests then
 * look for in their own format.
 */
#include "Playout/PlaylistReadRESTPlugin.h"

#include "Classes/Fakes/FakePlayout.h"
#include "Classes/Objects/Module.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/DateTimeFormat.h"
#include "Foundation/SXMLDocument.h"
#include "Playout/PlaybackControlTestSupport.h"
#include "Remotes/REST/RESTRemote.h"
#include "Remotes/RESTTestSupport.h"
#include "Support/ExternalProcess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Status stays 0 when the last line of the output is no number, so a process that could not run
// does not look like an HTTP answer.
struct TReply
{
    int Status = 0;
    QByteArray Body;
    QByteArray Headers;
};

// The control of playlist 0 behind a playout engine of three playlists, and
// a REST remote on 127.0.0.1 whose user "reader" may read playlists and
// "other" may not.
class PlaylistReadRESTPluginTest : public PlaybackControlTestBase
{
protected:
    void SetUp() override
    {
        PlaybackControlTestBase::SetUp();
        fControl = &MakeControl();
        // The real control is playlist 0 and two fakes fill 1 and 2, so 3 is the first number
        // without a playlist.
        fModules->Add(MakeInstanceObject<TFakePlayoutModule>(
                          &fInstance, MakeRef<TFakePlayoutEngine>(QList<TRef<IPlaybackControl>>{
                                          TRef<IPlaybackControl>(fControl), MakeRef<TFakePlaybackControl>(),
                                          MakeRef<TFakePlaybackControl>()}))
                          .Get());
        ProvideClass(fFactory.get(), ClassOf<TPlaylistReadRESTPlugin>(), 0);

        const TRef<ISQLConnection> authDB =
            TSimpleAuthManager::CreateLocalAuthDB(fRootFolder.filePath(QStringLiteral("config/auth.db")));
        {
            // Nothing is called on this manager; it exists only for the length of the block, on
            // the same database the users are then added to.
            const TSimpleAuthManager scope(authDB, MakeRef<TRESTPermissions>(), QStringLiteral("RESTRemote"));
        }
        AddRESTUser(*authDB, QStringLiteral("reader"), QStringLiteral("PlaylistRead"));
        AddRESTUser(*authDB, QStringLiteral("other"), QStringLiteral("GeneralRead"));

        fRemote = MakeInstanceObject<TRESTRemote>(&fInstance);
        // Port 0 lets the system pick a free port, so parallel runs do not collide. Get asks the
        // remote for the port it really listens on.
        fRemote->SetField(QStringLiteral("Port"), 0);
        fRemote->SetField(QStringLiteral("BindIP"), QStringLiteral("127.0.0.1"));
        fRemote->SetActive(true);
        ASSERT_TRUE(fRemote->GetActive());
    }

    void TearDown() override
    {
        // The remote is still null when SetUp stopped before making it. It is switched off and
        // released before the modules go, so no request can arrive while they are being dropped.
        if (fRemote)
            fRemote->SetActive(false);
        fRemote = nullptr;
        DropTestModules();
        PlaybackControlTestBase::TearDown();
    }

    // The headers go to the error stream and -w writes a newline and the status after the body, so
    // one call yields all three parts. -s keeps progress output from mixing with the headers. The
    // path is filled in last, so a percent sign in it is not taken for a placeholder.
    TReply Get(const QString& iPath, const QString& iUser = QStringLiteral("reader")) const
    {
        const TProcessResult result = RunExternal(
            QStringLiteral("curl"),
            {QStringLiteral("-s"), QStringLiteral("-D"), QStringLiteral("/dev/stderr"), QStringLiteral("-w"),
             QStringLiteral("\n%{http_code}"), QStringLiteral("-u"), QStringLiteral("%1:pw-%1").arg(iUser),
             QStringLiteral("http://127.0.0.1:%1%2").arg(fRemote->ListeningPort()).arg(iPath)});
        // Only the last newline separates, so a body may contain newlines of its own. For the
        // output {"a":1}, a newline and 200, the newline is at index 7: the body is the 7 bytes
        // before it and the status is 200.
        const qsizetype lastLine = result.Output.lastIndexOf('\n');
        return {result.Output.mid(lastLine + 1).toInt(), result.Output.left(lastLine), result.Errors};
    }

    // Played, skipped, the one on air in player 0, one to come, and one
    // outside the timing that is linked.
    void FillPlaylist()
    {
        // Kept in a member so the item outlives this call on the test's side as well. It is both
        // excluded from the timing and linked, so one row covers the missing time and the Linked
        // member.
        fExcluded = Plain(QStringLiteral("Excluded"));
        fExcluded->SetTiming(timExcluded);
        fExcluded->SetOptions({pioLinked});
        Add(*fControl, {Plain(QStringLiteral("Played")), Plain(QStringLiteral("Skipped")), Tone(QStringLiteral("OnAir")),
                        Plain(QStringLiteral("Next")), fExcluded});
        {
            // Both states and the real start time are set in one update. The fixed start time
            // gives the played item a Time that can be predicted.
            const TUpdateScope<TPlaybackControl> update(*fControl);
            SetState(*fControl, 0, pisPlayed);
            fControl->GetMetadata(0)->SetStartTime(sttReal, cPlayedAt);
            SetState(*fControl, 1, pisSkipped);
        }
        // Loading finishes in its own time, so the start has to wait for the loaded state. On a
        // timeout the player's own error message is printed.
        ASSERT_TRUE(WaitFor([&] { return fControl->Player(0)->GetState() == psLoaded; }))
            << fControl->Player(0)->GetErrorMessage().toStdString();
        fControl->Player(0)->Start();
        ASSERT_EQ(fControl->Player(0)->GetState(), psPlaying);
    }

    // A negative value stands for no start time and gives an empty string, the same as a missing
    // Time in the answer.
    QString CalculatedStart(int iIndex) const
    {
        const TDateTime start = fControl->GetMetadata(iIndex)->GetStartTime(sttCalculated);
        return start.Value() < 0.0 ? QString() : FormatDateTimeEx(QStringLiteral("tt"), false, start);
    }

    static inline const TDateTime cPlayedAt = TDateTime(46000.25);

    TPlaybackControl* fControl = nullptr;
    TRef<TRESTRemote> fRemote;
    TRef<TFakePlaylistItem> fExcluded;
};

TEST_F(PlaylistReadRESTPluginTest, TheJSONContentCarriesEachItemsPlaybackState)
{
    FillPlaylist();
    const TReply reply = Get(QStringLiteral("/playlist/0/content"));
    ASSERT_EQ(reply.Status, 200) << reply.Body.toStdString();
    // A body that is not JSON gives an empty object here, and the check for five items then fails
    // and prints it.
    const QJsonObject root = QJsonDocument::fromJson(reply.Body).object();
    EXPECT_EQ(root.value(QStringLiteral("Automation")), QJsonValue(false));
    const QJsonArray items = root.value(QStringLiteral("Items")).toArray();
    ASSERT_EQ(items.size(), 5) << reply.Body.toStdString();

    struct TRow
    {
        const char* Name;
        QString State;
        QString Time;
        bool InPlayer;
        bool Linked;
    };
    // Checked for being non-empty first; otherwise an item without any start time would match the
    // row and prove nothing.
    const QString nextStart = CalculatedStart(3);
    EXPECT_FALSE(nextStart.isEmpty());
    // The expected time depends on the state: the real start for the played item, the calculated
    // one for the item on air and the next one, and none for the skipped and the excluded item.
    const TRow rows[] = {
        {"played", QStringLiteral("played"), FormatDateTimeEx(QStringLiteral("tt"), false, cPlayedAt), false, false},
        {"skipped", QStringLiteral("skipped"), QString(), false, false},
        {"on air", QStringLiteral("playing"), CalculatedStart(2), true, false},
        {"next", QStringLiteral("none"), nextStart, false, false},
        {"excluded", QStringLiteral("none"), QString(), false, true},
    };
    for (int index = 0; index < 5; ++index) {
        const TRow& row = rows[index];
        SCOPED_TRACE(row.Name);
        const QJsonObject item = items.at(index).toObject();
        EXPECT_EQ(item.value(QStringLiteral("State")).toString(), row.State);
        // A missing member also reads as an empty string, so the rows without a time accept either
        // form.
        EXPECT_EQ(item.value(QStringLiteral("Time")).toString(), row.Time);
        // The default of -1 keeps a missing Version from passing as version 0.
        EXPECT_EQ(item.value(QStringLiteral("Version")).toInt(-1), fControl->GetItem(index)->GetUpdateState());
        EXPECT_EQ(item.contains(QStringLiteral("Player")), row.InPlayer);
        EXPECT_EQ(item.contains(QStringLiteral("PlaybackPosition")), row.InPlayer);
        EXPECT_EQ(item.contains(QStringLiteral("Linked")), row.Linked);
    }
    const QJsonObject onAir = items.at(2).toObject();
    EXPECT_EQ(onAir.value(QStringLiteral("Player")), QJsonValue(0));
    // The position moves on while the player runs, so only its form is checked: digits, a dot and
    // three decimals, such as 0.125.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d{3}$"))
                    .match(onAir.value(QStringLiteral("PlaybackPosition")).toString())
                    .hasMatch());
    EXPECT_EQ(onAir.value(QStringLiteral("DisplayEnd")).toString(), QStringLiteral("3.000"));
    EXPECT_EQ(items.at(4).toObject().value(QStringLiteral("Linked")), QJsonValue(true));
}

TEST_F(PlaylistReadRESTPluginTest, TheXMLContentIsTheItemsElementsWithTheirState)
{
    FillPlaylist();
    // Switched on here, unlike in the JSON test, so that both values of the attribute are covered
    // between the two.
    fControl->SetAutomation(true);
    const TReply reply = Get(QStringLiteral("/playlist/0/content.xml"));
    ASSERT_EQ(reply.Status, 200) << reply.Body.toStdString();
    EXPECT_TRUE(reply.Headers.contains("Content-Type: application/xml; charset=UTF-8")) << reply.Headers.toStdString();
    const TRef<ISXMLDocument> document = CreateXMLDocFromXML(QString::fromUtf8(reply.Body));
    const TRef<ISXMLNode> root = document->GetDocumentElement();
    EXPECT_EQ(root->GetNodeName(), QStringLiteral("Playlist"));
    EXPECT_EQ(root->GetAttribute(QStringLiteral("Automation")), QStringLiteral("true"));
    const QString version = root->GetAttribute(QStringLiteral("Version"));
    EXPECT_FALSE(version.isEmpty());
    const TRef<ISXMLNodeList> items = root->GetChildNodes();
    ASSERT_EQ(items->GetCount(), 5);
    QStringList states;
    for (int index = 0; index < items->GetCount(); ++index) {
        const TRef<ISXMLNode> item = items->GetItem(index);
        // Each item carries the same version as the root element, whereas the JSON gives each item
        // its own update state.
        EXPECT_EQ(item->GetAttribute(QStringLiteral("Version")), version);
        states.append(item->GetAttribute(QStringLiteral("State")));
    }
    EXPECT_EQ(states, (QStringList{"played", "skipped", "playing", "none", "none"}));
    EXPECT_EQ(items->GetItem(2)->GetAttribute(QStringLiteral("Player")), QStringLiteral("0"));
    EXPECT_EQ(items->GetItem(2)->GetAttribute(QStringLiteral("DisplayEnd")), QStringLiteral("3.000"));
    // The attribute has to be absent, not merely empty, for an item that is in no player.
    EXPECT_FALSE(items->GetItem(3)->HasAttribute(QStringLiteral("Player")));
    EXPECT_EQ(items->GetItem(4)->GetAttribute(QStringLiteral("Linked")), QStringLiteral("true"));
    EXPECT_FALSE(items->GetItem(3)->HasAttribute(QStringLiteral("Linked")));
}

TEST_F(PlaylistReadRESTPluginTest, APlaylistNumberWithoutAPlaylistOrAUserWithoutThePermissionGetsNothing)
{
    struct TRow
    {
        QString Path;
        QString User;
        int Status;
    };
    // The remote knows playlists 0 to 2. A number beyond them gives 500, even one too large for a
    // 32-bit integer, while "x" is no number and gives 404. A user without the permission also
    // gets 404, so the answer does not say that the playlist exists.
    const QList<TRow> rows{
        {QStringLiteral("/playlist/3/content"), QStringLiteral("reader"), 500},
        {QStringLiteral("/playlist/99/content.xml"), QStringLiteral("reader"), 500},
        {QStringLiteral("/playlist/99999999999/content"), QStringLiteral("reader"), 500},
        {QStringLiteral("/playlist/x/content"), QStringLiteral("reader"), 404},
        {QStringLiteral("/playlist/0/content"), QStringLiteral("other"), 404},
        {QStringLiteral("/playlist/0/content.xml"), QStringLiteral("other"), 404},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE((row.Path + u' ' + row.User).toStdString());
        EXPECT_EQ(Get(row.Path, row.User).Status, row.Status);
    }
}

} // namespace
