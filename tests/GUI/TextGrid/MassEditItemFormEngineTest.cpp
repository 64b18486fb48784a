/*
 * Runs the mass edit form on items from a real library database, once each for SQLite, PostgreSQL
 * and MariaDB. SetUp creates the library, a storage row that points to a temporary folder, and a
 * connection that the bed's instance finds through a fake database list. The test puts audio files
 * and bare rows in place, lets the form measure the files, compares the results with external
 * tools and exports them. A second connection then reads the rows back and makes a change for the
 * form to re-read. Finally a second form has to cope with a file it cannot write.
 */
#include "GUI/ItemEditing/MassEditItemForm.h"

#include "Classes/Fakes/FakeDatabases.h"
#include "DB/Auth/DBSimpleAuthManager.h"
#include "DB/Backend/SQLDBBackend.h"
#include "DB/DBAccessIntf.h"
#include "DB/DatabaseEnumerationTables.h"
#include "DB/SQL/SQLConnectionString.h"
#include "DB/SQL/SQLDBConnection.h"
#include "DB/Support/TestLibraryDatabase.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/ProgressIndicator.h"
#include "GUI/TextGrid/ReferenceTools.h"
#include "GUI/TextGrid/TextGridTestBed.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>

#include <functional>

namespace {

// Mass Edit on items that a real library database serves on each engine:
// the audio operations measure the files the library's storage holds, the
// export stores the results in the library's rows, and a connection of its
// own reads them back.
class MassEditItemFormEngineTest : public testing::TestWithParam<TTestEngine>
{
protected:
    MassEditItemFormEngineTest() : fBed(true) {}

    // The order matters: the password hash and the storage row must be in the library before
    // OpenLibrary logs in, and the connection must be up before the instance gets the database
    // list.
    void SetUp() override
    {
        ASSERT_TRUE(fFolder.isValid());
        RegisterDatabaseEnumerationTables();
        fLibrary = std::make_unique<TTestLibraryDatabase>(GetParam().Engine);
        // The library stores only the hash; OpenLibrary and AddRowOf log in with the same
        // cPassword in plain form.
        fLibrary->SetConfigValue(DB_ADMIN_PASSWORD_CONFIGKEY, TDBSimpleAuthManager::HashAdminPassword(cPassword));
        QDir().mkpath(fFolder.filePath(QStringLiteral("storage")));
        // Index 1 is the number in the items' file names: "/storages/1/files/early.wav" stands for
        // early.wav in this folder, the same file that Local returns.
        fLibrary->Execute(QStringLiteral("INSERT INTO storages (idx, name, description, defaultLocation) VALUES "
                                         "(1, 'Storage 1', '', '%1/')")
                              .arg(fFolder.filePath(QStringLiteral("storage"))));
        // PostgreSQL does not advance a sequence when a row brings its own index. Without this the
        // next generated index would be 1 again and collide; after setval to 1 it is 2.
        if (GetParam().Engine == sePostgreSQL)
            fLibrary->Execute(QStringLiteral("SELECT setval('storages_idx_seq', 1)"));
        fConnection = OpenLibrary();
        ASSERT_EQ(fConnection->GetState(), dsConnected);
        fDatabases.Add(fConnection);
        fBed.Instance.SetDatabases(&fDatabases);
    }

    void TearDown() override
    {
        // Undoes SetUp in reverse: the instance lets go of the list first, then the connection is
        // closed, and the library goes last, when this connection no longer uses it.
        fBed.Instance.SetDatabases(nullptr);
        // The check covers a SetUp that stopped before the connection was made. Closing explicitly
        // does not depend on who else still holds a reference.
        if (fConnection)
            fConnection->SetActive(false);
        fConnection = nullptr;
        fLibrary.reset();
    }

