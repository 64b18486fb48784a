// The database window of a second program instance on the served library
// through a database client connection: the search box's minimum and a
// search answered by the server, "Remove from folder" seen in the library's
// tables, and the preview of a served file on the no-audio device.

#include "modules/DBServer/DBServerTestHost.h"

#include "Classes/Config/ConfigObjectIntf.h"
#include "Classes/Config/ConfigStringList.h"
#include "Classes/Config/ConfigStringListList.h"
#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "DB/DatabaseIntf.h"
#include "DB/GUI/Forms/TreeViews/DBBrowserTreeView.h"
#include "DB/GUI/Forms/TreeViews/DBItemTreeView.h"
#include "DB/GUI/Window/DBMainForm.h"
#include "DB/GUI/Window/DBPlaylistPage.h"
#include "DB/GUI/Forms/Playlists/DBTextPlaylistTreeView.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Classes/Objects/FactoryIntf.h"

#include <QLabel>

#include <cmath>
#include "Playout/SourceControlIntf.h"
#include "modules/BassAudio/BassAudioModuleIntf.h"
#include "modules/BassAudio/Routing/AudioRoutingIntf.h"
#include "modules/DBClient/DBClientDatabase.h"
#include "modules/DBLite/DBLiteModule.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs the event loop in slices of up to 10 ms until the condition holds or 30 seconds have
// passed. The final call decides the result, so a condition that becomes true in the last slice
// still counts.
bool ProcessUntil(const std::function<bool()>& iCondition)
{
    QElapsedTimer timer;
    timer.start();
    while (!iCondition() && timer.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    return iCondition();
}

// Queries the served library's own tables directly, past the client connection, so it shows what
// the server really stored. Returns -1 when there is no row, which keeps a missing result from
// passing as a count of 0.
int Count(const TServedLibrary& iServed, const QString& iSQL)
{
    const TRef<ISQLResultSet> rows =
        const_cast<TServedLibrary&>(iServed).Library().Raw().PrepareStatement(iSQL)->ExecuteQueryPrepared();
    return rows->Next() ? rows->GetInt(1) : -1;
}

} // namespace

