// The library item list with 100,000 summary rows in a 1920x1080 window:
// the first sort by title (and natural compare against QString::compare),
// a merge reload that keeps the selection, and the paint of a scrolled page.
// The rows come from a library connection whose "/items" answer is canned,
// so the figures are the list's own.

#include "DB/BaseSQLDBAccess.h"
#include "DB/GUI/Forms/TreeViews/DBItemTreeView.h"
#include "DB/Support/TestDatabases.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/TextTools.h"
#include "modules/DBServer/DBServerTestHost.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>

namespace {

constexpr int cRows = 100000;

// A real library connection in all but one request, so a view can open and query it as usual while
// its rows are made up.
class TCannedAccess final : public TBaseSQLDBAccess
{
    KV_CLASS(TCannedAccess, TBaseSQLDBAccess)

public:
    using TBaseSQLDBAccess::TBaseSQLDBAccess;
    using TDBAccess::Open;

    TRef<IPersistentStorage> ProcessRequestForStation(const QString& iMethod, const QString& iURL,
                                                      const QString& iStation, IStrings* iParameters,
                                                      IPersistentStorage* iUpload, IProgressIndicator* iProgress) override
    {
        // The reply is a copy, so the prepared rows stay as they are for the next load. Without
        // rows, or for another URL, the request goes to the base class.
        if (iURL == QLatin1String("/items") && Rows)
            return Rows->Clone();
        return TBaseSQLDBAccess::ProcessRequestForStation(iMethod, iURL, iStation, iParameters, iUpload, iProgress);
    }

    // Null until a benchmark sets it. Setting other rows changes what the next load of "/items"
    // returns, also for a view that is already open.
    TRef<IPersistentArray> Rows;

protected:
    ~TCannedAccess() override = default;
};

// The generator is seeded with iSeed, so one seed gives the same rows on every run. The IDs are 1
// to 100000 for every seed; titles, artists and durations differ, which is what makes two seeds
// usable as old and new state of one list.
TRef<IPersistentArray> SummaryRows(int iSeed)
{
    std::mt19937 generator{static_cast<unsigned>(iSeed)};
    const TRef<IPersistentArray> rows = CreatePersistentArray();
    for (int index = 0; index < cRows; ++index) {
        const TRef<IPersistentObject> row = CreatePersistentObject();
        row->SetString(QStringLiteral("DatabaseID"), QString::number(index + 1));
        // Up to 50,000 track numbers times 20 parts, without leading zeros: natural order puts
        // "Track 9" before "Track 10", a plain text compare the other way round.
        row->SetString(QStringLiteral("Title"), QStringLiteral("Track %1 part %2").arg(generator() % 50000).arg(generator() % 20));
        row->SetString(QStringLiteral("Artist"), QStringLiteral("Artist %1").arg(generator() % 3000));
        row->SetString(QStringLiteral("Type"), QStringLiteral("Music"));
        row->SetNumber(QStringLiteral("EffectiveDuration"), 120 + double(generator() % 240));
        row->SetString(QStringLiteral("Created"), QStringLiteral("2023-05-06T10:00:00"));
        rows->Add(row);
    }
    return rows;
}

// The members are built in the order they are declared and destroyed in reverse: the access goes
// first, then the served library, then the program both depend on.
struct TBed
{
    TBed()
        : Served(Program, seSQLite)
    {
        TSQLDBBackendSettings settings;
        // Server type and connection string come from the served library, so the canned access
        // opens that same database.
        settings.ServerType = Served.Library().ServerType();
        settings.AuthData = TDBAuthData::NewCredentials(DB_ADMIN_USER, TServedLibrary::cAdminPassword);
        TDBAccessConfig config;
        config.DefaultStation = QStringLiteral("1");
        Access = MakeInstanceObject<TCannedAccess>(Program.Instance(), false, settings,
                                                   Served.Library().ConnectionString(), config);
        Access->Open();
    }
    // The caller owns the view. It works on the bed's program and access through plain pointers,
    // so it must be gone before the bed is.
    std::unique_ptr<TDBItemTreeView> NewView()
    {
        auto view = std::make_unique<TDBItemTreeView>(nullptr, Program.Instance(), Access.Get(), QStringLiteral("1"));
        view->resize(1920, 1080);
        view->show();
        return view;
    }

