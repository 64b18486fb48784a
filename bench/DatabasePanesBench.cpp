// The database panes over a served library on SQLite and on PostgreSQL
// (the servers of scripts/db-servers.sh): a folder of 10,000 items
// expanded in the database tree, and a quick search of 1,000 results
// listed in the search pane (the search, the results playlist and the
// list view showing every row). Goals: under 200 ms and under 300 ms.
// The argument PostgreSQL is 0 for SQLite, 1 for PostgreSQL. The tree's own
// share of an expansion is measured apart, over a database that adds its
// 10,000 nodes without asking a store.

#include "Classes/Config/DatabaseList.h"
#include "Classes/Fakes/FakeDatabases.h"
#include "Classes/Objects/InstanceObject.h"
#include "DB/GUI/Forms/Browsers/DatabaseBrowserForm.h"
#include "DB/GUI/Forms/Browsers/DatabaseSearchBrowserForm.h"
#include "DB/GUI/Forms/Browsers/DatabaseTreeView.h"
#include "DB/Support/TestDatabases.h"
#include "GUI/TextPlaylistTreeView.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "modules/DBServer/DBServerTestHost.h"

#include <QApplication>
#include <QLineEdit>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Times the tree and search panes against real served libraries, and the tree alone against a
// stub. A TBed joins a test program with a filled library; Bed builds one per engine on first use
// and keeps it, so the expansion and search benchmarks share the same data and its setup stays
// outside their timed loops. Each benchmark opens its own pane, drives it as a user would and runs
// the event loop within the timed part, so that queued work counts too. main frees the beds while
// the application still exists.
constexpr int cFolderItems = 10000;
constexpr int cHits = 1000;

// A library whose folder "Big" holds 10,000 items, the first 1,000 titled
// with "hit".
struct TBed
{
    // Fills the library with SQL first and activates the connection last, so the panes find the
    // complete data. Program is declared before Served because Served is constructed from it.
    explicit TBed(TSQLEngine iEngine)
        : Served(Program, iEngine)
    {
        TTestLibraryDatabase& library = Served.Library();
        library.Execute(QStringLiteral("INSERT INTO folders (idx, name) VALUES (1, 'Big')"));
        const int batch = 500;
        // Twenty statements of 500 rows each, which keeps the setup short without one huge
        // statement. cFolderItems must stay a multiple of the batch, or the last batch would add
        // rows beyond it.
        for (int first = 0; first < cFolderItems; first += batch) {
            QStringList items, folders;
            for (int i = first; i < first + batch; ++i) {
                const int id = i + 1;
                // The id replaces %1 in three places: id 1 becomes title "hit 1" and file
                // Music/1.mp3, and id 1001 becomes "song 1001". Artists repeat after 300 names.
                items.append(QStringLiteral("(%1, 'Artist %2', '%3 %1', 'Music', 200, 200, 1, 'Music/%1.mp3', 'File', "
                                            "'2026-01-01 00:00:00', '2026-01-01 00:00:00')")
                                 .arg(id)
                                 .arg(i % 300)
                                 .arg(i < cHits ? QStringLiteral("hit") : QStringLiteral("song")));
                folders.append(QStringLiteral("(%1, 1)").arg(id));
            }
            library.Execute(QStringLiteral("INSERT INTO items (idx, artist, title, type, duration, totalduration, "
                                           "storage, filename, xmltype, created, updated) VALUES ") +
                            items.join(u','));
            library.Execute(QStringLiteral("INSERT INTO item_folders (item, folder) VALUES ") + folders.join(u','));
        }
        // Rows inserted with explicit ids do not advance a PostgreSQL sequence. After this call
        // the next generated id is 10001 instead of one already taken.
        if (iEngine == sePostgreSQL)
            library.Execute(QStringLiteral("SELECT setval('items_idx_seq', %1)").arg(cFolderItems));
        Served.Connection().SetAuthUser(QStringLiteral("admin"));
        dynamic_cast<TDatabaseList*>(Program.Instance()->GetDatabases())->Add(&Served.Connection());
        Served.Connection().SetActiveSync();
    }

    TTestProgram Program;
    TServedLibrary Served;
};

// Slot 0 is SQLite, slot 1 PostgreSQL; a slot stays empty until a benchmark asks for that engine.
std::unique_ptr<TBed> gBeds[2];

// Building on demand means that a run filtered to SQLite does not need a PostgreSQL server.
std::unique_ptr<TBed>& Bed(TSQLEngine iEngine)
{
    std::unique_ptr<TBed>& bed = gBeds[iEngine == seSQLite ? 0 : 1];
    if (!bed)
        bed = std::make_unique<TBed>(iEngine);
    return bed;
}

TSQLEngine EngineOf(const benchmark::State& iState) { return iState.range(0) == 0 ? seSQLite : sePostgreSQL; }

// Looks at direct children only and compares the first column exactly. Returns null when nothing
// matches, which the caller has to check.
QTreeWidgetItem* Child(QTreeWidgetItem* iItem, const QString& iCaption)
{
    for (int index = 0; index < iItem->childCount(); ++index)
        if (iItem->child(index)->text(0) == iCaption)
            return iItem->child(index);
    return nullptr;
}