TEST(DBWindowOverServerTest, TheLibraryTabSearchesRemovesFromAFolderAndPreviewsThroughTheServer)
{
    // Two separate program instances: one owns the served library, the other the window, so data
    // can pass between them only through the connection set up below.
    TTestProgram serverProgram;
    TTestProgram clientProgram;
    TServedLibrary served(serverProgram, seSQLite);
    const QStringList files = {QStringLiteral("a.wav"), QStringLiteral("b.wav"), QStringLiteral("c.wav")};
    // Real tones of 3 seconds, because the preview further down plays one and checks its duration.
    for (const QString& file : files)
        ASSERT_TRUE(MakeTone(served.StorageFolder() + file, 3));
    const QString gold = served.AddItem(files[0], QStringLiteral("Abba Gold"));
    const QString road = served.AddItem(files[1], QStringLiteral("Abbey Road"));
    served.AddItem(files[2], QStringLiteral("Other"));
    // The items are added before the server starts. The port is known only after Start, and 0
    // would mean that nothing listens.
    served.Start();
    ASSERT_NE(served.Port(), 0);

    // The client connection is described as settings, the way a configuration would hold it:
    // "Type" selects the database class, and the list built from this one section yields it as
    // item 0.
    const TRef<IConfigValues> section = MakeRef<TConfigStringList>();
    section->WriteString(QStringLiteral("Type"), QStringLiteral("DBClient"));
    section->WriteString(QStringLiteral("Host"), QStringLiteral("127.0.0.1"));
    section->WriteInteger(QStringLiteral("Port"), served.Port());
    section->WriteString(QStringLiteral("DatabaseID"), served.DatabaseID());
    section->WriteString(QStringLiteral("AuthMethod"), QStringLiteral("Credentials"));
    section->WriteString(QStringLiteral("AuthUser"), TServedLibrary::cManager.Name);
    section->WritePassword(QStringLiteral("AuthPassword"), TServedLibrary::cManager.Password);
    const TRef<IConfigValuesList> list = MakeRef<TConfigStringListList>();
    list->Add(section);
    IInstanceData* client = clientProgram.Instance();
    IDatabaseList* databases = client->GetDatabases();
    QueryForced<IConfigObjectList>(databases)->SetConfig(list.Get());
    const TRef<TDBClientDatabase> connection = QueryForced<TDBClientDatabase>(databases->GetItem(0).Get());
    connection->ConnectSync(amCredentials, TServedLibrary::cManager.Name, TServedLibrary::cManager.Password);
    // The window's pre-listening node, as its module adds it.
    const TRef<IBassAudioModule> audio = client->GetModules()->Find<IBassAudioModule>(true);
    AddDBLiteRoutingNodes(*audio->GetPlaybackRouting());
    // Written before the form is constructed, so the limit is in place whenever the form reads it.
    client->GetConfig()->WriteInteger(QStringLiteral("gui"), QStringLiteral("DatabaseSearch"), QStringLiteral("MinChars"), 3);

    {
        const TRef<IDBAccess> access = connection->CreateAccess(false);
        // Two of the items stored as the playlist of the hour two hours ahead.
        const TDateTime hour(std::floor(TDateTime::Now().Value() * 24.0 + 2 + 1e-9) / 24.0);
        const TRef<IPlaylist> stored = client->GetFactory()->CreatePlaylist();
        stored->Add(access->CreatePlaylistItem(gold, false).Get());
        stored->Add(access->CreatePlaylistItem(road, false).Get());
        access->SavePlaylist(access->GetDefaultStation(), hour, 0, stored.Get());

        TDBMainForm form(nullptr, client, access.Get());
        QStringList messages;
        // The hooks stand in for the message boxes, which would otherwise wait for a user.
        // Messages are collected so that the test can compare them.
        form.Hooks.ShowMessage = [&messages](const QString& iText) { messages << iText; };
        form.Hooks.AskYesNo = [](const QString&) { return true; };
        // With the answer 1 the form takes the items out of the folder and leaves them in the
        // library, as the two counts near the end confirm.
        form.Hooks.AskDeleteFromFolder = [] { return 1; };

        // Two characters are one short of the minimum of 3, so the form answers with a message.
        // "Abb" has exactly 3 and is searched; it matches "Abba Gold" and "Abbey Road" but not
        // "Other".
        form.SearchBox()->setText(QStringLiteral("ab"));
        form.SearchEnter();
        EXPECT_EQ(messages, QStringList{"Please enter at least 3 characters."});
        form.SearchBox()->setText(QStringLiteral("Abb"));
        form.SearchEnter();
        ASSERT_TRUE(ProcessUntil([&] { return form.ItemList()->RowCount() == 2; }));
        QStringList found = form.ItemList()->GetAllIDs();
        // Sorted as text, so the check does not depend on the order in which the tree lists the
        // rows.
        found.sort();
        EXPECT_EQ(found, (QStringList{gold, road}));

        // The Playlist tab shows the stored hours.
        TDBPlaylistPage* page = form.PlaylistPage();
        ASSERT_TRUE(page);
        // Starts one hour early, where nothing is stored, and then steps forward. This way the two
        // items must come from the step to the next hour and not from an earlier display.
        page->ShowHour(TDateTime(hour.Value() - 1.0 / 24));
        EXPECT_EQ(page->Grid()->Playlist()->GetCount(), 0) << "nothing stored for the hour before";
        page->ShowNextHour(1);
        ASSERT_EQ(page->Grid()->Playlist()->GetCount(), 2) << page->ErrorLabel()->text().toStdString();
        EXPECT_EQ(page->Grid()->Playlist()->GetItem(1)->GetTitle(), QStringLiteral("Abbey Road"));
        EXPECT_EQ(page->HourLabel()->text(), hour.ToQDateTime().toString(QStringLiteral("yyyy-MM-dd hh:00")));
        EXPECT_FALSE(page->ErrorLabel()->isVisibleTo(page));

        // The preview plays the served file on the no-audio device.
        form.ItemList()->clearSelection();
        form.ItemList()->selectionModel()->select(form.ItemList()->model()->index(form.ItemList()->NodeOfID(gold), 0),
                                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
        form.PreviewStart();
        ASSERT_TRUE(form.PreviewControl()) << messages.join(QLatin1Char('\n')).toStdString();
        // A position past 0.2 seconds shows that playback is really moving and not merely opened.
        // The duration gets a tolerance of 0.1 because it comes from the audio stream.
        EXPECT_TRUE(ProcessUntil([&] { return form.PreviewControl()->GetPosition() > 0.2; }));
        EXPECT_NEAR(form.PreviewControl()->GetDuration(), 3.0, 0.1);
        form.PreviewStop();

        // A new folder holding the two; removing them from it keeps them in the library.
        TDBBrowserNode* folder = form.FolderTree()->NewFolder();
        ASSERT_TRUE(folder);
        const QString folderID = folder->Data.id;
        // The links are written straight into the served tables. The three-argument arg() fills %1
        // to %3 in one go, giving the rows (gold, folder) and (road, folder).
        served.Library().Execute(
            QStringLiteral("INSERT INTO item_folders (item, folder) VALUES (%1, %3), (%2, %3)").arg(gold, road, folderID));
        // The form does not know about rows inserted behind its back, so it has to reload before
        // there is anything to select.
        form.ReloadLibrary();
        ASSERT_TRUE(ProcessUntil([&] { return form.ItemList()->RowCount() == 2; }));
        form.ItemList()->selectAll();
        form.DeleteSelectedItems();
        EXPECT_EQ(Count(served, QStringLiteral("SELECT COUNT(*) FROM item_folders WHERE folder=%1").arg(folderID)), 0);
        EXPECT_EQ(Count(served, QStringLiteral("SELECT COUNT(*) FROM items")), 3) << "the items stay in the library";
        EXPECT_EQ(form.ItemList()->RowCount(), 0);
    }
    // Disconnects after the block above has ended, when the form and the database access that use
    // the connection are already gone.
    connection->SetActive(false);
}