    TTestProgram Program;
    TServedLibrary Served;
    TRef<TCannedAccess> Access;
};

// Shared by the benchmarks that show a view. Each of them sets its own rows before making the
// view, as the rows of the one before are still in place.
std::unique_ptr<TBed> gBed;

TBed& Bed()
{
    if (!gBed)
        gBed = std::make_unique<TBed>();
    return *gBed;
}

void BM_ItemList_FirstSortByTitle(benchmark::State& state)
{
    TBed& bed = Bed();
    bed.Access->Rows = SummaryRows(1);
    const auto view = bed.NewView();
    // Loaded in ID order: the sort by title is the first of the rows.
    view->HeaderClick(TDBItemTreeView::colID);
    // The rows are loaded here, outside the timed loop.
    view->NavigateToEverything();
    for (auto _ : state) {
        state.PauseTiming();
        // Every timed click has to start from ascending ID order. If the first click leaves the
        // list descending, a second one follows; if it is already ascending, none does.
        view->HeaderClick(TDBItemTreeView::colID);
        if (view->SortDirection() != Qt::AscendingOrder)
            view->HeaderClick(TDBItemTreeView::colID);
        state.ResumeTiming();
        view->HeaderClick(TDBItemTreeView::colTitle);
    }
    state.counters["rows"] = view->RowCount();
}
BENCHMARK(BM_ItemList_FirstSortByTitle)->Unit(benchmark::kMillisecond)->Iterations(5);

// 2,000 title pairs compared in natural order and with QString::compare.
void BM_ItemList_NaturalCompare(benchmark::State& state)
{
    const TRef<IPersistentArray> rows = SummaryRows(2);
    QStringList titles;
    // The 2,000 titles are compared as neighbours, 0 with 1, then 2 with 3, so one iteration makes
    // 1,000 compares. The even count keeps a + 1 inside the list.
    for (int index = 0; index < 2000; ++index)
        titles << rows->GetItem(index)->AsObject()->FindString(QStringLiteral("Title"), {});
    // Argument 1 picks the natural compare, 0 Qt's case-insensitive one, both on the same titles.
    const bool natural = state.range(0) == 1;
    for (auto _ : state)
        for (int a = 0; a < titles.size(); a += 2) {
            const int result = natural ? CompareTextNatural(titles[a], titles[a + 1])
                                       : QString::compare(titles[a], titles[a + 1], Qt::CaseInsensitive);
            // Without this the compiler could drop the compare, as nothing else uses its result.
            benchmark::DoNotOptimize(result);
        }
}
BENCHMARK(BM_ItemList_NaturalCompare)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_ItemList_MergeReloadKeepsSelection(benchmark::State& state)
{
    TBed& bed = Bed();
    bed.Access->Rows = SummaryRows(3);
    const auto view = bed.NewView();
    view->NavigateToEverything();
    QList<int> rows;
    // Every 100th row, so 1,000 of the 100,000 are selected.
    for (int row = 0; row < cRows; row += 100)
        rows << row;
    view->SelectRows(rows);
    const QStringList selected = view->GetSelectedIDs();
    // Same IDs with other titles and artists, so the selection can be followed by ID. The first
    // timed reload brings the change; the later ones get the same rows again.
    bed.Access->Rows = SummaryRows(4);
    for (auto _ : state)
        view->Reload(false);
    QStringList after = view->GetSelectedIDs();
    QStringList before = selected;
    // Both lists are sorted because a reload may put the rows in another order: what counts is
    // which IDs are selected.
    std::sort(after.begin(), after.end());
    std::sort(before.begin(), before.end());
    if (after != before)
        state.SkipWithError("the selection changed");
    state.counters["selected"] = double(after.size());
}
BENCHMARK(BM_ItemList_MergeReloadKeepsSelection)->Unit(benchmark::kMillisecond)->Iterations(5);

// What the canned reply costs by itself (a copy of the rows), to be set
// against the merge.
void BM_ItemList_ReplyCopy(benchmark::State& state)
{
    // Needs neither bed nor view: it times the same Clone call that answers "/items".
    const TRef<IPersistentArray> rows = SummaryRows(6);
    for (auto _ : state)
        benchmark::DoNotOptimize(rows->Clone());
}
BENCHMARK(BM_ItemList_ReplyCopy)->Unit(benchmark::kMillisecond)->Iterations(5);

// One page scrolled and painted; the 99th percentile of the frames.
void BM_ItemList_ScrollFrame(benchmark::State& state)
{
    TBed& bed = Bed();
    bed.Access->Rows = SummaryRows(5);
    const auto view = bed.NewView();
    view->NavigateToEverything();
    QScrollBar* bar = view->verticalScrollBar();
    std::vector<double> frames;
    int position = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // Moves on by a page and wraps at the end: with a page step of 40 and a maximum of 100 the
        // positions are 40, 80, 20. The 1 avoids a division by zero when there is nothing to
        // scroll.
        position = (position + bar->pageStep()) % std::max(1, bar->maximum());
        bar->setValue(position);
        // grab paints the viewport into a pixmap before it returns, so the paint falls inside the
        // time without waiting for a paint event.
        const QPixmap frame = view->viewport()->grab();
        benchmark::DoNotOptimize(frame);
        frames.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(frames.begin(), frames.end());
    // With 300 frames this is index 297 of the sorted times. Multiplying before dividing matters,
    // as 99 / 100 alone would be 0 in whole numbers.
    state.counters["p99_ms"] = frames.empty() ? 0 : frames[std::min(frames.size() - 1, frames.size() * 99 / 100)];
}
BENCHMARK(BM_ItemList_ScrollFrame)->Unit(benchmark::kMillisecond)->Iterations(300);

} // namespace

KV_DEFINE_CLASS(TCannedAccess, [](TClassInfoBuilder<TCannedAccess>&) {})

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The bed goes while the QApplication still exists; left to the global's own destructor, it
    // would go after main has returned.
    gBed.reset();
    return 0;
}