// Walks from the database node through Folders to Big before timing starts. Both lookups come
// straight after expandItem with no event processing between, so they rely on the children being
// there when it returns.
void BM_DatabaseTree_ExpandFolderOf10000(benchmark::State& state)
{
    TBed& bed = *Bed(EngineOf(state));
    TDatabaseBrowserForm pane(nullptr, QString(), nullptr, bed.Program.Instance());
    pane.resize(400, 900);
    pane.show();
    TDatabaseTreeView* tree = pane.TreeView();
    QTreeWidgetItem* database = tree->DatabaseNode(&bed.Served.Connection());
    QCoreApplication::processEvents();
    tree->expandItem(database);
    QTreeWidgetItem* folders = Child(database, QStringLiteral("Folders"));
    if (!folders) {
        state.SkipWithError("no folders node");
        return;
    }
    tree->expandItem(folders);
    QTreeWidgetItem* big = Child(folders, QStringLiteral("Big"));
    if (!big) {
        state.SkipWithError("no folder Big");
        return;
    }
    for (auto _ : state) {
        // Collapsing and the events it causes are kept out of the time; on the first pass Big is
        // still closed and the collapse changes nothing. The same item pointer is used in every
        // pass, so a collapse must not replace Big itself.
        state.PauseTiming();
        tree->collapseItem(big);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        tree->expandItem(big);
        // Layout and painting that the expansion queued belong to the measured time.
        QCoreApplication::processEvents();
    }
    // Shows in the report whether the folder really held 10,000 nodes.
    state.counters["items"] = big->childCount();
}
BENCHMARK(BM_DatabaseTree_ExpandFolderOf10000)->Arg(0)->Arg(1)->ArgName("PostgreSQL")->Unit(benchmark::kMillisecond)->Iterations(10);

// The tree's own share: a database that adds 10,000 item nodes without
// asking any store.
class TWideDatabase final : public TStubDatabase
{
public:
    using TStubDatabase::TStubDatabase;
    // The root gets the single node Big; any other parent gets the 10,000 items, so Big needs no
    // test of its own. Ids run from "1" to "10000".
    void FillDatabaseTree(IDatabaseTree* iTree, quint32 iParent, const TDatabaseNodeData& iParentData) override
    {
        if (iParentData.NodeType == cDatabaseTreeRootNode) {
            iTree->AddNode(iParent, this, 7, QStringLiteral("Big"), true, 0, QString(), QString(), 0, nullptr);
            return;
        }
        for (int index = 0; index < cFolderItems; ++index)
            iTree->AddNode(iParent, this, cDatabaseTreeItemNode, QStringLiteral("Artist - Title %1").arg(index), false,
                           200, QString::number(index + 1), QString(), 0, nullptr);
    }

private:
    // Being private, it rules out instances on the stack and a direct delete; the object is held
    // through a TRef.
    ~TWideDatabase() override = default;
};

// Uses a program of its own instead of a bed, so no server or SQL takes part. The pane is declared
// last and therefore goes before the database reference and the program.
void BM_DatabaseTree_AddTenThousandNodes(benchmark::State& state)
{
    TTestProgram program;
    const TRef<TWideDatabase> database = MakeInstanceObject<TWideDatabase>(program.Instance(), QStringLiteral("Wide"));
    dynamic_cast<TDatabaseList*>(program.Instance()->GetDatabases())->Add(database.Get());
    TDatabaseBrowserForm pane(nullptr, QString(), nullptr, program.Instance());
    pane.resize(400, 900);
    pane.show();
    TDatabaseTreeView* tree = pane.TreeView();
    QTreeWidgetItem* root = tree->DatabaseNode(database.Get());
    tree->expandItem(root);
    // Taken by position, as Big is the only node the database adds under its root.
    QTreeWidgetItem* big = root->child(0);
    for (auto _ : state) {
        state.PauseTiming();
        tree->collapseItem(big);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        tree->expandItem(big);
        QCoreApplication::processEvents();
    }
    state.counters["items"] = big->childCount();
}
BENCHMARK(BM_DatabaseTree_AddTenThousandNodes)->Unit(benchmark::kMillisecond)->Iterations(10);

// The text "hit" occurs in the titles of the first 1,000 items and in no other title, artist or
// file name, so the expected count is exactly cHits.
void BM_DatabaseSearch_ListThousandResults(benchmark::State& state)
{
    TBed& bed = *Bed(EngineOf(state));
    // Set on the class, not on this pane, so it stays in force after the benchmark ends; it drops
    // the text it is given.
    TDatabaseSearchBrowserForm::SetMessageHandler([](const QString&) {});
    TDatabaseSearchBrowserForm pane(nullptr, QString(), nullptr, bed.Program.Instance());
    pane.resize(600, 900);
    pane.show();
    pane.SearchField()->setText(QStringLiteral("hit"));
    int rows = 0;
    for (auto _ : state) {
        pane.QuickSearch();
        // Listed: the view holds a row for every result.
        while (pane.TreeView()->model()->rowCount() != pane.Playlist()->GetCount())
            QCoreApplication::processEvents();
        // One more round, so events still queued after the last row was added are timed as well.
        QCoreApplication::processEvents();
        rows = pane.TreeView()->model()->rowCount();
    }
    state.counters["results"] = rows;
    // The wait above only compares the view with the playlist, so a search with too few or too
    // many hits would pass it; this check turns that into an error.
    if (rows != cHits)
        state.SkipWithError("not 1,000 results");
}
BENCHMARK(BM_DatabaseSearch_ListThousandResults)->Arg(0)->Arg(1)->ArgName("PostgreSQL")->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

// A main of its own is needed because the panes are widgets and require a QApplication. The beds
// are globals and would otherwise be destroyed after main returns, when the application is already
// gone.
int main(int argc, char** argv)
{
    // Qt picks its platform plug-in while the application is constructed, so this has to come
    // first; offscreen lets the panes show without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Before the application goes.
    for (std::unique_ptr<TBed>& bed : gBeds)
        bed.reset();
    return 0;
}
