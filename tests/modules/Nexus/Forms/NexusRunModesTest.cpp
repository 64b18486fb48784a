// The Nexus run modes up to their dialogs, against the mock server: the
// choice of connection by "-database", the importer's offer of the audio
// folder's unknown files (made with sox) and its import, and the editor's
// round trip of one song. The dialogs are answered by the test.

#include "modules/Nexus/Forms/NexusMainWindows.h"

#include "Classes/Objects/ModuleList.h"
#include "Foundation/ProgressIndicator.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "modules/Nexus/NexusCoreModule.h"
#include "modules/Nexus/NexusTestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class NexusRunModesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_MOCK_NEXUS(fServer);
        ASSERT_TRUE(fRoot.isValid() && fOutside.isValid());
        fEnvironment.Factory().RegisterAudioFileExtension(QStringLiteral("wav"));
        fCore = MakeInstanceObject<TNexusCoreModule>(&Instance());
        fModules = MakeRef<TModuleList>();
        fModules->Add(fCore.Get());
        Instance().SetModules(fModules.Get());
        fHooks.ShowMessage = [this](const QString& iMessage) { fMessages.append(iMessage); };
        fHooks.SelectConnection = [this](const QStringList& iCaptions, int& oIndex) {
            fOffered = iCaptions;
            oIndex = fAnswer;
            return fAnswer >= 0;
        };
        fHooks.SelectFiles = [this](const QStringList& iFiles, QList<int>& oChosen) {
            fOffered = iFiles;
            oChosen = fChosen;
            return fAnswer >= 0;
        };
        fHooks.Progress = [](const QString&) { return TRef<IProgressIndicator>(MakeRef<TDummyProgressIndicator>()); };
    }

    void TearDown() override
    {
        Instance().SetModules(nullptr);
        fModules = {};
        fCore = {};
    }

    TFakeInstanceData& Instance() { return fEnvironment.Instance(); }

    TRef<TNexusBackendSettings> AddConnection(const QString& iStation, bool iEnabled = true)
    {
        const TRef<TNexusBackendSettings> connection = fEnvironment.Connection(fServer.URL(), iStation);
        connection->SetEnabled(iEnabled);
        TNexusStationConfig station = connection->GetStationConfig(nstDefault);
        station.FixedFields[nffFilename] = 50;
        connection->SetStationConfig(nstDefault, station);
        connection->SetAudioPath(fRoot.path());
        fCore->GetBackends()->Add(connection.Get());
        return connection;
    }

    // A second of tone made by sox.
    static void Tone(const QString& iPath)
    {
        QDir().mkpath(QFileInfo(iPath).path());
        QProcess sox;
        sox.start(QStringLiteral("sox"), {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("8000"), iPath,
                                          QStringLiteral("synth"), QStringLiteral("1"), QStringLiteral("sine"),
                                          QStringLiteral("440")});
        ASSERT_TRUE(sox.waitForFinished(30000));
        ASSERT_EQ(sox.exitCode(), 0) << sox.readAllStandardError().toStdString();
    }

    QString Chosen(const QStringList& iParameters, bool iAllowChoice)
    {
        TRef<INexusBackendSettings> settings;
        if (!TBaseNexusMainWindow::SelectBackendSettings(&Instance(), iParameters, iAllowChoice, settings, fHooks))
            return QStringLiteral("-");
        return settings->GetStationConfig(nstDefault).ID;
    }

    TNexusTestEnvironment fEnvironment;
    TMockNexusServer fServer;
    QTemporaryDir fRoot;
    QTemporaryDir fOutside;
    TRef<TNexusCoreModule> fCore;
    TRef<TModuleList> fModules;
    TNexusRunModeHooks fHooks;
    QStringList fMessages;
    QStringList fOffered;
    int fAnswer = 0;
    QList<int> fChosen;
};