    // A connection of its own to the library: the local file on SQLite, the server's database otherwise.
    TRef<TBaseSQLDBConnection> OpenLibrary()
    {
        const TSQLConnectionSettings settings = ParseSQLConnectionString(fLibrary->ConnectionString());
        TRef<TBaseSQLDBConnection> connection;
        // The two kinds of connection take different settings: SQLite needs only the file name,
        // which the connection string carries as its database, while a server needs host, port,
        // database and login.
        if (fLibrary->Engine() == seSQLite) {
            const TRef<TLocalSQLDBConnection> local = MakeInstanceObject<TLocalSQLDBConnection>(&fBed.Instance);
            local->SetFilename(settings.Database);
            connection = local;
        } else {
            const TRef<TNetworkSQLDBConnection> network =
                MakeInstanceObject<TNetworkSQLDBConnection>(&fBed.Instance);
            network->SetServerType(fLibrary->ServerType());
            network->SetHost(settings.Server);
            network->SetPort(QString::number(settings.Port));
            network->SetDatabase(settings.Database);
            network->SetUser(settings.UserName);
            network->SetPassword(settings.Password);
            connection = network;
        }
        connection->SetAuthPassword(cPassword);
        connection->SetDatabaseID(fLibrary->ConfigValue(QStringLiteral("dbid")));
        // Both callers check the state right after this returns, so the connection has to be made
        // synchronously.
        connection->SetActiveSync();
        return connection;
    }

    // A library row for the sox-made file iName of the storage; its ID. The
    // row knows neither duration nor cues nor levels yet.
    QString AddRow(const QString& iName, double iLead, double iSeconds, double iTrail, double iGain)
    {
        const QString made =
            MakeSilencePaddedTone(fFolder.filePath(QStringLiteral("storage/") + iName), iLead, iSeconds, iTrail, iGain);
        // The helper reports a failure as text that begins with "failed". EXPECT is used because
        // ASSERT cannot leave a function that returns a value.
        EXPECT_FALSE(made.startsWith(QStringLiteral("failed"))) << made.toStdString();
        return AddRowOf(iName);
    }

    // A library row for the storage's file iName, whether it exists or not; its ID.
    QString AddRowOf(const QString& iName)
    {
        const TRef<IPlaylistItem> item = fBed.NewItem(0, QStringLiteral("/storages/1/files/") + iName);
        // The title equals the file name, so the test can later tell that the export kept the
        // right title in each row.
        item->SetTitle(iName);
        TSQLDBBackendSettings settings;
        settings.ServerType = fLibrary->ServerType();
        settings.AuthData = TDBAuthData::NewCredentials(DB_ADMIN_USER, cPassword);
        const TRef<TSQLDBBackend> backend = TSQLDBBackend::Create(&fBed.Instance, settings, fLibrary->Open());
        // Saving an item needs its ID, which the database assigns only on insert. So a row with an
        // empty title goes in first, and SaveItem then fills it under the new ID.
        const TRef<ISQLPreparedInsertStatement> insert = backend->GetConnection()->PrepareInsertStatement(
            QStringLiteral("idx"), QStringLiteral("INSERT INTO items (title, created) VALUES ('', :created)"));
        insert->SetTimestampByName(QStringLiteral("created"), TDateTime::Now());
        qint64 id = 0;
        // One transaction for both steps, so a failed save does not leave the half-filled row
        // behind.
        ExecuteInTransaction(*backend->GetConnection(), [&] {
            id = insert->ExecuteInsert();
            backend->SaveItem(qint32(id), item->Save(0).Get());
        });
        return QString::number(id);
    }

    QString Local(const QString& iName) const { return fFolder.filePath(QStringLiteral("storage/") + iName); }