TEST_F(NexusRunModesTest, TheConnectionIsChosenByDatabaseAmongTheEnabledOnes)
{
    // Only disabled connections.
    AddConnection(QStringLiteral("OFF"), false);
    EXPECT_EQ(Chosen({}, true), QStringLiteral("-"));
    EXPECT_EQ(fMessages.value(0), QStringLiteral("There are no Nexus backends configured."));

    const TRef<TNexusBackendSettings> first = AddConnection(QStringLiteral("FM1"));
    first->SetUser(QStringLiteral("user"));
    first->SetPassword(QStringLiteral("pw"));
    // One enabled: taken without "-database", in both modes.
    EXPECT_EQ(Chosen({}, false), QStringLiteral("FM1"));
    const TRef<TNexusBackendSettings> second = AddConnection(QStringLiteral("FM2"));
    second->SetAlias(QStringLiteral("Second Station"));
    struct TCase
    {
        QStringList Parameters;
        bool AllowChoice;
        QString Chosen;
        QString Message;
    };
    const QString fullURL = first->GetFullURL();
    for (const TCase& c : {
             TCase{{"-database", "fm2"}, false, "FM2", {}},
             TCase{{"-database", "SECOND station"}, false, "FM2", {}},
             TCase{{"-database", fullURL.toUpper() + QStringLiteral("fm1")}, false, "FM1", {}},
             TCase{{"-database", "OFF"}, false, "-", "Unknown database: OFF"},
             TCase{{"-database", "nowhere"}, true, "-", "Unknown database: nowhere"},
             TCase{{"-database", "http://user:secret@nexus.test/FM1"}, true, "-",
                   "Unknown database: http://***@nexus.test/FM1"},
             // "-database" last counts as not given.
             TCase{{"-songid", "1", "-database"}, false, "-", "Database was not specified."},
             TCase{{}, true, "FM2", {}},
         }) {
        fMessages.clear();
        fAnswer = 1;
        EXPECT_EQ(Chosen(c.Parameters, c.AllowChoice), c.Chosen) << c.Parameters.join(u' ').toStdString();
        EXPECT_EQ(fMessages.value(0), c.Message);
    }
    EXPECT_EQ(fOffered, (QStringList{fServer.URL() + QStringLiteral(" - FM1"), fServer.URL() + QStringLiteral(" - FM2")}));
    fAnswer = -1;
    EXPECT_EQ(Chosen({}, true), QStringLiteral("-")) << "a cancelled choice";
}

TEST_F(NexusRunModesTest, TheImporterOffersTheUnknownAudioFilesAndImportsTheChosenOnes)
{
    AddConnection(QStringLiteral("FM1"));
    for (const char* name : {"a.wav", "b.wav", "sub/c.wav", "sub/known.wav", ".appledouble/d.wav"})
        Tone(fRoot.filePath(QString::fromLatin1(name)));
    QFile(fRoot.filePath(QStringLiteral("notes.txt"))).open(QIODevice::WriteOnly);
    // Links out of the audio folder are passed over; one inside is followed.
    Tone(fOutside.filePath(QStringLiteral("outside.wav")));
    ASSERT_TRUE(QFile::link(fOutside.path(), fRoot.filePath(QStringLiteral("outside-folder"))));
    ASSERT_TRUE(QFile::link(fOutside.filePath(QStringLiteral("outside.wav")), fRoot.filePath(QStringLiteral("link.wav"))));
    // A link back to an upper folder is not walked again.
    ASSERT_TRUE(QFile::link(fRoot.path(), fRoot.filePath(QStringLiteral("sub/loop"))));
    // The server knows one file by its name below the audio folder, whatever the case.
    fServer.SetScenario({{"songs", QJsonObject{{"7", Song({{"50", "SUB/Known.wav"}})}}}});
    fServer.ClearRequests();

    fChosen = {0, 2};
    TBaseNexusMainWindow::RunImporter(&Instance(), {}, fHooks);
    const QString base = fRoot.path() + u'/';
    EXPECT_EQ(fOffered, (QStringList{base + "a.wav", base + "b.wav", base + "sub/c.wav"}));
    for (const QString& file : fOffered) {
        EXPECT_FALSE(file.contains(QStringLiteral("outside"))) << file.toStdString();
        EXPECT_FALSE(file.endsWith(QStringLiteral("link.wav")));
        EXPECT_FALSE(file.contains(QStringLiteral(".appledouble")));
        EXPECT_FALSE(file.endsWith(QStringLiteral("known.wav")));
        EXPECT_FALSE(file.contains(QStringLiteral("/loop")));
    }
    EXPECT_EQ(fMessages, QStringList{"2 files imported."});
    const QList<TNexusServerRequest> requests = fServer.Requests();
    ASSERT_EQ(Commands(requests), (QStringList{"getSongsByQuery", "importSongs", "importSongs"}));
    for (const TNexusServerRequest& request : requests)
        EXPECT_TRUE(request.WellFormed);
    EXPECT_EQ(RequestFieldIDs(requests[0], QStringLiteral("contents/fields/field")), QStringList{"50"});
    const TRef<ISXMLNode> name = RequestDocument(requests[2])->GetDocumentElement()->SelectNode(
        QStringLiteral("contents/songList/song/field[@id='50']"));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->GetNodeText(), QStringLiteral("sub/c.wav")) << "stored below the audio folder";

    // Nothing chosen: nothing sent, and the count says so.
    fMessages.clear();
    fChosen = {};
    fServer.ClearRequests();
    TBaseNexusMainWindow::RunImporter(&Instance(), {}, fHooks);
    EXPECT_EQ(fMessages, QStringList{"0 files imported."});
    EXPECT_EQ(Commands(fServer.Requests()), QStringList{"getSongsByQuery"});
}

TEST_F(NexusRunModesTest, TheImporterNeedsAnAudioFolderAndAFilenameField)
{
    const TRef<TNexusBackendSettings> connection = AddConnection(QStringLiteral("FM1"));
    connection->SetAudioPath(QString());
    TBaseNexusMainWindow::RunImporter(&Instance(), {}, fHooks);
    connection->SetAudioPath(fRoot.path());
    TNexusStationConfig station = connection->GetStationConfig(nstDefault);
    station.FixedFields[nffFilename] = 0;
    connection->SetStationConfig(nstDefault, station);
    TBaseNexusMainWindow::RunImporter(&Instance(), {}, fHooks);
    EXPECT_EQ(fMessages, (QStringList{"Error: Audio folder is not set.", "Error: Filename field is not mapped."}));
    EXPECT_TRUE(fServer.Requests().isEmpty());
}

TEST_F(NexusRunModesTest, TheEditorSendsTheEditedSongBack)
{
    AddConnection(QStringLiteral("FM1"));
    fServer.SetScenario({{"songs", QJsonObject{{"42", Song({{"102", "Artist"}, {"103", "Old <title>"}})}}}});
    fServer.ClearRequests();
    QString seen;
    bool confirm = true;
    fHooks.EditItem = [&](IPlaylistItem* iItem) {
        seen = iItem->GetTitle();
        iItem->SetTitle(QStringLiteral("New & better"));
        return confirm;
    };
    TBaseNexusMainWindow::RunEditor(&Instance(), {"-database", "FM1", "-songid", "42"}, fHooks);
    EXPECT_EQ(seen, QStringLiteral("Old <title>"));
    QList<TNexusServerRequest> requests = fServer.Requests();
    ASSERT_EQ(Commands(requests), (QStringList{"getSongInfo", "updateSongs"}));
    EXPECT_TRUE(requests[1].WellFormed);
    const TRef<ISXMLNode> song =
        RequestDocument(requests[1])->GetDocumentElement()->SelectNode(QStringLiteral("contents/songList/song"));
    EXPECT_EQ(song->GetAttribute(QStringLiteral("songId")), QStringLiteral("42"));
    EXPECT_EQ(song->SelectNode(QStringLiteral("field[@id='103']"))->GetNodeText(), QStringLiteral("New & better"));

    // Cancel sends nothing; an unknown song and a missing song ID end with their messages.
    confirm = false;
    fServer.ClearRequests();
    TBaseNexusMainWindow::RunEditor(&Instance(), {"-songid", "42"}, fHooks);
    EXPECT_EQ(Commands(fServer.Requests()), QStringList{"getSongInfo"});
    TBaseNexusMainWindow::RunEditor(&Instance(), {"-songid", "41"}, fHooks);
    TBaseNexusMainWindow::RunEditor(&Instance(), {"-songid"}, fHooks);
    EXPECT_EQ(fMessages, (QStringList{"Invalid song ID: 41", "Song ID was not specified."}));
}

TEST_F(NexusRunModesTest, TheFolderWalkStopsAtItsDepthLimit)
{
    QString folder = fRoot.path();
    for (int depth = 1; depth <= TBaseNexusMainWindow::cMaxFolderDepth + 2; ++depth) {
        folder += QStringLiteral("/d");
        if (depth == TBaseNexusMainWindow::cMaxFolderDepth || depth == TBaseNexusMainWindow::cMaxFolderDepth + 1)
            Tone(folder + QStringLiteral("/at%1.wav").arg(depth));
    }
    const QStringList files = TBaseNexusMainWindow::FindAudioFiles(&Instance(), fRoot.path());
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files.first().endsWith(QStringLiteral("/at%1.wav").arg(TBaseNexusMainWindow::cMaxFolderDepth)));
}

} // namespace