    static inline const QString cPassword = QStringLiteral("library-admin");
    TTextGridTestBed fBed;
    QTemporaryDir fFolder;
    std::unique_ptr<TTestLibraryDatabase> fLibrary;
    TRef<TBaseSQLDBConnection> fConnection;
    TFakeDatabaseList fDatabases;
};

TEST_P(MassEditItemFormEngineTest, AudioOperationsOnLibraryItemsMatchTheReferenceToolsAndAreStoredInTheLibrary)
{
    struct TFile
    {
        QString Name;
        double Lead, Seconds, Trail, Gain;
    };
    // Lead, tone and trail are in seconds: early.wav lasts 0.25 + 2.0 + 1.5 = 3.75 with its tone
    // from 0.25 to 2.25, and late.wav lasts 4.5 with its tone from 1.0 to 4.0. The differing
    // values would reveal results stored with the wrong item.
    const QList<TFile> files{{QStringLiteral("early.wav"), 0.25, 2.0, 1.5, -12.0},
                             {QStringLiteral("late.wav"), 1.0, 3.0, 0.5, -6.0}};
    const TRef<IPlaylist> list = fBed.Factory->CreatePlaylist();
    QStringList ids;
    for (const TFile& file : files) {
        ids.append(AddRow(file.Name, file.Lead, file.Seconds, file.Trail, file.Gain));
        const TRef<IPlaylistItem> item = fConnection->CreatePlaylistItem(ids.last());
        ASSERT_TRUE(item);
        ASSERT_EQ(item->GetDatabase(), fConnection->GetUniqueID());
        // The items must start without a duration; otherwise the check after Determine could pass
        // on a value that was there before.
        ASSERT_EQ(item->GetDuration(), 0.0);
        list->Add(item.Get());
    }
    // Asks the list anew on each call, so the checks see the item the list holds at that moment,
    // also after a re-read.
    const auto itemOf = [&](int iIndex) { return QueryForced<IFilePlaylistItem>(list->GetItem(iIndex)); };

    TMassEditItemForm form(nullptr, &fBed.Instance, list.Get(), true, nullptr);
    QStringList log;
    // Returns no indicator, so the operations run without a progress window; the titles are kept
    // to show later that the export asked for one.
    form.MakeProgress = [&](const QString& iTitle, int) -> TRef<IProgressIndicator> {
        log.append(QStringLiteral("window ") + iTitle);
        return nullptr;
    };
    QStringList questions;
    // Collects the error texts and cancels. The three operations must not cause any, which is
    // checked after the loop.
    form.AskError = [&](const QString& iText) {
        questions.append(iText);
        return TMassEditItemForm::ecCancel;
    };
    form.Confirm = [](const QString&) { return true; };

    // What each operation sets, measured by the reference tools, and what
    // the library's row must hold after the export.
    const QString scratch = fFolder.filePath(QStringLiteral("scratch.wav"));
    struct TOperation
    {
        const char* Name;
        std::function<void()> Run;
        std::function<void(IFilePlaylistItem* iItem, const QString& iFile)> Check;
    };
    // Run in this order on the same items, each checked before the next starts. The tolerances
    // allow for differences between the form's measurement and the tools: for early.wav the cues
    // should lie within 0.1 of about 0.25 and 2.25.
    const QList<TOperation> operations{
        {"Determine",
         [&] { form.DetermineDurations(); },
         [&](IFilePlaylistItem* iItem, const QString& iFile) {
             EXPECT_NEAR(iItem->GetDuration(), ProbedDuration(iFile), 0.01);
         }},
        {"Auto Cue",
         [&] { form.AutoCueAll(); },
         [&](IFilePlaylistItem* iItem, const QString& iFile) {
             EXPECT_NEAR(iItem->GetCuePosition(ptCueIn), SoxSoundStart(iFile, scratch), 0.1);
             EXPECT_NEAR(iItem->GetCuePosition(ptCueOut), SoxSoundEnd(iFile, scratch), 0.1);
         }},
        {"Loudness",
         [&] { form.AnalyzeLoudness(); },
         [&](IFilePlaylistItem* iItem, const QString& iFile) {
             const TLoudnessReading reference = FFmpegLoudness(iFile);
             EXPECT_NEAR(iItem->GetLevel(ltLoudness), reference.Integrated, 0.1);
             EXPECT_NEAR(iItem->GetLevel(ltTruePeak), reference.TruePeak, 0.2);
         }},
    };
    for (const TOperation& operation : operations) {
        SCOPED_TRACE(operation.Name);
        operation.Run();
        for (int k = 0; k < files.size(); ++k) {
            SCOPED_TRACE(files[k].Name.toStdString());
            operation.Check(itemOf(k).Get(), Local(files[k].Name));
        }
    }
    EXPECT_TRUE(questions.isEmpty()) << questions.join(u'\n').toStdString();
    EXPECT_TRUE(form.OKButton()->isEnabled());

    // Export, then a fresh connection (no cache of ours answers) reads the rows.
    for (QPushButton* button : form.DatabaseButtons())
        EXPECT_TRUE(button->isEnabled());
    // The rows are read right afterwards, so the export must be finished when this call returns.
    form.ExportToDatabase();
    EXPECT_TRUE(log.contains(QStringLiteral("window Export Metadata"))) << log.join(u'\n').toStdString();
    const TRef<TBaseSQLDBConnection> other = OpenLibrary();
    ASSERT_EQ(other->GetState(), dsConnected);
    for (int k = 0; k < files.size(); ++k) {
        SCOPED_TRACE(files[k].Name.toStdString());
        const TRef<IFilePlaylistItem> stored = QueryForced<IFilePlaylistItem>(other->CreatePlaylistItem(ids[k]));
        const TRef<IFilePlaylistItem> edited = itemOf(k);
        EXPECT_NEAR(stored->GetDuration(), edited->GetDuration(), 0.001);
        // The fade-out position here and the plain peak below were not compared with a tool; for
        // them this only shows that the library returns what the form had set.
        for (const TCuePositionType type : {ptCueIn, ptFadeOut, ptCueOut})
            EXPECT_NEAR(stored->GetCuePosition(type), edited->GetCuePosition(type), 0.001) << int(type);
        for (const TLevelType type : {ltPeak, ltTruePeak, ltLoudness})
            EXPECT_NEAR(stored->GetLevel(type), edited->GetLevel(type), 0.01) << int(type);
        EXPECT_EQ(stored->GetTitle(), files[k].Name);
    }

    // A change made behind the dialog's back in the library comes in with Re-read.
    const TRef<IPlaylistItem> changed = other->CreatePlaylistItem(ids[1]);
    // The apostrophe and the accented letter must survive the way into the database and back on
    // every engine.
    changed->SetTitle(QStringLiteral("Changed \u00e9 'elsewhere'"));
    other->SavePlaylistItem(changed.Get());
    other->SetActive(false);
    // An unsaved change that Re-read has to discard: 1.0 is far from the 3.75 seconds stored for
    // early.wav, so the check below cannot pass by accident.
    itemOf(0)->SetDuration(1.0);
    form.RereadDatabase();
    EXPECT_EQ(list->GetItem(1)->GetTitle(), QStringLiteral("Changed \u00e9 'elsewhere'"));
    EXPECT_NEAR(itemOf(0)->GetDuration(), ProbedDuration(Local(files[0].Name)), 0.01) << "the stored duration returns";
    EXPECT_EQ(list->GetItem(0)->GetDatabaseID(), ids[0]);

    // A library file that cannot be written (below a regular file, whoever
    // runs the test) asks once; Ignore All finishes the run and enables OK.
    const TRef<IPlaylist> blocked = fBed.Factory->CreatePlaylist();
    // The row names "early.wav/below.wav". Since early.wav is a regular file, nothing can be read
    // or created at that path.
    blocked->Add(fConnection->CreatePlaylistItem(AddRowOf(files[0].Name + QStringLiteral("/below.wav"))).Get());
    // An ordinary item after the failing one, so the run still has work left once the error has
    // been answered.
    blocked->Add(list->GetItem(1).Get());
    TMassEditItemForm second(nullptr, &fBed.Instance, blocked.Get(), true, nullptr);
    second.MakeProgress = [](const QString&, int) { return TRef<IProgressIndicator>(); };
    questions.clear();
    second.AskError = [&](const QString& iText) {
        questions.append(iText);
        return TMassEditItemForm::ecIgnoreAll;
    };
    second.Normalize();
    // ASSERT rather than EXPECT, because first() below needs an element.
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions.first().startsWith(files[0].Name + QStringLiteral("/below.wav:\n\n")))
        << questions.first().toStdString();
    EXPECT_TRUE(second.OKButton()->isEnabled());
}

// Each engine is a test of its own with a new fixture, so it gets its own library and folder, and
// the name generator labels the engine in the results.
INSTANTIATE_TEST_SUITE_P(Engines, MassEditItemFormEngineTest,
                         ::testing::Values(cTestSQLite, cTestPostgreSQL, cTestMariaDB), TTestEngineName());

} // namespace
